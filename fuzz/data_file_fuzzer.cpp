// read_data_from_file, both forms, on arbitrary files. The input's first two bytes
// choose the capacity of the caller's buffer (0 to 65535 bytes) for the bounded form;
// the rest is the file's content: a 32-bit length in the processor's byte order, then
// the payload, or anything else.
//
// The bounded form must never write past the capacity, must leave the buffer alone
// when the stored length does not fit, and must report the stored length. The form
// without a capacity trusts the caller's buffer to hold the stored length; it is
// called with a buffer of exactly that length, for files whose stored length a
// fuzz input can sensibly hold.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "kora/kora_file_utils.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;
constexpr uint32_t kLargestTrustedLength = 1u << 20;

struct Contents {
  bool hasLength = false;
  uint32_t stored = 0;
  const uint8_t* payload = nullptr;
  size_t payloadSize = 0;  // the bytes after the length
};

Contents Parse(const uint8_t* data, size_t size) {
  Contents contents;
  if (size < sizeof contents.stored) {
    return contents;
  }
  contents.hasLength = true;
  memcpy(&contents.stored, data, sizeof contents.stored);
  contents.payload = data + sizeof contents.stored;
  contents.payloadSize = size - sizeof contents.stored;
  return contents;
}

bool AllUntouched(const std::vector<uint8_t>& buffer) {
  for (uint8_t byte : buffer) {
    if (byte != kUntouched) {
      return false;
    }
  }
  return true;
}

// After a read into `buffer`: the payload bytes that were there, kUntouched behind.
void CheckRead(const std::vector<uint8_t>& buffer, const Contents& contents, uint32_t length) {
  KORA_FUZZ_CHECK(length == contents.stored);
  const size_t read = contents.payloadSize < length ? contents.payloadSize : length;
  KORA_FUZZ_CHECK(read == 0 || memcmp(buffer.data(), contents.payload, read) == 0);
  for (size_t i = read; i < buffer.size(); ++i) {
    KORA_FUZZ_CHECK(buffer[i] == kUntouched);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kora_fuzz::ScratchFile file("data.bin");
  if (size < 2) {
    return 0;
  }
  const uint32_t capacity = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8;
  const uint8_t* bytes = data + 2;
  const size_t byteCount = size - 2;
  std::string path = file.Write(bytes, byteCount);
  const Contents contents = Parse(bytes, byteCount);

  // Bounded: a heap buffer of exactly `capacity` bytes, so that a write past it is
  // reported. A capacity of 0 still passes a pointer that is not null.
  {
    std::vector<uint8_t> buffer(capacity, kUntouched);
    uint8_t none = kUntouched;
    uint32_t length = 0;
    read_data_from_file(path.data(), capacity > 0 ? buffer.data() : &none, &length, capacity);
    KORA_FUZZ_CHECK(none == kUntouched);
    if (!contents.hasLength) {
      KORA_FUZZ_CHECK(AllUntouched(buffer));  // shorter than its length: nothing read
    } else if (contents.stored > capacity) {
      KORA_FUZZ_CHECK(length == contents.stored);
      KORA_FUZZ_CHECK(AllUntouched(buffer));
    } else {
      CheckRead(buffer, contents, length);
    }
  }

  // Trusting: a buffer of exactly the stored length.
  if (contents.hasLength && contents.stored <= kLargestTrustedLength) {
    std::vector<uint8_t> buffer(contents.stored, kUntouched);
    uint8_t none = kUntouched;
    uint32_t length = 0;
    read_data_from_file(path.data(), contents.stored > 0 ? buffer.data() : &none, &length);
    KORA_FUZZ_CHECK(none == kUntouched);
    CheckRead(buffer, contents, length);
  }
  return 0;
}
