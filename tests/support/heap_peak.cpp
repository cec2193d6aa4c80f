// Counts the heap of the whole process for HeapPeak: with the sanitizers' allocator
// hooks where a sanitizer owns the allocator, else by replacing the malloc family,
// which the C library then uses for its own allocations too, and which hands each
// call on to the C library's allocator.

#include "heap_peak.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORA_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORA_HEAP_HOOKS 1
#endif
#endif

#if defined(KORA_HEAP_HOOKS)
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

// Signed: a block allocated before the counting began may be released later.
std::atomic<long long> current{0};
std::atomic<long long> peak{0};

void Allocated(size_t bytes) {
  const long long now =
      current.fetch_add(static_cast<long long>(bytes), std::memory_order_relaxed) +
      static_cast<long long>(bytes);
  long long highest = peak.load(std::memory_order_relaxed);
  while (now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
  }
}

void Released(size_t bytes) {
  current.fetch_sub(static_cast<long long>(bytes), std::memory_order_relaxed);
}

}  // namespace

#if defined(KORA_HEAP_HOOKS)

namespace {

void OnMalloc(const volatile void*, size_t size) { Allocated(size); }
void OnFree(const volatile void* block) {
  if (block != nullptr) {
    Released(__sanitizer_get_allocated_size(block));
  }
}

const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

}  // namespace

#else

// The C library's own allocator, under the names it exports for replacements.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

void* Counted(void* block) {
  if (block != nullptr) {
    Allocated(malloc_usable_size(block));
  }
  return block;
}

bool PowerOfTwo(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

extern "C" {

void* malloc(size_t size) { return Counted(__libc_malloc(size)); }

void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }

void free(void* block) {
  if (block != nullptr) {
    Released(malloc_usable_size(block));
    __libc_free(block);
  }
}

void* realloc(void* block, size_t size) {
  const size_t before = block != nullptr ? malloc_usable_size(block) : 0;
  void* moved = __libc_realloc(block, size);
  if (moved == nullptr && size != 0) {
    return nullptr;  // the old block stays as it was
  }
  Released(before);
  return Counted(moved);
}

void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
  if (!PowerOfTwo(alignment) || alignment % sizeof(void*) != 0) {
    return EINVAL;
  }
  void* block = memalign(alignment, size);
  if (block == nullptr) {
    return ENOMEM;
  }
  *result = block;
  return 0;
}

void* valloc(size_t size) { return memalign(4096, size); }

void* pvalloc(size_t size) { return memalign(4096, (size + 4095) & ~static_cast<size_t>(4095)); }

}  // extern "C"

#endif

namespace kora_test {

HeapPeak::HeapPeak() : start_(current.load(std::memory_order_relaxed)) {
  peak.store(start_, std::memory_order_relaxed);
}

size_t HeapPeak::ExtraPeak() const {
  const long long highest = peak.load(std::memory_order_relaxed);
  return highest > start_ ? static_cast<size_t>(highest - start_) : 0;
}

}  // namespace kora_test
