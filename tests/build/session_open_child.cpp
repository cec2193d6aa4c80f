// The child process of current_folder_test.cpp: opens a TensorFlow Lite session on
// the CPU from the folder it was started in, closes and destroys it, and writes to
// standard output what it saw, one item a line:
//   folder <current folder>
//   loader_path <LD_LIBRARY_PATH>
//   open <what Open returned>
//   call <a call a stand-in wrapper library received>
//   log <priority> <text, with backslashes and line feeds escaped as \\ and \n>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kora/kora_session.h"
#include "log_capture.h"
#include "standin_control.h"

namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int main() {
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) {
    perror("getcwd");
    return 1;
  }
  const char* loaderPath = getenv("LD_LIBRARY_PATH");

  int opened;
  {
    const kora_test::LogCapture log;
    auto* session = static_cast<kora::KoraSessionV2*>(CreateKoraSession());
    kora::KoraOptionsV2 options;
    options.modelType = kora::ModelType::TENSORFLOWLITE;
    options.computeUnit = kora::ComputeUnit::CPU;
    options.execType = kora::ExecType::FLOAT32;
    opened = session->Open(options);
    if (opened == 0) {
      session->Close();
    }
    DestroyKoraSession(session);

    printf("folder %s\n", folder);
    printf("loader_path %s\n", loaderPath != nullptr ? loaderPath : "");
    printf("open %d\n", opened);
    for (const std::string& call : kora_test::standin::Calls()) {
      printf("call %s\n", call.c_str());
    }
    for (const kora_test::LogLine& line : log.Lines()) {
      printf("log %d %s\n", line.priority, Escaped(line.text).c_str());
    }
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
