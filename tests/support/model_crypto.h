#ifndef KORA_TESTS_SUPPORT_MODEL_CRYPTO_H_
#define KORA_TESTS_SUPPORT_MODEL_CRYPTO_H_

#include <cstdint>
#include <string>
#include <vector>

namespace kora_test {

// The 22-byte tag of an encrypted model container.
std::vector<uint8_t> ContainerTag();

// An encrypted model container, made with BoringSSL's encrypt calls and the key and
// IV the library was built with.
std::vector<uint8_t> EncryptModel(const std::vector<uint8_t>& plaintext, bool withTag);
// The same with a key (32 bytes) and IV (16 bytes) of the caller's.
std::vector<uint8_t> EncryptModel(const std::vector<uint8_t>& plaintext, bool withTag,
                                  const uint8_t* key, const uint8_t* iv);

std::vector<uint8_t> Bytes(const std::string& text);

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_MODEL_CRYPTO_H_
