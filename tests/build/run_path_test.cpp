// The run paths of what the build makes, read from the ELF files. The loader takes
// an empty or relative element as the current folder (or a folder below it), so a
// process started in a folder that someone else can write would load their files
// for the library's dependencies and for every library it opens by bare name.

#include <elf.h>

#include <string>

#include "elf_file.h"
#include "kora_test.h"

namespace kora_test {
namespace {

using ::testing::AnyOf;
using ::testing::Each;
using ::testing::StartsWith;

struct BuiltFile {
  const char* name;
  std::string path;
  // Whether it links a library outside the loader's default folders (this library's
  // folder, the stand-ins', /usr/lib/<triplet>/android), and so needs a run path.
  bool needsRunPath;
};

void PrintTo(const BuiltFile& c, std::ostream* os) { *os << c.name; }

class RunPathTest : public ::testing::TestWithParam<BuiltFile> {};

TEST_P(RunPathTest, NamesOnlyAbsoluteFolders) {
  const ElfFile elf = ElfFile::Read(GetParam().path);
  ASSERT_EQ(elf.elfClass, sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32);
  ASSERT_TRUE(elf.Dynamic(DT_NEEDED).has_value()) << "no dynamic section read";
  if (GetParam().needsRunPath) {
    ASSERT_TRUE(elf.runPath.has_value() || elf.rPath.has_value()) << GetParam().path;
  }
  for (const auto* runPath : {&elf.runPath, &elf.rPath}) {
    if (runPath->has_value()) {
      EXPECT_THAT(RunPathElements(**runPath), Each(AnyOf(StartsWith("/"), StartsWith("$ORIGIN"))))
          << GetParam().path << " has the run path \"" << **runPath << "\"";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunPathTest,
    ::testing::Values(
        BuiltFile{"Library", KORA_TEST_LIBRARY_PATH, true},
        BuiltFile{"StandinControl", KORA_TEST_STANDIN_DIR "/libkora_standin_control.so", false},
        BuiltFile{"StandinWrapper", KORA_TEST_STANDIN_DIR "/full/libkoralite_wrapper.so", true},
        BuiltFile{"SessionOpenChild", KORA_TEST_SESSION_OPEN_CHILD, true},
        BuiltFile{"TestProgram", "/proc/self/exe", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
