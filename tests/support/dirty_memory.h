#ifndef KORA_TESTS_SUPPORT_DIRTY_MEMORY_H_
#define KORA_TESTS_SUPPORT_DIRTY_MEMORY_H_

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace kora_test {

// The allocator hands recently freed memory out first: a block of `size` bytes
// filled with non-zero bytes and freed makes the next allocation of that size likely
// to start out dirty, so that a buffer the code under test fails to clear shows it.
inline void LeaveDirtyMemory(size_t size) {
  auto* block = static_cast<unsigned char*>(malloc(size));
  if (block == nullptr) {
    return;
  }
  memset(block, 0xA5, size);
  asm volatile("" : : "r"(block) : "memory");  // the filling is not optimised away
  free(block);
}

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_DIRTY_MEMORY_H_
