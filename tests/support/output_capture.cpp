#include "output_capture.h"

#include <unistd.h>

namespace kora_test {

OutputCapture::OutputCapture(FILE* stream) : stream_(stream) {
  fflush(stream_);
  file_ = tmpfile();
  savedFd_ = dup(fileno(stream_));
  dup2(fileno(file_), fileno(stream_));
}

OutputCapture::~OutputCapture() { Text(); }

std::string OutputCapture::Text() {
  if (file_ == nullptr) {
    return text_;
  }
  fflush(stream_);
  dup2(savedFd_, fileno(stream_));
  close(savedFd_);
  rewind(file_);
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file_)) > 0) {
    text_.append(chunk, n);
  }
  fclose(file_);
  file_ = nullptr;
  return text_;
}

}  // namespace kora_test
