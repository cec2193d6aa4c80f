// The inference session through its entry points: lifecycle, Execute, Close,
// GetModelInputShape and the destroy entry point.

#include "abandoned_by_design.h"
#include "kora/kora_session.h"
#include "kora_test.h"

namespace kora_test {
namespace {

using kora::ComputeUnit;
using kora::ModelType;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

constexpr char kTf[] = "libkora_tf_wrapper.so";

kora::KoraOptionsV2 TfOnCpu(const std::string& modelPath = "/data/m/net.pb") {
  kora::KoraOptionsV2 options;
  options.modelType = ModelType::TENSORFLOW;
  options.computeUnit = ComputeUnit::CPU;
  options.execType = kora::ExecType::FLOAT16;
  options.modelPath = modelPath;
  return options;
}

class SessionTest : public KoraTest {
 protected:
  void SetUp() override {
    TestDevice::InstallLibrary(kTf);
    session = CreateKoraSession();
    log.Clear();
  }
  void TearDown() override {
    if (session != nullptr) {
      DestroyKoraSession(session);
    }
  }
  kora::KoraSessionV2* V2() { return static_cast<kora::KoraSessionV2*>(session); }

  kora::KoraSession* session = nullptr;
};

TEST(SessionEntryPoints, CreateAndDestroyLogTheSessionPointer) {
  LogCapture log;
  kora::KoraSession* session = CreateKoraSession();
  ASSERT_NE(session, nullptr);
  const std::string pointer = PointerText(session);
  EXPECT_THAT(log.Lines(), ElementsAre(Info("CreateKoraSession Create called on kora session " +
                                            pointer + "\n")));
  log.Clear();
  EXPECT_EQ(DestroyKoraSession(session), 0);
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(Info("DestroyKoraSession: Destroy called on kora session " + pointer + "\n"),
                  Error("adapter class instance doesn't exist/Already closed\n")));
}

TEST(SessionEntryPoints, DestroyOfNullLogsTwiceAndReturnsOne) {
  LogCapture log;
  const std::string null = PointerText(nullptr);
  EXPECT_EQ(DestroyKoraSession(nullptr), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Info("DestroyKoraSession: Destroy called on kora session " + null + "\n"),
                          Error("DestroyKoraSession: Error: Calling Destroy on Non Existing kora "
                                "session " +
                                null + "\n")));
}

TEST_F(SessionTest, NewSessionRefusesExecuteCloseAndShape) {
  std::vector<kora::DataBuffer> outputs;
  std::vector<int> shape;
  EXPECT_EQ(session->Execute({}, &outputs), 1);
  EXPECT_EQ(session->Close(), 1);
  EXPECT_EQ(session->GetModelInputShape(0, &shape), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("adapter class instance doesn't exist\n"),
                          Error("adapter class instance doesn't exist/Already closed\n")));
  EXPECT_TRUE(standin::Calls().empty());
}

TEST_F(SessionTest, FullCycleLogsTimingsAndReleasesTheBackend) {
  kora::KoraOptionsV2 options = TfOnCpu();
  options.inputShape = {{1, 224, 224, 3}};
  ASSERT_EQ(V2()->Open(options), 0);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], Info("KORA v2020.06.18 (32-bit)"));
  EXPECT_EQ(log.Lines()[1].priority, kInfo);
  EXPECT_THAT(
      log.Lines()[1].text,
      MatchesRegex("KORA v2020\\.06\\.18 \\(32-bit\\): net\\.pb, Type:3, CUnit:0, ExType:1, "
                   "Session Open time taken: [0-9]+\\.[0-9]{3} ms\n "));
  log.Clear();

  float data[6] = {};
  std::vector<kora::DataBuffer> inputs{{data, {2, 3}, 0, 1}};
  std::vector<kora::DataBuffer> outputs;
  ASSERT_EQ(session->Execute(inputs, &outputs), 0);
  EXPECT_EQ(standin::Record(kTf).lastInputs, &inputs);
  EXPECT_EQ(standin::Record(kTf).lastOutputs, &outputs);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].data, data);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_THAT(log.Lines()[0].text,
              MatchesRegex("net\\.pb:Session Execute time taken : [0-9]+\\.[0-9]{3} ms"));
  log.Clear();

  std::vector<int> shape;
  EXPECT_EQ(session->GetModelInputShape(0, &shape), 0);
  EXPECT_EQ(shape, (std::vector<int>{1, 224, 224, 3}));
  EXPECT_TRUE(log.Lines().empty());

  ASSERT_EQ(session->Close(), 0);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_THAT(log.Lines()[0].text,
              MatchesRegex("net\\.pb Session Close time taken : [0-9]+\\.[0-9]{3} ms\n"));
  EXPECT_FALSE(TestDevice::IsLoaded(kTf));
  EXPECT_EQ(standin::Record(kTf).instancesDestroyed, 1);
  log.Clear();

  EXPECT_EQ(DestroyKoraSession(session), 0);
  session = nullptr;
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1], Error("adapter class instance doesn't exist/Already closed\n"));
}

TEST_F(SessionTest, ExecuteFailurePassesTheBackendsCodeOn) {
  ASSERT_EQ(V2()->Open(TfOnCpu()), 0);
  log.Clear();
  standin::Script(kTf).executeResult = 5;
  std::vector<kora::DataBuffer> outputs;
  EXPECT_EQ(session->Execute({}, &outputs), 5);
  EXPECT_THAT(log.Lines(), ElementsAre(Error("net.pb:Failed to execute\n")));
}

TEST_F(SessionTest, ShapeQueryPassesTheBackendsResultOnUnchanged) {
  ASSERT_EQ(V2()->Open(TfOnCpu()), 0);
  log.Clear();
  standin::Script(kTf).shapeResult = 12;
  std::vector<int> shape;
  EXPECT_EQ(session->GetModelInputShape(3, &shape), 12);
  EXPECT_EQ(standin::Record(kTf).lastShapeIndex, 3);
  EXPECT_EQ(standin::Record(kTf).lastShapeList, &shape);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SessionTest, FailedCloseKeepsTheAdapterAndASecondCloseTriesAgain) {
  ASSERT_EQ(V2()->Open(TfOnCpu()), 0);
  log.Clear();
  standin::Script(kTf).closeResult = 3;
  EXPECT_EQ(session->Close(), 3);
  EXPECT_THAT(log.Lines(), ElementsAre(Error("Failed to close adapterClassPtr\n")));
  EXPECT_TRUE(TestDevice::IsLoaded(kTf));

  // Open refuses while the adapter is held.
  log.Clear();
  EXPECT_EQ(V2()->Open(TfOnCpu()), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Info("KORA v2020.06.18 (32-bit)"),
                                       Error("Helper_Open: Instance already exists\n")));

  standin::Script(kTf).closeResult = 0;
  EXPECT_EQ(session->Close(), 0);
  EXPECT_EQ(standin::Record(kTf).closes, 2);
  EXPECT_FALSE(TestDevice::IsLoaded(kTf));
}

TEST_F(SessionTest, DestroyClosesAnOpenSession) {
  ASSERT_EQ(V2()->Open(TfOnCpu()), 0);
  log.Clear();
  EXPECT_EQ(DestroyKoraSession(session), 0);
  session = nullptr;
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_THAT(log.Lines()[1].text, StartsWith("net.pb Session Close time taken : "));
  EXPECT_EQ(standin::Record(kTf).instancesDestroyed, 1);
  EXPECT_FALSE(TestDevice::IsLoaded(kTf));
}

TEST_F(SessionTest, DestroyOfASessionWhoseAdapterRefusesToCloseStillDeletesIt) {
  {
    AbandonedByDesign adapter;  // left undestroyed by the destroy below
    ASSERT_EQ(V2()->Open(TfOnCpu()), 0);
  }
  standin::Script(kTf).closeResult = 2;
  log.Clear();
  EXPECT_EQ(DestroyKoraSession(session), 0);
  session = nullptr;
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1], Error("Failed to close adapterClassPtr\n"));
  EXPECT_EQ(standin::Record(kTf).instancesDestroyed, 0);
}

TEST_F(SessionTest, ClosedSessionOpensAgainWithOtherOptions) {
  ASSERT_EQ(V2()->Open(TfOnCpu()), 0);
  ASSERT_EQ(session->Close(), 0);
  TestDevice::InstallLibrary("libkoralite_wrapper.so");
  kora::KoraOptionsV2 lite;
  lite.modelType = ModelType::TENSORFLOWLITE;
  lite.computeUnit = ComputeUnit::CPU;
  lite.modelPath = "/data/m/mobilenet.tflite";
  log.Clear();
  ASSERT_EQ(V2()->Open(lite), 0);
  EXPECT_EQ(standin::Record("libkoralite_wrapper.so").opens, 1);
  ASSERT_EQ(session->Close(), 0);
  EXPECT_THAT(log.Lines().back().text, StartsWith("mobilenet.tflite Session Close time taken"));
}

}  // namespace
}  // namespace kora_test
