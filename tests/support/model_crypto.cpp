#include "model_crypto.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "kora/kora_decrypt.h"

namespace kora_test {

std::vector<uint8_t> ContainerTag() {
  const std::string tag = "KORA_encryption_v0.19\n";
  return std::vector<uint8_t>(tag.begin(), tag.end());
}

std::vector<uint8_t> EncryptModel(const std::vector<uint8_t>& plaintext, bool withTag) {
  return EncryptModel(plaintext, withTag, reinterpret_cast<const uint8_t*>(kora::aes_key_new),
                      reinterpret_cast<const uint8_t*>(kora::iv_value_new));
}

std::vector<uint8_t> EncryptModel(const std::vector<uint8_t>& plaintext, bool withTag,
                                  const uint8_t* key, const uint8_t* iv) {
  std::vector<uint8_t> container = withTag ? ContainerTag() : std::vector<uint8_t>();
  const size_t offset = container.size();
  container.resize(offset + plaintext.size() + EVP_MAX_BLOCK_LENGTH);

  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int length = 0;
  int finalLength = 0;
  const bool ok =
      EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv) == 1 &&
      EVP_EncryptUpdate(context, container.data() + offset, &length, plaintext.data(),
                        static_cast<int>(plaintext.size())) == 1 &&
      EVP_EncryptFinal_ex(context, container.data() + offset + length, &finalLength) == 1;
  EVP_CIPHER_CTX_free(context);
  if (!ok) {
    throw std::runtime_error("EVP encryption failed");
  }
  container.resize(offset + static_cast<size_t>(length + finalLength));
  return container;
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace kora_test
