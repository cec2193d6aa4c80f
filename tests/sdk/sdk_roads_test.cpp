// A model through the SDK facade from start to end, on either road (the model and
// options objects, or a JSON options document) and on either platform-library road
// (this library's session object and the backend, or the HAL library's session
// object): describe and open, execute, read an input shape, close, destroy. Each row
// of the table is a road, with what sets it apart from the other.

#include "json_open_test.h"
#include "model_crypto.h"

namespace kora_test {
namespace {

using kora_sdk::ComputingUnit;
using kora_sdk::DataFormat;
using kora_sdk::DataType;
using kora_sdk::KoraData;
using kora_sdk::KoraWrapperSession;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::MatchesRegex;

void ExpectTimedLine(const LogLine& line, const std::string& pattern) {
  EXPECT_EQ(line.priority, kInfo);
  EXPECT_THAT(line.text, MatchesRegex(pattern));
}

enum class Road { kObjects, kJson };

// The one model both roads open: TensorFlow Lite on the CPU from the model file, in
// 16-bit floats on four threads, inputs "input" and outputs "scores". The document
// also names the model and the mode, which no object carries.
constexpr char kDocument[] =
    R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["input"], "output_names": ["scores"], )"
    R"("ComputingUnit": "CPU", "ExecutionDataType": "FLOAT16", "cpuThreadCount": 4, )"
    R"("model_name": "mobilenet", "Mode": "DEBUG"})";

using SessionSlot = kora::KoraSession* KoraWrapperSession::*;

struct RoadCase {
  const char* name;
  Road road;
  // Every line from the road's first call until the wrapper session has its session
  // object: the object road opens the platform library in KoraModel::Create, the
  // JSON road in its Open, after reading the document.
  std::vector<LogLine> vendorLines;
  std::vector<LogLine> halLines;
  // Where the wrapper session keeps this library's session object (and so which
  // session interface drives it), and the slot left empty.
  SessionSlot vendorSession;
  SessionSlot unusedSlot;
  // What reaches the session object besides the settings both roads give.
  std::string modelName;
  kora::MODE mode;
};

std::ostream& operator<<(std::ostream& out, const RoadCase& row) { return out << row.name; }

const RoadCase kRoads[] = {
    {
        "Objects",
        Road::kObjects,
        {kInitializeVersion, kInitializeVendor,
         Info("KORA SDK: Open: SP-HAL path is NOT available; proceed with vndk\n")},
        {kInitializeVersion, kInitializeHal, Info("KORA SDK: Open: sphalHandle is Valid\n")},
        &KoraWrapperSession::koraSessionPtrV1,
        &KoraWrapperSession::koraSessionPtr,
        "",
        kora::MODE::MAXENUM,
    },
    {
        "Json",
        Road::kJson,
        {kOpenVersion, kPassedAsText, ModelPassedAs("File"), kInitializeVersion, kInitializeVendor,
         kNoModelFlag, kNoDvfs, kAcquireVendor},
        {kOpenVersion, kPassedAsText, ModelPassedAs("File"), kInitializeVersion, kInitializeHal,
         kNoModelFlag, kNoDvfs, kAcquireHal},
        &KoraWrapperSession::koraSessionPtr,
        &KoraWrapperSession::koraSessionPtrV1,
        "mobilenet",
        kora::MODE::DEBUG,
    },
};

class SdkRoadTest : public JsonOpenTest, public ::testing::WithParamInterface<RoadCase> {
 protected:
  // Describes and opens the model on the row's road; the wrapper session's Open result.
  int OpenOnTheRoad() {
    if (GetParam().road == Road::kJson) {
      return OpenJson(kDocument);
    }
    EXPECT_EQ(kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::TENSORFLOWLITE, {"input"},
                                          {"scores"}, modelPath, "", model),
              0);
    EXPECT_EQ(kora_sdk::ExecutionOptions::Create(
                  ComputingUnit::CPU, kora_sdk::ExecutionDataType::FLOAT16, model, options),
              0);
    EXPECT_EQ(options.SetCpuThreadCount(4), 0);
    return session->Open(model, options);
  }

  // What the session object received, on either platform road.
  void ExpectTheModelsSettings(const kora::KoraOptionsV2& seen) {
    EXPECT_EQ(seen.modelType, kora::ModelType::TENSORFLOWLITE);
    EXPECT_EQ(seen.computeUnit, kora::ComputeUnit::CPU);
    EXPECT_EQ(seen.execType, kora::ExecType::FLOAT16);
    EXPECT_EQ(seen.modelPath, modelPath);
    EXPECT_EQ(seen.cpuThreadCount, 4);
    EXPECT_EQ(seen.inputNames, std::vector<std::string>{"input"});
    EXPECT_EQ(seen.outputNames, std::vector<std::string>{"scores"});
    EXPECT_EQ(seen.prototxt, modelPath);  // both roads' stand-in for a missing prototxt
    EXPECT_EQ(seen.modelName, GetParam().modelName);
    EXPECT_EQ(seen.mode, GetParam().mode);
  }
};

TEST_P(SdkRoadTest, VendorRoadRunsThroughThisLibrarysSessionAndTheBackend) {
  const RoadCase& row = GetParam();
  const int references = ThisLibraryReferences();
  ASSERT_EQ(OpenOnTheRoad(), 0);
  const kora::KoraSession* made = wrapper()->*row.vendorSession;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(wrapper()->*row.unusedSlot, nullptr);
  // The road's own lines, then this library's session object is made and opened.
  const size_t count = row.vendorLines.size();
  ASSERT_EQ(log.Lines().size(), count + 3);
  EXPECT_EQ(std::vector<LogLine>(log.Lines().begin(), log.Lines().begin() + count),
            row.vendorLines);
  EXPECT_EQ(log.Lines()[count],
            Info("CreateKoraSession Create called on kora session " + PointerText(made) + "\n"));
  EXPECT_EQ(log.Lines()[count + 1], Info("KORA v2020.06.18 (32-bit)"));
  ExpectTimedLine(log.Lines()[count + 2],
                  "KORA v2020\\.06\\.18 \\(32-bit\\): mobilenet\\.tflite, Type:4, CUnit:0, "
                  "ExType:1, Session Open time taken: [0-9]+\\.[0-9]{3} ms\n ");
  EXPECT_EQ(ThisLibraryReferences(), references + 1);
  // This library's session hands the V2 options on to the backend.
  const standin::BackendRecord& backend = standin::Record(kTfLite);
  EXPECT_EQ(backend.lastOverload, standin::OpenOverload::kOptionsV2);
  ExpectTheModelsSettings(backend.lastOptions);
  log.Clear();

  std::vector<float> image(1 * 8 * 8 * 3, 0.25f);
  std::vector<float> scores(5, 0.f);
  standin::Script(kTfLite).outputs =
      std::vector<kora::DataBuffer>{{scores.data(), {1, 5}, kora::kDataTypeFloat32, 0}};
  KoraData input;
  ASSERT_EQ(input.SetData(image.data(), {1, 8, 8, 3}, DataType::FLOAT32, DataFormat::NHWC), 0);
  std::vector<KoraData> outputs;
  ASSERT_EQ(session->Execute({input}, &outputs), 0);
  EXPECT_EQ(backend.lastInputData, std::vector<const void*>{image.data()});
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
  EXPECT_EQ(log.Lines()[1], kVendorValidOnClose);
  EXPECT_EQ(log.Lines()[2],
            Info("DestroyKoraSession: Destroy called on kora session " + PointerText(made) + "\n"));
  EXPECT_EQ(log.Lines()[3], Error("adapter class instance doesn't exist/Already closed\n"));
  EXPECT_EQ(backend.instancesDestroyed, 1);
  EXPECT_FALSE(TestDevice::IsLoaded(kTfLite));
  EXPECT_EQ(ThisLibraryReferences(), references);
  EXPECT_TRUE(wrapper()->closed);
  EXPECT_EQ(wrapper()->neuralSession.vndkHandle, nullptr);

  log.Clear();
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
  session = nullptr;
  EXPECT_TRUE(log.Lines().empty());
}

TEST_P(SdkRoadTest, HalRoadRunsThroughTheHalLibrarysSessionObject) {
  SdkDevice::InstallHal();
  ASSERT_EQ(OpenOnTheRoad(), 0);
  EXPECT_THAT(log.Lines(), ElementsAreArray(GetParam().halLines));
  EXPECT_TRUE(TestDevice::IsLoaded(kHalLibrary));
  // Both roads drive the HAL library's session object through KoraSessionV2.
  EXPECT_EQ(wrapper()->koraSessionPtr, HalRecords().lastSession);
  EXPECT_EQ(wrapper()->spAdapter, HalRecords().lastRecord);
  EXPECT_EQ(wrapper()->koraSessionPtrV1, nullptr);
  EXPECT_EQ(Hal().lastOverload, standin::OpenOverload::kOptionsV2);
  ExpectTheModelsSettings(Hal().lastOptions);
  // The HAL session object drives the backend itself; this library loads none.
  EXPECT_FALSE(TestDevice::IsLoaded(kTfLite));
  log.Clear();

  ExpectOneTensorThroughTheHal();

  HalScript().shape = std::vector<int>{1, 2, 2, 3};
  std::vector<int> shape;
  EXPECT_EQ(session->GetModelInputShape(0, &shape), 0);
  EXPECT_EQ(shape, (std::vector<int>{1, 2, 2, 3}));

  ASSERT_EQ(session->Close(), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(kHalValidOnClose));
  const std::string hal = standin::hal::kLibrary;
  EXPECT_THAT(standin::Calls(), ElementsAre(hal + " CreateKoraSPAdapter", hal + " Open(V2)",
                                            hal + " Execute", hal + " GetModelInputShape",
                                            hal + " Close", hal + " DestroyKoraSPAdapter"));
  EXPECT_EQ(HalRecords().lastDestroyed, HalRecords().lastRecord);
  EXPECT_TRUE(EveryHalRecordGivenBack());
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_TRUE(wrapper()->closed);
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
  session = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Roads, SdkRoadTest, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// The object road alone: the model's encryption flag, which the JSON road's decryption
// tests (json_open_roads_test.cpp) match with "enable_secure".
using SdkObjectRoadTest = SdkSessionTest;

TEST_F(SdkObjectRoadTest, EncryptedCaffeModelReachesTheBackendDecrypted) {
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
  session = nullptr;
}

}  // namespace
}  // namespace kora_test
