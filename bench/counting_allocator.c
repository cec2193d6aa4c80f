// glibc's allocator behind a count of the live heap bytes (see counting_allocator.h).
// glibc supports replacing malloc this way: its own functions call the replacement,
// and __libc_malloc and its siblings reach the allocator underneath.

#include "counting_allocator.h"

#include <errno.h>
#include <malloc.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stddef.h>

extern void* __libc_malloc(size_t size);
extern void __libc_free(void* block);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void* __libc_valloc(size_t size);
extern void* __libc_pvalloc(size_t size);

// Zero-initialised statics need no start-up code, so the replacements below already work for
// allocations made before main.
static atomic_bool counting;
// Signed, because freeing a block allocated before counting began can take the count below zero.
static _Atomic int64_t live;
static _Atomic int64_t peak;

// The fetch-and-add returns the old value, so `bytes` is added again to get this thread's new
// total. A failed exchange reloads `highest`, and the loop ends once the peak is at least `now`.
// With live 100 and peak 120, adding 50 raises the peak to 150; a negative amount leaves it alone.
static void Count(int64_t bytes) {
  const int64_t now = atomic_fetch_add_explicit(&live, bytes, memory_order_relaxed) + bytes;
  int64_t highest = atomic_load_explicit(&peak, memory_order_relaxed);
  while (now > highest && !atomic_compare_exchange_weak_explicit(&peak, &highest, now,
                                                                 memory_order_relaxed,
                                                                 memory_order_relaxed)) {
  }
}

static bool Counting(void) { return atomic_load_explicit(&counting, memory_order_relaxed); }

// Counts the usable size, not the requested one, because free receives only the pointer and must
// subtract the same amount.
static void* Allocated(void* block) {
  if (block != NULL && Counting()) {
    Count((int64_t)malloc_usable_size(block));
  }
  return block;
}

void kora_bench_heap_start_counting(void) {
  atomic_store(&live, 0);
  atomic_store(&peak, 0);
  // Switched on last, so that no block is counted before both totals are zero.
  atomic_store(&counting, true);
}

int64_t kora_bench_heap_live(void) { return atomic_load(&live); }

int64_t kora_bench_heap_peak(void) { return atomic_load(&peak); }

void kora_bench_heap_reset_peak(void) { atomic_store(&peak, atomic_load(&live)); }

void* malloc(size_t size) { return Allocated(__libc_malloc(size)); }

void free(void* block) {
  if (block != NULL && Counting()) {
    // The size has to be read before the release; afterwards the block may no longer be inspected.
    Count(-(int64_t)malloc_usable_size(block));
  }
  __libc_free(block);
}

void* calloc(size_t count, size_t size) { return Allocated(__libc_calloc(count, size)); }

void* realloc(void* block, size_t size) {
  if (!Counting()) {
    return __libc_realloc(block, size);
  }
  // Read before the call, since realloc may free the old block.
  const int64_t before = block != NULL ? (int64_t)malloc_usable_size(block) : 0;
  void* moved = __libc_realloc(block, size);
  // A null result for a nonzero size is a failure that leaves the old block live, so the count
  // stays as it was.
  if (moved == NULL) {
    if (block != NULL && size == 0) {
      Count(-before);  // realloc(block, 0) frees the block
    }
    return NULL;
  }
  const int64_t after = (int64_t)malloc_usable_size(moved);
  if (moved == block) {
    // Resized in place, only the difference counts: from 1000 to 3000 usable bytes adds 2000. Had
    // the block moved, 3000 would be added first and 1000 taken off after, so the peak sees 4000.
    Count(after - before);
  } else {
    // Both blocks were live while the bytes moved.
    Count(after);
    Count(-before);
  }
  return moved;
}

void* memalign(size_t alignment, size_t size) {
  return Allocated(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) {
  return Allocated(__libc_memalign(alignment, size));
}

int posix_memalign(void** block, size_t alignment, size_t size) {
  // The last test accepts powers of two only. With 8-byte pointers, 24 is a multiple of 8 but 24 &
  // 23 is 16, so it is refused.
  if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
    return EINVAL;
  }
  void* aligned = Allocated(__libc_memalign(alignment, size));
  // The error is the return value, and `*block` is written only on success.
  if (aligned == NULL) {
    return ENOMEM;
  }
  *block = aligned;
  return 0;
}

void* valloc(size_t size) { return Allocated(__libc_valloc(size)); }

void* pvalloc(size_t size) { return Allocated(__libc_pvalloc(size)); }
