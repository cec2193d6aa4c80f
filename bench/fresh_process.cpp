#include "fresh_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

extern char** environ;

namespace kora_bench {
namespace {

constexpr char kTaskFlag[] = "--kora_bench_child=";
constexpr char kAnswerMark[] = "kora_bench_answer";

std::map<std::string, ChildTask>& Tasks() {
  static std::map<std::string, ChildTask> tasks;
  return tasks;
}

std::string ThisProgram() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    return {};
  }
  path[length] = '\0';
  return path;
}

// The parent's environment, with immediate binding, and the model checker's folder
// ahead on the loader's path when asked.
std::vector<std::string> ChildEnvironment(Loader loader) {
  std::vector<std::string> environment;
  const std::string loaderPath = "LD_LIBRARY_PATH=";
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("LD_BIND_NOW=", 0) == 0 ||
        (loader == Loader::kModelChecker && text.rfind(loaderPath, 0) == 0)) {
      continue;
    }
    environment.push_back(text);
  }
  environment.push_back("LD_BIND_NOW=1");
  if (loader == Loader::kModelChecker) {
    const char* path = getenv("LD_LIBRARY_PATH");
    environment.push_back(loaderPath + KORA_BENCH_MODEL_CHECKER_DIR +
                          (path != nullptr && *path != '\0' ? std::string(":") + path : ""));
  }
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

Answer Failure(const std::string& error) {
  Answer answer;
  answer.error = error;
  return answer;
}

// The answer line among what the child printed.
Answer ParseAnswer(const std::string& output) {
  std::istringstream lines(output);
  std::string line;
  std::string answerLine;
  while (std::getline(lines, line)) {
    if (line.rfind(kAnswerMark, 0) == 0) {
      answerLine = line;
    }
  }
  std::istringstream words(answerLine);
  std::string mark;
  std::string status;
  words >> mark >> status;
  if (status == "ok") {
    Answer answer;
    double value = 0;
    while (words >> value) {
      answer.values.push_back(value);
    }
    return answer;
  }
  if (status == "error") {
    std::string why;
    std::getline(words, why);
    return Failure(why.empty() ? "the task failed" : why.substr(1));
  }
  return Failure("the child process gave no answer");
}

}  // namespace

void RegisterChildTask(const std::string& name, ChildTask task) {
  Tasks()[name] = std::move(task);
}

std::optional<int> RunChildTaskIfAsked(int argc, char** argv) {
  if (argc < 2 || std::strncmp(argv[1], kTaskFlag, sizeof kTaskFlag - 1) != 0) {
    return std::nullopt;
  }
  const std::string name = argv[1] + sizeof kTaskFlag - 1;
  const auto task = Tasks().find(name);
  Answer answer = task == Tasks().end()
                      ? Failure("no task " + name)
                      : task->second(std::vector<std::string>(argv + 2, argv + argc));
  std::fflush(stdout);
  if (!answer.error.empty()) {
    std::printf("\n%s error %s\n", kAnswerMark, answer.error.c_str());
    return 1;
  }
  std::printf("\n%s ok", kAnswerMark);
  for (const double value : answer.values) {
    std::printf(" %.17g", value);
  }
  std::printf("\n");
  return 0;
}

Answer RunInFreshProcess(const std::string& task, const std::vector<std::string>& arguments,
                         Loader loader) {
  std::vector<std::string> command{ThisProgram(), kTaskFlag + task};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = ChildEnvironment(loader);
  std::vector<char*> argv = Pointers(command);
  std::vector<char*> envp = Pointers(environment);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    return Failure(std::string("pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return Failure(std::string("posix_spawn: ") + std::strerror(spawned));
  }

  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  Answer answer = ParseAnswer(output);
  if (answer.error.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    return Failure("the child process ended with status " + std::to_string(status));
  }
  return answer;
}

}  // namespace kora_bench
