#include "kora/kora_decrypt.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/clock.h"
#include "common/log.h"
#include "kora/kora_file_utils.h"
#include "kora/kora_free_deleter.h"

namespace kora {

const char kora_enc_version[32] = "KORA_encryption_v0.19\n";
int marksize = 0;

namespace {

// Sets the exported tag length, as every decryption and tag test does, and reads it
// back. Any thread may decrypt: each access to the plain int is a relaxed atomic one,
// so that concurrent calls, which all store the same value, are well defined.
int SetTagLength() {
  __atomic_store_n(&marksize, static_cast<int>(strlen(kora_enc_version)), __ATOMIC_RELAXED);
  return __atomic_load_n(&marksize, __ATOMIC_RELAXED);
}

using Bytes = std::unique_ptr<unsigned char, FreeDeleter>;

// A buffer that its user fills completely: every byte it does not overwrite with
// data it clears itself, so the buffer reads as zero-filled behind the data without
// a clearing pass over the bytes that the data replaces.
Bytes Uncleared(size_t size) { return Bytes(static_cast<unsigned char*>(malloc(size))); }

struct Plaintext {
  Bytes bytes;
  uint32_t length = 0;
};

// Decrypts one container held in memory: skips the tag when the source begins with
// it and decrypts the rest into a new buffer one byte longer than the source, zeros
// behind the plaintext. An empty result means failure.
Plaintext DecryptContainer(unsigned char* source, size_t size) {
  Plaintext plain;
  const size_t tag = static_cast<size_t>(SetTagLength());
  const bool tagged = size >= tag && checkEncryptedmetadata(source);
  unsigned char* ciphertext = tagged ? source + tag : source;
  const size_t ciphertextSize = tagged ? size - tag : size;
  // The cipher takes an int length; checked first, so that size + 1 cannot wrap.
  if (ciphertextSize > static_cast<size_t>(INT_MAX)) {
    return plain;
  }
  plain.bytes = Uncleared(size + 1);
  if (!plain.bytes) {
    return plain;
  }

  const uint32_t start = clock::WallMicros();
  const int length = aes_cbc_decrypt(
      ciphertext, static_cast<int>(ciphertextSize),
      reinterpret_cast<unsigned char*>(const_cast<char*>(aes_key_new)),
      reinterpret_cast<unsigned char*>(const_cast<char*>(iv_value_new)), plain.bytes.get());
  const uint32_t end = clock::WallMicros();
  LogInfo("Read & Decryption time taken : %.3f ms\n", clock::WallElapsedMs(start, end));

  if (length < 0) {
    plain.bytes.reset();
    return plain;
  }
  // Behind the plaintext the cipher has left the padding bytes and the buffer holds
  // what it held when allocated: clear all of it, so that the plaintext is followed
  // by zeros only, to the end of the buffer.
  memset(plain.bytes.get() + length, 0, size + 1 - static_cast<size_t>(length));
  plain.length = static_cast<uint32_t>(length);
  return plain;
}

// Source of the byte-list and file roads: a copy of the byte list, else the file
// read whole. Null when there is no data to decrypt.
Bytes LoadSource(const KoraOptionsV1& input, size_t* size) {
  if (!input.modelBuffer.empty()) {
    const size_t length = input.modelBuffer.size();
    Bytes copy = Uncleared(length + 1);
    if (copy) {
      memcpy(copy.get(), input.modelBuffer.data(), length);
      copy.get()[length] = 0;
      *size = length;
    }
    return copy;
  }
  std::string path = input.modelPath;
  unsigned char* data = nullptr;
  uint32_t length = 0;
  read_from_file(path.data(), data, &length);
  *size = length;
  return Bytes(data);
}

void DecryptIntoList(const KoraOptionsV1& input, std::vector<uint8_t>& output) {
  Plaintext plain;
  {
    size_t size = 0;
    const Bytes source = LoadSource(input, &size);
    if (source) {
      plain = DecryptContainer(source.get(), size);
    }
  }  // the source copy, or the file read whole, goes before the list is filled
  if (!plain.bytes) {
    output.clear();
    return;
  }
  output.assign(plain.bytes.get(), plain.bytes.get() + plain.length);
}

}  // namespace

void Decrypt_util(const KoraOptionsV2& input, KoraOptionsV2& output) {
  if (input.modelBufferPtr == nullptr) {
    DecryptIntoList(input, output.modelBuffer);
    return;
  }
  // The caller's buffer is read in place and the plaintext buffer handed over.
  Plaintext plain = DecryptContainer(input.modelBufferPtr, input.modelBufferSize);
  output.modelBufferSize = plain.bytes ? plain.length : 0;
  output.modelBufferPtr = plain.bytes.release();
}

void Decrypt_util(const KoraOptionsV1& input, KoraOptionsV1& output) {
  DecryptIntoList(input, output.modelBuffer);
}

int aes_cbc_decrypt(unsigned char* ciphertext, int ciphertext_len, unsigned char* key,
                    unsigned char* iv, unsigned char* plaintext) {
  ERR_load_crypto_strings();
  OpenSSL_add_all_algorithms();

  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int length = 0;
  int finalLength = 0;
  const bool ok = context != nullptr &&
                  EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv) == 1 &&
                  EVP_DecryptUpdate(context, plaintext, &length, ciphertext, ciphertext_len) == 1 &&
                  EVP_DecryptFinal_ex(context, plaintext + length, &finalLength) == 1;
  if (!ok) {
    handleErrors();
  }
  EVP_CIPHER_CTX_free(context);
  return ok ? length + finalLength : -1;
}

void handleErrors() { ERR_print_errors_fp(stderr); }

bool checkEncryptedmetadata(unsigned char* bytes) {
  const int tag = SetTagLength();
  for (int i = 0; i < tag; ++i) {
    if (bytes[i] != static_cast<unsigned char>(kora_enc_version[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace kora
