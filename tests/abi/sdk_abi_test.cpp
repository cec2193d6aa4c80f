// The SDK's application interface: the slot order of KoraSessionInterface, and the
// wrapper session's inline members and virtual table as the library exports them.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "kora_sdk/kora_wrapper_session.h"
#include "vtable_slot.h"

namespace kora_test {
namespace {

using kora_sdk::ExecutionOptions;
using kora_sdk::KoraModel;
using kora_sdk::KoraSessionInterface;

TEST(SdkAbi, SessionInterfaceSlotsFollowDeclarationOrder) {
  // Slots 0 and 1: complete and deleting destructor.
  EXPECT_EQ(VtableSlot(static_cast<int (KoraSessionInterface::*)(KoraModel&, ExecutionOptions&)>(
                &KoraSessionInterface::Open)),
            2);
  EXPECT_EQ(VtableSlot(static_cast<int (KoraSessionInterface::*)(
                           std::string, std::string, const std::vector<uint8_t>&, uint8_t*,
                           uint32_t, char*, uint32_t)>(&KoraSessionInterface::Open)),
            3);
  EXPECT_EQ(VtableSlot(&KoraSessionInterface::Execute), 4);
  EXPECT_EQ(VtableSlot(&KoraSessionInterface::Close), 5);
  EXPECT_EQ(VtableSlot(&KoraSessionInterface::GetModelInputShape), 6);
}

class LibraryExports : public ::testing::Test {
 protected:
  void SetUp() override {
    library = dlopen(KORA_TEST_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override { dlclose(library); }
  void* Symbol(const char* name) { return dlsym(library, name); }

  void* library = nullptr;
};

TEST_F(LibraryExports, WrapperSessionMembersTableAndTypeInfoAreExported) {
  for (const char* name : {
           "_ZTVN8kora_sdk18KoraWrapperSessionE",  // vtable
           "_ZTIN8kora_sdk18KoraWrapperSessionE",  // typeinfo
           "_ZTIN8kora_sdk20KoraSessionInterfaceE",
           "_ZN8kora_sdk18KoraWrapperSessionD0Ev",
           "_ZN8kora_sdk18KoraWrapperSession4OpenERNS_9KoraModelERNS_16ExecutionOptionsE",
           "_ZN8kora_sdk18KoraWrapperSession4OpenENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIc"
           "EEES6_RKSt6vectorIhSaIhEEPhjPcj",
           "_ZN8kora_sdk18KoraWrapperSession5CloseEv",
           "_ZN8kora_sdk18KoraWrapperSession17setKoraSessionPtrERNS_14VeltrixSessionE",
           "_ZN8kora_sdk18KoraWrapperSession10SetOptionsERN4kora13KoraOptionsV2ERNS_"
           "9KoraModelERNS_16ExecutionOptionsE",
           "_ZN8kora_sdk17CreateKoraSessionEPPNS_20KoraSessionInterfaceE",
           "_ZN8kora_sdk18DestroyKoraSessionEPNS_20KoraSessionInterfaceE",
           "_ZN8kora_sdk10InitializeENS_11ModelFWTypeERNS_14VeltrixSessionE",
           "_ZN8kora_sdk22koraModelNeuralSessionE",
       }) {
    EXPECT_NE(Symbol(name), nullptr) << name;
  }
  // The complete-object destructor: GCC exports it as such, Clang as the base-object
  // destructor it is an alias of.
  EXPECT_TRUE(Symbol("_ZN8kora_sdk18KoraWrapperSessionD1Ev") != nullptr ||
              Symbol("_ZN8kora_sdk18KoraWrapperSessionD2Ev") != nullptr);
}

TEST(WrapperSessionTable, SessionsAreMadeWithTheExportedVirtualTable) {
  // Code that includes the header may hold its own weak copy of the table (this
  // test's does); the loader then binds the library to one copy for the process.
  KoraSessionInterface* session = nullptr;
  ASSERT_EQ(kora_sdk::CreateKoraSession(&session), 0);
  void* const* table = *reinterpret_cast<void* const* const*>(session);
  auto* bound =
      static_cast<void* const*>(dlsym(RTLD_DEFAULT, "_ZTVN8kora_sdk18KoraWrapperSessionE"));
  ASSERT_NE(bound, nullptr);
  // The object points past the offset-to-top and typeinfo words of the table.
  EXPECT_EQ(table, bound + 2);
  EXPECT_EQ(table[5], dlsym(RTLD_DEFAULT, "_ZN8kora_sdk18KoraWrapperSession5CloseEv"));
  EXPECT_EQ(kora_sdk::DestroyKoraSession(session), 0);
}

}  // namespace
}  // namespace kora_test
