#include "sdk_device.h"

#include <filesystem>

namespace kora_test {
namespace fs = std::filesystem;
namespace {

void Link(const fs::path& target, const std::string& devicePath) {
  const fs::path link = TestDevice::Path(devicePath);
  fs::create_directories(link.parent_path());
  fs::remove(link);
  fs::create_symlink(target, link);
}

}  // namespace

void SdkDevice::InstallThisLibrary() { Link(KORA_TEST_LIBRARY_PATH, kVendorLibraryPath); }

void SdkDevice::InstallAtVendorPath(const std::string& hostFile) {
  Link(hostFile, kVendorLibraryPath);
}

void SdkDevice::InstallHal(Variant variant) {
  TestDevice::InstallLibrary(kHalLibrary, variant);
  Link(fs::path(TestDevice::LoaderDir()) / kHalLibrary, kSystemHalPath);
}

void SdkDevice::InstallUnloadableHal() {
  TestDevice::InstallUnloadable(kHalLibrary);
  TestDevice::WriteFile(kSystemHalPath, "not a shared library\n");
}

void SdkDevice::InstallWrapper(const std::string& library) {
  TestDevice::InstallLibrary(library);
  PlaceVendorFile(library);
}

void SdkDevice::PlaceVendorFile(const std::string& library) {
  TestDevice::WriteFile("/vendor/lib64/" + library, "");
}

void SdkDevice::SetHardware(const std::string& value) {
  TestDevice::WriteFile("/default.prop", "ro.build.type=user\nro.hardware=" + value + "\n");
}

}  // namespace kora_test
