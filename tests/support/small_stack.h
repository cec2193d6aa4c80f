#ifndef KORA_TESTS_SUPPORT_SMALL_STACK_H_
#define KORA_TESTS_SUPPORT_SMALL_STACK_H_

// Runs a piece of a test on a thread with a small stack, as an application's worker
// thread may have, so that a call whose stack use grows with its input overflows it
// (and ends the test process) where the main thread's 8 MiB would hide it.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>

namespace kora_test {

inline constexpr size_t kSmallStack = size_t{1} << 20;  // 1 MiB

// Runs `body` on a new thread of `stackBytes` and waits for it; an exception that
// leaves `body` is thrown again on the calling thread.
inline void RunOnSmallStack(const std::function<void()>& body, size_t stackBytes = kSmallStack) {
  struct Run {
    const std::function<void()>* body;
    std::exception_ptr error;
  } run{&body, nullptr};
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        auto* self = static_cast<Run*>(argument);
        try {
          (*self->body)();
        } catch (...) {
          self->error = std::current_exception();
        }
        return nullptr;
      },
      &run);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(created, 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  if (run.error) {
    std::rethrow_exception(run.error);
  }
}

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_SMALL_STACK_H_
