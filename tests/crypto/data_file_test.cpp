// The length-prefixed data file (write_data_to_file, read_data_from_file) and the
// whole-buffer writer (write_to_file).

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kora/kora_file_utils.h"
#include "kora_test.h"
#include "model_crypto.h"
#include "open_files.h"
#include "output_capture.h"

namespace kora_test {
namespace {

constexpr uint8_t kUntouched = 0xA5;
// Bytes behind the capacity that the caller's buffer really has, to see that a read
// stops at the capacity.
constexpr size_t kGuard = 16;

std::vector<uint8_t> Prefix(uint32_t length) {
  std::vector<uint8_t> prefix(sizeof length);
  memcpy(prefix.data(), &length, sizeof length);  // the processor's byte order
  return prefix;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> head, const std::vector<uint8_t>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  return bytes;
}

std::string WriteScratch(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = ScratchPath(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

bool AllUntouched(const std::vector<uint8_t>& bytes, size_t from) {
  for (size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] != kUntouched) {
      return false;
    }
  }
  return true;
}

// The two forms of the reader: with the buffer's capacity, and trusting the caller.
enum class Form { kBounded, kTrusting };

std::string FormName(const ::testing::TestParamInfo<Form>& info) {
  return info.param == Form::kBounded ? "Bounded" : "Trusting";
}

struct ReadResult {
  std::vector<uint8_t> buffer;  // capacity bytes and the guard behind them
  uint32_t length;
  std::string output;
  int leakedDescriptors;
};

constexpr uint32_t kNoLength = 0xDEADBEEF;

// Reads `path` into a buffer of `capacity` bytes (plus the guard) through one form;
// `withBuffer`/`withLength` false pass null for that argument.
ReadResult Read(Form form, std::string path, uint32_t capacity, bool withBuffer = true,
                bool withLength = true) {
  ReadResult result{std::vector<uint8_t>(capacity + kGuard, kUntouched), kNoLength, "", 0};
  unsigned char* buffer = withBuffer ? result.buffer.data() : nullptr;
  uint32_t* length = withLength ? &result.length : nullptr;
  const int descriptors = OpenDescriptorCount();
  {
    OutputCapture out(stdout);
    if (form == Form::kBounded) {
      read_data_from_file(path.data(), buffer, length, capacity);
    } else {
      read_data_from_file(path.data(), buffer, length);
    }
    result.output = out.Text();
  }
  result.leakedDescriptors = OpenDescriptorCount() - descriptors;
  return result;
}

// --- Round trips -----------------------------------------------------------------

struct PayloadCase {
  const char* name;
  std::vector<uint8_t> payload;
};

std::string PayloadName(const ::testing::TestParamInfo<PayloadCase>& info) {
  return info.param.name;
}

class DataFileRoundTripTest : public KoraTest, public ::testing::WithParamInterface<PayloadCase> {
 protected:
  uint32_t Size() const { return static_cast<uint32_t>(GetParam().payload.size()); }
  unsigned char* Payload() { return payload.empty() ? nullptr : payload.data(); }

  std::vector<uint8_t> payload = GetParam().payload;
};

TEST_P(DataFileRoundTripTest, FileHoldsTheNativeLengthThenThePayload) {
  std::string path = ScratchPath("data.bin");
  OutputCapture out(stdout);
  write_data_to_file(path.data(), Payload(), Size());
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(ReadBytes(path), Concat(Prefix(Size()), GetParam().payload));
  EXPECT_EQ(payload, GetParam().payload);  // the caller's buffer is only read
}

TEST_P(DataFileRoundTripTest, BothReaderFormsGiveBackTheLengthAndTheBytes) {
  std::string path = ScratchPath("data.bin");
  write_data_to_file(path.data(), Payload(), Size());
  for (Form form : {Form::kBounded, Form::kTrusting}) {
    SCOPED_TRACE(form == Form::kBounded ? "bounded" : "trusting");
    ReadResult read = Read(form, path, Size());
    EXPECT_EQ(read.output, "");
    EXPECT_EQ(read.length, Size());
    EXPECT_EQ(std::vector<uint8_t>(read.buffer.begin(), read.buffer.begin() + Size()),
              GetParam().payload);
    EXPECT_TRUE(AllUntouched(read.buffer, Size()));
    EXPECT_EQ(read.leakedDescriptors, 0);
  }
}

TEST_P(DataFileRoundTripTest, WholeBufferWriterWritesThePayloadAlone) {
  std::string path = ScratchPath("plain.bin");
  OutputCapture out(stdout);
  write_to_file(path.data(), Payload(), Size());
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(ReadBytes(path), GetParam().payload);
}

INSTANTIATE_TEST_SUITE_P(Payloads, DataFileRoundTripTest,
                         ::testing::Values(PayloadCase{"Empty", {}}, PayloadCase{"OneByte", {0x42}},
                                           PayloadCase{"Text", Bytes("device settings v3\n")},
                                           PayloadCase{"ZerosInside", {0, 1, 0, 0, 2, 0}},
                                           PayloadCase{"SixtyFourKiB", Pattern(64 * 1024)}),
                         PayloadName);

// --- The writers' failures and truncation -----------------------------------------

using Writer = void (*)(char*, unsigned char*, uint32_t);

struct WriterCase {
  const char* name;
  Writer write;
  size_t prefixSize;
};

std::string WriterName(const ::testing::TestParamInfo<WriterCase>& info) { return info.param.name; }

class WriterTest : public KoraTest, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(WriterTest, ReplacesAnExistingLongerFile) {
  std::string path = WriteScratch("existing.bin", Pattern(100));
  std::vector<uint8_t> payload = Bytes("new");
  GetParam().write(path.data(), payload.data(), 3);
  std::vector<uint8_t> file = ReadBytes(path);
  ASSERT_EQ(file.size(), GetParam().prefixSize + 3);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + GetParam().prefixSize, file.end()), payload);
}

TEST_P(WriterTest, MissingFolderPrintsTheLineAndCreatesNothing) {
  const std::string folder = ScratchPath("absent");
  std::string path = folder + "/data.bin";
  std::vector<uint8_t> payload = Bytes("abc");
  OutputCapture out(stdout);
  GetParam().write(path.data(), payload.data(), 3);
  EXPECT_EQ(out.Text(), "unable to write file " + path + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_P(WriterTest, PathThatIsAFolderPrintsTheLineAndLeavesTheFolder) {
  std::string path = ScratchPath("folder");
  std::filesystem::create_directories(path + "/inside");
  std::vector<uint8_t> payload = Bytes("abc");
  OutputCapture out(stdout);
  GetParam().write(path.data(), payload.data(), 3);
  EXPECT_EQ(out.Text(), "unable to write file " + path + "\n");
  EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
}

// Writes that cannot be completed: the data the caller handed over is lost, and each
// writer says so in one line.
TEST_P(WriterTest, FullDiskPrintsOneLineWhateverTheSize) {
  for (uint32_t size : {3u, 64u * 1024u}) {  // lost on close, and already while writing
    SCOPED_TRACE(size);
    std::vector<uint8_t> payload = Pattern(size);
    std::string path = "/dev/full";
    OutputCapture out(stdout);
    GetParam().write(path.data(), payload.data(), size);
    EXPECT_EQ(out.Text(), "fwrite error /dev/full\n");
  }
}

TEST_P(WriterTest, WriteCutShortByTheFileSizeLimitPrintsOneLine) {
  signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of ending us
  rlimit limit{4096, 4096};  // room for the captured output line too
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string path = ScratchPath("limited.bin");
  std::vector<uint8_t> payload = Pattern(64 * 1024);
  OutputCapture out(stdout);
  GetParam().write(path.data(), payload.data(), static_cast<uint32_t>(payload.size()));
  EXPECT_EQ(out.Text(), "fwrite error " + path + "\n");
  EXPECT_EQ(ReadBytes(path).size(), 4096u);
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterTest,
                         ::testing::Values(WriterCase{"WholeBuffer", write_to_file, 0},
                                           WriterCase{"LengthPrefixed", write_data_to_file, 4}),
                         WriterName);

using WholeBufferWriterTest = KoraTest;

// Nothing to write, so nothing lost: no line, even where no byte would fit.
TEST_F(WholeBufferWriterTest, NothingToWriteOnAFullDiskPrintsNothing) {
  std::string path = "/dev/full";
  OutputCapture out(stdout);
  write_to_file(path.data(), nullptr, 0);
  EXPECT_EQ(out.Text(), "");
}

// --- The reader's failures, in both forms ----------------------------------------

class ReaderFailureTest : public KoraTest, public ::testing::WithParamInterface<Form> {};

TEST_P(ReaderFailureTest, MissingFilePrintsTheLineAndReadsNothing) {
  const std::string path = ScratchPath("absent.bin");
  ReadResult read = Read(GetParam(), path, 8);
  EXPECT_EQ(read.output, "unable to read file " + path + "\n");
  EXPECT_EQ(read.length, kNoLength);
  EXPECT_TRUE(AllUntouched(read.buffer, 0));
}

TEST_P(ReaderFailureTest, NullBufferOrLengthPrintsTheLineAndReadsNothing) {
  const std::string path = WriteScratch("data.bin", Concat(Prefix(3), Bytes("abc")));
  struct {
    const char* what;
    bool withBuffer;
    bool withLength;
  } const cases[] = {
      {"null buffer", false, true}, {"null length", true, false}, {"both null", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadResult read = Read(GetParam(), path, 8, c.withBuffer, c.withLength);
    EXPECT_EQ(read.output, "Wrong parameter passed ptr or len \n");
    EXPECT_EQ(read.length, kNoLength);
    EXPECT_TRUE(AllUntouched(read.buffer, 0));
    EXPECT_EQ(read.leakedDescriptors, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, ReaderFailureTest,
                         ::testing::Values(Form::kBounded, Form::kTrusting), FormName);

// Files shorter than their prefix or than the payload the prefix announces.
struct ShortFileCase {
  const char* name;
  std::vector<uint8_t> contents;
  size_t lengthBytesRead;     // how much of the prefix the file holds
  size_t payloadBytesInFile;  // payload bytes behind a complete prefix
};

class ShortFileTest : public KoraTest,
                      public ::testing::WithParamInterface<std::tuple<ShortFileCase, Form>> {};

TEST_P(ShortFileTest, PrintsTheReadErrorAndKeepsWhatWasRead) {
  const auto& [c, form] = GetParam();
  const std::string path = WriteScratch("short.bin", c.contents);
  ReadResult read = Read(form, path, 10);
  EXPECT_EQ(read.output, "fread error " + path + "\n");
  EXPECT_EQ(read.leakedDescriptors, 0);
  if (c.lengthBytesRead < 4) {
    // The length holds the bytes of the prefix that were there; the buffer nothing.
    uint32_t expected = kNoLength;
    if (c.lengthBytesRead > 0) {
      memcpy(&expected, c.contents.data(), c.lengthBytesRead);
    }
    EXPECT_EQ(read.length, expected);
    EXPECT_TRUE(AllUntouched(read.buffer, 0));
    return;
  }
  EXPECT_EQ(read.length, 10u);  // the stored length stays
  EXPECT_EQ(std::vector<uint8_t>(read.buffer.begin(), read.buffer.begin() + c.payloadBytesInFile),
            std::vector<uint8_t>(c.contents.begin() + 4, c.contents.end()));
  EXPECT_TRUE(AllUntouched(read.buffer, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShortFileTest,
    ::testing::Combine(::testing::Values(ShortFileCase{"Empty", {}, 0, 0},
                                         ShortFileCase{"ThreeBytes", {0x0A, 0x00, 0x00}, 3, 0},
                                         ShortFileCase{"PayloadCutShort",
                                                       Concat(Prefix(10), Bytes("half")), 4, 4},
                                         ShortFileCase{"PrefixOnly", Prefix(10), 4, 0}),
                       ::testing::Values(Form::kBounded, Form::kTrusting)),
    [](const ::testing::TestParamInfo<std::tuple<ShortFileCase, Form>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Form::kBounded ? "Bounded" : "Trusting");
    });

// --- The bound of the form with a capacity -----------------------------------------

struct BoundCase {
  const char* name;
  uint32_t stored;
  size_t payloadInFile;
  uint32_t capacity;
  bool refused;
};

class BoundTest : public KoraTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(BoundTest, StoredLengthBeyondTheCapacityIsRefusedUntouched) {
  const BoundCase& c = GetParam();
  const std::vector<uint8_t> payload = Pattern(c.payloadInFile);
  const std::string path = WriteScratch("bounded.bin", Concat(Prefix(c.stored), payload));
  ReadResult read = Read(Form::kBounded, path, c.capacity);
  EXPECT_EQ(read.length, c.stored);
  EXPECT_EQ(read.leakedDescriptors, 0);
  if (c.refused) {
    EXPECT_EQ(read.output, "stored length " + std::to_string(c.stored) +
                               " exceeds buffer capacity " + std::to_string(c.capacity) + ": " +
                               path + "\n");
    EXPECT_TRUE(AllUntouched(read.buffer, 0));
    return;
  }
  EXPECT_EQ(read.output, "");
  EXPECT_EQ(std::vector<uint8_t>(read.buffer.begin(), read.buffer.begin() + c.stored), payload);
  EXPECT_TRUE(AllUntouched(read.buffer, c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, BoundTest,
    ::testing::Values(BoundCase{"OneOverTheCapacity", 9, 9, 8, true},
                      BoundCase{"LargestStoredLength", UINT32_MAX, 4, 16, true},
                      BoundCase{"AnyPayloadIntoNoRoom", 1, 1, 0, true},
                      BoundCase{"ExactlyTheCapacity", 8, 8, 8, false},
                      BoundCase{"LessThanTheCapacity", 3, 3, 8, false},
                      BoundCase{"EmptyPayloadIntoNoRoom", 0, 0, 0, false}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kora_test
