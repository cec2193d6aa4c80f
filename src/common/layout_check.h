#ifndef KORA_SRC_COMMON_LAYOUT_CHECK_H_
#define KORA_SRC_COMMON_LAYOUT_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The helpers of the compile-time layout checks (the layout_checks.cpp of each
// folder) and of the record layout test.
//
// A field lies right after the one before it when it starts at the end of that
// field, padded only to its own alignment; a record ends with its last field when
// its size is the end of that field, padded to the record's alignment. A record
// whose fields all pass holds nothing but its fields, in their declared order.

namespace kora::layout {

// The offset where something of `alignment` lands at or after `offset`.
constexpr size_t AlignUp(size_t offset, size_t alignment) {
  return (offset + alignment - 1) / alignment * alignment;
}

// An enumeration that crosses a library boundary: 4 bytes, on a 32-bit signed base.
template <typename E>
constexpr bool Is32Bit() {
  return sizeof(E) == 4 && std::is_same_v<std::underlying_type_t<E>, int32_t>;
}

}  // namespace kora::layout

// Field b of record T lies right after field a.
#define KORA_NEXT(T, a, b)                                                               \
  static_assert(offsetof(T, b) == ::kora::layout::AlignUp(offsetof(T, a) + sizeof(T::a), \
                                                          alignof(decltype(T::b))),      \
                #T ": " #b " right after " #a)

// Record T ends with field a, padded to the record's alignment.
#define KORA_LAST(T, a)                                                                          \
  static_assert(sizeof(T) == ::kora::layout::AlignUp(offsetof(T, a) + sizeof(T::a), alignof(T)), \
                #T " ends with " #a)

#endif  // KORA_SRC_COMMON_LAYOUT_CHECK_H_
