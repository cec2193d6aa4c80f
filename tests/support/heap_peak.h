#ifndef KORA_TESTS_SUPPORT_HEAP_PEAK_H_
#define KORA_TESTS_SUPPORT_HEAP_PEAK_H_

#include <cstddef>

namespace kora_test {

// The heap of the whole process, counted in bytes: a test program that links
// heap_peak.cpp sees every malloc, calloc, realloc and free (operator new and the
// standard containers included), the library's under test and the stand-ins' too.
// Under AddressSanitizer or ThreadSanitizer the sanitizer's allocator hooks count
// the same; elsewhere the program's own malloc family counts and hands each call on
// to the C library's allocator.
//
// The counts are of usable block sizes, so a block weighs a little more than its
// request: measure with margins of a few pages, not of single bytes.
// Where a sanitizer owns the allocator, its hooks count (and its allocator's own
// functions serve every call); elsewhere the program's own malloc family does.
#if defined(__SANITIZE_ADDRESS__)
#define KORA_HEAP_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define KORA_HEAP_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORA_HEAP_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define KORA_HEAP_TSAN 1
#endif
#endif
#if defined(KORA_HEAP_ASAN) || defined(KORA_HEAP_TSAN)
#define KORA_HEAP_HOOKS 1
inline constexpr bool kHeapCountedByHooks = true;
#else
inline constexpr bool kHeapCountedByHooks = false;
#endif
// ThreadSanitizer runs its free hook for a block that realloc moves before its malloc
// hook for the new block, so there the moment both exist is not seen. Nothing the
// tests measure reallocates a model's buffer.
#if defined(KORA_HEAP_TSAN)
inline constexpr bool kHeapCountsMovedBlocksWhole = false;
#else
inline constexpr bool kHeapCountsMovedBlocksWhole = true;
#endif

class HeapPeak {
 public:
  // Starts a measurement: the peak is reset to what is allocated now.
  HeapPeak();
  // The most bytes allocated at one moment since the start, beyond what was
  // allocated at the start.
  size_t ExtraPeak() const;
  // The bytes allocated now beyond what was allocated at the start.
  size_t Extra() const;

 private:
  long long start_;
};

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_HEAP_PEAK_H_
