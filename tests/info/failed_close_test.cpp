// Failed closes of the probe libraries. This test program is linked against the
// stand-in information libraries, so the process loads them at start-up and they
// stay mapped whatever is closed. A scripted symbol gives back the reference its
// caller's open took; the caller's own dlclose then fails in the real loader
// ("shared object not open").

#include <dlfcn.h>

#include "info_control.h"
#include "kora/kora_version_probes.h"
#include "kora_test.h"
#include "output_capture.h"
#include "probe_cases.h"

namespace kora_test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
namespace info = standin::info;

// The loader's text for one more close of a library nobody holds open.
std::string NotOpenText(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    return "not loaded";
  }
  dlclose(handle);
  dlerror();
  dlclose(handle);
  const char* error = dlerror();
  return error != nullptr ? error : "";
}

class FailedCloseTest : public KoraTest, public ::testing::WithParamInterface<ProbeCase> {
 protected:
  void SetUp() override {
    for (const char* library : {"libkora_compute_wrapper.so", "libvadu_wrapper.so",
                                "liborlo_wrapper.so", "libzel_wrapper.so"}) {
      ASSERT_TRUE(TestDevice::IsLoaded(library)) << library << " is not loaded at start-up";
    }
  }
  const ProbeCase& probe() const { return GetParam(); }
};

TEST_P(FailedCloseTest, TextObtainedBeforeTheCloseStands) {
  info::Script(probe().symbol).text = "kept";
  info::Script(probe().symbol).dropCallersReference = true;
  EXPECT_EQ(probe().probe(kora::VersionBuffer{}), probe().fixedBuffer ? Padded("kept") : "kept");

  const std::string loaderText = NotOpenText(probe().library);
  EXPECT_THAT(loaderText, EndsWith("shared object not open"));
  std::vector<LogLine> expected;
  if (probe().logsReceivedLine) {
    expected.push_back(Info("VADU version string received: kept"));
  }
  if (probe().logsFailedClose) {
    expected.push_back(
        Error(std::string(probe().reportedAs) + ", dlclose fail with error log : " + loaderText));
  }
  EXPECT_EQ(log.Lines(), expected);
}

TEST_P(FailedCloseTest, SuccessfulCloseOfALibraryLoadedAtStartUpLogsNothing) {
  info::Script(probe().symbol).text = "kept";
  EXPECT_EQ(probe().probe(kora::VersionBuffer{}), probe().fixedBuffer ? Padded("kept") : "kept");
  std::vector<LogLine> expected;
  if (probe().logsReceivedLine) {
    expected.push_back(Info("VADU version string received: kept"));
  }
  EXPECT_EQ(log.Lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Probes, FailedCloseTest, ::testing::ValuesIn(kProbes), ProbeName);

class PlainGpuQueryCloseTest : public KoraTest {};

TEST_F(PlainGpuQueryCloseTest, FailedCloseIsNotLookedAt) {
  info::Script("getGPUInfo").text = "kept";
  info::Script("getGPUInfo").dropCallersReference = true;
  OutputCapture out(stdout);
  EXPECT_THAT(kora::KoraGetGPUInfo(), ElementsAre("kept"));
  EXPECT_EQ(out.Text(), "");
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_THAT(NotOpenText("libkora_compute_wrapper.so"), EndsWith("shared object not open"));
}

}  // namespace
}  // namespace kora_test
