// The whole-file reader and fsize.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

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
struct NotAFileCase {
  const char* name;
  std::string (*path)();
};

class NotARegularFileTest : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(NotARegularFileTest, IsRefusedLikeAFileThatCannotBeRead) {
  unsigned char sentinel = 7;
  const std::string path = GetParam().path();
  ReadResult read = Read(path, &sentinel, 42);
  EXPECT_EQ(read.buffer, &sentinel);
  EXPECT_EQ(read.length, 42u);
  EXPECT_EQ(read.output, "unable to read file " + path + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NotARegularFileTest,
    ::testing::Values(
        NotAFileCase{"Folder",
                     [] {
                       const std::string folder = ScratchPath("models.d");
                       mkdir(folder.c_str(), 0755);
                       return folder;
                     }},
        // Endless: sized by a seek, it would read as empty.
        NotAFileCase{"Device", [] { return std::string("/dev/zero"); }},
        // Nobody writes it: opening it would wait for a writer.
        NotAFileCase{"Fifo",
                     [] {
                       const std::string fifo = ScratchPath("model.fifo");
                       mkfifo(fifo.c_str(), 0600);
                       return fifo;
                     }},
        // A pipe reached by its /proc/self/fd path, which refuses every seek.
        NotAFileCase{"Pipe",
                     [] {
                       int fds[2];
                       if (pipe(fds) != 0 || write(fds[1], "data", 4) != 4) {
                         return std::string("no pipe");
                       }
                       return "/proc/self/fd/" + std::to_string(fds[0]);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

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
