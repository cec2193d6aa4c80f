// CMake's ANDROID alone chooses this folder, and a device toolchain may leave it unset;
// device paths taken from the environment must never reach a device.
#if defined(__ANDROID__)
#error "platform/host/ is for host builds only: a device build compiles platform/android/"
#endif

#include "kora_platform/device_root.h"

#include <cstdlib>

namespace kora::platform {

std::string DevicePath(const char* absolutePath) {
  // None in a set-user-ID or set-group-ID program, whose environment its caller chose.
  const char* root = secure_getenv("KORA_DEVICE_ROOT");
  if (root == nullptr) {
    return absolutePath;
  }
  std::string path = root;
  // "/root/" + "/vendor" must not become "/root//vendor".
  while (!path.empty() && path.back() == '/') {
    path.pop_back();
  }
  return path + absolutePath;
}

}  // namespace kora::platform
