// kora_sdk::KoraData and the wrapper session's Execute: the tensor conversions in
// both directions, the CPU Caffe layout rule, and that tensor data is never copied.

#include <filesystem>

#include "sdk_session_test.h"

namespace kora_test {
namespace {

using kora_sdk::ComputingUnit;
using kora_sdk::DataFormat;
using kora_sdk::DataType;
using kora_sdk::KoraData;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct SetDataCase {
  const char* name;
  bool withBuffer;
  int type;
  int format;
  int result;
  const char* message;  // null for success
};

class SetDataTest : public KoraTest, public ::testing::WithParamInterface<SetDataCase> {};

TEST_P(SetDataTest, StoresOnlyWhatItAccepts) {
  const SetDataCase& c = GetParam();
  const float kept[1] = {};
  const float given[4] = {};
  KoraData data;
  ASSERT_EQ(data.SetData(kept, {1}, DataType::FLOAT32, DataFormat::NHWC), 0);
  const std::vector<int> shape{1, 2, 2};
  EXPECT_EQ(data.SetData(c.withBuffer ? given : nullptr, shape, static_cast<DataType>(c.type),
                         static_cast<DataFormat>(c.format)),
            c.result);
  if (c.message == nullptr) {
    EXPECT_THAT(log.Lines(), IsEmpty());
    EXPECT_EQ(data.GetBuffer(), given);
    EXPECT_EQ(data.GetShapes(), shape);
    EXPECT_EQ(data.GetType(), DataType::FLOAT32);
    EXPECT_EQ(data.GetFormat(), static_cast<DataFormat>(c.format));
  } else {
    EXPECT_THAT(log.Lines(), ElementsAre(Error(c.message)));
    EXPECT_EQ(data.GetBuffer(), kept);
    EXPECT_EQ(data.GetShapes(), std::vector<int>{1});
    EXPECT_EQ(data.GetFormat(), DataFormat::NHWC);
  }
}

constexpr char kNull[] = "KORA SDK [Error]: SetData: Buffer is NULL\n";
constexpr char kTypeOrFormat[] = "KORA SDK [Error]: SetData: Check DataType and Dataformat\n";

INSTANTIATE_TEST_SUITE_P(Calls, SetDataTest,
                         ::testing::Values(SetDataCase{"NhwcFloat", true, 1, 2, 0, nullptr},
                                           SetDataCase{"PlanarFloat", true, 1, 1, 0, nullptr},
                                           SetDataCase{"NullBufferIsTestedFirst", false, 7, 0, 6,
                                                       kNull},
                                           SetDataCase{"NullBuffer", false, 1, 2, 6, kNull},
                                           SetDataCase{"FormatZero", true, 1, 0, 9, kTypeOrFormat},
                                           SetDataCase{"FormatThree", true, 1, 3, 9, kTypeOrFormat},
                                           SetDataCase{"TypeTwo", true, 2, 2, 9, kTypeOrFormat},
                                           SetDataCase{"TypeZero", true, 0, 1, 9, kTypeOrFormat}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KoraDataRecord, ShapesComeBackAsACopyAndCopiesKeepThePointer) {
  const float values[6] = {};
  KoraData data;
  ASSERT_EQ(data.SetData(values, {2, 3}, DataType::FLOAT32, DataFormat::NHWC), 0);
  std::vector<int32_t> shapes = data.GetShapes();
  shapes[0] = 9;
  EXPECT_EQ(data.GetShapes(), (std::vector<int32_t>{2, 3}));
  const KoraData copy = data;
  EXPECT_EQ(copy.GetBuffer(), values);
  EXPECT_EQ(copy.GetShapes(), data.GetShapes());
}

KoraData Tensor(const void* buffer, std::vector<int> shape, DataFormat format = DataFormat::NHWC) {
  KoraData data;
  EXPECT_EQ(data.SetData(buffer, std::move(shape), DataType::FLOAT32, format), 0);
  return data;
}

// A wrapper session opened on the HAL road, whose session object the test scripts.
class ExecuteTest : public SdkSessionTest {
 protected:
  void OpenOnHal(ComputingUnit unit = ComputingUnit::CPU,
                 kora_sdk::ModelFWType framework = kora_sdk::ModelFWType::TENSORFLOWLITE,
                 const std::string& weights = "", const std::string& prototxt = "") {
    SdkDevice::InstallHal();
    Describe(unit, framework, weights, prototxt);
    ASSERT_EQ(Open(), 0);
    log.Clear();
  }
  // A Caffe model on the CPU: the layout rule applies.
  void OpenCaffeOnCpu() {
    SdkDevice::PlaceVendorFile("libkora_caffe_wrapper.so");
    const std::string weights = ScratchPath("net.caffemodel");
    const std::string prototxt = ScratchPath("net.prototxt");
    std::ofstream(weights) << "caffe";
    std::ofstream(prototxt) << "layer {}";
    OpenOnHal(ComputingUnit::CPU, kora_sdk::ModelFWType::CAFFE, weights, prototxt);
  }
};

TEST_F(ExecuteTest, InputsReachTheSessionObjectWithTheCallersPointers) {
  OpenOnHal();
  const float first[4] = {};
  const float second[2] = {};
  const std::vector<KoraData> inputs{Tensor(first, {1, 2, 2, 1}),
                                     Tensor(second, {2}, DataFormat::PLANAR)};
  std::vector<KoraData> outputs;
  ASSERT_EQ(session->Execute(inputs, &outputs), 0);
  ASSERT_NE(Hal().lastInputs, nullptr);
  ASSERT_EQ(Hal().lastInputData.size(), 2u);
  EXPECT_EQ(Hal().lastInputData[0], first);
  EXPECT_EQ(Hal().lastInputData[1], second);
  // The session object's own output list was a fresh one, not the caller's.
  EXPECT_NE(static_cast<const void*>(Hal().lastOutputs), static_cast<const void*>(&outputs));
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(ExecuteTest, OutputTypesAndFormatsAreTheSessionsPlusOne) {
  OpenOnHal();
  float produced[2] = {};
  HalScript().outputs =
      std::vector<kora::DataBuffer>{{produced, {3}, 0, 0}, {produced + 1, {1, 1}, 0, 1}};
  std::vector<KoraData> outputs;
  ASSERT_EQ(session->Execute({}, &outputs), 0);
  EXPECT_THAT(log.Lines(), IsEmpty());
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].GetType(), DataType::FLOAT32);
  EXPECT_EQ(outputs[0].GetFormat(), DataFormat::PLANAR);
  EXPECT_EQ(outputs[0].GetShapes(), std::vector<int32_t>{3});
  EXPECT_EQ(outputs[1].GetType(), DataType::FLOAT32);
  EXPECT_EQ(outputs[1].GetFormat(), DataFormat::NHWC);
  EXPECT_EQ(outputs[1].GetShapes(), (std::vector<int32_t>{1, 1}));
}

TEST_F(ExecuteTest, InputTypesAndFormatsAreTheSessionsMinusOne) {
  OpenOnHal();
  // Unscripted, the session object hands every input back as an output: any other
  // conversion of the inputs would come back as a refused or different output.
  const float planar[3] = {};
  const float nhwc[3] = {};
  std::vector<KoraData> outputs;
  ASSERT_EQ(
      session->Execute({Tensor(planar, {3}, DataFormat::PLANAR), Tensor(nhwc, {1, 3})}, &outputs),
      0);
  EXPECT_THAT(log.Lines(), IsEmpty());
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].GetBuffer(), planar);
  EXPECT_EQ(outputs[0].GetFormat(), DataFormat::PLANAR);
  EXPECT_EQ(outputs[0].GetShapes(), std::vector<int32_t>{3});
  EXPECT_EQ(outputs[1].GetBuffer(), nhwc);
  EXPECT_EQ(outputs[1].GetFormat(), DataFormat::NHWC);
  EXPECT_EQ(outputs[1].GetType(), DataType::FLOAT32);
}

TEST_F(ExecuteTest, OutputsHandBackTheBackendsPointersAfterTheCallersEntries) {
  OpenOnHal();
  float a[1] = {};
  float b[1] = {};
  float c[1] = {};
  HalScript().outputs =
      std::vector<kora::DataBuffer>{{a, {1}, 0, 1}, {b, {1}, 0, 1}, {c, {1}, 0, 0}};
  const float earlier[1] = {};
  std::vector<KoraData> outputs{Tensor(earlier, {7}), Tensor(earlier, {8})};
  ASSERT_EQ(session->Execute({}, &outputs), 0);
  ASSERT_EQ(outputs.size(), 5u);
  EXPECT_EQ(outputs[0].GetShapes(), std::vector<int32_t>{7});
  EXPECT_EQ(outputs[1].GetShapes(), std::vector<int32_t>{8});
  EXPECT_EQ(outputs[2].GetBuffer(), a);
  EXPECT_EQ(outputs[3].GetBuffer(), b);
  EXPECT_EQ(outputs[4].GetBuffer(), c);
  EXPECT_EQ(outputs[4].GetFormat(), DataFormat::PLANAR);
}

TEST_F(ExecuteTest, EmptyInputListStillReachesTheSessionObject) {
  OpenOnHal();
  HalScript().outputs = std::vector<kora::DataBuffer>{};
  std::vector<KoraData> outputs;
  ASSERT_EQ(session->Execute({}, &outputs), 0);
  EXPECT_EQ(Hal().executes, 1);
  EXPECT_TRUE(Hal().lastInputData.empty());
  EXPECT_TRUE(outputs.empty());
}

TEST_F(ExecuteTest, RefusedOutputsAreAppendedEmptyAndTheRunSucceeds) {
  OpenOnHal();
  float good[1] = {};
  HalScript().outputs = std::vector<kora::DataBuffer>{
      {good, {1}, 1, 1}, {nullptr, {2}, 0, 1}, {good, {3}, 0, 2}, {good, {4}, 0, 1}};
  std::vector<KoraData> outputs;
  ASSERT_EQ(session->Execute({}, &outputs), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(kTypeOrFormat), Error(kNull), Error(kTypeOrFormat)));
  ASSERT_EQ(outputs.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(outputs[i].GetBuffer(), nullptr) << i;
    EXPECT_TRUE(outputs[i].GetShapes().empty()) << i;
  }
  EXPECT_EQ(outputs[3].GetBuffer(), good);
  EXPECT_EQ(outputs[3].GetShapes(), std::vector<int32_t>{4});
}

TEST_F(ExecuteTest, SessionObjectFailureLeavesTheCallersListAlone) {
  OpenOnHal();
  HalScript().executeResult = 4;
  const float earlier[1] = {};
  std::vector<KoraData> outputs{Tensor(earlier, {1})};
  EXPECT_EQ(session->Execute({Tensor(earlier, {1})}, &outputs), 4);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].GetBuffer(), earlier);
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(ExecuteTest, CaffeOnTheCpuTakesOnlyNhwcInputs) {
  OpenCaffeOnCpu();
  const float data[1] = {};
  std::vector<KoraData> outputs{Tensor(data, {1})};
  EXPECT_EQ(session->Execute({Tensor(data, {1}), Tensor(data, {1}, DataFormat::PLANAR)}, &outputs),
            9);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORA SDK [Error]: Execute: Caffe Supports only NHWC on CPU\n")));
  EXPECT_EQ(Hal().executes, 0);
  EXPECT_EQ(outputs.size(), 1u);
  EXPECT_EQ(session->Execute({Tensor(data, {1})}, &outputs), 0);
  EXPECT_EQ(Hal().executes, 1);
}

TEST_F(ExecuteTest, PlanarInputsRunOnTheGpuAndForOtherFrameworks) {
  SdkDevice::PlaceVendorFile("libkora_compute_wrapper.so");
  SdkDevice::PlaceVendorFile("libkora_caffe_wrapper.so");
  const std::string cache = ScratchPath("cache");
  std::filesystem::create_directories(cache);
  const std::string weights = ScratchPath("net.caffemodel");
  std::ofstream(weights) << "caffe";
  SdkDevice::InstallHal();
  Describe(ComputingUnit::GPU, kora_sdk::ModelFWType::CAFFE, weights, "any");
  ASSERT_EQ(options.SetGpuCacheSource(cache), 0);
  ASSERT_EQ(Open(), 0);
  const float data[1] = {};
  std::vector<KoraData> outputs;
  EXPECT_EQ(session->Execute({Tensor(data, {1}, DataFormat::PLANAR)}, &outputs), 0);
  EXPECT_EQ(Hal().executes, 1);
}

TEST_F(ExecuteTest, PlanarInputsRunForTensorflowLiteOnTheCpu) {
  OpenOnHal();
  const float data[1] = {};
  std::vector<KoraData> outputs;
  EXPECT_EQ(session->Execute({Tensor(data, {1}, DataFormat::PLANAR)}, &outputs), 0);
  EXPECT_EQ(Hal().executes, 1);
}

// The vendor road end to end: through this library's session and adapter to the
// backend stand-in, and back.
TEST_F(ExecuteTest, VendorRoadPassesDataPointersBothWays) {
  Describe();
  ASSERT_EQ(Open(), 0);
  std::vector<float> image(1 * 4 * 4 * 3, 0.5f);
  std::vector<float> scores(10, 0.f);
  standin::Script(kTfLite).outputs =
      std::vector<kora::DataBuffer>{{scores.data(), {1, 10}, kora::kDataTypeFloat32, 0}};
  std::vector<KoraData> outputs;
  ASSERT_EQ(session->Execute({Tensor(image.data(), {1, 4, 4, 3})}, &outputs), 0);
  const standin::BackendRecord& backend = standin::Record(kTfLite);
  ASSERT_EQ(backend.lastInputData.size(), 1u);
  EXPECT_EQ(backend.lastInputData[0], image.data());
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].GetBuffer(), scores.data());
  EXPECT_EQ(outputs[0].GetShapes(), (std::vector<int32_t>{1, 10}));
  EXPECT_EQ(outputs[0].GetFormat(), DataFormat::PLANAR);
}

}  // namespace
}  // namespace kora_test
