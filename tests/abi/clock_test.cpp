#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdint>

#include "common/clock.h"

namespace kora_test {
namespace {

using kora::clock::MonotonicElapsedMs;
using kora::clock::WallElapsedMs;
using kora::clock::WallMicros;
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

TEST(WallClock, ReadingIsTheTimeOfDayInMicrosecondsModulo2To32) {
  // The time of day as the platform gives it (a 32-bit seconds count on 32-bit ARM),
  // reduced by hand: the reading must lie between the two around it.
  const auto reduce = [](const timeval& now) {
    const uint64_t micros =
        static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
    return static_cast<uint32_t>(micros % (uint64_t{1} << 32));
  };
  timeval before{};
  timeval after{};
  ASSERT_EQ(gettimeofday(&before, nullptr), 0);
  const uint32_t reading = WallMicros();
  ASSERT_EQ(gettimeofday(&after, nullptr), 0);
  const uint32_t low = reduce(before);
  const uint32_t span = static_cast<uint32_t>(reduce(after) - low);
  EXPECT_LT(span, 1000000u) << "the clock readings lie far apart";
  EXPECT_LE(static_cast<uint32_t>(reading - low), span)
      << "reading " << reading << " outside [" << low << ", " << low + span << "]";
}

TEST(MonotonicClock, ElapsedTimeTruncatesToWholeMicroseconds) {
  EXPECT_FLOAT_EQ(MonotonicElapsedMs(0, 1999), 0.001f);
  EXPECT_FLOAT_EQ(MonotonicElapsedMs(1000000000, 1002500999), 2.5f);
}

}  // namespace
}  // namespace kora_test
