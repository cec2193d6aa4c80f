// Encrypted model containers on arbitrary input: kora::Decrypt_util on its three
// roads (the caller's buffer, the byte list, the model file), both record forms, and
// the tag test kora::checkEncryptedmetadata. Every road must give the same plaintext
// or carry no model; the caller's buffer and the input record stay as they were.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "kora/kora_decrypt.h"

namespace {

constexpr size_t kTagSize = 22;

// The plaintext an output record carries; `known` false when it carries no model.
struct Plaintext {
  bool known = false;
  std::vector<uint8_t> bytes;
};

Plaintext FromList(const kora::KoraOptionsV1& output) {
  return {!output.modelBuffer.empty(), output.modelBuffer};
}

Plaintext CallerBufferRoad(const uint8_t* data, size_t size) {
  // Exactly the input's size on the heap, so that a read past it is reported.
  auto* caller = static_cast<uint8_t*>(malloc(size > 0 ? size : 1));
  KORA_FUZZ_CHECK(caller != nullptr);
  if (size > 0) {
    memcpy(caller, data, size);
  }
  kora::KoraOptionsV2 input;
  input.modelBufferPtr = caller;
  input.modelBufferSize = static_cast<uint32_t>(size);
  kora::KoraOptionsV2 output = input;
  kora::Decrypt_util(input, output);

  KORA_FUZZ_CHECK(size == 0 || memcmp(caller, data, size) == 0);  // read in place, not changed
  KORA_FUZZ_CHECK(output.modelBuffer.empty());
  Plaintext plain;
  if (output.modelBufferPtr == nullptr) {
    KORA_FUZZ_CHECK(output.modelBufferSize == 0);
  } else {
    KORA_FUZZ_CHECK(output.modelBufferPtr != caller);
    KORA_FUZZ_CHECK(output.modelBufferSize <= size);
    // At least one zero byte follows the plaintext.
    KORA_FUZZ_CHECK(output.modelBufferPtr[output.modelBufferSize] == 0);
    plain.known = output.modelBufferSize > 0;
    plain.bytes.assign(output.modelBufferPtr, output.modelBufferPtr + output.modelBufferSize);
    free(output.modelBufferPtr);
  }
  free(caller);
  return plain;
}

template <typename Options>
Plaintext ListRoad(const uint8_t* data, size_t size) {
  Options input;
  input.modelBuffer.assign(data, data + size);
  Options output = input;
  kora::Decrypt_util(input, output);
  KORA_FUZZ_CHECK(input.modelBuffer.size() == size);
  return FromList(output);
}

template <typename Options>
Plaintext FileRoad(const std::string& path) {
  Options input;
  input.modelPath = path;
  Options output = input;
  kora::Decrypt_util(input, output);
  return FromList(output);
}

bool SamePlaintext(const Plaintext& a, const Plaintext& b) {
  return a.known == b.known && (!a.known || a.bytes == b.bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kora_fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kora_fuzz::ScratchFile file("model.enc");

  // The tag test on a zero-terminated copy of exactly the input, and on the input
  // alone when it holds a whole tag.
  std::vector<uint8_t> terminated(data, data + size);
  terminated.push_back(0);
  const bool tagged = size >= kTagSize && memcmp(data, kora::kora_enc_version, kTagSize) == 0;
  KORA_FUZZ_CHECK(kora::checkEncryptedmetadata(terminated.data()) == tagged);
  if (size >= kTagSize) {
    std::vector<uint8_t> exact(data, data + size);
    KORA_FUZZ_CHECK(kora::checkEncryptedmetadata(exact.data()) == tagged);
  }
  KORA_FUZZ_CHECK(kora::marksize == static_cast<int>(kTagSize));

  const Plaintext fromCaller = CallerBufferRoad(data, size);
  const Plaintext fromList = ListRoad<kora::KoraOptionsV2>(data, size);
  const std::string& path = file.Write(data, size);
  const Plaintext fromFile = FileRoad<kora::KoraOptionsV2>(path);
  KORA_FUZZ_CHECK(SamePlaintext(fromCaller, fromList));
  KORA_FUZZ_CHECK(SamePlaintext(fromList, fromFile));
  KORA_FUZZ_CHECK(SamePlaintext(fromList, ListRoad<kora::KoraOptionsV1>(data, size)));
  KORA_FUZZ_CHECK(SamePlaintext(fromFile, FileRoad<kora::KoraOptionsV1>(path)));
  return 0;
}
