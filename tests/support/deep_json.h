#ifndef KORA_TESTS_SUPPORT_DEEP_JSON_H_
#define KORA_TESTS_SUPPORT_DEEP_JSON_H_

// Deeply nested JSON values, as text and in memory, built without recursion: the
// nesting of a hostile options document.

#include <nlohmann/json.hpp>

#include <string>

namespace kora_test {

enum class Nesting { kArrays, kObjects };

inline const char* NestingName(Nesting nesting) {
  return nesting == Nesting::kArrays ? "Arrays" : "Objects";
}

// `levels` arrays nested in one another ("[[[]]]"), or objects, each holding the next
// under the key "a" ({"a":{"a":{}}}).
inline std::string DeepText(Nesting nesting, int levels) {
  const std::string open = nesting == Nesting::kArrays ? "[" : "{\"a\":";
  const std::string innermost = nesting == Nesting::kArrays ? "[]" : "{}";
  const char close = nesting == Nesting::kArrays ? ']' : '}';
  std::string text;
  text.reserve(static_cast<size_t>(levels) * (open.size() + 1));
  for (int level = 1; level < levels; ++level) {
    text += open;
  }
  text += innermost;
  text.append(static_cast<size_t>(levels - 1), close);
  return text;
}

// The same value in memory. The JSON library releases values of any depth without
// recursion; copying, comparing or printing one recurses once per level.
inline nlohmann::json DeepValue(Nesting nesting, int levels) {
  nlohmann::json root = nesting == Nesting::kArrays ? nlohmann::json::array()
                                                    : nlohmann::json::object();
  nlohmann::json* inner = &root;
  for (int level = 1; level < levels; ++level) {
    if (nesting == Nesting::kArrays) {
      inner->push_back(nlohmann::json::array());
      inner = &inner->back();
    } else {
      inner = &((*inner)["a"] = nlohmann::json::object());
    }
  }
  return root;
}

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_DEEP_JSON_H_
