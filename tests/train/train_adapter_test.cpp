// The training adapter, made by the training factory and driven through
// kora::AdapterTrainInterface against the stand-in training wrapper library.

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <typeinfo>

#include "kora/adapter_train_factory.h"
#include "train_fixture.h"

namespace kora_test {
namespace {

using kora::AdapterTrainInterface;
using standin::kTrainLibrary;
using ::testing::ElementsAre;

struct AdapterDeleter {
  void operator()(AdapterTrainInterface* adapter) const {
    kora::DestroyTrainAdapterClassInst(adapter);
  }
};
using TrainAdapterPtr = std::unique_ptr<AdapterTrainInterface, AdapterDeleter>;

TrainAdapterPtr MakeAdapter() { return TrainAdapterPtr(kora::CreateAdapterTrainClassInst()); }

int SetUpAdapter(AdapterTrainInterface& adapter) {
  return adapter.KORAsetup("/data/train/model.bin", {}, {}, {}, "", "", "", "");
}

// Every operation but the set-up, the close and the destructors, each in one form.
struct ForwardCase {
  const char* name;
  const char* call;  // as the stand-in traces it
  int standin::TrainScript::*result;
  bool tensors;  // the operation carries data lists
  bool withShapes;
  bool withLabels;
  bool flag;
  std::function<int(AdapterTrainInterface&, const FloatLists&, const FloatLists&, const ShapeLists&,
                    const ShapeLists&, bool)>
      run;
};

const FloatLists kInputs{{1.5f, -2.0f}, {}, {3.25f}};
const FloatLists kLabels{{0.0f, 1.0f, 0.0f}};
const ShapeLists kInputShapes{{1, 2}, {0, 4}, {}};
const ShapeLists kLabelShapes{{3}};

const ForwardCase kForwardCases[] = {
    {"TuneFlagFalse", "KORAtune", &standin::TrainScript::tuneResult, true, false, true, false,
     [](AdapterTrainInterface& a, const FloatLists& in, const FloatLists& lab, const ShapeLists&,
        const ShapeLists&, bool flag) { return a.KORAtune(in, lab, flag); }},
    {"TuneFlagTrue", "KORAtune", &standin::TrainScript::tuneResult, true, false, true, true,
     [](AdapterTrainInterface& a, const FloatLists& in, const FloatLists& lab, const ShapeLists&,
        const ShapeLists&, bool flag) { return a.KORAtune(in, lab, flag); }},
    {"TuneWithShapesFlagTrue", "KORAtune(shapes)", &standin::TrainScript::tuneResult, true, true,
     true, true,
     [](AdapterTrainInterface& a, const FloatLists& in, const FloatLists& lab,
        const ShapeLists& inS, const ShapeLists& labS,
        bool flag) { return a.KORAtune(in, lab, inS, labS, flag); }},
    {"TuneWithShapesFlagFalse", "KORAtune(shapes)", &standin::TrainScript::tuneResult, true, true,
     true, false,
     [](AdapterTrainInterface& a, const FloatLists& in, const FloatLists& lab,
        const ShapeLists& inS, const ShapeLists& labS,
        bool flag) { return a.KORAtune(in, lab, inS, labS, flag); }},
    {"Train", "KORAtrain", &standin::TrainScript::trainResult, true, false, true, false,
     [](AdapterTrainInterface& a, const FloatLists& in, const FloatLists& lab, const ShapeLists&,
        const ShapeLists&, bool) { return a.KORAtrain(in, lab); }},
    {"TrainWithShapes", "KORAtrain(shapes)", &standin::TrainScript::trainResult, true, true, true,
     false,
     [](AdapterTrainInterface& a, const FloatLists& in, const FloatLists& lab,
        const ShapeLists& inS, const ShapeLists& labS,
        bool) { return a.KORAtrain(in, lab, inS, labS); }},
    {"Inference", "KORAinference", &standin::TrainScript::inferenceResult, true, false, false,
     false,
     [](AdapterTrainInterface& a, const FloatLists& in, const FloatLists&, const ShapeLists&,
        const ShapeLists&, bool) { return a.KORAinference(in); }},
    {"InferenceWithShapes", "KORAinference(shapes)", &standin::TrainScript::inferenceResult, true,
     true, false, false,
     [](AdapterTrainInterface& a, const FloatLists& in, const FloatLists&, const ShapeLists& inS,
        const ShapeLists&, bool) { return a.KORAinference(in, inS); }},
    {"Finalize", "KORAfinalize", &standin::TrainScript::finalizeResult, false, false, false, false,
     [](AdapterTrainInterface& a, const FloatLists&, const FloatLists&, const ShapeLists&,
        const ShapeLists&, bool) { return a.KORAfinalize(); }},
};

class TrainAdapterForwardTest : public TrainTest,
                                public ::testing::WithParamInterface<ForwardCase> {
 protected:
  int Run(AdapterTrainInterface& adapter) {
    return GetParam().run(adapter, kInputs, kLabels, kInputShapes, kLabelShapes, GetParam().flag);
  }
};

TEST_P(TrainAdapterForwardTest, WithoutAnInstanceAnswersZeroAndCallsNothing) {
  TrainAdapterPtr adapter = MakeAdapter();
  EXPECT_EQ(Run(*adapter), 0);
  EXPECT_TRUE(standin::Calls().empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_P(TrainAdapterForwardTest, ReachesTheSameFormOfTheVendorWithTheSameArguments) {
  TestDevice::InstallLibrary(kTrainLibrary);
  TrainAdapterPtr adapter = MakeAdapter();
  ASSERT_EQ(SetUpAdapter(*adapter), 0);
  standin::Calls().clear();

  EXPECT_EQ(Run(*adapter), 0);
  EXPECT_THAT(standin::Calls(), ElementsAre(Call(GetParam().call)));
  const standin::TrainPass& pass = record().lastPass;
  if (GetParam().tensors) {
    EXPECT_EQ(pass.withShapes, GetParam().withShapes);
    EXPECT_EQ(pass.inputData, kInputs);
    EXPECT_EQ(pass.labelData, GetParam().withLabels ? kLabels : FloatLists{});
    EXPECT_EQ(pass.inputShapes, GetParam().withShapes ? kInputShapes : ShapeLists{});
    EXPECT_EQ(pass.labelShapes,
              GetParam().withShapes && GetParam().withLabels ? kLabelShapes : ShapeLists{});
    EXPECT_EQ(pass.flag, GetParam().flag);
  } else {
    EXPECT_TRUE(pass.inputData.empty());  // no tensor pass reached the vendor
  }
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(adapter->KORAtrainClose(), 0);
}

TEST_P(TrainAdapterForwardTest, PassesTheVendorsFailureCodeOnUnchanged) {
  TestDevice::InstallLibrary(kTrainLibrary);
  TrainAdapterPtr adapter = MakeAdapter();
  ASSERT_EQ(SetUpAdapter(*adapter), 0);
  script().*GetParam().result = 6;
  EXPECT_EQ(Run(*adapter), 6);
  EXPECT_EQ(Run(*adapter), 6);  // nothing closed: the instance answers again
  script().*GetParam().result = -2;
  EXPECT_EQ(Run(*adapter), -2);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(adapter->KORAtrainClose(), 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, TrainAdapterForwardTest, ::testing::ValuesIn(kForwardCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TrainAdapterTest : public TrainTest {};

TEST_F(TrainAdapterTest, FactoryMakesATrainingAdapterThatHasLoadedNothing) {
  TestDevice::InstallLibrary(kTrainLibrary);
  TrainAdapterPtr adapter = MakeAdapter();
  ASSERT_NE(adapter, nullptr);
  const AdapterTrainInterface& object = *adapter;
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
  ASSERT_EQ(status, 0);
  EXPECT_STREQ(name, "kora::KoraTrainAdapter");
  free(name);
  EXPECT_FALSE(TrainLibraryLoaded());
  EXPECT_EQ(adapter->KORAtrainClose(), 0);
  EXPECT_TRUE(standin::Calls().empty());
}

// A training adapter that reports its own deletion.
class WatchedTrainAdapter final : public AdapterTrainInterface {
 public:
  explicit WatchedTrainAdapter(bool* deleted) : deleted_(deleted) {}
  ~WatchedTrainAdapter() override { *deleted_ = true; }
  int KORAsetup(std::string, std::vector<std::string>, std::vector<std::string>,
                std::vector<std::string>, std::string, std::string, std::string,
                std::string) override {
    return 0;
  }
  int KORAtune(FloatLists, FloatLists, bool) override { return 0; }
  int KORAtune(FloatLists, FloatLists, ShapeLists, ShapeLists, bool) override { return 0; }
  int KORAtrain(FloatLists, FloatLists) override { return 0; }
  int KORAtrain(FloatLists, FloatLists, ShapeLists, ShapeLists) override { return 0; }
  int KORAfinalize() override { return 0; }
  int KORAinference(const FloatLists&) override { return 0; }
  int KORAinference(const FloatLists&, ShapeLists) override { return 0; }
  int KORAtrainClose() override { return 0; }

 private:
  bool* deleted_;
};

TEST_F(TrainAdapterTest, FactoryDestroyDeletesThroughTheVirtualDestructorAndReturnsZero) {
  bool deleted = false;
  EXPECT_EQ(kora::DestroyTrainAdapterClassInst(new WatchedTrainAdapter(&deleted)), 0);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(kora::DestroyTrainAdapterClassInst(nullptr), 0);
}

TEST_F(TrainAdapterTest, SetupHandsTheEightFieldsToTheVendorInOrder) {
  TestDevice::InstallLibrary(kTrainLibrary);
  TrainAdapterPtr adapter = MakeAdapter();
  ASSERT_EQ(adapter->KORAsetup("/data/train/net.bin", {"a1", "a2"}, {"b1"}, {"c1", "c2", "c3"},
                               "p1", "p2", "p3", "p4"),
            0);
  const kora::TrainSetupOptions& setup = record().lastSetup;
  EXPECT_EQ(setup.modelFile, "/data/train/net.bin");
  EXPECT_EQ(setup.stringList1, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(setup.stringList2, (std::vector<std::string>{"b1"}));
  EXPECT_EQ(setup.stringList3, (std::vector<std::string>{"c1", "c2", "c3"}));
  EXPECT_EQ(setup.stringParam1, "p1");
  EXPECT_EQ(setup.stringParam2, "p2");
  EXPECT_EQ(setup.stringParam3, "p3");
  EXPECT_EQ(setup.stringParam4, "p4");
  EXPECT_THAT(standin::Calls(), ElementsAre(Call("createTrainInstance"), Call("KORAsetup")));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(adapter->KORAtrainClose(), 0);
}

TEST_F(TrainAdapterTest, WithoutTheLibrarySetupFailsAndTheAdapterStaysEmpty) {
  TrainAdapterPtr adapter = MakeAdapter();
  EXPECT_EQ(SetUpAdapter(*adapter), 1);
  EXPECT_EQ(adapter->KORAtrainClose(), 0);
  EXPECT_EQ(adapter->KORAfinalize(), 0);
  EXPECT_TRUE(standin::Calls().empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TrainAdapterTest, LibraryWithoutAnEntryPointFailsTheSetupAndStaysLoaded) {
  TestDevice::InstallLibrary(kTrainLibrary, Variant::kWithoutDestroy);
  TrainAdapterPtr adapter = MakeAdapter();
  EXPECT_EQ(SetUpAdapter(*adapter), 1);
  EXPECT_TRUE(TrainLibraryLoaded());
  EXPECT_EQ(adapter->KORAtrainClose(), 0);
  EXPECT_TRUE(standin::Calls().empty());  // no instance was asked for
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TrainAdapterTest, NullInstanceFailsTheSetupAndLaterOperationsDoNothing) {
  TestDevice::InstallLibrary(kTrainLibrary);
  script().nullInstance = true;
  TrainAdapterPtr adapter = MakeAdapter();
  EXPECT_EQ(SetUpAdapter(*adapter), 1);
  EXPECT_EQ(adapter->KORAtune(kInputs, kLabels, true), 0);
  EXPECT_EQ(adapter->KORAtrainClose(), 0);
  EXPECT_THAT(standin::Calls(), ElementsAre(Call("createTrainInstance")));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TrainAdapterTest, FailedVendorSetupIsPassedOnAndTheCloseGivesTheInstanceBack) {
  TestDevice::InstallLibrary(kTrainLibrary);
  script().setupResult = 5;
  TrainAdapterPtr adapter = MakeAdapter();
  EXPECT_EQ(SetUpAdapter(*adapter), 5);
  EXPECT_EQ(adapter->KORAinference(kInputs), 0);  // still bound: reaches the vendor
  EXPECT_EQ(adapter->KORAtrainClose(), 0);
  EXPECT_EQ(record().lastDestroyed, record().lastCreated);
  EXPECT_THAT(standin::Calls(),
              ElementsAre(Call("createTrainInstance"), Call("KORAsetup"), Call("KORAinference"),
                          Call("KORAtrainClose"), Call("destroyTrainInstance")));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TrainAdapterTest, FailedVendorCloseKeepsTheInstanceForAnotherTry) {
  TestDevice::InstallLibrary(kTrainLibrary);
  TrainAdapterPtr adapter = MakeAdapter();
  ASSERT_EQ(SetUpAdapter(*adapter), 0);
  script().closeResult = 3;
  EXPECT_EQ(adapter->KORAtrainClose(), 3);
  EXPECT_EQ(record().instancesDestroyed, 0);
  EXPECT_EQ(adapter->KORAtrainClose(), 3);
  script().closeResult = 0;
  EXPECT_EQ(adapter->KORAtrainClose(), 0);
  EXPECT_EQ(record().instancesDestroyed, 1);
  EXPECT_EQ(adapter->KORAtrainClose(), 0);  // empty again: the vendor is not asked
  EXPECT_THAT(standin::Calls(), ElementsAre(Call("createTrainInstance"), Call("KORAsetup"),
                                            Call("KORAtrainClose"), Call("KORAtrainClose"),
                                            Call("KORAtrainClose"), Call("destroyTrainInstance")));
}

TEST_F(TrainAdapterTest, LibraryStaysLoadedAfterTheCloseAndANewAdapterGetsANewInstance) {
  TestDevice::InstallLibrary(kTrainLibrary);
  TrainAdapterPtr first = MakeAdapter();
  ASSERT_EQ(SetUpAdapter(*first), 0);
  ASSERT_EQ(first->KORAtrainClose(), 0);
  first.reset();
  EXPECT_TRUE(TrainLibraryLoaded());

  TrainAdapterPtr second = MakeAdapter();
  ASSERT_EQ(SetUpAdapter(*second), 0);
  EXPECT_EQ(record().instancesCreated, 2);
  EXPECT_EQ(record().instancesDestroyed, 1);
  ASSERT_EQ(second->KORAtrainClose(), 0);
  EXPECT_EQ(record().instancesDestroyed, 2);
  EXPECT_TRUE(TrainLibraryLoaded());
}

TEST_F(TrainAdapterTest, InferenceHandsTheCallersDataListItselfToTheVendor) {
  TestDevice::InstallLibrary(kTrainLibrary);
  TrainAdapterPtr adapter = MakeAdapter();
  ASSERT_EQ(SetUpAdapter(*adapter), 0);
  const FloatLists data = kInputs;
  ShapeLists shapes = kInputShapes;
  ASSERT_EQ(adapter->KORAinference(data, shapes), 0);
  EXPECT_EQ(record().lastInferenceList, &data);
  EXPECT_EQ(record().lastPass.inputShapes, kInputShapes);
  EXPECT_EQ(shapes, kInputShapes);  // the caller's shape list is left as it was

  record().lastInferenceList = nullptr;
  ASSERT_EQ(adapter->KORAinference(data), 0);
  EXPECT_EQ(record().lastInferenceList, &data);
  EXPECT_EQ(adapter->KORAtrainClose(), 0);
}

TEST_F(TrainAdapterTest, DeletingABoundAdapterLeavesTheVendorInstanceAlone) {
  TestDevice::InstallLibrary(kTrainLibrary);
  TrainAdapterPtr adapter = MakeAdapter();
  ASSERT_EQ(SetUpAdapter(*adapter), 0);
  standin::Calls().clear();
  adapter.reset();
  EXPECT_TRUE(standin::Calls().empty());
  EXPECT_EQ(record().instancesDestroyed, 0);
  EXPECT_TRUE(TrainLibraryLoaded());
}

}  // namespace
}  // namespace kora_test
