// Counts the heap of the whole process for HeapPeak: with the sanitizers' allocator
// hooks where a sanitizer owns the allocator, else by replacing the malloc family,
// which the C library then uses for its own allocations too, and which hands each
// call on to the C library's allocator.

#include "heap_peak.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#if defined(KORA_HEAP_HOOKS)
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

// Signed: a block allocated before the counting began may be released later.
// Sequentially consistent throughout: a measurement that starts while another thread
// allocates must see that allocation, or be seen by it (HeapPeak below).
std::atomic<long long> current{0};
std::atomic<long long> peak{0};

// The peak becomes `now` unless it is higher already.
void RaisePeak(long long now) {
  long long highest = peak.load();
  while (now > highest && !peak.compare_exchange_weak(highest, now)) {
  }
}

void Allocated(size_t bytes) {
  RaisePeak(current.fetch_add(static_cast<long long>(bytes)) + static_cast<long long>(bytes));
}

void Released(size_t bytes) { current.fetch_sub(static_cast<long long>(bytes)); }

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
  if (block == nullptr) {
    return malloc(size);
  }
  const size_t before = malloc_usable_size(block);
  void* moved = __libc_realloc(block, size);
  if (moved == nullptr) {
    if (size == 0) {
      Released(before);  // the C library released the block
    }
    return nullptr;  // otherwise the old block stays as it was
  }
  // As the allocator holds them: a block that moved was allocated before the old one
  // was released, so both count at that moment.
  const size_t after = malloc_usable_size(moved);
  if (moved != block) {
    Allocated(after);
    Released(before);
  } else if (after > before) {
    Allocated(after - before);
  } else {
    Released(before - after);
  }
  return moved;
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

void* pvalloc(size_t size) {
  constexpr size_t kPage = 4096;
  if (size > SIZE_MAX - (kPage - 1)) {
    errno = ENOMEM;  // no whole number of pages holds it
    return nullptr;
  }
  return memalign(kPage, (size + kPage - 1) & ~(kPage - 1));
}

}  // extern "C"

#endif

namespace kora_test {

HeapPeak::HeapPeak() : start_(current.load()) {
  peak.store(start_);
  // An allocation of another thread between the two steps above may have found the
  // peak of an earlier measurement, higher than its own, and left it alone: what is
  // allocated now counts.
  RaisePeak(current.load());
}

size_t HeapPeak::ExtraPeak() const {
  const long long highest = peak.load();
  return highest > start_ ? static_cast<size_t>(highest - start_) : 0;
}

size_t HeapPeak::Extra() const {
  const long long now = current.load();
  return now > start_ ? static_cast<size_t>(now - start_) : 0;
}

}  // namespace kora_test
