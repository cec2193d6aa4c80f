#ifndef KORA_TESTS_SDK_SDK_SESSION_TEST_H_
#define KORA_TESTS_SDK_SDK_SESSION_TEST_H_

// Fixture of the wrapper session tests: a device with this library at its vendor
// path and the TensorFlow Lite wrapper library, a model file, and helpers to
// describe the model, choose the HAL road and open a wrapper session.

#include <fstream>

#include "abandoned_by_design.h"
#include "kora_sdk/kora_wrapper_session.h"
#include "kora_test.h"
#include "sdk_device.h"

namespace kora_test {

inline constexpr char kTfLite[] = "libkoralite_wrapper.so";

// What Close logs on each road before it gives the session object back.
inline const LogLine kHalValidOnClose = Info("KORA SDK: Close: sphalHandle is Valid\n");
inline const LogLine kVendorValidOnClose = Info("KORA SDK: Close: vndkHandle is Valid\n");

class SdkSessionTest : public KoraTest {
 protected:
  void SetUp() override {
    SdkDevice::InstallThisLibrary();
    SdkDevice::InstallWrapper(kTfLite);
    modelPath = ScratchPath("mobilenet.tflite");
    std::ofstream(modelPath) << "TFL3";
    kora_sdk::CreateKoraSession(&session);
  }
  // A test that leaves its wrapper session open ends it as callers do: Close, then
  // DestroyKoraSession. Tests of a destroy without Close destroy it themselves.
  void TearDown() override {
    if (session == nullptr) {
      return;
    }
    if (!wrapper()->closed &&
        (wrapper()->koraSessionPtr != nullptr || wrapper()->koraSessionPtrV1 != nullptr)) {
      session->Close();
    }
    kora_sdk::DestroyKoraSession(session);
  }

  // KoraModel::Create and ExecutionOptions::Create, which must succeed; the log is
  // cleared afterwards.
  void Describe(kora_sdk::ComputingUnit unit = kora_sdk::ComputingUnit::CPU,
                kora_sdk::ModelFWType framework = kora_sdk::ModelFWType::TENSORFLOWLITE,
                const std::string& weights = "", const std::string& prototxt = "") {
    ASSERT_EQ(kora_sdk::KoraModel::Create(framework, {"input"}, {"output"},
                                          weights.empty() ? modelPath : weights, prototxt, model),
              0);
    ASSERT_EQ(kora_sdk::ExecutionOptions::Create(unit, kora_sdk::ExecutionDataType::FLOAT32, model,
                                                 options),
              0);
    log.Clear();
  }
  int Open() { return session->Open(model, options); }

  // Runs one NHWC tensor through an open wrapper session whose session object is the
  // HAL library's: the data pointers cross both ways uncopied.
  void ExpectOneTensorThroughTheHal() {
    std::vector<float> image(12, 1.f);
    float produced[3] = {};
    HalScript().outputs = std::vector<kora::DataBuffer>{{produced, {3}, 0, 1}};
    kora_sdk::KoraData input;
    ASSERT_EQ(input.SetData(image.data(), {1, 2, 2, 3}, kora_sdk::DataType::FLOAT32,
                            kora_sdk::DataFormat::NHWC),
              0);
    std::vector<kora_sdk::KoraData> outputs;
    ASSERT_EQ(session->Execute({input}, &outputs), 0);
    EXPECT_EQ(Hal().lastInputData, std::vector<const void*>{image.data()});
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].GetBuffer(), produced);
    EXPECT_EQ(outputs[0].GetFormat(), kora_sdk::DataFormat::NHWC);
  }

  // The lines of the SDK facade itself, without those of the session and adapters.
  std::vector<LogLine> SdkLines() const { return log.Matching("KORA SDK"); }

  kora_sdk::KoraWrapperSession* wrapper() const {
    return static_cast<kora_sdk::KoraWrapperSession*>(session);
  }
  static standin::BackendRecord& Hal() { return standin::Record(standin::hal::kLibrary); }
  static standin::BackendScript& HalScript() { return standin::Script(standin::hal::kLibrary); }

  std::string modelPath;
  kora_sdk::KoraModel model;
  kora_sdk::ExecutionOptions options;
  kora_sdk::KoraSessionInterface* session = nullptr;
};

}  // namespace kora_test

#endif  // KORA_TESTS_SDK_SDK_SESSION_TEST_H_
