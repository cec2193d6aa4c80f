// The encrypted-model test on a weights file reads the file's first line without
// holding it: a large model without a line feed costs a small, fixed amount of
// memory, wherever in that line the tag may be.

#include <fcntl.h>
#include <unistd.h>

#include "heap_peak.h"
#include "kora_sdk/execution_options.h"
#include "kora_test.h"

namespace kora_test {
namespace {

using kora_sdk::ComputingUnit;
using kora_sdk::ExecutionDataType;
using kora_sdk::ExecutionOptions;
using kora_sdk::KoraModel;
using kora_sdk::ModelFWType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr off_t kLineLength = off_t{64} << 20;  // zero bytes: no line feed anywhere
constexpr size_t kTagTestBound = size_t{64} << 10;

struct LongLineCase {
  const char* name;
  bool tagAtTheEnd;  // the tag text closes the 64 MiB line
  bool flagged;
  int result;
  const char* message;  // null for none
};

class LongFirstLineTest : public KoraTest, public ::testing::WithParamInterface<LongLineCase> {};

TEST_P(LongFirstLineTest, IsSearchedInBoundedMemory) {
  const LongLineCase& c = GetParam();
  KoraModel model;
  model.modelFWType = ModelFWType::CAFFE;
  model.inputNames = {"in"};
  model.outputNames = {"out"};
  model.weightsFile = WriteScratchFile("net.caffemodel", "");
  model.prototxt = WriteScratchFile("net.prototxt", "");
  model.encrypted = c.flagged;
  {
    // A sparse file, so that the test costs no disk space.
    const int fd = open(model.weightsFile.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kLineLength), 0);
    if (c.tagAtTheEnd) {
      const char tag[] = "KORA_encryption_v0.19";
      ASSERT_EQ(pwrite(fd, tag, sizeof tag - 1, kLineLength), static_cast<ssize_t>(sizeof tag - 1));
    }
    ASSERT_EQ(close(fd), 0);
  }

  ExecutionOptions options;
  size_t peak = 0;
  {
    const HeapPeak measure;
    EXPECT_EQ(
        ExecutionOptions::Create(ComputingUnit::CPU, ExecutionDataType::FLOAT32, model, options),
        c.result);
    peak = measure.ExtraPeak();
  }
  EXPECT_LE(peak, kTagTestBound);
  if (c.message == nullptr) {
    EXPECT_THAT(log.Lines(), IsEmpty());
  } else {
    EXPECT_THAT(log.Lines(),
                ElementsAre(Error(std::string("KORA SDK [Error]: Create: ") + c.message + "\n")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LongFirstLineTest,
    ::testing::Values(LongLineCase{"NoTag", false, false, 0, nullptr},
                      LongLineCase{"NoTagFlagged", false, true, 9,
                                   "Please call SetEncrypted(false)"},
                      LongLineCase{"TagAtTheEnd", true, false, 9,
                                   "Please call SetEncrypted(true)"},
                      LongLineCase{"TagAtTheEndFlagged", true, true, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
