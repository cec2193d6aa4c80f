#ifndef KORA_TESTS_SDK_LIVE_ALLOCATIONS_H_
#define KORA_TESTS_SDK_LIVE_ALLOCATIONS_H_

namespace kora_test {

// How many blocks from the global operator new are live right now. The test program
// that links live_allocations.cpp replaces the global allocation functions, and with
// them those that the library under test and the standard library call, so the
// count before and after a call shows whether the call released what it allocated.
long LiveAllocations();

}  // namespace kora_test

#endif  // KORA_TESTS_SDK_LIVE_ALLOCATIONS_H_
