#ifndef KORA_BENCH_COUNTING_ALLOCATOR_H_
#define KORA_BENCH_COUNTING_ALLOCATOR_H_

// The benchmark program replaces malloc, free, calloc, realloc and the aligned
// allocators with glibc's own behind a count of the bytes live on the heap
// (counting_allocator.c). The program exports them, so every allocation of the
// process goes through them: this library's, the standard library's (operator new,
// std::vector), the crypto library's and the loader's. Counting is off until a
// measurement turns it on; until then they only pass the calls on.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Turns counting on for the rest of the process. Blocks allocated before are not
// counted; releasing one of them later lowers the count by its size, so a
// measurement starts counting before it prepares anything it may release.
void kora_bench_heap_start_counting(void);
// Bytes live on the heap since counting started (the allocator's usable sizes).
int64_t kora_bench_heap_live(void);
// The most bytes live at once since the last reset.
int64_t kora_bench_heap_peak(void);
// Sets the peak to what is live now.
void kora_bench_heap_reset_peak(void);

#ifdef __cplusplus
}
#endif

#endif  // KORA_BENCH_COUNTING_ALLOCATOR_H_
