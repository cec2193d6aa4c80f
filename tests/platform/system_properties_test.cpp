#include "kora_platform/system_properties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace kora_test {
namespace {

// A device root of the test's own holding the given default.prop (none for null).
class SystemPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kora-props.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("KORA_DEVICE_ROOT", root_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void WriteProps(const std::string& contents) {
    std::ofstream(root_ + "/default.prop", std::ios::binary) << contents;
  }
  // The value and the returned length, as "length:value".
  static std::string Get(const char* name) {
    char value[PROP_VALUE_MAX];
    memset(value, 'x', sizeof value);
    const int length = __system_property_get(name, value);
    return std::to_string(length) + ":" + value;
  }

  std::string root_;
};

TEST_F(SystemPropertiesTest, ReadsTheValueOfItsOwnLine) {
  WriteProps("ro.build.type=user\nro.hardware=qcom\nro.hardware.egl=adreno\n");
  EXPECT_EQ(Get("ro.hardware"), "4:qcom");
  EXPECT_EQ(Get("ro.hardware.egl"), "6:adreno");
  EXPECT_EQ(Get("ro.build.type"), "4:user");
}

TEST_F(SystemPropertiesTest, UnknownPropertyOrNoFileReadsEmpty) {
  EXPECT_EQ(Get("ro.hardware"), "0:");
  WriteProps("ro.hardware.egl=adreno\nro.hardwarex=y\n# ro.hardware=commented\n");
  EXPECT_EQ(Get("ro.hardware"), "0:");
}

TEST_F(SystemPropertiesTest, FirstLineDecidesAndLineEndsAreNotPartOfTheValue) {
  WriteProps("ro.hardware=pellux\r\nro.hardware=qcom\n");
  EXPECT_EQ(Get("ro.hardware"), "6:pellux");
  WriteProps("ro.hardware=\nro.hardware=qcom\n");
  EXPECT_EQ(Get("ro.hardware"), "0:");
  WriteProps("ro.build.type=user\nro.hardware=qcom");
  EXPECT_EQ(Get("ro.hardware"), "4:qcom");
}

// Reading a folder fails: the property reads empty, and nothing is thrown.
TEST_F(SystemPropertiesTest, FolderInPlaceOfTheFileReadsEmpty) {
  std::filesystem::create_directory(root_ + "/default.prop");
  EXPECT_EQ(Get("ro.hardware"), "0:");
}

TEST_F(SystemPropertiesTest, LongValueIsCutToWhatTheBufferHolds) {
  WriteProps("ro.hardware=" + std::string(200, 'a') + "\n");
  EXPECT_EQ(Get("ro.hardware"), "91:" + std::string(PROP_VALUE_MAX - 1, 'a'));
}

}  // namespace
}  // namespace kora_test
