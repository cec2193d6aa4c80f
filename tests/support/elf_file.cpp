#include "elf_file.h"

#include <elf.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kora_test {
namespace {

template <typename Ehdr, typename Phdr, typename Shdr, typename Dyn, typename Sym>
struct Layout {
  using Header = Ehdr;
  using ProgramHeader = Phdr;
  using SectionHeader = Shdr;
  using DynamicEntry = Dyn;
  using Symbol = Sym;
};
using Elf32 = Layout<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr, Elf32_Dyn, Elf32_Sym>;
using Elf64 = Layout<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr, Elf64_Dyn, Elf64_Sym>;

// The file's bytes, read as the structures of <elf.h>: both of the builds this
// reads run on little-endian machines, so the fields need no conversion.
class Bytes {
 public:
  Bytes(std::string path, std::vector<char> bytes)
      : path_(std::move(path)), bytes_(std::move(bytes)) {}

  template <typename T>
  T At(uint64_t offset) const {
    Check(offset, sizeof(T));
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }

  // The NUL-terminated text at `offset` of a string table of `size` bytes.
  std::string Text(uint64_t table, uint64_t size, uint64_t offset) const {
    Check(table, size);
    if (offset >= size) {
      Fail("a name lies outside its string table");
    }
    const char* start = bytes_.data() + table + offset;
    const void* end = std::memchr(start, '\0', size - offset);
    if (end == nullptr) {
      Fail("a name runs past its string table");
    }
    return std::string(start, static_cast<const char*>(end));
  }

  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error(path_ + ": " + why);
  }

 private:
  void Check(uint64_t offset, uint64_t size) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset) {
      Fail("a table lies outside the file");
    }
  }

  std::string path_;
  std::vector<char> bytes_;
};

template <typename L>
std::vector<typename L::SectionHeader> SectionHeaders(const Bytes& bytes,
                                                      const typename L::Header& header) {
  std::vector<typename L::SectionHeader> sections;
  for (uint64_t i = 0; i < header.e_shnum; ++i) {
    sections.push_back(
        bytes.At<typename L::SectionHeader>(header.e_shoff + i * header.e_shentsize));
  }
  return sections;
}

// The string table a section links to (sh_link).
template <typename L>
const typename L::SectionHeader& LinkedStrings(
    const Bytes& bytes, const std::vector<typename L::SectionHeader>& sections,
    const typename L::SectionHeader& section) {
  if (section.sh_link >= sections.size() || sections[section.sh_link].sh_type != SHT_STRTAB) {
    bytes.Fail("a dynamic table links to no string table");
  }
  return sections[section.sh_link];
}

template <typename L>
void ReadDynamic(const Bytes& bytes, const std::vector<typename L::SectionHeader>& sections,
                 const typename L::SectionHeader& section, ElfFile& elf) {
  const auto& strings = LinkedStrings<L>(bytes, sections, section);
  for (uint64_t offset = 0; offset + sizeof(typename L::DynamicEntry) <= section.sh_size;
       offset += sizeof(typename L::DynamicEntry)) {
    const auto entry = bytes.At<typename L::DynamicEntry>(section.sh_offset + offset);
    if (entry.d_tag == DT_NULL) {
      break;
    }
    elf.dynamic.push_back({static_cast<int64_t>(entry.d_tag), entry.d_un.d_val});
    if (entry.d_tag == DT_RUNPATH || entry.d_tag == DT_RPATH) {
      std::string text = bytes.Text(strings.sh_offset, strings.sh_size, entry.d_un.d_val);
      (entry.d_tag == DT_RUNPATH ? elf.runPath : elf.rPath) = std::move(text);
    }
  }
}

template <typename L>
void ReadUndefinedSymbols(const Bytes& bytes,
                          const std::vector<typename L::SectionHeader>& sections,
                          const typename L::SectionHeader& section, ElfFile& elf) {
  const auto& strings = LinkedStrings<L>(bytes, sections, section);
  // Entry 0 is the null symbol.
  for (uint64_t offset = sizeof(typename L::Symbol);
       offset + sizeof(typename L::Symbol) <= section.sh_size;
       offset += sizeof(typename L::Symbol)) {
    const auto symbol = bytes.At<typename L::Symbol>(section.sh_offset + offset);
    if (symbol.st_shndx == SHN_UNDEF && symbol.st_name != 0) {
      elf.undefinedSymbols.push_back(
          bytes.Text(strings.sh_offset, strings.sh_size, symbol.st_name));
    }
  }
}

template <typename L>
ElfFile ReadAs(const Bytes& bytes, unsigned char elfClass) {
  const auto header = bytes.At<typename L::Header>(0);
  if (header.e_phentsize != sizeof(typename L::ProgramHeader) ||
      (header.e_shnum != 0 && header.e_shentsize != sizeof(typename L::SectionHeader))) {
    bytes.Fail("unexpected header sizes");
  }
  ElfFile elf;
  elf.elfClass = elfClass;
  elf.machine = header.e_machine;
  for (uint64_t i = 0; i < header.e_phnum; ++i) {
    elf.programHeaderTypes.push_back(
        bytes.At<typename L::ProgramHeader>(header.e_phoff + i * header.e_phentsize).p_type);
  }
  const auto sections = SectionHeaders<L>(bytes, header);
  for (const auto& section : sections) {
    if (section.sh_type == SHT_DYNAMIC) {
      ReadDynamic<L>(bytes, sections, section, elf);
    } else if (section.sh_type == SHT_DYNSYM) {
      ReadUndefinedSymbols<L>(bytes, sections, section, elf);
    }
  }
  return elf;
}

}  // namespace

ElfFile ElfFile::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error(path + ": cannot be read");
  }
  const Bytes bytes(path, std::vector<char>(std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()));
  const auto ident = bytes.At<std::array<unsigned char, EI_NIDENT>>(0);
  if (std::memcmp(ident.data(), ELFMAG, SELFMAG) != 0) {
    bytes.Fail("not an ELF file");
  }
  if (ident[EI_DATA] != ELFDATA2LSB) {
    bytes.Fail("not a little-endian ELF file");
  }
  switch (ident[EI_CLASS]) {
    case ELFCLASS32:
      return ReadAs<Elf32>(bytes, ELFCLASS32);
    case ELFCLASS64:
      return ReadAs<Elf64>(bytes, ELFCLASS64);
    default:
      bytes.Fail("neither ELF32 nor ELF64");
  }
}

std::optional<uint64_t> ElfFile::Dynamic(int64_t tag) const {
  for (const DynamicEntry& entry : dynamic) {
    if (entry.tag == tag) {
      return entry.value;
    }
  }
  return std::nullopt;
}

std::vector<std::string> RunPathElements(const std::string& runPath) {
  std::vector<std::string> elements;
  size_t start = 0;
  for (;;) {
    const size_t end = runPath.find(':', start);
    elements.push_back(runPath.substr(start, end - start));
    if (end == std::string::npos) {
      return elements;
    }
    start = end + 1;
  }
}

}  // namespace kora_test
