// The loader record's inference half: loading a wrapper library, resolving its two
// entry points and unloading it again.

#include <dlfcn.h>

#include "kora/kora_dl_interface.h"
#include "kora_test.h"

namespace kora_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr char kLibrary[] = "libkora_tf_wrapper.so";

class LoaderTest : public KoraTest {
 protected:
  kora::KoraDlInterface dl{};
};

TEST_F(LoaderTest, LoadsTheLibraryAndResolvesBothEntryPoints) {
  TestDevice::InstallLibrary(kLibrary);
  ASSERT_EQ(dl.CreateHandle(kLibrary), 0);
  EXPECT_TRUE(TestDevice::IsLoaded(kLibrary));
  EXPECT_NE(dl.wrapperHandle, nullptr);
  EXPECT_NE(dl.createInstanceFn, nullptr);
  EXPECT_NE(dl.destroyInstanceFn, nullptr);
  EXPECT_TRUE(log.Lines().empty());

  kora::AdapterInterface* instance = dl.CreateInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(standin::Record(kLibrary).lastCreated, instance);

  dl.DestroyInstance(instance);
  EXPECT_EQ(standin::Record(kLibrary).lastDestroyed, instance);
  EXPECT_FALSE(TestDevice::IsLoaded(kLibrary));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LoaderTest, MissingLibraryLogsTheLoadersText) {
  EXPECT_EQ(dl.CreateHandle(kLibrary), 1);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].priority, kError);
  EXPECT_THAT(log.Lines()[0].text, StartsWith("CreateHandle: dlopen error "));
  EXPECT_THAT(log.Lines()[0].text, HasSubstr(kLibrary));
  EXPECT_EQ(dl.wrapperHandle, nullptr);
  EXPECT_EQ(dl.createInstanceFn, nullptr);
}

TEST_F(LoaderTest, UnloadableFileIsALoadFailure) {
  TestDevice::InstallUnloadable(kLibrary);
  EXPECT_EQ(dl.CreateHandle(kLibrary), 1);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_THAT(log.Lines()[0].text, StartsWith("CreateHandle: dlopen error "));
}

struct MissingEntryPoint {
  Variant variant;
  const char* symbol;
};

class LoaderMissingEntryPointTest : public LoaderTest,
                                    public ::testing::WithParamInterface<MissingEntryPoint> {};

TEST_P(LoaderMissingEntryPointTest, LogsTheLoadersTextAndClosesTheLibrary) {
  TestDevice::InstallLibrary(kLibrary, GetParam().variant);
  EXPECT_EQ(dl.CreateHandle(kLibrary), 1);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].priority, kError);
  EXPECT_THAT(log.Lines()[0].text, StartsWith("CreateHandle: dlsym error "));
  EXPECT_THAT(log.Lines()[0].text, HasSubstr(GetParam().symbol));
  EXPECT_FALSE(TestDevice::IsLoaded(kLibrary));
}

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, LoaderMissingEntryPointTest,
    ::testing::Values(MissingEntryPoint{Variant::kWithoutCreate, "createInstance"},
                      MissingEntryPoint{Variant::kWithoutDestroy, "destroyInstance"}));

TEST_F(LoaderTest, StaleLoaderErrorIsNotTakenForTheResultOfALoad) {
  TestDevice::InstallLibrary(kLibrary);
  dlopen("libdoes_not_exist.so", RTLD_NOW);  // leaves an error text pending
  EXPECT_EQ(dl.CreateHandle(kLibrary), 0);
  EXPECT_TRUE(log.Lines().empty());
  dl.DestroyInstance(dl.CreateInstance());
}

void IgnoreInstance(kora::AdapterInterface*) {}

TEST_F(LoaderTest, FailedCloseIsLoggedWithTheLoadersText) {
  // A library the process loaded at start-up: once its one explicit reference is
  // given back, the loader refuses another close while the object stays in place.
  void* handle = dlopen("libkora_standin_control.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(dlclose(handle), 0);
  dl.destroyInstanceFn = IgnoreInstance;
  dl.wrapperHandle = handle;

  dl.DestroyInstance(nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].priority, kError);
  EXPECT_THAT(log.Lines()[0].text, StartsWith("DestroyInstance: dlclose error "));
  EXPECT_THAT(log.Lines()[0].text, HasSubstr("not open"));
}

TEST_F(LoaderTest, NullEntryPointsMakeNoInstanceAndAreNotCalled) {
  EXPECT_EQ(dl.CreateInstance(), nullptr);
  dl.DestroyInstance(nullptr);  // no destroyInstance, no handle: nothing to do
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace kora_test
