#ifndef KORA_TESTS_SUPPORT_LARGE_MODEL_H_
#define KORA_TESTS_SUPPORT_LARGE_MODEL_H_

// A model large enough that its copies stand out of everything else a call
// allocates, with its encrypted container, for the tests of peak memory.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model_crypto.h"

namespace kora_test {

inline constexpr size_t kLargeModelSize = size_t{4} << 20;
// What a call may allocate beside the model's copies: log lines, names, records.
inline constexpr size_t kPeakMargin = size_t{256} << 10;

// The most a call may add at one moment when it holds `copies` buffers of the model.
inline constexpr size_t PeakFor(int copies) {
  return static_cast<size_t>(copies) * kLargeModelSize + kPeakMargin;
}

inline const std::vector<uint8_t>& LargeModel() {
  static const std::vector<uint8_t> model = [] {
    std::vector<uint8_t> bytes(kLargeModelSize);
    uint32_t state = 2463534242u;  // xorshift: bytes that differ everywhere
    for (uint8_t& byte : bytes) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      byte = static_cast<uint8_t>(state);
    }
    return bytes;
  }();
  return model;
}

inline const std::vector<uint8_t>& LargeContainer() {
  static const std::vector<uint8_t> container = EncryptModel(LargeModel(), true);
  return container;
}

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_LARGE_MODEL_H_
