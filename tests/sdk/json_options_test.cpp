// The JSON options document: its two forms, every key's missing, invalid and
// accepted values, the number conversions, the GPU cache rules, the prototxt rule per
// model mode, and the JSON library's type errors passing out of the readers.

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "deep_json.h"
#include "kora_sdk/kora_sdk_json.h"
#include "kora_test.h"
#include "small_stack.h"

namespace kora_test {
namespace {

namespace sdkv2 = kora_sdk::sdkv2;
using kora::ComputeUnit;
using kora::ExecType;
using kora::KoraOptionsV2;
using kora::ModelType;
using kora_sdk::ModelFWType;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The two forms of the document argument.
enum class Form { kText, kFile };

// Gives the suffix that completes a generated test name. GoogleTest accepts only letters, digits
// and underscores there, so a new form needs a word without blanks or punctuation.
const char* FormName(Form form) { return form == Form::kText ? "AsText" : "InAFile"; }

// Expected as soon as the text form has been recognised, before the text is parsed: a syntax error
// yields this line first and kParseError after it. Text that does not end in a closing brace never
// gets this far and logs a different error alone.
const LogLine kParsedText = Info("parseJsonObject: KORA SDK: Json Object is passed as string");
// Expected for anything that does not start with an opening brace, whether or not such a file
// exists. A missing file therefore logs this line and then kParseError.
const LogLine kParsedFile = Info("parseJsonObject: KORA SDK: Json Object is passed in File");
// One message stands for every failure after the form was chosen: unreadable file, syntax error,
// excessive nesting or a NUL byte. Tests that need to tell these apart must do so by their input,
// not by the log.
const LogLine kParseError = Error(
    "parseJsonObject: KORA SDK [Error]: Json Parsing Error, no file or invalid file or contents");
const LogLine kNoInputNames =
    Info("setOptions_inputOutputNames: KORA SDK [INFO]: No input names are passed in json object");
const LogLine kNoOutputNames =
    Info("setOptions_inputOutputNames: KORA SDK [INFO]: No output names are passed in json object");
// Expected whenever the call ends without a usable buffer on a framework with a GPU cache: either
// the caller gave none, or the one given was dropped for having size 0. In the second case it
// follows kGpuCacheDropped.
const LogLine kGpuCacheBufferNull = Info(
    "setOptions_computeUnit: KORA SDK [INFO]: GpuCache Buffer is NULL, So, if application path "
    "has gpu_cached_bin (will try to use it), else recaching is done and gpu_cache_bin will be "
    "generated at application path");
// Logged when both the document's size and the caller's size come to 0 while a buffer was given.
// The table expects kGpuCacheBufferNull right after it, so the two lines must stay in that order.
const LogLine kGpuCacheDropped = Info(
    "setOptions_computeUnit: KORA SDK [INFO]: Either no cacheSize or 0 is passed setting "
    "gpuCacheBuffer = NULL");
// Covers an absent word and an unknown word alike. The flag readers have no separate error for a
// bad word, unlike the model type, compute unit and execution type readers.
const LogLine kNoModelFlag = Info(
    "setOptions_modelFlag_mode_dvfs: KORA SDK [INFO]: AddOptions MODEL FLAG is invalid or not "
    "passed,setting it to AddOptions::MAXENUM");
const LogLine kNoMode = Info(
    "setOptions_modelFlag_mode_dvfs: KORA SDK [INFO]: Invalid Mode or no mode is passed,setting "
    "it to MODE::MAXENUM");
const LogLine kNoDvfs = Info(
    "setOptions_modelFlag_mode_dvfs KORA SDK [INFO]: Invalid Dvfs or no Dvfs value is "
    "passed,setting it to Dvfs::MAXENUM");

// A recognisable value for both path fields of the record. When a test later finds it in prototxt,
// the reader left that field alone; an empty string or another path shows that the reader wrote
// it.
constexpr char kModelPath[] = "/data/m/model.tflite";

// The path of a scratch file holding `contents`.
std::string WriteDocument(const std::string& contents) {
  // The same name is used for each document, so a test should finish with one document before it
  // writes the next.
  const std::string path = ScratchPath("options.json");
  // Binary mode keeps newlines and NUL bytes exactly as given. The unnamed stream is destroyed at
  // the end of this statement, which flushes and closes the file before the path is handed out; a
  // named stream could still hold unwritten bytes when the parser opens it.
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

// Base of all the suites here. It adds a checked parse and a prepared record to KoraTest, whose
// captured log is compared line by line after each reader call.
class JsonOptionsTest : public KoraTest {
 protected:
  // Parses `text` in the given form; the log is cleared of the parse's own line.
  json Parse(Form form, const std::string& text) {
    // The document goes in either directly or through a scratch file. Text must start with an
    // opening brace to be taken as text, so a document such as "[1, 2]" can only be passed with
    // Form::kFile.
    std::string argument = form == Form::kText ? text : WriteDocument(text);
    json document;
    // These checks are EXPECT rather than ASSERT because GoogleTest's fatal assertions return
    // without a value and so cannot be used in a function that returns json. After a failure the
    // caller goes on with whatever the parse left.
    EXPECT_EQ(sdkv2::parseJsonObject(argument, document), 0) << text;
    EXPECT_THAT(log.Lines(), ElementsAre(form == Form::kText ? kParsedText : kParsedFile));
    // Without this the tests would find the parse's own line in front of the lines of the reader
    // they examine, and their exact comparisons would fail.
    log.Clear();
    return document;
  }

  // A record as setOptions_model leaves it for a model passed by its path.
  static KoraOptionsV2 WithModelPath() {
    // Both path fields start out equal because setOptions_model stores the path twice. The GPU and
    // Caffe rules later overwrite prototxt only, so tests can check that modelPath survives.
    KoraOptionsV2 options;
    options.prototxt = kModelPath;
    options.modelPath = kModelPath;
    return options;
  }
};

// A table of documents, each read in both forms.
template <typename Case>
class DocumentTable : public JsonOptionsTest,
                      public ::testing::WithParamInterface<std::tuple<Form, Case>> {
 protected:
  // The explicit "this->" is required: the parameter interface is a base that depends on the
  // template argument, so an unqualified GetParam would not be found when the template is parsed.
  const Case& Param() const { return std::get<1>(this->GetParam()); }
  // Parses anew on each call and empties the log, so a test calls it once, before the reader under
  // test. Calling it after the reader would make the check inside Parse fail on the reader's
  // lines.
  json Document() { return Parse(std::get<0>(this->GetParam()), Param().document); }
};

// Joins the case name and the form, for example "Cpu" and "InAFile" to "CpuInAFile". Case names
// must be unique within a table, since the form only separates the two runs of one case.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Form, Case>>& info) {
  return std::string(std::get<1>(info.param).name) + FormName(std::get<0>(info.param));
}

// Crosses the table with the two forms, so the ten compute unit cases become twenty tests. Each
// reader is thereby checked on documents from both parse routes.
template <typename Case>
auto BothForms(const std::vector<Case>& cases) {
  // ValuesIn copies the cases, which lets callers pass a temporary vector. The const char* members
  // inside are copied as pointers only and must refer to string literals.
  return ::testing::Combine(::testing::Values(Form::kText, Form::kFile),
                            ::testing::ValuesIn(cases));
}

// ---------------------------------------------------------------------------------
// parseJsonObject

struct ParseCase {
  // Becomes the test name unchanged, so it has to be a valid and unique identifier within the
  // table.
  const char* name;
  const char* argument;  // null: the path of a scratch file holding `fileContents`
  const char* fileContents;
  int code;
  // The complete log in order. An empty list would demand silence, because the comparison is exact
  // and not a search.
  std::vector<LogLine> lines;
  const char* document;  // the parsed document, on success
};

// Takes the raw argument instead of a form and a document, since these cases are about how the
// argument itself is classified.
class ParseTest : public JsonOptionsTest, public ::testing::WithParamInterface<ParseCase> {};

// Checks the return code, the whole log and, on success, the content. What a failure leaves in the
// document is covered by ParseFailureReplacesTheEarlierDocument.
TEST_P(ParseTest, GivesTheCodeLinesAndDocument) {
  const ParseCase& c = GetParam();
  // The contents travel as a C string and would end at a first NUL byte, which is why documents
  // with NUL bytes have a table of their own with std::string.
  std::string argument = c.argument != nullptr ? c.argument : WriteDocument(c.fileContents);
  // Starts with an unrelated member so that a parse which merged into the old value, or left it in
  // place, would differ from the expected document. "{}" shows this best, as nothing of "earlier"
  // may remain.
  json document = {{"earlier", true}};
  EXPECT_EQ(sdkv2::parseJsonObject(argument, document), c.code);
  EXPECT_THAT(log.Lines(), ElementsAreArray(c.lines));
  if (c.code == 0) {
    // This equality treats 4 and 4.0 as the same number. The exact number types are checked by
    // BuildTest.
    EXPECT_EQ(document, json::parse(c.document));
  }
}

// The cases pin down the classification. A first character '{' means text, and its last character
// must then be '}': "{} " is refused with its own error before any parsing. "{} {}" passes both
// character checks and fails in the parser. " {}" starts with a blank, so it is taken for a path
// that cannot be read. The brace checks concern text only: a file may have blanks around its
// object, or hold an array at the top level, which the type error tests depend on.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseTest,
    ::testing::Values(
        ParseCase{"EmptyArgument",
                  "",
                  nullptr,
                  1,
                  {Error("parseJsonObject: KORA SDK [ERROR]: jsonSDKOptions Argument is empty")},
                  nullptr},
        ParseCase{"EmptyObjectText", "{}", nullptr, 0, {kParsedText}, "{}"},
        ParseCase{"ObjectText",
                  R"({"ModelFWType": "CAFFE", "input_names": ["data"]})",
                  nullptr,
                  0,
                  {kParsedText},
                  R"({"ModelFWType": "CAFFE", "input_names": ["data"]})"},
        ParseCase{"TextWithATrailingBlank",
                  "{} ",
                  nullptr,
                  1,
                  {Error("parseJsonObject: KORA SDK: Invalid Json Object is passed in string")},
                  nullptr},
        ParseCase{"TextWithATrailingNewline",
                  "{\"Mode\": \"DEBUG\"}\n",
                  nullptr,
                  1,
                  {Error("parseJsonObject: KORA SDK: Invalid Json Object is passed in string")},
                  nullptr},
        ParseCase{"TextWithoutItsClosingBrace",
                  R"({"cacheSize": 1)",
                  nullptr,
                  1,
                  {Error("parseJsonObject: KORA SDK: Invalid Json Object is passed in string")},
                  nullptr},
        ParseCase{"TextWithASyntaxError",
                  R"({"ModelFWType": })",
                  nullptr,
                  1,
                  {kParsedText, kParseError},
                  nullptr},
        ParseCase{"TextOfTwoValues", "{} {}", nullptr, 1, {kParsedText, kParseError}, nullptr},
        ParseCase{
            "LeadingBlankMakesItAPath", " {}", nullptr, 1, {kParsedFile, kParseError}, nullptr},
        ParseCase{"MissingFile",
                  "/data/no/such/options.json",
                  nullptr,
                  1,
                  {kParsedFile, kParseError},
                  nullptr},
        ParseCase{"FileWithBlanksAroundTheObject",
                  nullptr,
                  "\n  {\"Dvfs\": \"LOW_PERFORMANCE\"}\n\n",
                  0,
                  {kParsedFile},
                  R"({"Dvfs": "LOW_PERFORMANCE"})"},
        ParseCase{"FileHoldingAnArray", nullptr, "[1, 2]", 0, {kParsedFile}, "[1, 2]"},
        ParseCase{"EmptyFile", nullptr, "", 1, {kParsedFile, kParseError}, nullptr},
        ParseCase{"FileWithASyntaxError",
                  nullptr,
                  R"({"ModelFWType": "CAFFE",})",
                  1,
                  {kParsedFile, kParseError},
                  nullptr},
        ParseCase{"FileWithTextAfterTheObject",
                  nullptr,
                  "{}\nmore",
                  1,
                  {kParsedFile, kParseError},
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The document is built from the parse's events as the JSON library's own parse
// builds it: every kind of value with its exact number type, nesting, and for a
// repeated key the last value.
bool SameDocument(const json& built, const json& expected) {
  // The type is compared first because the library's equality converts between number types and
  // would accept 4 for 4.0. Equal sizes let the object loop below walk the expected members only:
  // with unique keys, no extra member can then hide in the built document.
  if (built.type() != expected.type() || built.size() != expected.size()) {
    return false;
  }
  // Objects and arrays are walked by hand instead of with one equality, so that the type check
  // above is repeated for each nested value.
  if (built.is_object()) {
    for (auto member = expected.begin(); member != expected.end(); ++member) {
      // Looks the key up with find rather than operator[], which on a const object must not be
      // given a missing key.
      const auto found = built.find(member.key());
      if (found == built.end() || !SameDocument(*found, member.value())) {
        return false;
      }
    }
    return true;
  }
  // The sizes are already known to be equal, so indexing both arrays up to the expected size stays
  // in range.
  if (built.is_array()) {
    for (size_t i = 0; i < expected.size(); ++i) {
      if (!SameDocument(built[i], expected[i])) {
        return false;
      }
    }
    return true;
  }
  // Reached for scalars only, with equal types, so the library's equality now compares plain
  // values without any conversion between number types.
  return built == expected;
}

// Holds no expected result: the expectation is whatever json::parse makes of the same text.
struct BuildCase {
  const char* name;
  const char* document;
};

using BuildTest = DocumentTable<BuildCase>;

// Uses the library's own parse as the reference, so the two routes must agree on number types,
// escapes and repeated keys.
TEST_P(BuildTest, BuildsTheDocumentTheJsonLibraryParses) {
  const json built = Document();
  const json expected = json::parse(Param().document);
  EXPECT_TRUE(SameDocument(built, expected)) << built.dump() << " for " << expected.dump();
}

// The numbers are picked for their types: -7 is a signed integer, 18446744073709551615 is 2 to the
// 64th minus 1 and fits only the unsigned type, and 4.0 has to stay floating point. In the
// repeated keys "k" goes from 1 to [2] to "last", so a container must give way to a scalar without
// leaving elements behind, and "x" goes from a scalar to an object.
INSTANTIATE_TEST_SUITE_P(
    Documents, BuildTest,
    BothForms(std::vector<BuildCase>{
        {"Scalars",
         R"({"null": null, "yes": true, "no": false, "text": "a\"b\\c\u00e9\n"})"},
        {"Numbers",
         R"({"negative": -7, "unsigned": 18446744073709551615, "zero": 0, "fraction": 2.5, )"
         R"("exponent": -1e-3, "integral": 4.0})"},
        {"EmptyContainers", R"({"object": {}, "array": [], "inner": [[], {}]})"},
        {"Nested",
         R"({"a": {"b": [1, {"c": [true, null, "d"]}, [2, [3]]], "e": {"f": {}}}, "g": [{}]})"},
        {"RepeatedKeys", R"({"k": 1, "k": [2], "o": {"x": 1, "x": {"y": 2}}, "k": "last"})"},
        {"ManyMembers",
         R"({"input_names": ["a", "b", "c"], "output_names": ["d"], "input_shape": )"
         R"([[1, 224, 224, 3], [1, 10]], "scale": [0.5, 1], "cacheSize": 4096})"},
    }),
    CaseName<BuildCase>);

// A caller cannot fall back on the old document after a failed parse: the value becomes the
// library's discarded value, neither the earlier object nor a partly built one.
TEST_F(JsonOptionsTest, ParseFailureReplacesTheEarlierDocument) {
  // Starts and ends with braces, so it gets past the text checks and fails inside the parser, at
  // the missing value.
  std::string argument = R"({"a": })";
  json document = {{"earlier", true}};
  EXPECT_EQ(sdkv2::parseJsonObject(argument, document), 1);
  EXPECT_TRUE(document.is_discarded());
}

// On Linux a folder can be opened for reading although reading from it fails, so a successful open
// alone does not prove that there is a document. The expected result is the same as for a missing
// file.
TEST_F(JsonOptionsTest, FolderGivenAsTheFileIsAParseFailure) {
  std::string folder = ScratchPath("options.d");
  // The folder has to exist, otherwise this would merely repeat the missing file case.
  std::filesystem::create_directories(folder);
  json document = {{"earlier", true}};
  EXPECT_EQ(sdkv2::parseJsonObject(folder, document), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(kParsedFile, kParseError));
  EXPECT_TRUE(document.is_discarded());
}

// The argument is passed as a modifiable string, so the test compares it with a separate copy to
// show that parsing does not trim or consume it.
TEST_F(JsonOptionsTest, ArgumentIsLeftAsItWas) {
  const std::string text = R"({"ModelFWType": "CAFFE"})";
  std::string argument = text;
  json document;
  ASSERT_EQ(sdkv2::parseJsonObject(argument, document), 0);
  EXPECT_EQ(argument, text);
}

// Hostile documents: nested too deep, holding a NUL byte, endless or huge files.

// {"comment": ...} nested `levels` deep in all, the top-level object included.
std::string NestedDocument(Nesting nesting, int levels) {
  // The enclosing object counts as one level, so the value below it gets the rest. For 3 levels
  // the value of "comment" is asked for with depth 2.
  return "{\"comment\":" + DeepText(nesting, levels - 1) + "}";
}

// The level count includes the top-level object, in the same way as kMaxDocumentDepth is counted
// here.
struct DepthCase {
  const char* name;
  int levels;
  bool parses;
};

// Arrays and objects are separate parameters because a depth limit kept for one kind of container
// would say nothing about the other.
class DepthTest : public JsonOptionsTest,
                  public ::testing::WithParamInterface<std::tuple<Form, Nesting, DepthCase>> {};

// A refused document must end in an ordinary parse failure and not in an overflowing stack, which
// is why the parse runs on a small one.
TEST_P(DepthTest, RefusesADocumentNestedDeeperThanTheLimit) {
  // The bindings cannot be captured by a lambda in C++17, so the lambda below works on argument,
  // document and code only.
  const auto [form, nesting, c] = GetParam();
  std::string argument = NestedDocument(nesting, c.levels);
  if (form == Form::kFile) {
    argument = WriteDocument(argument);
  }
  json document;
  // A value that the parser is not expected to return, so the check also fails if the lambda never
  // ran.
  int code = -1;
  RunOnSmallStack([&] { code = sdkv2::parseJsonObject(argument, document); });
  EXPECT_EQ(code, c.parses ? 0 : 1);
  // The form is logged before the depth is known, so a refused document still has this line first.
  std::vector<LogLine> lines{form == Form::kText ? kParsedText : kParsedFile};
  if (!c.parses) {
    lines.push_back(kParseError);
  }
  EXPECT_THAT(log.Lines(), ElementsAreArray(lines));
  if (c.parses) {
    // Comparing the value back to the same nesting shows that the accepted document was built to
    // its full depth and not cut at the limit. The comparison is made outside the small stack.
    EXPECT_EQ(document["comment"], DeepValue(nesting, c.levels - 1));
  } else {
    EXPECT_TRUE(document.is_discarded());
  }
}

// The limit is tested from both sides: kMaxDocumentDepth parses and one level more fails. The
// 100000 levels would exhaust a small stack if depth were only checked after recursing. Two forms,
// two nestings and three depths make twelve tests.
INSTANTIATE_TEST_SUITE_P(
    Documents, DepthTest,
    ::testing::Combine(::testing::Values(Form::kText, Form::kFile),
                       ::testing::Values(Nesting::kArrays, Nesting::kObjects),
                       ::testing::Values(DepthCase{"AtTheLimit", sdkv2::kMaxDocumentDepth, true},
                                         DepthCase{"OneLevelBeyond",
                                                   sdkv2::kMaxDocumentDepth + 1, false},
                                         DepthCase{"HundredThousandLevels", 100000, false})),
    [](const auto& info) {
      // Puts all three parameters in the name, since any two of them would give duplicates, which
      // GoogleTest rejects.
      return std::string(std::get<2>(info.param).name) + NestingName(std::get<1>(info.param)) +
             FormName(std::get<0>(info.param));
    });

// Top-level nesting without an object can arrive only through a file, as text has to begin with a
// brace. The limit must therefore hold for the outermost value as well.
TEST_F(JsonOptionsTest, DeepDocumentWithoutAnEnclosingObjectIsRefusedToo) {
  std::string path = WriteDocument(DeepText(Nesting::kArrays, 100000));
  json document;
  int code = -1;
  RunOnSmallStack([&] { code = sdkv2::parseJsonObject(path, document); });
  EXPECT_EQ(code, 1);
  EXPECT_THAT(log.Lines(), ElementsAre(kParsedFile, kParseError));
}

// Texts that hold a NUL byte, each one that starts with '{' and ends with '}'.
std::string WithNul(const std::string& before, const std::string& after) {
  // Adds the NUL as a char to a std::string, which keeps it as one byte of content. Written inside
  // a literal passed as a C string, it would end the text there.
  return before + '\0' + after;
}

// The text is a std::string and not a C string so that the bytes behind the NUL are kept.
struct NulCase {
  const char* name;
  std::string text;
};

class NulByteTest : public JsonOptionsTest,
                    public ::testing::WithParamInterface<std::tuple<Form, NulCase>> {};

// Each text begins with '{' and ends with '}', so the text form accepts it and logs its line; the
// failure must then come from the parser. Both forms are expected to give the same two lines and a
// discarded document.
TEST_P(NulByteTest, IsAParseFailureWhereverItIs) {
  const auto& [form, c] = GetParam();
  std::string argument = form == Form::kText ? c.text : WriteDocument(c.text);
  json document = {{"earlier", true}};
  EXPECT_EQ(sdkv2::parseJsonObject(argument, document), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(form == Form::kText ? kParsedText : kParsedFile, kParseError));
  EXPECT_TRUE(document.is_discarded());
}

// The JSON library's lexer takes a NUL byte for the end of input. In "AfterTheObject" the bytes
// before the NUL are the complete object {"a":1}, so a parse relying on that alone would succeed
// and ignore the rest. The other cases put the NUL after blanks, inside a string, directly after a
// number and between two members, where the text before it is not always complete.
INSTANTIATE_TEST_SUITE_P(
    Documents, NulByteTest,
    ::testing::Combine(
        ::testing::Values(Form::kText, Form::kFile),
        ::testing::Values(NulCase{"AfterTheObject", WithNul(R"({"a":1})", "{}")},
                          NulCase{"AfterTheObjectThenJunk", WithNul(R"({"a":1})", "junk}")},
                          NulCase{"AfterBlanks", WithNul("{\"a\":1}\n", "}")},
                          NulCase{"InsideAString", WithNul(R"({"a":"x)", R"(y"})")},
                          NulCase{"EndingANumber", WithNul(R"({"a":1)", "}")},
                          NulCase{"BetweenMembers", WithNul(R"({"a":1,)", R"("b":2})")})),
    [](const auto& info) {
      // The names come from the case, since the text itself holds characters that are not allowed
      // in a test name.
      return std::string(std::get<1>(info.param).name) + FormName(std::get<0>(info.param));
    });

// Tested with a file only: as text, the last character would be the NUL instead of '}', and the
// argument would be refused before parsing with a different log.
TEST_F(JsonOptionsTest, NulAtTheEndOfAFileIsAParseFailure) {
  std::string path = WriteDocument(WithNul(R"({"a":1})", ""));
  json document;
  EXPECT_EQ(sdkv2::parseJsonObject(path, document), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(kParsedFile, kParseError));
}

// The peak resident memory of the process so far, in KiB.
long PeakResidentKiB() {
  // Zero-initialised, so a failing getrusage would yield 0 instead of an indeterminate value.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A high-water mark and not the present use: memory that was allocated and freed again between
  // two readings still shows. Linux gives it in KiB.
  return usage.ru_maxrss;
}

// These devices never report an end of file. Reading a file whole before parsing would not finish
// here, so the test returns only if the parser stops at the first invalid input.
TEST_F(JsonOptionsTest, EndlessDevicesEndInAParseFailure) {
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    SCOPED_TRACE(device);
    // Needed because the loop runs twice with one log, and the check below expects exactly the two
    // lines of the current device.
    log.Clear();
    std::string path = device;
    // Taken before each parse so that the difference covers this device alone.
    const long peak = PeakResidentKiB();
    json document;
    EXPECT_EQ(sdkv2::parseJsonObject(path, document), 1);
    EXPECT_THAT(log.Lines(), ElementsAre(kParsedFile, kParseError));
    // Both sides are in KiB, so the allowance is 16 MiB: ample for read buffers, but soon passed
    // if the input were collected in memory.
    EXPECT_LT(PeakResidentKiB() - peak, 16 * 1024);
  }
}

// Complements the endless devices with a file that does end, so that a whole read would finish and
// be noticed by its memory and not by a hang.
TEST_F(JsonOptionsTest, HugeFileIsParsedAsItIsReadNotReadWhole) {
  // 1 GiB, of which only the first byte is written: junk, then a hole of zeros.
  const std::string path = WriteDocument("x");
  // Extends the file to 1073741824 bytes without writing them, so the hole takes up no data blocks
  // on file systems with sparse files. ASSERT stops the test here, since with a file of one byte
  // the memory check would prove nothing.
  ASSERT_EQ(truncate(path.c_str(), off_t{1} << 30), 0);
  const long peak = PeakResidentKiB();
  std::string argument = path;
  json document;
  EXPECT_EQ(sdkv2::parseJsonObject(argument, document), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(kParsedFile, kParseError));
  // The limit of 16 MiB is one sixty-fourth of the file, so holding even a small part of it in
  // memory would fail the test.
  EXPECT_LT(PeakResidentKiB() - peak, 16 * 1024);
}

// The opposite of the early failures above: reading in pieces must not lose anything where one
// piece ends and the next begins.
TEST_F(JsonOptionsTest, LargeDocumentInAFileIsReadToItsEnd) {
  // 3145728 characters, so the string value itself runs across many reads.
  const std::string name(3 << 20, 'n');  // longer than any read buffer
  // A further 1048576 blanks come before the object, so the document does not start in the first
  // part read. That is allowed in a file, where the first character decides nothing.
  const json parsed = Parse(Form::kFile, std::string(1 << 20, ' ') + R"({"model_name": ")" + name +
                                             R"(", "cpuThreadCount": 3})");
  EXPECT_EQ(parsed.value("model_name", std::string()), name);
  // This key comes after the long name in the file. Finding 3 instead of the default 1 shows that
  // reading went on to the end.
  EXPECT_EQ(sdkv2::JsonInt32(parsed, "cpuThreadCount", 1), 3);
}

// ---------------------------------------------------------------------------------
// setOptions_model

struct ModelCase {
  // Describes one call: the three ways to pass a model, which may be given together, followed by
  // the expected outcome.
  const char* name;
  const char* path;
  std::vector<uint8_t> bytes;
  bool pointer;  // the caller buffer below, else null
  uint32_t size;
  int code;
  std::vector<LogLine> lines;
  // The mode word that later selects the prototxt rule: "File", "Buffer" or "BufferPtr". In the
  // failing cases it is "earlier", the value set before the call.
  const char* mode;
};

// The fixture owns the caller's buffer because the record keeps its address; it lives for the
// whole test body.
class ModelTest : public JsonOptionsTest, public ::testing::WithParamInterface<ModelCase> {
 protected:
  // Eight bytes, matching the size 8 that the table passes along with the pointer.
  uint8_t callerBuffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

// The order of preference is path, then bytes, then pointer with a size. The test also requires
// the fields of the unused ways to stay empty, so a record never carries two models.
TEST_P(ModelTest, StoresTheFirstModelGiven) {
  const ModelCase& c = GetParam();
  std::string path = c.path;
  uint32_t size = c.size;
  uint8_t* pointer = c.pointer ? callerBuffer : nullptr;
  KoraOptionsV2 options;
  // Prefilled so that the failing cases can show that the mode word is written on success only.
  std::string mode = "earlier";
  EXPECT_EQ(sdkv2::setOptions_model(path, c.bytes, pointer, size, options, mode), c.code);
  EXPECT_THAT(log.Lines(), ElementsAreArray(c.lines));
  EXPECT_EQ(mode, c.mode);
  // The size is passed as a variable; this confirms that the call does not change the caller's
  // value.
  EXPECT_EQ(size, c.size);

  // A path goes into prototxt and modelPath together. In the other modes both stay empty, even
  // though the caller did pass an empty path string.
  const std::string stored = mode == "File" ? c.path : "";
  EXPECT_EQ(options.prototxt, stored);
  EXPECT_EQ(options.modelPath, stored);
  // Compares the content, since the bytes are copied into the record.
  if (mode == "Buffer") {
    EXPECT_EQ(options.modelBuffer, c.bytes);
  } else {
    EXPECT_THAT(options.modelBuffer, IsEmpty());
  }
  if (mode == "BufferPtr") {
    // Compares addresses: unlike the bytes, a caller's buffer is only referred to, so it has to
    // outlive the record's use of it.
    EXPECT_EQ(options.modelBufferPtr, callerBuffer);
    EXPECT_EQ(options.modelBufferSize, c.size);
  } else {
    EXPECT_EQ(options.modelBufferPtr, nullptr);
    // Stays 0 also for "SizeWithoutAPointer", where the caller passed 8: a size is stored only
    // together with its pointer.
    EXPECT_EQ(options.modelBufferSize, 0u);
  }
}

const LogLine kNoModel = Error("setOptions_model: KORA SDK [Error]: Model is not passed");

// The paths need not name real models: the check is on what is stored. "PathBeforeBytesAndPointer"
// gives all three ways at once and must end as "File". A pointer with size 0 and a size without a
// pointer both count as no model, and with no other way left they fail with code 1.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelTest,
    ::testing::Values(ModelCase{"Path",
                                "/data/m/net.caffemodel",
                                {},
                                false,
                                0,
                                0,
                                {Info("setOptions_model: KORA SDK: model is passed as File.")},
                                "File"},
                      ModelCase{"PathBeforeBytesAndPointer",
                                "/data/m/net.pb",
                                {9, 9},
                                true,
                                8,
                                0,
                                {Info("setOptions_model: KORA SDK: model is passed as File.")},
                                "File"},
                      ModelCase{"Bytes",
                                "",
                                {0, 1, 2, 255},
                                false,
                                0,
                                0,
                                {Info("setOptions_model: KORA SDK: model is passed as Buffer.")},
                                "Buffer"},
                      ModelCase{"BytesBeforePointer",
                                "",
                                {7},
                                true,
                                8,
                                0,
                                {Info("setOptions_model: KORA SDK: model is passed as Buffer.")},
                                "Buffer"},
                      ModelCase{"Pointer",
                                "",
                                {},
                                true,
                                8,
                                0,
                                {Info("setOptions_model: KORA SDK: model is passed as BufferPtr.")},
                                "BufferPtr"},
                      ModelCase{"PointerOfSizeZero", "", {}, true, 0, 1, {kNoModel}, "earlier"},
                      ModelCase{"SizeWithoutAPointer", "", {}, false, 8, 1, {kNoModel}, "earlier"},
                      ModelCase{"Nothing", "", {}, false, 0, 1, {kNoModel}, "earlier"}),
    [](const auto& info) { return std::string(info.param.name); });

// After the call the caller may change or free its vector. The record must still hold 1, 2, 3 when
// the first byte of the original has become 42.
TEST_F(JsonOptionsTest, ModelBytesAreCopied) {
  std::string path;
  std::vector<uint8_t> bytes = {1, 2, 3};
  uint32_t size = 0;
  KoraOptionsV2 options;
  std::string mode;
  ASSERT_EQ(sdkv2::setOptions_model(path, bytes, nullptr, size, options, mode), 0);
  bytes[0] = 42;
  EXPECT_EQ(options.modelBuffer, (std::vector<uint8_t>{1, 2, 3}));
}

// ---------------------------------------------------------------------------------
// setOptions_modelType

struct ModelTypeCase {
  // Besides the record's model type, the reader gives the framework and the cache flag through
  // separate arguments, hence three expected results.
  const char* name;
  const char* document;
  int code;
  std::vector<LogLine> lines;
  ModelType modelType;
  ModelFWType framework;
  bool gpuCacheSupported;
};

using ModelTypeTest = DocumentTable<ModelTypeCase>;

// The cache flag set here is an input of setOptions_computeUnit, so this reader has to run before
// that one.
TEST_P(ModelTypeTest, SetsTheModelTypeFrameworkAndCacheFlag) {
  const json document = Document();
  KoraOptionsV2 options;
  // The framework starts at MAX_ENUM and the flag at false, the values the failing cases expect,
  // so a reader that set either before refusing the word would be caught.
  ModelFWType framework = ModelFWType::MAX_ENUM;
  bool gpuCacheSupported = false;
  EXPECT_EQ(sdkv2::setOptions_modelType(document, options, framework, gpuCacheSupported),
            Param().code);
  EXPECT_THAT(log.Lines(), ElementsAreArray(Param().lines));
  EXPECT_EQ(options.modelType, Param().modelType);
  EXPECT_EQ(framework, Param().framework);
  EXPECT_EQ(gpuCacheSupported, Param().gpuCacheSupported);
}

// Stands for an absent key and for the word "MAX_ENUM"; any other unknown word gets the error that
// quotes it.
const LogLine kNoModelType =
    Error("setOptions_modelType: KORA SDK [Error]: No Model Type is passed");

// Key and word are compared exactly, including case and blanks. The rejected word is quoted as it
// is: "TENSORFLOW " leaves two blanks before "is invalid", and the empty word leaves two blanks
// after the colon. Keep them when editing the expected lines. "VADU" is refused like any unknown
// word.
INSTANTIATE_TEST_SUITE_P(
    Documents, ModelTypeTest,
    BothForms(std::vector<ModelTypeCase>{
        {"Caffe", R"({"ModelFWType": "CAFFE"})", 0, {}, ModelType::CAFFE, ModelFWType::CAFFE, true},
        {"TensorFlow",
         R"({"ModelFWType": "TENSORFLOW"})",
         0,
         {},
         ModelType::TENSORFLOW,
         ModelFWType::TENSORFLOW,
         true},
        {"TensorFlowLite",
         R"({"ModelFWType": "TENSORFLOWLITE"})",
         0,
         {},
         ModelType::TENSORFLOWLITE,
         ModelFWType::TENSORFLOWLITE,
         true},
        {"Absent", "{}", 1, {kNoModelType}, ModelType::MAX_ENUM, ModelFWType::MAX_ENUM, false},
        {"MaxEnumWord",
         R"({"ModelFWType": "MAX_ENUM"})",
         1,
         {kNoModelType},
         ModelType::MAX_ENUM,
         ModelFWType::MAX_ENUM,
         false},
        {"KeyInLowerCase",
         R"({"modelfwtype": "CAFFE"})",
         1,
         {kNoModelType},
         ModelType::MAX_ENUM,
         ModelFWType::MAX_ENUM,
         false},
        {"WordInLowerCase",
         R"({"ModelFWType": "caffe"})",
         1,
         {Error("setOptions_modelType: KORA SDK [Error]: Model Type : caffe is invalid")},
         ModelType::MAX_ENUM,
         ModelFWType::MAX_ENUM,
         false},
        {"WordWithATrailingBlank",
         R"({"ModelFWType": "TENSORFLOW "})",
         1,
         {Error("setOptions_modelType: KORA SDK [Error]: Model Type : TENSORFLOW  is invalid")},
         ModelType::MAX_ENUM,
         ModelFWType::MAX_ENUM,
         false},
        {"EmptyWord",
         R"({"ModelFWType": ""})",
         1,
         {Error("setOptions_modelType: KORA SDK [Error]: Model Type :  is invalid")},
         ModelType::MAX_ENUM,
         ModelFWType::MAX_ENUM,
         false},
        {"RuntimeTheDocumentCannotSelect",
         R"({"ModelFWType": "VADU"})",
         1,
         {Error("setOptions_modelType: KORA SDK [Error]: Model Type : VADU is invalid")},
         ModelType::MAX_ENUM,
         ModelFWType::MAX_ENUM,
         false},
    }),
    CaseName<ModelTypeCase>);

// ---------------------------------------------------------------------------------
// setOptions_inputOutputNames

struct NamesCase {
  // There is no code field because this reader is expected to return 0 for lists of every length,
  // including absent ones.
  const char* name;
  const char* document;
  std::vector<LogLine> lines;
  std::vector<std::string> inputNames;
  std::vector<std::string> outputNames;
};

using NamesTest = DocumentTable<NamesCase>;

// Missing names are not an error, but they do clear what was there: the earlier lists must not
// survive an absent key. This differs from the flag reader, which leaves earlier values in place.
TEST_P(NamesTest, ReplacesBothListsAndNeverFails) {
  const json document = Document();
  KoraOptionsV2 options;
  // Names from a supposed previous use of the record, so that "Neither" can tell clearing from not
  // writing.
  options.inputNames = {"earlier_input"};
  options.outputNames = {"earlier_output"};
  EXPECT_EQ(sdkv2::setOptions_inputOutputNames(document, options), 0);
  EXPECT_THAT(log.Lines(), ElementsAreArray(Param().lines));
  EXPECT_EQ(options.inputNames, Param().inputNames);
  EXPECT_EQ(options.outputNames, Param().outputNames);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, NamesTest,
    BothForms(std::vector<NamesCase>{
        {"Both",
         R"({"input_names": ["image", "mask"], "output_names": ["scores"]})",
         {},
         {"image", "mask"},
         {"scores"}},
        {"Neither", "{}", {kNoInputNames, kNoOutputNames}, {}, {}},
        {"EmptyLists",
         R"({"input_names": [], "output_names": []})",
         {kNoInputNames, kNoOutputNames},
         {},
         {}},
        {"OnlyInputs", R"({"input_names": ["data"]})", {kNoOutputNames}, {"data"}, {}},
        {"OnlyOutputs", R"({"output_names": ["prob"]})", {kNoInputNames}, {}, {"prob"}},
        {"NamesKeptAsWritten",
         R"({"input_names": ["", " in put ", "caf\u00e9"], "output_names": ["a/b:0"]})",
         {},
         {"", " in put ", "caf\xc3\xa9"},
         {"a/b:0"}},
    }),
    CaseName<NamesCase>);

// ---------------------------------------------------------------------------------
// setOptions_computeUnit: the unit word

struct ComputeUnitCase {
  // Checks the unit word alone. The cache rules that apply on the GPU have their own table below.
  const char* name;
  const char* document;
  int code;
  std::vector<LogLine> lines;
  ComputeUnit computeUnit;
  const char* prototxt;
};

using ComputeUnitTest = DocumentTable<ComputeUnitCase>;

// Passes no cache buffer but says that the framework supports a cache. "GPU" therefore logs
// kGpuCacheBufferNull and takes the cache path into prototxt, which is empty here because the
// document has none.
TEST_P(ComputeUnitTest, SetsTheComputeUnit) {
  const json document = Document();
  // Begins with the model path in prototxt, so the table can show that units other than the GPU,
  // and refused words, leave it there.
  KoraOptionsV2 options = WithModelPath();
  uint32_t gpuCacheSize = 0;
  EXPECT_EQ(sdkv2::setOptions_computeUnit(document, options, nullptr, gpuCacheSize, true),
            Param().code);
  EXPECT_THAT(log.Lines(), ElementsAreArray(Param().lines));
  EXPECT_EQ(options.computeUnit, Param().computeUnit);
  EXPECT_EQ(options.prototxt, Param().prototxt);
  EXPECT_EQ(options.gpuCacheBuffer, nullptr);
  EXPECT_EQ(options.cacheSize, 0u);
}

// As with the model type, an absent key and the word "MAX_ENUM" both end in this error.
const LogLine kNoComputingUnit =
    Error("setOptions_computeUnit: KORA SDK [Error]: No ComputingUnit is passed");

// "CachePathIgnoredOffTheGpu" holds a number as path and a string as size. Reading either would
// throw a type error, so a plain success proves that the cache keys are not touched off the GPU.
// "1" shows that units are accepted by name and not by number.
INSTANTIATE_TEST_SUITE_P(
    Documents, ComputeUnitTest,
    BothForms(std::vector<ComputeUnitCase>{
        {"Cpu", R"({"ComputingUnit": "CPU"})", 0, {}, ComputeUnit::CPU, kModelPath},
        {"Dsp", R"({"ComputingUnit": "DSP"})", 0, {}, ComputeUnit::DSP, kModelPath},
        {"Npu", R"({"ComputingUnit": "NPU"})", 0, {}, ComputeUnit::NPU, kModelPath},
        {"Gpu", R"({"ComputingUnit": "GPU"})", 0, {kGpuCacheBufferNull}, ComputeUnit::GPU, ""},
        {"CachePathIgnoredOffTheGpu",
         R"({"ComputingUnit": "CPU", "GpuCachePath": 5, "cacheSize": "x"})",
         0,
         {},
         ComputeUnit::CPU,
         kModelPath},
        {"Absent", "{}", 1, {kNoComputingUnit}, ComputeUnit::MAX_ENUM, kModelPath},
        {"MaxEnumWord",
         R"({"ComputingUnit": "MAX_ENUM"})",
         1,
         {kNoComputingUnit},
         ComputeUnit::MAX_ENUM,
         kModelPath},
        {"EmptyWord",
         R"({"ComputingUnit": ""})",
         1,
         {Error("setOptions_computeUnit: KORA SDK [Error]: ComputingUnit :  is invalid")},
         ComputeUnit::MAX_ENUM,
         kModelPath},
        {"WordInLowerCase",
         R"({"ComputingUnit": "gpu"})",
         1,
         {Error("setOptions_computeUnit: KORA SDK [Error]: ComputingUnit : gpu is invalid")},
         ComputeUnit::MAX_ENUM,
         kModelPath},
        {"NumericForm",
         R"({"ComputingUnit": "1"})",
         1,
         {Error("setOptions_computeUnit: KORA SDK [Error]: ComputingUnit : 1 is invalid")},
         ComputeUnit::MAX_ENUM,
         kModelPath},
    }),
    CaseName<ComputeUnitCase>);

// ---------------------------------------------------------------------------------
// setOptions_computeUnit: the GPU cache

// Which buffer the record holds afterwards.
enum class Held { kNone, kCallers, kEarlier };

// Combines the document with the caller's arguments and the earlier state of the record, because
// the outcome depends on all three.
struct GpuCacheCase {
  const char* name;
  const char* document;
  // Normally the result of setOptions_modelType; set directly here so that support can be switched
  // off even for a word such as "CAFFE".
  bool gpuCacheSupported;
  bool callerBuffer;
  uint32_t callerSize;
  bool earlierBuffer;  // the record holds a GPU cache buffer before the call
  // Order matters: dropping a buffer logs kGpuCacheDropped first and kGpuCacheBufferNull second.
  std::vector<LogLine> lines;
  const char* prototxt;
  Held gpuCacheBuffer;
  // The larger of the document's and the caller's size, after the document's number is cut toward
  // zero and wrapped to 32 bits. 100 against 200 gives 200, and 300 against 200 gives 300. 1e10
  // less twice 4294967296 is 1410065408; -1e10 wraps to 4294967296 less that, 2884901888.
  // 4294967496.5 is cut and wraps to 200, which beats the caller's 100. 1e300 is a multiple of
  // 4294967296 and gives 0, so the caller's 64 is taken.
  uint32_t cacheSize;
};

// Two separate arrays, so that the address found in the record tells whose buffer it is.
class GpuCacheTest : public DocumentTable<GpuCacheCase> {
 protected:
  // The table passes sizes such as 200 for these four bytes. That works because the reader is only
  // meant to store the address and the size; a reader that looked into the buffer would need real
  // sizes here.
  char callerBuffer[4] = {};
  char earlierBuffer[4] = {};
};

// All cases return 0: a missing or unusable cache is reported in the log but never fails the call.
TEST_P(GpuCacheTest, AppliesTheGpuCacheRules) {
  const GpuCacheCase& c = Param();
  const json document = Document();
  KoraOptionsV2 options = WithModelPath();
  // An earlier buffer must be replaced or cleared when the framework has a cache, and must stay
  // when it has none.
  options.gpuCacheBuffer = c.earlierBuffer ? earlierBuffer : nullptr;
  uint32_t gpuCacheSize = c.callerSize;
  EXPECT_EQ(
      sdkv2::setOptions_computeUnit(document, options, c.callerBuffer ? callerBuffer : nullptr,
                                    gpuCacheSize, c.gpuCacheSupported),
      0);
  EXPECT_THAT(log.Lines(), ElementsAreArray(c.lines));
  EXPECT_EQ(options.computeUnit, ComputeUnit::GPU);
  EXPECT_EQ(options.prototxt, c.prototxt);
  // The cache path takes the place of the model path in prototxt only, so the model can still be
  // found through modelPath.
  EXPECT_EQ(options.modelPath, kModelPath);
  // For char pointers EXPECT_EQ compares addresses and not text, which is needed here as both
  // arrays hold the same zeros.
  EXPECT_EQ(options.gpuCacheBuffer, c.gpuCacheBuffer == Held::kCallers   ? callerBuffer
                                    : c.gpuCacheBuffer == Held::kEarlier ? earlierBuffer
                                                                         : nullptr);
  EXPECT_EQ(options.cacheSize, c.cacheSize);
  // The larger size goes into the record; the caller's own variable has to keep its value.
  EXPECT_EQ(gpuCacheSize, c.callerSize);
}

// Expected only when the framework has no cache and the record already holds a buffer. Without an
// earlier buffer the same situation is silent, as "FrameworkWithoutCache" shows.
const LogLine kCacheNotSupportedForCaffe =
    Info("setOptions_computeUnit: KORA SDK[INFO]: GpuCache is not supported for ModelType : CAFFE");
// The word is read from the document's "ModelFWType"; where the key is absent, MAX_ENUM takes its
// place in the message.
const LogLine kCacheNotSupportedForNoWord = Info(
    "setOptions_computeUnit: KORA SDK[INFO]: GpuCache is not supported for ModelType : MAX_ENUM");

// Four groups: no caller buffer, where any size in the document is ignored; a caller buffer, where
// the two sizes compete and a result of 0 drops the buffer; odd numbers and booleans as size, with
// true counting as 1; and a framework without a cache, where prototxt keeps the model path and an
// earlier buffer stays, even if the caller passes a new one.
INSTANTIATE_TEST_SUITE_P(
    Documents, GpuCacheTest,
    BothForms(std::vector<GpuCacheCase>{
        // Without a caller buffer "cacheSize" is not read: a string there would throw.
        {"NoCallerBuffer",
         R"({"ComputingUnit": "GPU", "GpuCachePath": "/data/cache", "cacheSize": "x"})",
         true,
         false,
         0,
         false,
         {kGpuCacheBufferNull},
         "/data/cache",
         Held::kNone,
         0},
        {"NoCachePathEmptiesTheModelPath",
         R"({"ComputingUnit": "GPU"})",
         true,
         true,
         200,
         false,
         {},
         "",
         Held::kCallers,
         200},
        {"SizeBelowTheCallersTakesTheCallers",
         R"({"ComputingUnit": "GPU", "GpuCachePath": "/data/cache", "cacheSize": 100})",
         true,
         true,
         200,
         false,
         {},
         "/data/cache",
         Held::kCallers,
         200},
        {"SizeAboveTheCallersIsKept",
         R"({"ComputingUnit": "GPU", "cacheSize": 300})",
         true,
         true,
         200,
         false,
         {},
         "",
         Held::kCallers,
         300},
        {"SizeEqualToTheCallersIsKept",
         R"({"ComputingUnit": "GPU", "cacheSize": 200})",
         true,
         true,
         200,
         false,
         {},
         "",
         Held::kCallers,
         200},
        {"MinusOneIsTheLargestSize",
         R"({"ComputingUnit": "GPU", "cacheSize": -1})",
         true,
         true,
         200,
         false,
         {},
         "",
         Held::kCallers,
         4294967295u},
        {"LargestUnsignedSizeIsKept",
         R"({"ComputingUnit": "GPU", "cacheSize": 4294967295})",
         true,
         true,
         200,
         false,
         {},
         "",
         Held::kCallers,
         4294967295u},
        {"FractionIsCutTowardZero",
         R"({"ComputingUnit": "GPU", "cacheSize": 300.9})",
         true,
         true,
         200,
         false,
         {},
         "",
         Held::kCallers,
         300},
        {"NegativeFractionIsCutTowardZero",
         R"({"ComputingUnit": "GPU", "cacheSize": -0.9})",
         true,
         true,
         0,
         false,
         {kGpuCacheDropped, kGpuCacheBufferNull},
         "",
         Held::kNone,
         0},
        // A number with a fraction outside the 32-bit range wraps like the integer it
        // is cut to.
        {"LargeNumberWrapsLikeAnInteger",
         R"({"ComputingUnit": "GPU", "cacheSize": 1e10})",
         true,
         true,
         200,
         false,
         {},
         "",
         Held::kCallers,
         1410065408u},
        {"LargeNegativeNumberWrapsLikeAnInteger",
         R"({"ComputingUnit": "GPU", "cacheSize": -1e10})",
         true,
         true,
         200,
         false,
         {},
         "",
         Held::kCallers,
         2884901888u},
        {"FractionJustAboveTheRangeWrapsToASmallSize",
         R"({"ComputingUnit": "GPU", "cacheSize": 4294967496.5})",
         true,
         true,
         100,
         false,
         {},
         "",
         Held::kCallers,
         200},
        {"HugeNumberWrapsToZeroAndTakesTheCallers",
         R"({"ComputingUnit": "GPU", "cacheSize": 1e300})",
         true,
         true,
         64,
         false,
         {},
         "",
         Held::kCallers,
         64},
        {"TrueIsOne",
         R"({"ComputingUnit": "GPU", "cacheSize": true})",
         true,
         true,
         0,
         false,
         {},
         "",
         Held::kCallers,
         1},
        {"FalseIsZero",
         R"({"ComputingUnit": "GPU", "cacheSize": false})",
         true,
         true,
         0,
         false,
         {kGpuCacheDropped, kGpuCacheBufferNull},
         "",
         Held::kNone,
         0},
        {"AbsentSizeTakesTheCallers",
         R"({"ComputingUnit": "GPU"})",
         true,
         true,
         64,
         false,
         {},
         "",
         Held::kCallers,
         64},
        {"NoSizeAnywhereDropsTheBuffer",
         R"({"ComputingUnit": "GPU", "GpuCachePath": "/data/cache"})",
         true,
         true,
         0,
         false,
         {kGpuCacheDropped, kGpuCacheBufferNull},
         "/data/cache",
         Held::kNone,
         0},
        {"ZeroSizeAnywhereDropsTheBuffer",
         R"({"ComputingUnit": "GPU", "cacheSize": 0})",
         true,
         true,
         0,
         false,
         {kGpuCacheDropped, kGpuCacheBufferNull},
         "",
         Held::kNone,
         0},
        {"EarlierBufferGivesWayToNoCallerBuffer",
         R"({"ComputingUnit": "GPU"})",
         true,
         false,
         0,
         true,
         {kGpuCacheBufferNull},
         "",
         Held::kNone,
         0},
        // A framework without a GPU cache: nothing of the cache is read or stored.
        {"FrameworkWithoutCache",
         R"({"ComputingUnit": "GPU", "GpuCachePath": 7, "cacheSize": "x"})",
         false,
         true,
         200,
         false,
         {},
         kModelPath,
         Held::kNone,
         0},
        {"FrameworkWithoutCacheNamesItsWord",
         R"({"ModelFWType": "CAFFE", "ComputingUnit": "GPU", "GpuCachePath": "/data/cache"})",
         false,
         true,
         200,
         true,
         {kCacheNotSupportedForCaffe},
         kModelPath,
         Held::kEarlier,
         0},
        {"FrameworkWithoutCacheAndNoWord",
         R"({"ComputingUnit": "GPU"})",
         false,
         false,
         0,
         true,
         {kCacheNotSupportedForNoWord},
         kModelPath,
         Held::kEarlier,
         0},
    }),
    CaseName<GpuCacheCase>);

// ---------------------------------------------------------------------------------
// setOptions_prototxt

struct PrototxtCase {
  // The rule depends on the model type, the unit and the mode together, so each case sets all
  // three next to the document.
  const char* name;
  const char* document;
  ModelType modelType;
  ComputeUnit computeUnit;
  // The word that setOptions_model produced. It is compared as a whole and by case: "File " and
  // "file" do not trigger the rule.
  const char* modelMode;
  int code;
  std::vector<LogLine> lines;
  const char* prototxt;
};

using PrototxtTest = DocumentTable<PrototxtCase>;

// The rule concerns Caffe models on the CPU that were passed as a file, since these need a second
// file with the network description. Change any one of the three conditions and the call succeeds
// without reading the key, and prototxt keeps its value.
TEST_P(PrototxtTest, AppliesThePrototxtRule) {
  const PrototxtCase& c = Param();
  const json document = Document();
  KoraOptionsV2 options = WithModelPath();
  // The reader takes type and unit from the record and not from the document, so these must be set
  // before the call, as the earlier readers do in the Open.
  options.modelType = c.modelType;
  options.computeUnit = c.computeUnit;
  EXPECT_EQ(sdkv2::setOptions_prototxt(document, options, c.modelMode), c.code);
  EXPECT_THAT(log.Lines(), ElementsAreArray(c.lines));
  EXPECT_EQ(options.prototxt, c.prototxt);
  EXPECT_EQ(options.modelPath, kModelPath);
}

// Expected for an absent key and for an empty string alike. Even then prototxt is overwritten: it
// ends empty and no longer holds the model path.
const LogLine kNoPrototxt = Error(
    "setOptions_prototxt : KORA SDK [ERROR]: For CAFFE_CPU: Model passed as File: Path to "
    "prototxt must be set in json file");

// Where the rule does not apply, "Prototxt" holds a number: reading it would throw.
INSTANTIATE_TEST_SUITE_P(Documents, PrototxtTest,
                         BothForms(std::vector<PrototxtCase>{
                             {"CaffeOnTheCpuFromAFile",
                              R"({"Prototxt": "/data/m/absent.prototxt"})",
                              ModelType::CAFFE,
                              ComputeUnit::CPU,
                              "File",
                              0,
                              {},
                              "/data/m/absent.prototxt"},
                             {"CaffeOnTheCpuFromAFileWithoutPrototxt",
                              "{}",
                              ModelType::CAFFE,
                              ComputeUnit::CPU,
                              "File",
                              1,
                              {kNoPrototxt},
                              ""},
                             {"CaffeOnTheCpuFromAFileWithAnEmptyPrototxt",
                              R"({"Prototxt": ""})",
                              ModelType::CAFFE,
                              ComputeUnit::CPU,
                              "File",
                              1,
                              {kNoPrototxt},
                              ""},
                             {"CaffeOnTheCpuFromBytes",
                              R"({"Prototxt": 1})",
                              ModelType::CAFFE,
                              ComputeUnit::CPU,
                              "Buffer",
                              0,
                              {},
                              kModelPath},
                             {"CaffeOnTheCpuFromAPointer",
                              R"({"Prototxt": 1})",
                              ModelType::CAFFE,
                              ComputeUnit::CPU,
                              "BufferPtr",
                              0,
                              {},
                              kModelPath},
                             {"ModeComparedWhole",
                              R"({"Prototxt": 1})",
                              ModelType::CAFFE,
                              ComputeUnit::CPU,
                              "File ",
                              0,
                              {},
                              kModelPath},
                             {"ModeComparedByCase",
                              R"({"Prototxt": 1})",
                              ModelType::CAFFE,
                              ComputeUnit::CPU,
                              "file",
                              0,
                              {},
                              kModelPath},
                             {"CaffeOnTheGpu",
                              R"({"Prototxt": 1})",
                              ModelType::CAFFE,
                              ComputeUnit::GPU,
                              "File",
                              0,
                              {},
                              kModelPath},
                             {"TensorFlowOnTheCpu",
                              R"({"Prototxt": 1})",
                              ModelType::TENSORFLOW,
                              ComputeUnit::CPU,
                              "File",
                              0,
                              {},
                              kModelPath},
                         }),
                         CaseName<PrototxtCase>);

// ---------------------------------------------------------------------------------
// setOptions_execDataType

struct ExecTypeCase {
  // One key with one result in the record; the expected type for a refused word is the record's
  // starting value.
  const char* name;
  const char* document;
  int code;
  std::vector<LogLine> lines;
  ExecType execType;
};

using ExecTypeTest = DocumentTable<ExecTypeCase>;

// A fresh record is used, so MAX_ENUM after a failure means that nothing was written.
TEST_P(ExecTypeTest, SetsTheExecutionDataType) {
  const json document = Document();
  KoraOptionsV2 options;
  EXPECT_EQ(sdkv2::setOptions_execDataType(document, options), Param().code);
  EXPECT_THAT(log.Lines(), ElementsAreArray(Param().lines));
  EXPECT_EQ(options.execType, Param().execType);
}

// Used when the key is absent or holds "MAX_ENUM", following the same split between missing and
// invalid words as the model type and the compute unit.
const LogLine kNoExecType =
    Error("setOptions_execDataType: KORA SDK [Error]: No ExecutionDataType is passed");

// The execution type is mandatory: unlike the mode and Dvfs words, an absent or unknown one ends
// the Open with code 1. Words are compared by case, so "float32" is refused and quoted in the
// error.
INSTANTIATE_TEST_SUITE_P(
    Documents, ExecTypeTest,
    BothForms(std::vector<ExecTypeCase>{
        {"Float32", R"({"ExecutionDataType": "FLOAT32"})", 0, {}, ExecType::FLOAT32},
        {"Float16", R"({"ExecutionDataType": "FLOAT16"})", 0, {}, ExecType::FLOAT16},
        {"Qasymm16", R"({"ExecutionDataType": "QASYMM16"})", 0, {}, ExecType::QASYMM16},
        {"Qasymm8", R"({"ExecutionDataType": "QASYMM8"})", 0, {}, ExecType::QASYMM8},
        {"Absent", "{}", 1, {kNoExecType}, ExecType::MAX_ENUM},
        {"MaxEnumWord",
         R"({"ExecutionDataType": "MAX_ENUM"})",
         1,
         {kNoExecType},
         ExecType::MAX_ENUM},
        {"WordInLowerCase",
         R"({"ExecutionDataType": "float32"})",
         1,
         {Error("setOptions_execDataType: KORA SDK [Error]: ExecutionDataType : float32 is "
                "invalid")},
         ExecType::MAX_ENUM},
        {"EmptyWord",
         R"({"ExecutionDataType": ""})",
         1,
         {Error("setOptions_execDataType: KORA SDK [Error]: ExecutionDataType :  is invalid")},
         ExecType::MAX_ENUM},
    }),
    CaseName<ExecTypeCase>);

// ---------------------------------------------------------------------------------
// setOptions_modelFlag_mode_dvfs

struct FlagsCase {
  // Has no code field because the reader returns 0 whatever the words are.
  const char* name;
  const char* document;
  std::vector<LogLine> lines;
  kora::AddOptions modelFlag;
  kora::MODE mode;
  kora::Dvfs dvfs;
};

using FlagsTest = DocumentTable<FlagsCase>;

// The three keys are judged separately and in the fixed order flag, mode, Dvfs, which is also the
// order of the expected lines.
TEST_P(FlagsTest, SetsAcceptedWordsAndNeverFails) {
  const json document = Document();
  KoraOptionsV2 options;
  EXPECT_EQ(sdkv2::setOptions_modelFlag_mode_dvfs(document, options), 0);
  EXPECT_THAT(log.Lines(), ElementsAreArray(Param().lines));
  EXPECT_EQ(options.modelFlag, Param().modelFlag);
  EXPECT_EQ(options.mode, Param().mode);
  EXPECT_EQ(options.dvfs, Param().dvfs);
}

// An absent key, "MAX_ENUM", a word in lower case and the enumerator's own spelling "MAXENUM" all
// lead to the same line. The MAXENUM results come from the fresh record, which starts with these
// values.
INSTANTIATE_TEST_SUITE_P(
    Documents, FlagsTest,
    BothForms(std::vector<FlagsCase>{
        {"AllGiven",
         R"({"AddOptions": "HIGH_RESOLUTION", "Mode": "DEBUG", "Dvfs": "SUSTAINED_PERFORMANCE"})",
         {},
         kora::AddOptions::HIGH_RESOLUTION,
         kora::MODE::DEBUG,
         kora::Dvfs::SUSTAINED_PERFORMANCE},
        {"ReleaseAndHighPerformance",
         R"({"Mode": "RELEASE", "Dvfs": "HIGH_PERFORMANCE"})",
         {kNoModelFlag},
         kora::AddOptions::MAXENUM,
         kora::MODE::RELEASE,
         kora::Dvfs::HIGH_PERFORMANCE},
        {"LowPerformance",
         R"({"AddOptions": "HIGH_RESOLUTION", "Dvfs": "LOW_PERFORMANCE"})",
         {kNoMode},
         kora::AddOptions::HIGH_RESOLUTION,
         kora::MODE::MAXENUM,
         kora::Dvfs::LOW_PERFORMANCE},
        {"NoneGiven",
         "{}",
         {kNoModelFlag, kNoMode, kNoDvfs},
         kora::AddOptions::MAXENUM,
         kora::MODE::MAXENUM,
         kora::Dvfs::MAXENUM},
        {"MaxEnumWords",
         R"({"AddOptions": "MAX_ENUM", "Mode": "MAX_ENUM", "Dvfs": "MAX_ENUM"})",
         {kNoModelFlag, kNoMode, kNoDvfs},
         kora::AddOptions::MAXENUM,
         kora::MODE::MAXENUM,
         kora::Dvfs::MAXENUM},
        {"WordsInLowerCase",
         R"({"AddOptions": "high_resolution", "Mode": "debug", "Dvfs": "high_performance"})",
         {kNoModelFlag, kNoMode, kNoDvfs},
         kora::AddOptions::MAXENUM,
         kora::MODE::MAXENUM,
         kora::Dvfs::MAXENUM},
        {"EnumeratorNamesOfTheRecord",
         R"({"AddOptions": "MAXENUM", "Mode": "MAXENUM", "Dvfs": "MAXENUM"})",
         {kNoModelFlag, kNoMode, kNoDvfs},
         kora::AddOptions::MAXENUM,
         kora::MODE::MAXENUM,
         kora::Dvfs::MAXENUM},
    }),
    CaseName<FlagsCase>);

// Shows that an unaccepted word writes nothing. The values set below differ from the record's
// starting values, so a reader that did store MAXENUM would fail here while still passing the
// table above.
TEST_F(JsonOptionsTest, UnacceptedFlagWordsLeaveEarlierValues) {
  // Covers three ways of not being accepted in one document: an empty word, an unknown word and,
  // for "Dvfs", an absent key.
  const json document = Parse(Form::kText, R"({"AddOptions": "", "Mode": "TEST"})");
  KoraOptionsV2 options;
  options.modelFlag = kora::AddOptions::HIGH_RESOLUTION;
  options.mode = kora::MODE::RELEASE;
  options.dvfs = kora::Dvfs::LOW_PERFORMANCE;
  EXPECT_EQ(sdkv2::setOptions_modelFlag_mode_dvfs(document, options), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(kNoModelFlag, kNoMode, kNoDvfs));
  EXPECT_EQ(options.modelFlag, kora::AddOptions::HIGH_RESOLUTION);
  EXPECT_EQ(options.mode, kora::MODE::RELEASE);
  EXPECT_EQ(options.dvfs, kora::Dvfs::LOW_PERFORMANCE);
}

// ---------------------------------------------------------------------------------
// Values of the wrong JSON type

// One reader function called with fixed arguments.
using Reader = int (*)(const json&, KoraOptionsV2&);

// Adapts the reader to the common signature. The framework and the flag are dropped, because its
// users look only at the code, the record or the exception.
int ReadModelType(const json& document, KoraOptionsV2& options) {
  ModelFWType framework = ModelFWType::MAX_ENUM;
  bool gpuCacheSupported = false;
  return sdkv2::setOptions_modelType(document, options, framework, gpuCacheSupported);
}

int ReadComputeUnitWithCallerCache(const json& document, KoraOptionsV2& options) {
  // Static because the record keeps this address after the function returns. With a local array
  // the later checks of the record would deal with a dangling pointer.
  static char callerBuffer[16];
  // Any size above 0 would do: together with the buffer it leads the reader on to "cacheSize" and
  // keeps the buffer from being dropped.
  uint32_t size = sizeof callerBuffer;
  return sdkv2::setOptions_computeUnit(document, options, callerBuffer, size, true);
}

int ReadPrototxtOfCaffeOnTheCpu(const json& document, KoraOptionsV2& options) {
  // Type, unit and the word "File" meet the three conditions under which the key is read at all;
  // otherwise no type error could occur.
  options.modelType = ModelType::CAFFE;
  options.computeUnit = ComputeUnit::CPU;
  return sdkv2::setOptions_prototxt(document, options, "File");
}

struct TypeErrorCase {
  const char* name;
  const char* document;  // read from a file, which takes any top-level value
  Reader read;
  // Two ids of the JSON library occur: 302 for a value that is not of the requested type, and 306
  // for a read with default on something that is not an object.
  int id;
  std::vector<LogLine> lines;  // what the reader logged before the throw
};

class TypeErrorTest : public JsonOptionsTest,
                      public ::testing::WithParamInterface<TypeErrorCase> {};

// The readers do not turn wrong types into return codes. Their caller has to expect the library's
// exception in addition to a failing code.
TEST_P(TypeErrorTest, JsonTypeErrorPassesOut) {
  const TypeErrorCase& c = GetParam();
  const json document = Parse(Form::kFile, c.document);
  KoraOptionsV2 options;
  int id = 0;
  try {
    c.read(document, options);
    // Reached only when the reader returns normally. The id then stays 0 and the comparison below
    // fails as well.
    ADD_FAILURE() << "no exception";
  } catch (const json::type_error& error) {
    // The id is compared instead of the message, whose wording belongs to the library.
    id = error.id;
  }
  EXPECT_EQ(id, c.id);
  EXPECT_THAT(log.Lines(), ElementsAreArray(c.lines));
}

// Null counts as a value of the wrong type and not as an absent key, so the default is not used
// for it. The expected lines show how far each reader got: a bad "output_names" comes after the
// line about missing inputs, and a bad "Dvfs" after the lines for flag and mode. One wrong element
// is enough to refuse a whole list, as in ["data", 1]. The last group has no object at the top
// level, and there even the first read throws 306.
INSTANTIATE_TEST_SUITE_P(
    Documents, TypeErrorTest,
    ::testing::Values(
        TypeErrorCase{"ModelFWTypeAsNumber", R"({"ModelFWType": 0})", ReadModelType, 302, {}},
        TypeErrorCase{"ModelFWTypeAsNull", R"({"ModelFWType": null})", ReadModelType, 302, {}},
        TypeErrorCase{"InputNamesAsString",
                      R"({"input_names": "data"})",
                      sdkv2::setOptions_inputOutputNames,
                      302,
                      {}},
        TypeErrorCase{"InputNameOfTheWrongType",
                      R"({"input_names": ["data", 1]})",
                      sdkv2::setOptions_inputOutputNames,
                      302,
                      {}},
        TypeErrorCase{"OutputNamesAsObject",
                      R"({"output_names": {}})",
                      sdkv2::setOptions_inputOutputNames,
                      302,
                      {kNoInputNames}},
        TypeErrorCase{"ComputingUnitAsBoolean",
                      R"({"ComputingUnit": true})",
                      ReadComputeUnitWithCallerCache,
                      302,
                      {}},
        TypeErrorCase{"GpuCachePathAsNumber",
                      R"({"ComputingUnit": "GPU", "GpuCachePath": 1})",
                      ReadComputeUnitWithCallerCache,
                      302,
                      {}},
        TypeErrorCase{"CacheSizeAsString",
                      R"({"ComputingUnit": "GPU", "cacheSize": "100"})",
                      ReadComputeUnitWithCallerCache,
                      302,
                      {}},
        TypeErrorCase{"CacheSizeAsList",
                      R"({"ComputingUnit": "GPU", "cacheSize": [100]})",
                      ReadComputeUnitWithCallerCache,
                      302,
                      {}},
        TypeErrorCase{"CacheSizeAsNull",
                      R"({"ComputingUnit": "GPU", "cacheSize": null})",
                      ReadComputeUnitWithCallerCache,
                      302,
                      {}},
        TypeErrorCase{"PrototxtAsList",
                      R"({"Prototxt": ["net.prototxt"]})",
                      ReadPrototxtOfCaffeOnTheCpu,
                      302,
                      {}},
        TypeErrorCase{"ExecutionDataTypeAsNumber",
                      R"({"ExecutionDataType": 0})",
                      sdkv2::setOptions_execDataType,
                      302,
                      {}},
        TypeErrorCase{"AddOptionsAsNumber",
                      R"({"AddOptions": 0})",
                      sdkv2::setOptions_modelFlag_mode_dvfs,
                      302,
                      {}},
        TypeErrorCase{"ModeAsNull",
                      R"({"Mode": null})",
                      sdkv2::setOptions_modelFlag_mode_dvfs,
                      302,
                      {kNoModelFlag}},
        TypeErrorCase{"DvfsAsNumber",
                      R"({"Dvfs": 1.0})",
                      sdkv2::setOptions_modelFlag_mode_dvfs,
                      302,
                      {kNoModelFlag, kNoMode}},
        // Any read on a document whose top level is not an object.
        TypeErrorCase{"ModelTypeOnAnArray", "[1, 2]", ReadModelType, 306, {}},
        TypeErrorCase{"NamesOnAnArray", "[1, 2]", sdkv2::setOptions_inputOutputNames, 306, {}},
        TypeErrorCase{"ComputeUnitOnAString", R"("GPU")", ReadComputeUnitWithCallerCache, 306, {}},
        TypeErrorCase{"PrototxtOnANumber", "5", ReadPrototxtOfCaffeOnTheCpu, 306, {}},
        TypeErrorCase{"ExecTypeOnNull", "null", sdkv2::setOptions_execDataType, 306, {}},
        TypeErrorCase{"FlagsOnAnArray", "[]", sdkv2::setOptions_modelFlag_mode_dvfs, 306, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The id of the JSON library's type error that `read` throws; 0 when it throws none.
int TypeErrorId(Reader read, const json& document, KoraOptionsV2& options) {
  // Gives the id as a result so that tests can go on to inspect the record, which the reader may
  // have partly filled before the throw.
  try {
    read(document, options);
  } catch (const json::type_error& error) {
    return error.id;
  }
  return 0;
}

// The unit is stored before the cache keys are read, so a bad path leaves a record that says GPU
// but still has the model path in prototxt and no buffer.
TEST_F(JsonOptionsTest, ComputeUnitStaysWrittenWhenTheCachePathThrows) {
  const json document = Parse(Form::kText, R"({"ComputingUnit": "GPU", "GpuCachePath": 1})");
  KoraOptionsV2 options = WithModelPath();
  EXPECT_EQ(TypeErrorId(ReadComputeUnitWithCallerCache, document, options), 302);
  EXPECT_EQ(options.computeUnit, ComputeUnit::GPU);
  EXPECT_EQ(options.prototxt, kModelPath);
  EXPECT_EQ(options.gpuCacheBuffer, nullptr);
}

// One step further than the test above: the path and the buffer are stored before the size is
// read. The record then holds a buffer with size 0, so after an exception it must not be used as
// if it were complete.
TEST_F(JsonOptionsTest, CachePathAndBufferStayWrittenWhenTheCacheSizeThrows) {
  const json document =
      Parse(Form::kText, R"({"ComputingUnit": "GPU", "GpuCachePath": "/data/c", "cacheSize": {}})");
  KoraOptionsV2 options = WithModelPath();
  EXPECT_EQ(TypeErrorId(ReadComputeUnitWithCallerCache, document, options), 302);
  EXPECT_EQ(options.prototxt, "/data/c");
  EXPECT_NE(options.gpuCacheBuffer, nullptr);
  EXPECT_EQ(options.cacheSize, 0u);
}

// Inputs are stored before outputs are read, and a list is replaced only once it has been read in
// full. The inputs are therefore new while the outputs still hold the earlier name.
TEST_F(JsonOptionsTest, InputNamesStayWrittenWhenTheOutputNamesThrow) {
  const json document = Parse(Form::kText, R"({"input_names": ["data"], "output_names": "prob"})");
  KoraOptionsV2 options;
  options.outputNames = {"earlier"};
  EXPECT_EQ(TypeErrorId(sdkv2::setOptions_inputOutputNames, document, options), 302);
  EXPECT_EQ(options.inputNames, std::vector<std::string>{"data"});
  EXPECT_EQ(options.outputNames, std::vector<std::string>{"earlier"});
}

// ---------------------------------------------------------------------------------
// Values nested far deeper than any document allows, handed to the readers directly:
// each reader reads its key where it lies, so a value of the wrong type gives the
// type error however deep it is, on a thread with a small stack.

constexpr int kHostileDepth = 100000;

// Wraps the conversion helper as a reader, so that this key can take part in the same table. The
// default of 1 is used when the key is absent.
int ReadThreadCount(const json& document, KoraOptionsV2& options) {
  options.cpuThreadCount = sdkv2::JsonInt32(document, "cpuThreadCount", 1);
  return 0;
}

// Like ReadThreadCount, but for the nested lists, where a wrong type may sit in the outer list, an
// inner list or an element.
int ReadInputShape(const json& document, KoraOptionsV2& options) {
  options.inputShape = sdkv2::JsonInt32Lists(document, "input_shape");
  return 0;
}

// Every key, by the reader functions and, for the keys the JSON-driven Open reads
// itself, as it reads them.
int ReadEveryKey(const json& document, KoraOptionsV2& options) {
  // These results are checked because a reader that stops early would skip keys and could make a
  // case pass for the wrong reason. The documents used with this function therefore need valid
  // words for framework, unit and execution type.
  EXPECT_EQ(ReadModelType(document, options), 0);
  sdkv2::setOptions_inputOutputNames(document, options);
  EXPECT_EQ(ReadComputeUnitWithCallerCache(document, options), 0);
  EXPECT_EQ(sdkv2::setOptions_execDataType(document, options), 0);
  // These keys are read with the library's own read-with-default, which throws the same type
  // errors; the integer keys go through the converting helpers instead.
  options.scale = document.value("scale", std::vector<float>());
  options.mean = document.value("mean", std::vector<float>());
  options.stddev = document.value("stddev", std::vector<float>());
  ReadThreadCount(document, options);
  options.allowReshape = document.value("allowReshape", false);
  options.encrypted = document.value("enable_secure", false);
  options.modelName = document.value("model_name", std::string("NO_MODEL_NAME"));
  ReadInputShape(document, options);
  // Comes last, so the flag keys are read only if none of the reads before it threw.
  return sdkv2::setOptions_modelFlag_mode_dvfs(document, options);
}

// Splits the document in two: the ordinary text, and the one key whose deep value is put in
// afterwards.
struct DeepKeyCase {
  const char* name;
  const char* document;  // the rest of the document, which leads the reader to the key
  const char* key;       // the key that holds the deep value
  Reader read;
  int id;  // of the type error; 0 for a key that no reader touches
};

// Runs each key with nested arrays and with nested objects. For a list key the two differ: an
// array is accepted at first and fails at its elements, while an object fails at once.
class DeepValueTest : public JsonOptionsTest,
                      public ::testing::WithParamInterface<std::tuple<Nesting, DeepKeyCase>> {};

// Copying a json value recurses through its levels, so a reader that copied the deep value before
// looking at its type would overflow the small stack instead of throwing.
TEST_P(DeepValueTest, GivesTheTypeErrorWithoutCopyingTheValue) {
  const DeepKeyCase& c = std::get<1>(GetParam());
  // Uses the library directly and sets the deep value afterwards, because parseJsonObject would
  // refuse a document of this depth.
  json document = json::parse(c.document);
  // Done outside the small stack, as is the document's destruction; only the reader itself runs
  // under the restriction.
  document[c.key] = DeepValue(std::get<0>(GetParam()), kHostileDepth);
  KoraOptionsV2 options;
  // Differs from 0, which means that the reader ran and threw nothing, as expected for a key that
  // is never read.
  int id = -1;
  RunOnSmallStack([&] { id = TypeErrorId(c.read, document, options); });
  EXPECT_EQ(id, c.id);
}

// Holds the three words that ReadEveryKey insists on, so that it gets past the first readers to
// the key in question.
constexpr char kTfLiteOnTheCpu[] =
    R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU", "ExecutionDataType": "FLOAT32"})";
// The GPU variant is needed for the cache keys, which are not read on the CPU.
constexpr char kTfLiteOnTheGpu[] =
    R"({"ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "GPU", "ExecutionDataType": "FLOAT32"})";

// Twenty keys with two nestings make forty tests. Keys with a reader of their own start from "{}";
// the keys that the Open reads itself go through ReadEveryKey with a valid document, except for
// the two that have small wrappers. "KeyNobodyReads" is the counterpart: all readers run over the
// document without touching the deep "comment" value, so no error may arise.
INSTANTIATE_TEST_SUITE_P(
    Keys, DeepValueTest,
    ::testing::Combine(
        ::testing::Values(Nesting::kArrays, Nesting::kObjects),
        ::testing::Values(
            DeepKeyCase{"ModelFWType", "{}", "ModelFWType", ReadModelType, 302},
            DeepKeyCase{"InputNames", "{}", "input_names", sdkv2::setOptions_inputOutputNames,
                        302},
            DeepKeyCase{"OutputNames", "{}", "output_names", sdkv2::setOptions_inputOutputNames,
                        302},
            DeepKeyCase{"ComputingUnit", "{}", "ComputingUnit", ReadComputeUnitWithCallerCache,
                        302},
            DeepKeyCase{"GpuCachePath", kTfLiteOnTheGpu, "GpuCachePath",
                        ReadComputeUnitWithCallerCache, 302},
            DeepKeyCase{"CacheSize", kTfLiteOnTheGpu, "cacheSize", ReadComputeUnitWithCallerCache,
                        302},
            DeepKeyCase{"Prototxt", "{}", "Prototxt", ReadPrototxtOfCaffeOnTheCpu, 302},
            DeepKeyCase{"ExecutionDataType", "{}", "ExecutionDataType",
                        sdkv2::setOptions_execDataType, 302},
            DeepKeyCase{"Scale", kTfLiteOnTheCpu, "scale", ReadEveryKey, 302},
            DeepKeyCase{"Mean", kTfLiteOnTheCpu, "mean", ReadEveryKey, 302},
            DeepKeyCase{"Stddev", kTfLiteOnTheCpu, "stddev", ReadEveryKey, 302},
            DeepKeyCase{"CpuThreadCount", "{}", "cpuThreadCount", ReadThreadCount, 302},
            DeepKeyCase{"AllowReshape", kTfLiteOnTheCpu, "allowReshape", ReadEveryKey, 302},
            DeepKeyCase{"EnableSecure", kTfLiteOnTheCpu, "enable_secure", ReadEveryKey, 302},
            DeepKeyCase{"ModelName", kTfLiteOnTheCpu, "model_name", ReadEveryKey, 302},
            DeepKeyCase{"InputShape", "{}", "input_shape", ReadInputShape, 302},
            DeepKeyCase{"AddOptions", "{}", "AddOptions", sdkv2::setOptions_modelFlag_mode_dvfs,
                        302},
            DeepKeyCase{"Mode", "{}", "Mode", sdkv2::setOptions_modelFlag_mode_dvfs, 302},
            DeepKeyCase{"Dvfs", "{}", "Dvfs", sdkv2::setOptions_modelFlag_mode_dvfs, 302},
            DeepKeyCase{"KeyNobodyReads", kTfLiteOnTheGpu, "comment", ReadEveryKey, 0})),
    [](const auto& info) {
      return std::string(std::get<1>(info.param).name) + NestingName(std::get<0>(info.param));
    });

// The three flag keys are stored one after another, so the exception from the last leaves the
// first two in the record and the Dvfs value at its starting value.
TEST_F(JsonOptionsTest, ModelFlagAndModeStayWrittenWhenDvfsThrows) {
  const json document =
      Parse(Form::kText, R"({"AddOptions": "HIGH_RESOLUTION", "Mode": "DEBUG", "Dvfs": [0]})");
  KoraOptionsV2 options;
  EXPECT_EQ(TypeErrorId(sdkv2::setOptions_modelFlag_mode_dvfs, document, options), 302);
  EXPECT_EQ(options.modelFlag, kora::AddOptions::HIGH_RESOLUTION);
  EXPECT_EQ(options.mode, kora::MODE::DEBUG);
  EXPECT_EQ(options.dvfs, kora::Dvfs::MAXENUM);
}

// ---------------------------------------------------------------------------------
// All readers in the order in which the JSON-driven Open runs them

struct OpenReads {
  // Starts at -1 so that a run which never reached a reader would not look like a success.
  int code = -1;
  KoraOptionsV2 options;
  std::string modelMode;
  ModelFWType framework = ModelFWType::MAX_ENUM;
  bool gpuCacheSupported = false;
};

// Stops at the first failing reader, as the Open does; the results of the two
// readers that never fail are not tested, as in the Open.
OpenReads ReadInOpenOrder(std::string argument, std::string modelPath,
                          const std::vector<uint8_t>& modelBytes, char* gpuCacheBuffer,
                          uint32_t gpuCacheSize) {
  // Collects everything the readers produce, including what they had written before a failure.
  OpenReads reads;
  json document;
  uint32_t modelSize = 0;
  // The operator || stops at the first non-zero code and keeps it. The readers share the record,
  // so the order counts: the model comes before the readers that overwrite or depend on its path,
  // and the type comes before the cache rules that need its flag.
  if ((reads.code = sdkv2::parseJsonObject(argument, document)) != 0 ||
      (reads.code = sdkv2::setOptions_model(modelPath, modelBytes, nullptr, modelSize,
                                            reads.options, reads.modelMode)) != 0 ||
      (reads.code = sdkv2::setOptions_modelType(document, reads.options, reads.framework,
                                                reads.gpuCacheSupported)) != 0) {
    return reads;
  }
  // Called as a statement of its own because its code is always 0; this matches FlagsTest and
  // NamesTest, which allow no other result.
  sdkv2::setOptions_inputOutputNames(document, reads.options);
  // The compute unit comes before the prototxt rule, which reads the unit from the record. Both
  // may write prototxt, so swapping them would let the GPU rule have the last word. The flag
  // passed here was set by setOptions_modelType above.
  if ((reads.code = sdkv2::setOptions_computeUnit(document, reads.options, gpuCacheBuffer,
                                                  gpuCacheSize, reads.gpuCacheSupported)) != 0 ||
      (reads.code = sdkv2::setOptions_prototxt(document, reads.options, reads.modelMode)) != 0 ||
      (reads.code = sdkv2::setOptions_execDataType(document, reads.options)) != 0) {
    return reads;
  }
  sdkv2::setOptions_modelFlag_mode_dvfs(document, reads.options);
  return reads;
}

// Sets every known key and one unknown key, to show the combined effect of the readers and that
// unknown keys are ignored.
TEST_F(JsonOptionsTest, FullDocumentOnTheGpuFillsTheRecordFieldByField) {
  const std::string path = WriteDocument(R"({
    "ModelFWType": "TENSORFLOWLITE",
    "input_names": ["image", "mask"],
    "output_names": ["scores"],
    "ComputingUnit": "GPU",
    "GpuCachePath": "/data/local/tmp/cache",
    "cacheSize": 4096,
    "Prototxt": "/data/m/unused.prototxt",
    "ExecutionDataType": "FLOAT16",
    "scale": [0.5], "mean": [127.5], "stddev": [2.0],
    "cpuThreadCount": 4, "allowReshape": true, "enable_secure": true,
    "model_name": "mobilenet", "input_shape": [[1, 224, 224, 3]],
    "AddOptions": "HIGH_RESOLUTION", "Mode": "RELEASE", "Dvfs": "HIGH_PERFORMANCE",
    "unknown": {"ignored": true}
  })");
  // The caller states a size of 1024 for this array of 32 bytes; the readers only compare and
  // store the number.
  char gpuCache[32] = {};
  const OpenReads reads = ReadInOpenOrder(path, kModelPath, {}, gpuCache, 1024);
  ASSERT_EQ(reads.code, 0);
  // Just two lines: all names and flags are given and accepted and a buffer is present, so no
  // reader has anything to report.
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(kParsedFile, Info("setOptions_model: KORA SDK: model is passed as File.")));
  EXPECT_EQ(reads.modelMode, "File");
  EXPECT_EQ(reads.framework, ModelFWType::TENSORFLOWLITE);
  EXPECT_TRUE(reads.gpuCacheSupported);

  const KoraOptionsV2& o = reads.options;
  EXPECT_EQ(o.computeUnit, ComputeUnit::GPU);
  EXPECT_EQ(o.execType, ExecType::FLOAT16);
  EXPECT_EQ(o.modelType, ModelType::TENSORFLOWLITE);
  EXPECT_EQ(o.inputNames, (std::vector<std::string>{"image", "mask"}));
  EXPECT_EQ(o.outputNames, std::vector<std::string>{"scores"});
  // The cache path replaced the model path. The document's "Prototxt" is not used, as that rule
  // applies to Caffe on the CPU only.
  EXPECT_EQ(o.prototxt, "/data/local/tmp/cache");
  EXPECT_EQ(o.modelPath, kModelPath);
  EXPECT_EQ(o.modelFlag, kora::AddOptions::HIGH_RESOLUTION);
  EXPECT_EQ(o.mode, kora::MODE::RELEASE);
  EXPECT_EQ(o.dvfs, kora::Dvfs::HIGH_PERFORMANCE);
  EXPECT_EQ(o.gpuCacheBuffer, gpuCache);
  // The document's 4096 is larger than the caller's 1024 and is therefore kept.
  EXPECT_EQ(o.cacheSize, 4096u);
  // The keys that the Open reads itself are left to it.
  EXPECT_THAT(o.scale, IsEmpty());
  EXPECT_THAT(o.mean, IsEmpty());
  EXPECT_THAT(o.stddev, IsEmpty());
  // The document asks for 4 threads, but the record still shows its starting value 1. The same
  // goes for the keys checked around it: the Open has to read them in a step of its own after
  // these readers.
  EXPECT_EQ(o.cpuThreadCount, 1);
  EXPECT_FALSE(o.allowReshape);
  EXPECT_FALSE(o.encrypted);
  EXPECT_EQ(o.modelName, "");
  EXPECT_THAT(o.inputShape, IsEmpty());
  // The model came as a path.
  EXPECT_THAT(o.modelBuffer, IsEmpty());
  EXPECT_EQ(o.modelBufferPtr, nullptr);
  EXPECT_EQ(o.modelBufferSize, 0u);
}

// The smallest document that passes for Caffe on the CPU: framework, unit, prototxt and execution
// type. Everything else falls back, and each fallback is logged.
TEST_F(JsonOptionsTest, MinimalCaffeDocumentOnTheCpuFillsTheRecordFieldByField) {
  const OpenReads reads = ReadInOpenOrder(
      R"({"ModelFWType": "CAFFE", "ComputingUnit": "CPU", "Prototxt": "/data/m/net.prototxt",)"
      R"( "ExecutionDataType": "QASYMM8"})",
      "/data/m/net.caffemodel", {}, nullptr, 0);
  ASSERT_EQ(reads.code, 0);
  // The lines follow the order of the readers: parse, model, names, flags. The compute unit adds
  // nothing on the CPU.
  EXPECT_THAT(log.Lines(),
              ElementsAre(kParsedText, Info("setOptions_model: KORA SDK: model is passed as File."),
                          kNoInputNames, kNoOutputNames, kNoModelFlag, kNoMode, kNoDvfs));
  EXPECT_EQ(reads.framework, ModelFWType::CAFFE);

  const KoraOptionsV2& o = reads.options;
  EXPECT_EQ(o.computeUnit, ComputeUnit::CPU);
  EXPECT_EQ(o.execType, ExecType::QASYMM8);
  EXPECT_EQ(o.modelType, ModelType::CAFFE);
  EXPECT_THAT(o.inputNames, IsEmpty());
  EXPECT_THAT(o.outputNames, IsEmpty());
  // Here the Caffe rule replaces the model path that setOptions_model had stored in prototxt,
  // while modelPath keeps it.
  EXPECT_EQ(o.prototxt, "/data/m/net.prototxt");
  EXPECT_EQ(o.modelPath, "/data/m/net.caffemodel");
  EXPECT_EQ(o.modelFlag, kora::AddOptions::MAXENUM);
  EXPECT_EQ(o.mode, kora::MODE::MAXENUM);
  EXPECT_EQ(o.dvfs, kora::Dvfs::MAXENUM);
  EXPECT_EQ(o.gpuCacheBuffer, nullptr);
  EXPECT_EQ(o.cacheSize, 0u);
  EXPECT_THAT(o.modelBuffer, IsEmpty());
  EXPECT_EQ(o.modelBufferPtr, nullptr);
}

// Passes a cache buffer with size 0 and no "cacheSize", so both sizes are 0 and the buffer is
// dropped. With bytes as the model there is no path at all, and both path fields end empty.
TEST_F(JsonOptionsTest, ModelBytesOnTheGpuLeaveNoModelPathInThePrototxt) {
  const std::vector<uint8_t> model = {1, 2, 3};
  char gpuCache[8] = {};
  const OpenReads reads = ReadInOpenOrder(
      R"({"ModelFWType": "TENSORFLOW", "ComputingUnit": "GPU", "ExecutionDataType": "FLOAT32",)"
      R"( "input_names": ["x"], "output_names": ["y"], "Mode": "DEBUG"})",
      "", model, gpuCache, 0);
  ASSERT_EQ(reads.code, 0);
  // The cache lines stand between the model line and the flag lines. There is no line for the
  // mode, as "DEBUG" was accepted.
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(kParsedText, Info("setOptions_model: KORA SDK: model is passed as Buffer."),
                  kGpuCacheDropped, kGpuCacheBufferNull, kNoModelFlag, kNoDvfs));
  EXPECT_EQ(reads.modelMode, "Buffer");
  EXPECT_EQ(reads.options.modelBuffer, model);
  EXPECT_EQ(reads.options.prototxt, "");
  EXPECT_EQ(reads.options.modelPath, "");
  EXPECT_EQ(reads.options.gpuCacheBuffer, nullptr);
  EXPECT_EQ(reads.options.mode, kora::MODE::DEBUG);
}

// ---------------------------------------------------------------------------------
// The integer keys that the JSON-driven Open reads itself ("cpuThreadCount", the
// elements of "input_shape"), through the same conversion as "cacheSize"

struct IntegerCase {
  const char* name;
  const char* document;
  // Signed, in contrast to the cache size: the same 32 bits are now read as a number that may be
  // negative.
  int32_t value;
};

// Only the text form is used, since the conversion works on the parsed document and the forms were
// compared in BuildTest.
class IntegerKeyTest : public JsonOptionsTest, public ::testing::WithParamInterface<IntegerCase> {};

// A number with a fraction must convert like the integer left after cutting it, even outside the
// 32-bit range, where a direct C++ cast from double would be undefined.
TEST_P(IntegerKeyTest, ConvertsAnyNumberLikeTheIntegerItIsCutTo) {
  const json document = Parse(Form::kText, GetParam().document);
  EXPECT_EQ(sdkv2::JsonInt32(document, "cpuThreadCount", 1), GetParam().value);
}

// The number is cut toward zero and then wrapped by multiples of 4294967296 into the signed range.
// 2147483648 is one above the largest value and becomes INT32_MIN, with or without ".0".
// -2147483649.5 is cut to -2147483649, and adding 4294967296 gives 2147483647, which is INT32_MAX.
// 1e10 leaves 1410065408, which still fits. -1e300 is a multiple of 4294967296 and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Documents, IntegerKeyTest,
    ::testing::Values(
        IntegerCase{"AbsentGivesTheDefault", "{}", 1},
        IntegerCase{"Integer", R"({"cpuThreadCount": 4})", 4},
        IntegerCase{"FractionIsCutTowardZero", R"({"cpuThreadCount": 2.9})", 2},
        IntegerCase{"NegativeFraction", R"({"cpuThreadCount": -2.9})", -2},
        IntegerCase{"TrueIsOne", R"({"cpuThreadCount": true})", 1},
        IntegerCase{"FalseIsZero", R"({"cpuThreadCount": false})", 0},
        IntegerCase{"IntegerAboveTheRangeWraps", R"({"cpuThreadCount": 2147483648})", INT32_MIN},
        IntegerCase{"NumberAboveTheRangeWrapsTheSameWay", R"({"cpuThreadCount": 2147483648.0})",
                    INT32_MIN},
        IntegerCase{"NumberBelowTheRange", R"({"cpuThreadCount": -2147483649.5})", INT32_MAX},
        IntegerCase{"LargeNumber", R"({"cpuThreadCount": 1e10})", 1410065408},
        IntegerCase{"HugeNumber", R"({"cpuThreadCount": -1e300})", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each element gets the same conversion as a single key: 2.9 becomes 2, true becomes 1, and -1e10
// wraps to -1410065408. An empty inner list is kept as an empty list and not skipped, so the
// position of each shape still matches its input.
TEST_F(JsonOptionsTest, InputShapeListsConvertEveryElement) {
  const json document =
      Parse(Form::kText, R"({"input_shape": [[1, 224, 224, 3], [2.9, 1e10, -1e10], [], [true]]})");
  EXPECT_EQ(
      sdkv2::JsonInt32Lists(document, "input_shape"),
      (std::vector<std::vector<int32_t>>{{1, 224, 224, 3}, {2, 1410065408, -1410065408}, {}, {1}}));
  // An absent key and an empty list cannot be told apart from the result; both give no shapes.
  EXPECT_THAT(sdkv2::JsonInt32Lists(Parse(Form::kText, "{}"), "input_shape"), IsEmpty());
  EXPECT_THAT(sdkv2::JsonInt32Lists(Parse(Form::kText, R"({"input_shape": []})"), "input_shape"),
              IsEmpty());
}

// Limited to wrong types, because numbers outside the range are converted and never throw.
struct IntegerTypeErrorCase {
  const char* name;
  const char* document;  // read from a file, which takes any top-level value
  bool lists;            // "input_shape" rather than "cpuThreadCount"
  int id;
};

class IntegerTypeErrorTest : public JsonOptionsTest,
                             public ::testing::WithParamInterface<IntegerTypeErrorCase> {};

// The same type errors as the JSON library's read-with-default of these types.
TEST_P(IntegerTypeErrorTest, ThrowsTheJsonLibrarysTypeError) {
  // Runs the helper and the library on the same document and expects one id from both, so callers
  // can handle the helpers' errors just like those of the other keys.
  const IntegerTypeErrorCase& c = GetParam();
  const json document = Parse(Form::kFile, c.document);
  // Both ids start at 0, which is not an expected id, so a call that does not throw is noticed in
  // either half.
  int id = 0;
  int libraryId = 0;
  try {
    if (c.lists) {
      sdkv2::JsonInt32Lists(document, "input_shape");
    } else {
      sdkv2::JsonInt32(document, "cpuThreadCount", 1);
    }
    // Only the helper's half reports this explicitly; for the library's half the comparison with
    // libraryId below has the same effect.
    ADD_FAILURE() << "no exception";
  } catch (const json::type_error& error) {
    id = error.id;
  }
  // The reference call asks the library for the plain 32-bit types. Only its error matters, so the
  // returned value is ignored.
  try {
    if (c.lists) {
      document.value("input_shape", std::vector<std::vector<int32_t>>());
    } else {
      document.value("cpuThreadCount", int32_t{1});
    }
  } catch (const json::type_error& error) {
    libraryId = error.id;
  }
  EXPECT_EQ(id, c.id);
  EXPECT_EQ(libraryId, c.id);
}

// The wrong type may sit at any level of a shape: a string instead of the outer list, numbers
// instead of inner lists as in [1, 3], or a string or null as an element. All give 302. A top
// level that is not an object gives 306 before the key is looked up.
INSTANTIATE_TEST_SUITE_P(
    Documents, IntegerTypeErrorTest,
    ::testing::Values(
        IntegerTypeErrorCase{"String", R"({"cpuThreadCount": "4"})", false, 302},
        IntegerTypeErrorCase{"Null", R"({"cpuThreadCount": null})", false, 302},
        IntegerTypeErrorCase{"List", R"({"cpuThreadCount": [4]})", false, 302},
        IntegerTypeErrorCase{"NotAnObject", "[4]", false, 306},
        IntegerTypeErrorCase{"ShapeAsString", R"({"input_shape": "1x3"})", true, 302},
        IntegerTypeErrorCase{"ShapeOfNumbers", R"({"input_shape": [1, 3]})", true, 302},
        IntegerTypeErrorCase{"ShapeElementAsString", R"({"input_shape": [["1"]]})", true, 302},
        IntegerTypeErrorCase{"ShapeElementAsNull", R"({"input_shape": [[null]]})", true, 302},
        IntegerTypeErrorCase{"ShapeOnANumber", "7", true, 306}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
