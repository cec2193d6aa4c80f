#include "kora_platform/device_root.h"

namespace kora::platform {

std::string DevicePath(const char* absolutePath) { return absolutePath; }

}  // namespace kora::platform
