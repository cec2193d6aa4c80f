// The whole-file reader and fsize.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "dirty_memory.h"
#include "kora/kora_file_utils.h"
#include "kora_test.h"
#include "output_capture.h"

namespace kora_test {
namespace {

struct ReadResult {
  unsigned char* buffer;
  uint32_t length;
  std::string output;
};

ReadResult Read(std::string path, unsigned char* initialBuffer = nullptr,
                uint32_t initialLength = 0) {
  ReadResult result{initialBuffer, initialLength, ""};
  OutputCapture out(stdout);
  read_from_file(path.data(), result.buffer, &result.length);
  result.output = out.Text();
  return result;
}

TEST(ReadFromFile, ReadsTheWholeFileIntoAZeroTerminatedBuffer) {
  const std::string contents("model\0bytes", 11);
  ReadResult read = Read(WriteScratchFile("model.bin", contents));
  ASSERT_NE(read.buffer, nullptr);
  EXPECT_EQ(read.length, 11u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(read.buffer), read.length), contents);
  EXPECT_EQ(read.buffer[11], 0);
  EXPECT_TRUE(read.output.empty());
  free(read.buffer);
}

TEST(ReadFromFile, EmptyFileGivesAOneByteZeroBuffer) {
  ReadResult read = Read(WriteScratchFile("empty.bin", ""), nullptr, 99);
  ASSERT_NE(read.buffer, nullptr);
  EXPECT_EQ(read.buffer[0], 0);
  EXPECT_EQ(read.length, 0u);
  free(read.buffer);
}

TEST(ReadFromFile, MissingFilePrintsOneLineAndLeavesBothResultsAlone) {
  unsigned char sentinel = 7;
  const std::string path = ScratchPath("absent.bin");
  ReadResult read = Read(path, &sentinel, 42);
  EXPECT_EQ(read.buffer, &sentinel);
  EXPECT_EQ(read.length, 42u);
  EXPECT_EQ(read.output, "unable to read file " + path + "\n");
}

// Paths that open but are no regular file: refused before anything is sized or
// allocated, with the line of a file that cannot be read.
enum class NotAFile { kFolder, kDevice, kFifo, kPipe };

struct NotAFileCase {
  const char* name;
  NotAFile kind;
};

class NotARegularFileTest : public ::testing::TestWithParam<NotAFileCase> {
 protected:
  void TearDown() override {
    for (const int descriptor : pipe_) {
      if (descriptor >= 0) {
        close(descriptor);
      }
    }
  }

  // Makes the path of the case's kind; every step of it must succeed.
  void Make(NotAFile kind, std::string* path) {
    switch (kind) {
      case NotAFile::kFolder:
        *path = ScratchPath("models.d");
        ASSERT_EQ(mkdir(path->c_str(), 0755), 0) << strerror(errno);
        return;
      case NotAFile::kDevice:  // endless: sized by a seek, it would read as empty
        *path = "/dev/zero";
        return;
      case NotAFile::kFifo:  // nobody writes it: opening it could wait for a writer
        *path = ScratchPath("model.fifo");
        ASSERT_EQ(mkfifo(path->c_str(), 0600), 0) << strerror(errno);
        return;
      case NotAFile::kPipe:  // reached by its /proc/self/fd path, refusing every seek
        ASSERT_EQ(pipe(pipe_), 0) << strerror(errno);
        ASSERT_EQ(write(pipe_[1], "data", 4), 4) << strerror(errno);
        *path = "/proc/self/fd/" + std::to_string(pipe_[0]);
        return;
    }
  }

 private:
  int pipe_[2] = {-1, -1};
};

TEST_P(NotARegularFileTest, IsRefusedLikeAFileThatCannotBeRead) {
  std::string path;
  ASSERT_NO_FATAL_FAILURE(Make(GetParam().kind, &path));
  unsigned char sentinel = 7;
  ReadResult read = Read(path, &sentinel, 42);
  EXPECT_EQ(read.buffer, &sentinel);
  EXPECT_EQ(read.length, 42u);
  EXPECT_EQ(read.output, "unable to read file " + path + "\n");
}

INSTANTIATE_TEST_SUITE_P(Paths, NotARegularFileTest,
                         ::testing::Values(NotAFileCase{"Folder", NotAFile::kFolder},
                                           NotAFileCase{"Device", NotAFile::kDevice},
                                           NotAFileCase{"Fifo", NotAFile::kFifo},
                                           NotAFileCase{"Pipe", NotAFile::kPipe}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another thread keeps swapping a regular file and a FIFO under one path. Each read
// gets either the file or the refusal, and never waits for a writer that will not
// come: what was opened is what is examined. The reads go on until the path has
// been swapped many times while they ran. A read that does wait is freed by opening
// the FIFO for writing, and fails the test.
TEST(ReadFromFile, PathSwappedWithAFifoNeverBlocks) {
  const std::string path = WriteScratchFile("model.bin", "weights");
  const std::string other = ScratchPath("model.fifo");
  ASSERT_EQ(mkfifo(other.c_str(), 0600), 0) << strerror(errno);
  ASSERT_EQ(renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE), 0)
      << strerror(errno);

  OutputCapture out(stdout);  // the refusals' lines
  constexpr int kReads = 2000;
  constexpr long kSwaps = 20000;
  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    while (!stop.load()) {
      if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0) {
        ++swaps;
      }
    }
  });
  std::atomic<bool> finished{false};
  int reads = 0;
  int refused = 0;
  int wrong = 0;
  std::thread reader([&] {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    for (; reads < kReads || swaps.load() < kSwaps; ++reads) {
      unsigned char* buffer = nullptr;
      uint32_t length = 0;
      read_from_file(name.data(), buffer, &length);
      if (buffer == nullptr) {
        ++refused;
      } else if (std::string(reinterpret_cast<char*>(buffer), length) != "weights") {
        ++wrong;
      }
      free(buffer);
    }
    finished = true;
  });

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!finished.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool neverWaited = finished.load();
  stop = true;
  swapper.join();
  while (!finished.load()) {
    // Frees a reader that waits in the open of whichever name holds the FIFO now.
    for (const std::string& name : {path, other}) {
      const int writer = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) {
        close(writer);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  reader.join();
  out.Text();

  ASSERT_TRUE(neverWaited) << "a read waited on the FIFO, after " << reads << " reads";
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(refused, 0) << "the reads never met the FIFO";
  EXPECT_LT(refused, reads) << "the reads never met the file";
}

TEST(ReadFromFile, LinkToARegularFileIsRead) {
  const std::string target = WriteScratchFile("model.bin", "weights");
  const std::string link = ScratchPath("model.link");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ReadResult read = Read(link);
  ASSERT_NE(read.buffer, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(read.buffer), read.length), "weights");
  EXPECT_TRUE(read.output.empty());
  free(read.buffer);
}

TEST(ReadFromFile, ShortReadReportsLengthZeroAndKeepsTheBuffer) {
  // sysfs attributes announce a page but hold a few bytes.
  const char* path = "/sys/devices/system/cpu/online";
  if (access(path, R_OK) != 0) {
    GTEST_SKIP() << "no sysfs here";
  }
  ReadResult read = Read(path, nullptr, 5);
  EXPECT_EQ(read.output, std::string("fread error ") + path + "\n");
  EXPECT_NE(read.buffer, nullptr);
  EXPECT_EQ(read.length, 0u);
  free(read.buffer);
}

TEST(ReadFromFile, ShortReadLeavesWhatWasReadFollowedByZeros) {
  const char* path = "/sys/devices/system/cpu/online";
  if (access(path, R_OK) != 0) {
    GTEST_SKIP() << "no sysfs here";
  }
  FILE* file = fopen(path, "rb");
  ASSERT_NE(file, nullptr);
  const long announced = fsize(file);
  fclose(file);
  std::ifstream in(path, std::ios::binary);
  const std::string contents((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  ASSERT_GT(announced, static_cast<long>(contents.size()));

  unsigned char* buffer = nullptr;
  uint32_t length = 5;
  OutputCapture out(stdout);
  LeaveDirtyMemory(static_cast<size_t>(announced) + 1);
  read_from_file(const_cast<char*>(path), buffer, &length);
  EXPECT_EQ(out.Text(), std::string("fread error ") + path + "\n");
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(length, 0u);
  std::string expected = contents;
  expected.resize(static_cast<size_t>(announced) + 1, '\0');
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), expected.size()), expected);
  free(buffer);
}

TEST(Fsize, ReportsTheSizeAndLeavesThePositionWhereItWas) {
  FILE* file = fopen(WriteScratchFile("sized.bin", "0123456789").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(fseek(file, 3, SEEK_SET), 0);
  EXPECT_EQ(fsize(file), 10);
  EXPECT_EQ(ftell(file), 3);
  fclose(file);
}

TEST(Fsize, UnseekableStreamPrintsTheSeekErrorAndGivesZero) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE* stream = fdopen(fds[0], "rb");
  OutputCapture out(stdout);
  EXPECT_EQ(fsize(stream), 0);
  EXPECT_EQ(out.Text(), "fseek error \n");
  fclose(stream);
  close(fds[1]);
}

}  // namespace
}  // namespace kora_test
