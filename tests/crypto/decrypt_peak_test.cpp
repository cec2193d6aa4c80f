// What decryption holds at its peak, on each road: the plaintext buffer alone when
// the caller gives the container as a buffer; on the byte-list and file roads the
// source (the list's copy, or the file read whole) and the plaintext, which is
// released before the output's list is filled. Never more than two copies of the
// model at one moment.

#include <cstdlib>

#include "heap_peak.h"
#include "kora/kora_decrypt.h"
#include "kora_test.h"
#include "large_model.h"
#include "model_roads.h"

namespace kora_test {
namespace {

using Road = ModelRoad;

struct PeakCase {
  const char* name;
  Road road;
  bool v1;     // the V1 form, which has no caller's-buffer road
  int copies;  // the model's copies the call may hold at one moment
};

class DecryptPeakTest : public KoraTest, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(DecryptPeakTest, HoldsAtMostTheCopiesItNeeds) {
  const PeakCase& c = GetParam();
  kora::KoraOptionsV2 input;
  std::vector<uint8_t> callerBuffer;
  GiveModel(c.road, LargeContainer(), input, callerBuffer, "large.enc");
  input.encrypted = true;
  // The output as the library's callers make it: a copy of the input without the
  // encrypted list that the plaintext replaces, so that filling the output's list
  // allocates, and counts, as it does for them.
  kora::KoraOptionsV2 output = kora::DecryptionWorkingCopy(input);

  size_t peak = 0;
  {
    const HeapPeak measure;
    if (c.v1) {
      kora::Decrypt_util(static_cast<const kora::KoraOptionsV1&>(input),
                         static_cast<kora::KoraOptionsV1&>(output));
    } else {
      kora::Decrypt_util(input, output);
    }
    peak = measure.ExtraPeak();
  }

  if (c.road == Road::kCallerBuffer) {
    ASSERT_NE(output.modelBufferPtr, nullptr);
    ASSERT_EQ(output.modelBufferSize, LargeModel().size());
    EXPECT_TRUE(std::equal(LargeModel().begin(), LargeModel().end(), output.modelBufferPtr));
    free(output.modelBufferPtr);
  } else {
    EXPECT_TRUE(output.modelBuffer == LargeModel());
  }
  EXPECT_GE(peak, kLargeModelSize);  // the plaintext buffer, at least
  EXPECT_LE(peak, PeakFor(c.copies)) << "peak " << peak << " bytes for a model of "
                                     << kLargeModelSize;
}

INSTANTIATE_TEST_SUITE_P(Roads, DecryptPeakTest,
                         ::testing::Values(PeakCase{"CallerBuffer", Road::kCallerBuffer, false, 1},
                                           PeakCase{"ByteList", Road::kByteList, false, 2},
                                           PeakCase{"File", Road::kFile, false, 2},
                                           PeakCase{"ByteListV1", Road::kByteList, true, 2},
                                           PeakCase{"FileV1", Road::kFile, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
