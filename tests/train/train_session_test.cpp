// The training session through its entry points: set-up, finalize, close, destroy
// and their failure roads.

#include <cstdio>

#include "abandoned_by_design.h"
#include "kora/kora_train_session.h"
#include "train_fixture.h"

namespace kora_test {
namespace {

using standin::kTrainLibrary;
using ::testing::ElementsAre;

constexpr char kModel[] = "/data/train/mnist.bin";
// Set-up logs its fixed prefix plus the model path, so this text must change together with kModel.
// It has no trailing newline, unlike the error texts below.
constexpr char kModelLine[] = "model file = /data/train/mnist.bin";
// Finalize logs this text when there is no adapter; close logs the longer one below.
constexpr char kNoAdapter[] = "adapter class instance doesn't exist\n";
constexpr char kAlreadyClosed[] = "adapter class instance doesn't exist/Already closed\n";
// The space before the newline is part of the logged text, and the comparison is exact.
constexpr char kSetupFailed[] =
    "Train Adapter Open failed, Close API is called to release the resources \n";
constexpr char kCloseFailed[] = "Failed to close adapterClassPtr\n";

// Fills in the model file alone; the remaining fields keep their defaults.
kora::TrainSetupOptions Options() {
  kora::TrainSetupOptions options;
  options.modelFile = kModel;
  return options;
}

class TrainSessionTest : public TrainTest {
 protected:
  // Creating the session does not need the library yet, so a test can still remove or replace it
  // before KORAsetup. The fatal assertion keeps a test body from running with a null session.
  void SetUp() override {
    TestDevice::InstallLibrary(kTrainLibrary);
    session = CreateKoraTrainSession();
    ASSERT_NE(session, nullptr);
  }
  void TearDown() override {
    if (session != nullptr) {
      DestroyKoraTrainSession(session);
    }
  }
  // Destroys the session now and returns the entry point's result.
  int Destroy() {
    // The member is cleared before the call so that TearDown does not destroy the same session a
    // second time.
    kora::KoraTrainSession* doomed = session;
    session = nullptr;
    return DestroyKoraTrainSession(doomed);
  }

  kora::KoraTrainSession* session = nullptr;
};

// Destroy runs the close step itself. The refusal of that close shows up in the log but not in the
// result, which stays 0.
TEST_F(TrainSessionTest, CreateLogsNothingAndDestroyOfANewSessionReportsNoAdapter) {
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(Destroy(), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(kAlreadyClosed)));
  EXPECT_TRUE(standin::Calls().empty());
}

// Uses no fixture, since no session or device is needed, and therefore brings its own log capture.
TEST(TrainSessionEntryPoints, DestroyOfNullNamesTheEntryPointAndReturnsOne) {
  LogCapture log;
  EXPECT_EQ(DestroyKoraTrainSession(nullptr), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("DestroyKoraTrainSession: Error: Calling Destroy on Non Existing "
                                "kora session " +
                                PointerText(nullptr) + "\n")));
}

TEST_F(TrainSessionTest, IsTrainAbleWhateverTheState) {
  EXPECT_TRUE(session->isTrainAble());
  ASSERT_EQ(session->KORAsetup(Options()), 0);
  EXPECT_TRUE(session->isTrainAble());
  ASSERT_EQ(session->KORAtrainClose(), 0);
  EXPECT_TRUE(session->isTrainAble());
}

TEST_F(TrainSessionTest, NewSessionRefusesFinalizeAndClose) {
  EXPECT_EQ(session->KORAfinalize(), 1);
  EXPECT_EQ(session->KORAtrainClose(), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(kNoAdapter), Error(kAlreadyClosed)));
  EXPECT_TRUE(standin::Calls().empty());
}

TEST_F(TrainSessionTest, FullCycleReachesTheVendorInOrderAndLeavesTheLibraryLoaded) {
  float data[4] = {1, 2, 3, 4};
  float label[2] = {0, 1};
  const std::vector<kora::DataBuffer> inputs{{data, {1, 4}, 0, 1}};
  const std::vector<kora::DataBuffer> labels{{label, {2}, 0, 0}};

  ASSERT_EQ(session->KORAsetup(Options()), 0);
  EXPECT_EQ(session->KORAtune(inputs, labels, true), 0);
  EXPECT_EQ(session->KORAtrain(inputs, labels), 0);
  EXPECT_EQ(session->KORAinference(inputs), 0);
  EXPECT_EQ(session->KORAfinalize(), 0);
  EXPECT_EQ(session->KORAtrainClose(), 0);
  // The model line from set-up is the only output; the later calls succeed without logging.
  EXPECT_THAT(log.Lines(), ElementsAre(Info(kModelLine)));
  // One KORAtrainClose on the session makes two vendor calls: the instance is closed first and
  // then handed to the library's destroy function.
  EXPECT_THAT(standin::Calls(), ElementsAre(Call("createTrainInstance"), Call("KORAsetup"),
                                            Call("KORAtune(shapes)"), Call("KORAtrain(shapes)"),
                                            Call("KORAinference(shapes)"), Call("KORAfinalize"),
                                            Call("KORAtrainClose"), Call("destroyTrainInstance")));
  EXPECT_EQ(record().lastDestroyed, record().lastCreated);

  log.Clear();
  EXPECT_EQ(Destroy(), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(kAlreadyClosed)));
  EXPECT_TRUE(TrainLibraryLoaded());
}

// The filled fields hold different values, so two of them swapped on the way to the vendor would
// be noticed.
TEST_F(TrainSessionTest, SetupHandsTheEightFieldsToTheVendorInFieldOrder) {
  kora::TrainSetupOptions options;
  options.modelFile = "/data/train/speech.bin";
  options.stringList1 = {"conv1", "conv2"};
  options.stringList2 = {};
  options.stringList3 = {"fc"};
  options.stringParam1 = "adam";
  options.stringParam2 = "0.001";
  options.stringParam3 = "";
  options.stringParam4 = "/data/train/out";
  ASSERT_EQ(session->KORAsetup(options), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(Info("model file = /data/train/speech.bin")));
  const kora::TrainSetupOptions& seen = record().lastSetup;
  EXPECT_EQ(seen.modelFile, options.modelFile);
  EXPECT_EQ(seen.stringList1, options.stringList1);
  EXPECT_EQ(seen.stringList2, options.stringList2);
  EXPECT_EQ(seen.stringList3, options.stringList3);
  EXPECT_EQ(seen.stringParam1, options.stringParam1);
  EXPECT_EQ(seen.stringParam2, options.stringParam2);
  EXPECT_EQ(seen.stringParam3, options.stringParam3);
  EXPECT_EQ(seen.stringParam4, options.stringParam4);
  EXPECT_EQ(options.stringList1, (std::vector<std::string>{"conv1", "conv2"}));  // untouched
}

// The session does not check the path itself; accepting or refusing it is left to the vendor.
TEST_F(TrainSessionTest, EmptyModelFileIsForwardedAsItIs) {
  ASSERT_EQ(session->KORAsetup(kora::TrainSetupOptions{}), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(Info("model file = ")));
  EXPECT_EQ(record().lastSetup.modelFile, "");
}

TEST_F(TrainSessionTest, SetupWithoutTheLibraryFailsAndLeavesNoAdapter) {
  TestDevice::UninstallLibrary(kTrainLibrary);
  EXPECT_EQ(session->KORAsetup(Options()), 1);
  // The model line is logged before the library is opened, so it appears even when the load fails.
  EXPECT_THAT(log.Lines(), ElementsAre(Info(kModelLine), Error(kSetupFailed)));
  log.Clear();
  EXPECT_EQ(session->KORAtrainClose(), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(kAlreadyClosed)));
}

TEST_F(TrainSessionTest, SetupWithoutTheDestroyEntryPointFailsAndLeavesNoAdapter) {
  // Replaces the complete library from SetUp before anything has loaded it.
  TestDevice::InstallLibrary(kTrainLibrary, Variant::kWithoutDestroy);
  EXPECT_EQ(session->KORAsetup(Options()), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Info(kModelLine), Error(kSetupFailed)));
  EXPECT_TRUE(TrainLibraryLoaded());
  // The failed load leaves the library in memory but no adapter in the session, so finalize is
  // refused.
  EXPECT_EQ(session->KORAfinalize(), 1);
}

TEST_F(TrainSessionTest, SetupWithoutAVendorInstanceFailsAndLeavesNoAdapter) {
  // Here the library loads and both entry points resolve, but the create function returns null.
  script().nullInstance = true;
  EXPECT_EQ(session->KORAsetup(Options()), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Info(kModelLine), Error(kSetupFailed)));
  EXPECT_EQ(session->KORAtrainClose(), 1);
}

TEST_F(TrainSessionTest, FailedVendorSetupReportsOneAndGivesTheInstanceBack) {
  script().setupResult = 7;
  // The vendor's 7 is turned into a plain 1, whereas finalize and close hand the vendor's code on
  // unchanged.
  EXPECT_EQ(session->KORAsetup(Options()), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Info(kModelLine), Error(kSetupFailed)));
  // The failed set-up cleans up after itself: it closes the instance and then destroys it, so the
  // caller has nothing left to close.
  EXPECT_THAT(standin::Calls(), ElementsAre(Call("createTrainInstance"), Call("KORAsetup"),
                                            Call("KORAtrainClose"), Call("destroyTrainInstance")));
  log.Clear();
  EXPECT_EQ(session->KORAtrainClose(), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(kAlreadyClosed)));
}

TEST_F(TrainSessionTest, FailedSetupWhoseCloseFailsTooKeepsTheAdapterForAnotherClose) {
  script().setupResult = 7;
  script().closeResult = 4;
  // The result is still 1, not the 4 from the inner close, which shows only as an extra log line.
  EXPECT_EQ(session->KORAsetup(Options()), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Info(kModelLine), Error(kSetupFailed), Error(kCloseFailed)));
  // An instance is destroyed only after its close has succeeded, so this one stays with the
  // session and can be closed later.
  EXPECT_EQ(record().instancesDestroyed, 0);

  log.Clear();
  script().closeResult = 0;
  EXPECT_EQ(session->KORAtrainClose(), 0);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(record().instancesDestroyed, 1);
}

TEST_F(TrainSessionTest, FailedFinalizePassesTheCodeOnAndKeepsTheAdapter) {
  ASSERT_EQ(session->KORAsetup(Options()), 0);
  log.Clear();
  script().finalizeResult = 2;
  EXPECT_EQ(session->KORAfinalize(), 2);
  EXPECT_THAT(log.Lines(), ElementsAre(Error("Failed to finalize\n")));
  script().finalizeResult = 0;
  EXPECT_EQ(session->KORAfinalize(), 0);
  // Finalizing does not use up the adapter: it can be repeated and still leaves the close to do.
  EXPECT_EQ(session->KORAfinalize(), 0);
  EXPECT_EQ(session->KORAtrainClose(), 0);
  // The log was not cleared after the failure, so the count of one shows that the three later
  // calls added nothing.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(record().instancesDestroyed, 1);
}

TEST_F(TrainSessionTest, FailedClosePassesTheCodeOnAndALaterCloseTriesAgain) {
  ASSERT_EQ(session->KORAsetup(Options()), 0);
  log.Clear();
  script().closeResult = 3;
  EXPECT_EQ(session->KORAtrainClose(), 3);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(kCloseFailed)));
  EXPECT_EQ(record().instancesDestroyed, 0);
  // A failed close keeps the adapter, so finalize still reaches the vendor instead of being
  // refused with 1.
  EXPECT_EQ(session->KORAfinalize(), 0);  // still set up

  log.Clear();
  script().closeResult = 0;
  EXPECT_EQ(session->KORAtrainClose(), 0);
  EXPECT_EQ(record().instancesDestroyed, 1);
  // The successful close dropped the adapter, so there is nothing left to retry.
  EXPECT_EQ(session->KORAtrainClose(), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(kAlreadyClosed)));
}

TEST_F(TrainSessionTest, SetupAfterACloseOpensTheLibraryAgainWithANewInstance) {
  ASSERT_EQ(session->KORAsetup(Options()), 0);
  ASSERT_EQ(session->KORAtrainClose(), 0);
  EXPECT_TRUE(TrainLibraryLoaded());
  ASSERT_EQ(session->KORAsetup(Options()), 0);
  // Two created against one destroyed: the second set-up asked for a new instance and did not
  // revive the closed one.
  EXPECT_EQ(record().instancesCreated, 2);
  EXPECT_EQ(record().instancesDestroyed, 1);
  ASSERT_EQ(session->KORAtrainClose(), 0);
  EXPECT_EQ(record().instancesDestroyed, 2);
}

TEST_F(TrainSessionTest, SecondSetupWithoutACloseReplacesTheAdapter) {
  {
    // The inner block limits this marker to the first set-up; the second adapter is released
    // normally and must stay outside it.
    AbandonedByDesign adapter;  // lost when the second set-up replaces it
    ASSERT_EQ(session->KORAsetup(Options()), 0);
  }
  const kora::AdapterTrainInterface* first = record().lastCreated;
  ASSERT_EQ(session->KORAsetup(Options()), 0);
  const kora::AdapterTrainInterface* second = record().lastCreated;
  ASSERT_NE(first, second);

  ASSERT_EQ(session->KORAtrainClose(), 0);
  // Two instances were created but one is destroyed, the second, because the session holds a
  // single adapter and set-up does not close the one it replaces.
  EXPECT_EQ(record().instancesDestroyed, 1);
  EXPECT_EQ(record().lastDestroyed, second);
  EXPECT_EQ(session->KORAtrainClose(), 1);
}

TEST_F(TrainSessionTest, DestroyingASetUpSessionClosesAndReleasesTheAdapter) {
  ASSERT_EQ(session->KORAsetup(Options()), 0);
  log.Clear();
  // Dropping the calls made by set-up leaves only those that destroy makes itself.
  standin::Calls().clear();
  EXPECT_EQ(Destroy(), 0);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_THAT(standin::Calls(), ElementsAre(Call("KORAtrainClose"), Call("destroyTrainInstance")));
  EXPECT_TRUE(TrainLibraryLoaded());
}

TEST_F(TrainSessionTest, DestroyWhoseCloseFailsStillFreesTheSessionAndLeavesTheInstance) {
  {
    AbandonedByDesign adapter;  // left undestroyed by the destroy below
    ASSERT_EQ(session->KORAsetup(Options()), 0);
  }
  log.Clear();
  script().closeResult = 9;
  // The 9 from the vendor's close is logged but not returned; destroy reports 0 once the session
  // is gone.
  EXPECT_EQ(Destroy(), 0);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(kCloseFailed)));
  // With the session freed there is no later close to retry, so the instance stays undestroyed.
  EXPECT_EQ(record().instancesDestroyed, 0);
}

}  // namespace
}  // namespace kora_test
