#ifndef KORA_TESTS_SUPPORT_KORA_TEST_H_
#define KORA_TESTS_SUPPORT_KORA_TEST_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "log_capture.h"
#include "standin_control.h"
#include "test_device.h"

namespace kora_test {

// Base fixture: fresh stand-in scripts and records, and the log captured from the
// start of the test.
class KoraTest : public ::testing::Test {
 protected:
  KoraTest() { standin::Reset(); }

  LogCapture log;
};

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_KORA_TEST_H_
