// What a session's Open holds at its peak. Its working copy leaves out the encrypted
// byte list that decryption replaces, so Open holds no more than decryption itself
// does (the plaintext alone on the caller's-buffer road, two copies of the model at
// one moment on the others). The V1 Open widens the caller's record into one of its
// own, which then is the working copy unless decryption reads it as its source.

#include "heap_peak.h"
#include "kora/kora_session.h"
#include "kora_test.h"
#include "large_model.h"
#include "model_roads.h"

namespace kora_test {
namespace {

constexpr char kCaffe[] = "libkora_caffe_wrapper.so";

enum class Overload { kV1, kV2 };

struct OpenPeakCase {
  const char* name;
  Overload overload;
  ModelRoad road;
  bool encrypted;     // the model is given as its encrypted container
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

TEST_P(SessionOpenPeakTest, HoldsAtMostTheCopiesItNeeds) {
  const OpenPeakCase& c = GetParam();
  kora::KoraOptionsV2 options;
  options.modelType = kora::ModelType::CAFFE;
  options.computeUnit = kora::ComputeUnit::CPU;
  options.execType = kora::ExecType::FLOAT32;
  options.encrypted = c.encrypted;
  std::vector<uint8_t> callerBuffer;
  GiveModel(c.road, c.encrypted ? LargeContainer() : LargeModel(), options, callerBuffer,
            "large.enc");
  if (c.alsoByteList) {
    options.modelBuffer = LargeContainer();
  }

  size_t peak = 0;
  {
    const HeapPeak measure;
    const int opened = c.overload == Overload::kV2
                           ? session->Open(options)
                           : session->Open(static_cast<const kora::KoraOptionsV1&>(options));
    ASSERT_EQ(opened, 0);
    peak = measure.ExtraPeak();
  }

  // The backend was given the plaintext, whole, as a model that is not encrypted.
  const standin::ModelSeen& seen = standin::Record(kCaffe).lastModel;
  EXPECT_FALSE(seen.encrypted);
  EXPECT_EQ(seen.size, LargeModel().size());
  EXPECT_EQ(seen.digest, standin::Digest(LargeModel().data(), LargeModel().size()));
  EXPECT_GE(peak, kLargeModelSize);  // the plaintext or the record's copy, at least
  EXPECT_LE(peak, PeakFor(c.copies)) << "peak " << peak << " bytes for a model of "
                                     << kLargeModelSize;
  EXPECT_EQ(session->Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SessionOpenPeakTest,
    ::testing::Values(
        OpenPeakCase{"CallerBuffer", Overload::kV2, ModelRoad::kCallerBuffer, true, false, 1},
        OpenPeakCase{"ByteList", Overload::kV2, ModelRoad::kByteList, true, false, 2},
        OpenPeakCase{"File", Overload::kV2, ModelRoad::kFile, true, false, 2},
        // The list stays in the working copy, as the backend may read it.
        OpenPeakCase{"CallerBufferAndByteList", Overload::kV2, ModelRoad::kCallerBuffer, true,
                     true, 2},
        OpenPeakCase{"PlainByteList", Overload::kV2, ModelRoad::kByteList, false, false, 1},
        // The widened record holds its own copy of the list, which decryption reads.
        OpenPeakCase{"V1ByteList", Overload::kV1, ModelRoad::kByteList, true, false, 3},
        OpenPeakCase{"V1File", Overload::kV1, ModelRoad::kFile, true, false, 2},
        // Nothing to decrypt: the widened record is the working copy.
        OpenPeakCase{"V1PlainByteList", Overload::kV1, ModelRoad::kByteList, false, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
