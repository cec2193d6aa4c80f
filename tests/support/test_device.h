#ifndef KORA_TESTS_SUPPORT_TEST_DEVICE_H_
#define KORA_TESTS_SUPPORT_TEST_DEVICE_H_

// The emulated device of one test process: a device root (KORA_DEVICE_ROOT) and a
// loader folder on the loader's search path (LD_LIBRARY_PATH), both made fresh for
// every test process by tests/support/run_isolated.sh.

#include <string>
#include <vector>

namespace kora_test {

inline constexpr const char* kBackendLibraries[] = {
    "libkora_caffe_wrapper.so", "libkora_compute_wrapper.so", "libvadu_wrapper.so",
    "liborlo_wrapper.so",       "liborlo_wrapper_sdk.so",     "libzel_wrapper.so",
    "libkora_tf_wrapper.so",    "libkoralite_wrapper.so",
};

// Builds of a stand-in library.
enum class Variant {
  kFull,            // both entry points
  kWithoutCreate,   // no createInstance
  kWithoutDestroy,  // no destroyInstance
  // Only the libraries with information symbols (compute, vadu, orlo, zel):
  kWithoutInfo,       // no information symbols
  kNullInfo,          // information symbols at address 0
  kNeedsLazyBinding,  // compute only: loads with lazy binding only
};

class TestDevice {
 public:
  static std::string Root();
  static std::string LoaderDir();

  // Puts a stand-in library into the loader folder, where the library under test
  // finds it by its bare name.
  static void InstallLibrary(const std::string& library, Variant variant = Variant::kFull);
  // A file of that name that the loader cannot load.
  static void InstallUnloadable(const std::string& library);
  static void UninstallLibrary(const std::string& library);
  // Whether the process has the library loaded right now.
  static bool IsLoaded(const std::string& library);

  // The host path of an absolute device path.
  static std::string Path(const std::string& devicePath);
  // Creates a file (and its folders) under the device root.
  static void WriteFile(const std::string& devicePath, const std::string& contents = "");
  static void WriteFile(const std::string& devicePath, const std::vector<uint8_t>& contents);
  static void MakeDirectory(const std::string& devicePath);
  static void Remove(const std::string& devicePath);
};

// A path in a scratch folder of the test process, outside the device root.
std::string ScratchPath(const std::string& name);
// Writes a file in the scratch folder and returns its path.
std::string WriteScratchFile(const std::string& name, const std::string& contents);
std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& contents);

std::vector<uint8_t> ReadBytes(const std::string& hostPath);

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_TEST_DEVICE_H_
