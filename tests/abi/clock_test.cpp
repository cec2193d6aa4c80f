#include <gtest/gtest.h>

#include "common/clock.h"

namespace kora_test {
namespace {

using kora::clock::MonotonicElapsedMs;
using kora::clock::WallElapsedMs;
using kora::clock::WallMicrosFrom;

TEST(WallClock, ReadingWrapsInUnsigned32BitArithmetic) {
  // 4294 s = 4,294,000,000 us still fits; 4295 s wraps past 2^32.
  EXPECT_EQ(WallMicrosFrom(4294, 967295), 4294967295u);
  EXPECT_EQ(WallMicrosFrom(4294, 967296), 0u);
  EXPECT_EQ(WallMicrosFrom(4295, 0), 4295000000u - 4294967296u);
}

TEST(WallClock, ElapsedTimeAcrossTheWrapIsTheTrueTime) {
  const uint32_t start = 4294967296u - 1500u;  // 1.5 ms before the wrap
  const uint32_t end = 2500u;                  // 2.5 ms after it
  EXPECT_FLOAT_EQ(WallElapsedMs(start, end), 4.0f);
  EXPECT_FLOAT_EQ(WallElapsedMs(1000u, 3500u), 2.5f);
  EXPECT_FLOAT_EQ(WallElapsedMs(7u, 7u), 0.0f);
}

TEST(MonotonicClock, ElapsedTimeTruncatesToWholeMicroseconds) {
  EXPECT_FLOAT_EQ(MonotonicElapsedMs(0, 1999), 0.001f);
  EXPECT_FLOAT_EQ(MonotonicElapsedMs(1000000000, 1002500999), 2.5f);
}

}  // namespace
}  // namespace kora_test
