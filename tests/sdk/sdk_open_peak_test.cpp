// What the SDK's Opens of an encrypted model hold at their peak. Their working copy
// leaves out the encrypted byte list that decryption replaces: beside the Open's own
// record, which holds the caller's bytes, no more than decryption itself needs (the
// source and the plaintext, or the plaintext and the list it goes into).

#include "heap_peak.h"
#include "json_open_test.h"
#include "large_model.h"

namespace kora_test {
namespace {

enum class Road { kObject, kJson };
enum class Mode { kFile, kBuffer, kBufferPtr };

struct SdkPeakCase {
  const char* name;
  Road road;
  Mode mode;
  int copies;  // the model's copies the Open may hold at one moment
};

class SdkOpenPeakTest : public JsonOpenTest, public ::testing::WithParamInterface<SdkPeakCase> {
 protected:
  void SetUp() override {
    JsonOpenTest::SetUp();
    SdkDevice::InstallHal();
    SdkDevice::InstallWrapper("libkora_caffe_wrapper.so");
    // The HAL's session object keeps no copy of what it is given: only the
    // library's own buffers count.
    standin::Script(standin::hal::kLibrary).recordOptions = false;
  }

  // The object road: a Caffe model described by its weights file or its bytes.
  int OpenObject(Mode mode) {
    const std::string prototxt = WriteScratchFile("large.prototxt", "layer {}");
    const int created =
        mode == Mode::kFile
            ? kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::CAFFE, {"data"}, {"prob"},
                                          WriteScratchFile("large.caffemodel", LargeContainer()),
                                          prototxt, model)
            : kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::CAFFE, {"data"}, {"prob"},
                                          prototxt, LargeContainer(), model);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(model.SetEncrypted(true), 0);
    EXPECT_EQ(kora_sdk::ExecutionOptions::Create(kora_sdk::ComputingUnit::CPU,
                                                 kora_sdk::ExecutionDataType::FLOAT32, model,
                                                 options),
              0);
    const HeapPeak measure;
    const int result = session->Open(model, options);
    peak = measure.ExtraPeak();
    return result;
  }

  // The JSON road: the model as a file, as bytes or as a caller buffer.
  int OpenJsonModel(Mode mode) {
    ModelArguments arguments;
    switch (mode) {
      case Mode::kFile:
        arguments.path = WriteScratchFile("large.tflite", LargeContainer());
        break;
      case Mode::kBuffer:
        arguments.bytes = LargeContainer();
        break;
      case Mode::kBufferPtr:
        arguments.pointer = const_cast<uint8_t*>(LargeContainer().data());
        arguments.size = static_cast<uint32_t>(LargeContainer().size());
        break;
    }
    const std::string document = MinimalDocument(R"("enable_secure": true)");
    const HeapPeak measure;
    const int result = OpenJson(document, arguments);
    peak = measure.ExtraPeak();
    return result;
  }

  size_t peak = 0;
};

TEST_P(SdkOpenPeakTest, HoldsAtMostTheCopiesDecryptionNeeds) {
  const SdkPeakCase& c = GetParam();
  ASSERT_EQ(c.road == Road::kObject ? OpenObject(c.mode) : OpenJsonModel(c.mode), 0);

  // The session object was given the plaintext, whole.
  const standin::ModelSeen& seen = Hal().lastModel;
  EXPECT_FALSE(seen.encrypted);
  EXPECT_EQ(seen.size, LargeModel().size());
  EXPECT_EQ(seen.digest, standin::Digest(LargeModel().data(), LargeModel().size()));
  EXPECT_GE(peak, kLargeModelSize);
  EXPECT_LE(peak, PeakFor(c.copies)) << "peak " << peak << " bytes for a model of "
                                     << kLargeModelSize;
  EXPECT_EQ(session->Close(), 0);
}

// The Open's record holds a copy of a model given as bytes; with it, the bytes
// roads hold one copy more than the file roads.
INSTANTIATE_TEST_SUITE_P(
    Roads, SdkOpenPeakTest,
    ::testing::Values(SdkPeakCase{"ObjectFile", Road::kObject, Mode::kFile, 2},
                      SdkPeakCase{"ObjectBytes", Road::kObject, Mode::kBuffer, 3},
                      SdkPeakCase{"JsonFile", Road::kJson, Mode::kFile, 2},
                      SdkPeakCase{"JsonBuffer", Road::kJson, Mode::kBuffer, 3},
                      SdkPeakCase{"JsonBufferPtr", Road::kJson, Mode::kBufferPtr, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
