#ifndef KORA_KORA_SIGN_H_
#define KORA_KORA_SIGN_H_

#include <cstdint>

#include "kora/kora_export.h"

namespace kora {

// Signs `length` bytes of `data` with RSA (PKCS#1 v1.5 padding) over their SHA-256
// digest, using the unencrypted RSA private key in the PEM file
// "/data/tovu/serv_rsa_priv_key.pem", read afresh at every call.
//
// Returns 0 with the signature in a new buffer in `*signature` (the caller frees it
// with free()) and its length, the key's modulus length in bytes, in
// `*signatureLength`. Returns -1 when the key file is missing or holds no RSA
// private key, when signing fails, or when a result pointer is null (or `data` is
// null with a non-zero length); the caller then owns nothing and uses neither result.
// Prints nothing.
KORA_EXPORT int signData_rsa_sha256(unsigned char* data, uint32_t length, unsigned char** signature,
                                    uint32_t* signatureLength);

}  // namespace kora

#endif  // KORA_KORA_SIGN_H_
