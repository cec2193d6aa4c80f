#include "kora_platform/device_root.h"

#include <cstdlib>

namespace kora::platform {

std::string DevicePath(const char* absolutePath) {
  const char* root = getenv("KORA_DEVICE_ROOT");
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
