#ifndef KORA_TESTS_SUPPORT_OUTPUT_CAPTURE_H_
#define KORA_TESTS_SUPPORT_OUTPUT_CAPTURE_H_

#include <cstdio>
#include <string>

namespace kora_test {

// Captures what the process writes to standard output or standard error (through
// the C stream and the file descriptor alike) between construction and Text().
class OutputCapture {
 public:
  explicit OutputCapture(FILE* stream);
  ~OutputCapture();
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  // Ends the capture and returns what was written.
  std::string Text();

 private:
  FILE* stream_;
  int savedFd_ = -1;
  FILE* file_ = nullptr;
  std::string text_;
};

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_OUTPUT_CAPTURE_H_
