// kora_sdk::KoraModel: both Create variants (which open the platform library into
// the global pair first), SetEncrypted, and the tag test on model bytes.

#include <fstream>

#include "kora_sdk/execution_options.h"
#include "kora_sdk/kora_model.h"
#include "kora_sdk/kora_sdk.h"
#include "kora_test.h"
#include "model_crypto.h"
#include "sdk_device.h"

namespace kora_test {
namespace {

using kora_sdk::KoraModel;
using kora_sdk::ModelFWType;
using ::testing::ElementsAre;

using Names = std::vector<std::string>;

// Initialize logs these two lines, in this order, when it ends with the HAL library open. The
// tests compare the whole captured log, so an extra, missing or swapped line fails them.
// kVersionLine comes out even when Initialize then refuses the device or the framework; kHalLine
// does not.
const LogLine kVersionLine = Info("KORA SDK: Initialize: Veltrix 2.0\n");
const LogLine kHalLine = Info("KORA SDK: Initialize: Proceed with SP-HAL path");

// A description that already holds values, to show what Create leaves alone.
KoraModel Filled() {
  KoraModel model;
  // Each value differs from what a new KoraModel holds, so a Create that cleared a field would
  // show up as well as one that overwrote it.
  model.modelFWType = ModelFWType::TENSORFLOW;
  model.inputNames = {"old_in"};
  model.outputNames = {"old_out"};
  model.prototxt = "old.prototxt";
  model.weightsFile = "old.pb";
  model.modelBuffer = {7, 7};
  // Written straight to the field, because SetEncrypted(true) returns 1 for a TENSORFLOW model and
  // leaves the flag false.
  model.encrypted = true;
  return model;
}

// Compares field by field, so a failure names the field that changed. A field added to KoraModel
// has to be added here and in Filled, or a refused Create that alters it goes unnoticed.
void ExpectSame(const KoraModel& actual, const KoraModel& expected) {
  EXPECT_EQ(actual.modelFWType, expected.modelFWType);
  EXPECT_EQ(actual.inputNames, expected.inputNames);
  EXPECT_EQ(actual.outputNames, expected.outputNames);
  EXPECT_EQ(actual.prototxt, expected.prototxt);
  EXPECT_EQ(actual.weightsFile, expected.weightsFile);
  EXPECT_EQ(actual.modelBuffer, expected.modelBuffer);
  EXPECT_EQ(actual.encrypted, expected.encrypted);
}

// A HAL device with every framework's wrapper library, and a weights file.
class KoraModelTest : public KoraTest {
 protected:
  void SetUp() override {
    SdkDevice::InstallThisLibrary();
    SdkDevice::InstallHal();
    // One wrapper for each framework the tests open. Create returns 3 when the wrapper of its
    // framework is missing, and would then never reach the argument checks.
    for (const char* wrapper :
         {"libkora_caffe_wrapper.so", "libkora_tf_wrapper.so", "libkoralite_wrapper.so"}) {
      SdkDevice::PlaceVendorFile(wrapper);
    }
    weights = ScratchPath("net.pb");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before any test hands its path to Create.
    std::ofstream(weights) << "weights";
  }

  std::string weights;
};

TEST(KoraModelRecord, StartsUnset) {
  const KoraModel model;
  // MAX_ENUM means that no framework is chosen yet; both Create variants refuse it with 9.
  EXPECT_EQ(model.modelFWType, ModelFWType::MAX_ENUM);
  EXPECT_TRUE(model.inputNames.empty() && model.outputNames.empty());
  EXPECT_TRUE(model.prototxt.empty() && model.weightsFile.empty() && model.modelBuffer.empty());
  EXPECT_FALSE(model.encrypted);
}

TEST_F(KoraModelTest, FileVariantFillsItsFieldsAndOpensThePlatformLibrary) {
  KoraModel model = Filled();
  // The second input name is empty on purpose: only the first name of each list is examined, and
  // the whole list is stored.
  ASSERT_EQ(KoraModel::Create(ModelFWType::CAFFE, {"data", ""}, {"prob"}, weights,
                              "/any/net.prototxt", model),
            0);
  EXPECT_THAT(log.Lines(), ElementsAre(kVersionLine, kHalLine));
  EXPECT_EQ(model.modelFWType, ModelFWType::CAFFE);
  EXPECT_EQ(model.inputNames, (Names{"data", ""}));
  EXPECT_EQ(model.outputNames, Names{"prob"});
  EXPECT_EQ(model.prototxt, "/any/net.prototxt");  // not examined here
  EXPECT_EQ(model.weightsFile, weights);
  EXPECT_EQ(model.modelBuffer, (std::vector<uint8_t>{7, 7}));  // kept
  EXPECT_TRUE(model.encrypted);                                // kept
  // The handle stays in the global pair and the library stays loaded after Create has returned.
  EXPECT_NE(kora_sdk::koraModelNeuralSession.sphalHandle, nullptr);
  EXPECT_TRUE(TestDevice::IsLoaded(kHalLibrary));
}

struct FileArgumentCase {
  const char* name;
  ModelFWType framework;
  const char* weights;  // "@" stands for the existing weights file
  Names inputs;
  Names outputs;
  int result;
  const char* message;  // null for success
};

// One text serves for a bad framework, a path that is too short and bad names, so the log cannot
// tell which check fired. Each refused row therefore breaks just one argument.
constexpr char kFileArguments[] = "KORA SDK [Error]: Create: Check type/wgt file/in or out names\n";

// WithParamInterface only adds the parameter to the existing fixture. TestWithParam would bring in
// a second ::testing::Test base beside the one KoraModelTest already has.
class FileArgumentTest : public KoraModelTest,
                         public ::testing::WithParamInterface<FileArgumentCase> {};

TEST_P(FileArgumentTest, ChecksInOrderAfterInitialize) {
  const FileArgumentCase& c = GetParam();
  // The marker is resolved here because the fixture sets the real path in SetUp, long after the
  // table of rows was built.
  const std::string path = std::string(c.weights) == "@" ? weights : c.weights;
  KoraModel model = Filled();
  EXPECT_EQ(KoraModel::Create(c.framework, c.inputs, c.outputs, path, "p.prototxt", model),
            c.result);
  if (c.message == nullptr) {
    EXPECT_THAT(log.Lines(), ElementsAre(kVersionLine, kHalLine));
    EXPECT_EQ(model.inputNames, c.inputs);
    return;
  }
  EXPECT_THAT(log.Lines(), ElementsAre(kVersionLine, kHalLine, Error(c.message)));
  // A refused call is all or nothing: no field is written before the last check has passed.
  ExpectSame(model, Filled());
  // Initialize ran before the checks: the global pair holds its handle.
  EXPECT_NE(kora_sdk::koraModelNeuralSession.sphalHandle, nullptr);
}

// The rows pin down what counts as given: "" and " " are refused as a path or a first name, while
// two blanks pass. So "  " as a path goes on to the file check and fails there with the other
// message, and "  " as a name succeeds. The lambda makes each row's name part of the test name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileArgumentTest,
    ::testing::Values(
        FileArgumentCase{
            "FrameworkZero", static_cast<ModelFWType>(0), "@", {"i"}, {"o"}, 9, kFileArguments},
        FileArgumentCase{
            "FrameworkUnset", ModelFWType::MAX_ENUM, "@", {"i"}, {"o"}, 9, kFileArguments},
        FileArgumentCase{
            "WeightsEmpty", ModelFWType::TENSORFLOW, "", {"i"}, {"o"}, 9, kFileArguments},
        FileArgumentCase{
            "WeightsOneBlank", ModelFWType::TENSORFLOW, " ", {"i"}, {"o"}, 9, kFileArguments},
        FileArgumentCase{"WeightsTwoBlanksNamingNoFile",
                         ModelFWType::TENSORFLOW,
                         "  ",
                         {"i"},
                         {"o"},
                         9,
                         "KORA SDK [Error]: Create: Invalid weights_file\n"},
        FileArgumentCase{"WeightsMissing",
                         ModelFWType::TENSORFLOW,
                         "/no/such/net.pb",
                         {"i"},
                         {"o"},
                         9,
                         "KORA SDK [Error]: Create: Invalid weights_file\n"},
        FileArgumentCase{"NoInputs", ModelFWType::TENSORFLOW, "@", {}, {"o"}, 9, kFileArguments},
        FileArgumentCase{"NoOutputs", ModelFWType::TENSORFLOW, "@", {"i"}, {}, 9, kFileArguments},
        FileArgumentCase{
            "FirstInputEmpty", ModelFWType::TENSORFLOW, "@", {""}, {"o"}, 9, kFileArguments},
        FileArgumentCase{
            "FirstOutputEmpty", ModelFWType::TENSORFLOW, "@", {"i"}, {"", "o"}, 9, kFileArguments},
        FileArgumentCase{
            "FirstInputOneBlank", ModelFWType::TENSORFLOW, "@", {" "}, {"o"}, 9, kFileArguments},
        FileArgumentCase{
            "FirstOutputOneBlank", ModelFWType::TENSORFLOW, "@", {"i"}, {" "}, 9, kFileArguments},
        FileArgumentCase{"OnlyTheFirstNamesAreExamined",
                         ModelFWType::TENSORFLOW,
                         "@",
                         {"i", ""},
                         {"o", " "},
                         0,
                         nullptr},
        FileArgumentCase{
            "TwoBlanksAreAName", ModelFWType::TENSORFLOWLITE, "@", {"  "}, {"  "}, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KoraModelTest, BufferVariantStoresThePathTwiceAndCopiesTheBytes) {
  KoraModel model = Filled();
  const std::vector<uint8_t> bytes{1, 2, 3};
  // The vector in fifth place selects the buffer variant. Its empty path is accepted and replaces
  // both "old.prototxt" and "old.pb".
  ASSERT_EQ(KoraModel::Create(ModelFWType::TENSORFLOWLITE, {"in"}, {"out"}, "", bytes, model), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(kVersionLine, kHalLine));
  EXPECT_EQ(model.modelFWType, ModelFWType::TENSORFLOWLITE);
  EXPECT_EQ(model.prototxt, "");
  EXPECT_EQ(model.weightsFile, "");
  EXPECT_EQ(model.modelBuffer, bytes);
  EXPECT_TRUE(model.encrypted);  // kept
}

TEST_F(KoraModelTest, BufferVariantRefusals) {
  const char* message = "KORA SDK [Error]: Create: Check type/wgt buff/in or out names\n";
  struct Refusal {
    ModelFWType framework;
    std::vector<uint8_t> bytes;
    Names inputs;
    Names outputs;
  };
  // Each row spoils one thing: the framework, the bytes, the input list, the first output name,
  // then a one-blank input name. The path names no file, yet the message is about the other
  // arguments.
  for (const Refusal& refusal : {
           Refusal{ModelFWType::MAX_ENUM, {1}, {"i"}, {"o"}},
           Refusal{ModelFWType::CAFFE, {}, {"i"}, {"o"}},
           Refusal{ModelFWType::CAFFE, {1}, {}, {"o"}},
           Refusal{ModelFWType::CAFFE, {1}, {"i"}, {""}},
           Refusal{ModelFWType::CAFFE, {1}, {" "}, {"o"}},
       }) {
    // Every Create runs Initialize and logs its lines again, so without this the second row would
    // find six lines instead of three.
    log.Clear();
    KoraModel model = Filled();
    EXPECT_EQ(KoraModel::Create(refusal.framework, refusal.inputs, refusal.outputs,
                                "/not/examined.caffemodel", refusal.bytes, model),
              9);
    EXPECT_THAT(log.Lines(), ElementsAre(kVersionLine, kHalLine, Error(message)));
    ExpectSame(model, Filled());
  }
}

TEST_F(KoraModelTest, MissingFrameworkWrapperIsNotSupportedOnTheDevice) {
  // Only this framework's wrapper goes; the platform libraries stay, which is why the result is 3
  // and not the 2 of an unsupported device.
  TestDevice::Remove("/vendor/lib64/libkora_tf_wrapper.so");
  KoraModel model = Filled();
  EXPECT_EQ(KoraModel::Create(ModelFWType::TENSORFLOW, {"i"}, {"o"}, weights, "", model), 3);
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(
          kVersionLine,
          Error("KORA SDK [Error]: Initialize: Unsupported ModelType - TENSORFLOW.\n"),
          Error("KORA SDK [Error]: Create: Given model is not supported on this device\n")));
  ExpectSame(model, Filled());
  // The refusal leaves no platform library handle behind in the global pair.
  EXPECT_EQ(kora_sdk::koraModelNeuralSession.sphalHandle, nullptr);
}

TEST_F(KoraModelTest, UnsupportedPlatformRefusesBothVariants) {
  // The HAL library and the wrappers remain, so the absence of this one file is enough to make the
  // device unsupported.
  TestDevice::Remove(kVendorLibraryPath);
  const char* refusal =
      "KORA SDK [Error]: Create: Halvern Veltrix is not supported to run on this device\n";
  KoraModel model = Filled();
  EXPECT_EQ(KoraModel::Create(ModelFWType::TENSORFLOW, {"i"}, {"o"}, weights, "", model), 2);
  EXPECT_EQ(
      KoraModel::Create(ModelFWType::TENSORFLOW, {"i"}, {"o"}, "", std::vector<uint8_t>{1}, model),
      2);
  // The log is not cleared between the calls: three lines for each Create. The second call runs
  // the device check afresh.
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(kVersionLine, Error("KORA SDK [Error]: Initialize: Unsupported device\n"),
                  Error(refusal), kVersionLine,
                  Error("KORA SDK [Error]: Initialize: Unsupported device\n"), Error(refusal)));
  ExpectSame(model, Filled());
}

TEST_F(KoraModelTest, RefillingReplacesOnlyTheVariantsFields) {
  KoraModel model;
  ASSERT_EQ(KoraModel::Create(ModelFWType::CAFFE, {"a"}, {"b"}, "/m/from_bytes",
                              std::vector<uint8_t>{4, 5}, model),
            0);
  // Must come while the model is still CAFFE; after the next Create the same call would be
  // refused.
  ASSERT_EQ(model.SetEncrypted(true), 0);
  ASSERT_EQ(KoraModel::Create(ModelFWType::TENSORFLOW, {"c"}, {"d"}, weights, "", model), 0);
  EXPECT_EQ(model.modelFWType, ModelFWType::TENSORFLOW);
  EXPECT_EQ(model.inputNames, Names{"c"});
  EXPECT_EQ(model.prototxt, "");
  EXPECT_EQ(model.weightsFile, weights);
  // The bytes and the flag of the first Create outlive the second, so the model now holds a
  // weights file beside {4, 5}, and is still marked encrypted although its framework is
  // TENSORFLOW. Create does not check the flag against the new framework.
  EXPECT_EQ(model.modelBuffer, (std::vector<uint8_t>{4, 5}));
  EXPECT_TRUE(model.encrypted);
}

TEST(KoraModelSetEncrypted, OnlyCaffeModelsMayBeEncrypted) {
  LogCapture log;
  KoraModel model;
  model.modelFWType = ModelFWType::TENSORFLOW;
  EXPECT_EQ(model.SetEncrypted(true), 1);
  EXPECT_FALSE(model.encrypted);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORA SDK [Error]: SetEncrypted: Encryption is supported only for "
                                "CAFFE models")));
  log.Clear();
  // Clearing the flag is accepted whatever the framework here, even for the unset model below.
  EXPECT_EQ(model.SetEncrypted(false), 0);
  model.modelFWType = ModelFWType::CAFFE;
  EXPECT_EQ(model.SetEncrypted(true), 0);
  EXPECT_TRUE(model.encrypted);
  EXPECT_EQ(model.SetEncrypted(false), 0);
  EXPECT_FALSE(model.encrypted);
  KoraModel unset;
  EXPECT_EQ(unset.SetEncrypted(false), 0);
  // Covers the four accepted calls since the Clear above: success logs nothing.
  EXPECT_TRUE(log.Lines().empty());
}

struct TagCase {
  const char* name;
  std::vector<uint8_t> bytes;
  // 1 when the tag is found and 0 when not, unlike Create and SetEncrypted, where 0 is success.
  int result;
};

class IsValidEncryptionTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(IsValidEncryptionTest, NeedsTheWholeTagAtTheStart) {
  // A default record is enough, with no Create before it: the answer follows from the bytes passed
  // in.
  kora_sdk::ExecutionOptions options;
  EXPECT_EQ(options.IsValidEncryption(GetParam().bytes), GetParam().result);
}

// The first list is taken by value, so appending leaves the caller's own list unchanged.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<uint8_t> TagWithoutLineFeed() {
  std::vector<uint8_t> tag = ContainerTag();
  // Drops the tag's last byte, the line feed, to show that the comparison reaches the very end of
  // the tag.
  tag.pop_back();
  return tag;
}

// TagWithoutItsLineFeedThenMore is exactly as long as the tag, with 'x' in the last place, so a
// test of length alone would wrongly accept it. TagAfterOneByte holds the whole tag one byte late,
// which rules out a search through the bytes. Empty checks that input shorter than the tag is
// answered with 0.
INSTANTIATE_TEST_SUITE_P(
    Bytes, IsValidEncryptionTest,
    ::testing::Values(TagCase{"ExactlyTheTag", ContainerTag(), 1},
                      TagCase{"TagThenModel", Concat(ContainerTag(), {0, 1, 2, 3}), 1},
                      TagCase{"TagWithoutItsLineFeed", TagWithoutLineFeed(), 0},
                      TagCase{"TagWithoutItsLineFeedThenMore", Concat(TagWithoutLineFeed(), {'x'}),
                              0},
                      TagCase{"TagAfterOneByte", Concat({'x'}, ContainerTag()), 0},
                      TagCase{"Empty", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
