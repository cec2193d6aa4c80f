// KoraWrapperSession::SetOptions: how a model description and execution options
// become the session's options record.

#include <filesystem>
#include <fstream>

#include "kora_sdk/kora_wrapper_session.h"
#include "kora_test.h"

namespace kora_test {
namespace {

using kora::ModelType;
using kora_sdk::ComputingUnit;
using kora_sdk::ExecutionDataType;
using kora_sdk::ExecutionOptions;
using kora_sdk::KoraModel;
using kora_sdk::KoraWrapperSession;
using kora_sdk::ModelFWType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SetOptionsTest : public KoraTest {
 protected:
  void SetUp() override {
    kora_sdk::KoraSessionInterface* made = nullptr;
    kora_sdk::CreateKoraSession(&made);
    session = static_cast<KoraWrapperSession*>(made);
  }
  void TearDown() override { kora_sdk::DestroyKoraSession(session); }

  static KoraModel Model(ModelFWType framework, const std::string& weights,
                         std::vector<uint8_t> bytes = {}) {
    KoraModel model;
    model.modelFWType = framework;
    model.inputNames = {"in0", "in1"};
    model.outputNames = {"out"};
    model.weightsFile = weights;
    model.prototxt = "/m/net.prototxt";
    model.modelBuffer = std::move(bytes);
    return model;
  }
  static ExecutionOptions Options(ComputingUnit unit,
                                  ExecutionDataType type = ExecutionDataType::FLOAT16) {
    ExecutionOptions options;
    options.compUnit = unit;
    options.execType = type;
    options.cpuThreadCount = 3;
    return options;
  }

  KoraWrapperSession* session = nullptr;
  kora::KoraOptionsV2 record;
};

struct ModelTypeCase {
  const char* name;
  ModelFWType framework;
  const char* weights;
  bool asBytes;
  ComputingUnit unit;
  ModelType modelType;
  ModelFWType recordedFramework;  // the wrapper session's modelFWType afterwards
  int threads;
};

class ModelTypeTest : public SetOptionsTest, public ::testing::WithParamInterface<ModelTypeCase> {};

TEST_P(ModelTypeTest, FollowsTheWeightsPath) {
  const ModelTypeCase& c = GetParam();
  KoraModel model = Model(c.framework, c.weights);
  if (c.asBytes) {
    model.modelBuffer = {9};
  }
  ExecutionOptions options = Options(c.unit);
  ASSERT_EQ(session->SetOptions(record, model, options), 0);
  EXPECT_EQ(record.modelType, c.modelType);
  EXPECT_EQ(session->modelFWType, c.recordedFramework);
  EXPECT_EQ(record.cpuThreadCount, c.threads);
  if (c.modelType == ModelType::ORLO) {
    EXPECT_THAT(log.Lines(), ElementsAre(Info("KORA SDK : SetOptions: Set CTCount for ORLO\n")));
  } else {
    EXPECT_THAT(log.Lines(), IsEmpty());
  }
}

constexpr auto CPU = ComputingUnit::CPU;
constexpr auto DSP = ComputingUnit::DSP;
constexpr auto NPU = ComputingUnit::NPU;
constexpr auto CAFFE = ModelFWType::CAFFE;
constexpr auto TF = ModelFWType::TENSORFLOW;
constexpr auto TFLITE = ModelFWType::TENSORFLOWLITE;
constexpr auto UNSET = ModelFWType::MAX_ENUM;

INSTANTIATE_TEST_SUITE_P(
    Paths, ModelTypeTest,
    ::testing::Values(
        ModelTypeCase{"CaffemodelBeforePb", TF, "/m/a.pb/net.caffemodel", false, CPU,
                      ModelType::CAFFE, TF, 3},
        ModelTypeCase{"CaffemodelAfterPb", CAFFE, "/m/net.caffemodel.pb", false, DSP,
                      ModelType::CAFFE, CAFFE, 3},
        ModelTypeCase{"PbBeforeTflite", TFLITE, "/m/net.pb.tflite", false, NPU,
                      ModelType::TENSORFLOW, UNSET, 3},
        ModelTypeCase{"Dlc", CAFFE, "/m/net.dlc", false, NPU, ModelType::VADU, UNSET, 3},
        ModelTypeCase{"TfliteOnNpuIsOrlo", CAFFE, "/m/net.tflite", false, NPU, ModelType::ORLO,
                      UNSET, kora::kOrloSdkThreadCount},
        ModelTypeCase{"TfliteElsewhere", CAFFE, "/m/net.tflite", false, DSP,
                      ModelType::TENSORFLOWLITE, UNSET, 3},
        ModelTypeCase{"BytesTfliteOnNpu", CAFFE, "/m/net.tflite", true, NPU, ModelType::ORLO, UNSET,
                      kora::kOrloSdkThreadCount},
        ModelTypeCase{"BytesTfliteOnCpu", TFLITE, "/m/net.tflite", true, CPU,
                      ModelType::TENSORFLOWLITE, UNSET, 3},
        ModelTypeCase{"BytesCaffe", CAFFE, "/m/net.pb", true, CPU, ModelType::CAFFE, CAFFE, 3},
        ModelTypeCase{"BytesOtherFramework", TFLITE, "/m/net.caffemodel", true, DSP,
                      ModelType::TENSORFLOW, UNSET, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetOptionsTest, FileOfNoKnownKindIsRefusedAfterTheUnitsAreSet) {
  KoraModel model = Model(TF, "/m/net.onnx");
  ExecutionOptions options = Options(DSP);
  EXPECT_EQ(session->SetOptions(record, model, options), 3);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORA SDK [Error]: SetOptions: Invalid weights_file\n")));
  EXPECT_EQ(record.computeUnit, kora::ComputeUnit::DSP);
  EXPECT_EQ(record.execType, kora::ExecType::FLOAT16);
  EXPECT_EQ(session->compUnit, DSP);
  EXPECT_EQ(record.modelType, ModelType::MAX_ENUM);
  EXPECT_TRUE(record.modelPath.empty());
}

TEST_F(SetOptionsTest, UnsetUnitOrTypeChangesNothing) {
  KoraModel model = Model(TF, "/m/net.pb");
  for (ExecutionOptions options :
       {Options(ComputingUnit::MAX_ENUM), Options(CPU, ExecutionDataType::MAX_ENUM)}) {
    log.Clear();
    EXPECT_EQ(session->SetOptions(record, model, options), 9);
    EXPECT_THAT(log.Lines(),
                ElementsAre(Error("KORA SDK [Error]: SetOptions: Check compUnit/execType\n")));
    EXPECT_EQ(record.computeUnit, kora::ComputeUnit::MAX_ENUM);
    EXPECT_EQ(record.execType, kora::ExecType::MAX_ENUM);
    EXPECT_EQ(session->compUnit, ComputingUnit::MAX_ENUM);
    EXPECT_EQ(model.prototxt, "/m/net.prototxt");
  }
}

TEST_F(SetOptionsTest, FillsTheRecordAndKeepsWhatItDoesNotOwn) {
  KoraModel model = Model(CAFFE, "/m/net.caffemodel", {4, 5});
  model.encrypted = true;
  ExecutionOptions options = Options(DSP, ExecutionDataType::QASYMM8);
  record.allowReshape = true;
  record.modelBuffer = {1};
  record.scale = {0.5f};
  record.modelName = "kept";
  ASSERT_EQ(session->SetOptions(record, model, options), 0);
  EXPECT_EQ(record.computeUnit, kora::ComputeUnit::DSP);
  EXPECT_EQ(record.execType, kora::ExecType::QASYMM8);
  EXPECT_EQ(record.inputNames, model.inputNames);
  EXPECT_EQ(record.outputNames, model.outputNames);
  EXPECT_EQ(record.prototxt, "/m/net.prototxt");
  EXPECT_EQ(record.modelPath, "/m/net.caffemodel");
  EXPECT_EQ(record.cpuThreadCount, 3);
  EXPECT_FALSE(record.allowReshape);
  EXPECT_TRUE(record.encrypted);
  EXPECT_EQ(record.modelBuffer, (std::vector<uint8_t>{1, 4, 5}));  // appended
  EXPECT_EQ(record.scale, std::vector<float>{0.5f});
  EXPECT_EQ(record.modelName, "kept");
  EXPECT_EQ(record.modelFlag, kora::AddOptions::MAXENUM);
  EXPECT_EQ(session->compUnit, DSP);
}

TEST_F(SetOptionsTest, TensorflowOnTheCpuTakesTheWeightsAsPrototxt) {
  KoraModel model = Model(TF, "/m/net.pb");
  ExecutionOptions options = Options(CPU);
  ASSERT_EQ(session->SetOptions(record, model, options), 0);
  EXPECT_EQ(model.prototxt, "/m/net.pb");  // the caller's description changes too
  EXPECT_EQ(record.prototxt, "/m/net.pb");

  KoraModel elsewhere = Model(TF, "/m/net.pb");
  ExecutionOptions onDsp = Options(DSP);
  ASSERT_EQ(session->SetOptions(record, elsewhere, onDsp), 0);
  EXPECT_EQ(elsewhere.prototxt, "/m/net.prototxt");
}

TEST_F(SetOptionsTest, EmptyPrototxtIsReplacedByTheWeightsPath) {
  for (const char* weights : {"/m/net.caffemodel", "/m/net.tflite", "/m/net.dlc"}) {
    KoraModel model = Model(CAFFE, weights);
    model.prototxt.clear();
    ExecutionOptions options = Options(DSP);
    ASSERT_EQ(session->SetOptions(record, model, options), 0);
    EXPECT_EQ(model.prototxt, weights);
    EXPECT_EQ(record.prototxt, weights);
  }
}

class GpuCacheTest : public SetOptionsTest {
 protected:
  int Run(const std::string& cache) {
    model = Model(TFLITE, "/m/net.tflite");
    options = Options(ComputingUnit::GPU);
    options.gpuCacheSource = cache;
    return session->SetOptions(record, model, options);
  }
  KoraModel model;
  ExecutionOptions options;
};

TEST_F(GpuCacheTest, MissingCacheDirectoryIsRefused) {
  EXPECT_EQ(Run(ScratchPath("absent")), 8);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORA SDK [Error]: SetOptions: GPU cache path not found\n")));
  // Everything before the cache check stands; prototxt and the flag do not change.
  EXPECT_EQ(record.modelPath, "/m/net.tflite");
  EXPECT_EQ(record.prototxt, "/m/net.prototxt");
  EXPECT_EQ(record.modelFlag, kora::AddOptions::MAXENUM);
  EXPECT_EQ(Run(""), 8);
}

TEST_F(GpuCacheTest, CacheThatIsAFileIsRefused) {
  const std::string file = ScratchPath("cache.bin");
  std::ofstream(file) << "x";
  EXPECT_EQ(Run(file), 8);
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(Error("KORA SDK [Error]: SetOptions: GPU cache path is not a directory\n")));
  EXPECT_EQ(record.prototxt, "/m/net.prototxt");
}

TEST_F(GpuCacheTest, CacheDirectoryStandsInForThePrototxtWithTheHighResolutionFlag) {
  const std::string cache = ScratchPath("cache");
  std::filesystem::create_directories(cache);
  EXPECT_EQ(Run(cache), 0);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Info("KORA SDK: SetOptions: HIGH_RESOLUTION flag is SET\n")));
  EXPECT_EQ(record.prototxt, cache);
  EXPECT_EQ(model.prototxt, "/m/net.prototxt");
  EXPECT_EQ(record.modelFlag, kora::AddOptions::HIGH_RESOLUTION);
  EXPECT_EQ(record.computeUnit, kora::ComputeUnit::GPU);
}

}  // namespace
}  // namespace kora_test
