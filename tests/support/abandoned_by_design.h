#ifndef KORA_TESTS_SUPPORT_ABANDONED_BY_DESIGN_H_
#define KORA_TESTS_SUPPORT_ABANDONED_BY_DESIGN_H_

// Some operations make an object that the library later abandons on purpose, and no
// handle to it survives for the test to give back: the adapter of a session whose
// adapter refused to close when the session was destroyed, the training adapter a
// second set-up replaces. A test that exercises such a case runs the operation that
// makes the object while an AbandonedByDesign lives, and LeakSanitizer does not
// report what was allocated meanwhile. Every other test still checks those
// operations for leaks. Outside a sanitizer build it does nothing.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORA_TEST_LEAK_CHECKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORA_TEST_LEAK_CHECKS 1
#endif

#ifdef KORA_TEST_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace kora_test {

class AbandonedByDesign {
 public:
#ifdef KORA_TEST_LEAK_CHECKS
  AbandonedByDesign() { __lsan_disable(); }
  ~AbandonedByDesign() { __lsan_enable(); }
#else
  AbandonedByDesign() {}  // user-provided, so a guard in a scope is not an unused variable
  ~AbandonedByDesign() {}
#endif
  AbandonedByDesign(const AbandonedByDesign&) = delete;
  AbandonedByDesign& operator=(const AbandonedByDesign&) = delete;
};

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_ABANDONED_BY_DESIGN_H_
