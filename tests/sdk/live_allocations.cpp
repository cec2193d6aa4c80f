// Replacement global allocation functions that count the live blocks. The array and
// non-throwing forms of the standard library call these, so they are counted too;
// the aligned forms are left alone (nothing here allocates over-aligned types).

#include "live_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> live{0};

}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  live.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void operator delete(void* block) noexcept {
  if (block != nullptr) {
    live.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
  }
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace kora_test {

long LiveAllocations() { return live.load(std::memory_order_relaxed); }

}  // namespace kora_test
