#ifndef KORA_TESTS_SUPPORT_OPEN_FILES_H_
#define KORA_TESTS_SUPPORT_OPEN_FILES_H_

#include <filesystem>

namespace kora_test {

// How many file descriptors the process holds open right now; compare the counts
// before and after a call to see that it closed every file it opened.
inline int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_OPEN_FILES_H_
