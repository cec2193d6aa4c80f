#include "kora/kora_sign.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "kora/kora_free_deleter.h"
#include "kora_platform/device_root.h"

namespace kora {
namespace {

constexpr const char* kSigningKeyPath = "/data/tovu/serv_rsa_priv_key.pem";

struct RsaDeleter {
  void operator()(RSA* rsa) const { RSA_free(rsa); }
};
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestDeleter {
  void operator()(EVP_MD_CTX* context) const {
    EVP_MD_CTX_cleanup(context);
    EVP_MD_CTX_destroy(context);
  }
};

// Empties the thread's error queue at the end of its scope: the caller learns of a
// failure from the result, and its own later crypto calls on this thread would read
// errors left queued (those of a key file without a usable key) as theirs.
struct ErrorQueueCleaner {
  ~ErrorQueueCleaner() { ERR_clear_error(); }
};

// The signing key as the key file holds it now; null when the file is missing or
// holds no RSA private key. The file is closed before this returns.
std::unique_ptr<RSA, RsaDeleter> ReadSigningKey() {
  const std::string path = platform::DevicePath(kSigningKeyPath);
  FILE* file = fopen(path.c_str(), "re");
  if (file == nullptr) {
    return nullptr;
  }
  std::unique_ptr<RSA, RsaDeleter> rsa(PEM_read_RSAPrivateKey(file, nullptr, nullptr, nullptr));
  fclose(file);
  return rsa;
}

}  // namespace

int signData_rsa_sha256(unsigned char* data, uint32_t length, unsigned char** signature,
                        uint32_t* signatureLength) {
  ErrorQueueCleaner cleaner;
  if (signature == nullptr || signatureLength == nullptr || (data == nullptr && length > 0)) {
    return -1;
  }

  // Compatibility initialisers; they do nothing in BoringSSL.
  SSL_load_error_strings();
  OpenSSL_add_all_algorithms();
  OpenSSL_add_all_ciphers();
  OpenSSL_add_all_digests();

  std::unique_ptr<RSA, RsaDeleter> rsa = ReadSigningKey();
  if (!rsa) {
    return -1;
  }
  std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_PKEY_new());
  if (!key) {
    return -1;
  }
  std::unique_ptr<RSA, RsaDeleter> duplicate(RSAPrivateKey_dup(rsa.get()));
  if (!duplicate || EVP_PKEY_assign_RSA(key.get(), duplicate.get()) != 1) {
    return -1;
  }
  duplicate.release();  // owned by the key object now

  std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest(EVP_MD_CTX_create());
  if (!digest) {
    return -1;
  }
  EVP_MD_CTX_init(digest.get());
  if (EVP_SignInit_ex(digest.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_SignUpdate(digest.get(), data, length) != 1) {
    return -1;
  }

  // Without an output buffer the sign call reports the largest signature length.
  unsigned int size = 0;
  if (EVP_SignFinal(digest.get(), nullptr, &size, key.get()) != 1) {
    return -1;
  }
  *signatureLength = size;
  std::unique_ptr<unsigned char, FreeDeleter> bytes(static_cast<unsigned char*>(malloc(size)));
  if (!bytes) {
    return -1;
  }
  *signature = bytes.get();
  if (EVP_SignFinal(digest.get(), bytes.get(), &size, key.get()) != 1) {
    // The buffer is released below; leave the caller no pointer to it.
    *signature = nullptr;
    return -1;
  }
  *signatureLength = size;
  bytes.release();  // the caller's now
  return 0;
}

}  // namespace kora
