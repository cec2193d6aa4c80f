#ifndef KORA_BENCH_MODEL_BYTES_H_
#define KORA_BENCH_MODEL_BYTES_H_

// The plaintext model of the decryption and session benchmarks, shared with the
// model-checking backend: byte i is a hash of i, so that a byte lost, doubled or out
// of place shows wherever it is.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kora_bench {

inline uint8_t ModelByte(size_t index) {
  return static_cast<uint8_t>((static_cast<uint32_t>(index) * 2654435761u) >> 24);
}

// Whether `bytes` are the first `length` bytes of the model, every one of them.
inline bool IsModel(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr && length != 0) {
    return false;
  }
  constexpr size_t kChunk = 4096;
  uint8_t expected[kChunk];
  for (size_t start = 0; start < length; start += kChunk) {
    for (size_t i = 0; i < kChunk; ++i) {  // a fixed count, which the compiler vectorises
      expected[i] = ModelByte(start + i);
    }
    const size_t count = length - start < kChunk ? length - start : kChunk;
    if (std::memcmp(bytes + start, expected, count) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace kora_bench

#endif  // KORA_BENCH_MODEL_BYTES_H_
