#ifndef KORA_SRC_SDK_DEVICE_FILES_H_
#define KORA_SRC_SDK_DEVICE_FILES_H_

#include <sys/stat.h>

#include <string>

#include "kora/kora_text.h"
#include "kora_platform/device_root.h"

// The device files the SDK facade asks about, the one way it asks, and the one way
// it tests a path or a property value for a file kind or a chip family.

namespace kora_sdk::device {

inline constexpr char kThisLibrary[] = "/vendor/lib64/libkora_vndk.so";
inline constexpr char kHalLibrary[] = "/system/lib64/libneural.kora.halvern.so";
inline constexpr char kHalLibraryName[] = "libneural.kora.halvern.so";
inline constexpr char kCaffeWrapper[] = "/vendor/lib64/libkora_caffe_wrapper.so";
inline constexpr char kTfWrapper[] = "/vendor/lib64/libkora_tf_wrapper.so";
inline constexpr char kTfLiteWrapper[] = "/vendor/lib64/libkoralite_wrapper.so";
inline constexpr char kComputeWrapper[] = "/vendor/lib64/libkora_compute_wrapper.so";
inline constexpr char kVaduWrapper[] = "/vendor/lib64/libvadu_wrapper.so";
inline constexpr char kOrloWrapper[] = "/vendor/lib64/liborlo_wrapper.so";

// File-kind and chip-family tests look for the text anywhere, not at the end.
using kora::Contains;

// Whether the file-system status of a device path can be read.
inline bool Installed(const char* devicePath) {
  struct stat status;
  return stat(kora::platform::DevicePath(devicePath).c_str(), &status) == 0;
}

// The same for a path of the application's, used as given.
inline bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

}  // namespace kora_sdk::device

#endif  // KORA_SRC_SDK_DEVICE_FILES_H_
