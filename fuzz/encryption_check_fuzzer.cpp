// The SDK's tag test on model bytes, kora_sdk::ExecutionOptions::IsValidEncryption,
// on arbitrary bytes: 1 exactly when they begin with the whole 22-byte tag, its line
// feed included, whatever follows, and never a read past the bytes.

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "kora/kora_decrypt.h"
#include "kora_sdk/execution_options.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kora_fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the input's bytes on the heap, so that a read past them is reported.
  const std::vector<uint8_t> bytes(data, data + size);
  const size_t tag = strlen(kora::kora_enc_version);
  const bool tagged = size >= tag && memcmp(data, kora::kora_enc_version, tag) == 0;

  kora_sdk::ExecutionOptions options;
  KORA_FUZZ_CHECK(options.IsValidEncryption(bytes) == (tagged ? 1 : 0));
  return 0;
}
