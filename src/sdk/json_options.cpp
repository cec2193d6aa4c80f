// The JSON options document: parsing its two forms and filling the options record
// from its keys.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/log.h"
#include "kora_sdk/kora_sdk_json.h"

namespace kora_sdk {
namespace sdkv2 {
namespace {

using kora::LogError;
using kora::LogInfo;

// The word of every word-valued key that means "no value given"; also the default of
// each of them when the key is absent.
constexpr char kNoWord[] = "MAX_ENUM";

template <typename T>
struct Word {
  const char* text;
  T value;
};

// The value of an accepted word, compared whole and byte for byte; null otherwise.
template <typename T, size_t N>
const T* Find(const std::string& word, const Word<T> (&table)[N]) {
  for (const Word<T>& entry : table) {
    if (word == entry.text) {
      return &entry.value;
    }
  }
  return nullptr;
}

struct Framework {
  kora::ModelType modelType;
  ModelFWType framework;
};

constexpr Word<Framework> kFrameworks[] = {
    {"CAFFE", {kora::ModelType::CAFFE, ModelFWType::CAFFE}},
    {"TENSORFLOW", {kora::ModelType::TENSORFLOW, ModelFWType::TENSORFLOW}},
    {"TENSORFLOWLITE", {kora::ModelType::TENSORFLOWLITE, ModelFWType::TENSORFLOWLITE}},
};

// "GPU" is not in the table: it takes the GPU cache steps of setOptions_computeUnit.
constexpr Word<kora::ComputeUnit> kComputeUnits[] = {
    {"CPU", kora::ComputeUnit::CPU},
    {"DSP", kora::ComputeUnit::DSP},
    {"NPU", kora::ComputeUnit::NPU},
};

constexpr Word<kora::ExecType> kExecTypes[] = {
    {"FLOAT32", kora::ExecType::FLOAT32},
    {"FLOAT16", kora::ExecType::FLOAT16},
    {"QASYMM16", kora::ExecType::QASYMM16},
    {"QASYMM8", kora::ExecType::QASYMM8},
};

constexpr Word<kora::AddOptions> kModelFlags[] = {
    {"HIGH_RESOLUTION", kora::AddOptions::HIGH_RESOLUTION},
};

constexpr Word<kora::MODE> kModes[] = {
    {"DEBUG", kora::MODE::DEBUG},
    {"RELEASE", kora::MODE::RELEASE},
};

constexpr Word<kora::Dvfs> kDvfsSettings[] = {
    {"SUSTAINED_PERFORMANCE", kora::Dvfs::SUSTAINED_PERFORMANCE},
    {"HIGH_PERFORMANCE", kora::Dvfs::HIGH_PERFORMANCE},
    {"LOW_PERFORMANCE", kora::Dvfs::LOW_PERFORMANCE},
};

std::string ReadWord(const nlohmann::json& jsonObject, const char* key) {
  return jsonObject.value(key, std::string(kNoWord));
}

// Reads an optional word-valued key: an accepted word sets `field` and gives true;
// anything else leaves `field` unchanged and gives false.
template <typename T, size_t N>
bool ReadOptionalWord(const nlohmann::json& jsonObject, const char* key, const Word<T> (&table)[N],
                      T& field) {
  const T* value = Find(ReadWord(jsonObject, key), table);
  if (value == nullptr) {
    return false;
  }
  field = *value;
  return true;
}

// Builds the document from the JSON library's parse events as its own parse does
// (for an object's repeated key, the last value stands), and stops at the first array
// or object nested deeper than kMaxDocumentDepth. The values being filled are kept
// on a stack of their own, so the depth is the stack's size.
class DepthLimitedBuilder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  using json = nlohmann::json;

  explicit DepthLimitedBuilder(json& document) : document_(document) {}

  bool null() override { return Add(nullptr); }
  bool boolean(bool value) override { return Add(value); }
  bool number_integer(number_integer_t value) override { return Add(value); }
  bool number_unsigned(number_unsigned_t value) override { return Add(value); }
  bool number_float(number_float_t value, const string_t&) override { return Add(value); }
  bool string(string_t& value) override { return Add(std::move(value)); }
  bool binary(binary_t& value) override { return Add(json(std::move(value))); }

  bool start_object(std::size_t) override { return Enter(json::value_t::object); }
  bool key(string_t& name) override {
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(json::value_t::array); }
  bool end_array() override { return Leave(); }

  bool parse_error(std::size_t, const std::string&, const json::exception&) override {
    return false;
  }

 private:
  bool Add(json&& value) {
    Place(std::move(value));
    return true;
  }

  // Puts `value` where the document expects the next value: the document itself, the
  // end of the array being filled, or the object's member of the last key read.
  json* Place(json&& value) {
    if (open_.empty()) {
      document_ = std::move(value);
      return &document_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      json::array_t& elements = parent.get_ref<json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    json& member = parent.get_ref<json::object_t&>()[key_];
    member = std::move(value);
    return &member;
  }

  bool Enter(json::value_t type) {
    if (open_.size() >= static_cast<std::size_t>(kMaxDocumentDepth)) {
      return false;
    }
    open_.push_back(Place(json(type)));
    return true;
  }

  bool Leave() {
    open_.pop_back();
    return true;
  }

  json& document_;
  std::vector<json*> open_;  // the arrays and objects being filled, innermost last
  string_t key_;
};

// One strict JSON value from `input` (text, or a file read as the parse goes), or the
// discarded value.
template <typename Input>
nlohmann::json ParseStrict(Input&& input) {
  nlohmann::json document;
  DepthLimitedBuilder builder(document);
  if (!nlohmann::json::sax_parse(std::forward<Input>(input), &builder)) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return document;
}

// The file form, parsed as its bytes are read, so that a parse ends at the first byte
// that cannot be JSON, whatever follows it. The JSON library takes a NUL byte for the
// end of its input: a parse that ended before the end of the file met one, and the
// document is refused like any other that is not JSON. A file that cannot be opened
// or read gives the discarded value too.
nlohmann::json ParseFile(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rbe"), fclose);
  if (!file) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  nlohmann::json document = ParseStrict(file.get());
  if (!feof(file.get()) || ferror(file.get())) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return document;
}

// The text form. A NUL byte is no JSON outside a string and must be escaped inside
// one; the JSON library would take it for the end of the text.
nlohmann::json ParseText(const std::string& text) {
  if (text.find('\0') != std::string::npos) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return ParseStrict(text);
}

}  // namespace

int parseJsonObject(std::string& jsonSDKOptions, nlohmann::json& jsonObject) {
  constexpr char kName[] = "parseJsonObject";
  if (jsonSDKOptions.empty()) {
    LogError("%s: KORA SDK [ERROR]: jsonSDKOptions Argument is empty", kName);
    return 1;
  }
  if (jsonSDKOptions.front() != '{') {
    LogInfo("%s: KORA SDK: Json Object is passed in File", kName);
    jsonObject = ParseFile(jsonSDKOptions);
  } else {
    if (jsonSDKOptions.back() != '}') {
      LogError("%s: KORA SDK: Invalid Json Object is passed in string", kName);
      return 1;
    }
    LogInfo("%s: KORA SDK: Json Object is passed as string", kName);
    jsonObject = ParseText(jsonSDKOptions);
  }
  if (jsonObject.is_discarded()) {
    LogError("%s: KORA SDK [Error]: Json Parsing Error, no file or invalid file or contents",
             kName);
    return 1;
  }
  return 0;
}

int setOptions_model(std::string& modelPath, const std::vector<uint8_t>& modelBuffer,
                     uint8_t* modelBufferPtr, uint32_t& modelBufferSize,
                     kora::KoraOptionsV2& options, std::string& modelMode) {
  constexpr char kName[] = "setOptions_model";
  if (!modelPath.empty()) {
    options.prototxt = modelPath;
    options.modelPath = modelPath;
    modelMode = kModelModeFile;
  } else if (!modelBuffer.empty()) {
    options.modelBuffer = modelBuffer;
    modelMode = kModelModeBuffer;
  } else if (modelBufferPtr != nullptr && modelBufferSize != 0) {
    options.modelBufferPtr = modelBufferPtr;
    options.modelBufferSize = modelBufferSize;
    modelMode = kModelModeBufferPtr;
  } else {
    LogError("%s: KORA SDK [Error]: Model is not passed", kName);
    return 1;
  }
  LogInfo("%s: KORA SDK: model is passed as %s.", kName, modelMode.c_str());
  return 0;
}

int setOptions_modelType(const nlohmann::json& jsonObject, kora::KoraOptionsV2& options,
                         ModelFWType& modelFWType, bool& gpuCacheSupported) {
  constexpr char kName[] = "setOptions_modelType";
  const std::string word = ReadWord(jsonObject, "ModelFWType");
  const Framework* framework = Find(word, kFrameworks);
  if (framework == nullptr) {
    if (word == kNoWord) {
      LogError("%s: KORA SDK [Error]: No Model Type is passed", kName);
    } else {
      LogError("%s: KORA SDK [Error]: Model Type : %s is invalid", kName, word.c_str());
    }
    return 1;
  }
  options.modelType = framework->modelType;
  modelFWType = framework->framework;
  gpuCacheSupported = true;
  return 0;
}

int setOptions_inputOutputNames(const nlohmann::json& jsonObject, kora::KoraOptionsV2& options) {
  constexpr char kName[] = "setOptions_inputOutputNames";
  options.inputNames = jsonObject.value("input_names", std::vector<std::string>());
  if (options.inputNames.empty()) {
    LogInfo("%s: KORA SDK [INFO]: No input names are passed in json object", kName);
  }
  options.outputNames = jsonObject.value("output_names", std::vector<std::string>());
  if (options.outputNames.empty()) {
    LogInfo("%s: KORA SDK [INFO]: No output names are passed in json object", kName);
  }
  return 0;
}

int setOptions_computeUnit(const nlohmann::json& jsonObject, kora::KoraOptionsV2& options,
                           char* gpuCacheBuffer, uint32_t& gpuCacheSize, bool gpuCacheSupported) {
  constexpr char kName[] = "setOptions_computeUnit";
  const std::string word = ReadWord(jsonObject, "ComputingUnit");
  if (const kora::ComputeUnit* unit = Find(word, kComputeUnits)) {
    options.computeUnit = *unit;
    return 0;
  }
  if (word == kNoWord) {
    LogError("%s: KORA SDK [Error]: No ComputingUnit is passed", kName);
    return 1;
  }
  if (word != "GPU") {
    LogError("%s: KORA SDK [Error]: ComputingUnit : %s is invalid", kName, word.c_str());
    return 1;
  }

  options.computeUnit = kora::ComputeUnit::GPU;
  if (!gpuCacheSupported) {
    if (options.gpuCacheBuffer != nullptr) {
      const std::string framework = ReadWord(jsonObject, "ModelFWType");
      LogInfo("%s: KORA SDK[INFO]: GpuCache is not supported for ModelType : %s", kName,
              framework.c_str());
    }
    return 0;
  }

  options.prototxt = jsonObject.value("GpuCachePath", std::string());
  options.gpuCacheBuffer = gpuCacheBuffer;
  if (gpuCacheBuffer != nullptr) {
    // Read as a signed 32-bit number and compared unsigned, so -1 asks for the most.
    options.cacheSize = static_cast<uint32_t>(JsonInt32(jsonObject, "cacheSize", 0));
    if (options.cacheSize < gpuCacheSize) {
      options.cacheSize = gpuCacheSize;
    } else if (options.cacheSize == 0) {
      LogInfo(
          "%s: KORA SDK [INFO]: Either no cacheSize or 0 is passed setting gpuCacheBuffer = NULL",
          kName);
      options.gpuCacheBuffer = nullptr;
    }
  }
  if (options.gpuCacheBuffer == nullptr) {
    LogInfo(
        "%s: KORA SDK [INFO]: GpuCache Buffer is NULL, So, if application path has "
        "gpu_cached_bin (will try to use it), else recaching is done and gpu_cache_bin will be "
        "generated at application path",
        kName);
  }
  return 0;
}

int setOptions_prototxt(const nlohmann::json& jsonObject, kora::KoraOptionsV2& options,
                        const std::string& modelMode) {
  if (options.computeUnit != kora::ComputeUnit::CPU ||
      options.modelType != kora::ModelType::CAFFE) {
    return 0;
  }
  if (modelMode != kModelModeFile) {
    return 0;
  }
  options.prototxt = jsonObject.value("Prototxt", std::string());
  if (options.prototxt.empty()) {
    LogError(
        "%s : KORA SDK [ERROR]: For CAFFE_CPU: Model passed as File: Path to prototxt must be set "
        "in json file",
        "setOptions_prototxt");
    return 1;
  }
  return 0;
}

int setOptions_execDataType(const nlohmann::json& jsonObject, kora::KoraOptionsV2& options) {
  constexpr char kName[] = "setOptions_execDataType";
  const std::string word = ReadWord(jsonObject, "ExecutionDataType");
  const kora::ExecType* execType = Find(word, kExecTypes);
  if (execType == nullptr) {
    if (word == kNoWord) {
      LogError("%s: KORA SDK [Error]: No ExecutionDataType is passed", kName);
    } else {
      LogError("%s: KORA SDK [Error]: ExecutionDataType : %s is invalid", kName, word.c_str());
    }
    return 1;
  }
  options.execType = *execType;
  return 0;
}

int setOptions_modelFlag_mode_dvfs(const nlohmann::json& jsonObject, kora::KoraOptionsV2& options) {
  constexpr char kName[] = "setOptions_modelFlag_mode_dvfs";
  if (!ReadOptionalWord(jsonObject, "AddOptions", kModelFlags, options.modelFlag)) {
    LogInfo(
        "%s: KORA SDK [INFO]: AddOptions MODEL FLAG is invalid or not passed,setting it to "
        "AddOptions::MAXENUM",
        kName);
  }
  if (!ReadOptionalWord(jsonObject, "Mode", kModes, options.mode)) {
    LogInfo("%s: KORA SDK [INFO]: Invalid Mode or no mode is passed,setting it to MODE::MAXENUM",
            kName);
  }
  if (!ReadOptionalWord(jsonObject, "Dvfs", kDvfsSettings, options.dvfs)) {
    LogInfo(
        "%s KORA SDK [INFO]: Invalid Dvfs or no Dvfs value is passed,setting it to Dvfs::MAXENUM",
        kName);
  }
  return 0;
}

}  // namespace sdkv2
}  // namespace kora_sdk
