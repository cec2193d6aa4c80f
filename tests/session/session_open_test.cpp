// The session's open sequence: session naming, refusals, adapter failures, the
// widening of the older options records and decryption of encrypted models.

#include <tuple>

#include "kora/kora_session.h"
#include "kora_test.h"
#include "model_crypto.h"
#include "model_roads.h"

namespace kora_test {
namespace {

using kora::ComputeUnit;
using kora::ModelType;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

constexpr char kCaffe[] = "libkora_caffe_wrapper.so";

class SessionOpenTest : public KoraTest {
 protected:
  void SetUp() override {
    TestDevice::InstallLibrary(kCaffe);
    session = static_cast<kora::KoraSessionV2*>(CreateKoraSession());
    log.Clear();
  }
  void TearDown() override { DestroyKoraSession(session); }

  static kora::KoraOptionsV2 CaffeOnCpu() {
    kora::KoraOptionsV2 options;
    options.modelType = ModelType::CAFFE;
    options.computeUnit = ComputeUnit::CPU;
    options.execType = kora::ExecType::FLOAT32;
    return options;
  }
  // The session name, as the open-time line reports it.
  std::string NameInOpenLine() const {
    const std::string& line = log.Lines().back().text;
    const std::string prefix = "KORA v2020.06.18 (32-bit): ";
    const size_t end = line.find(", Type:");
    return line.substr(prefix.size(), end - prefix.size());
  }
  const standin::BackendRecord& vendor() { return standin::Record(kCaffe); }

  kora::KoraSessionV2* session = nullptr;
};

struct NamingCase {
  const char* prototxt;
  const char* modelPath;
  const char* name;
};

class SessionNamingTest : public SessionOpenTest,
                          public ::testing::WithParamInterface<NamingCase> {};

TEST_P(SessionNamingTest, NamesTheSessionAfterTheModelFile) {
  kora::KoraOptionsV2 options = CaffeOnCpu();
  options.prototxt = GetParam().prototxt;
  options.modelPath = GetParam().modelPath;
  ASSERT_EQ(session->Open(options), 0);
  EXPECT_EQ(NameInOpenLine(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SessionNamingTest,
    ::testing::Values(NamingCase{"/data/m/net.prototxt", "/data/m/net.caffemodel",
                                 "net.caffemodel"},
                      NamingCase{"/data/m/net.prototxt", "", "net.prototxt"},
                      NamingCase{"", "C:\\models\\win\\net.caffemodel", "net.caffemodel"},
                      NamingCase{"", "dir\\sub/mixed\\last.bin", "last.bin"},
                      NamingCase{"", "plain.caffemodel", "plain.caffemodel"},
                      NamingCase{"/data/m/net.prototxt", "/data/m/", ""}, NamingCase{"", "", ""}));

TEST_F(SessionOpenTest, NameStaysWhenTheNextOpenGivesNoPath) {
  kora::KoraOptionsV2 named = CaffeOnCpu();
  named.modelPath = "/data/first.caffemodel";
  ASSERT_EQ(session->Open(named), 0);
  ASSERT_EQ(session->Close(), 0);
  ASSERT_EQ(session->Open(CaffeOnCpu()), 0);
  EXPECT_EQ(NameInOpenLine(), "first.caffemodel");
}

TEST_F(SessionOpenTest, SecondOpenIsRefusedAndTheFirstAdapterKeepsRunning) {
  kora::KoraOptionsV2 first = CaffeOnCpu();
  first.modelPath = "/data/first.caffemodel";
  ASSERT_EQ(session->Open(first), 0);
  log.Clear();

  kora::KoraOptionsV2 second = first;
  second.modelType = ModelType::TENSORFLOW;
  second.modelPath = "/data/second.pb";
  EXPECT_EQ(session->Open(second), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Info("KORA v2020.06.18 (32-bit)"),
                                       Error("Helper_Open: Instance already exists\n")));
  EXPECT_EQ(vendor().opens, 1);

  log.Clear();
  ASSERT_EQ(session->Close(), 0);
  EXPECT_THAT(log.Lines().back().text, StartsWith("first.caffemodel Session Close time taken"));
  EXPECT_EQ(vendor().instancesDestroyed, 1);
}

TEST_F(SessionOpenTest, PairWithoutAnAdapterFails) {
  kora::KoraOptionsV2 options;
  options.modelType = ModelType::ZEL;
  options.computeUnit = ComputeUnit::CPU;
  EXPECT_EQ(session->Open(options), 1);
  EXPECT_THAT(log.Lines(), ElementsAre(Info("KORA v2020.06.18 (32-bit)"),
                                       Error("Failed to create adapter class instance of 5\n")));
}

TEST_F(SessionOpenTest, PairWithoutAnAdapterStillDecryptsFirst) {
  std::vector<uint8_t> container = EncryptModel(Bytes("weights"), true);
  kora::KoraOptionsV2 options;
  options.modelType = ModelType::ZEL;
  options.computeUnit = ComputeUnit::CPU;
  options.encrypted = true;
  options.modelBufferPtr = container.data();
  options.modelBufferSize = static_cast<uint32_t>(container.size());
  EXPECT_EQ(session->Open(options), 1);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_THAT(log.Lines()[1].text, StartsWith("Read & Decryption time taken : "));
  EXPECT_EQ(log.Lines()[2], Error("Failed to create adapter class instance of 5\n"));
  EXPECT_EQ(container, EncryptModel(Bytes("weights"), true));
}

TEST_F(SessionOpenTest, FailedAdapterOpenClosesTheSessionAndReportsOne) {
  standin::Script(kCaffe).openResult = 7;
  kora::KoraOptionsV2 options = CaffeOnCpu();
  options.modelPath = "/data/net.caffemodel";
  EXPECT_EQ(session->Open(options), 1);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[1],
            Error("Adapter Open failed, Call close API to release the resources \n"));
  EXPECT_THAT(log.Lines()[2].text, StartsWith("net.caffemodel Session Close time taken : "));
  EXPECT_EQ(vendor().instancesDestroyed, 1);
  EXPECT_FALSE(TestDevice::IsLoaded(kCaffe));

  log.Clear();
  EXPECT_EQ(session->Close(), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("adapter class instance doesn't exist/Already closed\n")));

  standin::Script(kCaffe).openResult = 0;
  EXPECT_EQ(session->Open(options), 0);
}

TEST_F(SessionOpenTest, FailedAdapterOpenWhoseCloseFailsLeavesTheSessionOpen) {
  standin::Script(kCaffe).openResult = 7;
  standin::Script(kCaffe).closeResult = 4;
  EXPECT_EQ(session->Open(CaffeOnCpu()), 1);
  EXPECT_EQ(log.Lines().back(), Error("Failed to close adapterClassPtr\n"));
  EXPECT_EQ(session->Open(CaffeOnCpu()), 1);
  EXPECT_EQ(log.Lines().back(), Error("Helper_Open: Instance already exists\n"));
  standin::Script(kCaffe).closeResult = 0;
  EXPECT_EQ(session->Close(), 0);
}

// Every field of `seen` but the model's own (byte list, encrypted flag, caller's
// buffer) as `given` holds it.
void ExpectEveryFieldButTheModel(const kora::KoraOptionsV2& seen,
                                 const kora::KoraOptionsV2& given) {
  EXPECT_EQ(seen.computeUnit, given.computeUnit);
  EXPECT_EQ(seen.execType, given.execType);
  EXPECT_EQ(seen.modelType, given.modelType);
  EXPECT_EQ(seen.inputNames, given.inputNames);
  EXPECT_EQ(seen.outputNames, given.outputNames);
  EXPECT_EQ(seen.scale, given.scale);
  EXPECT_EQ(seen.mean, given.mean);
  EXPECT_EQ(seen.stddev, given.stddev);
  EXPECT_EQ(seen.prototxt, given.prototxt);
  EXPECT_EQ(seen.modelPath, given.modelPath);
  EXPECT_EQ(seen.cpuThreadCount, given.cpuThreadCount);
  EXPECT_EQ(seen.allowReshape, given.allowReshape);
  EXPECT_EQ(seen.gpuCacheBuffer, given.gpuCacheBuffer);
  EXPECT_EQ(seen.modelFlag, given.modelFlag);
  EXPECT_EQ(seen.modelName, given.modelName);
  EXPECT_EQ(seen.inputShape, given.inputShape);
  EXPECT_EQ(seen.mode, given.mode);
  EXPECT_EQ(seen.dvfs, given.dvfs);
  EXPECT_EQ(seen.cacheSize, given.cacheSize);
}

// A V2 record whose every field differs from its default, the model's own aside.
kora::KoraOptionsV2 EveryFieldSet(char* cache) {
  kora::KoraOptionsV2 options;
  options.modelType = ModelType::CAFFE;
  options.computeUnit = ComputeUnit::CPU;
  options.execType = kora::ExecType::FLOAT32;
  options.inputNames = {"data"};
  options.outputNames = {"prob"};
  options.scale = {0.5f};
  options.mean = {1.5f};
  options.stddev = {2.5f};
  options.prototxt = "/data/net.prototxt";
  options.modelPath = "/data/net.caffemodel";
  options.cpuThreadCount = 4;
  options.allowReshape = true;
  options.gpuCacheBuffer = cache;
  options.modelFlag = kora::AddOptions::HIGH_RESOLUTION;
  options.modelName = "net";
  options.inputShape = {{1, 3, 8, 8}};
  options.mode = kora::MODE::RELEASE;
  options.dvfs = kora::Dvfs::LOW_PERFORMANCE;
  options.cacheSize = 16;
  return options;
}

TEST_F(SessionOpenTest, AdapterReceivesAWorkingCopyOfTheV2Record) {
  char cache[16];
  const kora::KoraOptionsV2 options = EveryFieldSet(cache);
  ASSERT_EQ(session->Open(options), 0);

  EXPECT_NE(vendor().lastOptionsAddress, &options);
  EXPECT_EQ(vendor().lastOverload, standin::OpenOverload::kOptionsV2);
  ExpectEveryFieldButTheModel(vendor().lastOptions, options);
}

// The working copy of a record whose encrypted byte list is decrypted: the list is
// the plaintext, every other field as the caller gave it.
TEST_F(SessionOpenTest, DecryptedByteListComesWithEveryOtherField) {
  const std::vector<uint8_t> plain = Bytes("layer { type: \"Pooling\" }");
  char cache[16];
  kora::KoraOptionsV2 options = EveryFieldSet(cache);
  options.modelBuffer = EncryptModel(plain, true);
  options.encrypted = true;
  ASSERT_EQ(session->Open(options), 0);

  const kora::KoraOptionsV2& seen = vendor().lastOptions;
  ExpectEveryFieldButTheModel(seen, options);
  EXPECT_EQ(seen.modelBuffer, plain);
  EXPECT_FALSE(seen.encrypted);
  EXPECT_EQ(seen.modelBufferPtr, nullptr);
  EXPECT_EQ(seen.modelBufferSize, 0u);
  // The caller's record is left as it was.
  EXPECT_EQ(options.modelBuffer, EncryptModel(plain, true));
  EXPECT_TRUE(options.encrypted);
}

TEST_F(SessionOpenTest, V1OpenDropsTheGpuCacheBufferAndKeepsTheModelBytes) {
  char cache[16];
  kora::KoraOptionsV1 options;
  static_cast<kora::KoraOptions&>(options) = CaffeOnCpu();
  options.modelPath = "/data/net.caffemodel";
  options.modelBuffer = {1, 2, 3};
  options.gpuCacheBuffer = cache;
  ASSERT_EQ(session->Open(options), 0);
  const kora::KoraOptionsV2& seen = vendor().lastOptions;
  EXPECT_EQ(vendor().lastOverload, standin::OpenOverload::kOptionsV2);
  EXPECT_EQ(seen.gpuCacheBuffer, nullptr);
  EXPECT_EQ(seen.modelBuffer, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(seen.modelPath, "/data/net.caffemodel");
  EXPECT_EQ(seen.modelFlag, kora::AddOptions::MAXENUM);
  EXPECT_EQ(seen.dvfs, kora::Dvfs::MAXENUM);
}

TEST_F(SessionOpenTest, V0OpenCopiesTheFirstTwelveFields) {
  kora::KoraOptions options = CaffeOnCpu();
  options.inputNames = {"a", "b"};
  options.mean = {1.0f, 2.0f};
  options.stddev = {3.0f};
  options.cpuThreadCount = 2;
  ASSERT_EQ(session->Open(options), 0);
  const kora::KoraOptionsV2& seen = vendor().lastOptions;
  EXPECT_EQ(seen.inputNames, options.inputNames);
  EXPECT_EQ(seen.mean, options.mean);
  EXPECT_EQ(seen.stddev, options.stddev);
  EXPECT_EQ(seen.cpuThreadCount, 2);
  EXPECT_TRUE(seen.modelBuffer.empty());
  EXPECT_FALSE(seen.encrypted);
}

// Encrypted models reach the backend decrypted.

const std::vector<uint8_t> kPlainModel = Bytes("layer { name: \"conv1\" } weights...");

TEST_F(SessionOpenTest, EncryptedCallerBufferReachesTheBackendAsPlaintextBuffer) {
  std::vector<uint8_t> container = EncryptModel(kPlainModel, true);
  const std::vector<uint8_t> original = container;
  kora::KoraOptionsV2 options = CaffeOnCpu();
  options.encrypted = true;
  options.modelBufferPtr = container.data();
  options.modelBufferSize = static_cast<uint32_t>(container.size());
  ASSERT_EQ(session->Open(options), 0);

  const kora::KoraOptionsV2& seen = vendor().lastOptions;
  EXPECT_FALSE(seen.encrypted);
  EXPECT_NE(seen.modelBufferPtr, container.data());
  EXPECT_EQ(seen.modelBufferSize, kPlainModel.size());
  EXPECT_EQ(vendor().lastModelBufferPtrBytes, kPlainModel);
  EXPECT_EQ(container, original);
  EXPECT_TRUE(options.encrypted);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_THAT(log.Lines()[1].text, StartsWith("Read & Decryption time taken : "));
}

TEST_F(SessionOpenTest, EncryptedBytesReachTheBackendAsPlaintextBytes) {
  kora::KoraOptionsV2 options = CaffeOnCpu();
  options.encrypted = true;
  options.modelBuffer = EncryptModel(kPlainModel, false);
  ASSERT_EQ(session->Open(options), 0);
  const kora::KoraOptionsV2& seen = vendor().lastOptions;
  EXPECT_FALSE(seen.encrypted);
  EXPECT_EQ(seen.modelBuffer, kPlainModel);
  EXPECT_EQ(seen.modelBufferPtr, nullptr);
}

TEST_F(SessionOpenTest, EncryptedFileReachesTheBackendAsPlaintextBytes) {
  const std::string path = WriteScratchFile("net.caffemodel", EncryptModel(kPlainModel, true));
  kora::KoraOptionsV2 options = CaffeOnCpu();
  options.encrypted = true;
  options.modelPath = path;
  ASSERT_EQ(session->Open(options), 0);
  const kora::KoraOptionsV2& seen = vendor().lastOptions;
  EXPECT_FALSE(seen.encrypted);
  EXPECT_EQ(seen.modelBuffer, kPlainModel);
  EXPECT_EQ(seen.modelPath, path);
  EXPECT_EQ(seen.modelBufferPtr, nullptr);
}

TEST_F(SessionOpenTest, EncryptedV1BytesAreDecryptedToo) {
  kora::KoraOptionsV1 options;
  static_cast<kora::KoraOptions&>(options) = CaffeOnCpu();
  options.encrypted = true;
  options.modelBuffer = EncryptModel(kPlainModel, true);
  ASSERT_EQ(session->Open(options), 0);
  EXPECT_EQ(vendor().lastOptions.modelBuffer, kPlainModel);
  EXPECT_FALSE(vendor().lastOptions.encrypted);
}

// Containers that do not decrypt, each on the three roads of the model: the session
// reports the failure and hands nothing to the backend, which is not even loaded.

struct JunkCase {
  const char* name;
  std::vector<uint8_t> (*container)();
};

std::vector<uint8_t> WrongKey() {
  const auto* key = reinterpret_cast<const uint8_t*>("an entirely different key value!");
  const auto* iv = reinterpret_cast<const uint8_t*>("and another IV!!");
  return EncryptModel(kPlainModel, true, key, iv);
}

std::vector<uint8_t> BadPadding() {
  std::vector<uint8_t> container = EncryptModel(kPlainModel, false);
  // In CBC the block before the last one masks the last plaintext block: clearing the
  // pad byte's value there turns the plaintext's last byte into 0, never valid padding.
  const uint8_t pad = static_cast<uint8_t>(16 - kPlainModel.size() % 16);
  container[container.size() - 17] ^= pad;
  return container;
}

std::vector<uint8_t> Truncated() {
  std::vector<uint8_t> container = EncryptModel(kPlainModel, true);
  container.resize(container.size() - 5);
  return container;
}

class SessionJunkContainerTest
    : public SessionOpenTest,
      public ::testing::WithParamInterface<std::tuple<ModelRoad, JunkCase>> {
 protected:
  // The options of an encrypted Caffe model given by `road`; a caller buffer is kept
  // in `callerBuffer`.
  kora::KoraOptionsV2 EncryptedOn(ModelRoad road, const std::vector<uint8_t>& container) {
    kora::KoraOptionsV2 options = CaffeOnCpu();
    options.encrypted = true;
    GiveModel(road, container, options, callerBuffer, "net.caffemodel");
    return options;
  }

  std::vector<uint8_t> callerBuffer;
};

TEST_P(SessionJunkContainerTest, OpenFailsAndCallsNothingInTheBackend) {
  const auto& [road, junk] = GetParam();
  const std::vector<uint8_t> container = junk.container();
  kora::KoraOptionsV2 options = EncryptedOn(road, container);
  EXPECT_EQ(session->Open(options), 1);
  ASSERT_GE(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines().front(), Info("KORA v2020.06.18 (32-bit)"));
  EXPECT_EQ(log.Lines().back(), Error("Helper_Open: Decryption yielded no model\n"));
  EXPECT_THAT(log.Matching("Adapter"), ::testing::IsEmpty());
  EXPECT_THAT(standin::Calls(), ::testing::IsEmpty());
  EXPECT_FALSE(TestDevice::IsLoaded(kCaffe));
  if (road == ModelRoad::kCallerBuffer) {
    EXPECT_EQ(callerBuffer, container);  // the caller's buffer is only read
  }

  // The session holds nothing: no adapter to close, and it opens again.
  log.Clear();
  EXPECT_EQ(session->Close(), 1);
  EXPECT_THAT(log.Lines(),
              ElementsAre(Error("adapter class instance doesn't exist/Already closed\n")));
  kora::KoraOptionsV2 good = EncryptedOn(road, EncryptModel(kPlainModel, true));
  ASSERT_EQ(session->Open(good), 0);
  EXPECT_EQ(vendor().opens, 1);
  EXPECT_EQ(road == ModelRoad::kCallerBuffer ? vendor().lastModelBufferPtrBytes
                                             : vendor().lastOptions.modelBuffer,
            kPlainModel);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, SessionJunkContainerTest,
    ::testing::Combine(
        ::testing::Values(ModelRoad::kCallerBuffer, ModelRoad::kByteList, ModelRoad::kFile),
        ::testing::Values(JunkCase{"WrongKey", WrongKey}, JunkCase{"BadPadding", BadPadding},
                          JunkCase{"Truncated", Truncated},
                          JunkCase{"Empty", [] { return std::vector<uint8_t>(); }},
                          JunkCase{"TagAlone", ContainerTag})),
    [](const auto& info) {
      return std::string(std::get<1>(info.param).name) + RoadName(std::get<0>(info.param));
    });

TEST_F(SessionOpenTest, UnservedPairKeepsItsLineWhenDecryptionFailsToo) {
  std::vector<uint8_t> junk(17, 0xAB);
  kora::KoraOptionsV2 options;
  options.modelType = ModelType::ZEL;
  options.computeUnit = ComputeUnit::CPU;
  options.encrypted = true;
  options.modelBufferPtr = junk.data();
  options.modelBufferSize = static_cast<uint32_t>(junk.size());
  EXPECT_EQ(session->Open(options), 1);
  EXPECT_EQ(log.Lines().back(), Error("Failed to create adapter class instance of 5\n"));
  EXPECT_THAT(log.Matching("Decryption yielded no model"), ::testing::IsEmpty());
}

TEST_F(SessionOpenTest, UnencryptedCallerBufferIsHandedOnAsItIs) {
  std::vector<uint8_t> model = kPlainModel;
  kora::KoraOptionsV2 options = CaffeOnCpu();
  options.modelBufferPtr = model.data();
  options.modelBufferSize = static_cast<uint32_t>(model.size());
  ASSERT_EQ(session->Open(options), 0);
  EXPECT_EQ(vendor().lastOptions.modelBufferPtr, model.data());
  EXPECT_EQ(log.Lines().size(), 2u);  // no decryption line
}

}  // namespace
}  // namespace kora_test
