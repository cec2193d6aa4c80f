// The JSON options document on arbitrary input: the input is parsed in its text form
// (when it starts with '{') and in its file form, and the parsed document goes
// through every reader in the order of the JSON-driven Open, which stops at the first
// reader that fails, with the keys that the Open reads itself in between. It does so
// for each way of passing the model, each with its own GPU cache buffer case.
//
// A key of the wrong JSON type, or any key read on a document that is not an object,
// makes the JSON library throw its type error: that is the readers' documented
// answer and is caught here. Any other exception, a crash, a sanitizer report or a
// broken promise of the readers is a finding.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kora_sdk/kora_sdk_json.h"

namespace {

using kora::ComputeUnit;
using kora::ModelType;
using namespace kora_sdk::sdkv2;

// How the model reaches setOptions_model, and the caller's GPU cache buffer that goes
// with it in this run: none, one whose size is 0, one with a size.
enum class Road { kFile, kBuffer, kBufferPtr };
constexpr Road kRoads[] = {Road::kFile, Road::kBuffer, Road::kBufferPtr};

bool KnownExecType(kora::ExecType type) {
  return type == kora::ExecType::FLOAT32 || type == kora::ExecType::FLOAT16 ||
         type == kora::ExecType::QASYMM16 || type == kora::ExecType::QASYMM8;
}

void ReadAsOpenDoes(const nlohmann::json& document, Road road) {
  std::string modelPath = road == Road::kFile ? "/data/models/net.caffemodel" : "";
  const std::vector<uint8_t> modelBytes =
      road == Road::kBuffer ? std::vector<uint8_t>{1, 2, 3} : std::vector<uint8_t>();
  uint8_t callerModel[8] = {};
  uint8_t* modelPointer = road == Road::kBufferPtr ? callerModel : nullptr;
  uint32_t modelSize = road == Road::kBufferPtr ? sizeof callerModel : 0;
  char gpuCache[64] = {};
  char* gpuCacheBuffer = road == Road::kFile ? nullptr : gpuCache;
  uint32_t gpuCacheSize = road == Road::kBufferPtr ? sizeof gpuCache : 0;

  kora::KoraOptionsV2 options;
  std::string modelMode;
  KORA_FUZZ_CHECK(
      setOptions_model(modelPath, modelBytes, modelPointer, modelSize, options, modelMode) == 0);

  kora_sdk::ModelFWType framework{};
  bool gpuCacheSupported = false;
  if (setOptions_modelType(document, options, framework, gpuCacheSupported) != 0) {
    return;
  }
  KORA_FUZZ_CHECK(options.modelType == ModelType::CAFFE ||
                  options.modelType == ModelType::TENSORFLOW ||
                  options.modelType == ModelType::TENSORFLOWLITE);
  KORA_FUZZ_CHECK(gpuCacheSupported);

  KORA_FUZZ_CHECK(setOptions_inputOutputNames(document, options) == 0);

  if (setOptions_computeUnit(document, options, gpuCacheBuffer, gpuCacheSize, gpuCacheSupported) !=
      0) {
    return;
  }
  KORA_FUZZ_CHECK(
      options.computeUnit == ComputeUnit::CPU || options.computeUnit == ComputeUnit::GPU ||
      options.computeUnit == ComputeUnit::DSP || options.computeUnit == ComputeUnit::NPU);
  // The caller's buffer is only borrowed, and kept only with a size that is not 0.
  KORA_FUZZ_CHECK(options.gpuCacheBuffer == nullptr || options.gpuCacheBuffer == gpuCacheBuffer);
  KORA_FUZZ_CHECK(options.gpuCacheBuffer == nullptr ||
                  (options.cacheSize != 0 && options.cacheSize >= gpuCacheSize));

  if (setOptions_prototxt(document, options, modelMode) != 0) {
    return;
  }
  if (setOptions_execDataType(document, options) != 0) {
    return;
  }
  KORA_FUZZ_CHECK(KnownExecType(options.execType));

  // The keys that the Open reads itself, in its order, each with its default; the
  // integer keys through JsonInt32 and JsonInt32Lists, as the readers read theirs.
  options.scale = document.value("scale", std::vector<float>());
  options.mean = document.value("mean", std::vector<float>());
  options.stddev = document.value("stddev", std::vector<float>());
  options.cpuThreadCount = JsonInt32(document, "cpuThreadCount", 1);
  options.allowReshape = document.value("allowReshape", false);
  options.encrypted = document.value("enable_secure", false);
  options.modelName = document.value("model_name", std::string("NO_MODEL_NAME"));
  options.inputShape = JsonInt32Lists(document, "input_shape");

  KORA_FUZZ_CHECK(setOptions_modelFlag_mode_dvfs(document, options) == 0);
  KORA_FUZZ_CHECK(options.modelFlag == kora::AddOptions::HIGH_RESOLUTION ||
                  options.modelFlag == kora::AddOptions::MAXENUM);
  KORA_FUZZ_CHECK(options.mode == kora::MODE::DEBUG || options.mode == kora::MODE::RELEASE ||
                  options.mode == kora::MODE::MAXENUM);
  KORA_FUZZ_CHECK(options.dvfs == kora::Dvfs::SUSTAINED_PERFORMANCE ||
                  options.dvfs == kora::Dvfs::HIGH_PERFORMANCE ||
                  options.dvfs == kora::Dvfs::LOW_PERFORMANCE ||
                  options.dvfs == kora::Dvfs::MAXENUM);
  // Borrowed pointers stay the caller's.
  KORA_FUZZ_CHECK(options.modelBufferPtr == modelPointer);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kora_fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kora_fuzz::ScratchFile file("options.json");

  // The text form, when the input selects it; otherwise the input would be a path.
  std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json fromText;
  int textResult = 1;
  if (text.empty() || text.front() == '{') {
    textResult = parseJsonObject(text, fromText);
    KORA_FUZZ_CHECK(!text.empty() || textResult == 1);
  }

  // The file form: the same bytes as the content of a file.
  std::string path = file.Write(data, size);
  nlohmann::json document;
  if (parseJsonObject(path, document) != 0) {
    // The text form takes nothing that the file form refuses.
    KORA_FUZZ_CHECK(textResult != 0);
    return 0;
  }
  KORA_FUZZ_CHECK(textResult != 0 || fromText == document);

  for (Road road : kRoads) {
    try {
      ReadAsOpenDoes(document, road);
    } catch (const nlohmann::json::type_error&) {
      // A key of the wrong type, or a document that is not an object.
    }
  }
  return 0;
}
