// A model through the SDK object road from start to end, on each platform-library
// road: describe, settle the options, create, open, execute, read an input shape,
// close, destroy.

#include "model_crypto.h"
#include "sdk_session_test.h"

namespace kora_test {
namespace {

using kora_sdk::ComputingUnit;
using kora_sdk::DataFormat;
using kora_sdk::DataType;
using kora_sdk::KoraData;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

std::string PointerText(const void* p) {
  char text[32];
  snprintf(text, sizeof text, "%p", p);
  return text;
}

void ExpectTimedLine(const LogLine& line, const std::string& pattern) {
  EXPECT_EQ(line.priority, kInfo);
  EXPECT_THAT(line.text, MatchesRegex(pattern));
}

class SdkRoadTest : public SdkSessionTest {
 protected:
  void TearDown() override {}  // each test destroys its session itself
};

TEST_F(SdkRoadTest, VendorRoadRunsThroughThisLibrarysSessionAndTheBackend) {
  ASSERT_EQ(kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::TENSORFLOWLITE, {"input"},
                                        {"scores"}, modelPath, "", model),
            0);
  EXPECT_THAT(log.Lines(), ElementsAre(Info("KORA SDK: Initialize: Veltrix 2.0\n"),
                                       Info("KORA SDK: Initialize: Proceed with vndk path")));
  ASSERT_EQ(kora_sdk::ExecutionOptions::Create(
                ComputingUnit::CPU, kora_sdk::ExecutionDataType::FLOAT16, model, options),
            0);
  ASSERT_EQ(options.SetCpuThreadCount(4), 0);
  log.Clear();

  ASSERT_EQ(session->Open(model, options), 0);
  const kora::KoraSession* made = wrapper()->koraSessionPtrV1;
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(log.Lines().size(), 4u);
  EXPECT_EQ(log.Lines()[0],
            Info("KORA SDK: Open: SP-HAL path is NOT available; proceed with vndk\n"));
  EXPECT_EQ(log.Lines()[1],
            Info("CreateKoraSession Create called on kora session " + PointerText(made) + "\n"));
  EXPECT_EQ(log.Lines()[2], Info("KORA v2020.06.18 (32-bit)"));
  ExpectTimedLine(log.Lines()[3],
                  "KORA v2020\\.06\\.18 \\(32-bit\\): mobilenet\\.tflite, Type:4, CUnit:0, "
                  "ExType:1, Session Open time taken: [0-9]+\\.[0-9]{3} ms\n ");
  const standin::BackendRecord& backend = standin::Record(kTfLite);
  EXPECT_EQ(backend.lastOptions.modelType, kora::ModelType::TENSORFLOWLITE);
  EXPECT_EQ(backend.lastOptions.modelPath, modelPath);
  EXPECT_EQ(backend.lastOptions.prototxt, modelPath);
  EXPECT_EQ(backend.lastOptions.cpuThreadCount, 4);
  EXPECT_EQ(backend.lastOptions.outputNames, std::vector<std::string>{"scores"});
  log.Clear();

  std::vector<float> image(1 * 8 * 8 * 3, 0.25f);
  std::vector<float> scores(5, 0.f);
  standin::Script(kTfLite).outputs =
      std::vector<kora::DataBuffer>{{scores.data(), {1, 5}, kora::kDataTypeFloat32, 0}};
  KoraData input;
  ASSERT_EQ(input.SetData(image.data(), {1, 8, 8, 3}, DataType::FLOAT32, DataFormat::NHWC), 0);
  std::vector<KoraData> outputs;
  ASSERT_EQ(session->Execute({input}, &outputs), 0);
  ASSERT_EQ(backend.lastInputData.size(), 1u);
  EXPECT_EQ(backend.lastInputData[0], image.data());
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].GetBuffer(), scores.data());
  ASSERT_EQ(log.Lines().size(), 1u);
  ExpectTimedLine(log.Lines()[0],
                  "mobilenet\\.tflite:Session Execute time taken : [0-9]+\\.[0-9]{3} ms");
  log.Clear();

  standin::Script(kTfLite).shape = std::vector<int>{1, 8, 8, 3};
  std::vector<int> shape;
  EXPECT_EQ(session->GetModelInputShape(0, &shape), 0);
  EXPECT_EQ(shape, (std::vector<int>{1, 8, 8, 3}));

  ASSERT_EQ(session->Close(), 0);
  ASSERT_EQ(log.Lines().size(), 4u);
  ExpectTimedLine(log.Lines()[0],
                  "mobilenet\\.tflite Session Close time taken : [0-9]+\\.[0-9]{3} ms\n");
  EXPECT_EQ(log.Lines()[1], Info("KORA SDK: Close: vndkHandle is Valid\n"));
  EXPECT_EQ(log.Lines()[2],
            Info("DestroyKoraSession: Destroy called on kora session " + PointerText(made) + "\n"));
  EXPECT_EQ(log.Lines()[3], Error("adapter class instance doesn't exist/Already closed\n"));
  EXPECT_EQ(backend.instancesDestroyed, 1);
  EXPECT_FALSE(TestDevice::IsLoaded(kTfLite));
  EXPECT_EQ(wrapper()->neuralSession.vndkHandle, nullptr);

  log.Clear();
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SdkRoadTest, HalRoadRunsThroughTheHalLibrarysSessionObject) {
  SdkDevice::InstallHal();
  ASSERT_EQ(kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::TENSORFLOWLITE, {"input"},
                                        {"scores"}, modelPath, "", model),
            0);
  EXPECT_THAT(log.Lines(), ElementsAre(Info("KORA SDK: Initialize: Veltrix 2.0\n"),
                                       Info("KORA SDK: Initialize: Proceed with SP-HAL path")));
  ASSERT_EQ(kora_sdk::ExecutionOptions::Create(
                ComputingUnit::CPU, kora_sdk::ExecutionDataType::FLOAT32, model, options),
            0);
  log.Clear();

  ASSERT_EQ(session->Open(model, options), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(Info("KORA SDK: Open: sphalHandle is Valid\n")));
  EXPECT_EQ(wrapper()->spAdapter, standin::hal::Record().lastRecord);
  EXPECT_EQ(Hal().lastOverload, standin::OpenOverload::kOptionsV2);
  EXPECT_EQ(Hal().lastOptions.modelType, kora::ModelType::TENSORFLOWLITE);
  EXPECT_EQ(Hal().lastOptions.modelPath, modelPath);
  // The HAL session object drives the backend itself; this library loads none.
  EXPECT_FALSE(TestDevice::IsLoaded(kTfLite));
  log.Clear();

  ExpectOneTensorThroughTheHal();

  ASSERT_EQ(session->Close(), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(kHalValidOnClose));
  const std::string hal = standin::hal::kLibrary;
  EXPECT_THAT(standin::Calls(),
              ElementsAre(hal + " CreateKoraSPAdapter", hal + " Open(V2)", hal + " Execute",
                          hal + " Close", hal + " DestroyKoraSPAdapter"));
  EXPECT_EQ(standin::hal::Record().lastDestroyed, standin::hal::Record().lastRecord);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
}

TEST_F(SdkRoadTest, EncryptedCaffeModelReachesTheBackendDecrypted) {
  const std::string plain = "caffe weights, in the clear";
  const std::string weights = ScratchPath("secret.caffemodel");
  const std::string prototxt = ScratchPath("secret.prototxt");
  {
    const std::vector<uint8_t> container =
        EncryptModel(std::vector<uint8_t>(plain.begin(), plain.end()), true);
    std::ofstream(weights, std::ios::binary)
        .write(reinterpret_cast<const char*>(container.data()),
               static_cast<std::streamsize>(container.size()));
    std::ofstream(prototxt) << "layer {}";
  }
  SdkDevice::InstallWrapper("libkora_caffe_wrapper.so");
  ASSERT_EQ(kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::CAFFE, {"data"}, {"prob"}, weights,
                                        prototxt, model),
            0);
  ASSERT_EQ(model.SetEncrypted(true), 0);
  ASSERT_EQ(kora_sdk::ExecutionOptions::Create(
                ComputingUnit::CPU, kora_sdk::ExecutionDataType::FLOAT32, model, options),
            0);
  ASSERT_EQ(session->Open(model, options), 0);
  const kora::KoraOptionsV2& seen = standin::Record("libkora_caffe_wrapper.so").lastOptions;
  EXPECT_EQ(std::string(seen.modelBuffer.begin(), seen.modelBuffer.end()), plain);
  EXPECT_FALSE(seen.encrypted);
  EXPECT_EQ(seen.prototxt, prototxt);
  EXPECT_EQ(seen.modelType, kora::ModelType::CAFFE);
  EXPECT_EQ(wrapper()->modelFWType, kora_sdk::ModelFWType::CAFFE);
  ASSERT_EQ(session->Close(), 0);
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
}

}  // namespace
}  // namespace kora_test
