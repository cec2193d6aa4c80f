#include "bench_device.h"

#include <fstream>

#include "info_control.h"
#include "sdk_device.h"
#include "standin_control.h"
#include "test_device.h"

namespace kora_bench {

void PrepareDevice() {
  using kora_test::SdkDevice;
  using kora_test::TestDevice;
  kora_test::standin::Reset();
  SdkDevice::InstallThisLibrary();
  SdkDevice::InstallWrapper(kTfLiteWrapper);
  for (const char* library : {"libkora_compute_wrapper.so", "libvadu_wrapper.so",
                              "liborlo_wrapper.so", "libzel_wrapper.so"}) {
    TestDevice::InstallLibrary(library);
  }
  TestDevice::InstallLibrary("libkora_train_wrapper.so");
  std::ofstream(ModelPath()) << "TFL3";
}

const std::string& ModelPath() {
  // Built on the first call and kept until exit, so the returned reference stays valid.
  static const std::string path = kora_test::ScratchPath("bench.tflite");
  return path;
}

void ForgetStandinCalls() {
  kora_test::standin::Calls().clear();
  kora_test::standin::info::Received().clear();
}

}  // namespace kora_bench
