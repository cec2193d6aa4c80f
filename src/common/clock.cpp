#include "common/clock.h"

#include <sys/time.h>
#include <time.h>

namespace kora::clock {

uint32_t WallMicros() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return WallMicrosFrom(static_cast<uint64_t>(now.tv_sec), static_cast<uint64_t>(now.tv_usec));
}

int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace kora::clock
