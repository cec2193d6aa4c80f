#ifndef KORA_SRC_COMMON_TEXT_H_
#define KORA_SRC_COMMON_TEXT_H_

#include <string>
#include <string_view>

namespace kora {

// Whether `part` stands anywhere in `text`, not only at its end.
inline bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace kora

#endif  // KORA_SRC_COMMON_TEXT_H_
