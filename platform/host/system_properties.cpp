// CMake's ANDROID alone chooses this folder, and a device toolchain may leave it unset;
// device paths taken from the environment must never reach a device.
#if defined(__ANDROID__)
#error "platform/host/ is for host builds only: a device build compiles platform/android/"
#endif

#include "kora_platform/system_properties.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kora_platform/device_root.h"

namespace {

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};

// getline's buffer, which it grows as the lines need.
struct LineBuffer {
  char* text = nullptr;
  size_t capacity = 0;
  ~LineBuffer() { free(text); }
};

}  // namespace

// The host's stand-in for the device's property service: "default.prop" at the
// device root, one "name=value" per line. As for read-only properties on a device,
// the first line that names a property decides; lines starting with '#' are comments.
// A file that cannot be read reads as one without the property; no exception leaves
// this C entry point.
extern "C" int __system_property_get(const char* name, char* value) {
  value[0] = '\0';
  std::unique_ptr<FILE, FileCloser> file;
  try {
    file.reset(fopen(kora::platform::DevicePath("/default.prop").c_str(), "re"));
  } catch (...) {
    return 0;
  }
  if (!file) {
    return 0;
  }
  const size_t nameLength = strlen(name);
  LineBuffer line;
  ssize_t read = 0;
  // A read error ends the file where it struck, the line it cut short included.
  while ((read = getline(&line.text, &line.capacity, file.get())) >= 0 && !ferror(file.get())) {
    size_t length = static_cast<size_t>(read);
    if (length > 0 && line.text[length - 1] == '\n') {
      --length;
    }
    if (length > 0 && line.text[length - 1] == '\r') {
      --length;
    }
    if (length == 0 || line.text[0] == '#' || length <= nameLength ||
        memcmp(line.text, name, nameLength) != 0 || line.text[nameLength] != '=') {
      continue;
    }
    const size_t found = std::min(length - nameLength - 1, size_t{PROP_VALUE_MAX - 1});
    memcpy(value, line.text + nameLength + 1, found);
    value[found] = '\0';
    return static_cast<int>(found);
  }
  return 0;
}
