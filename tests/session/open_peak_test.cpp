// What a session's Open of an encrypted model holds at its peak: its working copy
// leaves out the encrypted byte list that decryption replaces, so Open holds no more
// than decryption itself does (the plaintext alone on the caller's-buffer road, two
// copies of the model at one moment on the others).

#include "heap_peak.h"
#include "kora/kora_session.h"
#include "kora_test.h"
#include "large_model.h"
#include "model_roads.h"

namespace kora_test {
namespace {

constexpr char kCaffe[] = "libkora_caffe_wrapper.so";

struct OpenPeakCase {
  const char* name;
  ModelRoad road;
  bool alsoByteList;  // the encrypted bytes in the list too, beside a caller's buffer
  int copies;         // the model's copies Open may hold at one moment
};

class SessionOpenPeakTest : public KoraTest, public ::testing::WithParamInterface<OpenPeakCase> {
 protected:
  void SetUp() override {
    TestDevice::InstallLibrary(kCaffe);
    // The stand-in keeps no copy of what it is given: only the library's own
    // buffers count.
    standin::Script(kCaffe).recordOptions = false;
    session = static_cast<kora::KoraSessionV2*>(CreateKoraSession());
  }
  void TearDown() override { DestroyKoraSession(session); }

  kora::KoraSessionV2* session = nullptr;
};

TEST_P(SessionOpenPeakTest, HoldsAtMostTheCopiesDecryptionNeeds) {
  const OpenPeakCase& c = GetParam();
  kora::KoraOptionsV2 options;
  options.modelType = kora::ModelType::CAFFE;
  options.computeUnit = kora::ComputeUnit::CPU;
  options.execType = kora::ExecType::FLOAT32;
  options.encrypted = true;
  std::vector<uint8_t> callerBuffer;
  GiveModel(c.road, LargeContainer(), options, callerBuffer, "large.enc");
  if (c.alsoByteList) {
    options.modelBuffer = LargeContainer();
  }

  size_t peak = 0;
  {
    const HeapPeak measure;
    ASSERT_EQ(session->Open(options), 0);
    peak = measure.ExtraPeak();
  }

  // The backend was given the plaintext, whole, as a model that is not encrypted.
  const standin::ModelSeen& seen = standin::Record(kCaffe).lastModel;
  EXPECT_FALSE(seen.encrypted);
  EXPECT_EQ(seen.size, LargeModel().size());
  EXPECT_EQ(seen.digest, standin::Digest(LargeModel().data(), LargeModel().size()));
  EXPECT_GE(peak, kLargeModelSize);  // the plaintext, at least
  EXPECT_LE(peak, PeakFor(c.copies)) << "peak " << peak << " bytes for a model of "
                                     << kLargeModelSize;
  EXPECT_EQ(session->Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SessionOpenPeakTest,
    ::testing::Values(OpenPeakCase{"CallerBuffer", ModelRoad::kCallerBuffer, false, 1},
                      OpenPeakCase{"ByteList", ModelRoad::kByteList, false, 2},
                      OpenPeakCase{"File", ModelRoad::kFile, false, 2},
                      // The list stays in the working copy, as the backend may read it.
                      OpenPeakCase{"CallerBufferAndByteList", ModelRoad::kCallerBuffer, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
