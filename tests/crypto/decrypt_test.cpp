// Decryption of encrypted model containers on its three roads: the caller's buffer,
// the byte list and the model file.

#include <cstdlib>
#include <cstring>
#include <thread>

#include "dirty_memory.h"
#include "kora/kora_decrypt.h"
#include "kora_test.h"
#include "model_crypto.h"
#include "model_roads.h"
#include "output_capture.h"

namespace kora_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Encrypts small models with EncryptModel, hands them to kora::Decrypt_util and checks the
// plaintext, the log, the error text and what is left in the options. The fixture's Decrypt does
// the common round: it fills the input for one road, copies it to the output, decrypts, then takes
// the model from the list or from the handed-over buffer, which it frees. Tests built on
// DecryptRoadTest run once for each of the three roads; the others fix one road or call the AES
// and tag routines directly. The global kora::marksize is state shared by the decryptions and the
// tag test.
const std::vector<uint8_t> kPlain = Bytes("input: \"data\"\nlayer { type: \"Convolution\" }\n");

using Road = ModelRoad;

// Runs Decrypt_util on `container` given by one road; returns the plaintext the
// output carries (empty: no model) and releases a handed-over buffer.
class DecryptTest : public KoraTest {
 protected:
  std::vector<uint8_t> Decrypt(Road road, std::vector<uint8_t> container) {
    kora::KoraOptionsV2 input;
    GiveModel(road, container, input, callerBuffer, "model.enc");
    // The output starts as a copy, so it carries the input's own pointer, size and list. The
    // checks below tell a result that was written from one merely left over.
    kora::KoraOptionsV2 output = input;
    kora::Decrypt_util(input, output);
    if (road != Road::kCallerBuffer) {
      EXPECT_EQ(output.modelBufferPtr, nullptr);
      return output.modelBuffer;
    }
    EXPECT_EQ(output.modelBuffer, input.modelBuffer);  // not touched on this road
    // With no model to hand over, the copied pointer and size must both be cleared; a pointer left
    // over from the input would look like a buffer the caller has to free.
    if (output.modelBufferPtr == nullptr) {
      EXPECT_EQ(output.modelBufferSize, 0u);
      return {};
    }
    // Were the two pointers equal, the free below would release the caller's own storage.
    EXPECT_NE(output.modelBufferPtr, input.modelBufferPtr);
    std::vector<uint8_t> plain(output.modelBufferPtr,
                               output.modelBufferPtr + output.modelBufferSize);
    // At least one zero byte follows the plaintext.
    EXPECT_EQ(output.modelBufferPtr[output.modelBufferSize], 0);
    free(output.modelBufferPtr);
    return plain;
  }

  // A member rather than a local of Decrypt, so that a test can still look at the caller's bytes
  // after the call.
  std::vector<uint8_t> callerBuffer;
};

class DecryptRoadTest : public DecryptTest, public ::testing::WithParamInterface<Road> {};

TEST_P(DecryptRoadTest, TaggedAndUntaggedContainersDecryptToTheModel) {
  EXPECT_EQ(Decrypt(GetParam(), EncryptModel(kPlain, true)), kPlain);
  EXPECT_EQ(Decrypt(GetParam(), EncryptModel(kPlain, false)), kPlain);
  // The second container had no tag, so 22 here shows that the tag length is set whether or not a
  // tag is found.
  EXPECT_EQ(kora::marksize, 22);
  // One timing line for each of the two decryptions. The time itself varies, so only the form of
  // the line is matched, down to its three decimals and line feed.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].priority, kInfo);
  EXPECT_THAT(log.Lines()[0].text,
              MatchesRegex("Read & Decryption time taken : [0-9]+\\.[0-9]{3} ms\n"));
}

TEST_P(DecryptRoadTest, EmptyContainerCarriesNoModel) {
  OutputCapture errors(stderr);
  EXPECT_TRUE(Decrypt(GetParam(), {}).empty());
}

TEST_P(DecryptRoadTest, CiphertextThatIsNotWholeBlocksFailsAndReportsTheErrorQueue) {
  OutputCapture errors(stderr);
  // The 44 bytes of kPlain are padded to 48, three AES blocks. One more byte makes 49 behind the
  // tag, which is no multiple of 16.
  std::vector<uint8_t> container = EncryptModel(kPlain, true);
  container.push_back(0x42);  // 17 bytes past the last whole block
  EXPECT_TRUE(Decrypt(GetParam(), container).empty());
  EXPECT_THAT(errors.Text(), HasSubstr("WRONG_FINAL_BLOCK_LENGTH"));
}

TEST_P(DecryptRoadTest, BadPaddingFailsAndTheProcessGoesOn) {
  OutputCapture errors(stderr);
  // A model of exactly 16 bytes gets a whole second block of padding. Changing the last ciphertext
  // byte garbles that block when it is decrypted, and the padding check fails.
  std::vector<uint8_t> container = EncryptModel(Bytes("0123456789abcdef"), false);
  container.back() ^= 0x5A;  // the last block no longer carries valid padding
  EXPECT_TRUE(Decrypt(GetParam(), container).empty());
  EXPECT_THAT(errors.Text(), HasSubstr("BAD_DECRYPT"));
}

TEST_P(DecryptRoadTest, TagPrefixOf21BytesIsNoTag) {
  OutputCapture errors(stderr);
  // Shorter than the 22-byte tag, so it has to be taken as ciphertext, and 21 bytes are not whole
  // blocks either.
  std::vector<uint8_t> container = ContainerTag();
  container.pop_back();  // 21 bytes: the tag without its line feed, nothing else
  EXPECT_TRUE(Decrypt(GetParam(), container).empty());
}

TEST_P(DecryptRoadTest, TagTextWithoutItsLineFeedIsNoTag) {
  OutputCapture errors(stderr);
  // Only the last of the 22 bytes differs from the tag. If it passed for one, the 48 bytes behind
  // it would decrypt to kPlain; taken whole, 70 bytes leave 6 over after four blocks.
  std::vector<uint8_t> container = Bytes("KORA_encryption_v0.19X");
  const std::vector<uint8_t> ciphertext = EncryptModel(kPlain, false);
  container.insert(container.end(), ciphertext.begin(), ciphertext.end());
  // Decrypted whole, the 22 extra bytes break the block structure.
  EXPECT_TRUE(Decrypt(GetParam(), container).empty());
}

// Two threads decrypting at once, as two sessions opening encrypted models do: each
// gets its own plaintext, and the tag length that both set stays 22. Under
// ThreadSanitizer (scripts/sanitize.sh) this also shows that their accesses to it
// are not a data race.
TEST_P(DecryptRoadTest, ConcurrentDecryptionsEachGetTheirPlaintext) {
  constexpr int kRounds = 50;
  const std::vector<uint8_t> plain[2] = {kPlain, Bytes("a second model, of another length")};
  std::vector<uint8_t> containers[2] = {EncryptModel(plain[0], true),
                                        EncryptModel(plain[1], false)};
  const std::string files[2] = {WriteScratchFile("first.enc", containers[0]),
                                WriteScratchFile("second.enc", containers[1])};
  // Each thread adds only to its own element and the counts are read after both joins, so they
  // need no lock.
  int matches[2] = {0, 0};
  auto decryptor = [&](int which) {
    for (int round = 0; round < kRounds; ++round) {
      kora::KoraOptionsV2 input;
      if (GetParam() == Road::kCallerBuffer) {
        input.modelBufferPtr = containers[which].data();
        input.modelBufferSize = static_cast<uint32_t>(containers[which].size());
      } else if (GetParam() == Road::kByteList) {
        input.modelBuffer = containers[which];
      } else {
        input.modelPath = files[which];
      }
      kora::KoraOptionsV2 output = input;
      kora::Decrypt_util(input, output);
      // On the caller's-buffer road the list stays empty and the handed-over buffer replaces it
      // just below; on the other two roads the list is already the result.
      std::vector<uint8_t> got = output.modelBuffer;
      if (output.modelBufferPtr != nullptr) {
        got.assign(output.modelBufferPtr, output.modelBufferPtr + output.modelBufferSize);
        free(output.modelBufferPtr);
      }
      const bool tagged = kora::checkEncryptedmetadata(containers[which].data());
      // A round counts only if the plaintext is right and the tag test agrees: container 0 was
      // made with a tag, container 1 without.
      matches[which] += got == plain[which] && tagged == (which == 0) ? 1 : 0;
    }
  };
  std::thread first(decryptor, 0);
  std::thread second(decryptor, 1);
  first.join();
  second.join();
  EXPECT_EQ(matches[0], kRounds);
  EXPECT_EQ(matches[1], kRounds);
  // The joins already order this read after the threads' writes, so a relaxed load is enough.
  EXPECT_EQ(__atomic_load_n(&kora::marksize, __ATOMIC_RELAXED), 22);
}

INSTANTIATE_TEST_SUITE_P(Roads, DecryptRoadTest,
                         ::testing::Values(Road::kCallerBuffer, Road::kByteList, Road::kFile),
                         [](const auto& info) { return RoadName(info.param); });

TEST_F(DecryptTest, CallerBufferIsReadInPlaceAndLeftUnchanged) {
  const std::vector<uint8_t> container = EncryptModel(kPlain, true);
  EXPECT_EQ(Decrypt(Road::kCallerBuffer, container), kPlain);
  // Decrypt took its container by value, so the local one is an independent original to compare
  // with.
  EXPECT_EQ(callerBuffer, container);
}

TEST_F(DecryptTest, HandedOverPlaintextIsFollowedByZerosToTheEndOfItsBuffer) {
  // 17 bytes of model: 15 bytes of padding, and the 22 bytes of the tag, behind it.
  const std::vector<uint8_t> model = Bytes("seventeen bytes!!");
  std::vector<uint8_t> container = EncryptModel(model, true);
  ASSERT_EQ(container.size(), 22u + 32u);
  kora::KoraOptionsV2 input;
  input.modelBufferPtr = container.data();
  input.modelBufferSize = static_cast<uint32_t>(container.size());
  kora::KoraOptionsV2 output = input;
  // Memory that happened to be zero would let a missing fill go unnoticed. The size asked for is
  // that of the output buffer, 54 + 1 = 55 bytes, and the call comes directly before the
  // decryption so that nothing else takes the memory first.
  LeaveDirtyMemory(container.size() + 1);
  kora::Decrypt_util(input, output);
  ASSERT_NE(output.modelBufferPtr, nullptr);
  ASSERT_EQ(output.modelBufferSize, model.size());
  // The buffer is one byte longer than the container.
  const std::vector<uint8_t> buffer(output.modelBufferPtr,
                                    output.modelBufferPtr + container.size() + 1);
  free(output.modelBufferPtr);
  // The 17 model bytes, then 38 zeros up to byte 55. Reading past modelBufferSize is allowed here
  // only because the buffer is known to be that long.
  std::vector<uint8_t> expected = model;
  expected.resize(container.size() + 1, 0);
  EXPECT_EQ(buffer, expected);
}

TEST_F(DecryptTest, CallerBufferWinsOverTheByteList) {
  std::vector<uint8_t> container = EncryptModel(kPlain, true);
  kora::KoraOptionsV2 input;
  input.modelBufferPtr = container.data();
  input.modelBufferSize = static_cast<uint32_t>(container.size());
  // These 15 bytes are no whole block, so the plaintext can only have come from the pointer. The
  // list must also come through unchanged.
  input.modelBuffer = Bytes("not a container");
  kora::KoraOptionsV2 output = input;
  kora::Decrypt_util(input, output);
  ASSERT_NE(output.modelBufferPtr, nullptr);
  EXPECT_EQ(
      std::vector<uint8_t>(output.modelBufferPtr, output.modelBufferPtr + output.modelBufferSize),
      kPlain);
  EXPECT_EQ(output.modelBuffer, Bytes("not a container"));
  free(output.modelBufferPtr);
}

TEST_F(DecryptTest, FailureEmptiesTheOutputsByteList) {
  OutputCapture errors(stderr);
  kora::KoraOptionsV2 input;
  // 17 bytes cannot be whole blocks, so decryption fails. The output's copy starts with the same
  // 17 bytes, and an empty list afterwards proves that it was cleared.
  input.modelBuffer = Bytes("seventeen bytes!!");
  kora::KoraOptionsV2 output = input;
  kora::Decrypt_util(input, output);
  EXPECT_TRUE(output.modelBuffer.empty());
}

TEST_F(DecryptTest, MissingModelFileIsReportedOnStandardOutput) {
  OutputCapture out(stdout);
  kora::KoraOptionsV2 input;
  input.modelPath = ScratchPath("absent.caffemodel");
  kora::KoraOptionsV2 output = input;
  kora::Decrypt_util(input, output);
  EXPECT_TRUE(output.modelBuffer.empty());
  EXPECT_EQ(out.Text(), "unable to read file " + input.modelPath + "\n");
  // No timing line is logged when the file could not be read.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DecryptTest, V1FormDecryptsBytesAndFiles) {
  kora::KoraOptionsV1 bytes;
  // The byte list gets a tagged container and the file below an untagged one, so both forms pass
  // through the V1 overload.
  bytes.modelBuffer = EncryptModel(kPlain, true);
  kora::KoraOptionsV1 out = bytes;
  kora::Decrypt_util(bytes, out);
  EXPECT_EQ(out.modelBuffer, kPlain);

  kora::KoraOptionsV1 file;
  file.modelPath = WriteScratchFile("v1.enc", EncryptModel(kPlain, false));
  kora::KoraOptionsV1 fileOut = file;
  kora::Decrypt_util(file, fileOut);
  EXPECT_EQ(fileOut.modelBuffer, kPlain);
}

TEST_F(DecryptTest, AesCbcDecryptReturnsThePlaintextLengthOrMinusOne) {
  std::vector<uint8_t> ciphertext = EncryptModel(kPlain, false);
  // The routine is given ciphertext without a tag. Room for the whole ciphertext, 48 bytes, is
  // enough, since removing the padding only shortens the result, here to 44.
  std::vector<uint8_t> plain(ciphertext.size());
  auto* key = reinterpret_cast<unsigned char*>(const_cast<char*>(kora::aes_key_new));
  auto* iv = reinterpret_cast<unsigned char*>(const_cast<char*>(kora::iv_value_new));
  EXPECT_EQ(kora::aes_cbc_decrypt(ciphertext.data(), static_cast<int>(ciphertext.size()), key, iv,
                                  plain.data()),
            static_cast<int>(kPlain.size()));
  EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + kPlain.size()), kPlain);

  OutputCapture errors(stderr);
  // 32 key characters and the terminator. The wrong key turns the last block into noise without
  // valid padding; key and data are fixed, so the outcome is the same on each run.
  unsigned char wrongKey[33] = "an entirely different key value!";
  EXPECT_EQ(kora::aes_cbc_decrypt(ciphertext.data(), static_cast<int>(ciphertext.size()), wrongKey,
                                  iv, plain.data()),
            -1);
  EXPECT_FALSE(errors.Text().empty());
}

TEST_F(DecryptTest, TagTestComparesTheWholeTag) {
  // This reads a process-wide value, so it holds only while nothing earlier has left 22 in it.
  EXPECT_EQ(kora::marksize, 0);  // before any decryption or tag test
  std::vector<uint8_t> other(32, 'x');
  EXPECT_FALSE(kora::checkEncryptedmetadata(other.data()));
  EXPECT_EQ(kora::marksize, 22);

  // The tag followed by one byte and no terminator: what comes after the 22 bytes does not matter
  // to the test.
  std::vector<uint8_t> tagged = ContainerTag();
  tagged.push_back(0x17);
  EXPECT_TRUE(kora::checkEncryptedmetadata(tagged.data()));

  // A zero-terminated text stops the comparison at its end.
  unsigned char shortText[] = "KORA_enc";
  EXPECT_FALSE(kora::checkEncryptedmetadata(shortText));
  // 21 characters match and the 22nd is the terminating zero instead of the line feed.
  unsigned char noLineFeed[] = "KORA_encryption_v0.19";
  EXPECT_FALSE(kora::checkEncryptedmetadata(noLineFeed));
}

TEST(ContainerTag, IsTheVersionTextWithItsLineFeed) {
  EXPECT_EQ(std::string(kora::kora_enc_version), "KORA_encryption_v0.19\n");
  EXPECT_EQ(strlen(kora::kora_enc_version), 22u);
  // The array is larger than its text, so the tag's length has to come from strlen and not from
  // sizeof.
  EXPECT_EQ(sizeof(kora::kora_enc_version), 32u);
  // 32 bytes make an AES-256 key, and 16 bytes are one block, the length CBC needs for its initial
  // vector.
  EXPECT_EQ(strlen(kora::aes_key_new), 32u);
  EXPECT_EQ(strlen(kora::iv_value_new), 16u);
}

}  // namespace
}  // namespace kora_test
