// What a session loads from the folder its process runs in: a wrapper library there
// is loaded only when a loader path names the folder. Each case runs the session in a
// child process (session_open_child.cpp) started in a folder holding a copy of the
// TensorFlow Lite wrapper's stand-in, through the test launcher, which also runs it
// under the emulator of a cross build.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "elf_file.h"
#include "kora_test.h"

namespace kora_test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr char kWrapper[] = "libkoralite_wrapper.so";

struct ChildReport {
  int status = -1;  // as waitpid reports it
  std::string output;
  std::string folder;
  std::string loaderPath;
  int open = -1;
  std::vector<std::string> calls;
  std::vector<LogLine> log;
};

std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[++i] == 'n' ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

void Parse(ChildReport& report) {
  size_t start = 0;
  while (start < report.output.size()) {
    size_t end = report.output.find('\n', start);
    if (end == std::string::npos) {
      end = report.output.size();
    }
    const std::string line = report.output.substr(start, end - start);
    start = end + 1;
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "folder") {
      report.folder = value;
    } else if (key == "loader_path") {
      report.loaderPath = value;
    } else if (key == "open") {
      report.open = std::stoi(value);
    } else if (key == "call") {
      report.calls.push_back(value);
    } else if (key == "log") {
      const size_t textStart = value.find(' ');
      report.log.push_back(
          {std::stoi(value.substr(0, textStart)), Unescaped(value.substr(textStart + 1))});
    }
  }
}

// Runs the child in `folder` with `loaderPath` as its LD_LIBRARY_PATH (to which the
// launcher adds a loader folder of the child's own).
ChildReport RunChild(const std::string& folder, const std::string& loaderPath) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind("LD_LIBRARY_PATH=", 0) != 0) {
      environment.push_back(*entry);
    }
  }
  environment.push_back("LD_LIBRARY_PATH=" + loaderPath);
  std::vector<char*> envp;
  for (std::string& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::string launcher = KORA_TEST_LAUNCHER;
  std::string child = KORA_TEST_SESSION_OPEN_CHILD;
  char* argv[] = {launcher.data(), child.data(), nullptr};

  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    if (chdir(folder.c_str()) == 0 && dup2(pipeEnds[1], STDOUT_FILENO) >= 0) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      execve(argv[0], argv, envp.data());
    }
    _exit(127);
  }
  close(pipeEnds[1]);
  ChildReport report;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    report.output.append(buffer, static_cast<size_t>(got));
  }
  close(pipeEnds[0]);
  waitpid(pid, &report.status, 0);
  Parse(report);
  return report;
}

struct FolderCase {
  const char* name;
  bool onLoaderPath;  // whether the child's LD_LIBRARY_PATH names its current folder
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class CurrentFolderTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    fs::create_directories(folder);
    fs::copy_file(fs::path(KORA_TEST_STANDIN_DIR) / "full" / kWrapper, folder / kWrapper);
  }

  // The launcher's loader path with the folder first, or without it.
  std::string LoaderPath() const {
    const std::string inherited = getenv("LD_LIBRARY_PATH") ? getenv("LD_LIBRARY_PATH") : "";
    if (!GetParam().onLoaderPath) {
      return inherited;
    }
    return folder.string() + (inherited.empty() ? "" : ":" + inherited);
  }

  const fs::path folder = fs::canonical(TestDevice::Root()).parent_path() / "current";
};

TEST_P(CurrentFolderTest, SessionLoadsTheFoldersWrapperOnlyWhenALoaderPathNamesIt) {
  const ChildReport report = RunChild(folder.string(), LoaderPath());
  ASSERT_TRUE(WIFEXITED(report.status) && WEXITSTATUS(report.status) == 0) << report.output;
  ASSERT_EQ(report.folder, folder.string()) << report.output;
  // The child's loader path names the folder only when the case says so, and no other
  // folder that holds the wrapper; an empty element would name the current folder.
  bool named = false;
  for (const std::string& element : RunPathElements(report.loaderPath)) {
    ASSERT_FALSE(element.empty()) << report.loaderPath;
    if (fs::equivalent(element, folder)) {
      named = true;
    } else {
      ASSERT_FALSE(fs::exists(fs::path(element) / kWrapper)) << element;
    }
  }
  ASSERT_EQ(named, GetParam().onLoaderPath) << report.loaderPath;

  if (GetParam().onLoaderPath) {
    EXPECT_EQ(report.open, 0) << report.output;
    EXPECT_THAT(report.calls, Contains(std::string(kWrapper) + " createInstance"));
  } else {
    EXPECT_EQ(report.open, 1) << report.output;
    EXPECT_THAT(report.calls, IsEmpty());
    // The line of a wrapper library the loader found nowhere.
    const std::string missing = std::string(kWrapper) + ": cannot open shared object file";
    EXPECT_THAT(
        report.log,
        Contains(AllOf(Field(&LogLine::priority, kError),
                       Field(&LogLine::text, AllOf(StartsWith("CreateHandle: dlopen error "),
                                                   HasSubstr(missing))))))
        << report.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, CurrentFolderTest,
                         ::testing::Values(FolderCase{"OnlyTheCurrentFolder", false},
                                           FolderCase{"NamedOnTheLoaderPath", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
