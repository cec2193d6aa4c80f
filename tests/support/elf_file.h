#ifndef KORA_TESTS_SUPPORT_ELF_FILE_H_
#define KORA_TESTS_SUPPORT_ELF_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kora_test {

// What the dynamic loader reads of a built program or library: a little-endian ELF
// file of either class (the host's ELF64, the 32-bit ARM build's ELF32).
struct ElfFile {
  // Reads the file; throws std::runtime_error for a file that is no such ELF file
  // or whose tables lie outside it.
  static ElfFile Read(const std::string& path);

  struct DynamicEntry {
    int64_t tag;  // DT_*
    uint64_t value;
  };

  // The value of the first dynamic entry with the tag, when there is one.
  std::optional<uint64_t> Dynamic(int64_t tag) const;

  unsigned char elfClass = 0;  // ELFCLASS32 or ELFCLASS64
  uint16_t machine = 0;        // EM_*
  std::vector<DynamicEntry> dynamic;
  // The texts of DT_RUNPATH and DT_RPATH, when the file has them.
  std::optional<std::string> runPath;
  std::optional<std::string> rPath;
  std::vector<uint32_t> programHeaderTypes;  // PT_*, in file order
  // The names of the dynamic symbols that other modules must provide.
  std::vector<std::string> undefinedSymbols;
};

// The elements of a run path or of LD_LIBRARY_PATH ("a::b" holds an empty one, which
// the loader takes as the current folder).
std::vector<std::string> RunPathElements(const std::string& runPath);

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_ELF_FILE_H_
