// The heap counter that the peak-memory tests rely on: it must count as the
// allocator holds the blocks, or those tests would pass on a peak that was missed.

#include "heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kora_test {
namespace {

// A block that realloc moves exists beside the old one until the old one is
// released: the peak holds both.
TEST(HeapPeak, BlockThatMovesCountsBesideTheOldOne) {
  if (!kHeapCountsMovedBlocksWhole) {
    GTEST_SKIP() << "ThreadSanitizer's hooks see the old block go before the new one comes";
  }
  constexpr size_t kOld = size_t{48} << 10;  // both below the C library's mmap threshold
  constexpr size_t kNew = size_t{96} << 10;
  // A block of the same size right behind keeps the block from growing in place;
  // where the heap's layout lets it grow anyway, another pair is tried.
  std::vector<void*> kept;
  for (int attempt = 0; attempt < 64; ++attempt) {
    void* block = malloc(kOld);
    void* behind = malloc(kOld);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(behind, nullptr);
    memset(block, 1, kOld);
    kept.push_back(behind);
    const uintptr_t old = reinterpret_cast<uintptr_t>(block);

    const HeapPeak measure;
    void* moved = realloc(block, kNew);
    const size_t peak = measure.ExtraPeak();
    ASSERT_NE(moved, nullptr);
    kept.push_back(moved);
    if (reinterpret_cast<uintptr_t>(moved) == old) {
      continue;  // grew in place: nothing moved
    }
    EXPECT_GE(peak, kNew) << "the new block was counted after the old one went";
    EXPECT_LT(measure.Extra(), kNew) << "the old block still counts";
    for (void* block : kept) {
      free(block);
    }
    return;
  }
  for (void* block : kept) {
    free(block);
  }
  FAIL() << "realloc never moved a block";
}

TEST(HeapPeak, PageRoundedAllocationTooLargeForAnyPageCountFails) {
  if (kHeapCountedByHooks) {
    GTEST_SKIP() << "the sanitizer's own pvalloc serves this build";
  }
  void* (*volatile pageAligned)(size_t) = pvalloc;
  for (const size_t size : {SIZE_MAX, SIZE_MAX - 4094}) {
    errno = 0;
    void* block = pageAligned(size);
    EXPECT_EQ(block, nullptr) << size;
    EXPECT_EQ(errno, ENOMEM) << size;
    free(block);
  }
}

// Another thread allocates a block while a measurement starts, round after round,
// the start delayed a little more each round so that some rounds meet the
// allocation at every point of the start. Once the block is allocated, the peak
// holds at least what is allocated beyond the start.
TEST(HeapPeak, MeasurementStartedDuringAnAllocationOfAnotherThreadCountsIt) {
  constexpr int kRounds = 50000;
  constexpr size_t kBlock = 4096;
  std::atomic<int> started{0};
  std::atomic<int> allocated{0};
  std::atomic<int> checked{0};
  std::thread allocator([&] {
    for (int round = 1; round <= kRounds; ++round) {
      while (started.load() < round) {
      }
      void* volatile block = malloc(kBlock);
      allocated.store(round);
      while (checked.load() < round) {
      }
      free(block);
    }
  });

  int missed = 0;
  for (int round = 1; round <= kRounds; ++round) {
    started.store(round);
    for (volatile int wait = round % 256; wait > 0; wait = wait - 1) {
    }
    const HeapPeak measure;
    while (allocated.load() < round) {
    }
    if (measure.ExtraPeak() < measure.Extra()) {
      ++missed;
    }
    checked.store(round);
  }
  allocator.join();
  EXPECT_EQ(missed, 0) << "rounds whose peak missed the other thread's block";
}

}  // namespace
}  // namespace kora_test
