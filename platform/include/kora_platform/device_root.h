#ifndef KORA_PLATFORM_DEVICE_ROOT_H_
#define KORA_PLATFORM_DEVICE_ROOT_H_

#include <string>

namespace kora::platform {

// Maps an absolute device path ("/vendor/lib64/...", "/system/lib64/...",
// "/data/...") onto the device's file-system root. On a device the root is "/" and
// the path comes back unchanged; a host build reads the root from the environment
// variable KORA_DEVICE_ROOT, so tests and examples run against a folder of their own.
std::string DevicePath(const char* absolutePath);

}  // namespace kora::platform

#endif  // KORA_PLATFORM_DEVICE_ROOT_H_
