#ifndef KORA_KORA_DECRYPT_H_
#define KORA_KORA_DECRYPT_H_

#include "kora/kora_export.h"
#include "kora/kora_options.h"

// Encrypted model container: an optional 22-byte tag ("KORA_encryption_v0.19" and a
// line feed), then the model encrypted with AES-256-CBC and PKCS#7 padding.

namespace kora {

// The tag text with its line feed, the rest zero.
KORA_EXPORT extern const char kora_enc_version[32];
// Length of the tag; 0 until the first decryption or tag test, 22 afterwards. Every
// decryption and tag test sets it, from whatever thread runs it, with relaxed atomic
// accesses; read it the same way (__atomic_load_n(&kora::marksize, __ATOMIC_RELAXED))
// while decryptions may run.
KORA_EXPORT extern int marksize;
// Key (32 ASCII characters) and IV (16 ASCII characters) of the model containers,
// each zero-terminated. Build settings; never logged or printed.
KORA_EXPORT extern const char aes_key_new[33];
KORA_EXPORT extern const char iv_value_new[17];

// Writes the plaintext model of `input` into `output`, which on entry is a copy of
// `input` (DecryptionWorkingCopy below). The source is the caller's buffer (modelBufferPtr) if set, else the byte
// list, else the file at modelPath. On the caller's-buffer road the plaintext is a
// new buffer in output.modelBufferPtr/modelBufferSize that the caller frees with
// free(); otherwise it replaces output.modelBuffer. On failure the output carries no
// model (null and 0, or an empty byte list).
KORA_EXPORT void Decrypt_util(const KoraOptionsV2& input, KoraOptionsV2& output);
// The same without the caller's-buffer road.
KORA_EXPORT void Decrypt_util(const KoraOptionsV1& input, KoraOptionsV1& output);

// The record to pass as Decrypt_util's output: a deep copy of `input`, except that
// an encrypted byte list which is decryption's source (no caller buffer is given) is
// left out, since decryption replaces that list with the plaintext anyway; the
// encrypted bytes are then not held twice. Every other field is copied as is.
inline KoraOptionsV2 DecryptionWorkingCopy(const KoraOptionsV2& input) {
  if (!input.encrypted || input.modelBufferPtr != nullptr || input.modelBuffer.empty()) {
    return input;
  }
  KoraOptionsV2 copy;
  static_cast<KoraOptions&>(copy) = input;
  copy.encrypted = input.encrypted;
  copy.gpuCacheBuffer = input.gpuCacheBuffer;
  copy.modelFlag = input.modelFlag;
  copy.modelName = input.modelName;
  copy.inputShape = input.inputShape;
  copy.mode = input.mode;
  copy.dvfs = input.dvfs;
  copy.cacheSize = input.cacheSize;
  copy.modelBufferPtr = input.modelBufferPtr;
  copy.modelBufferSize = input.modelBufferSize;
  return copy;
}

// Decrypts `ciphertext_len` bytes in one pass into `plaintext`, which holds at least
// as many bytes; returns the plaintext length, or -1 when the cipher fails.
KORA_EXPORT int aes_cbc_decrypt(unsigned char* ciphertext, int ciphertext_len, unsigned char* key,
                                unsigned char* iv, unsigned char* plaintext);

// Prints the crypto library's pending errors to standard error.
KORA_EXPORT void handleErrors();

// True when the bytes begin with the tag. Reads at most 22 bytes and stops at the
// first difference, so a zero-terminated buffer shorter than the tag is safe.
KORA_EXPORT bool checkEncryptedmetadata(unsigned char* bytes);

}  // namespace kora

#endif  // KORA_KORA_DECRYPT_H_
