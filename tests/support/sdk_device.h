#ifndef KORA_TESTS_SUPPORT_SDK_DEVICE_H_
#define KORA_TESTS_SUPPORT_SDK_DEVICE_H_

// What the SDK facade asks of a device, on top of TestDevice: files in the vendor
// and system library folders, the platform libraries and "ro.hardware".

#include <string>

#include "test_device.h"

namespace kora_test {

inline constexpr char kHalLibrary[] = "libneural.kora.halvern.so";
inline constexpr char kVendorLibraryPath[] = "/vendor/lib64/libkora_vndk.so";
inline constexpr char kSystemHalPath[] = "/system/lib64/libneural.kora.halvern.so";

class SdkDevice {
 public:
  // This library at its vendor path: a link to the built library, so the vendor road
  // opens the very library the test process has loaded.
  static void InstallThisLibrary();
  // Some other file at the vendor path of this library.
  static void InstallAtVendorPath(const std::string& hostFile);
  // The HAL library: its file in /system/lib64/ (which chooses the road) and the
  // stand-in on the loader's search path (which the road opens by bare name).
  static void InstallHal(Variant variant = Variant::kFull);
  // The HAL file in /system/lib64/, and on the loader's path a file it cannot load.
  static void InstallUnloadableHal();
  // A backend wrapper library: its file in /vendor/lib64/ (what the SDK's checks ask
  // for) and the stand-in on the loader's search path (what a session loads).
  static void InstallWrapper(const std::string& library);
  // Only the file in /vendor/lib64/.
  static void PlaceVendorFile(const std::string& library);
  // "ro.hardware", in the device's default.prop.
  static void SetHardware(const std::string& value);
};

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_SDK_DEVICE_H_
