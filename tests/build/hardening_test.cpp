// The hardening of the built library, read from its ELF file: what Android's build,
// its NDK and Debian's package builds give every library.

#include <elf.h>

#include "elf_file.h"
#include "kora_test.h"

namespace kora_test {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::StartsWith;

class HardeningTest : public ::testing::Test {
 protected:
  const ElfFile library = ElfFile::Read(KORA_TEST_LIBRARY_PATH);
};

// -z now: every relocation is resolved at load, so that RELRO can cover them all.
TEST_F(HardeningTest, LibraryBindsEverySymbolAtLoad) {
  const uint64_t flags = library.Dynamic(DT_FLAGS).value_or(0);
  const uint64_t flags1 = library.Dynamic(DT_FLAGS_1).value_or(0);
  EXPECT_TRUE((flags & DF_BIND_NOW) != 0 || (flags1 & DF_1_NOW) != 0)
      << "DT_FLAGS " << flags << ", DT_FLAGS_1 " << flags1;
}

// -z relro: the segment the loader makes read-only after the relocations.
TEST_F(HardeningTest, LibraryHasARelroSegment) {
  EXPECT_THAT(library.programHeaderTypes, Contains(static_cast<uint32_t>(PT_GNU_RELRO)));
}

// -fstack-protector-strong: a smashed canary ends the process through this call.
TEST_F(HardeningTest, LibraryImportsTheStackProtectorsFailure) {
  EXPECT_THAT(library.undefinedSymbols, Contains(std::string("__stack_chk_fail")));
}

// -D_FORTIFY_SOURCE=2: calls whose buffer sizes the compiler knows go to the
// checking variants (__memcpy_chk, __snprintf_chk, ...).
TEST_F(HardeningTest, LibraryCallsFortifiedFunctions) {
  if (!KORA_TEST_FORTIFIED) {
    GTEST_SKIP() << "FORTIFY is left out of unoptimised and sanitizer builds";
  }
  EXPECT_THAT(library.undefinedSymbols, Contains(AllOf(StartsWith("__"), EndsWith("_chk"))));
}

}  // namespace
}  // namespace kora_test
