// kora_sdk::ExecutionOptions::Create apart from the device rule rows: the argument
// checks, the encrypted-model test, file kinds, quantised types on the GPU, the orlo
// NPU model read, the setters and the capability flags.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "kora_sdk/execution_options.h"
#include "kora_test.h"
#include "model_crypto.h"
#include "sdk_device.h"

namespace kora_test {
namespace {

using kora_sdk::ComputingUnit;
using kora_sdk::ExecutionDataType;
using kora_sdk::ExecutionOptions;
using kora_sdk::KoraModel;
using kora_sdk::ModelFWType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::string_literals;

LogLine CreateError(const std::string& message) {
  return Error("KORA SDK [Error]: Create: " + message + "\n");
}

class ExecutionOptionsTest : public KoraTest {
 protected:
  // A file-described model whose weights file holds `contents`.
  KoraModel FileModel(ModelFWType framework, const std::string& name,
                      const std::string& contents = "weights\n") {
    KoraModel model;
    model.modelFWType = framework;
    model.inputNames = {"in"};
    model.outputNames = {"out"};
    model.weightsFile = ScratchPath(name);
    std::ofstream(model.weightsFile, std::ios::binary) << contents;
    return model;
  }
  static KoraModel BytesModel(ModelFWType framework, std::vector<uint8_t> bytes,
                              const std::string& path = "/m/in_memory") {
    KoraModel model;
    model.modelFWType = framework;
    model.inputNames = {"in"};
    model.outputNames = {"out"};
    model.prototxt = path;
    model.weightsFile = path;
    model.modelBuffer = std::move(bytes);
    return model;
  }
  static std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
  }

  ExecutionOptions options;
};

TEST(ExecutionOptionsRecord, StartsWithoutCapabilitiesAndOneThread) {
  const ExecutionOptions options;
  EXPECT_EQ(options.compUnit, ComputingUnit::MAX_ENUM);
  EXPECT_EQ(options.execType, ExecutionDataType::MAX_ENUM);
  EXPECT_EQ(options.cpuThreadCount, 1);
  EXPECT_TRUE(options.gpuCacheSource.empty());
  EXPECT_FALSE(options.gpuAvailable || options.qcDspAvailable || options.npuAvailable);
}

TEST_F(ExecutionOptionsTest, UnfilledDescriptionIsRefusedBeforeTheUnit) {
  KoraModel unset;
  options.compUnit = ComputingUnit::CPU;
  options.execType = ExecutionDataType::FLOAT32;
  EXPECT_EQ(ExecutionOptions::Create(static_cast<ComputingUnit>(0), ExecutionDataType::FLOAT32,
                                     unset, options),
            4);
  EXPECT_THAT(log.Lines(), ElementsAre(CreateError("Invalid Model obj")));
  EXPECT_EQ(options.compUnit, ComputingUnit::MAX_ENUM);
  EXPECT_EQ(options.execType, ExecutionDataType::MAX_ENUM);
}

TEST_F(ExecutionOptionsTest, UnitAndTypeOutsideTheirRangesAreInvalid) {
  KoraModel model = FileModel(ModelFWType::TENSORFLOW, "net.pb");
  struct Choice {
    int unit;
    int type;
    const char* message;
  };
  for (const Choice& choice :
       {Choice{0, 1, "Invalid Computing Unit"}, Choice{5, 1, "Invalid Computing Unit"},
        Choice{-1, 1, "Invalid Computing Unit"}, Choice{1, 0, "Invalid Exec DataType"},
        Choice{4, 5, "Invalid Exec DataType"}}) {
    log.Clear();
    options.compUnit = ComputingUnit::CPU;
    options.execType = ExecutionDataType::FLOAT32;
    EXPECT_EQ(ExecutionOptions::Create(static_cast<ComputingUnit>(choice.unit),
                                       static_cast<ExecutionDataType>(choice.type), model, options),
              9);
    EXPECT_THAT(log.Lines(), ElementsAre(CreateError(choice.message)));
    EXPECT_EQ(options.compUnit, ComputingUnit::MAX_ENUM);
    EXPECT_EQ(options.execType, ExecutionDataType::MAX_ENUM);
  }
}

TEST_F(ExecutionOptionsTest, VanishedWeightsFileIsRefusedBeforeAnyProbe) {
  KoraModel model = FileModel(ModelFWType::TENSORFLOW, "net.pb");
  std::remove(model.weightsFile.c_str());
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::GPU, ExecutionDataType::FLOAT32, model, options), 9);
  EXPECT_THAT(log.Lines(), ElementsAre(CreateError("Unable to read weights file")));
  EXPECT_FALSE(options.gpuAvailable);
}

struct EncryptionCase {
  const char* name;
  std::string firstBytes;  // the weights file's contents
  bool flagged;            // SetEncrypted(true) was called
  int result;
  const char* message;  // null for none
};

class FileEncryptionTest : public ExecutionOptionsTest,
                           public ::testing::WithParamInterface<EncryptionCase> {};

TEST_P(FileEncryptionTest, LooksForTheTagTextInTheFirstLine) {
  const EncryptionCase& c = GetParam();
  KoraModel model = FileModel(ModelFWType::CAFFE, "net.caffemodel", c.firstBytes);
  model.prototxt = ScratchPath("net.prototxt");
  std::ofstream(model.prototxt) << "";
  model.encrypted = c.flagged;
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::CPU, ExecutionDataType::FLOAT32, model, options),
      c.result);
  if (c.message == nullptr) {
    EXPECT_THAT(log.Lines(), IsEmpty());
  } else {
    EXPECT_THAT(log.Lines(), ElementsAre(CreateError(c.message)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileEncryptionTest,
    ::testing::Values(
        EncryptionCase{"TaggedAndFlagged", "KORA_encryption_v0.19\n\x01\x02", true, 0, nullptr},
        EncryptionCase{"TaggedNotFlagged", "KORA_encryption_v0.19\n\x01\x02", false, 9,
                       "Please call SetEncrypted(true)"},
        EncryptionCase{"TagAfterOtherCharacters", "xyzKORA_encryption_v0.19 and more\nrest", false,
                       9, "Please call SetEncrypted(true)"},
        EncryptionCase{"TagWithoutAnyLineFeed", "KORA_encryption_v0.19", true, 0, nullptr},
        EncryptionCase{"TagOnTheSecondLine", "plain\nKORA_encryption_v0.19\n", true, 9,
                       "Please call SetEncrypted(false)"},
        EncryptionCase{"EmptyFile", "", false, 0, nullptr},
        EncryptionCase{"EmptyFileFlagged", "", true, 9, "Please call SetEncrypted(false)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first line is read in pieces: the tag text counts wherever it lies in that
// line, also across any boundary between pieces, and only there. The offsets put the
// tag just before, across and just after boundaries of powers of two.
class TagOffsetTest : public ExecutionOptionsTest, public ::testing::WithParamInterface<size_t> {
 protected:
  // 1: the tag counts (Create asks for SetEncrypted(true)), 0: it does not (Create
  // succeeds); any other outcome fails the test and gives -1.
  int Detected(const std::string& contents) {
    KoraModel model = FileModel(ModelFWType::CAFFE, "net.caffemodel", contents);
    model.prototxt = ScratchPath("net.prototxt");
    std::ofstream(model.prototxt) << "";
    log.Clear();
    const int result =
        ExecutionOptions::Create(ComputingUnit::CPU, ExecutionDataType::FLOAT32, model, options);
    if (result == 0 && log.Lines().empty()) {
      return 0;
    }
    if (result == 9 && log.Lines() == std::vector<LogLine>{CreateError("Please call SetEncrypted(true)")}) {
      return 1;
    }
    ADD_FAILURE() << "Create returned " << result << " with " << ::testing::PrintToString(log.Lines());
    return -1;
  }
};

TEST_P(TagOffsetTest, TagCountsAnywhereInTheFirstLineOnly) {
  const std::string tag = "KORA_encryption_v0.19";
  const std::string before(GetParam(), 'x');
  EXPECT_EQ(Detected(before + tag), 1);
  EXPECT_EQ(Detected(before + tag + "\n"), 1);
  EXPECT_EQ(Detected(before + tag + "more bytes\nsecond line"), 1);
  // A line feed anywhere in the tag ends the first line before the tag is whole.
  for (size_t cut = 1; cut < tag.size(); cut += 5) {
    EXPECT_EQ(Detected(before + tag.substr(0, cut) + "\n" + tag.substr(cut)), 0) << cut;
  }
  // The tag cut short at the end of the file, and the tag on the second line.
  EXPECT_EQ(Detected(before + tag.substr(0, tag.size() - 1)), 0);
  EXPECT_EQ(Detected(before + "\n" + tag), 0);
  // Zero bytes are characters of the line like any other.
  EXPECT_EQ(Detected(std::string(GetParam(), '\0') + tag), 1);
}

INSTANTIATE_TEST_SUITE_P(Offsets, TagOffsetTest,
                         ::testing::Values(0, 1, 20, 4073, 4075, 4076, 4078, 4094, 4095, 4096,
                                           8171, 8172, 8190, 65515, 65516, 65535, 65536,
                                           1048555, 1048576));

// Weights paths that open but cannot be read: a folder, and /proc/self/mem, whose read
// from its start fails. What was read before the failure, nothing, is the first line:
// the model is not encrypted, and Create goes on with it.
struct UnreadableCase {
  const char* name;
  bool folder;  // else a link to /proc/self/mem
  bool flagged;
  int result;
  const char* message;  // null for none
};

class UnreadableWeightsTest : public ExecutionOptionsTest,
                              public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableWeightsTest, CountsAsAnEmptyFirstLine) {
  const UnreadableCase& c = GetParam();
  const std::string path = ScratchPath("net.caffemodel");
  if (c.folder) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << strerror(errno);
  } else {
    ASSERT_EQ(symlink("/proc/self/mem", path.c_str()), 0) << strerror(errno);
  }
  const std::string prototxt = WriteScratchFile("net.prototxt", "layer {}");
  // The public sequence: KoraModel::Create accepts a path that exists.
  SdkDevice::InstallThisLibrary();
  SdkDevice::InstallWrapper("libkora_caffe_wrapper.so");
  KoraModel model;
  ASSERT_EQ(KoraModel::Create(ModelFWType::CAFFE, {"in"}, {"out"}, path, prototxt, model), 0);
  ASSERT_EQ(model.SetEncrypted(c.flagged), 0);
  log.Clear();
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::CPU, ExecutionDataType::FLOAT32, model, options),
      c.result);
  if (c.message == nullptr) {
    EXPECT_THAT(log.Lines(), IsEmpty());
    EXPECT_EQ(options.compUnit, ComputingUnit::CPU);
  } else {
    EXPECT_THAT(log.Lines(), ElementsAre(CreateError(c.message)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnreadableWeightsTest,
    ::testing::Values(
        UnreadableCase{"Folder", true, false, 0, nullptr},
        UnreadableCase{"FolderFlagged", true, true, 9, "Please call SetEncrypted(false)"},
        UnreadableCase{"FailingRead", false, false, 0, nullptr},
        UnreadableCase{"FailingReadFlagged", false, true, 9, "Please call SetEncrypted(false)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExecutionOptionsTest, BytesCountAsEncryptedOnlyWithTheWholeTag) {
  const std::vector<uint8_t> tag = ContainerTag();
  KoraModel withoutLineFeed =
      BytesModel(ModelFWType::CAFFE, std::vector<uint8_t>(tag.begin(), tag.end() - 1));
  withoutLineFeed.encrypted = true;
  EXPECT_EQ(ExecutionOptions::Create(ComputingUnit::CPU, ExecutionDataType::FLOAT32,
                                     withoutLineFeed, options),
            9);
  EXPECT_THAT(log.Lines(), ElementsAre(CreateError("Please call SetEncrypted(false)")));

  log.Clear();
  // Not Caffe, so that no prototxt rule follows on the CPU.
  KoraModel tagged = BytesModel(ModelFWType::TENSORFLOW, EncryptModel({1, 2, 3}, true));
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::CPU, ExecutionDataType::FLOAT32, tagged, options), 9);
  EXPECT_THAT(log.Lines(), ElementsAre(CreateError("Please call SetEncrypted(true)")));
  tagged.encrypted = true;
  log.Clear();
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::CPU, ExecutionDataType::FLOAT32, tagged, options), 0);
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(ExecutionOptionsTest, GpuWithoutWrapperTurnsIntoCpuBeforeTheQuantisedRule) {
  KoraModel model = FileModel(ModelFWType::TENSORFLOW, "net.pb");
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::GPU, ExecutionDataType::QASYMM8, model, options), 0);
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(Info("KORA SDK: CheckKORACompUnits: libkora_compute_wrapper.so NOT PRESENT\n")));
  EXPECT_EQ(options.compUnit, ComputingUnit::CPU);
  EXPECT_EQ(options.execType, ExecutionDataType::QASYMM8);
}

TEST_F(ExecutionOptionsTest, QuantisedTypesAreRefusedOnTheGpu) {
  SdkDevice::PlaceVendorFile("libkora_compute_wrapper.so");
  KoraModel model = FileModel(ModelFWType::TENSORFLOWLITE, "net.tflite");
  for (ExecutionDataType type : {ExecutionDataType::QASYMM16, ExecutionDataType::QASYMM8}) {
    log.Clear();
    EXPECT_EQ(ExecutionOptions::Create(ComputingUnit::GPU, type, model, options), 7);
    EXPECT_THAT(log.Lines(), ElementsAre(CreateError("QASYMM8/16 not supported on GPU")));
    EXPECT_EQ(options.compUnit, ComputingUnit::MAX_ENUM);
  }
  log.Clear();
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::GPU, ExecutionDataType::FLOAT16, model, options), 0);
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_EQ(options.compUnit, ComputingUnit::GPU);
  EXPECT_EQ(options.execType, ExecutionDataType::FLOAT16);
}

TEST_F(ExecutionOptionsTest, CpuAndGpuTakeOnlyTheirFileKindsButAnyBytes) {
  KoraModel file = FileModel(ModelFWType::TENSORFLOW, "net.onnx");
  EXPECT_EQ(ExecutionOptions::Create(ComputingUnit::CPU, ExecutionDataType::FLOAT32, file, options),
            3);
  EXPECT_THAT(log.Lines(),
              ElementsAre(CreateError("CPU/GPU supports only .caffemodel/.pb/.tflite")));

  log.Clear();
  KoraModel bytes = BytesModel(ModelFWType::TENSORFLOW, {1, 2}, file.weightsFile);
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::CPU, ExecutionDataType::FLOAT32, bytes, options), 0);
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(ExecutionOptionsTest, DspAndNpuTakeNoModelBytes) {
  SdkDevice::SetHardware("qcom");
  SdkDevice::PlaceVendorFile("libvadu_wrapper.so");
  for (ComputingUnit unit : {ComputingUnit::DSP, ComputingUnit::NPU}) {
    log.Clear();
    KoraModel bytes = BytesModel(ModelFWType::CAFFE, {1}, "/m/net.dlc");
    EXPECT_EQ(ExecutionOptions::Create(unit, ExecutionDataType::FLOAT32, bytes, options), 3);
    EXPECT_THAT(log.Lines(), ElementsAre(CreateError("No buffer mode support for NPU/DSP")));
  }
}

class PelluxNpuTest : public ExecutionOptionsTest {
 protected:
  void SetUp() override {
    SdkDevice::SetHardware("pellux");
    SdkDevice::PlaceVendorFile("liborlo_wrapper.so");
  }
};

TEST_F(PelluxNpuTest, CaffeTfliteModelIsReadIntoTheDescription) {
  KoraModel model = FileModel(ModelFWType::CAFFE, "net.tflite", "TFL3\0model"s);
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::NPU, ExecutionDataType::FLOAT32, model, options), 0);
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_EQ(Text(model.modelBuffer), "TFL3\0model"s);
  EXPECT_EQ(model.weightsFile, ScratchPath("net.tflite"));
  EXPECT_TRUE(options.npuAvailable);
  EXPECT_EQ(options.compUnit, ComputingUnit::NPU);

  // The description now holds bytes, which the NPU does not take.
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::NPU, ExecutionDataType::FLOAT32, model, options), 3);
  EXPECT_THAT(log.Lines(), ElementsAre(CreateError("No buffer mode support for NPU/DSP")));
}

TEST_F(PelluxNpuTest, BytesStayReadWhenTheRulesThenRefuse) {
  KoraModel model = FileModel(ModelFWType::TENSORFLOWLITE, "net.tflite", "TFL3");
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::NPU, ExecutionDataType::FLOAT32, model, options), 3);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORA SDK [Error]: SetCompUnitBasedonDevice: Only Caffe models are "
                                "supported on Pellux NPU\n"),
                          CreateError("SetCompUnit Failed")));
  EXPECT_EQ(Text(model.modelBuffer), "TFL3");
}

TEST_F(PelluxNpuTest, EmptyModelFileLeavesTheBytesEmpty) {
  KoraModel model = FileModel(ModelFWType::CAFFE, "empty.tflite", "");
  EXPECT_EQ(
      ExecutionOptions::Create(ComputingUnit::NPU, ExecutionDataType::FLOAT32, model, options), 0);
  EXPECT_TRUE(model.modelBuffer.empty());
}

TEST_F(ExecutionOptionsTest, CapabilitiesAccumulateOverCreates) {
  SdkDevice::PlaceVendorFile("libkora_compute_wrapper.so");
  SdkDevice::PlaceVendorFile("libvadu_wrapper.so");
  SdkDevice::SetHardware("qcom");
  KoraModel onGpu = FileModel(ModelFWType::TENSORFLOW, "net.pb");
  ASSERT_EQ(
      ExecutionOptions::Create(ComputingUnit::GPU, ExecutionDataType::FLOAT32, onGpu, options), 0);
  EXPECT_TRUE(options.gpuAvailable);
  EXPECT_FALSE(options.qcDspAvailable);

  TestDevice::Remove("/vendor/lib64/libkora_compute_wrapper.so");
  KoraModel onDsp = FileModel(ModelFWType::TENSORFLOW, "net.dlc");
  ASSERT_EQ(
      ExecutionOptions::Create(ComputingUnit::DSP, ExecutionDataType::FLOAT32, onDsp, options), 0);
  EXPECT_TRUE(options.gpuAvailable);
  EXPECT_TRUE(options.qcDspAvailable);
  EXPECT_FALSE(options.npuAvailable);
}

TEST_F(ExecutionOptionsTest, CheckKORACompUnitsReportsAnUnknownChipFamily) {
  EXPECT_EQ(options.CheckKORACompUnits(ComputingUnit::CPU), 2);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORA SDK [Error]: CheckKORACompUnits: Unsupported Device\n")));
  log.Clear();
  EXPECT_EQ(options.CheckKORACompUnits(ComputingUnit::GPU), 0);  // the chip is not asked
  SdkDevice::SetHardware("qcom");
  EXPECT_EQ(options.CheckKORACompUnits(ComputingUnit::NPU), 0);
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(Info("KORA SDK: CheckKORACompUnits: libkora_compute_wrapper.so NOT PRESENT\n"),
                  Info("KORA SDK: CheckKORACompUnits: libvadu_wrapper.so NOT PRESENT\n")));
  EXPECT_FALSE(options.gpuAvailable || options.qcDspAvailable || options.npuAvailable);
}

TEST_F(ExecutionOptionsTest, SettersStoreWhatTheyAccept) {
  EXPECT_EQ(options.SetCpuThreadCount(-3), 0);
  EXPECT_EQ(options.cpuThreadCount, -3);
  EXPECT_EQ(options.SetGpuCacheSource("/data/cache"), 0);
  EXPECT_EQ(options.gpuCacheSource, "/data/cache");
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_EQ(options.SetGpuCacheSource(""), 8);
  EXPECT_EQ(options.gpuCacheSource, "/data/cache");
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORA SDK [Error]: SetGpuCacheSource: Invalid cache path\n")));
}

}  // namespace
}  // namespace kora_test
