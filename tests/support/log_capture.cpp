#include "log_capture.h"

#include <android/log.h>

#include <cstdio>
#include <mutex>

#include "kora/kora_text.h"

namespace kora_test {
namespace {

std::vector<LogLine>& Captured() {
  static std::vector<LogLine> lines;
  return lines;
}

// Lines may come from several threads at once; a test reads them after those
// threads have ended.
std::mutex& CaptureLock() {
  static std::mutex lock;
  return lock;
}

void Capture(const __android_logger_data* data, const char* message) {
  const std::lock_guard<std::mutex> hold(CaptureLock());
  Captured().push_back({data->priority, message, data->tag != nullptr ? data->tag : ""});
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void PrintTo(const LogLine& line, std::ostream* os) {
  *os << (line.priority == kInfo    ? "I"
          : line.priority == kError ? "E"
                                    : "?")
      << "(" << line.priority << ") [" << line.tag << "] \"" << Escaped(line.text) << "\"";
}

std::string PointerText(const void* p) {
  char text[32];
  snprintf(text, sizeof text, "%p", p);
  return text;
}

LogCapture::LogCapture() {
  Captured().clear();
  __android_log_set_logger(Capture);
}

LogCapture::~LogCapture() { __android_log_set_logger(__android_log_stderr_logger); }

const std::vector<LogLine>& LogCapture::Lines() const { return Captured(); }

std::vector<LogLine> LogCapture::Matching(const std::string& fragment) const {
  std::vector<LogLine> found;
  for (const LogLine& line : Captured()) {
    if (kora::Contains(line.text, fragment)) {
      found.push_back(line);
    }
  }
  return found;
}

void LogCapture::Clear() { Captured().clear(); }

}  // namespace kora_test
