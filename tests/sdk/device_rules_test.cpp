// The device and file-kind rules of kora_sdk::ExecutionOptions::Create, row by row:
// unit, device (installed wrapper libraries and "ro.hardware"), framework and model
// file against the result, the settled unit and the exact log lines.

#include <filesystem>
#include <fstream>

#include "kora_sdk/execution_options.h"
#include "kora_test.h"
#include "sdk_device.h"

namespace kora_test {
namespace {

using kora_sdk::ComputingUnit;
using kora_sdk::ExecutionDataType;
using kora_sdk::ExecutionOptions;
using kora_sdk::KoraModel;
using kora_sdk::ModelFWType;
using ::testing::ElementsAreArray;

constexpr char kCompute[] = "libkora_compute_wrapper.so";
constexpr char kVadu[] = "libvadu_wrapper.so";
constexpr char kOrlo[] = "liborlo_wrapper.so";

const LogLine kNoCompute =
    Info("KORA SDK: CheckKORACompUnits: libkora_compute_wrapper.so NOT PRESENT\n");
const LogLine kNoVadu = Info("KORA SDK: CheckKORACompUnits: libvadu_wrapper.so NOT PRESENT\n");
const LogLine kNoOrlo = Info("KORA SDK: CheckKORACompUnits: liborlo_wrapper.so NOT PRESENT\n");
const LogLine kUnsupportedDevice =
    Error("KORA SDK [Error]: CheckKORACompUnits: Unsupported Device\n");
const LogLine kFailed = Error("KORA SDK [Error]: Create: SetCompUnit Failed\n");

LogLine Rule(const std::string& message) {
  return Error("KORA SDK [Error]: SetCompUnitBasedonDevice: " + message + "\n");
}

const LogLine kNoNpuDsp = Rule("This device does not support NPU/DSP");
const LogLine kOnlyCaffeOnPellux = Rule("Only Caffe models are supported on Pellux NPU");
const LogLine kNoDspOnPellux = Rule("Execution on DSP is not supported on Pellux devices");
const LogLine kOnlyDlcOrTflite = Rule("Supports only .dlc on QC and .tflite on OMR");
const LogLine kOnlyDlcOnDsp = Rule("Only .dlc file is supported to run on QC-DSP");

struct RuleCase {
  const char* name;
  ComputingUnit unit;
  const char* hardware;
  std::vector<const char*> installed;  // wrapper libraries in /vendor/lib64/
  ModelFWType framework;
  const char* weights;   // made in the scratch folder
  const char* prototxt;  // "@" stands for an existing prototxt file
  int result;
  ComputingUnit settled;
  std::vector<LogLine> lines;
};

class DeviceRuleTest : public KoraTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(DeviceRuleTest, GivesTheRowsOutcome) {
  const RuleCase& c = GetParam();
  SdkDevice::SetHardware(c.hardware);
  for (const char* library : c.installed) {
    SdkDevice::PlaceVendorFile(library);
  }
  KoraModel model;
  model.modelFWType = c.framework;
  model.inputNames = {"in"};
  model.outputNames = {"out"};
  model.weightsFile = ScratchPath(c.weights);
  std::filesystem::create_directories(std::filesystem::path(model.weightsFile).parent_path());
  std::ofstream(model.weightsFile) << "weights\n";
  if (std::string(c.prototxt) == "@") {
    model.prototxt = ScratchPath("net.prototxt");
    std::ofstream(model.prototxt) << "layer {}\n";
  } else {
    model.prototxt = c.prototxt;
  }

  ExecutionOptions options;
  EXPECT_EQ(ExecutionOptions::Create(c.unit, ExecutionDataType::FLOAT32, model, options), c.result);
  EXPECT_THAT(log.Lines(), ElementsAreArray(c.lines));
  EXPECT_EQ(options.compUnit, c.settled);
  EXPECT_EQ(options.execType,
            c.result == 0 ? ExecutionDataType::FLOAT32 : ExecutionDataType::MAX_ENUM);
}

constexpr auto GPU = ComputingUnit::GPU;
constexpr auto CPU = ComputingUnit::CPU;
constexpr auto DSP = ComputingUnit::DSP;
constexpr auto NPU = ComputingUnit::NPU;
constexpr auto UNSET = ComputingUnit::MAX_ENUM;
constexpr auto CAFFE = ModelFWType::CAFFE;
constexpr auto TF = ModelFWType::TENSORFLOW;
constexpr auto TFLITE = ModelFWType::TENSORFLOWLITE;

INSTANTIATE_TEST_SUITE_P(
    Rows, DeviceRuleTest,
    ::testing::Values(
        // GPU, GPU wrapper installed: kept whatever the model (no prototxt rule).
        RuleCase{"GpuWithWrapperKept", GPU, "", {kCompute}, TF, "net.pb", "", 0, GPU, {}},
        RuleCase{"GpuWithWrapperIgnoresCaffePrototxt",
                 GPU,
                 "",
                 {kCompute},
                 CAFFE,
                 "net.caffemodel",
                 "wrong",
                 0,
                 GPU,
                 {}},
        // GPU without the wrapper: becomes CPU, then the CPU rows.
        RuleCase{"GpuWithoutWrapperRunsOnCpu",
                 GPU,
                 "qcom",
                 {kVadu},
                 TF,
                 "net.pb",
                 "",
                 0,
                 CPU,
                 {kNoCompute}},
        RuleCase{"GpuWithoutWrapperCaffeNeedsPrototxt",
                 GPU,
                 "",
                 {},
                 CAFFE,
                 "net.caffemodel",
                 "net.txt",
                 3,
                 UNSET,
                 {kNoCompute, Rule("Invalid prototxt (Caffe)"), kFailed}},
        // CPU.
        RuleCase{"CpuNotCaffe", CPU, "", {}, TFLITE, "net.tflite", "", 0, CPU, {}},
        RuleCase{"CpuCaffeWithPrototxt", CPU, "", {}, CAFFE, "net.caffemodel", "@", 0, CPU, {}},
        RuleCase{"CpuCaffePrototxtWithoutItsExtension",
                 CPU,
                 "",
                 {},
                 CAFFE,
                 "net.caffemodel",
                 "net.txt",
                 3,
                 UNSET,
                 {Rule("Invalid prototxt (Caffe)"), kFailed}},
        RuleCase{"CpuCaffePrototxtAbsent",
                 CPU,
                 "",
                 {},
                 CAFFE,
                 "net.caffemodel",
                 "/no/such/net.prototxt",
                 9,
                 UNSET,
                 {Rule("No prototxt (Caffe)"), kFailed}},
        // DSP or NPU without either flag.
        RuleCase{"DspOnUnknownChip",
                 DSP,
                 "",
                 {kVadu, kOrlo},
                 CAFFE,
                 "net.dlc",
                 "",
                 2,
                 UNSET,
                 {kUnsupportedDevice, kNoNpuDsp, kFailed}},
        RuleCase{"NpuOnUnknownChip",
                 NPU,
                 "exynos",
                 {kVadu, kOrlo},
                 CAFFE,
                 "net.tflite",
                 "",
                 2,
                 UNSET,
                 {kUnsupportedDevice, kNoNpuDsp, kFailed}},
        RuleCase{"NpuOnQcomWithoutVadu",
                 NPU,
                 "qcom",
                 {kOrlo},
                 CAFFE,
                 "net.dlc",
                 "",
                 2,
                 UNSET,
                 {kNoVadu, kNoNpuDsp, kFailed}},
        RuleCase{"DspOnPelluxWithoutOrlo",
                 DSP,
                 "pellux",
                 {kVadu},
                 CAFFE,
                 "net.dlc",
                 "",
                 2,
                 UNSET,
                 {kNoOrlo, kNoNpuDsp, kFailed}},
        // Pellux.
        RuleCase{"DspOnPelluxNotCaffe",
                 DSP,
                 "pellux",
                 {kOrlo},
                 TF,
                 "net.pb",
                 "",
                 3,
                 UNSET,
                 {kOnlyCaffeOnPellux, kFailed}},
        RuleCase{"NpuOnPelluxNotCaffe",
                 NPU,
                 "pellux",
                 {kOrlo},
                 TF,
                 "net.dlc",
                 "",
                 3,
                 UNSET,
                 {kOnlyCaffeOnPellux, kFailed}},
        RuleCase{"DspOnPelluxCaffe",
                 DSP,
                 "pellux",
                 {kOrlo},
                 CAFFE,
                 "net.tflite",
                 "",
                 3,
                 UNSET,
                 {kNoDspOnPellux, kFailed}},
        RuleCase{"NpuOnPelluxCaffeTflite",
                 NPU,
                 "board-pellux-1",
                 {kOrlo},
                 CAFFE,
                 "net.tflite",
                 "",
                 0,
                 NPU,
                 {}},
        RuleCase{"NpuOnPelluxCaffeWithoutTflite",
                 NPU,
                 "pellux",
                 {kOrlo},
                 CAFFE,
                 "net.caffemodel",
                 "",
                 3,
                 UNSET,
                 {kOnlyDlcOrTflite, kFailed}},
        // Qcom.
        RuleCase{"DspOnQcomDlc", DSP, "qcom", {kVadu}, TF, "net.dlc", "", 0, DSP, {}},
        RuleCase{"DspOnQcomFolderNamedDlc",
                 DSP,
                 "qcom",
                 {kVadu},
                 TFLITE,
                 "models.dlc/net.bin",
                 "",
                 0,
                 DSP,
                 {}},
        RuleCase{"DspOnQcomWithoutDlc",
                 DSP,
                 "qcom",
                 {kVadu},
                 CAFFE,
                 "net.caffemodel",
                 "",
                 3,
                 UNSET,
                 {kOnlyDlcOnDsp, kFailed}},
        RuleCase{"NpuOnQcomDlc", NPU, "qcom", {kVadu}, TFLITE, "net.dlc", "", 0, NPU, {}},
        RuleCase{"NpuOnQcomWithoutDlc",
                 NPU,
                 "qcom",
                 {kVadu},
                 CAFFE,
                 "net.tflite",
                 "",
                 3,
                 UNSET,
                 {kOnlyDlcOrTflite, kFailed}},
        // "qcom" is looked for first: such a device never gets the pellux flag.
        RuleCase{"QcomIsTestedBeforePellux",
                 NPU,
                 "pellux-qcom",
                 {kVadu, kOrlo},
                 CAFFE,
                 "net.tflite",
                 "",
                 3,
                 UNSET,
                 {kOnlyDlcOrTflite, kFailed}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
