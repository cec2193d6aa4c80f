// Opening and closing sessions, and listing the supported versions, against a bare
// dlopen and dlclose of the libraries that they load and unload.

#include <dlfcn.h>

#include <string>
#include <vector>

#include "bench_device.h"
#include "benchmarks.h"
#include "kora/kora_info.h"
#include "kora/kora_session.h"
#include "kora_sdk/kora_wrapper_session.h"
#include "ratio_table.h"
#include "test_device.h"

namespace kora_bench {
namespace {

// A bare load and unload of each library in turn, with the flags the library uses.
bool LoadAndUnload(const std::vector<std::string>& libraries, int flags) {
  for (const std::string& library : libraries) {
    void* handle = dlopen(library.c_str(), flags);
    if (handle == nullptr) {
      return false;
    }
    dlclose(handle);
  }
  return true;
}

// The inference session: Open loads the wrapper library, Close unloads it.
void SessionOpenClose(benchmark::State& state) {
  auto* session = static_cast<kora::KoraSessionV2*>(CreateKoraSession());
  kora::KoraOptionsV2 options;
  options.modelType = kora::ModelType::TENSORFLOWLITE;
  options.computeUnit = kora::ComputeUnit::CPU;
  options.execType = kora::ExecType::FLOAT32;
  options.modelPath = ModelPath();
  const std::vector<std::string> wrapper{kTfLiteWrapper};
  Alternate(
      state, 8,
      [&]() {
        const bool ok = session->Open(options) == 0 && session->Close() == 0;
        ForgetStandinCalls();
        return ok;
      },
      [&]() {
        const bool ok = LoadAndUnload(wrapper, kora::loader::kWrapperFlags);
        ForgetStandinCalls();
        return ok;
      });
  DestroyKoraSession(session);
}

// The SDK from objects: each Open needs a model description of its own, which opens
// this library again by its vendor path; Close unloads both. This library is loaded
// by the process already, so opening it by its vendor path only counts a reference.
void SdkOpenClose(benchmark::State& state) {
  const std::string vendor = kora_test::TestDevice::Path("/vendor/lib64/libkora_vndk.so");
  const std::vector<std::string> wrapper{kTfLiteWrapper};
  Alternate(
      state, 8,
      [&]() {
        kora_sdk::KoraModel model;
        kora_sdk::ExecutionOptions options;
        kora_sdk::KoraSessionInterface* session = nullptr;
        kora_sdk::CreateKoraSession(&session);
        const bool ok =
            kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::TENSORFLOWLITE, {"input"},
                                        {"output"}, ModelPath(), "", model) == 0 &&
            kora_sdk::ExecutionOptions::Create(kora_sdk::ComputingUnit::CPU,
                                               kora_sdk::ExecutionDataType::FLOAT32, model,
                                               options) == 0 &&
            session->Open(model, options) == 0 && session->Close() == 0;
        kora_sdk::DestroyKoraSession(session);
        ForgetStandinCalls();
        return ok;
      },
      [&]() {
        void* platform = dlopen(vendor.c_str(), kora::loader::kPlatformFlags);
        const bool ok = platform != nullptr && LoadAndUnload(wrapper, kora::loader::kWrapperFlags);
        if (platform != nullptr) {
          dlclose(platform);
        }
        ForgetStandinCalls();
        return ok;
      });
}

// Three GPU questions, then orlo, zel and vadu on the DSP and the NPU: each opens
// and closes its library.
void AllVersions(benchmark::State& state) {
  kora::KoraInfo* info = CreateKoraInfo();
  const std::vector<std::string> libraries{
      "libkora_compute_wrapper.so", "libkora_compute_wrapper.so", "libkora_compute_wrapper.so",
      "liborlo_wrapper.so",         "libzel_wrapper.so",          "libvadu_wrapper.so",
      "libvadu_wrapper.so"};
  Alternate(
      state, 1,
      [&]() {
        const std::vector<kora::KoraVersionInfo> versions = info->GetAllSupportedKoraVersions();
        ForgetStandinCalls();
        bool ok = versions.size() == libraries.size();
        for (const kora::KoraVersionInfo& entry : versions) {
          ok = ok && !entry.version.empty();
        }
        return ok;
      },
      [&]() {
        const bool ok = LoadAndUnload(libraries, kora::loader::kWrapperFlags);
        ForgetStandinCalls();
        return ok;
      });
  DestroyKoraInfo(info);
}

}  // namespace

void RegisterOpenAndInfoBenchmarks() {
  RegisterPair({"Open+Close/session_vs_dlopen", "Session Open and Close (TensorFlow Lite, CPU)",
                "dlopen + dlclose of the wrapper library", 0},
               benchmark::kMicrosecond, SessionOpenClose);
  RegisterPair(
      {"Open+Close/sdk_vs_dlopen", "SDK model, options, Open and Close (object road, this library)",
       "dlopen + dlclose of this library's vendor path and the wrapper", 0},
      benchmark::kMicrosecond, SdkOpenClose);
  RegisterPair({"Versions/all_vs_dlopen", "GetAllSupportedKoraVersions (7 questions)",
                "dlopen + dlclose of the same 7 libraries", 0},
               benchmark::kMicrosecond, AllVersions);
}

}  // namespace kora_bench
