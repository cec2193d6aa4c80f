// The seven backend adapters, made by the factory and driven through
// kora::AdapterInterface against the stand-in wrapper libraries.

#include <memory>

#include "kora/adapter_factory.h"
#include "kora_test.h"

namespace kora_test {
namespace {

using kora::ComputeUnit;
using kora::ModelType;
using ::testing::ElementsAre;
using ::testing::StartsWith;

struct AdapterCase {
  const char* name;
  ModelType type;
  ComputeUnit unit;
  const char* library;
  bool logsOpenFailures;
  bool ignoresExecuteResult;
};

const AdapterCase kAdapters[] = {
    {"Caffe", ModelType::CAFFE, ComputeUnit::CPU, "libkora_caffe_wrapper.so", false, true},
    {"Compute", ModelType::TENSORFLOW, ComputeUnit::GPU, "libkora_compute_wrapper.so", false,
     false},
    {"Vadu", ModelType::VADU, ComputeUnit::DSP, "libvadu_wrapper.so", true, false},
    {"Orlo", ModelType::ORLO, ComputeUnit::NPU, "liborlo_wrapper.so", true, false},
    {"Zel", ModelType::ZEL, ComputeUnit::DSP, "libzel_wrapper.so", true, false},
    {"Tf", ModelType::TENSORFLOW, ComputeUnit::CPU, "libkora_tf_wrapper.so", false, false},
    {"Koralite", ModelType::TENSORFLOWLITE, ComputeUnit::CPU, "libkoralite_wrapper.so", false,
     false},
};

struct AdapterDeleter {
  ModelType type;
  ComputeUnit unit;
  void operator()(kora::AdapterInterface* adapter) const {
    kora::DestroyAdapterClassInst(adapter, type, unit);
  }
};
using AdapterPtr = std::unique_ptr<kora::AdapterInterface, AdapterDeleter>;

class AdapterTest : public KoraTest, public ::testing::WithParamInterface<AdapterCase> {
 protected:
  AdapterPtr Make() {
    return AdapterPtr(kora::CreateAdapterClassInst(GetParam().type, GetParam().unit),
                      AdapterDeleter{GetParam().type, GetParam().unit});
  }
  const char* library() const { return GetParam().library; }
  standin::BackendScript& script() { return standin::Script(library()); }
  standin::BackendRecord& record() { return standin::Record(library()); }
};

TEST_P(AdapterTest, NeverOpenedAdapterAnswersZeroAndTouchesNothing) {
  AdapterPtr adapter = Make();
  ASSERT_NE(adapter, nullptr);
  std::vector<kora::DataBuffer> inputs(1), outputs;
  std::vector<int> shape;
  EXPECT_EQ(adapter->Execute(inputs, &outputs), 0);
  EXPECT_EQ(adapter->GetModelInputShape(0, &shape), 0);
  EXPECT_EQ(adapter->Close(), 0);
  adapter.reset();
  EXPECT_TRUE(outputs.empty());
  EXPECT_TRUE(shape.empty());
  EXPECT_TRUE(standin::Calls().empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_P(AdapterTest, OpenWithoutTheWrapperLibraryFails) {
  AdapterPtr adapter = Make();
  EXPECT_EQ(adapter->Open(kora::KoraOptionsV2{}), 1);
  ASSERT_EQ(log.Lines().size(), GetParam().logsOpenFailures ? 2u : 1u);
  EXPECT_THAT(log.Lines()[0].text, StartsWith("CreateHandle: dlopen error "));
  if (GetParam().logsOpenFailures) {
    EXPECT_EQ(log.Lines()[1], Error("Open: Unable to create handle"));
  }
  log.Clear();
  EXPECT_EQ(adapter->Close(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_P(AdapterTest, OpenWithoutDestroyInstanceClosesTheLibraryAgain) {
  TestDevice::InstallLibrary(library(), Variant::kWithoutDestroy);
  AdapterPtr adapter = Make();
  EXPECT_EQ(adapter->Open(kora::KoraOptionsV1{}), 1);
  ASSERT_EQ(log.Lines().size(), GetParam().logsOpenFailures ? 2u : 1u);
  EXPECT_THAT(log.Lines()[0].text, StartsWith("CreateHandle: dlsym error "));
  EXPECT_FALSE(TestDevice::IsLoaded(library()));
  EXPECT_EQ(adapter->Close(), 0);
}

TEST_P(AdapterTest, NullInstanceFailsTheOpenAndKeepsTheLibraryLoaded) {
  TestDevice::InstallLibrary(library());
  script().nullInstance = true;
  AdapterPtr adapter = Make();
  EXPECT_EQ(adapter->Open(kora::KoraOptions{}), 1);
  if (GetParam().logsOpenFailures) {
    EXPECT_THAT(log.Lines(), ElementsAre(Error("Open: Unable to get vendor instance")));
  } else {
    EXPECT_TRUE(log.Lines().empty());
  }
  EXPECT_EQ(adapter->Close(), 0);
  EXPECT_TRUE(TestDevice::IsLoaded(library()));
}

TEST_P(AdapterTest, ForwardsEveryOperationWithTheSameArguments) {
  TestDevice::InstallLibrary(library());
  AdapterPtr adapter = Make();
  kora::KoraOptionsV2 options;
  options.modelPath = "/data/model.bin";
  ASSERT_EQ(adapter->Open(options), 0);
  EXPECT_EQ(record().lastOverload, standin::OpenOverload::kOptionsV2);
  EXPECT_EQ(record().lastOptionsAddress, &options);

  float data[4] = {1, 2, 3, 4};
  std::vector<kora::DataBuffer> inputs{{data, {1, 4}, 0, 1}};
  std::vector<kora::DataBuffer> outputs;
  ASSERT_EQ(adapter->Execute(inputs, &outputs), 0);
  EXPECT_EQ(record().lastInputs, &inputs);
  EXPECT_EQ(record().lastOutputs, &outputs);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].data, data);

  script().shape = std::vector<int>{1, 3, 224, 224};
  std::vector<int> shape;
  ASSERT_EQ(adapter->GetModelInputShape(2, &shape), 0);
  EXPECT_EQ(record().lastShapeIndex, 2);
  EXPECT_EQ(record().lastShapeList, &shape);
  EXPECT_EQ(shape, (std::vector<int>{1, 3, 224, 224}));

  ASSERT_EQ(adapter->Close(), 0);
  EXPECT_EQ(record().lastDestroyed, record().lastCreated);
  EXPECT_FALSE(TestDevice::IsLoaded(library()));
  const std::string lib = library();
  EXPECT_THAT(standin::Calls(),
              ElementsAre(lib + " createInstance", lib + " Open(V2)", lib + " Execute",
                          lib + " GetModelInputShape", lib + " Close", lib + " destroyInstance"));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_P(AdapterTest, EachOpenOverloadReachesTheVendorsOverloadOfTheSameType) {
  TestDevice::InstallLibrary(library());
  AdapterPtr adapter = Make();
  kora::KoraOptions v0;
  ASSERT_EQ(adapter->Open(v0), 0);
  EXPECT_EQ(record().lastOverload, standin::OpenOverload::kOptions);
  EXPECT_EQ(record().lastOptionsAddress, &v0);
  ASSERT_EQ(adapter->Close(), 0);

  kora::KoraOptionsV1 v1;
  ASSERT_EQ(adapter->Open(v1), 0);
  EXPECT_EQ(record().lastOverload, standin::OpenOverload::kOptionsV1);
  EXPECT_EQ(record().lastOptionsAddress, &v1);
  ASSERT_EQ(adapter->Close(), 0);
  EXPECT_EQ(record().instancesCreated, 2);
  EXPECT_EQ(record().instancesDestroyed, 2);
}

TEST_P(AdapterTest, VendorOpenFailureIsPassedOnAndCloseReleasesTheInstance) {
  TestDevice::InstallLibrary(library());
  script().openResult = 7;
  AdapterPtr adapter = Make();
  EXPECT_EQ(adapter->Open(kora::KoraOptionsV2{}), 7);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(TestDevice::IsLoaded(library()));
  EXPECT_EQ(adapter->Close(), 0);
  EXPECT_EQ(record().instancesDestroyed, 1);
  EXPECT_FALSE(TestDevice::IsLoaded(library()));
}

TEST_P(AdapterTest, VendorExecuteAndShapeCodesArePassedOn) {
  TestDevice::InstallLibrary(library());
  AdapterPtr adapter = Make();
  ASSERT_EQ(adapter->Open(kora::KoraOptionsV2{}), 0);
  script().executeResult = 5;
  script().shapeResult = 4;
  std::vector<kora::DataBuffer> outputs;
  std::vector<int> shape;
  EXPECT_EQ(adapter->Execute({}, &outputs), GetParam().ignoresExecuteResult ? 0 : 5);
  EXPECT_EQ(adapter->GetModelInputShape(0, &shape), 4);
  EXPECT_EQ(adapter->Close(), 0);
}

TEST_P(AdapterTest, FailedVendorCloseKeepsTheInstanceForAnotherTry) {
  TestDevice::InstallLibrary(library());
  AdapterPtr adapter = Make();
  ASSERT_EQ(adapter->Open(kora::KoraOptionsV2{}), 0);
  script().closeResult = 3;
  EXPECT_EQ(adapter->Close(), 3);
  EXPECT_EQ(record().instancesDestroyed, 0);
  EXPECT_TRUE(TestDevice::IsLoaded(library()));

  script().closeResult = 0;
  EXPECT_EQ(adapter->Close(), 0);
  EXPECT_EQ(record().closes, 2);
  EXPECT_EQ(record().instancesDestroyed, 1);
  EXPECT_FALSE(TestDevice::IsLoaded(library()));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_P(AdapterTest, SecondOpenWithoutCloseReplacesTheInstanceAndKeepsTheLibraryLoaded) {
  TestDevice::InstallLibrary(library());
  AdapterPtr adapter = Make();
  ASSERT_EQ(adapter->Open(kora::KoraOptionsV2{}), 0);
  const kora::AdapterInterface* first = record().lastCreated;
  ASSERT_EQ(adapter->Open(kora::KoraOptionsV2{}), 0);
  const kora::AdapterInterface* second = record().lastCreated;
  ASSERT_NE(first, second);

  ASSERT_EQ(adapter->Close(), 0);
  EXPECT_EQ(record().instancesDestroyed, 1);
  EXPECT_EQ(record().lastDestroyed, second);
  EXPECT_TRUE(TestDevice::IsLoaded(library()));
}

INSTANTIATE_TEST_SUITE_P(Backends, AdapterTest, ::testing::ValuesIn(kAdapters),
                         [](const auto& info) { return std::string(info.param.name); });

// The orlo adapter's choice of wrapper library.
struct OrloChoice {
  const char* name;
  int overload;  // 0, 1 or 2: the KoraOptions, V1 or V2 Open
  int32_t threads;
  const char* library;
};

class OrloLibraryChoiceTest : public KoraTest, public ::testing::WithParamInterface<OrloChoice> {};

TEST_P(OrloLibraryChoiceTest, LoadsTheSdkLibraryOnlyForAV2OpenWithTheSdkThreadCount) {
  TestDevice::InstallLibrary("liborlo_wrapper.so");
  TestDevice::InstallLibrary("liborlo_wrapper_sdk.so");
  AdapterPtr adapter(kora::CreateAdapterClassInst(ModelType::ORLO, ComputeUnit::NPU),
                     AdapterDeleter{ModelType::ORLO, ComputeUnit::NPU});
  kora::KoraOptionsV2 options;
  options.cpuThreadCount = GetParam().threads;
  int rc = 1;
  switch (GetParam().overload) {
    case 0:
      rc = adapter->Open(static_cast<const kora::KoraOptions&>(options));
      break;
    case 1:
      rc = adapter->Open(static_cast<const kora::KoraOptionsV1&>(options));
      break;
    default:
      rc = adapter->Open(options);
  }
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(standin::Calls().front(), std::string(GetParam().library) + " createInstance");
  EXPECT_TRUE(TestDevice::IsLoaded(GetParam().library));
  EXPECT_EQ(adapter->Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orlo, OrloLibraryChoiceTest,
                         ::testing::Values(OrloChoice{"V2Minus99", 2, -99,
                                                      "liborlo_wrapper_sdk.so"},
                                           OrloChoice{"V2One", 2, 1, "liborlo_wrapper.so"},
                                           OrloChoice{"V2Minus98", 2, -98, "liborlo_wrapper.so"},
                                           OrloChoice{"V1Minus99", 1, -99, "liborlo_wrapper.so"},
                                           OrloChoice{"V0Minus99", 0, -99, "liborlo_wrapper.so"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
