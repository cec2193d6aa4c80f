#include "kora_platform/system_properties.h"

#include <cstring>
#include <fstream>
#include <string>

#include "kora_platform/device_root.h"

// The host's stand-in for the device's property service: "default.prop" at the
// device root, one "name=value" per line. As for read-only properties on a device,
// the first line that names a property decides; lines starting with '#' are comments.
extern "C" int __system_property_get(const char* name, char* value) {
  value[0] = '\0';
  std::ifstream file(kora::platform::DevicePath("/default.prop"));
  const std::string wanted = std::string(name) + "=";
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.empty() || line[0] == '#' || line.compare(0, wanted.size(), wanted) != 0) {
      continue;
    }
    const std::string found = line.substr(wanted.size(), PROP_VALUE_MAX - 1);
    memcpy(value, found.c_str(), found.size() + 1);
    return static_cast<int>(found.size());
  }
  return 0;
}
