// The training session's tensor passes: the checks before a pass, the conversion of
// buffer lists into data and shape lists, and the adapter's answer.

#include <functional>
#include <numeric>

#include "kora/kora_train_session.h"
#include "train_fixture.h"

namespace kora_test {
namespace {

using kora::DataBuffer;
using standin::kTrainLibrary;
using ::testing::ElementsAre;

using Buffers = std::vector<DataBuffer>;

// One of the three passes, with its lines and the stand-in's answer for it.
struct Pass {
  const char* name;
  const char* operation;    // the session's operation, as its own lines name it
  const char* call;         // the vendor form it reaches
  bool carriesLabels;       // KORAtune and KORAtrain
  const char* typeFailure;  // logged first when the first input is refused
  const char* failure;
  int standin::TrainScript::*result;
  std::function<int(kora::KoraTrainSession&, const Buffers&, const Buffers&)> run;
};

const Pass kTune{"Tune",
                 "KORAtune",
                 "KORAtune(shapes)",
                 true,
                 "Failed to tune, datatype not supported",
                 "Failed to tune\n",
                 &standin::TrainScript::tuneResult,
                 [](kora::KoraTrainSession& s, const Buffers& in, const Buffers& lab) {
                   return s.KORAtune(in, lab, false);
                 }};
const Pass kTrain{"Train",
                  "KORAtrain",
                  "KORAtrain(shapes)",
                  true,
                  "Failed to train, Datatype NotSupported\n",
                  "Failed to train\n",
                  &standin::TrainScript::trainResult,
                  [](kora::KoraTrainSession& s, const Buffers& in, const Buffers& lab) {
                    return s.KORAtrain(in, lab);
                  }};
const Pass kInference{"Inference",
                      "KORAinference",
                      "KORAinference(shapes)",
                      false,
                      "Failed to inference, datatype not supported\n",
                      "Failed to inference\n",
                      &standin::TrainScript::inferenceResult,
                      [](kora::KoraTrainSession& s, const Buffers& in, const Buffers&) {
                        return s.KORAinference(in);
                      }};
const Pass kPasses[] = {kTune, kTrain, kInference};

std::string PassName(const Pass& pass) { return pass.name; }

// Floats 0.5, 1.5, 2.5, ...: every element tells its position.
std::vector<float> Counting(size_t count) {
  std::vector<float> values(count);
  for (size_t i = 0; i < count; ++i) {
    values[i] = static_cast<float>(i) + 0.5f;
  }
  return values;
}

FloatLists FirstOf(const std::vector<float>& values, size_t count) {
  return {std::vector<float>(values.begin(), values.begin() + static_cast<ptrdiff_t>(count))};
}

class TrainPassTest : public TrainTest {
 protected:
  void SetUp() override {
    TestDevice::InstallLibrary(kTrainLibrary);
    session = CreateKoraTrainSession();
    ASSERT_EQ(session->KORAsetup(kora::TrainSetupOptions{}), 0);
    log.Clear();
    standin::Calls().clear();
  }
  void TearDown() override { DestroyKoraTrainSession(session); }

  kora::KoraTrainSession* session = nullptr;
};

class TrainPassCheckTest : public TrainPassTest, public ::testing::WithParamInterface<Pass> {
 protected:
  int Run(const Buffers& inputs, const Buffers& labels = {}) {
    return GetParam().run(*session, inputs, labels);
  }
  bool VendorCalled() const { return !standin::Calls().empty(); }
};

TEST_P(TrainPassCheckTest, WithoutAnAdapterOnlyTheAdapterLineIsLogged) {
  ASSERT_EQ(session->KORAtrainClose(), 0);
  log.Clear();
  standin::Calls().clear();
  float data[1] = {};
  EXPECT_EQ(Run({{data, {1}, 1, 0}}), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Error("adapter class instance doesn't exist\n")));
  EXPECT_FALSE(VendorCalled());
}

TEST_P(TrainPassCheckTest, EmptyInputsAreRefusedLikeAnUnsupportedType) {
  float label[1] = {};
  EXPECT_EQ(Run({}, {{label, {1}, 0, 0}}), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(GetParam().typeFailure), Error(GetParam().failure)));
  EXPECT_FALSE(VendorCalled());
}

TEST_P(TrainPassCheckTest, FirstInputOfAnotherTypeIsRefused) {
  float data[2] = {};
  EXPECT_EQ(Run({{data, {2}, 1, 0}, {data, {2}, 0, 0}}), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(GetParam().typeFailure), Error(GetParam().failure)));
  EXPECT_FALSE(VendorCalled());
}

TEST_P(TrainPassCheckTest, OnlyTheFirstInputsTypeIsTested) {
  float data[2] = {7, 8};
  const Buffers inputs{{data, {2}, 0, 0}, {data, {1}, 1, 1}};
  const Buffers labels{{data, {1}, 3, 0}};
  EXPECT_EQ(Run(inputs, labels), 0);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_THAT(standin::Calls(), ElementsAre(Call(GetParam().call)));
  EXPECT_EQ(record().lastPass.inputData, (FloatLists{{7, 8}, {7}}));
  EXPECT_EQ(record().lastPass.labelData, GetParam().carriesLabels ? FloatLists{{7}} : FloatLists{});
}

TEST_P(TrainPassCheckTest, AdapterFailureIsLoggedOnceAndPassedOn) {
  float data[1] = {};
  script().*GetParam().result = 3;
  EXPECT_EQ(Run({{data, {1}, 0, 0}}), 3);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(GetParam().failure)));

  // The failed pass closed nothing: the next one reaches the adapter again.
  log.Clear();
  script().*GetParam().result = 0;
  EXPECT_EQ(Run({{data, {1}, 0, 0}}), 0);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(standin::Calls().size(), 2u);
}

TEST_P(TrainPassCheckTest, InputWithElementsButNoDataIsRefusedBeforeTheAdapter) {
  float data[2] = {};
  EXPECT_EQ(Run({{data, {2}, 0, 0}, {nullptr, {2, 3}, 0, 0}}), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Error(std::string(GetParam().operation) +
                                             ": input buffer 1 has 6 elements but no data\n"),
                                       Error(GetParam().failure)));
  EXPECT_FALSE(VendorCalled());
}

TEST_P(TrainPassCheckTest, NoDataIsFineForABufferWithoutElements) {
  float data[1] = {4};
  EXPECT_EQ(Run({{data, {1}, 0, 0}, {nullptr, {3, 0}, 0, 0}}, {{nullptr, {0}, 0, 0}}), 0);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(record().lastPass.inputData, (FloatLists{{4}, {}}));
  EXPECT_EQ(record().lastPass.inputShapes, (ShapeLists{{1}, {3, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Passes, TrainPassCheckTest, ::testing::ValuesIn(kPasses),
                         [](const auto& info) { return PassName(info.param); });

// How one buffer's shape turns into its data entry.
struct Conversion {
  const char* name;
  std::vector<int32_t> shape;
  size_t copied;  // floats expected in the data entry
  bool nullData;  // the buffer has no data (only where nothing is copied)
};

const Conversion kConversions[] = {
    {"EmptyShapeCountsOne", {}, 1, false},
    {"OneDimension", {5}, 5, false},
    {"TwoThreeFour", {2, 3, 4}, 24, false},
    {"ZeroDimension", {3, 0, 2}, 0, true},
    {"OneNegativeDimension", {-2, 3}, 0, true},
    {"TwoNegativeDimensions", {-2, -3}, 6, false},
    {"WrapsToZero", {65536, 65536}, 0, true},
    {"WrapsPastTheSignedLimit", {46341, 46341}, 0, true},
    {"WrapsToMinusOne", {65537, 65535}, 0, true},
    {"WrapsToASmallCount", {65537, 65537}, 131073, false},
};

class TrainConversionTest : public TrainPassTest,
                            public ::testing::WithParamInterface<std::tuple<Pass, Conversion>> {};

TEST_P(TrainConversionTest, DataEntryHoldsTheElementCountAndTheShapeIsKept) {
  const Pass& pass = std::get<0>(GetParam());
  const Conversion& conversion = std::get<1>(GetParam());
  // The first input is a one-element buffer, so the converted buffer is not the one
  // whose type is tested; it is the first label too.
  float head[1] = {9};
  const std::vector<float> values = Counting(conversion.copied + 3);
  void* data = conversion.nullData ? nullptr : const_cast<float*>(values.data());
  const Buffers inputs{{head, {1}, 0, 0}, {data, conversion.shape, 0, 1}};
  const Buffers labels{{data, conversion.shape, 0, 0}};

  ASSERT_EQ(pass.run(*session, inputs, labels), 0);
  EXPECT_TRUE(log.Lines().empty());
  const standin::TrainPass& seen = record().lastPass;
  ASSERT_EQ(seen.inputData.size(), 2u);
  ASSERT_EQ(seen.inputShapes.size(), 2u);
  EXPECT_EQ(seen.inputData[0], std::vector<float>{9});
  EXPECT_EQ(seen.inputShapes[0], std::vector<int32_t>{1});
  EXPECT_EQ(FloatLists{seen.inputData[1]}, FirstOf(values, conversion.copied));
  EXPECT_EQ(seen.inputShapes[1], conversion.shape);
  if (pass.carriesLabels) {
    EXPECT_EQ(seen.labelData, FirstOf(values, conversion.copied));
    EXPECT_EQ(seen.labelShapes, ShapeLists{conversion.shape});
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TrainConversionTest,
                         ::testing::Combine(::testing::ValuesIn(kPasses),
                                            ::testing::ValuesIn(kConversions)),
                         [](const auto& info) {
                           return PassName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

class TrainDataTest : public TrainPassTest {};

TEST_F(TrainDataTest, SeveralBuffersGiveOneEntryEachInTheirOrder) {
  float a[2] = {1, 2};
  float b[3] = {3, 4, 5};
  float c[1] = {6};
  float la[1] = {10};
  float lb[2] = {11, 12};
  const Buffers inputs{{a, {2}, 0, 0}, {b, {1, 3}, 0, 0}, {c, {}, 0, 0}};
  const Buffers labels{{la, {1, 1}, 0, 0}, {lb, {2}, 0, 0}};
  ASSERT_EQ(session->KORAtrain(inputs, labels), 0);
  const standin::TrainPass& seen = record().lastPass;
  EXPECT_TRUE(seen.withShapes);
  EXPECT_EQ(seen.inputData, (FloatLists{{1, 2}, {3, 4, 5}, {6}}));
  EXPECT_EQ(seen.inputShapes, (ShapeLists{{2}, {1, 3}, {}}));
  EXPECT_EQ(seen.labelData, (FloatLists{{10}, {11, 12}}));
  EXPECT_EQ(seen.labelShapes, (ShapeLists{{1, 1}, {2}}));
}

TEST_F(TrainDataTest, EmptyLabelsGiveEmptyLabelLists) {
  float a[2] = {1, 2};
  ASSERT_EQ(session->KORAtune({{a, {2}, 0, 0}}, {}, false), 0);
  EXPECT_TRUE(record().lastPass.labelData.empty());
  EXPECT_TRUE(record().lastPass.labelShapes.empty());
  ASSERT_EQ(session->KORAtrain({{a, {2}, 0, 0}}, {}), 0);
  EXPECT_TRUE(record().lastPass.labelData.empty());
  EXPECT_TRUE(record().lastPass.labelShapes.empty());
  EXPECT_EQ(record().lastPass.inputData, (FloatLists{{1, 2}}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TrainDataTest, LabelWithElementsButNoDataIsRefusedBeforeTheAdapter) {
  float a[1] = {};
  EXPECT_EQ(session->KORAtune({{a, {1}, 0, 0}}, {{a, {1}, 0, 0}, {nullptr, {4}, 0, 0}}, true), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("KORAtune: label buffer 1 has 4 elements but no data\n"),
                          Error("Failed to tune\n")));
  EXPECT_TRUE(standin::Calls().empty());
}

TEST_F(TrainDataTest, TuneHandsTheFlagOnAsReceived) {
  float a[1] = {};
  ASSERT_EQ(session->KORAtune({{a, {1}, 0, 0}}, {}, true), 0);
  EXPECT_TRUE(record().lastPass.flag);
  ASSERT_EQ(session->KORAtune({{a, {1}, 0, 0}}, {}, false), 0);
  EXPECT_FALSE(record().lastPass.flag);
}

TEST_F(TrainDataTest, FormatHasNoInfluenceOnWhatTheAdapterReceives) {
  float a[4] = {1, 2, 3, 4};
  ASSERT_EQ(session->KORAinference({{a, {2, 2}, 0, 0}}), 0);
  const standin::TrainPass planar = record().lastPass;
  ASSERT_EQ(session->KORAinference({{a, {2, 2}, 0, 1}}), 0);
  EXPECT_EQ(record().lastPass.inputData, planar.inputData);
  EXPECT_EQ(record().lastPass.inputShapes, planar.inputShapes);
  EXPECT_EQ(planar.inputData, (FloatLists{{1, 2, 3, 4}}));
}

TEST_F(TrainDataTest, InferenceLeavesTheCallersBuffersAsTheyWere) {
  float a[3] = {1, 2, 3};
  const Buffers inputs{{a, {3}, 0, 1}};
  ASSERT_EQ(session->KORAinference(inputs), 0);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].data, a);
  EXPECT_EQ(inputs[0].shape, std::vector<int32_t>{3});
  EXPECT_EQ(inputs[0].format, 1);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[2], 3);
  EXPECT_TRUE(record().lastPass.labelData.empty());
}

}  // namespace
}  // namespace kora_test
