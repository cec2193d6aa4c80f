#ifndef KORA_TESTS_SUPPORT_VTABLE_SLOT_H_
#define KORA_TESTS_SUPPORT_VTABLE_SLOT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kora_test {

// Index in the virtual table of the virtual member function that `member` points
// to, decoded from the Itanium C++ ABI representation of a pointer to member
// function; -1 when it is not virtual. Slots 0 and 1 hold the two destructors of a
// class that declares its virtual destructor first.
template <typename MemberPointer>
long VtableSlot(MemberPointer member) {
  static_assert(sizeof(MemberPointer) == 2 * sizeof(ptrdiff_t));
  ptrdiff_t words[2];
  std::memcpy(words, &member, sizeof words);
#if defined(__arm__) || defined(__aarch64__)
  // ARM: the adjustment carries the virtual flag in its low bit, the pointer field
  // holds the byte offset into the table.
  if ((words[1] & 1) == 0) return -1;
  return static_cast<long>(words[0] / static_cast<ptrdiff_t>(sizeof(void*)));
#else
  // Generic Itanium: the pointer field holds 1 + the byte offset into the table.
  if ((words[0] & 1) == 0) return -1;
  return static_cast<long>((words[0] - 1) / static_cast<ptrdiff_t>(sizeof(void*)));
#endif
}

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_VTABLE_SLOT_H_
