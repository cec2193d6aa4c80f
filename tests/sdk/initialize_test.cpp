// kora_sdk::Initialize and the version texts: which platform library is opened on
// which device, and what is refused.

#include <dlfcn.h>

#include "kora_sdk/kora_sdk.h"
#include "kora_test.h"
#include "sdk_device.h"

namespace kora_test {
namespace {

using kora_sdk::ModelFWType;
using kora_sdk::VeltrixSession;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Handle values a test puts into a pair to see that a road leaves them alone.
void* const kOtherHandle = reinterpret_cast<void*>(0x5a5a0);

const LogLine kVersionLine = Info("KORA SDK: Initialize: Veltrix 2.0\n");

// The handle the loader holds for this library.
void* ThisLibrary() {
  void* handle = dlopen(KORA_TEST_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  dlclose(handle);
  return handle;
}

class InitializeTest : public KoraTest {
 protected:
  VeltrixSession pair{kOtherHandle, kOtherHandle};
};

TEST(SdkVersion, CodeAndNameAreFixed) {
  EXPECT_EQ(kora_sdk::GetKoraSDKVersionCode(), "2.0");
  EXPECT_EQ(kora_sdk::GetKoraSDKVersionName(), "Veltrix 2.0");
}

TEST(SdkGlobalPair, StartsWithBothHandlesNull) {
  EXPECT_EQ(kora_sdk::koraModelNeuralSession.sphalHandle, nullptr);
  EXPECT_EQ(kora_sdk::koraModelNeuralSession.vndkHandle, nullptr);
}

TEST_F(InitializeTest, WithoutThisLibraryTheDeviceIsUnsupported) {
  // The framework's wrapper library is missing too: it is not even asked for.
  EXPECT_EQ(kora_sdk::Initialize(ModelFWType::CAFFE, pair), 2);
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(kVersionLine, Error("KORA SDK [Error]: Initialize: Unsupported device\n")));
  EXPECT_EQ(pair.sphalHandle, kOtherHandle);
  EXPECT_EQ(pair.vndkHandle, kOtherHandle);
}

struct MissingWrapperCase {
  ModelFWType framework;
  const char* installed;  // the two wrapper libraries of the other frameworks
  const char* alsoInstalled;
  const char* message;
};

class InitializeMissingWrapperTest : public InitializeTest,
                                     public ::testing::WithParamInterface<MissingWrapperCase> {};

TEST_P(InitializeMissingWrapperTest, RefusesTheFrameworkWithItsOwnLine) {
  SdkDevice::InstallThisLibrary();
  SdkDevice::InstallHal();
  SdkDevice::PlaceVendorFile(GetParam().installed);
  SdkDevice::PlaceVendorFile(GetParam().alsoInstalled);
  EXPECT_EQ(kora_sdk::Initialize(GetParam().framework, pair), 3);
  EXPECT_THAT(log.Lines(), ElementsAre(kVersionLine, Error(GetParam().message)));
  EXPECT_EQ(pair.sphalHandle, kOtherHandle);
  EXPECT_EQ(pair.vndkHandle, kOtherHandle);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
}

INSTANTIATE_TEST_SUITE_P(
    Frameworks, InitializeMissingWrapperTest,
    ::testing::Values(
        MissingWrapperCase{ModelFWType::CAFFE, "libkora_tf_wrapper.so", "libkoralite_wrapper.so",
                           "KORA SDK [Error]: Initialize: Unsupported ModelType - CAFFE.\n"},
        MissingWrapperCase{ModelFWType::TENSORFLOW, "libkora_caffe_wrapper.so",
                           "libkoralite_wrapper.so",
                           "KORA SDK [Error]: Initialize: Unsupported ModelType - TENSORFLOW.\n"},
        MissingWrapperCase{
            ModelFWType::TENSORFLOWLITE, "libkora_caffe_wrapper.so", "libkora_tf_wrapper.so",
            "KORA SDK [Error]: Initialize: Unsupported ModelType - TENSORFLOWLITE.\n"}));

TEST_F(InitializeTest, VendorRoadOpensThisLibraryByItsVendorPath) {
  SdkDevice::InstallThisLibrary();
  SdkDevice::PlaceVendorFile("libkora_tf_wrapper.so");
  EXPECT_EQ(kora_sdk::Initialize(ModelFWType::TENSORFLOW, pair), 0);
  EXPECT_THAT(log.Lines(),
              ElementsAre(kVersionLine, Info("KORA SDK: Initialize: Proceed with vndk path")));
  EXPECT_EQ(pair.vndkHandle, ThisLibrary());
  EXPECT_EQ(pair.sphalHandle, kOtherHandle);
  dlclose(pair.vndkHandle);
}

TEST_F(InitializeTest, VendorRoadThatCannotLoadReportsTheLoadersText) {
  TestDevice::WriteFile(kVendorLibraryPath, "not a shared library\n");
  EXPECT_EQ(kora_sdk::Initialize(ModelFWType::MAX_ENUM, pair), 2);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[1], Info("KORA SDK: Initialize: Proceed with vndk path"));
  EXPECT_EQ(log.Lines()[2].priority, kError);
  EXPECT_THAT(log.Lines()[2].text,
              StartsWith("KORA SDK [Error]: Initialize: dlopen failed for vndk " +
                         TestDevice::Path(kVendorLibraryPath) + ": "));
  EXPECT_EQ(pair.vndkHandle, nullptr);
  EXPECT_EQ(pair.sphalHandle, kOtherHandle);
}

TEST_F(InitializeTest, HalRoadOpensTheHalLibraryByItsBareName) {
  SdkDevice::InstallThisLibrary();
  SdkDevice::InstallHal();
  SdkDevice::PlaceVendorFile("libkoralite_wrapper.so");
  EXPECT_EQ(kora_sdk::Initialize(ModelFWType::TENSORFLOWLITE, pair), 0);
  EXPECT_THAT(log.Lines(),
              ElementsAre(kVersionLine, Info("KORA SDK: Initialize: Proceed with SP-HAL path")));
  void* loaded = dlopen(kHalLibrary, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(loaded, nullptr);
  dlclose(loaded);
  EXPECT_EQ(pair.sphalHandle, loaded);
  EXPECT_EQ(pair.vndkHandle, kOtherHandle);
  dlclose(pair.sphalHandle);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
}

TEST_F(InitializeTest, HalFileThatCannotLoadEndsTheRoadWithoutFallingBack) {
  SdkDevice::InstallThisLibrary();
  SdkDevice::InstallUnloadableHal();
  EXPECT_EQ(kora_sdk::Initialize(ModelFWType::MAX_ENUM, pair), 2);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1].priority, kError);
  EXPECT_THAT(log.Lines()[1].text,
              StartsWith("KORA SDK [Error]: Initialize: dlopen failed " + TestDevice::LoaderDir() +
                         "/libneural.kora.halvern.so: "));
  EXPECT_EQ(pair.sphalHandle, nullptr);
  EXPECT_EQ(pair.vndkHandle, kOtherHandle);
}

TEST_F(InitializeTest, HalFileWithoutALoadableLibraryOnTheSearchPathFails) {
  SdkDevice::InstallThisLibrary();
  TestDevice::WriteFile(kSystemHalPath, "");
  EXPECT_EQ(kora_sdk::Initialize(ModelFWType::MAX_ENUM, pair), 2);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_THAT(log.Lines()[1].text,
              StartsWith("KORA SDK [Error]: Initialize: dlopen failed libneural.kora.halvern.so"));
  EXPECT_EQ(pair.sphalHandle, nullptr);
}

TEST_F(InitializeTest, FrameworkValuesWithoutAWrapperLibraryAreNotProbed) {
  SdkDevice::InstallThisLibrary();
  SdkDevice::InstallHal();
  for (ModelFWType framework : {static_cast<ModelFWType>(0), ModelFWType::MAX_ENUM}) {
    log.Clear();
    VeltrixSession fresh{};
    EXPECT_EQ(kora_sdk::Initialize(framework, fresh), 0);
    EXPECT_THAT(log.Lines(),
                ElementsAre(kVersionLine, Info("KORA SDK: Initialize: Proceed with SP-HAL path")));
    dlclose(fresh.sphalHandle);
  }
}

TEST_F(InitializeTest, EachCallAddsOneReferenceToTheSameHandle) {
  SdkDevice::InstallThisLibrary();
  SdkDevice::InstallHal();
  VeltrixSession first{};
  VeltrixSession second{};
  ASSERT_EQ(kora_sdk::Initialize(ModelFWType::MAX_ENUM, first), 0);
  ASSERT_EQ(kora_sdk::Initialize(ModelFWType::MAX_ENUM, second), 0);
  EXPECT_EQ(first.sphalHandle, second.sphalHandle);
  dlclose(first.sphalHandle);
  EXPECT_TRUE(TestDevice::IsLoaded(kHalLibrary));
  dlclose(second.sphalHandle);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
}

TEST_F(InitializeTest, EachRoadKeepsTheOtherRoadsHandle) {
  SdkDevice::InstallThisLibrary();
  SdkDevice::InstallHal();
  VeltrixSession shared{};
  ASSERT_EQ(kora_sdk::Initialize(ModelFWType::MAX_ENUM, shared), 0);
  void* hal = shared.sphalHandle;
  ASSERT_NE(hal, nullptr);

  TestDevice::Remove(kSystemHalPath);
  ASSERT_EQ(kora_sdk::Initialize(ModelFWType::MAX_ENUM, shared), 0);
  EXPECT_EQ(shared.sphalHandle, hal);
  EXPECT_EQ(shared.vndkHandle, ThisLibrary());

  SdkDevice::InstallHal();
  void* vndk = shared.vndkHandle;
  ASSERT_EQ(kora_sdk::Initialize(ModelFWType::MAX_ENUM, shared), 0);
  EXPECT_EQ(shared.vndkHandle, vndk);
  EXPECT_EQ(shared.sphalHandle, hal);
}

}  // namespace
}  // namespace kora_test
