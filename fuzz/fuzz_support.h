#ifndef KORA_FUZZ_FUZZ_SUPPORT_H_
#define KORA_FUZZ_FUZZ_SUPPORT_H_

// What the fuzz targets share: a quiet log, a scratch file for the roads that read
// files, and checks of what the library promises, whose failure is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kora_fuzz {

// Sends the library's log lines nowhere. Each line is still formatted and read whole.
void QuietLog();

// A file of this fuzz process in $TMPDIR (or /tmp), removed when the process ends.
// Write replaces its content and returns its path.
class ScratchFile {
 public:
  explicit ScratchFile(const char* name);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Write(const uint8_t* data, size_t size);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Reports the broken promise and aborts, which libFuzzer records as a crash.
[[noreturn]] void Broken(const char* promise, const char* file, int line);

}  // namespace kora_fuzz

#define KORA_FUZZ_CHECK(promise) \
  ((promise) ? static_cast<void>(0) : ::kora_fuzz::Broken(#promise, __FILE__, __LINE__))

#endif  // KORA_FUZZ_FUZZ_SUPPORT_H_
