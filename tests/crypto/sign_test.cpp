// Signing with the device's RSA key file. The tests make their keys with BoringSSL,
// install them under the device root and check each signature with BoringSSL's
// verify calls.

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec_key.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/nid.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <functional>

#include "kora/kora_sign.h"
#include "kora_test.h"
#include "model_crypto.h"
#include "open_files.h"
#include "output_capture.h"

namespace kora_test {
namespace {

// Signs data through kora::signData_rsa_sha256 with keys generated on the spot, and checks the
// result against BoringSSL. A test installs a PEM file at kKeyPath, then calls Sign, which gathers
// the status, the signature, printed text, descriptor count and queued crypto errors into one
// SignResult. Usable keys are judged by Verifies and ExpectedSignature; unusable key files must
// give -1 and leave no trace. The key file is the only link between a test's key and the routine,
// so it has to be in place before the call.
constexpr const char* kKeyFolder = "/data/tovu";
constexpr const char* kKeyPath = "/data/tovu/serv_rsa_priv_key.pem";

bssl::UniquePtr<RSA> GenerateRsaKey(unsigned bits) {
  bssl::UniquePtr<RSA> rsa(RSA_new());
  bssl::UniquePtr<BIGNUM> exponent(BN_new());
  // RSA_F4 is the usual public exponent, 65537. The failure recorded below does not stop the test,
  // so callers check the returned pointer before they use it.
  if (!rsa || !exponent || !BN_set_word(exponent.get(), RSA_F4) ||
      !RSA_generate_key_ex(rsa.get(), static_cast<int>(bits), exponent.get(), nullptr)) {
    ADD_FAILURE() << "BoringSSL made no " << bits << "-bit RSA key";
    return nullptr;
  }
  return rsa;
}

// The PEM text that `write` puts into a memory BIO.
std::string Pem(const std::function<int(BIO*)>& write) {
  bssl::UniquePtr<BIO> bio(BIO_new(BIO_s_mem()));
  EXPECT_EQ(write(bio.get()), 1);
  const uint8_t* contents = nullptr;
  size_t length = 0;
  BIO_mem_contents(bio.get(), &contents, &length);
  // BIO_mem_contents gives a pointer into the BIO's own memory, which goes away with `bio`, and
  // that text has no terminator. Hence the copy by length.
  return std::string(reinterpret_cast<const char*>(contents), length);
}

std::string PrivateKeyPem(RSA* rsa) {
  return Pem([rsa](BIO* bio) {
    // No cipher and no passphrase: the key is written in the clear, as the routine gets no
    // passphrase to open it with.
    return PEM_write_bio_RSAPrivateKey(bio, rsa, nullptr, nullptr, 0, nullptr, nullptr);
  });
}

void InstallKey(RSA* rsa) { TestDevice::WriteFile(kKeyPath, PrivateKeyPem(rsa)); }

// Verifies with the public half of `rsa` as RSA PKCS#1 v1.5 over SHA-256.
bool Verifies(RSA* rsa, const std::vector<uint8_t>& data, const std::vector<uint8_t>& signature) {
  bssl::UniquePtr<EVP_PKEY> key(EVP_PKEY_new());
  // Only the public numbers are copied, so the check cannot lean on the private key. Once
  // assigned, the copy belongs to `key` and is freed with it.
  RSA* publicKey = RSAPublicKey_dup(rsa);
  if (!key || publicKey == nullptr || !EVP_PKEY_assign_RSA(key.get(), publicKey)) {
    ADD_FAILURE() << "no public key";
    return false;
  }
  bssl::ScopedEVP_MD_CTX context;
  // Set by EVP_DigestVerifyInit and owned by `context`, so it is not freed here.
  EVP_PKEY_CTX* keyContext = nullptr;
  // A setup step that fails gives false just as a wrong signature does. A test that expects false
  // therefore means something only next to one that gets true with the same key.
  return EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, key.get()) == 1 &&
         EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) == 1 &&
         EVP_DigestVerifyUpdate(context.get(), data.data(), data.size()) == 1 &&
         EVP_DigestVerifyFinal(context.get(), signature.data(), signature.size()) == 1;
}

// The PKCS#1 v1.5 signature of the SHA-256 digest of `data`, made directly from the
// digest; the scheme is deterministic, so the routine must give exactly this.
std::vector<uint8_t> ExpectedSignature(RSA* rsa, const std::vector<uint8_t>& data) {
  uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA256(data.data(), data.size(), digest);
  std::vector<uint8_t> signature(RSA_size(rsa));
  unsigned length = 0;
  // RSA_sign takes the finished digest, not the data; the NID tells it which hash name to put into
  // the padded block.
  EXPECT_EQ(RSA_sign(NID_sha256, digest, sizeof digest, signature.data(), &length, rsa), 1);
  signature.resize(length);
  return signature;
}

// The errors queued on this thread's crypto error queue, one line each, taken off it.
std::string TakeQueuedErrors() {
  std::string errors;
  // ERR_get_error removes the oldest entry and returns 0 once the queue is empty, which ends the
  // loop.
  while (const uint32_t error = ERR_get_error()) {
    char text[256];
    ERR_error_string_n(error, text, sizeof text);
    errors += std::string(text) + "\n";
  }
  return errors;
}

struct SignResult {
  int status;
  // Filled only when the status is 0; otherwise it stays empty.
  std::vector<uint8_t> signature;
  uint32_t length;
  std::string output;  // standard output and standard error
  int leakedDescriptors;
  std::string queuedErrors;  // what the call left on the thread's crypto error queue
};

SignResult Sign(std::vector<uint8_t> data) {
  SignResult result{0, {}, 0, "", 0, ""};
  unsigned char* signature = nullptr;
  // Counted before the captures exist, and again after their block has ended, so that descriptors
  // they hold themselves are not taken for a leak.
  const int descriptors = OpenDescriptorCount();
  {
    OutputCapture out(stdout);
    OutputCapture err(stderr);
    result.status = kora::signData_rsa_sha256(data.data(), static_cast<uint32_t>(data.size()),
                                              &signature, &result.length);
    result.output = out.Text() + err.Text();
  }
  result.leakedDescriptors = OpenDescriptorCount() - descriptors;
  // Taken before any other crypto call, such as those in Verifies, can add entries of its own.
  result.queuedErrors = TakeQueuedErrors();
  if (result.status == 0) {
    // On success the routine hands over a malloc'ed buffer that the caller frees. After a failure
    // the pointer is not touched.
    result.signature.assign(signature, signature + result.length);
    free(signature);
  }
  return result;
}

class SignTest : public KoraTest {
 protected:
  // GoogleTest builds a new fixture for each test, so each one gets its own key. It is null if
  // generation failed, which is why tests assert it first.
  bssl::UniquePtr<RSA> key = GenerateRsaKey(2048);
};

// --- Signing with a usable key ---------------------------------------------------

struct DataCase {
  // Becomes part of the test's name, so it must be unique in its suite and free of spaces and
  // punctuation.
  const char* name;
  std::vector<uint8_t> data;
};

class SignDataTest : public SignTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(SignDataTest, SignsWithPkcs1Sha256AndTheSameDataGivesTheSameSignature) {
  ASSERT_TRUE(key);
  InstallKey(key.get());
  const std::vector<uint8_t>& data = GetParam().data;

  SignResult first = Sign(data);
  ASSERT_EQ(first.status, 0);
  // 2048 bits of modulus are 256 bytes of signature.
  EXPECT_EQ(first.length, 256u);
  EXPECT_EQ(first.output, "");
  EXPECT_EQ(first.leakedDescriptors, 0);
  EXPECT_EQ(first.queuedErrors, "");
  EXPECT_TRUE(Verifies(key.get(), data, first.signature));
  // Verifying shows that the signature is valid; comparing bytes also pins the padding scheme and
  // the hash, with no room for trailing bytes.
  EXPECT_EQ(first.signature, ExpectedSignature(key.get(), data));

  // The signature belongs to this data and nothing else.
  std::vector<uint8_t> other = data;
  if (other.empty()) {
    other.push_back(0);
  } else {
    // Flips one bit in the middle: {0, 0, 7, 0} becomes {0, 0, 6, 0}. Empty data has no bit to
    // flip and gets one byte instead.
    other[other.size() / 2] ^= 0x01;
  }
  EXPECT_FALSE(Verifies(key.get(), other, first.signature));

  SignResult second = Sign(data);
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(second.signature, first.signature);
}

// The zeros show that the length counts and not a terminator, the empty case that no data is still
// signed, and 1 << 20 bytes that large input works.
INSTANTIATE_TEST_SUITE_P(
    Data, SignDataTest,
    ::testing::Values(DataCase{"Text", Bytes("device attestation request 42")},
                      DataCase{"Empty", {}}, DataCase{"ZerosInside", {0, 0, 7, 0}},
                      DataCase{"OneMebibyte", std::vector<uint8_t>(1 << 20, 0x5C)}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return info.param.name; });

TEST_F(SignTest, SignatureLengthIsTheModulusLength) {
  // Half the size of the fixture's key: 1024 / 8 = 128 bytes, so a length fixed at 256 would show.
  bssl::UniquePtr<RSA> small = GenerateRsaKey(1024);
  ASSERT_TRUE(small);
  InstallKey(small.get());
  const std::vector<uint8_t> data = Bytes("payload");
  SignResult signed_ = Sign(data);
  ASSERT_EQ(signed_.status, 0);
  EXPECT_EQ(signed_.length, 128u);
  EXPECT_TRUE(Verifies(small.get(), data, signed_.signature));
}

TEST_F(SignTest, KeyFileIsReadAfreshAtEveryCall) {
  ASSERT_TRUE(key);
  bssl::UniquePtr<RSA> replacement = GenerateRsaKey(2048);
  ASSERT_TRUE(replacement);
  const std::vector<uint8_t> data = Bytes("payload");

  InstallKey(key.get());
  SignResult first = Sign(data);
  ASSERT_EQ(first.status, 0);
  EXPECT_TRUE(Verifies(key.get(), data, first.signature));

  InstallKey(replacement.get());
  SignResult second = Sign(data);
  ASSERT_EQ(second.status, 0);
  EXPECT_TRUE(Verifies(replacement.get(), data, second.signature));
  // A key kept from the first call would pass here, so this check is what rules out caching;
  // removing the file below does so once more.
  EXPECT_FALSE(Verifies(key.get(), data, second.signature));

  TestDevice::Remove(kKeyPath);
  EXPECT_EQ(Sign(data).status, -1);
}

TEST_F(SignTest, NullResultPointersOrNullDataAreRefused) {
  ASSERT_TRUE(key);
  InstallKey(key.get());
  unsigned char data[] = "payload";
  unsigned char* signature = nullptr;
  uint32_t length = 0;
  // 7 is the text without its terminator. Each of these calls has exactly one bad argument, so
  // each refusal can be put down to it.
  EXPECT_EQ(kora::signData_rsa_sha256(data, 7, nullptr, &length), -1);
  EXPECT_EQ(kora::signData_rsa_sha256(data, 7, &signature, nullptr), -1);
  EXPECT_EQ(kora::signData_rsa_sha256(nullptr, 7, &signature, &length), -1);
  // No data at all is the empty input.
  ASSERT_EQ(kora::signData_rsa_sha256(nullptr, 0, &signature, &length), 0);
  // Null data is accepted only with length 0, and must give the same signature as an empty list.
  // This is the one call here that hands over a buffer, so there is one free.
  EXPECT_EQ(std::vector<uint8_t>(signature, signature + length), ExpectedSignature(key.get(), {}));
  free(signature);
}

// --- Key files that cannot sign ----------------------------------------------------

struct KeyFileCase {
  const char* name;
  // Puts the key file (or what stands in its place) on the device; given a usable
  // RSA key to derive it from.
  void (*install)(RSA* rsa);
};

class UnusableKeyFileTest : public SignTest, public ::testing::WithParamInterface<KeyFileCase> {};

// The key's errors stay off the thread's error queue, where the application's own
// crypto calls would read them as theirs.
TEST_P(UnusableKeyFileTest, SigningFailsSilentlyClosesTheFileAndLeavesNoQueuedError) {
  ASSERT_TRUE(key);
  GetParam().install(key.get());
  // Making the key file uses crypto calls too. Reading the queue here empties it and proves that
  // errors found later come from signing.
  ASSERT_EQ(TakeQueuedErrors(), "");
  SignResult result = Sign(Bytes("payload"));
  EXPECT_EQ(result.status, -1);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.leakedDescriptors, 0);
  EXPECT_EQ(result.queuedErrors, "");
}

// The cases go from nothing at the path, through content that is not PEM, to well-formed PEM of
// the wrong kind, so that each stage of loading a key has to fail cleanly. NoKeyFolder installs
// nothing and relies on a device that starts without the folder.
INSTANTIATE_TEST_SUITE_P(
    KeyFiles, UnusableKeyFileTest,
    ::testing::Values(
        KeyFileCase{"NoKeyFolder", [](RSA*) {}},
        KeyFileCase{"NoKeyFile", [](RSA*) { TestDevice::MakeDirectory(kKeyFolder); }},
        KeyFileCase{"KeyPathIsAFolder", [](RSA*) { TestDevice::MakeDirectory(kKeyPath); }},
        KeyFileCase{"EmptyFile", [](RSA*) { TestDevice::WriteFile(kKeyPath, ""); }},
        KeyFileCase{"NotPem", [](RSA*) { TestDevice::WriteFile(kKeyPath, "this is not a key\n"); }},
        KeyFileCase{"TruncatedPem",
                    [](RSA* rsa) {
                      const std::string pem = PrivateKeyPem(rsa);
                      // Half of the text keeps the BEGIN line but loses the END line.
                      TestDevice::WriteFile(kKeyPath, pem.substr(0, pem.size() / 2));
                    }},
        KeyFileCase{"PublicKeyOnly",
                    [](RSA* rsa) {
                      TestDevice::WriteFile(kKeyPath, Pem([rsa](BIO* bio) {
                                              // Valid PEM, but without the private exponent that
                                              // signing needs.
                                              return PEM_write_bio_RSA_PUBKEY(bio, rsa);
                                            }));
                    }},
        KeyFileCase{"PassphraseProtected",
                    [](RSA* rsa) {
                      // Static, so that the inner lambda can use it without capturing it.
                      static unsigned char passphrase[] = "device secret";
                      TestDevice::WriteFile(kKeyPath, Pem([rsa](BIO* bio) {
                                              // The key is sound but encrypted. `sizeof passphrase
                                              // - 1` leaves the terminator out of the passphrase.
                                              return PEM_write_bio_RSAPrivateKey(
                                                  bio, rsa, EVP_aes_256_cbc(), passphrase,
                                                  sizeof passphrase - 1, nullptr, nullptr);
                                            }));
                    }},
        KeyFileCase{"NotAnRsaKey",
                    [](RSA*) {
                      // A complete private key on the P-256 curve: it can be parsed as a key, but
                      // not as an RSA one.
                      bssl::UniquePtr<EC_KEY> ec(EC_KEY_new_by_curve_name(NID_X9_62_prime256v1));
                      ASSERT_TRUE(ec && EC_KEY_generate_key(ec.get()));
                      TestDevice::WriteFile(kKeyPath, Pem([&ec](BIO* bio) {
                                              return PEM_write_bio_ECPrivateKey(bio, ec.get(),
                                                                                nullptr, nullptr, 0,
                                                                                nullptr, nullptr);
                                            }));
                    }}),
    [](const ::testing::TestParamInfo<KeyFileCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kora_test
