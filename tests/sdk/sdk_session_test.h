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
