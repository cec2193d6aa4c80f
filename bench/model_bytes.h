#ifndef KORA_BENCH_MODEL_BYTES_H_
#define KORA_BENCH_MODEL_BYTES_H_

// The plaintext model of the decryption and session benchmarks, shared with the
// model-checking backend: 64-bit word w of the model is a hash of w, stored little
// endian, so that a byte lost, doubled or out of place shows wherever it is. Words
// rather than bytes, so that checking a model of 128 MiB whole takes milliseconds.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kora_bench {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the model's words are compared as the machine loads them");

inline uint64_t ModelWord(size_t word) {
  const uint64_t mixed = (static_cast<uint64_t>(word) + 1) * 0x9E3779B97F4A7C15ull;
  return mixed ^ (mixed >> 29);
}

inline uint8_t ModelByte(size_t index) {
  return static_cast<uint8_t>(ModelWord(index / 8) >> (8 * (index % 8)));
}

// Writes the first `length` bytes of the model.
inline void FillModel(uint8_t* bytes, size_t length) {
  size_t word = 0;
  for (; (word + 1) * 8 <= length; ++word) {
    const uint64_t value = ModelWord(word);
    std::memcpy(bytes + word * 8, &value, sizeof value);
  }
  for (size_t i = word * 8; i < length; ++i) {
    bytes[i] = ModelByte(i);
  }
}

// Whether `bytes` are the first `length` bytes of the model, every one of them.
inline bool IsModel(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr && length != 0) {
    return false;
  }
  size_t word = 0;
  for (; (word + 1) * 8 <= length; ++word) {
    uint64_t value = 0;
    std::memcpy(&value, bytes + word * 8, sizeof value);
    if (value != ModelWord(word)) {
      return false;
    }
  }
  for (size_t i = word * 8; i < length; ++i) {
    if (bytes[i] != ModelByte(i)) {
      return false;
    }
  }
  return true;
}

}  // namespace kora_bench

#endif  // KORA_BENCH_MODEL_BYTES_H_
