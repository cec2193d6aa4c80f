#ifndef KORA_SDK_KORA_SDK_JSON_H_
#define KORA_SDK_KORA_SDK_JSON_H_

// Readers of the JSON options document: they turn the document argument (its text,
// or the path of a file holding it) into a JSON value and fill a kora::KoraOptionsV2
// from it, key by key. Each returns 0 for success or 1 after logging one error line.
//
// Every key is read with its default. A key holding a value of the wrong JSON type,
// or any key read on a document whose top level is not an object, makes the JSON
// library throw nlohmann::json::type_error (ids 302 and 306); the readers catch
// nothing, and fields written before the throwing read keep their new values.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kora/kora_export.h"
#include "kora/kora_options.h"
#include "kora_sdk/kora_sdk_types.h"

namespace kora_sdk {
namespace sdkv2 {

// The model mode that setOptions_model names and setOptions_prototxt tests: how the
// model was passed. Compared whole.
inline constexpr char kModelModeFile[] = "File";            // a model path
inline constexpr char kModelModeBuffer[] = "Buffer";        // model bytes in a list
inline constexpr char kModelModeBufferPtr[] = "BufferPtr";  // a caller pointer and a size

// The deepest nesting of arrays and objects that a document may hold, the top-level
// value counting as the first level. Copying, comparing or printing a JSON value
// recurses once per level, so a deeper document is refused when it is parsed rather
// than left to overflow the stack of whoever handles it later. The deepest value any
// key of the document takes ("input_shape") lies three levels down.
inline constexpr int kMaxDocumentDepth = 128;

// Parses the document argument: the text itself when it starts with '{' (it must then
// end with '}'), otherwise the path of a file holding it, parsed as it is read. The
// parse is strict: one JSON value with only white space around it, no NUL byte
// anywhere, nested at most kMaxDocumentDepth levels deep. Parse failures, an
// unreadable file included, raise no exception. The result replaces `jsonObject` in
// every case; after a failure it holds the library's discarded value and must not be
// read.
KORA_EXPORT int parseJsonObject(std::string& jsonSDKOptions, nlohmann::json& jsonObject);

// Stores the first model given, path before bytes before pointer, and names the model
// mode ("File", "Buffer", "BufferPtr"). The path goes to both prototxt and modelPath;
// the bytes are copied; the pointer is borrowed. Reads no key. With no model at all
// the mode is left as it was.
KORA_EXPORT int setOptions_model(std::string& modelPath, const std::vector<uint8_t>& modelBuffer,
                                 uint8_t* modelBufferPtr, uint32_t& modelBufferSize,
                                 kora::KoraOptionsV2& options, std::string& modelMode);

// "ModelFWType": sets modelType, the framework and the GPU-cache flag (true).
KORA_EXPORT int setOptions_modelType(const nlohmann::json& jsonObject, kora::KoraOptionsV2& options,
                                     ModelFWType& modelFWType, bool& gpuCacheSupported);

// "input_names", then "output_names". Always 0.
KORA_EXPORT int setOptions_inputOutputNames(const nlohmann::json& jsonObject,
                                            kora::KoraOptionsV2& options);

// "ComputingUnit"; on the GPU, when the framework allows a GPU cache, also
// "GpuCachePath" (into prototxt) and, with a caller GPU cache buffer, "cacheSize".
// The buffer is borrowed; its size is only read.
KORA_EXPORT int setOptions_computeUnit(const nlohmann::json& jsonObject,
                                       kora::KoraOptionsV2& options, char* gpuCacheBuffer,
                                       uint32_t& gpuCacheSize, bool gpuCacheSupported);

// "Prototxt", for a Caffe model on the CPU passed as "File" only; it replaces the
// model path in prototxt and must not be empty.
KORA_EXPORT int setOptions_prototxt(const nlohmann::json& jsonObject, kora::KoraOptionsV2& options,
                                    const std::string& modelMode);

// "ExecutionDataType".
KORA_EXPORT int setOptions_execDataType(const nlohmann::json& jsonObject,
                                        kora::KoraOptionsV2& options);

// "AddOptions", "Mode", "Dvfs": an accepted word sets its field, anything else leaves
// it unchanged with an info line. Always 0.
KORA_EXPORT int setOptions_modelFlag_mode_dvfs(const nlohmann::json& jsonObject,
                                               kora::KoraOptionsV2& options);

// The integer keys ("cacheSize", "cpuThreadCount", the elements of "input_shape"):
// read like the JSON library's read-with-default as a 32-bit integer (an absent key
// gives the default; an integer or true/false is converted by the JSON library, an
// integer outside the 32-bit range wrapping around modulo 2^32; anything else throws
// its type error, 302, or 306 on a document that is not an object), except that a
// number with a fraction is cut toward zero and then taken as that integer would be,
// wrapping the same way. The JSON library's own conversion of such a number has
// undefined behaviour outside the 32-bit range: these keys are never read with
// value(key, int).

// One value of an integer key. NaN and the infinities, which no parsed document
// holds, give 0.
inline int32_t JsonInt32(const nlohmann::json& value) {
  if (!value.is_number_float()) {
    return value.get<int32_t>();
  }
  const double number = value.get<double>();
  if (!std::isfinite(number)) {
    return 0;
  }
  constexpr double kWrap = 4294967296.0;                  // 2^32
  double wrapped = std::fmod(std::trunc(number), kWrap);  // exact, in (-2^32, 2^32)
  if (wrapped < 0) {
    wrapped += kWrap;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

// The value of `key` where it lies in the document, or null when the key is absent;
// on a document that is not an object, the JSON library's type error 306, as its
// read-with-default throws it. Values are read in place: copying one would recurse
// through however deep a subtree the document holds.
inline const nlohmann::json* FindKey(const nlohmann::json& document, const char* key) {
  if (!document.is_object()) {
    throw nlohmann::json::type_error::create(
        306, std::string("cannot use value() with ") + document.type_name(), &document);
  }
  const auto found = document.find(key);
  return found == document.end() ? nullptr : &*found;
}

inline int32_t JsonInt32(const nlohmann::json& document, const char* key, int32_t fallback) {
  const nlohmann::json* value = FindKey(document, key);
  return value == nullptr ? fallback : JsonInt32(*value);
}

// A key holding a list of lists of integers; absent: an empty list.
inline std::vector<std::vector<int32_t>> JsonInt32Lists(const nlohmann::json& document,
                                                        const char* key) {
  const nlohmann::json* found = FindKey(document, key);
  if (found == nullptr) {
    return {};
  }
  const nlohmann::json& lists = *found;
  if (!lists.is_array()) {
    return lists.get<std::vector<std::vector<int32_t>>>();  // throws the type error
  }
  std::vector<std::vector<int32_t>> result;
  result.reserve(lists.size());
  for (const nlohmann::json& list : lists) {
    if (!list.is_array()) {
      list.get<std::vector<int32_t>>();  // throws the type error
    }
    std::vector<int32_t>& values = result.emplace_back();
    values.reserve(list.size());
    for (const nlohmann::json& value : list) {
      values.push_back(JsonInt32(value));
    }
  }
  return result;
}

}  // namespace sdkv2
}  // namespace kora_sdk

#endif  // KORA_SDK_KORA_SDK_JSON_H_
