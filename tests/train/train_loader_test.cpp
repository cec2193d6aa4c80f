// The loader record's training half: loading the training wrapper library and
// resolving its two entry points, which never unloads the library again.

#include <dlfcn.h>

#include "kora/kora_dl_interface.h"
#include "train_fixture.h"

namespace kora_test {
namespace {

using standin::kTrainLibrary;

kora::AdapterTrainInterface* NoInstance() { return nullptr; }
void IgnoreInstance(kora::AdapterTrainInterface*) {}

class TrainLoaderTest : public TrainTest {
 protected:
  // The braces start the handles and function pointers at null, which the checks for untouched
  // fields rely on.
  kora::KoraDlInterface dl{};
};

TEST_F(TrainLoaderTest, LoadsTheLibraryAndResolvesBothEntryPointsSilently) {
  TestDevice::InstallLibrary(kTrainLibrary);
  ASSERT_EQ(dl.CreateTrainHandle(kTrainLibrary), 0);
  EXPECT_TRUE(TrainLibraryLoaded());
  EXPECT_NE(dl.trainHandle, nullptr);
  EXPECT_NE(dl.createTrainInstanceFn, nullptr);
  EXPECT_NE(dl.destroyTrainInstanceFn, nullptr);
  // The inference half is not touched.
  EXPECT_EQ(dl.createInstanceFn, nullptr);
  EXPECT_EQ(dl.destroyInstanceFn, nullptr);
  EXPECT_EQ(dl.wrapperHandle, nullptr);

  kora::AdapterTrainInterface* instance = dl.CreateTrainInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(record().lastCreated, instance);

  dl.DestroyTrainInstance(instance);
  EXPECT_EQ(record().instancesDestroyed, 1);
  EXPECT_EQ(record().lastDestroyed, instance);
  // Giving the instance back does not drop the reference that CreateTrainHandle took on the
  // library.
  EXPECT_TRUE(TrainLibraryLoaded());
  EXPECT_THAT(standin::Calls(),
              ::testing::ElementsAre(Call("createTrainInstance"), Call("destroyTrainInstance")));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TrainLoaderTest, MissingLibraryFailsWithoutALineAndKeepsTheEntryPoints) {
  // Non-null placeholders tell a pointer left alone from one reset to null; a failed open must
  // return before it writes either.
  dl.createTrainInstanceFn = NoInstance;
  dl.destroyTrainInstanceFn = IgnoreInstance;
  EXPECT_EQ(dl.CreateTrainHandle(kTrainLibrary), 1);
  EXPECT_EQ(dl.trainHandle, nullptr);
  EXPECT_EQ(dl.createTrainInstanceFn, &NoInstance);
  EXPECT_EQ(dl.destroyTrainInstanceFn, &IgnoreInstance);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TrainLoaderTest, UnloadableFileFailsWithoutALine) {
  TestDevice::InstallUnloadable(kTrainLibrary);
  EXPECT_EQ(dl.CreateTrainHandle(kTrainLibrary), 1);
  EXPECT_EQ(dl.trainHandle, nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

struct MissingTrainEntryPoint {
  const char* name;
  Variant variant;
  bool createResolved;
};

class TrainLoaderMissingEntryPointTest
    : public TrainLoaderTest,
      public ::testing::WithParamInterface<MissingTrainEntryPoint> {};

// A failed load can leave a half-filled record. Without the create symbol both pointers end up
// null; without the destroy symbol the create pointer is already stored. The handle is kept in
// both cases, so a non-null handle does not prove that the load succeeded.
TEST_P(TrainLoaderMissingEntryPointTest, FailsWithoutALineAndLeavesTheLibraryLoaded) {
  TestDevice::InstallLibrary(kTrainLibrary, GetParam().variant);
  EXPECT_EQ(dl.CreateTrainHandle(kTrainLibrary), 1);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(TrainLibraryLoaded());
  EXPECT_NE(dl.trainHandle, nullptr);
  EXPECT_EQ(dl.createTrainInstanceFn != nullptr, GetParam().createResolved);
  EXPECT_EQ(dl.destroyTrainInstanceFn, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, TrainLoaderMissingEntryPointTest,
    ::testing::Values(MissingTrainEntryPoint{"WithoutCreate", Variant::kWithoutCreate, false},
                      MissingTrainEntryPoint{"WithoutDestroy", Variant::kWithoutDestroy, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainLoaderTest, EachLoadTakesOneMoreReferenceToTheLibrary) {
  TestDevice::InstallLibrary(kTrainLibrary);
  ASSERT_EQ(dl.CreateTrainHandle(kTrainLibrary), 0);
  ASSERT_EQ(dl.CreateTrainHandle(kTrainLibrary), 0);
  // dlopen counts references and returns the same handle for a library already open, so this one
  // value can be closed twice.
  void* handle = dl.trainHandle;
  // Giving back one of the two references leaves the library in place; only the
  // second one unloads it.
  ASSERT_EQ(dlclose(handle), 0);
  EXPECT_TRUE(TrainLibraryLoaded());
  ASSERT_EQ(dlclose(handle), 0);
  EXPECT_FALSE(TrainLibraryLoaded());
}

TEST_F(TrainLoaderTest, StaleLoaderErrorIsNotTakenForTheResultOfALoad) {
  TestDevice::InstallLibrary(kTrainLibrary);
  dlopen("libdoes_not_exist.so", RTLD_NOW);  // leaves an error text pending
  // dlerror keeps its text until it is read, so a loader that judges symbol lookup by dlerror has
  // to clear the old text first or this load would return 1.
  EXPECT_EQ(dl.CreateTrainHandle(kTrainLibrary), 0);
}

TEST_F(TrainLoaderTest, NullEntryPointsMakeNoInstanceAndAreNotCalled) {
  EXPECT_EQ(dl.CreateTrainInstance(), nullptr);
  dl.DestroyTrainInstance(nullptr);  // no destroyTrainInstance: nothing to do
  EXPECT_TRUE(standin::Calls().empty());
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace kora_test
