// The JSON options Open on both platform-library roads: each way of failing to get or
// open the session object and what is released then, setKoraSessionPtr on its own,
// and the decryption of the model per model mode with the release of the plaintext
// buffer. A model run from start to end, on this road and the object road, is in
// sdk_roads_test.cpp.

#include <malloc.h>

#include "json_open_test.h"
#include "model_crypto.h"

namespace kora_test {
namespace {

using kora::KoraOptionsV2;
using kora_sdk::DataFormat;
using kora_sdk::DataType;
using kora_sdk::KoraData;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const LogLine kNoSessionOnClose = Error("KORA SDK [Error]: Close: Unable to get vendor instance\n");
const LogLine kDecrypting = Info("Open: KORA SDK: Decrypting the model");

// The lines of the minimal document up to the acquisition of the session object.
std::vector<LogLine> MinimalDocumentLines(bool halRoad) {
  return {kOpenVersion,
          kPassedAsText,
          ModelPassedAs("File"),
          kInitializeVersion,
          halRoad ? kInitializeHal : kInitializeVendor,
          kNoModelFlag,
          kNoMode,
          kNoDvfs,
          halRoad ? kAcquireHal : kAcquireVendor};
}

std::vector<LogLine> Then(std::vector<LogLine> lines, const std::vector<LogLine>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

class JsonRoadTest : public JsonOpenTest {
 protected:
  // A reference of the test's own to the HAL stand-in, which Initialize then opens
  // again: the library stays loaded exactly as long as an Open holds one more.
  void* HoldHal() {
    void* handle = dlopen(kHalLibrary, RTLD_NOW);
    EXPECT_NE(handle, nullptr) << dlerror();
    return handle;
  }
};

// ---------------------------------------------------------------------------------
// A model from start to end: on both roads in sdk_roads_test.cpp. Here what the JSON
// road alone does at Execute.

TEST_F(JsonRoadTest, CaffeOnTheCpuAcceptsEitherLayoutAtExecute) {
  SdkDevice::InstallHal();
  SdkDevice::PlaceVendorFile("libkora_caffe_wrapper.so");
  ASSERT_EQ(OpenJson(R"({"ModelFWType": "CAFFE", "input_names": ["data"], "output_names": ["prob"],
                         "ComputingUnit": "CPU", "Prototxt": "/data/net.prototxt",
                         "ExecutionDataType": "FLOAT32"})"),
            0);
  float image[4] = {};
  for (DataFormat format : {DataFormat::PLANAR, DataFormat::NHWC}) {
    KoraData input;
    ASSERT_EQ(input.SetData(image, {1, 4}, DataType::FLOAT32, format), 0);
    std::vector<KoraData> outputs;
    EXPECT_EQ(session->Execute({input}, &outputs), 0);
  }
  EXPECT_EQ(Hal().executes, 2);
  EXPECT_EQ(session->Close(), 0);
}

// ---------------------------------------------------------------------------------
// Getting the session object, and what a failure releases

TEST_F(JsonRoadTest, HalWithoutCreateSymbolIsClosedOnce) {
  SdkDevice::InstallHal(Variant::kWithoutCreate);
  void* ours = HoldHal();
  EXPECT_EQ(OpenJson(MinimalDocument()), 1);
  const std::vector<LogLine> expected = MinimalDocumentLines(true);
  ASSERT_EQ(log.Lines().size(), expected.size() + 1);
  EXPECT_EQ(std::vector<LogLine>(log.Lines().begin(), log.Lines().end() - 1), expected);
  EXPECT_EQ(log.Lines().back().priority, kError);
  EXPECT_THAT(
      log.Lines().back().text,
      StartsWith("setKoraSessionPtr: KORA SDK [Error]: Failed to load CreateKoraSPAdapter - "));
  EXPECT_THAT(log.Lines().back().text, EndsWith("undefined symbol: CreateKoraSPAdapter"));
  // The lookup closed the Open's reference; the field keeps the handle's value.
  EXPECT_TRUE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, ours);
  dlclose(ours);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  log.Clear();
  EXPECT_EQ(session->Close(), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(kNoSessionOnClose));
}

TEST_F(JsonRoadTest, HalGivingNoRecordReleasesItsLibrary) {
  SdkDevice::InstallHal();
  standin::hal::Script().nullRecord = true;
  void* ours = HoldHal();
  EXPECT_EQ(OpenJson(MinimalDocument()), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAreArray(Then(MinimalDocumentLines(true),
                                    {Error("setKoraSessionPtr : KORA SDK [ERROR]: KORA SP "
                                           "Adapter failed")})));
  EXPECT_EQ(wrapper()->spAdapter, nullptr);
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
  EXPECT_TRUE(TestDevice::IsLoaded(kHalLibrary));  // ours alone
  dlclose(ours);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_EQ(session->Close(), 1);
}

TEST_F(JsonRoadTest, HalRecordWithoutSessionObjectIsGivenBackAndItsLibraryReleased) {
  SdkDevice::InstallHal();
  standin::hal::Script().nullSession = true;
  EXPECT_EQ(OpenJson(MinimalDocument()), 1);
  EXPECT_THAT(log.Lines(), ElementsAreArray(Then(MinimalDocumentLines(true), {kNoSessionObject})));
  const std::string hal = standin::hal::kLibrary;
  EXPECT_THAT(standin::Calls(),
              ElementsAre(hal + " CreateKoraSPAdapter", hal + " DestroyKoraSPAdapter"));
  EXPECT_EQ(HalRecords().destroyed, 1);
  EXPECT_EQ(HalRecords().lastDestroyed, HalRecords().lastRecord);
  EXPECT_EQ(wrapper()->spAdapter, nullptr);
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  log.Clear();
  EXPECT_EQ(session->Close(), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(kNoSessionOnClose));
}

TEST_F(JsonRoadTest, HalRecordThatCannotBeGivenBackStillLeavesItsLibraryReleased) {
  SdkDevice::InstallHal(Variant::kWithoutDestroy);
  standin::hal::Script().nullSession = true;
  EXPECT_EQ(OpenJson(MinimalDocument()), 1);
  const std::vector<LogLine> expected = Then(MinimalDocumentLines(true), {kNoSessionObject});
  ASSERT_EQ(log.Lines().size(), expected.size() + 1);
  EXPECT_EQ(std::vector<LogLine>(log.Lines().begin(), log.Lines().end() - 1), expected);
  EXPECT_THAT(log.Lines().back().text,
              StartsWith("KORA SDK [Error]: Open: Failed to load DestroyKoraSPAdapter - "));
  EXPECT_EQ(HalRecords().destroyed, 0);
  EXPECT_EQ(wrapper()->spAdapter, HalRecords().lastRecord);  // the record that stayed out
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_EQ(session->Close(), 1);
}

TEST_F(JsonRoadTest, VendorPathLibraryWithoutCreateSymbolIsClosedOnce) {
  // Another library at this library's vendor path: it lacks CreateKoraSession.
  SdkDevice::InstallAtVendorPath(std::string(KORA_TEST_STANDIN_DIR) +
                                 "/full/libkora_tf_wrapper.so");
  void* ours = dlopen(TestDevice::Path(kVendorLibraryPath).c_str(), RTLD_NOW);
  ASSERT_NE(ours, nullptr) << dlerror();
  EXPECT_EQ(OpenJson(MinimalDocument()), 1);
  const std::vector<LogLine> expected = MinimalDocumentLines(false);
  ASSERT_EQ(log.Lines().size(), expected.size() + 1);
  EXPECT_EQ(std::vector<LogLine>(log.Lines().begin(), log.Lines().end() - 1), expected);
  EXPECT_EQ(log.Lines().back().priority, kError);
  // The one line of the other layout, with a final newline.
  EXPECT_THAT(
      log.Lines().back().text,
      StartsWith("KORA SDK [Error]: setKoraSessionPtr: Failed to load CreateKoraSession - "));
  EXPECT_THAT(log.Lines().back().text, EndsWith("undefined symbol: CreateKoraSession\n"));
  EXPECT_EQ(wrapper()->neuralSession.vndkHandle, ours);  // the field keeps its value
  EXPECT_TRUE(TestDevice::IsLoaded("libkora_tf_wrapper.so"));
  dlclose(ours);
  EXPECT_FALSE(TestDevice::IsLoaded("libkora_tf_wrapper.so"));
  EXPECT_EQ(session->Close(), 1);
}

struct VendorFailureCase {
  const char* name;
  const char* document;
  const char* lastLine;
};

class JsonVendorFailureTest : public JsonRoadTest,
                              public ::testing::WithParamInterface<VendorFailureCase> {};

TEST_P(JsonVendorFailureTest, ReleasesThisLibraryOpenedByItsVendorPath) {
  SdkDevice::PlaceVendorFile("libkora_caffe_wrapper.so");
  const int references = ThisLibraryReferences();
  EXPECT_EQ(OpenJson(GetParam().document), 1);
  EXPECT_EQ(log.Lines().back(), Error(GetParam().lastLine));
  EXPECT_EQ(log.Matching("KORA SDK: Initialize: Proceed with vndk path").size(), 1u);
  EXPECT_EQ(ThisLibraryReferences(), references);
  EXPECT_EQ(wrapper()->neuralSession.vndkHandle, nullptr);
  EXPECT_EQ(session->Close(), 1);
  EXPECT_EQ(ThisLibraryReferences(), references);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, JsonVendorFailureTest,
    ::testing::Values(
        VendorFailureCase{
            "ComputingUnitInvalid", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "TPU"})",
            "setOptions_computeUnit: KORA SDK [Error]: ComputingUnit : TPU is invalid"},
        VendorFailureCase{"CaffePrototxtMissing",
                          R"({"ModelFWType": "CAFFE", "ComputingUnit": "CPU"})",
                          "setOptions_prototxt : KORA SDK [ERROR]: For CAFFE_CPU: Model passed as "
                          "File: Path to prototxt must be set in json file"},
        VendorFailureCase{
            "DataTypeMissing", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "DSP"})",
            "setOptions_execDataType: KORA SDK [Error]: No ExecutionDataType is passed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JsonRoadTest, HalSessionThatFailsToOpenIsClosedAndGivenBack) {
  SdkDevice::InstallHal();
  HalScript().openResult = 5;
  EXPECT_EQ(OpenJson(MinimalDocument()), 5);
  EXPECT_THAT(log.Lines(), ElementsAreArray(Then(MinimalDocumentLines(true),
                                                 {kHalValidOnClose, kSessionOpenFailed})));
  const std::string hal = standin::hal::kLibrary;
  EXPECT_THAT(standin::Calls(), ElementsAre(hal + " CreateKoraSPAdapter", hal + " Open(V2)",
                                            hal + " Close", hal + " DestroyKoraSPAdapter"));
  EXPECT_TRUE(wrapper()->closed);
  EXPECT_EQ(wrapper()->spAdapter, nullptr);
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_TRUE(EveryHalRecordGivenBack());

  standin::Calls().clear();
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
  session = nullptr;
  EXPECT_THAT(standin::Calls(), IsEmpty());
}

TEST_F(JsonRoadTest, VendorSessionThatFailsToOpenIsClosedAndDestroyed) {
  const int references = ThisLibraryReferences();
  standin::Script(kTfLite).openResult = 2;
  EXPECT_EQ(OpenJson(MinimalDocument()), 1);  // the session reports every failed Open as 1
  EXPECT_THAT(SdkLines(), ElementsAreArray(Then(MinimalDocumentLines(false),
                                                {kVendorValidOnClose, kSessionOpenFailed})));
  EXPECT_EQ(log.Matching("DestroyKoraSession: Destroy called on kora session").size(), 1u);
  EXPECT_TRUE(wrapper()->closed);
  EXPECT_EQ(wrapper()->neuralSession.vndkHandle, nullptr);
  EXPECT_EQ(ThisLibraryReferences(), references);
  EXPECT_EQ(standin::Record(kTfLite).instancesDestroyed, 1);
}

// ---------------------------------------------------------------------------------
// setKoraSessionPtr on its own

TEST_F(JsonRoadTest, SessionPointerNeedsAHandle) {
  kora_sdk::VeltrixSession none{nullptr, nullptr};
  EXPECT_EQ(wrapper()->setKoraSessionPtr(none), 1);
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(Error("setKoraSessionPtr: KORA SDK [Error]: No valid NeuralSession handle")));
  EXPECT_EQ(wrapper()->koraSessionPtr, nullptr);
}

TEST_F(JsonRoadTest, SessionPointerTakesTheHalRoadWhenBothHandlesAreSet) {
  SdkDevice::InstallHal();
  const int references = ThisLibraryReferences();
  kora_sdk::VeltrixSession both{HoldHal(), dlopen(KORA_TEST_LIBRARY_PATH, RTLD_NOW)};
  const kora_sdk::VeltrixSession given = both;
  EXPECT_EQ(wrapper()->setKoraSessionPtr(both), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(kAcquireHal));
  EXPECT_EQ(wrapper()->koraSessionPtr, HalRecords().lastSession);
  EXPECT_EQ(wrapper()->spAdapter, HalRecords().lastRecord);
  EXPECT_EQ(wrapper()->koraSessionPtrV1, nullptr);
  EXPECT_EQ(both.sphalHandle, given.sphalHandle);
  EXPECT_EQ(both.vndkHandle, given.vndkHandle);

  // Close gives back what it obtained and closes the HAL handle.
  wrapper()->neuralSession = both;
  EXPECT_EQ(session->Close(), 0);
  EXPECT_TRUE(EveryHalRecordGivenBack());
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  dlclose(both.vndkHandle);
  EXPECT_EQ(ThisLibraryReferences(), references);
}

TEST_F(JsonRoadTest, SessionPointerComesFromThisLibraryWithoutAHalHandle) {
  const int references = ThisLibraryReferences();
  kora_sdk::VeltrixSession vendor{nullptr, dlopen(KORA_TEST_LIBRARY_PATH, RTLD_NOW)};
  EXPECT_EQ(wrapper()->setKoraSessionPtr(vendor), 0);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], kAcquireVendor);
  EXPECT_THAT(log.Lines()[1].text, StartsWith("CreateKoraSession Create called on kora session"));
  EXPECT_NE(wrapper()->koraSessionPtr, nullptr);
  EXPECT_EQ(wrapper()->koraSessionPtrV1, nullptr);
  EXPECT_EQ(wrapper()->spAdapter, nullptr);

  wrapper()->neuralSession = vendor;
  session->Close();  // the unopened session's own result
  EXPECT_EQ(log.Matching("DestroyKoraSession: Destroy called on kora session").size(), 1u);
  EXPECT_EQ(ThisLibraryReferences(), references);
}

// ---------------------------------------------------------------------------------
// Decryption, per model mode

enum class Mode { kFile, kBuffer, kBufferPtr };

const char* ModeName(Mode mode) {
  return mode == Mode::kFile ? "File" : mode == Mode::kBuffer ? "Buffer" : "BufferPtr";
}

class JsonDecryptTest : public JsonRoadTest {
 protected:
  void SetUp() override {
    JsonRoadTest::SetUp();
    SdkDevice::InstallHal();
  }
  // The model in `mode`, taken from `bytes` (a file of them for "File").
  ModelArguments Model(Mode mode, std::vector<uint8_t>& bytes) {
    ModelArguments model;
    switch (mode) {
      case Mode::kFile:
        model.path = WriteScratchFile("secret.tflite", bytes);
        break;
      case Mode::kBuffer:
        model.bytes = bytes;
        break;
      case Mode::kBufferPtr:
        model.pointer = bytes.data();
        model.size = static_cast<uint32_t>(bytes.size());
        break;
    }
    return model;
  }
  int OpenSecure(const ModelArguments& model) {
    return OpenJson(MinimalDocument(R"("enable_secure": true)"), model);
  }
};

class JsonDecryptModeTest : public JsonDecryptTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(JsonDecryptModeTest, SessionReceivesThePlaintext) {
  const std::vector<uint8_t> plain = Bytes("a TensorFlow Lite model, in the clear");
  std::vector<uint8_t> container = EncryptModel(plain, true);
  const std::vector<uint8_t> sent = container;
  const ModelArguments model = Model(GetParam(), container);
  ASSERT_EQ(OpenSecure(model), 0);

  std::vector<LogLine> expected{kOpenVersion, kPassedAsText, ModelPassedAs(ModeName(GetParam())),
                                kInitializeVersion, kInitializeHal};
  expected.insert(expected.end(), {kNoModelFlag, kNoMode, kNoDvfs, kAcquireHal, kDecrypting});
  EXPECT_THAT(SdkLines(), ElementsAreArray(expected));
  const KoraOptionsV2& seen = Hal().lastOptions;
  EXPECT_FALSE(seen.encrypted);
  if (GetParam() == Mode::kBufferPtr) {
    EXPECT_NE(seen.modelBufferPtr, nullptr);
    EXPECT_NE(seen.modelBufferPtr, container.data());  // a plaintext buffer of its own
    EXPECT_EQ(seen.modelBufferSize, plain.size());
    EXPECT_EQ(Hal().lastModelBufferPtrBytes, plain);
    EXPECT_TRUE(seen.modelBuffer.empty());
  } else {
    EXPECT_EQ(seen.modelBuffer, plain);
    EXPECT_EQ(seen.modelBufferPtr, nullptr);
    EXPECT_EQ(seen.modelPath, model.path);
  }
  EXPECT_EQ(container, sent);  // the caller's model is left as it was
  EXPECT_EQ(session->Close(), 0);
}

TEST_P(JsonDecryptModeTest, WithoutSecureTheModelReachesTheSessionUnchanged) {
  std::vector<uint8_t> container = EncryptModel(Bytes("model"), true);
  const ModelArguments model = Model(GetParam(), container);
  ASSERT_EQ(OpenJson(MinimalDocument(R"("enable_secure": false)"), model), 0);
  EXPECT_THAT(log.Matching("Decrypt"), IsEmpty());
  const KoraOptionsV2& seen = Hal().lastOptions;
  if (GetParam() == Mode::kBufferPtr) {
    EXPECT_EQ(seen.modelBufferPtr, container.data());
    EXPECT_EQ(Hal().lastModelBufferPtrBytes, container);
  } else if (GetParam() == Mode::kBuffer) {
    EXPECT_EQ(seen.modelBuffer, container);
  } else {
    EXPECT_TRUE(seen.modelBuffer.empty());
    EXPECT_EQ(seen.modelPath, model.path);
  }
  EXPECT_EQ(session->Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, JsonDecryptModeTest,
                         ::testing::Values(Mode::kFile, Mode::kBuffer, Mode::kBufferPtr),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

struct DecryptFailureCase {
  const char* name;
  Mode mode;
  bool missingFile;  // "File" only: a path where no file is
  bool emptyModel;   // a container of an empty model; otherwise bytes that are no container
  const char* line;
};

class JsonDecryptFailureTest : public JsonDecryptTest,
                               public ::testing::WithParamInterface<DecryptFailureCase> {};

TEST_P(JsonDecryptFailureTest, FailsWithTheModesLineAndCloseGivesTheSessionBack) {
  const DecryptFailureCase& c = GetParam();
  std::vector<uint8_t> bytes = c.emptyModel ? EncryptModel({}, true) : Bytes("no container");
  ModelArguments model = Model(c.mode, bytes);
  if (c.missingFile) {
    model.path = ScratchPath("missing.tflite");
  }
  EXPECT_EQ(OpenSecure(model), 1);
  std::vector<LogLine> expected = MinimalDocumentLines(true);
  expected[2] = ModelPassedAs(ModeName(c.mode));
  expected.insert(expected.end(), {kDecrypting, Error(c.line)});
  EXPECT_THAT(SdkLines(), ElementsAreArray(expected));

  // The session object was obtained but not opened; Close gives it back.
  EXPECT_EQ(Hal().opens, 0);
  EXPECT_EQ(wrapper()->koraSessionPtr, HalRecords().lastSession);
  EXPECT_TRUE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_EQ(session->Close(), 0);
  EXPECT_EQ(Hal().closes, 1);
  EXPECT_TRUE(EveryHalRecordGivenBack());
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
}

constexpr char kFileFailed[] = "Open: KORA SDK [Error]: Decryption failed for File mode";
constexpr char kBufferFailed[] = "Open: KORA SDK [Error]: Decryption failed for Buffer mode";
constexpr char kBufferPtrFailed[] = "Open: KORA SDK [Error]:  Decryption failed for BufferPtr mode";

INSTANTIATE_TEST_SUITE_P(
    Models, JsonDecryptFailureTest,
    ::testing::Values(
        DecryptFailureCase{"UnreadableFile", Mode::kFile, true, false, kFileFailed},
        DecryptFailureCase{"FileThatIsNoContainer", Mode::kFile, false, false, kFileFailed},
        DecryptFailureCase{"FileOfAnEmptyModel", Mode::kFile, false, true, kFileFailed},
        DecryptFailureCase{"BytesThatAreNoContainer", Mode::kBuffer, false, false, kBufferFailed},
        DecryptFailureCase{"BytesOfAnEmptyModel", Mode::kBuffer, false, true, kBufferFailed},
        DecryptFailureCase{"CallerBufferThatIsNoContainer", Mode::kBufferPtr, false, false,
                           kBufferPtrFailed},
        // The plaintext buffer exists but is empty; it is released.
        DecryptFailureCase{"CallerBufferOfAnEmptyModel", Mode::kBufferPtr, false, true,
                           kBufferPtrFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes that the process's allocator holds for its callers right now.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

class JsonPlaintextReleaseTest : public JsonDecryptTest,
                                 public ::testing::WithParamInterface<int> {};

TEST_P(JsonPlaintextReleaseTest, PlaintextBufferIsReleasedOnceTheSessionHasOpened) {
  // A model large enough that its plaintext stands out from every other allocation.
  std::vector<uint8_t> plain(1 << 20);
  for (size_t i = 0; i < plain.size(); ++i) {
    plain[i] = static_cast<uint8_t>(i * 7);
  }
  std::vector<uint8_t> container = EncryptModel(plain, true);
  const std::vector<uint8_t> sent = container;
  HalScript().openResult = GetParam();

  const size_t before = HeapInUse();
  EXPECT_EQ(OpenSecure(Model(Mode::kBufferPtr, container)), GetParam());
  EXPECT_EQ(Hal().opens, 1);
  EXPECT_EQ(Hal().lastModelBufferPtrBytes, plain);
  EXPECT_NE(Hal().lastOptions.modelBufferPtr, container.data());
  std::vector<uint8_t>().swap(Hal().lastModelBufferPtrBytes);  // the stand-in's copy
  const size_t after = HeapInUse();
  EXPECT_LT(after, before + plain.size() / 2);
  EXPECT_EQ(container, sent);  // the caller's buffer, intact and never released
  if (GetParam() == 0) {
    EXPECT_EQ(session->Close(), 0);
  } else {
    EXPECT_TRUE(wrapper()->closed);
  }
}

INSTANTIATE_TEST_SUITE_P(SessionOpenResults, JsonPlaintextReleaseTest, ::testing::Values(0, 5),
                         [](const auto& info) {
                           return info.param == 0 ? std::string("AfterASuccessfulOpen")
                                                  : std::string("AfterAFailedOpen");
                         });

}  // namespace
}  // namespace kora_test
