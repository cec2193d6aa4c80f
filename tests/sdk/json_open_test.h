#ifndef KORA_TESTS_SDK_JSON_OPEN_TEST_H_
#define KORA_TESTS_SDK_JSON_OPEN_TEST_H_

// Fixture and shared lines of the JSON options Open tests: the wrapper session's
// device (this library at its vendor path, the TensorFlow Lite wrapper library, a
// model file), the Open's own log lines, and the means by which the tests see what is
// still held: the loader's references to this library, live allocations, loaded
// libraries and the HAL stand-in's records.

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk_session_test.h"

namespace kora_test {

inline const LogLine kOpenVersion = Info("Open : KORA SDK: Veltrix 2.0\n");
inline const LogLine kPassedAsText =
    Info("parseJsonObject: KORA SDK: Json Object is passed as string");
inline const LogLine kPassedInFile =
    Info("parseJsonObject: KORA SDK: Json Object is passed in File");
inline const LogLine kInitializeVersion = Info("KORA SDK: Initialize: Veltrix 2.0\n");
inline const LogLine kInitializeHal = Info("KORA SDK: Initialize: Proceed with SP-HAL path");
inline const LogLine kInitializeVendor = Info("KORA SDK: Initialize: Proceed with vndk path");
inline const LogLine kAcquireHal = Info("setKoraSessionPtr: KORA SDK: sphalHandle is Valid");
inline const LogLine kAcquireVendor =
    Info("setKoraSessionPtr: KORA SDK: SP-HAL path is NOT available; proceed with vndk");
inline const LogLine kNoInputNames =
    Info("setOptions_inputOutputNames: KORA SDK [INFO]: No input names are passed in json object");
inline const LogLine kNoOutputNames =
    Info("setOptions_inputOutputNames: KORA SDK [INFO]: No output names are passed in json object");
inline const LogLine kNoGpuCacheBuffer = Info(
    "setOptions_computeUnit: KORA SDK [INFO]: GpuCache Buffer is NULL, So, if application path "
    "has gpu_cached_bin (will try to use it), else recaching is done and gpu_cache_bin will be "
    "generated at application path");
inline const LogLine kNoModelFlag = Info(
    "setOptions_modelFlag_mode_dvfs: KORA SDK [INFO]: AddOptions MODEL FLAG is invalid or not "
    "passed,setting it to AddOptions::MAXENUM");
inline const LogLine kNoMode = Info(
    "setOptions_modelFlag_mode_dvfs: KORA SDK [INFO]: Invalid Mode or no mode is passed,setting "
    "it to MODE::MAXENUM");
inline const LogLine kNoDvfs = Info(
    "setOptions_modelFlag_mode_dvfs KORA SDK [INFO]: Invalid Dvfs or no Dvfs value is "
    "passed,setting it to Dvfs::MAXENUM");
inline const LogLine kNoSessionObject =
    Error("Open: KORA SDK [Error]: Unable to get vendor instance");
inline const LogLine kSessionOpenFailed =
    Error("Open: KORA SDK [Error]: koraSessionPtr->Open Failed");

inline LogLine ModelPassedAs(const std::string& mode) {
  return Info("setOptions_model: KORA SDK: model is passed as " + mode + ".");
}

// A TensorFlow Lite model on the CPU with every key the Open needs; `extraKeys`, when
// given, is added to it (JSON members without the braces).
inline std::string MinimalDocument(const std::string& extraKeys = "") {
  std::string document =
      R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["input"], "output_names": ["output"], )"
      R"("ComputingUnit": "CPU", "ExecutionDataType": "FLOAT32")";
  if (!extraKeys.empty()) {
    document += ", " + extraKeys;
  }
  return document + "}";
}

// How many opens of this library the loader counts on top of its load at start-up.
// The library stays mapped whatever is closed, since the test program links it, so
// its references are counted instead: closed until the loader refuses ("shared
// object not open"), then opened again as often.
inline int ThisLibraryReferences() {
  void* handle = dlopen(KORA_TEST_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  int closes = 0;
  while (handle != nullptr && dlclose(handle) == 0) {
    ++closes;
  }
  dlerror();
  for (int i = 1; i < closes; ++i) {
    dlopen(KORA_TEST_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  }
  return closes - 1;
}

// The model as the Open takes it: a path, bytes, a caller buffer with its size.
struct ModelArguments {
  std::string path;
  std::vector<uint8_t> bytes;
  uint8_t* pointer = nullptr;
  uint32_t size = 0;
};

inline ModelArguments ModelFile(const std::string& path) {
  ModelArguments model;
  model.path = path;
  return model;
}

class JsonOpenTest : public SdkSessionTest {
 protected:
  int OpenJson(const std::string& document) { return OpenJson(document, ModelFile(modelPath)); }
  int OpenJson(const std::string& document, const ModelArguments& model,
               char* gpuCacheBuffer = nullptr, uint32_t gpuCacheSize = 0) {
    return session->Open(document, model.path, model.bytes, model.pointer, model.size,
                         gpuCacheBuffer, gpuCacheSize);
  }

  static const standin::hal::AdapterRecord& HalRecords() { return standin::hal::Record(); }
  // Every HAL record handed out has come back.
  static bool EveryHalRecordGivenBack() {
    return HalRecords().destroyed == HalRecords().created && HalRecords().foreignRecords == 0;
  }
};

}  // namespace kora_test

#endif  // KORA_TESTS_SDK_JSON_OPEN_TEST_H_
