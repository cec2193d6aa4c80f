#ifndef KORA_KORA_TEXT_H_
#define KORA_KORA_TEXT_H_

#include <string>
#include <string_view>

namespace kora {

// Whether `part` stands anywhere in `text`, not only at its end: how the file-kind
// and chip-family tests look for their texts.
inline bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace kora

#endif  // KORA_KORA_TEXT_H_
