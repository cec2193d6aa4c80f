// What the SDK's Opens of an encrypted model hold at their peak, with the session
// object of the HAL library and with this library's own. Their working copy leaves
// out the encrypted byte list that decryption replaces: beside the Open's own record,
// which holds the caller's bytes, no more than decryption itself needs (the source
// and the plaintext, or the plaintext and the list it goes into), or than the
// session's Open of this library holds with it (its widened record of a V1 Open).

#include "heap_peak.h"
#include "json_open_test.h"
#include "large_model.h"

namespace kora_test {
namespace {

enum class Road { kObject, kJson };
enum class Mode { kFile, kBuffer, kBufferPtr };
// Whose session object the Open gets: the HAL library's, or this library's.
enum class Platform { kHal, kVendor };

struct SdkPeakCase {
  const char* name;
  Road road;
  Mode mode;
  Platform platform;
  int copies;  // the model's copies the Open may hold at one moment
};

constexpr char kCaffe[] = "libkora_caffe_wrapper.so";

class SdkOpenPeakTest : public JsonOpenTest, public ::testing::WithParamInterface<SdkPeakCase> {
 protected:
  void SetUp() override {
    JsonOpenTest::SetUp();
    if (GetParam().platform == Platform::kHal) {
      SdkDevice::InstallHal();
    }
    SdkDevice::InstallWrapper(kCaffe);
    // The session object, or on this library's road the backend, keeps no copy of
    // what it is given: only the library's own buffers count.
    standin::Script(ModelReceiver()).recordOptions = false;
  }

  // The library that is given the model: the HAL library, or the backend of the
  // road's model (Caffe on the object road, TensorFlow Lite on the JSON road).
  static std::string ModelReceiver() {
    if (GetParam().platform == Platform::kHal) {
      return standin::hal::kLibrary;
    }
    return GetParam().road == Road::kObject ? kCaffe : kTfLite;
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

  // The session object, or the backend behind this library's, was given the
  // plaintext, whole.
  const standin::ModelSeen& seen = standin::Record(ModelReceiver()).lastModel;
  EXPECT_FALSE(seen.encrypted);
  EXPECT_EQ(seen.size, LargeModel().size());
  EXPECT_EQ(seen.digest, standin::Digest(LargeModel().data(), LargeModel().size()));
  EXPECT_GE(peak, kLargeModelSize);
  EXPECT_LE(peak, PeakFor(c.copies)) << "peak " << peak << " bytes for a model of "
                                     << kLargeModelSize;
  EXPECT_EQ(session->Close(), 0);
}

// The Open's record holds a copy of a model given as bytes; with it, the bytes
// roads hold one copy more than the file roads. On this library's road the object
// road's session object is opened through its V1 Open, whose widened record is the
// session's working copy: one copy of the plaintext beside the wrapper session's.
INSTANTIATE_TEST_SUITE_P(
    Roads, SdkOpenPeakTest,
    ::testing::Values(
        SdkPeakCase{"HalObjectFile", Road::kObject, Mode::kFile, Platform::kHal, 2},
        SdkPeakCase{"HalObjectBytes", Road::kObject, Mode::kBuffer, Platform::kHal, 3},
        SdkPeakCase{"HalJsonFile", Road::kJson, Mode::kFile, Platform::kHal, 2},
        SdkPeakCase{"HalJsonBuffer", Road::kJson, Mode::kBuffer, Platform::kHal, 3},
        SdkPeakCase{"HalJsonBufferPtr", Road::kJson, Mode::kBufferPtr, Platform::kHal, 1},
        SdkPeakCase{"VendorObjectFile", Road::kObject, Mode::kFile, Platform::kVendor, 2},
        SdkPeakCase{"VendorObjectBytes", Road::kObject, Mode::kBuffer, Platform::kVendor, 3},
        SdkPeakCase{"VendorJsonFile", Road::kJson, Mode::kFile, Platform::kVendor, 2},
        SdkPeakCase{"VendorJsonBuffer", Road::kJson, Mode::kBuffer, Platform::kVendor, 3},
        SdkPeakCase{"VendorJsonBufferPtr", Road::kJson, Mode::kBufferPtr, Platform::kVendor, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
