#ifndef KORA_TESTS_SUPPORT_LOG_CAPTURE_H_
#define KORA_TESTS_SUPPORT_LOG_CAPTURE_H_

#include <ostream>
#include <string>
#include <vector>

namespace kora_test {

inline constexpr int kInfo = 4;
inline constexpr int kError = 6;

struct LogLine {
  int priority;
  std::string text;
  std::string tag = "kora_api::V2";

  bool operator==(const LogLine& other) const {
    return priority == other.priority && text == other.text && tag == other.tag;
  }
};

inline LogLine Info(std::string text) { return {kInfo, std::move(text)}; }
inline LogLine Error(std::string text) { return {kError, std::move(text)}; }

void PrintTo(const LogLine& line, std::ostream* os);

// A pointer as the library's lines print it (printf's %p).
std::string PointerText(const void* p);

// Captures every line written to the Android log while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const;
  // The lines whose text contains `fragment`.
  std::vector<LogLine> Matching(const std::string& fragment) const;
  void Clear();
};

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_LOG_CAPTURE_H_
