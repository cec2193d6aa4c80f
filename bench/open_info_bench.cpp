// Opening and closing sessions, and listing the supported versions, against a bare
// dlopen and dlclose of the libraries that they load and unload; the SDK's sequence
// also against everything its object road prescribes, written by hand.

#include <dlfcn.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench_device.h"
#include "benchmarks.h"
#include "common/clock.h"
#include "common/log.h"
#include "kora/adapter_interface.h"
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
  Alternate(state, 8,
            {[&](int) {
              const bool ok = session->Open(options) == 0 && session->Close() == 0;
              ForgetStandinCalls();
              return ok;
            }},
            {[&](int) {
              const bool ok = LoadAndUnload(wrapper, kora::loader::kWrapperFlags);
              ForgetStandinCalls();
              return ok;
            }});
  DestroyKoraSession(session);
}

// The SDK from objects: model, options, session, Open and Close, destroyed.
bool SdkSequence() {
  kora_sdk::KoraModel model;
  kora_sdk::ExecutionOptions options;
  kora_sdk::KoraSessionInterface* session = nullptr;
  kora_sdk::CreateKoraSession(&session);
  const bool ok = kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::TENSORFLOWLITE, {"input"},
                                              {"output"}, ModelPath(), "", model) == 0 &&
                  kora_sdk::ExecutionOptions::Create(kora_sdk::ComputingUnit::CPU,
                                                     kora_sdk::ExecutionDataType::FLOAT32, model,
                                                     options) == 0 &&
                  session->Open(model, options) == 0 && session->Close() == 0;
  kora_sdk::DestroyKoraSession(session);
  ForgetStandinCalls();
  return ok;
}

// Each Open needs a model description of its own, which opens this library again by
// its vendor path; Close unloads both. This library is loaded by the process
// already, so opening it by its vendor path only counts a reference.
void SdkOpenClose(benchmark::State& state) {
  const std::string vendor = kora_test::TestDevice::Path("/vendor/lib64/libkora_vndk.so");
  const std::vector<std::string> wrapper{kTfLiteWrapper};
  Alternate(state, 8, {[](int) { return SdkSequence(); }},
            {[&](int) {
              void* platform = dlopen(vendor.c_str(), kora::loader::kPlatformFlags);
              const bool ok =
                  platform != nullptr && LoadAndUnload(wrapper, kora::loader::kWrapperFlags);
              if (platform != nullptr) {
                dlclose(platform);
              }
              ForgetStandinCalls();
              return ok;
            }});
}

// Milliseconds since a wall reading, as the session's timing lines take them.
float ElapsedMs(uint32_t start) {
  return kora::clock::WallElapsedMs(start, kora::clock::WallMicros());
}

bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// Everything the object road prescribes for a TensorFlow Lite model file on the CPU
// with no HAL library on the device, by hand: the stat calls of the device check
// (this library, the wrapper, the HAL library) and of the model file; the model's
// first line read for the tag; the load of this library by its vendor path and the
// look-up of its session entry points; the load of the wrapper and of its two entry
// points; the backend instance made, opened with the options record, closed and
// destroyed; the two unloads; the session's four clock readings; and the nine log
// lines of the road (the SDK's, the session entry points' and the session's).
class SdkRoadByHand {
 public:
  SdkRoadByHand()
      : vendor_(kora_test::TestDevice::Path("/vendor/lib64/libkora_vndk.so")),
        wrapperFile_(kora_test::TestDevice::Path(std::string("/vendor/lib64/") + kTfLiteWrapper)),
        hal_(kora_test::TestDevice::Path("/system/lib64/libneural.kora.halvern.so")),
        tag_("KORA_encryption_v0.19") {}

  bool Call() const {
    kora::LogInfo("KORA SDK: %s: %s\n", "Initialize", kora_sdk::GetKoraSDKVersionName().c_str());
    if (!Exists(vendor_) || !Exists(wrapperFile_) || Exists(hal_)) {
      return false;
    }
    kora::LogInfo("KORA SDK: %s: Proceed with vndk path", "Initialize");
    void* platform = dlopen(vendor_.c_str(), kora::loader::kPlatformFlags);
    if (platform == nullptr || !Exists(ModelPath()) || TagInFirstLine()) {
      return Unloaded(platform, false);
    }

    kora::LogInfo("KORA SDK: %s: SP-HAL path is NOT available; proceed with vndk\n", "Open");
    const bool entryPoints = dlsym(platform, "CreateKoraSession") != nullptr &&
                             dlsym(platform, "DestroyKoraSession") != nullptr;
    kora::LogInfo("%s Create called on kora session %p\n", "CreateKoraSession",
                  static_cast<const void*>(this));
    const uint32_t openStart = kora::clock::WallMicros();
    kora::LogInfo("%s", kora::kKoraVersionText);
    void* wrapper = dlopen(kTfLiteWrapper, kora::loader::kWrapperFlags);
    const auto create =
        wrapper != nullptr ? reinterpret_cast<CreateInstanceFn>(dlsym(wrapper, "createInstance"))
                           : nullptr;
    const auto destroy =
        wrapper != nullptr ? reinterpret_cast<DestroyInstanceFn>(dlsym(wrapper, "destroyInstance"))
                           : nullptr;
    kora::AdapterInterface* instance = create != nullptr ? create() : nullptr;
    bool ok = entryPoints && instance != nullptr && destroy != nullptr &&
              instance->Open(Record()) == 0;
    kora::LogInfo("%s: %s, Type:%d, CUnit:%d, ExType:%d, Session Open time taken: %.3f ms\n ",
                  kora::kKoraVersionText, "bench.tflite",
                  static_cast<int>(kora::ModelType::TENSORFLOWLITE),
                  static_cast<int>(kora::ComputeUnit::CPU), static_cast<int>(kora::ExecType::FLOAT32),
                  ElapsedMs(openStart));

    const uint32_t closeStart = kora::clock::WallMicros();
    if (instance != nullptr) {
      ok = instance->Close() == 0 && ok;
      if (destroy != nullptr) {
        destroy(instance);
      }
    }
    if (wrapper != nullptr) {
      dlclose(wrapper);
    }
    kora::LogInfo("%s Session Close time taken : %.3f ms\n", "bench.tflite",
                  ElapsedMs(closeStart));
    kora::LogInfo("KORA SDK: %s: vndkHandle is Valid\n", "Close");
    kora::LogInfo("%s: Destroy called on kora session %p\n", "DestroyKoraSession",
                  static_cast<const void*>(this));
    ForgetStandinCalls();
    return Unloaded(platform, ok);
  }

 private:
  // The tag test of a model file: the tag text anywhere in its first line.
  bool TagInFirstLine() const {
    std::ifstream file(ModelPath());
    std::string firstLine;
    std::getline(file, firstLine);
    return firstLine.find(tag_) != std::string::npos;
  }

  // The options record that the session hands the backend.
  static kora::KoraOptionsV2 Record() {
    kora::KoraOptionsV2 record;
    record.modelType = kora::ModelType::TENSORFLOWLITE;
    record.computeUnit = kora::ComputeUnit::CPU;
    record.execType = kora::ExecType::FLOAT32;
    record.inputNames = {"input"};
    record.outputNames = {"output"};
    record.prototxt = ModelPath();
    record.modelPath = ModelPath();
    return record;
  }

  static bool Unloaded(void* platform, bool ok) {
    if (platform != nullptr) {
      dlclose(platform);
    }
    return ok;
  }

  const std::string vendor_;
  const std::string wrapperFile_;
  const std::string hal_;
  const std::string tag_;
};

void SdkOpenCloseVsRoad(benchmark::State& state) {
  const SdkRoadByHand byHand;
  Alternate(state, 8, {[](int) { return SdkSequence(); }},
            {[&](int) { return byHand.Call(); }});
}

// Three GPU questions, then orlo, zel and vadu on the DSP and the NPU: each opens
// and closes its library.
void AllVersions(benchmark::State& state) {
  kora::KoraInfo* info = CreateKoraInfo();
  const std::vector<std::string> libraries{
      "libkora_compute_wrapper.so", "libkora_compute_wrapper.so", "libkora_compute_wrapper.so",
      "liborlo_wrapper.so",         "libzel_wrapper.so",          "libvadu_wrapper.so",
      "libvadu_wrapper.so"};
  Alternate(state, 1,
            {[&](int) {
              const std::vector<kora::KoraVersionInfo> versions =
                  info->GetAllSupportedKoraVersions();
              ForgetStandinCalls();
              bool ok = versions.size() == libraries.size();
              for (const kora::KoraVersionInfo& entry : versions) {
                ok = ok && !entry.version.empty();
              }
              return ok;
            }},
            {[&](int) {
              const bool ok = LoadAndUnload(libraries, kora::loader::kWrapperFlags);
              ForgetStandinCalls();
              return ok;
            }});
  DestroyKoraInfo(info);
}

}  // namespace

void RegisterOpenAndInfoBenchmarks() {
  RegisterPair({"Open+Close/session_vs_dlopen", "Session Open and Close (TensorFlow Lite, CPU)",
                "dlopen + dlclose of the wrapper library", 1.2},
               benchmark::kMicrosecond, SessionOpenClose);
  const std::string sdk = "SDK model, options, Open and Close (object road, this library)";
  RegisterPair({"Open+Close/sdk_vs_dlopen", sdk,
                "dlopen + dlclose of this library's vendor path and the wrapper", 0},
               benchmark::kMicrosecond, SdkOpenClose);
  RegisterPair({"Open+Close/sdk_vs_prescribed", sdk,
                "the same loads + symbol look-ups, backend calls, 4 stat calls, tag read, 4 clock "
                "readings and 9 log lines, by hand",
                1.2},
               benchmark::kMicrosecond, SdkOpenCloseVsRoad);
  RegisterPair({"Versions/all_vs_dlopen", "GetAllSupportedKoraVersions (7 questions)",
                "dlopen + dlclose of the same 7 libraries", 1.2},
               benchmark::kMicrosecond, AllVersions);
}

}  // namespace kora_bench
