// The wrapper session's life: creation and destruction, the object-driven Open on
// both platform-library roads and its failures, Close and GetModelInputShape.

#include <filesystem>

#include "sdk_session_test.h"

namespace kora_test {
namespace {

using kora_sdk::ComputingUnit;
using kora_sdk::KoraSessionInterface;
using kora_sdk::KoraWrapperSession;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const LogLine kHalValid = Info("KORA SDK: Open: sphalHandle is Valid\n");
const LogLine kVndkRoad = Info("KORA SDK: Open: SP-HAL path is NOT available; proceed with vndk\n");

LogLine NoSession(const char* operation) {
  return Error(std::string("KORA SDK [Error]: ") + operation + ": Unable to get vendor instance\n");
}

using WrapperSessionTest = SdkSessionTest;

TEST(WrapperSessionEntryPoints, CreateSetsEveryFieldAndDestroyRefusesNull) {
  LogCapture log;
  KoraSessionInterface* session = nullptr;
  ASSERT_EQ(kora_sdk::CreateKoraSession(&session), 0);
  auto* wrapper = dynamic_cast<KoraWrapperSession*>(session);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->koraSessionPtr, nullptr);
  EXPECT_EQ(wrapper->koraSessionPtrV1, nullptr);
  EXPECT_EQ(wrapper->neuralSession.sphalHandle, nullptr);
  EXPECT_EQ(wrapper->neuralSession.vndkHandle, nullptr);
  EXPECT_EQ(wrapper->compUnit, ComputingUnit::MAX_ENUM);
  EXPECT_EQ(wrapper->modelFWType, kora_sdk::ModelFWType::MAX_ENUM);
  EXPECT_FALSE(wrapper->closed);
  EXPECT_EQ(wrapper->spAdapter, nullptr);

  EXPECT_EQ(kora_sdk::DestroyKoraSession(nullptr), 1);
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_THAT(standin::Calls(), IsEmpty());
}

TEST_F(WrapperSessionTest, EveryOperationBeforeOpenFindsNoSessionObject) {
  std::vector<int> shape;
  std::vector<kora_sdk::KoraData> outputs;
  EXPECT_EQ(session->Close(), 1);
  EXPECT_EQ(session->GetModelInputShape(0, &shape), 1);
  EXPECT_EQ(session->Execute({}, &outputs), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(NoSession("Close"), NoSession("GetModelInputShape"),
                                       NoSession("Execute")));
  EXPECT_FALSE(wrapper()->closed);
}

TEST_F(WrapperSessionTest, OpenCopiesTheGlobalPairEvenWhenSetOptionsRefuses) {
  Describe();
  options.execType = kora_sdk::ExecutionDataType::MAX_ENUM;
  EXPECT_EQ(Open(), 9);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORA SDK [Error]: SetOptions: Check compUnit/execType\n"),
                          Error("KORA SDK [Error]: Open: SetOptions Failed\n")));
  EXPECT_EQ(wrapper()->neuralSession.vndkHandle, kora_sdk::koraModelNeuralSession.vndkHandle);
  EXPECT_NE(wrapper()->neuralSession.vndkHandle, nullptr);
  EXPECT_EQ(session->Close(), 1);  // nothing obtained
}

TEST_F(WrapperSessionTest, SetOptionsCodesPassThrough) {
  Describe(ComputingUnit::CPU, kora_sdk::ModelFWType::TENSORFLOWLITE);
  model.weightsFile = ScratchPath("net.onnx");
  EXPECT_EQ(Open(), 3);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORA SDK [Error]: SetOptions: Invalid weights_file\n"),
                          Error("KORA SDK [Error]: Open: SetOptions Failed\n")));
}

TEST_F(WrapperSessionTest, FailedDecryptionStopsBeforeAnyPlatformLibraryCall) {
  SdkDevice::InstallHal();
  SdkDevice::PlaceVendorFile("libkora_caffe_wrapper.so");
  ASSERT_EQ(kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::CAFFE, {"in"}, {"out"}, "",
                                        std::vector<uint8_t>{1, 2, 3}, model),
            0);
  model.encrypted = true;  // bytes that are no container
  options.compUnit = ComputingUnit::CPU;
  options.execType = kora_sdk::ExecutionDataType::FLOAT32;
  log.Clear();
  EXPECT_EQ(Open(), 1);
  EXPECT_THAT(SdkLines(), ElementsAre(Error("KORA SDK [Error]: Open: Decryption failed\n")));
  EXPECT_EQ(standin::hal::Record().created, 0);
  EXPECT_EQ(wrapper()->spAdapter, nullptr);
}

TEST_F(WrapperSessionTest, WithoutAnyHandleThereIsNoSessionToGet) {
  Describe();
  kora_sdk::koraModelNeuralSession = {nullptr, nullptr};
  EXPECT_EQ(Open(), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORA SDK [Error]: Open: No valid NeuralSession handle\n")));
}

TEST_F(WrapperSessionTest, HalWithoutCreateSymbolIsClosedAgain) {
  SdkDevice::InstallHal(Variant::kWithoutCreate);
  Describe();
  void* handle = kora_sdk::koraModelNeuralSession.sphalHandle;
  EXPECT_EQ(Open(), 1);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], kHalValid);
  EXPECT_EQ(log.Lines()[1].priority, kError);
  EXPECT_THAT(log.Lines()[1].text,
              StartsWith("KORA SDK [Error]: Open: Failed to load CreateKoraSPAdapter - "));
  EXPECT_THAT(log.Lines()[1].text, EndsWith("undefined symbol: CreateKoraSPAdapter\n"));
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, handle);  // the field keeps its value
  log.Clear();
  EXPECT_EQ(session->Close(), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(NoSession("Close")));
}

TEST_F(WrapperSessionTest, HalGivingNoRecordFails) {
  SdkDevice::InstallHal();
  Describe();
  standin::hal::Script().nullRecord = true;
  EXPECT_EQ(Open(), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(kHalValid, Error("Open : KORA SDK [ERROR]: KORA SP Adapter failed")));
  EXPECT_EQ(wrapper()->spAdapter, nullptr);
  EXPECT_EQ(session->Close(), 1);
}

TEST_F(WrapperSessionTest, HalRecordWithoutSessionObjectIsGivenBack) {
  SdkDevice::InstallHal();
  Describe();
  standin::hal::Script().nullSession = true;
  EXPECT_EQ(Open(), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(kHalValid, NoSession("Open")));
  EXPECT_EQ(standin::hal::Record().destroyed, 1);
  EXPECT_EQ(standin::hal::Record().lastDestroyed, standin::hal::Record().lastRecord);
  EXPECT_EQ(wrapper()->spAdapter, nullptr);
  log.Clear();
  EXPECT_EQ(session->Close(), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(NoSession("Close")));
  EXPECT_EQ(standin::hal::Record().destroyed, 1);
}

TEST_F(WrapperSessionTest, VendorPathLibraryWithoutCreateSymbolIsClosedAgain) {
  // Another library at this library's vendor path: it lacks CreateKoraSession.
  SdkDevice::InstallAtVendorPath(std::string(KORA_TEST_STANDIN_DIR) +
                                 "/full/libkora_tf_wrapper.so");
  Describe();
  ASSERT_TRUE(TestDevice::IsLoaded("libkora_tf_wrapper.so"));
  EXPECT_EQ(Open(), 1);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], kVndkRoad);
  EXPECT_THAT(log.Lines()[1].text,
              StartsWith("KORA SDK [Error]: Open: Failed to load CreateKoraSession - "));
  EXPECT_THAT(log.Lines()[1].text, EndsWith("undefined symbol: CreateKoraSession\n"));
  EXPECT_FALSE(TestDevice::IsLoaded("libkora_tf_wrapper.so"));
}

TEST_F(WrapperSessionTest, HalSessionThatFailsToOpenIsClosedAndGivenBack) {
  SdkDevice::InstallHal();
  Describe();
  HalScript().openResult = 5;
  EXPECT_EQ(Open(), 5);
  EXPECT_THAT(log.Lines(),
              ElementsAre(kHalValid, kHalValidOnClose,
                          Error("KORA SDK [Error]: Open: koraSessionPtr->Open Failed\n")));
  const std::string hal = standin::hal::kLibrary;
  EXPECT_THAT(standin::Calls(), ElementsAre(hal + " CreateKoraSPAdapter", hal + " Open(V2)",
                                            hal + " Close", hal + " DestroyKoraSPAdapter"));
  EXPECT_TRUE(wrapper()->closed);
  EXPECT_EQ(wrapper()->spAdapter, nullptr);
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));

  standin::Calls().clear();
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
  session = nullptr;
  EXPECT_THAT(standin::Calls(), IsEmpty());
}

TEST_F(WrapperSessionTest, VendorSessionThatFailsToOpenIsClosedAndDestroyed) {
  Describe();
  standin::Script(kTfLite).openResult = 2;
  EXPECT_EQ(Open(), 1);  // the session reports every failed Open as 1
  EXPECT_THAT(SdkLines(),
              ElementsAre(kVndkRoad, kVendorValidOnClose,
                          Error("KORA SDK [Error]: Open: koraSessionPtrV1->Open Failed\n")));
  EXPECT_EQ(log.Matching("DestroyKoraSession: Destroy called on kora session").size(), 1u);
  EXPECT_TRUE(wrapper()->closed);
  EXPECT_EQ(wrapper()->neuralSession.vndkHandle, nullptr);
  EXPECT_EQ(standin::Record(kTfLite).instancesDestroyed, 1);
}

TEST_F(WrapperSessionTest, HalCloseReturnsWhatTheHalLibraryReturns) {
  SdkDevice::InstallHal();
  Describe();
  ASSERT_EQ(Open(), 0);
  HalScript().closeResult = 3;  // the session's failure is not what Close reports
  log.Clear();
  EXPECT_EQ(session->Close(), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(kHalValidOnClose));
  EXPECT_EQ(Hal().closes, 1);
  EXPECT_EQ(standin::hal::Record().destroyed, 1);
  EXPECT_TRUE(wrapper()->closed);
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
  EXPECT_EQ(wrapper()->spAdapter, nullptr);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
}

TEST_F(WrapperSessionTest, HalDestroyCodeIsTheCloseCode) {
  SdkDevice::InstallHal();
  Describe();
  ASSERT_EQ(Open(), 0);
  standin::hal::Script().destroyResult = 4;
  EXPECT_EQ(session->Close(), 4);
  EXPECT_EQ(standin::hal::Record().destroyed, 1);
}

TEST_F(WrapperSessionTest, VendorCloseReturnsTheSessionsCode) {
  Describe();
  {
    // The session's adapter refuses to close, so destroying the session leaves it.
    AbandonedByDesign abandoned;
    ASSERT_EQ(Open(), 0);
  }
  standin::Script(kTfLite).closeResult = 7;
  log.Clear();
  EXPECT_EQ(session->Close(), 7);
  EXPECT_THAT(SdkLines(), ElementsAre(kVendorValidOnClose));
  EXPECT_EQ(log.Matching("DestroyKoraSession: Destroy called on kora session").size(), 1u);
  EXPECT_TRUE(wrapper()->closed);
  EXPECT_EQ(wrapper()->neuralSession.vndkHandle, nullptr);
}

TEST_F(WrapperSessionTest, HalWithoutDestroySymbolStillClosesTheLibrary) {
  SdkDevice::InstallHal(Variant::kWithoutDestroy);
  Describe();
  ASSERT_EQ(Open(), 0);
  log.Clear();
  EXPECT_EQ(session->Close(), 1);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], kHalValidOnClose);
  EXPECT_THAT(log.Lines()[1].text,
              StartsWith("KORA SDK [Error]: Close: Failed to load DestroyKoraSPAdapter - "));
  EXPECT_THAT(log.Lines()[1].text, EndsWith("undefined symbol: DestroyKoraSPAdapter\n"));
  EXPECT_EQ(Hal().closes, 1);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
}

TEST_F(WrapperSessionTest, OperationsAfterCloseFindNoSessionObject) {
  SdkDevice::InstallHal();
  Describe();
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(session->Close(), 0);
  log.Clear();
  std::vector<int> shape;
  std::vector<kora_sdk::KoraData> outputs;
  EXPECT_EQ(session->Close(), 1);
  EXPECT_EQ(session->GetModelInputShape(0, &shape), 1);
  EXPECT_EQ(session->Execute({}, &outputs), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(NoSession("Close"), NoSession("GetModelInputShape"),
                                       NoSession("Execute")));
  EXPECT_EQ(Hal().closes, 1);
}

TEST_F(WrapperSessionTest, DestroyWithoutCloseOnlyClosesTheSessionObject) {
  SdkDevice::InstallHal();
  Describe();
  ASSERT_EQ(Open(), 0);
  log.Clear();
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
  session = nullptr;
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_EQ(Hal().closes, 1);
  EXPECT_EQ(standin::hal::Record().destroyed, 0);
  EXPECT_TRUE(TestDevice::IsLoaded(kHalLibrary));
}

TEST_F(WrapperSessionTest, VendorSessionDestroyedWithoutCloseIsClosedNotDeleted) {
  Describe();
  {
    // Without Close the session object is never given back.
    AbandonedByDesign abandoned;
    ASSERT_EQ(Open(), 0);
  }
  log.Clear();
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
  session = nullptr;
  EXPECT_EQ(standin::Record(kTfLite).closes, 1);
  EXPECT_THAT(log.Matching("DestroyKoraSession"), IsEmpty());
}

TEST_F(WrapperSessionTest, InputShapeComesFromTheSessionObject) {
  SdkDevice::InstallHal();
  Describe();
  ASSERT_EQ(Open(), 0);
  HalScript().shape = std::vector<int>{1, 224, 224, 3};
  std::vector<int> shape{9};
  EXPECT_EQ(session->GetModelInputShape(2, &shape), 0);
  EXPECT_EQ(shape, (std::vector<int>{9, 1, 224, 224, 3}));
  EXPECT_EQ(Hal().lastShapeIndex, 2);
  EXPECT_EQ(Hal().lastShapeList, &shape);
  HalScript().shapeResult = 6;
  EXPECT_EQ(session->GetModelInputShape(0, &shape), 6);
}

TEST_F(WrapperSessionTest, HalSessionIsOpenedWithVersionTwoOptions) {
  SdkDevice::InstallHal();
  SdkDevice::PlaceVendorFile("libkora_compute_wrapper.so");
  Describe(ComputingUnit::GPU);
  const std::string cache = ScratchPath("cache");
  std::filesystem::create_directories(cache);
  ASSERT_EQ(options.SetGpuCacheSource(cache), 0);
  ASSERT_EQ(options.SetCpuThreadCount(6), 0);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(Hal().lastOverload, standin::OpenOverload::kOptionsV2);
  const kora::KoraOptionsV2& seen = Hal().lastOptions;
  EXPECT_EQ(seen.modelType, kora::ModelType::TENSORFLOWLITE);
  EXPECT_EQ(seen.computeUnit, kora::ComputeUnit::GPU);
  EXPECT_EQ(seen.execType, kora::ExecType::FLOAT32);
  EXPECT_EQ(seen.modelPath, modelPath);
  EXPECT_EQ(seen.prototxt, cache);
  EXPECT_EQ(seen.cpuThreadCount, 6);
  EXPECT_EQ(seen.inputNames, std::vector<std::string>{"input"});
  EXPECT_EQ(seen.outputNames, std::vector<std::string>{"output"});
  EXPECT_EQ(seen.modelFlag, kora::AddOptions::HIGH_RESOLUTION);
  EXPECT_EQ(wrapper()->koraSessionPtr, standin::hal::Record().lastSession);
  EXPECT_EQ(wrapper()->koraSessionPtrV1, nullptr);
}

TEST_F(WrapperSessionTest, VendorSessionIsOpenedWithVersionOneOptions) {
  SdkDevice::InstallWrapper("libkora_compute_wrapper.so");
  Describe(ComputingUnit::GPU);
  const std::string cache = ScratchPath("cache");
  std::filesystem::create_directories(cache);
  ASSERT_EQ(options.SetGpuCacheSource(cache), 0);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(wrapper()->koraSessionPtr, nullptr);
  EXPECT_NE(wrapper()->koraSessionPtrV1, nullptr);
  // What only the V2 record holds never reaches a session from this library.
  const kora::KoraOptionsV2& seen = standin::Record("libkora_compute_wrapper.so").lastOptions;
  EXPECT_EQ(seen.prototxt, cache);
  EXPECT_EQ(seen.computeUnit, kora::ComputeUnit::GPU);
  EXPECT_EQ(seen.modelFlag, kora::AddOptions::MAXENUM);
}

}  // namespace
}  // namespace kora_test
