/*
 * Gives the fuzz targets a scratch file and a way to fail: the constructor reserves a unique name,
 * Write refills that file, and a failed write ends in Broken, as a failed check does.
 */
#include "fuzz_support.h"

#include <android/log.h>
#include <sanitizer/common_interface_defs.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kora_fuzz {
namespace {

void Discard(const __android_logger_data*, const char* message) {
  // The volatile store keeps strlen from being optimized away, so a sanitizer can catch an
  // unterminated message.
  volatile size_t length = strlen(message);
  (void)length;
}

}  // namespace

void QuietLog() { __android_log_set_logger(Discard); }

ScratchFile::ScratchFile(const char* name) {
  const char* folder = getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                        "/kora-fuzz-" + name + ".XXXXXX";
  // mkstemp replaces the six X's in place, so pattern now holds the real name.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    throw std::runtime_error("cannot create a scratch file from " + pattern);
  }
  close(fd);
  path_ = pattern;
}

ScratchFile::~ScratchFile() { unlink(path_.c_str()); }

const std::string& ScratchFile::Write(const uint8_t* data, size_t size) {
  FILE* file = fopen(path_.c_str(), "wb");
  // Size 0 leaves an empty file; fclose is checked because buffered bytes may fail only when
  // flushed.
  if (file == nullptr || (size > 0 && fwrite(data, 1, size, file) != size) || fclose(file) != 0) {
    Broken("the scratch file takes the input", __FILE__, __LINE__);
  }
  return path_;
}

// Through the sanitizers' report stream: libFuzzer closes the process's standard
// error (-close_fd_mask) and keeps that stream.
void Broken(const char* promise, const char* file, int line) {
  char report[512];
  // A longer report is cut to 511 characters.
  snprintf(report, sizeof report, "%s:%d: broken promise: %s", file, line, promise);
  __sanitizer_report_error_summary(report);
  abort();
}

}  // namespace kora_fuzz
