// The version probes against the stand-in wrapper libraries: what each returns, what
// reaches the wrapper, which lines it logs, and that no library stays loaded.

#include <dlfcn.h>

#include "info_control.h"
#include "kora_test.h"
#include "output_capture.h"
#include "probe_cases.h"

namespace kora_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace info = standin::info;

class ProbeTest : public KoraTest, public ::testing::WithParamInterface<ProbeCase> {
 protected:
  const ProbeCase& probe() const { return GetParam(); }
  std::string Ask(const kora::VersionBuffer& request = {}) const { return probe().probe(request); }
  std::string Answer(const std::string& text) const {
    return probe().fixedBuffer ? Padded(text) : text;
  }
  std::string LoadLine() const {
    return std::string(probe().reportedAs) + " Failed to load " + probe().library + "(" +
           LoadErrorText(probe().library) + ")\n";
  }
  std::vector<LogLine> ReceivedLines(const std::string& text) const {
    if (!probe().logsReceivedLine) {
      return {};
    }
    return {Info("VADU version string received: " + text)};
  }
};

TEST_P(ProbeTest, WithoutTheLibraryReturnsEmptyAndLogsOneLoadLine) {
  EXPECT_EQ(Ask().size(), 0u);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(LoadLine())));
  EXPECT_THAT(log.Lines()[0].text, HasSubstr("cannot open shared object file"));
  EXPECT_THAT(info::Received(), IsEmpty());
}

TEST_P(ProbeTest, UnloadableFileIsALoadFailure) {
  TestDevice::InstallUnloadable(probe().library);
  EXPECT_EQ(Ask().size(), 0u);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(LoadLine())));
}

TEST_P(ProbeTest, WithoutTheSymbolLogsTheLoadersTextAndClosesTheLibrary) {
  TestDevice::InstallLibrary(probe().library, Variant::kWithoutInfo);
  EXPECT_EQ(Ask().size(), 0u);
  const std::string loaderText = SymbolErrorText(probe().library, probe().symbol);
  EXPECT_THAT(loaderText, HasSubstr(std::string("undefined symbol: ") + probe().symbol));
  EXPECT_THAT(log.Lines(), ElementsAre(Error(loaderText + probe().symbolMessage)));
  EXPECT_FALSE(TestDevice::IsLoaded(probe().library));
}

TEST_P(ProbeTest, SymbolAtANullAddressIsMissingAndNeverCalled) {
  TestDevice::InstallLibrary(probe().library, Variant::kNullInfo);
  ASSERT_EQ(SymbolErrorText(probe().library, probe().symbol), "");  // found, but at 0
  EXPECT_EQ(Ask().size(), 0u);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(probe().symbolMessage)));
  EXPECT_FALSE(TestDevice::IsLoaded(probe().library));
}

TEST_P(ProbeTest, AnswerIsReturnedAndTheLibraryClosedAgain) {
  TestDevice::InstallLibrary(probe().library);
  info::Script(probe().symbol).text = "runtime 2.4.1";
  EXPECT_EQ(Ask(), Answer("runtime 2.4.1"));
  EXPECT_EQ(log.Lines(), ReceivedLines("runtime 2.4.1"));
  EXPECT_FALSE(TestDevice::IsLoaded(probe().library));
  EXPECT_THAT(standin::Calls(), ElementsAre(std::string(probe().library) + " " + probe().symbol));
  ASSERT_EQ(info::Received().size(), 1u);
  // Probe libraries are opened with global visibility.
  EXPECT_TRUE(info::Received()[0].globallyVisible);
  if (probe().fixedBuffer) {
    EXPECT_TRUE(info::Received()[0].bufferArrivedZeroed);
  }
}

TEST_P(ProbeTest, RequestRecordReachesTheWrapperFieldByField) {
  TestDevice::InstallLibrary(probe().library);
  const kora::VersionBuffer request{-7, "request text, not empty", 0x80000001u, 0u, 0xffffffffu};
  Ask(request);
  ASSERT_EQ(info::Received().size(), 1u);
  const std::optional<kora::VersionBuffer>& seen = info::Received()[0].request;
  if (!probe().takesRequest) {
    EXPECT_FALSE(seen.has_value());
    return;
  }
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->value, -7);
  EXPECT_EQ(seen->text, "request text, not empty");
  EXPECT_EQ(seen->extra1, 0x80000001u);
  EXPECT_EQ(seen->extra2, 0u);
  EXPECT_EQ(seen->extra3, 0xffffffffu);
}

TEST_P(ProbeTest, EveryCallLoadsTheLibraryAgain) {
  TestDevice::InstallLibrary(probe().library);
  EXPECT_EQ(Ask(), Answer(std::string(probe().library) + " " + probe().symbol));
  TestDevice::UninstallLibrary(probe().library);
  log.Clear();
  EXPECT_EQ(Ask().size(), 0u);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(LoadLine())));
}

TEST_P(ProbeTest, StaleLoaderErrorIsNotTakenForAFailure) {
  TestDevice::InstallLibrary(probe().library);
  info::Script(probe().symbol).text = "fresh";
  dlopen("libdoes_not_exist.so", RTLD_NOW);  // leaves an error text pending
  EXPECT_EQ(Ask(), Answer("fresh"));
  EXPECT_EQ(log.Lines(), ReceivedLines("fresh"));
}

INSTANTIATE_TEST_SUITE_P(Probes, ProbeTest, ::testing::ValuesIn(kProbes), ProbeName);

// The fixed-buffer probes keep the whole buffer, whatever the symbol wrote.
class FixedBufferTest : public ProbeTest {};

TEST_P(FixedBufferTest, BufferLeftUntouchedIs256Nuls) {
  TestDevice::InstallLibrary(probe().library);
  info::Script(probe().symbol).writesNothing = true;
  EXPECT_EQ(Ask(), std::string(256, '\0'));
}

TEST_P(FixedBufferTest, LongestTextFillsTheBufferUpToItsNul) {
  TestDevice::InstallLibrary(probe().library);
  const std::string longest(255, 'v');
  info::Script(probe().symbol).text = longest + "cut by the wrapper";
  const std::string answer = Ask();
  ASSERT_EQ(answer.size(), 256u);
  EXPECT_EQ(answer, longest + '\0');
}

TEST_P(FixedBufferTest, TextIsNotCutAtItsFirstNul) {
  TestDevice::InstallLibrary(probe().library);
  const std::string text("abc\0def", 7);
  info::Script(probe().symbol).text = text;
  EXPECT_EQ(Ask(), Padded(text));
}

std::vector<ProbeCase> FixedBufferProbes() {
  std::vector<ProbeCase> cases;
  for (const ProbeCase& probe : kProbes) {
    if (probe.fixedBuffer) {
      cases.push_back(probe);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Probes, FixedBufferTest, ::testing::ValuesIn(FixedBufferProbes()),
                         ProbeName);

class VaduProbeTest : public ProbeTest {};

TEST_P(VaduProbeTest, NullTextIsAnEmptyAnswerStillReported) {
  TestDevice::InstallLibrary("libvadu_wrapper.so");
  info::Script("GetDSPInfo").nullText = true;
  EXPECT_EQ(Ask().size(), 0u);
  EXPECT_THAT(log.Lines(), ElementsAre(Info("VADU version string received: ")));
  EXPECT_FALSE(TestDevice::IsLoaded("libvadu_wrapper.so"));
}

TEST_P(VaduProbeTest, TextIsCopiedWholeBeforeTheLibraryGoes) {
  // The stand-in keeps the text in its own storage, which unloading takes away.
  TestDevice::InstallLibrary("libvadu_wrapper.so");
  const std::string text(info::kMaxPointedText, 'd');
  info::Script("GetDSPInfo").text = text;
  EXPECT_EQ(Ask(), text);
  EXPECT_FALSE(TestDevice::IsLoaded("libvadu_wrapper.so"));
}

INSTANTIATE_TEST_SUITE_P(Probes, VaduProbeTest, ::testing::Values(kProbes[1], kProbes[2]),
                         ProbeName);

class GpuProbeTest : public KoraTest {};

TEST_F(GpuProbeTest, ReturnsTheWrappersStringWhole) {
  TestDevice::InstallLibrary("libkora_compute_wrapper.so");
  const std::string text = std::string(1000, 'g') + std::string("\0tail", 5);
  info::Script("GetGPUInfo").text = text;
  EXPECT_EQ(::KoraGetGPUInfo(kora::VersionBuffer{}), text);
}

TEST_F(GpuProbeTest, ImmediateBindingRefusesALibraryThatNeedsLazyBinding) {
  TestDevice::InstallLibrary("libkora_compute_wrapper.so", Variant::kNeedsLazyBinding);
  EXPECT_EQ(::KoraGetGPUInfo(kora::VersionBuffer{}).size(), 0u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_THAT(log.Lines()[0].text, HasSubstr("undefined symbol: kora_standin_defined_nowhere"));
}

// The plain GPU query: lazy binding, local visibility, reports on standard output.
class PlainGpuQueryTest : public KoraTest {
 protected:
  static constexpr char kLibrary[] = "libkora_compute_wrapper.so";

  std::vector<std::string> Query() {
    OutputCapture out(stdout);
    std::vector<std::string> versions = kora::KoraGetGPUInfo();
    written = out.Text();
    return versions;
  }

  std::string written;
};

TEST_F(PlainGpuQueryTest, WithoutTheLibraryReturnsNothingAndWritesNothing) {
  EXPECT_THAT(Query(), IsEmpty());
  EXPECT_EQ(written, "");
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(PlainGpuQueryTest, AnswerIsTheOnlyElement) {
  TestDevice::InstallLibrary(kLibrary);
  info::Script("getGPUInfo").text = "gpu driver r38p1";
  EXPECT_THAT(Query(), ElementsAre("gpu driver r38p1"));
  EXPECT_EQ(written, "");
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_FALSE(TestDevice::IsLoaded(kLibrary));
  EXPECT_THAT(standin::Calls(), ElementsAre("libkora_compute_wrapper.so getGPUInfo"));
  ASSERT_EQ(info::Received().size(), 1u);
  EXPECT_FALSE(info::Received()[0].globallyVisible);  // local visibility
}

TEST_F(PlainGpuQueryTest, NullTextWritesGettingNull) {
  TestDevice::InstallLibrary(kLibrary);
  info::Script("getGPUInfo").nullText = true;
  EXPECT_THAT(Query(), IsEmpty());
  EXPECT_EQ(written, "getting NULL\n");
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_FALSE(TestDevice::IsLoaded(kLibrary));
}

TEST_F(PlainGpuQueryTest, WithoutTheSymbolWritesTheLoadersText) {
  TestDevice::InstallLibrary(kLibrary, Variant::kWithoutInfo);
  EXPECT_THAT(Query(), IsEmpty());
  const std::string loaderText = SymbolErrorText(kLibrary, "getGPUInfo");
  EXPECT_THAT(loaderText, HasSubstr("undefined symbol: getGPUInfo"));
  EXPECT_EQ(written, loaderText + "\nGetGPUinfo3\n");
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_FALSE(TestDevice::IsLoaded(kLibrary));
}

TEST_F(PlainGpuQueryTest, SymbolAtANullAddressIsMissingAndNeverCalled) {
  TestDevice::InstallLibrary(kLibrary, Variant::kNullInfo);
  EXPECT_THAT(Query(), IsEmpty());
  EXPECT_EQ(written, "\nGetGPUinfo3\n");
  EXPECT_FALSE(TestDevice::IsLoaded(kLibrary));
}

TEST_F(PlainGpuQueryTest, LazyBindingLoadsALibraryWithAnUnresolvedReference) {
  TestDevice::InstallLibrary(kLibrary, Variant::kNeedsLazyBinding);
  info::Script("getGPUInfo").text = "lazy";
  EXPECT_THAT(Query(), ElementsAre("lazy"));
  EXPECT_EQ(written, "");
  EXPECT_FALSE(TestDevice::IsLoaded(kLibrary));
}

TEST_F(PlainGpuQueryTest, TextIsCopiedWholeBeforeTheLibraryGoes) {
  TestDevice::InstallLibrary(kLibrary);
  const std::string text(info::kMaxPointedText, 'p');
  info::Script("getGPUInfo").text = text;
  EXPECT_THAT(Query(), ElementsAre(text));
}

TEST_F(PlainGpuQueryTest, StaleLoaderErrorDoesNotHideTheAnswer) {
  TestDevice::InstallLibrary(kLibrary);
  dlopen("libdoes_not_exist.so", RTLD_NOW);  // leaves an error text pending
  EXPECT_THAT(Query(), ElementsAre("libkora_compute_wrapper.so getGPUInfo"));
  EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace kora_test
