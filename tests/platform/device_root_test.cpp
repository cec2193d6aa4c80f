#include <gtest/gtest.h>

#include <cstdlib>

#include "kora_platform/device_root.h"

namespace kora_test {
namespace {

using kora::platform::DevicePath;

TEST(DeviceRoot, PathsLieUnderTheRootFromTheEnvironment) {
  setenv("KORA_DEVICE_ROOT", "/tmp/device", 1);
  EXPECT_EQ(DevicePath("/vendor/lib64/libkora_vndk.so"),
            "/tmp/device/vendor/lib64/libkora_vndk.so");
  setenv("KORA_DEVICE_ROOT", "/tmp/device/", 1);
  EXPECT_EQ(DevicePath("/data/tovu/key.pem"), "/tmp/device/data/tovu/key.pem");
}

TEST(DeviceRoot, WithoutARootThePathsAreTheDevicePaths) {
  unsetenv("KORA_DEVICE_ROOT");
  EXPECT_EQ(DevicePath("/system/lib64/libneural.kora.halvern.so"),
            "/system/lib64/libneural.kora.halvern.so");
}

}  // namespace
}  // namespace kora_test
