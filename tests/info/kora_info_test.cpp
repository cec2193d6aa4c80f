// The information object, its entry points and the list builders, against the
// stand-in wrapper libraries.

#include <memory>
#include <tuple>

#include "info/kora_info_impl.h"
#include "info_control.h"
#include "kora/kora_info.h"
#include "kora_test.h"
#include "probe_cases.h"

namespace kora_test {
namespace {

using kora::ComputeUnit;
using kora::ModelType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace info = standin::info;

constexpr char kCompute[] = "libkora_compute_wrapper.so";
constexpr char kVadu[] = "libvadu_wrapper.so";
constexpr char kOrlo[] = "liborlo_wrapper.so";
constexpr char kZel[] = "libzel_wrapper.so";
constexpr const char* kInfoLibraries[] = {kCompute, kVadu, kOrlo, kZel};
constexpr const char* kInfoSymbols[] = {"GetGPUInfo", "GetDSPInfo",          "GetORLOInfo",
                                        "GetZelInfo", "GetOrloModelVersion", "GetZelModelInfo",
                                        "getGPUInfo"};

const LogLine kCreationLine = Info("CreateKoraInfo Create called on KoraInfo\n");

// Every information library installed, each symbol answering "<symbol> answer".
void InstallEveryWrapper() {
  for (const char* library : kInfoLibraries) {
    TestDevice::InstallLibrary(library);
  }
  for (const char* symbol : kInfoSymbols) {
    info::Script(symbol).text = std::string(symbol) + " answer";
  }
}

bool AnyInfoLibraryLoaded() {
  for (const char* library : kInfoLibraries) {
    if (TestDevice::IsLoaded(library)) {
      return true;
    }
  }
  return false;
}

std::string LoadLine(const std::string& probe, const std::string& library) {
  return probe + " Failed to load " + library + "(" + LoadErrorText(library) + ")\n";
}

using Entry = std::tuple<ComputeUnit, ModelType, std::string>;

std::vector<Entry> Entries(const std::vector<kora::KoraVersionInfo>& versions) {
  std::vector<Entry> entries;
  for (const kora::KoraVersionInfo& version : versions) {
    entries.emplace_back(version.computeUnit, version.modelType, version.version);
  }
  return entries;
}

Entry EntryOf(const kora::KoraVersionInfo& version) {
  return {version.computeUnit, version.modelType, version.version};
}

struct InfoDeleter {
  void operator()(kora::KoraInfo* object) const { DestroyKoraInfo(object); }
};

class InfoObjectTest : public KoraTest {
 protected:
  InfoObjectTest() { log.Clear(); }  // forget the creation line

  std::unique_ptr<kora::KoraInfo, InfoDeleter> object{CreateKoraInfo()};
};

// The pairs some backend serves, with the symbols the two questions reach.
struct ServedPair {
  const char* name;
  ComputeUnit unit;
  ModelType type;
  const char* library;
  const char* plainSymbol;   // reached by GetKoraVersion
  const char* bufferSymbol;  // reached by GetKoraBufferVersion
  bool fixedBuffer;          // 256-character answers
  bool plainTakesRequest;
  bool logsReceivedLine;
};

void PrintTo(const ServedPair& pair, std::ostream* os) { *os << pair.name; }

const ServedPair kServedPairs[] = {
    {"GpuCaffe", ComputeUnit::GPU, ModelType::CAFFE, kCompute, "GetGPUInfo", "GetGPUInfo", false,
     true, false},
    {"GpuTensorflow", ComputeUnit::GPU, ModelType::TENSORFLOW, kCompute, "GetGPUInfo", "GetGPUInfo",
     false, true, false},
    {"GpuTensorflowLite", ComputeUnit::GPU, ModelType::TENSORFLOWLITE, kCompute, "GetGPUInfo",
     "GetGPUInfo", false, true, false},
    {"DspVadu", ComputeUnit::DSP, ModelType::VADU, kVadu, "GetDSPInfo", "GetDSPInfo", false, true,
     true},
    {"NpuVadu", ComputeUnit::NPU, ModelType::VADU, kVadu, "GetDSPInfo", "GetDSPInfo", false, true,
     true},
    {"DspZel", ComputeUnit::DSP, ModelType::ZEL, kZel, "GetZelInfo", "GetZelModelInfo", true, false,
     false},
    {"NpuOrlo", ComputeUnit::NPU, ModelType::ORLO, kOrlo, "GetORLOInfo", "GetOrloModelVersion",
     true, false, false},
};

class ServedPairTest : public InfoObjectTest, public ::testing::WithParamInterface<ServedPair> {
 protected:
  const ServedPair& pair() const { return GetParam(); }
  std::string AnswerOf(const std::string& symbol) const {
    const std::string text = symbol + " answer";
    return pair().fixedBuffer ? Padded(text) : text;
  }
  std::vector<LogLine> ReceivedLines(const std::string& symbol) const {
    if (!pair().logsReceivedLine) {
      return {};
    }
    return {Info("VADU version string received: " + symbol + " answer")};
  }
};

TEST_P(ServedPairTest, PlainQuestionReachesItsProbeWithThePlainRecord) {
  InstallEveryWrapper();
  EXPECT_EQ(object->GetKoraVersion(pair().unit, pair().type), AnswerOf(pair().plainSymbol));
  EXPECT_THAT(standin::Calls(),
              ElementsAre(std::string(pair().library) + " " + pair().plainSymbol));
  ASSERT_EQ(info::Received().size(), 1u);
  const std::optional<kora::VersionBuffer>& seen = info::Received()[0].request;
  ASSERT_EQ(seen.has_value(), pair().plainTakesRequest);
  if (seen) {
    EXPECT_EQ(seen->value, 32);
    EXPECT_EQ(seen->text, "");
  }
  EXPECT_EQ(log.Lines(), ReceivedLines(pair().plainSymbol));
  EXPECT_FALSE(AnyInfoLibraryLoaded());
}

TEST_P(ServedPairTest, BufferQuestionHandsOnTheCallersRecord) {
  InstallEveryWrapper();
  const kora::VersionBuffer request{9, "caller's text", 1u, 0x7fffffffu, 3u};
  EXPECT_EQ(object->GetKoraBufferVersion(pair().unit, pair().type, request),
            AnswerOf(pair().bufferSymbol));
  EXPECT_THAT(standin::Calls(),
              ElementsAre(std::string(pair().library) + " " + pair().bufferSymbol));
  ASSERT_EQ(info::Received().size(), 1u);
  const std::optional<kora::VersionBuffer>& seen = info::Received()[0].request;
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->value, 9);
  EXPECT_EQ(seen->text, "caller's text");
  EXPECT_EQ(seen->extra1, 1u);
  EXPECT_EQ(seen->extra2, 0x7fffffffu);
  EXPECT_EQ(seen->extra3, 3u);
  EXPECT_EQ(log.Lines(), ReceivedLines(pair().bufferSymbol));
  EXPECT_FALSE(AnyInfoLibraryLoaded());
}

TEST_P(ServedPairTest, MissingLibraryIsAnEmptyAnswerNeverAnError) {
  EXPECT_EQ(object->GetKoraVersion(pair().unit, pair().type).size(), 0u);
  EXPECT_EQ(object->GetKoraBufferVersion(pair().unit, pair().type, {}).size(), 0u);
  ASSERT_EQ(log.Lines().size(), 2u);
  for (const LogLine& line : log.Lines()) {
    EXPECT_EQ(line.priority, kError);
    EXPECT_THAT(line.text, HasSubstr(std::string(" Failed to load ") + pair().library + "("));
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ServedPairTest, ::testing::ValuesIn(kServedPairs),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnservedPair {
  const char* name;
  int unit;
  int type;
};

void PrintTo(const UnservedPair& pair, std::ostream* os) { *os << pair.name; }

const UnservedPair kUnservedPairs[] = {
    {"CpuCaffe", 0, 0},
    {"CpuVadu", 0, 1},
    {"CpuOrlo", 0, 2},
    {"CpuTensorflowLite", 0, 4},
    {"CpuZel", 0, 5},
    {"GpuVadu", 1, 1},
    {"GpuOrlo", 1, 2},
    {"GpuZel", 1, 5},
    {"GpuComputeCpuGpu", 1, 6},
    {"GpuComputeDsp", 1, 7},
    {"DspCaffe", 2, 0},
    {"DspOrlo", 2, 2},
    {"DspTensorflow", 2, 3},
    {"DspComputeDsp", 2, 7},
    {"NpuCaffe", 3, 0},
    {"NpuTensorflowLite", 3, 4},
    {"NpuZel", 3, 5},
    {"UnitOnePastTheLastCaffe", 4, 0},
    {"UnitOnePastTheLastVadu", 4, 1},
    {"UnitOnePastTheLastOrlo", 4, 2},
    {"GpuTypeOnePastTheLast", 1, 8},
    {"DspTypeOnePastTheLast", 2, 8},
    {"NpuTypeOnePastTheLast", 3, 8},
    {"BothOnePastTheLast", 4, 8},
    {"NegativeUnit", -1, 1},
    {"FarTypeOnGpu", 1, 1000},
};

class UnservedPairTest : public InfoObjectTest, public ::testing::WithParamInterface<UnservedPair> {
 protected:
  ComputeUnit unit() const { return static_cast<ComputeUnit>(GetParam().unit); }
  ModelType type() const { return static_cast<ModelType>(GetParam().type); }
};

TEST_P(UnservedPairTest, IsNotSupportedAndLoadsNothing) {
  InstallEveryWrapper();
  EXPECT_EQ(object->GetKoraVersion(unit(), type()), "NOT SUPPORTED");
  EXPECT_EQ(object->GetKoraBufferVersion(unit(), type(), {1, "x", 2u, 3u, 4u}), "NOT SUPPORTED");
  EXPECT_THAT(standin::Calls(), IsEmpty());
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_FALSE(AnyInfoLibraryLoaded());
}

INSTANTIATE_TEST_SUITE_P(Pairs, UnservedPairTest, ::testing::ValuesIn(kUnservedPairs),
                         [](const auto& info) { return std::string(info.param.name); });

class AllVersionsTest : public InfoObjectTest {};

TEST_F(AllVersionsTest, DeviceWithoutWrappersStillListsSevenEmptyEntries) {
  EXPECT_THAT(Entries(object->GetAllSupportedKoraVersions()),
              ElementsAre(Entry{ComputeUnit::GPU, ModelType::CAFFE, ""},
                          Entry{ComputeUnit::GPU, ModelType::TENSORFLOW, ""},
                          Entry{ComputeUnit::GPU, ModelType::TENSORFLOWLITE, ""},
                          Entry{ComputeUnit::NPU, ModelType::ORLO, ""},
                          Entry{ComputeUnit::DSP, ModelType::ZEL, ""},
                          Entry{ComputeUnit::DSP, ModelType::VADU, ""},
                          Entry{ComputeUnit::NPU, ModelType::VADU, ""}));
  const LogLine gpu = Error(LoadLine("KoraGetGPUInfo", kCompute));
  const LogLine vadu = Error(LoadLine("KoraGetVaduDSPInfo", kVadu));
  EXPECT_THAT(log.Lines(),
              ElementsAre(kCreationLine, gpu, gpu, gpu, Error(LoadLine("KoraGetOrloInfo", kOrlo)),
                          Error(LoadLine("KoraGetZELInfo", kZel)), kCreationLine, vadu,
                          kCreationLine, vadu));
}

TEST_F(AllVersionsTest, EveryWrapperIsAskedInTheFixedOrder) {
  InstallEveryWrapper();
  info::Script("GetDSPInfo").text = "vadu 1.9";
  EXPECT_THAT(Entries(object->GetAllSupportedKoraVersions()),
              ElementsAre(Entry{ComputeUnit::GPU, ModelType::CAFFE, "GetGPUInfo answer"},
                          Entry{ComputeUnit::GPU, ModelType::TENSORFLOW, "GetGPUInfo answer"},
                          Entry{ComputeUnit::GPU, ModelType::TENSORFLOWLITE, "GetGPUInfo answer"},
                          Entry{ComputeUnit::NPU, ModelType::ORLO, Padded("GetORLOInfo answer")},
                          Entry{ComputeUnit::DSP, ModelType::ZEL, Padded("GetZelInfo answer")},
                          Entry{ComputeUnit::DSP, ModelType::VADU, "vadu 1.9"},
                          Entry{ComputeUnit::NPU, ModelType::VADU, "vadu 1.9"}));
  EXPECT_THAT(
      standin::Calls(),
      ElementsAre("libkora_compute_wrapper.so GetGPUInfo", "libkora_compute_wrapper.so GetGPUInfo",
                  "libkora_compute_wrapper.so GetGPUInfo", "liborlo_wrapper.so GetORLOInfo",
                  "libzel_wrapper.so GetZelInfo", "libvadu_wrapper.so GetDSPInfo",
                  "libvadu_wrapper.so GetDSPInfo"));
  const LogLine received = Info("VADU version string received: vadu 1.9");
  EXPECT_THAT(log.Lines(),
              ElementsAre(kCreationLine, kCreationLine, received, kCreationLine, received));
  EXPECT_FALSE(AnyInfoLibraryLoaded());
}

class ListBuilderTest : public KoraTest {};

TEST_F(ListBuilderTest, GpuVersionsAskTheComputeWrapperOncePerModelType) {
  InstallEveryWrapper();
  EXPECT_THAT(Entries(kora::GetGPUKoraVersions()),
              ElementsAre(Entry{ComputeUnit::GPU, ModelType::CAFFE, "GetGPUInfo answer"},
                          Entry{ComputeUnit::GPU, ModelType::TENSORFLOW, "GetGPUInfo answer"},
                          Entry{ComputeUnit::GPU, ModelType::TENSORFLOWLITE, "GetGPUInfo answer"}));
  EXPECT_THAT(log.Lines(), ElementsAre(kCreationLine));
  ASSERT_EQ(info::Received().size(), 3u);
  for (const info::InfoCall& call : info::Received()) {
    ASSERT_TRUE(call.request.has_value());
    EXPECT_EQ(call.request->value, 32);
  }
}

class VaduListBuilderTest : public KoraTest, public ::testing::WithParamInterface<ComputeUnit> {};

TEST_P(VaduListBuilderTest, OneEntryForTheUnit) {
  InstallEveryWrapper();
  EXPECT_THAT(Entries(kora::GetVaduKoraVersions(GetParam())),
              ElementsAre(Entry{GetParam(), ModelType::VADU, "GetDSPInfo answer"}));
  EXPECT_THAT(log.Lines(),
              ElementsAre(kCreationLine, Info("VADU version string received: GetDSPInfo answer")));
}

INSTANTIATE_TEST_SUITE_P(Units, VaduListBuilderTest,
                         ::testing::Values(ComputeUnit::DSP, ComputeUnit::NPU),
                         [](const auto& info) {
                           return info.param == ComputeUnit::DSP ? "Dsp" : "Npu";
                         });

TEST_F(ListBuilderTest, VaduVersionsOnTheGpuAreNotSupported) {
  InstallEveryWrapper();
  EXPECT_THAT(Entries(kora::GetVaduKoraVersions(ComputeUnit::GPU)),
              ElementsAre(Entry{ComputeUnit::GPU, ModelType::VADU, "NOT SUPPORTED"}));
  EXPECT_THAT(log.Lines(), ElementsAre(kCreationLine));
  EXPECT_THAT(standin::Calls(), IsEmpty());
}

TEST_F(ListBuilderTest, OrloAndZelEntriesAskTheirProbesWithoutAnInformationObject) {
  InstallEveryWrapper();
  EXPECT_EQ(EntryOf(kora::GetOrloNPUKoraVersions()),
            (Entry{ComputeUnit::NPU, ModelType::ORLO, Padded("GetORLOInfo answer")}));
  EXPECT_EQ(EntryOf(kora::GetZELDSPKoraVersions()),
            (Entry{ComputeUnit::DSP, ModelType::ZEL, Padded("GetZelInfo answer")}));
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_THAT(standin::Calls(),
              ElementsAre("liborlo_wrapper.so GetORLOInfo", "libzel_wrapper.so GetZelInfo"));
}

TEST_F(ListBuilderTest, OrloAndZelEntriesWithoutTheirWrappersLogOnlyTheLoadLines) {
  EXPECT_EQ(EntryOf(kora::GetOrloNPUKoraVersions()),
            (Entry{ComputeUnit::NPU, ModelType::ORLO, ""}));
  EXPECT_EQ(EntryOf(kora::GetZELDSPKoraVersions()), (Entry{ComputeUnit::DSP, ModelType::ZEL, ""}));
  EXPECT_THAT(log.Lines(), ElementsAre(Error(LoadLine("KoraGetOrloInfo", kOrlo)),
                                       Error(LoadLine("KoraGetZELInfo", kZel))));
}

class EntryPointTest : public KoraTest {};

TEST_F(EntryPointTest, CreateLogsItsLineAndHandsOutAnInformationObject) {
  kora::KoraInfo* object = CreateKoraInfo();
  ASSERT_NE(object, nullptr);
  EXPECT_NE(dynamic_cast<kora::KoraInfoImpl*>(object), nullptr);
  EXPECT_THAT(log.Lines(), ElementsAre(kCreationLine));
  log.Clear();
  EXPECT_EQ(DestroyKoraInfo(object), 0);
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(EntryPointTest, DestroyOfNullReturnsOneAndLogsNothing) {
  EXPECT_EQ(DestroyKoraInfo(nullptr), 1);
  EXPECT_THAT(log.Lines(), IsEmpty());
}

// An information object of another make: destroyed through its virtual destructor.
class ForeignInfo : public kora::KoraInfo {
 public:
  explicit ForeignInfo(bool* destroyed) : destroyed_(destroyed) {}
  ~ForeignInfo() override { *destroyed_ = true; }
  std::vector<kora::KoraVersionInfo> GetAllSupportedKoraVersions() override { return {}; }
  std::string GetKoraVersion(ComputeUnit, ModelType) override { return {}; }
  std::string GetKoraBufferVersion(ComputeUnit, ModelType, kora::VersionBuffer) override {
    return {};
  }

 private:
  bool* destroyed_;
};

TEST_F(EntryPointTest, DestroyGoesThroughTheVirtualDestructor) {
  bool destroyed = false;
  EXPECT_EQ(DestroyKoraInfo(new ForeignInfo(&destroyed)), 0);
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace kora_test
