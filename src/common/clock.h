#ifndef KORA_SRC_COMMON_CLOCK_H_
#define KORA_SRC_COMMON_CLOCK_H_

#include <cstdint>

// The two clocks of the library's timing lines and their arithmetic.
//
// Open, close and decryption use the wall clock: a reading is
// seconds * 1,000,000 + microseconds in unsigned 32-bit arithmetic, so it wraps every
// 2^32 microseconds, and an elapsed time is taken modulo 2^32.
// Execute uses the monotonic clock in signed 64-bit nanoseconds.

namespace kora::clock {

uint32_t WallMicros();

constexpr uint32_t WallMicrosFrom(uint64_t seconds, uint64_t microseconds) {
  return static_cast<uint32_t>(seconds) * 1000000u + static_cast<uint32_t>(microseconds);
}

// Milliseconds between two wall readings, correct across one wrap of the counter.
constexpr float WallElapsedMs(uint32_t start, uint32_t end) {
  return static_cast<float>(static_cast<uint32_t>(end - start) / 1000.0);
}

int64_t MonotonicNanos();

// Milliseconds between two monotonic readings: whole microseconds (truncated),
// then divided in single precision.
constexpr float MonotonicElapsedMs(int64_t start, int64_t end) {
  return static_cast<float>((end - start) / 1000) / 1000.0f;
}

}  // namespace kora::clock

#endif  // KORA_SRC_COMMON_CLOCK_H_
