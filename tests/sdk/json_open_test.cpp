// The JSON options Open: its steps in order as the documents show them (which
// problem is reported first, Initialize's codes and lines, what reaches the session
// object), the three ways of passing the model, the keys that the Open reads itself,
// the caller's GPU cache buffer, and the JSON library's type errors passing out with
// nothing of the Open left behind.

#include <cstring>
#include <tuple>

#include "deep_json.h"
#include "json_open_test.h"
#include "live_allocations.h"
#include "open_files.h"
#include "small_stack.h"

namespace kora_test {
namespace {

using kora::KoraOptionsV2;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// How the options document reaches the Open, which takes either the JSON text or the path of a
// file in the same argument. The two forms differ in one log line, kPassedAsText or kPassedInFile,
// and must agree in everything after it.
enum class Form { kText, kFile };

// The suffix keeps test names unique when one document runs in both forms: EmptyObject becomes
// EmptyObjectAsText and EmptyObjectInAFile. GoogleTest takes letters, digits and underscores in
// such names, so a new suffix must keep to them.
const char* FormName(Form form) { return form == Form::kText ? "AsText" : "InAFile"; }

// The document argument of the given form: the text itself, or a file holding it.
std::string Argument(Form form, const std::string& document) {
  return form == Form::kText ? document : WriteScratchFile("options.json", document);
}

const LogLine kPassedAsFile = ModelPassedAs("File");
// What the log holds when a document gives none of AddOptions, Mode and Dvfs. The order counts,
// because the tests compare the log element by element.
const LogLine kFlagsNotGiven[] = {kNoModelFlag, kNoMode, kNoDvfs};

// The lines of a document that gets past Initialize on the HAL road, then `more`.
std::vector<LogLine> InitializedThen(std::vector<LogLine> more) {
  // The model line stands first because the model is taken before Initialize runs. The Open's
  // version line and the parse line are not included; the test puts them in front, since the parse
  // line depends on the form.
  std::vector<LogLine> lines{kPassedAsFile, kInitializeVersion, kInitializeHal};
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// The lines of a document that opens a session object on the HAL road.
std::vector<LogLine> OpenedAfter(std::vector<LogLine> readerLines, bool flagsGiven = false) {
  std::vector<LogLine> lines = InitializedThen(std::move(readerLines));
  // The three lines come or go together, so a document using this helper must give all of
  // AddOptions, Mode and Dvfs or none of them. A document with Mode alone matches neither form of
  // the list.
  if (!flagsGiven) {
    lines.insert(lines.end(), std::begin(kFlagsNotGiven), std::end(kFlagsNotGiven));
  }
  // The session object is acquired after every key has been read, so its line closes the log. For
  // MinimalDocument that makes three lines up to Initialize, three for the flags and this one:
  // seven, or nine with the version and parse lines.
  lines.push_back(kAcquireHal);
  return lines;
}

// The optional fields as the session object sees them when the document leaves their keys out. A
// missing flag, mode or DVFS setting arrives as MAXENUM, the counterpart of the three lines in
// kFlagsNotGiven. A missing model name arrives as a placeholder text, not as an empty string.
void ExpectStepTwelveAndThirteenDefaults(const KoraOptionsV2& seen) {
  EXPECT_TRUE(seen.scale.empty());
  EXPECT_TRUE(seen.mean.empty());
  EXPECT_TRUE(seen.stddev.empty());
  EXPECT_EQ(seen.cpuThreadCount, 1);
  EXPECT_FALSE(seen.allowReshape);
  EXPECT_FALSE(seen.encrypted);
  EXPECT_EQ(seen.modelName, "NO_MODEL_NAME");
  EXPECT_TRUE(seen.inputShape.empty());
  EXPECT_EQ(seen.modelFlag, kora::AddOptions::MAXENUM);
  EXPECT_EQ(seen.mode, kora::MODE::MAXENUM);
  EXPECT_EQ(seen.dvfs, kora::Dvfs::MAXENUM);
}

// ---------------------------------------------------------------------------------
// A table of documents on the HAL road, each given as text and as a file

struct DocumentCase {
  const char* name;
  // Held as a string and not as a literal because some documents are built by a function, such as
  // MinimalDocument.
  std::string document;
  // The code also decides which part of the row is used. With 0 the test calls `check`, which must
  // then not be null; with any other code `check` is not called, and the failing rows pass
  // nullptr.
  int code;
  std::vector<LogLine> lines;  // the lines after the parse line
  // On success: what the session object received (the model passed as a path).
  void (*check)(const KoraOptionsV2& seen, const std::string& modelPath);
};

// Runs each row of kDocuments twice, once per form, on a device whose HAL library loads. Failures
// after Initialize can therefore come from the document alone and not from the device.
class JsonDocumentTest : public JsonOpenTest,
                         public ::testing::WithParamInterface<std::tuple<Form, DocumentCase>> {
 protected:
  void SetUp() override {
    JsonOpenTest::SetUp();
    SdkDevice::InstallHal();
    // CAFFE and TENSORFLOW models need their framework wrapper in place, or Initialize ends the
    // Open with code 3, as the FrameworkWrapperMissing case shows. The rows with these model types
    // would then not reach the keys they are about.
    SdkDevice::PlaceVendorFile("libkora_caffe_wrapper.so");
    SdkDevice::PlaceVendorFile("libkora_tf_wrapper.so");
  }
  Form form() const { return std::get<0>(GetParam()); }
  const DocumentCase& param() const { return std::get<1>(GetParam()); }
};

// Compares the whole log, so an additional line fails the test just as a missing one does. After
// that it follows one of two paths, for an opened session or for a refused document, and ends with
// the state that both must share.
TEST_P(JsonDocumentTest, OpensWithTheCodeAndLinesOfTheDocument) {
  const DocumentCase& c = param();
  EXPECT_EQ(OpenJson(Argument(form(), c.document)), c.code);
  std::vector<LogLine> expected{kOpenVersion,
                                form() == Form::kText ? kPassedAsText : kPassedInFile};
  expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  EXPECT_THAT(log.Lines(), ElementsAreArray(expected));

  if (c.code == 0) {
    // An ASSERT, because the lines below read Hal().lastOptions, which says nothing about this
    // document if no session object was opened.
    ASSERT_EQ(Hal().opens, 1);
    EXPECT_EQ(Hal().lastOverload, standin::OpenOverload::kOptionsV2);
    c.check(Hal().lastOptions, modelPath);
    EXPECT_EQ(wrapper()->koraSessionPtr, HalRecords().lastSession);
    EXPECT_EQ(wrapper()->spAdapter, HalRecords().lastRecord);
    EXPECT_EQ(wrapper()->koraSessionPtrV1, nullptr);
    // The object road's records of the options stay unset.
    EXPECT_EQ(wrapper()->compUnit, kora_sdk::ComputingUnit::MAX_ENUM);
    EXPECT_EQ(wrapper()->modelFWType, kora_sdk::ModelFWType::MAX_ENUM);
    // Close answers 0 when it had a session to close. It has to run here, since the checks at the
    // end expect the library handles and the adapter to be gone after a successful Open too.
    EXPECT_EQ(session->Close(), 0);
  } else {
    // A refused document must stop before the HAL is asked for a session object, so nothing was
    // created that would need giving back. Close then answers 1, as there is nothing to close.
    EXPECT_EQ(Hal().opens, 0);
    EXPECT_EQ(HalRecords().created, 0);
    EXPECT_EQ(wrapper()->koraSessionPtr, nullptr);
    EXPECT_EQ(session->Close(), 1);
  }
  // Whatever the outcome, the HAL library is no longer held.
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
  EXPECT_EQ(wrapper()->neuralSession.vndkHandle, nullptr);
  EXPECT_EQ(wrapper()->spAdapter, nullptr);
  EXPECT_TRUE(EveryHalRecordGivenBack());
}

const LogLine kNoModelType =
    Error("setOptions_modelType: KORA SDK [Error]: No Model Type is passed");
const LogLine kNoComputingUnit =
    Error("setOptions_computeUnit: KORA SDK [Error]: No ComputingUnit is passed");
const LogLine kNoExecType =
    Error("setOptions_execDataType: KORA SDK [Error]: No ExecutionDataType is passed");
// Log lines are compared character by character, so the blank before the colon and the upper-case
// ERROR are part of the expectation, although the neighbouring messages are written differently.
const LogLine kCaffeNeedsPrototxt = Error(
    "setOptions_prototxt : KORA SDK [ERROR]: For CAFFE_CPU: Model passed as File: Path to "
    "prototxt must be set in json file");

// The rejected word is repeated as it stood in the document. An empty word leaves two blanks in a
// row, "ComputingUnit :  is invalid", which tells it from a missing key, reported by
// kNoComputingUnit.
LogLine InvalidComputingUnit(const std::string& word) {
  return Error("setOptions_computeUnit: KORA SDK [Error]: ComputingUnit : " + word + " is invalid");
}

// Words are matched with their case: FLOAT32 is accepted, while float32 ends up in this line.
LogLine InvalidExecType(const std::string& word) {
  return Error("setOptions_execDataType: KORA SDK [Error]: ExecutionDataType : " + word +
               " is invalid");
}

// The order of reading is model type, Initialize, names, computing unit, prototxt, data type, then
// the rest. Several rows hold two mistakes to prove it: with "cpu" and a data type of INT8, just
// the computing unit is reported. The table copies the LogLine constants above while the program
// starts, and the instantiation below copies the table, so both must keep their places in the
// file.
const std::vector<DocumentCase> kDocuments = {
    {"EmptyObject", "{}", 1, {kPassedAsFile, kNoModelType}, nullptr},
    {"ModelTypeMaxEnumIsMissing",
     R"({"ModelFWType": "MAX_ENUM", "ComputingUnit": "CPU", "ExecutionDataType": "FLOAT32"})",
     1,
     {kPassedAsFile, kNoModelType},
     nullptr},
    {"ModelTypeIsReadBeforeTheComputingUnit",
     R"({"ModelFWType": "caffe", "ComputingUnit": "TPU"})",
     1,
     {kPassedAsFile,
      Error("setOptions_modelType: KORA SDK [Error]: Model Type : caffe is invalid")},
     nullptr},
    {"ComputingUnitMissing",
     R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["input"], "output_names": ["output"],
         "ExecutionDataType": "FLOAT32"})",
     1, InitializedThen({kNoComputingUnit}), nullptr},
    {"ComputingUnitMaxEnumIsMissing",
     R"({"ModelFWType": "CAFFE", "input_names": ["data"], "output_names": ["prob"],
         "ComputingUnit": "MAX_ENUM"})",
     1, InitializedThen({kNoComputingUnit}), nullptr},
    {"ComputingUnitIsReadBeforeTheDataType",
     R"({"ModelFWType": "TENSORFLOW", "ComputingUnit": "cpu", "ExecutionDataType": "INT8"})", 1,
     InitializedThen({kNoInputNames, kNoOutputNames, InvalidComputingUnit("cpu")}), nullptr},
    {"ComputingUnitEmpty",
     R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["input"], "output_names": ["output"],
         "ComputingUnit": ""})",
     1, InitializedThen({InvalidComputingUnit("")}), nullptr},
    // The thread count, read in a later step, would throw.
    {"ComputingUnitFailsBeforeTheThreadCountIsRead",
     R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["input"], "output_names": ["output"],
         "ComputingUnit": "TPU", "cpuThreadCount": "four"})",
     1, InitializedThen({InvalidComputingUnit("TPU")}), nullptr},
    {"CaffePrototxtIsCheckedBeforeTheDataType",
     R"({"ModelFWType": "CAFFE", "input_names": ["data"], "output_names": ["prob"],
         "ComputingUnit": "CPU", "ExecutionDataType": "INT8"})",
     1, InitializedThen({kCaffeNeedsPrototxt}), nullptr},
    {"CaffePrototxtEmpty",
     R"({"ModelFWType": "CAFFE", "input_names": ["data"], "output_names": ["prob"],
         "ComputingUnit": "CPU", "Prototxt": "", "ExecutionDataType": "FLOAT32"})",
     1, InitializedThen({kCaffeNeedsPrototxt}), nullptr},
    {"DataTypeMissing",
     R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["input"], "output_names": ["output"],
         "ComputingUnit": "CPU"})",
     1, InitializedThen({kNoExecType}), nullptr},
    {"DataTypeMaxEnumIsMissing",
     R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["input"], "output_names": ["output"],
         "ComputingUnit": "CPU", "ExecutionDataType": "MAX_ENUM"})",
     1, InitializedThen({kNoExecType}), nullptr},
    // Nothing after the data type can fail: the later keys are not even looked at.
    {"DataTypeInvalidBeforeTheLaterKeys",
     R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["input"], "output_names": ["output"],
         "ComputingUnit": "CPU", "ExecutionDataType": "float32", "Mode": 1})",
     1, InitializedThen({InvalidExecType("float32")}), nullptr},
    {"MinimalDocument", MinimalDocument(), 0, OpenedAfter({}),
     [](const KoraOptionsV2& seen, const std::string& modelPath) {
       EXPECT_EQ(seen.modelType, kora::ModelType::TENSORFLOWLITE);
       EXPECT_EQ(seen.computeUnit, kora::ComputeUnit::CPU);
       EXPECT_EQ(seen.execType, kora::ExecType::FLOAT32);
       EXPECT_EQ(seen.inputNames, std::vector<std::string>{"input"});
       EXPECT_EQ(seen.outputNames, std::vector<std::string>{"output"});
       EXPECT_EQ(seen.modelPath, modelPath);
       // With neither a prototxt nor a GPU cache folder to carry, this field repeats the model
       // path. It is empty when the model is passed in memory, as JsonModelTest shows.
       EXPECT_EQ(seen.prototxt, modelPath);
       EXPECT_TRUE(seen.modelBuffer.empty());
       // The three ways of passing a model exclude each other, so with a path both the copied
       // buffer and the borrowed pointer stay unset.
       EXPECT_EQ(seen.modelBufferPtr, nullptr);
       EXPECT_EQ(seen.gpuCacheBuffer, nullptr);
       EXPECT_EQ(seen.cacheSize, 0u);
       ExpectStepTwelveAndThirteenDefaults(seen);
     }},
    {"NamesMayBeMissing",
     R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU", "ExecutionDataType": "FLOAT16"})",
     0, OpenedAfter({kNoInputNames, kNoOutputNames}),
     [](const KoraOptionsV2& seen, const std::string&) {
       // Missing names are logged but do not stop the Open. The session object simply receives
       // empty lists.
       EXPECT_TRUE(seen.inputNames.empty());
       EXPECT_TRUE(seen.outputNames.empty());
       EXPECT_EQ(seen.execType, kora::ExecType::FLOAT16);
     }},
    {"CaffeOnTheCpuTakesThePrototxt",
     R"({"ModelFWType": "CAFFE", "input_names": ["data"], "output_names": ["prob"],
         "ComputingUnit": "CPU", "Prototxt": "/data/net.prototxt", "ExecutionDataType": "FLOAT32"})",
     0, OpenedAfter({}),
     [](const KoraOptionsV2& seen, const std::string& modelPath) {
       EXPECT_EQ(seen.modelType, kora::ModelType::CAFFE);
       // For CAFFE on the CPU the document's Prototxt replaces the model path in this field, while
       // modelPath itself keeps the model. Without the key, the same combination fails with
       // kCaffeNeedsPrototxt.
       EXPECT_EQ(seen.prototxt, "/data/net.prototxt");
       EXPECT_EQ(seen.modelPath, modelPath);
     }},
    {"TensorFlowOnTheDsp",
     R"({"ModelFWType": "TENSORFLOW", "input_names": ["x"], "output_names": ["y"],
         "ComputingUnit": "DSP", "ExecutionDataType": "QASYMM8"})",
     0, OpenedAfter({}),
     [](const KoraOptionsV2& seen, const std::string& modelPath) {
       EXPECT_EQ(seen.modelType, kora::ModelType::TENSORFLOW);
       EXPECT_EQ(seen.computeUnit, kora::ComputeUnit::DSP);
       EXPECT_EQ(seen.execType, kora::ExecType::QASYMM8);
       EXPECT_EQ(seen.prototxt, modelPath);
     }},
    // No device rule chooses another model type or thread count on the NPU.
    {"TfLiteOnTheNpuKeepsItsModelTypeAndThreadCount",
     R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["x"], "output_names": ["y"],
         "ComputingUnit": "NPU", "ExecutionDataType": "QASYMM16", "cpuThreadCount": 3})",
     0, OpenedAfter({}),
     [](const KoraOptionsV2& seen, const std::string&) {
       EXPECT_EQ(seen.modelType, kora::ModelType::TENSORFLOWLITE);
       EXPECT_EQ(seen.computeUnit, kora::ComputeUnit::NPU);
       EXPECT_EQ(seen.execType, kora::ExecType::QASYMM16);
       EXPECT_EQ(seen.cpuThreadCount, 3);
     }},
    // The GPU gets the cache folder but no automatic model flag.
    {"GpuTakesTheCachePath",
     R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["x"], "output_names": ["y"],
         "ComputingUnit": "GPU", "GpuCachePath": "/data/cache", "ExecutionDataType": "FLOAT16"})",
     0, OpenedAfter({kNoGpuCacheBuffer}),
     [](const KoraOptionsV2& seen, const std::string& modelPath) {
       EXPECT_EQ(seen.computeUnit, kora::ComputeUnit::GPU);
       // The field has a second use: on the GPU it carries the cache folder. The model is still
       // found through modelPath.
       EXPECT_EQ(seen.prototxt, "/data/cache");
       EXPECT_EQ(seen.modelPath, modelPath);
       // This Open is given no cache buffer by the caller. That is no error: the pointer stays
       // null and kNoGpuCacheBuffer is logged.
       EXPECT_EQ(seen.gpuCacheBuffer, nullptr);
       EXPECT_EQ(seen.modelFlag, kora::AddOptions::MAXENUM);
     }},
    {"EveryOptionalKeyReachesTheSession",
     MinimalDocument(R"("scale": [0.5, 2], "mean": [127.5], "stddev": [1, 2, 3],
                        "cpuThreadCount": 4, "allowReshape": true, "enable_secure": false,
                        "model_name": "mobilenet", "input_shape": [[1, 224, 224, 3], [1]],
                        "AddOptions": "HIGH_RESOLUTION", "Mode": "RELEASE",
                        "Dvfs": "LOW_PERFORMANCE", "unknown": {"ignored": true})"),
     0, OpenedAfter({}, true),
     [](const KoraOptionsV2& seen, const std::string&) {
       // The document writes the second number as the integer 2, so this also shows that whole
       // numbers are accepted in a list of floats.
       EXPECT_EQ(seen.scale, (std::vector<float>{0.5f, 2.f}));
       EXPECT_EQ(seen.mean, std::vector<float>{127.5f});
       EXPECT_EQ(seen.stddev, (std::vector<float>{1.f, 2.f, 3.f}));
       EXPECT_EQ(seen.cpuThreadCount, 4);
       EXPECT_TRUE(seen.allowReshape);
       EXPECT_FALSE(seen.encrypted);
       EXPECT_EQ(seen.modelName, "mobilenet");
       // The inner lists may differ in length, here four numbers and one, and their order is kept.
       EXPECT_EQ(seen.inputShape, (std::vector<std::vector<int32_t>>{{1, 224, 224, 3}, {1}}));
       // With all three settings present the log has none of the kFlagsNotGiven lines, which is
       // why this row passes true to OpenedAfter.
       EXPECT_EQ(seen.modelFlag, kora::AddOptions::HIGH_RESOLUTION);
       EXPECT_EQ(seen.mode, kora::MODE::RELEASE);
       EXPECT_EQ(seen.dvfs, kora::Dvfs::LOW_PERFORMANCE);
     }},
};

// Combine pairs each form with each row, so a new row in kDocuments is tested both ways without
// further work.
INSTANTIATE_TEST_SUITE_P(Documents, JsonDocumentTest,
                         ::testing::Combine(::testing::Values(Form::kText, Form::kFile),
                                            ::testing::ValuesIn(kDocuments)),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) +
                                  FormName(std::get<0>(info.param));
                         });

// ---------------------------------------------------------------------------------
// Initialize's codes and lines

struct InitializeCase {
  const char* name;
  // Sets up the device for this one case and runs at the start of the test body. Being a plain
  // function pointer, it takes lambdas without captures.
  void (*prepare)();
  const char* document;
  int code;
  std::vector<LogLine> lines;  // after the model line
  // Counted over the whole log and not within `lines`. The version, parse and model lines take the
  // indexes 0 to 2, so the first entry of `lines` has index 3 and the second has 4, the value of
  // HalLibraryUnloadable.
  int loaderTextLine;          // the index of the line ending in the loader's text, or -1
};

// Adds no SetUp of its own, because each case needs a different device and prepares it itself.
class JsonInitializeTest : public JsonOpenTest,
                           public ::testing::WithParamInterface<InitializeCase> {};

TEST_P(JsonInitializeTest, ReportsTheCodeAfterInitializesOwnLine) {
  const InitializeCase& c = GetParam();
  c.prepare();
  // Taken after `prepare`, so that a difference at the end can come from the Open alone. An equal
  // count shows that a library opened by Initialize was closed again on the failing path.
  const int references = ThisLibraryReferences();
  EXPECT_EQ(OpenJson(c.document), c.code);

  std::vector<LogLine> expected{kOpenVersion, kPassedAsText, kPassedAsFile};
  expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  // An ASSERT, because the loop indexes both lists and would read past the end of a shorter log.
  ASSERT_EQ(log.Lines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // The dynamic loader words its own message, so that line is compared by priority and by its
    // beginning. With -1 no index matches and every line is compared in full. The cast keeps the
    // comparison between signed values.
    if (static_cast<int>(i) == c.loaderTextLine) {
      EXPECT_EQ(log.Lines()[i].priority, expected[i].priority);
      EXPECT_THAT(log.Lines()[i].text, StartsWith(expected[i].text));
    } else {
      EXPECT_EQ(log.Lines()[i], expected[i]) << "line " << i;
    }
  }
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
  EXPECT_EQ(wrapper()->neuralSession.vndkHandle, nullptr);
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_EQ(ThisLibraryReferences(), references);
  EXPECT_EQ(session->Close(), 1);
}

// Shared by the cases that end with code 2. The spelling has to match what the Open logs,
// character for character.
const LogLine kNotSupportedToRun =
    Error("Open: KORA SDK [Error]: Halvern Veltrix is not supportedto run on this device");

// Code 3 means that the model's framework is not available, code 2 that the device or one of its
// libraries is not usable. The first case also names the computing unit TPU, which would give code
// 1 later on; getting 3 proves that Initialize comes first.
INSTANTIATE_TEST_SUITE_P(
    Devices, JsonInitializeTest,
    ::testing::Values(
        // Initialize runs before the compute unit is read.
        InitializeCase{
            "FrameworkWrapperMissing",
            [] { SdkDevice::InstallHal(); },
            R"({"ModelFWType": "TENSORFLOW", "ComputingUnit": "TPU"})",
            3,
            {kInitializeVersion,
             Error("KORA SDK [Error]: Initialize: Unsupported ModelType - TENSORFLOW.\n"),
             Error("Open: KORA SDK [Error]: Given model is not supported on this device")},
            -1},
        InitializeCase{
            "ThisLibraryMissing",
            [] { TestDevice::Remove(kVendorLibraryPath); },
            R"({"ModelFWType": "TENSORFLOWLITE"})",
            2,
            {kInitializeVersion, Error("KORA SDK [Error]: Initialize: Unsupported device\n"),
             kNotSupportedToRun},
            -1},
        InitializeCase{"HalLibraryUnloadable",
                       [] { SdkDevice::InstallUnloadableHal(); },
                       R"({"ModelFWType": "TENSORFLOWLITE"})",
                       2,
                       {kInitializeVersion, Error("KORA SDK [Error]: Initialize: dlopen failed "),
                        kNotSupportedToRun},
                       4},
        InitializeCase{
            "VendorLibraryUnloadable",
            [] {
              TestDevice::Remove(kVendorLibraryPath);  // the link, not the library
              // A file is present again, so Initialize gets past the check that stops
              // ThisLibraryMissing and fails when it loads the contents. The link has to be
              // removed beforehand, or the text could be written through it into the library
              // itself.
              TestDevice::WriteFile(kVendorLibraryPath, "not a shared library\n");
            },
            R"({"ModelFWType": "TENSORFLOWLITE"})",
            2,
            {kInitializeVersion, kInitializeVendor,
             Error("KORA SDK [Error]: Initialize: dlopen failed for vndk "), kNotSupportedToRun},
            5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// The first steps: the document, then the model, then the framework

struct ParseFailureCase {
  const char* name;
  // In each case either this or `fileContents` is set. An empty string is not null here: it passes
  // an empty argument, which is reported differently from an existing file without contents.
  const char* argument;  // null: a file whose contents are `fileContents`
  const char* fileContents;
  std::vector<LogLine> lines;  // after the version line
};

class JsonParseFailureTest : public JsonOpenTest,
                             public ::testing::WithParamInterface<ParseFailureCase> {};

// The HAL library is installed although no case gets that far. Otherwise the check that it is not
// loaded would hold merely because there was nothing to load.
TEST_P(JsonParseFailureTest, StopsBeforeTheModelIsLookedAt) {
  const ParseFailureCase& c = GetParam();
  SdkDevice::InstallHal();
  const std::string argument =
      c.argument != nullptr ? c.argument : WriteScratchFile("options.json", c.fileContents);
  // No model either: the document is reported first.
  EXPECT_EQ(OpenJson(argument, ModelArguments{}), 1);
  std::vector<LogLine> expected{kOpenVersion};
  expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  EXPECT_THAT(log.Lines(), ElementsAreArray(expected));
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
}

// One message stands for a missing file, an empty file and text that does not parse. What tells
// them apart in the log is the line before it, for text or for a file.
const LogLine kParseError = Error(
    "parseJsonObject: KORA SDK [Error]: Json Parsing Error, no file or invalid file or contents");

// The first two arguments are refused before the Open settles on text or file, so their logs have
// no passed-as line. A single blank after the closing brace is enough for that, though "{} " would
// be valid JSON.
INSTANTIATE_TEST_SUITE_P(
    Arguments, JsonParseFailureTest,
    ::testing::Values(
        ParseFailureCase{
            "Empty",
            "",
            nullptr,
            {Error("parseJsonObject: KORA SDK [ERROR]: jsonSDKOptions Argument is empty")}},
        ParseFailureCase{
            "TextWithATrailingBlank",
            "{} ",
            nullptr,
            {Error("parseJsonObject: KORA SDK: Invalid Json Object is passed in string")}},
        ParseFailureCase{
            "InvalidText", R"({"ModelFWType": })", nullptr, {kPassedAsText, kParseError}},
        ParseFailureCase{"MissingFile", "/data/none.json", nullptr, {kPassedInFile, kParseError}},
        ParseFailureCase{"EmptyFile", nullptr, "", {kPassedInFile, kParseError}}),
    [](const auto& info) { return std::string(info.param.name); });

// The document "{}" lacks the model type as well, and both mistakes give code 1. The log is what
// shows that the model was looked at first.
TEST_F(JsonOpenTest, MissingModelIsReportedBeforeTheFramework) {
  SdkDevice::InstallHal();
  EXPECT_EQ(OpenJson("{}", ModelArguments{}), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(kOpenVersion, kPassedAsText,
                          Error("setOptions_model: KORA SDK [Error]: Model is not passed")));
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
}

// ---------------------------------------------------------------------------------
// The model as a path, as bytes or as a caller buffer

struct ModelCase {
  const char* name;
  bool path;
  bool bytes;
  bool pointer;
  // Given apart from `pointer`, so that a buffer without a size and a size without a buffer can be
  // tried. Both count as no model.
  uint32_t size;
  // The word expected in the model line: File, Buffer or BufferPtr. The test also chooses its
  // checks by it.
  const char* mode;  // null: no model is taken
};

class JsonModelTest : public JsonOpenTest, public ::testing::WithParamInterface<ModelCase> {
 protected:
  void SetUp() override {
    JsonOpenTest::SetUp();
    SdkDevice::InstallHal();
    // Fills the buffer with 0xa0 to 0xaf, a different value in each byte, so that a shifted,
    // shortened or changed copy is noticed. The values also differ from those in modelBytes.
    for (size_t i = 0; i < sizeof callerModel; ++i) {
      callerModel[i] = static_cast<uint8_t>(0xa0 + i);
    }
  }
  // The caller's model buffer: on the stack of the test, so that releasing it would
  // end the test.
  uint8_t callerModel[16];
  const std::vector<uint8_t> modelBytes{'T', 'F', 'L', '3', 1, 2};
};

// When several models are given, the path comes before the bytes and the bytes before the caller's
// buffer. The ones passed over must leave no trace in the options, which is why the fields of the
// other two ways are checked as well.
TEST_P(JsonModelTest, TakesTheFirstModelGiven) {
  const ModelCase& c = GetParam();
  ModelArguments model;
  model.path = c.path ? modelPath : "";
  model.bytes = c.bytes ? modelBytes : std::vector<uint8_t>{};
  model.pointer = c.pointer ? callerModel : nullptr;
  model.size = c.size;
  uint8_t kept[sizeof callerModel];
  // Copied before the Open, to prove at the end that neither the Open nor the Close wrote into the
  // caller's buffer.
  std::memcpy(kept, callerModel, sizeof kept);

  if (c.mode == nullptr) {
    EXPECT_EQ(OpenJson(MinimalDocument(), model), 1);
    EXPECT_THAT(log.Lines(),
                ElementsAre(kOpenVersion, kPassedAsText,
                            Error("setOptions_model: KORA SDK [Error]: Model is not passed")));
    EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
    // No session was opened, so there are no options to look at and nothing to close.
    return;
  }
  ASSERT_EQ(OpenJson(MinimalDocument(), model), 0);
  // Index 2 is the line after the Open's version line and the parse line.
  EXPECT_EQ(log.Lines()[2], ModelPassedAs(c.mode));
  const KoraOptionsV2& seen = Hal().lastOptions;
  const std::string mode = c.mode;
  if (mode == "File") {
    EXPECT_EQ(seen.modelPath, modelPath);
    EXPECT_EQ(seen.prototxt, modelPath);
  } else {
    // Only a model passed as a path names a file.
    EXPECT_EQ(seen.modelPath, "");
    EXPECT_EQ(seen.prototxt, "");
  }
  // Must be empty in the other two modes even when bytes were passed, as in
  // PathBeforeBytesAndBuffer.
  EXPECT_EQ(seen.modelBuffer, mode == "Buffer" ? modelBytes : std::vector<uint8_t>{});
  if (mode == "BufferPtr") {
    EXPECT_EQ(seen.modelBufferPtr, callerModel);  // borrowed, not copied
    EXPECT_EQ(seen.modelBufferSize, c.size);
    EXPECT_EQ(Hal().lastModelBufferPtrBytes,
              std::vector<uint8_t>(callerModel, callerModel + c.size));
  } else {
    EXPECT_EQ(seen.modelBufferPtr, nullptr);
    EXPECT_EQ(seen.modelBufferSize, 0u);
  }
  EXPECT_FALSE(seen.encrypted);
  EXPECT_EQ(session->Close(), 0);
  EXPECT_EQ(std::memcmp(kept, callerModel, sizeof kept), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, JsonModelTest,
    ::testing::Values(ModelCase{"Path", true, false, false, 0, "File"},
                      ModelCase{"Bytes", false, true, false, 0, "Buffer"},
                      ModelCase{"CallerBuffer", false, false, true, 16, "BufferPtr"},
                      ModelCase{"PathBeforeBytesAndBuffer", true, true, true, 16, "File"},
                      ModelCase{"BytesBeforeBuffer", false, true, true, 16, "Buffer"},
                      ModelCase{"CallerBufferOfPartOfItsLength", false, false, true, 5,
                                "BufferPtr"},
                      ModelCase{"Nothing", false, false, false, 0, nullptr},
                      ModelCase{"CallerBufferWithoutSize", false, false, true, 0, nullptr},
                      ModelCase{"SizeWithoutCallerBuffer", false, false, false, 16, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// The keys that the Open reads itself, with the conversions of the JSON library

struct OwnKeyCase {
  const char* name;
  // Members without the enclosing braces. MinimalDocument puts them into an otherwise complete
  // document, so that the key under test is the one thing that varies.
  const char* keys;
  void (*check)(const KoraOptionsV2& seen);
};

class JsonOwnKeyTest : public JsonOpenTest, public ::testing::WithParamInterface<OwnKeyCase> {};

TEST_P(JsonOwnKeyTest, ReachesTheSessionObjectAsRead) {
  SdkDevice::InstallHal();
  // An ASSERT, because `check` reads the options of the last opened session object and would
  // otherwise judge something that this document did not produce.
  ASSERT_EQ(OpenJson(MinimalDocument(GetParam().keys)), 0);
  GetParam().check(Hal().lastOptions);
  EXPECT_EQ(session->Close(), 0);
}

// The conversions are those of the JSON library: booleans count as the numbers 1 and 0, and
// fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. The Open adds no range check of
// its own, and negative thread counts reach the session object as they are. The row with
// 4294967298.5 is cut to 4294967298, which is 2^32 + 2, and wraps to 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, JsonOwnKeyTest,
    ::testing::Values(
        OwnKeyCase{"ThreadCountFractionIsCut", R"("cpuThreadCount": 2.9)",
                   [](const KoraOptionsV2& seen) { EXPECT_EQ(seen.cpuThreadCount, 2); }},
        OwnKeyCase{"NegativeThreadCountIsCutTowardZero", R"("cpuThreadCount": -2.9)",
                   [](const KoraOptionsV2& seen) { EXPECT_EQ(seen.cpuThreadCount, -2); }},
        OwnKeyCase{"ThreadCountTrueIsOne", R"("cpuThreadCount": true)",
                   [](const KoraOptionsV2& seen) { EXPECT_EQ(seen.cpuThreadCount, 1); }},
        OwnKeyCase{"ThreadCountMinus99IsPassedOn", R"("cpuThreadCount": -99)",
                   [](const KoraOptionsV2& seen) { EXPECT_EQ(seen.cpuThreadCount, -99); }},
        OwnKeyCase{"FloatListsTakeBooleans", R"("scale": [true, 0.25], "mean": [false])",
                   [](const KoraOptionsV2& seen) {
                     EXPECT_EQ(seen.scale, (std::vector<float>{1.f, 0.25f}));
                     EXPECT_EQ(seen.mean, std::vector<float>{0.f});
                   }},
        OwnKeyCase{"InputShapeFractionsAreCut", R"("input_shape": [[1, 2.7], []])",
                   [](const KoraOptionsV2& seen) {
                     // An empty inner list is kept as an entry. Dropping it would move the shapes
                     // behind it to another input index.
                     EXPECT_EQ(seen.inputShape, (std::vector<std::vector<int32_t>>{{1, 2}, {}}));
                   }},
        // Beyond the 32-bit range a number is cut, then wraps like an integer would.
        OwnKeyCase{"ThreadCountFractionBeyondTheRangeWraps", R"("cpuThreadCount": 4294967298.5)",
                   [](const KoraOptionsV2& seen) { EXPECT_EQ(seen.cpuThreadCount, 2); }},
        OwnKeyCase{
            "InputShapeFractionBeyondTheRangeWraps", R"("input_shape": [[1e10, -1.5]])",
            [](const KoraOptionsV2& seen) {
              // 1e10 less twice 2^32, that is 10000000000 - 8589934592, leaves 1410065408, which
              // fits into 32 bits. The second number is in range and is just cut, from -1.5 to -1.
              EXPECT_EQ(seen.inputShape, (std::vector<std::vector<int32_t>>{{1410065408, -1}}));
            }},
        OwnKeyCase{"EmptyModelNameIsKept", R"("model_name": "")",
                   [](const KoraOptionsV2& seen) { EXPECT_EQ(seen.modelName, ""); }},
        OwnKeyCase{"ReshapeAllowed", R"("allowReshape": true)",
                   [](const KoraOptionsV2& seen) { EXPECT_TRUE(seen.allowReshape); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JsonOpenTest, InputShapeOfTheDocumentIsWhatTheSessionAnswers) {
  SdkDevice::InstallHal();
  ASSERT_EQ(OpenJson(MinimalDocument(R"("input_shape": [[1, 224, 224, 3], [1, 10]])")), 0);
  std::vector<int> shape;
  // The index counts from 0, so 1 asks for the second shape. The two shapes differ in length, so
  // an answer for the wrong input could not pass.
  EXPECT_EQ(session->GetModelInputShape(1, &shape), 0);
  EXPECT_EQ(shape, (std::vector<int>{1, 10}));
  EXPECT_EQ(session->Close(), 0);
}

// ---------------------------------------------------------------------------------
// The caller's GPU cache buffer

TEST_F(JsonOpenTest, CallerGpuCacheBufferIsPassedOnAndNeverReleased) {
  SdkDevice::InstallHal();
  char cache[200];  // on the stack: releasing it would end the test
  std::memset(cache, 'c', sizeof cache);
  // The document asks for 100 bytes and the caller brings 200, so the size that arrives shows
  // which of the two was taken. The model type is TENSORFLOWLITE on the GPU, the one unit for
  // which the cache keys and the buffer are used.
  ASSERT_EQ(OpenJson(R"({"ModelFWType": "TENSORFLOWLITE", "input_names": ["x"],
                         "output_names": ["y"], "ComputingUnit": "GPU",
                         "GpuCachePath": "/data/cache", "cacheSize": 100,
                         "ExecutionDataType": "FLOAT16"})",
                     ModelFile(modelPath), cache, sizeof cache),
            0);
  const KoraOptionsV2& seen = Hal().lastOptions;
  EXPECT_EQ(seen.gpuCacheBuffer, cache);
  EXPECT_EQ(seen.cacheSize, 200u);  // the larger of the document's and the caller's
  EXPECT_EQ(seen.prototxt, "/data/cache");
  EXPECT_EQ(seen.modelFlag, kora::AddOptions::MAXENUM);  // only the document sets it
  // With a buffer from the caller, the line about a missing one must not appear.
  EXPECT_THAT(log.Matching("GpuCache"), IsEmpty());
  EXPECT_EQ(session->Close(), 0);
  // Compared after the Close, so that a write at any time in the life of the session would show.
  EXPECT_EQ(std::string(cache, sizeof cache), std::string(sizeof cache, 'c'));
}

// MinimalDocument runs on the CPU. There neither the caller's buffer nor the document's cacheSize
// has an effect: the pointer stays null and the size 0, although 64 and 8 were given.
TEST_F(JsonOpenTest, CallerGpuCacheBufferIsIgnoredOffTheGpu) {
  SdkDevice::InstallHal();
  char cache[8] = {};
  ASSERT_EQ(
      OpenJson(MinimalDocument(R"("cacheSize": 64)"), ModelFile(modelPath), cache, sizeof cache),
      0);
  EXPECT_EQ(Hal().lastOptions.gpuCacheBuffer, nullptr);
  EXPECT_EQ(Hal().lastOptions.cacheSize, 0u);
  EXPECT_EQ(session->Close(), 0);
}

// ---------------------------------------------------------------------------------
// A JSON value of the wrong type: the JSON library's type error leaves the Open, and
// nothing that the Open obtained or allocated stays behind

// A document nested far deeper than any document may be, in each key that the Open
// reads and in one that it does not: refused as it is parsed, on a thread with a
// small stack, before anything is opened.

// Every member of a GPU document that reaches every read of the Open, in its order.
const std::pair<const char*, const char*> kEveryMember[] = {
    {"ModelFWType", R"("TENSORFLOWLITE")"}, {"input_names", R"(["input"])"},
    {"output_names", R"(["output"])"},      {"ComputingUnit", R"("GPU")"},
    {"GpuCachePath", R"("/data/cache")"},   {"cacheSize", "64"},
    {"Prototxt", R"("/data/net.prototxt")"}, {"ExecutionDataType", R"("FLOAT32")"},
    {"scale", "[1.0]"},                     {"mean", "[0.0]"},
    {"stddev", "[1.0]"},                    {"cpuThreadCount", "2"},
    {"allowReshape", "false"},              {"enable_secure", "false"},
    {"model_name", R"("net")"},             {"input_shape", "[[1, 2]]"},
    {"AddOptions", R"("HIGH_RESOLUTION")"}, {"Mode", R"("RELEASE")"},
    {"Dvfs", R"("LOW_PERFORMANCE")"},       {"comment", R"("read by nobody")"},
};

// The document of every member, with `key` holding `value` instead.
std::string EveryMemberWith(const std::string& key, const std::string& value) {
  // `value` is inserted as raw JSON, so a string has to bring its own quotes. A key that is not in
  // kEveryMember changes nothing, and the ordinary document results.
  std::string document = "{";
  for (const auto& [member, text] : kEveryMember) {
    // The document starts as a single brace, so a size above 1 means that a member has been
    // written and a comma is due. Beginning with a std::string makes the rest of the chain string
    // concatenation, and comparing with `key`, also a std::string, compares contents and not
    // pointers.
    document += std::string(document.size() > 1 ? ", " : "") + "\"" + member +
                "\": " + (member == key ? value : text);
  }
  return document + "}";
}

class JsonDeepDocumentTest
    : public JsonOpenTest,
      public ::testing::WithParamInterface<std::tuple<Form, Nesting, const char*>> {};

// The depth must be refused during parsing, whichever key holds the nested value. The log ends
// with kParseError and has no model line, so neither the model nor Initialize was reached.
TEST_P(JsonDeepDocumentTest, IsAParseFailureAndOpensNothing) {
  const auto [form, nesting, key] = GetParam();
  SdkDevice::InstallHal();
  // At 100000 levels, code that calls itself once per level would exhaust the small stack and
  // crash the test instead of returning a code.
  const std::string argument = Argument(form, EveryMemberWith(key, DeepText(nesting, 100000)));
  char gpuCache[16] = {};
  // A value that is not among the expected codes, so the test cannot pass if the call on the other
  // thread did not store its result.
  int code = -1;
  RunOnSmallStack([&] {
    code = session->Open(argument, modelPath, {}, nullptr, 0, gpuCache, sizeof gpuCache);
  });
  EXPECT_EQ(code, 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(kOpenVersion, form == Form::kText ? kPassedAsText : kPassedInFile,
                          kParseError));
  EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
  EXPECT_EQ(wrapper()->neuralSession.sphalHandle, nullptr);
  EXPECT_EQ(session->Close(), 1);
}

// Two forms, two kinds of nesting and twenty members make 160 tests. The keys are taken from
// kEveryMember, so a member added there is covered here too; since it becomes part of the test
// name, it has to consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, JsonDeepDocumentTest,
    ::testing::Combine(::testing::Values(Form::kText, Form::kFile),
                       ::testing::Values(Nesting::kArrays, Nesting::kObjects),
                       ::testing::ValuesIn([] {
                         std::vector<const char*> keys;
                         for (const auto& member : kEveryMember) {
                           keys.push_back(member.first);
                         }
                         return keys;
                       }())),
    [](const auto& info) {
      return std::string(std::get<2>(info.param)) + NestingName(std::get<1>(info.param)) +
             FormName(std::get<0>(info.param));
    });

// The counterpart of the refusal above: a document of exactly kMaxDocumentDepth levels is
// accepted, and it must be parsed, read and released within the small stack. The nesting sits in
// "comment", a key that the Open does not read, so nothing else can make it fail.
TEST_F(JsonOpenTest, DocumentAtTheDepthLimitOpens) {
  SdkDevice::InstallHal();
  // The comment's value holds all but the enclosing object's level.
  const std::string document =
      EveryMemberWith("comment", DeepText(Nesting::kObjects, kora_sdk::sdkv2::kMaxDocumentDepth - 1));
  int code = -1;
  RunOnSmallStack([&] { code = OpenJson(document); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Hal().opens, 1);
  // The document says 2 while the default is 1, so the members were really read and not replaced
  // by defaults.
  EXPECT_EQ(Hal().lastOptions.cpuThreadCount, 2);
}

// The library that Initialize opens: the HAL library where it is installed, otherwise the vendor
// library. Each has its own handle to give back, so the type errors are tried on both roads.
enum class Road { kHal, kVendor };

struct TypeErrorCase {
  const char* name;
  std::string document;  // read from a file, which takes any top-level value
  // The JSON library's number for the error: 302 when a value has the wrong type for the
  // conversion, 306 when value() is called on something that is not an object.
  int id;
  const char* what;      // part of the exception's text, naming the value that threw
  bool afterInitialize;  // the platform library was open when it threw
};

// Pairs each document with each road. The test opens two sessions with the same arguments, so the
// path of the document and the cache buffer are members that both Opens share.
class JsonTypeErrorTest : public JsonOpenTest,
                          public ::testing::WithParamInterface<std::tuple<Road, TypeErrorCase>> {
 protected:
  void SetUp() override {
    JsonOpenTest::SetUp();
    // On the vendor road the HAL library is left out, and this absence alone sends Initialize to
    // the vendor library.
    if (road() == Road::kHal) {
      SdkDevice::InstallHal();
    }
    // PrototxtAsNumber uses a CAFFE model, which needs the wrapper to get through Initialize and
    // as far as the Prototxt key.
    SdkDevice::PlaceVendorFile("libkora_caffe_wrapper.so");
    argument = WriteScratchFile("options.json", param().document);
  }
  Road road() const { return std::get<0>(GetParam()); }
  const TypeErrorCase& param() const { return std::get<1>(GetParam()); }

  // Opens `target` with the document, with a caller GPU cache buffer so that every key
  // is read, on a thread with a small stack; the id of the type error, 0 when there
  // was none.
  int OpenExpectingTypeError(kora_sdk::KoraSessionInterface* target, std::string* what) {
    int id = 0;
    RunOnSmallStack([&] {
      // The exception has to be caught on the thread that runs the Open; one that leaves a
      // thread's function ends the whole process. Type errors alone are caught, so an exception of
      // another kind is not mistaken for the expected one.
      try {
        target->Open(argument, modelPath, {}, nullptr, 0, gpuCache, sizeof gpuCache);
      } catch (const json::type_error& error) {
        // The counted Open passes null, because a copy of the text would outlive the call and show
        // up as a live allocation.
        if (what != nullptr) {
          *what = error.what();
        }
        id = error.id;
      }
    });
    return id;
  }

  // Nothing of the platform library is held.
  void ExpectNothingHeld(const kora_sdk::KoraWrapperSession* opened, int references) {
    // Called after an Open that threw and before any Close, so the Open itself must have given
    // everything back while the exception passed through it. `references` is the count from before
    // that Open; it covers the vendor road, on which the library opened is this one.
    EXPECT_FALSE(TestDevice::IsLoaded(kHalLibrary));
    EXPECT_EQ(ThisLibraryReferences(), references);
    EXPECT_EQ(opened->neuralSession.sphalHandle, nullptr);
    EXPECT_EQ(opened->neuralSession.vndkHandle, nullptr);
    EXPECT_EQ(opened->koraSessionPtr, nullptr);
    EXPECT_EQ(opened->spAdapter, nullptr);
    EXPECT_EQ(HalRecords().created, 0);
  }

  std::string argument;
  char gpuCache[32] = {};
};

// Opens the same document twice. The first Open shows which error is thrown and how far it got;
// the second is measured. Anything that the first one allocated once and kept is already part of
// the count taken before the second.
TEST_P(JsonTypeErrorTest, PassesOutAndLeavesNothingBehind) {
  const TypeErrorCase& c = param();
  const int references = ThisLibraryReferences();

  // A first Open shows the error and where it arose.
  kora_sdk::KoraSessionInterface* first = nullptr;
  ASSERT_EQ(kora_sdk::CreateKoraSession(&first), 0);
  std::string what;
  EXPECT_EQ(OpenExpectingTypeError(first, &what), c.id);
  EXPECT_THAT(what, HasSubstr(c.what));
  // Initialize logs its version line once when it starts. Its presence or absence shows whether
  // the error arose after Initialize or before it.
  EXPECT_EQ(log.Matching("KORA SDK: Initialize: Veltrix 2.0").size(), c.afterInitialize ? 1u : 0u);
  // No session object may be set up before all keys have been read, since the error would then
  // leave it behind.
  EXPECT_THAT(log.Matching("setKoraSessionPtr"), IsEmpty());
  ExpectNothingHeld(static_cast<kora_sdk::KoraWrapperSession*>(first), references);
  EXPECT_EQ(first->Close(), 1);
  // The first session is destroyed before the counting starts, so releasing it cannot offset
  // something that the second Open leaves behind.
  EXPECT_EQ(kora_sdk::DestroyKoraSession(first), 0);

  // The same Open again, counting what is live around it alone.
  log.Clear();
  const int descriptors = OpenDescriptorCount();
  const long before = LiveAllocations();
  // The result is kept and checked later. No expectation stands between the two readings of
  // LiveAllocations, because allocations made by the test framework would be counted with those of
  // the Open.
  const int id = OpenExpectingTypeError(session, nullptr);
  log.Clear();  // the captured lines are the test's, not the Open's
  const long after = LiveAllocations();
  EXPECT_EQ(id, c.id);
  EXPECT_EQ(after, before);
  // Reading the document from a file opens a descriptor, and it must be closed even though the
  // Open ends with an exception.
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  ExpectNothingHeld(wrapper(), references);
}

// Just the first two rows fail before Initialize: the model type is read ahead of it, and a
// top-level list has no members to read. Each `what` names the type found, which tells which value
// threw. In ThreadCountIsReadBeforeDvfs both keys are wrong, but "must be number" belongs to the
// thread count. In InputShapeNestedToTheLimit two levels of lists are right, and the third stands
// where a number is expected.
const std::vector<TypeErrorCase> kTypeErrors = {
    {"ModelTypeAsNumber", R"({"ModelFWType": 3})", 302, "type must be string, but is number",
     false},
    {"DocumentIsAList", "[1, 2]", 306, "cannot use value() with array", false},
    {"InputNamesAsText", R"({"ModelFWType": "TENSORFLOWLITE", "input_names": "input"})", 302,
     "type must be array, but is string", true},
    {"ComputingUnitAsNumber", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": 1})", 302,
     "type must be string, but is number", true},
    {"GpuCachePathAsList",
     R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "GPU", "GpuCachePath": ["/data"]})", 302,
     "type must be string, but is array", true},
    {"CacheSizeAsText",
     R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "GPU", "cacheSize": "64"})", 302,
     "type must be number, but is string", true},
    {"PrototxtAsNumber", R"({"ModelFWType": "CAFFE", "ComputingUnit": "CPU", "Prototxt": 1})", 302,
     "type must be string, but is number", true},
    {"DataTypeAsNull",
     R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU", "ExecutionDataType": null})", 302,
     "type must be string, but is null", true},
    {"ScaleAsText", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU",
                        "ExecutionDataType": "FLOAT32", "scale": "1"})",
     302, "type must be array, but is string", true},
    {"MeanElementAsText", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU",
                              "ExecutionDataType": "FLOAT32", "mean": ["1"]})",
     302, "type must be number, but is string", true},
    {"StddevAsObject", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU",
                           "ExecutionDataType": "FLOAT32", "stddev": {}})",
     302, "type must be array, but is object", true},
    {"ThreadCountAsText", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU",
                              "ExecutionDataType": "FLOAT32", "cpuThreadCount": "2"})",
     302, "type must be number, but is string", true},
    {"ReshapeAsNumber", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU",
                            "ExecutionDataType": "FLOAT32", "allowReshape": 1})",
     302, "type must be boolean, but is number", true},
    {"SecureAsText", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU",
                         "ExecutionDataType": "FLOAT32", "enable_secure": "true"})",
     302, "type must be boolean, but is string", true},
    {"ModelNameAsNumber", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU",
                              "ExecutionDataType": "FLOAT32", "model_name": 5})",
     302, "type must be string, but is number", true},
    {"InputShapeAsFlatList", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU",
                                 "ExecutionDataType": "FLOAT32", "input_shape": [1, 224]})",
     302, "type must be array, but is number", true},
    {"ModeAsNumber", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU",
                         "ExecutionDataType": "FLOAT32", "Mode": 1})",
     302, "type must be string, but is number", true},
    // Nested as deep as a document may be, the integer keys too give the type error.
    {"ThreadCountNestedToTheLimit",
     R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU", "ExecutionDataType": "FLOAT32",
        "cpuThreadCount": )" +
         DeepText(Nesting::kArrays, kora_sdk::sdkv2::kMaxDocumentDepth - 1) + "}",
     302, "type must be number, but is array", true},
    {"InputShapeNestedToTheLimit",
     R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU", "ExecutionDataType": "FLOAT32",
        "input_shape": )" +
         DeepText(Nesting::kArrays, kora_sdk::sdkv2::kMaxDocumentDepth - 1) + "}",
     302, "type must be number, but is array", true},
    {"CacheSizeNestedToTheLimit",
     R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "GPU", "cacheSize": )" +
         DeepText(Nesting::kObjects, kora_sdk::sdkv2::kMaxDocumentDepth - 1) + "}",
     302, "type must be number, but is object", true},
    // The Open's own keys are read before the model flag, mode and DVFS setting.
    {"ThreadCountIsReadBeforeDvfs", R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU",
                                        "ExecutionDataType": "FLOAT32", "Dvfs": [1],
                                        "cpuThreadCount": "2"})",
     302, "type must be number, but is string", true},
};

// Each row must give the same id and text on both roads, because the reading of the document does
// not depend on which library was opened.
INSTANTIATE_TEST_SUITE_P(Documents, JsonTypeErrorTest,
                         ::testing::Combine(::testing::Values(Road::kHal, Road::kVendor),
                                            ::testing::ValuesIn(kTypeErrors)),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) +
                                  (std::get<0>(info.param) == Road::kHal ? "OnTheHalRoad"
                                                                         : "OnTheVendorRoad");
                         });

}  // namespace
}  // namespace kora_test
