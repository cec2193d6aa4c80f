// The virtual slot order of the interfaces that cross library boundaries. A wrapper
// library or HAL library built against these declarations calls them by slot.

#include <gtest/gtest.h>

#include <new>

#include "kora/adapter_interface.h"
#include "kora/adapter_train_interface.h"
#include "kora/kora_info.h"
#include "kora/kora_session.h"
#include "kora/kora_train_session.h"
#include "vtable_slot.h"

namespace kora_test {
namespace {

using kora::AdapterInterface;
using kora::DataBuffer;
using kora::KoraOptions;
using kora::KoraOptionsV1;
using kora::KoraOptionsV2;

TEST(AbiLayout, AdapterInterfaceSlotsFollowDeclarationOrder) {
  // Slots 0 and 1: complete and deleting destructor.
  EXPECT_EQ(VtableSlot(static_cast<int (AdapterInterface::*)(const KoraOptions&)>(
                &AdapterInterface::Open)),
            2);
  EXPECT_EQ(VtableSlot(static_cast<int (AdapterInterface::*)(const KoraOptionsV1&)>(
                &AdapterInterface::Open)),
            3);
  EXPECT_EQ(VtableSlot(static_cast<int (AdapterInterface::*)(const KoraOptionsV2&)>(
                &AdapterInterface::Open)),
            4);
  EXPECT_EQ(VtableSlot(&AdapterInterface::Execute), 5);
  EXPECT_EQ(VtableSlot(&AdapterInterface::Close), 6);
  EXPECT_EQ(VtableSlot(&AdapterInterface::GetModelInputShape), 7);
}

TEST(AbiLayout, SessionChainAddsEachOpenAfterTheRootOperations) {
  using kora::KoraSession;
  using kora::KoraSessionV1;
  using kora::KoraSessionV2;
  EXPECT_EQ(VtableSlot(static_cast<int (KoraSession::*)(const KoraOptions&)>(&KoraSession::Open)),
            2);
  EXPECT_EQ(VtableSlot(&KoraSession::Execute), 3);
  EXPECT_EQ(VtableSlot(&KoraSession::Close), 4);
  EXPECT_EQ(VtableSlot(&KoraSession::GetModelInputShape), 5);
  EXPECT_EQ(
      VtableSlot(static_cast<int (KoraSessionV1::*)(const KoraOptionsV1&)>(&KoraSessionV1::Open)),
      6);
  EXPECT_EQ(
      VtableSlot(static_cast<int (KoraSessionV2::*)(const KoraOptionsV2&)>(&KoraSessionV2::Open)),
      7);
}

// The member pointer types spell out each parameter's passing: a declaration that
// passed a list differently would not convert and the test would not compile.
TEST(AbiLayout, AdapterTrainInterfaceSlotsFollowDeclarationOrder) {
  using kora::AdapterTrainInterface;
  using Strings = std::vector<std::string>;
  using Data = std::vector<std::vector<float>>;
  using Shapes = std::vector<std::vector<int32_t>>;
  // Slots 0 and 1: complete and deleting destructor.
  EXPECT_EQ(VtableSlot(static_cast<int (AdapterTrainInterface::*)(
                           std::string, Strings, Strings, Strings, std::string, std::string,
                           std::string, std::string)>(&AdapterTrainInterface::KORAsetup)),
            2);
  EXPECT_EQ(VtableSlot(static_cast<int (AdapterTrainInterface::*)(Data, Data, bool)>(
                &AdapterTrainInterface::KORAtune)),
            3);
  EXPECT_EQ(
      VtableSlot(static_cast<int (AdapterTrainInterface::*)(Data, Data, Shapes, Shapes, bool)>(
          &AdapterTrainInterface::KORAtune)),
      4);
  EXPECT_EQ(VtableSlot(static_cast<int (AdapterTrainInterface::*)(Data, Data)>(
                &AdapterTrainInterface::KORAtrain)),
            5);
  EXPECT_EQ(VtableSlot(static_cast<int (AdapterTrainInterface::*)(Data, Data, Shapes, Shapes)>(
                &AdapterTrainInterface::KORAtrain)),
            6);
  EXPECT_EQ(VtableSlot(&AdapterTrainInterface::KORAfinalize), 7);
  EXPECT_EQ(VtableSlot(static_cast<int (AdapterTrainInterface::*)(const Data&)>(
                &AdapterTrainInterface::KORAinference)),
            8);
  EXPECT_EQ(VtableSlot(static_cast<int (AdapterTrainInterface::*)(const Data&, Shapes)>(
                &AdapterTrainInterface::KORAinference)),
            9);
  EXPECT_EQ(VtableSlot(&AdapterTrainInterface::KORAtrainClose), 10);
}

TEST(AbiLayout, TrainSessionSlotsFollowDeclarationOrder) {
  using kora::KoraTrainSession;
  using Buffers = std::vector<DataBuffer>;
  EXPECT_EQ(VtableSlot(static_cast<int (KoraTrainSession::*)(const kora::TrainSetupOptions&)>(
                &KoraTrainSession::KORAsetup)),
            2);
  EXPECT_EQ(VtableSlot(static_cast<int (KoraTrainSession::*)(const Buffers&, const Buffers&, bool)>(
                &KoraTrainSession::KORAtune)),
            3);
  EXPECT_EQ(VtableSlot(static_cast<int (KoraTrainSession::*)(const Buffers&, const Buffers&)>(
                &KoraTrainSession::KORAtrain)),
            4);
  EXPECT_EQ(VtableSlot(&KoraTrainSession::KORAfinalize), 5);
  EXPECT_EQ(VtableSlot(static_cast<int (KoraTrainSession::*)(const Buffers&)>(
                &KoraTrainSession::KORAinference)),
            6);
  EXPECT_EQ(VtableSlot(&KoraTrainSession::isTrainAble), 7);
  EXPECT_EQ(VtableSlot(&KoraTrainSession::KORAtrainClose), 8);
}

TEST(AbiLayout, OptionsRecordsStartWithTheirDefaults) {
  const KoraOptionsV2 options;
  EXPECT_EQ(options.computeUnit, kora::ComputeUnit::MAX_ENUM);
  EXPECT_EQ(options.execType, kora::ExecType::MAX_ENUM);
  EXPECT_EQ(options.modelType, kora::ModelType::MAX_ENUM);
  EXPECT_TRUE(options.inputNames.empty() && options.outputNames.empty());
  EXPECT_TRUE(options.scale.empty() && options.mean.empty() && options.stddev.empty());
  EXPECT_TRUE(options.prototxt.empty() && options.modelPath.empty());
  EXPECT_EQ(options.cpuThreadCount, 1);
  EXPECT_FALSE(options.allowReshape);
  EXPECT_TRUE(options.modelBuffer.empty());
  EXPECT_FALSE(options.encrypted);
  EXPECT_EQ(options.gpuCacheBuffer, nullptr);
  EXPECT_EQ(options.modelFlag, kora::AddOptions::MAXENUM);
  EXPECT_TRUE(options.modelName.empty() && options.inputShape.empty());
  EXPECT_EQ(options.mode, kora::MODE::MAXENUM);
  EXPECT_EQ(options.dvfs, kora::Dvfs::MAXENUM);
  EXPECT_EQ(options.cacheSize, 0u);
  EXPECT_EQ(options.modelBufferPtr, nullptr);
  EXPECT_EQ(options.modelBufferSize, 0u);
}

TEST(AbiLayout, OptionsCopiesAreDeepExceptForTheCallerPointers) {
  char cache[4];
  uint8_t model[4];
  KoraOptionsV2 original;
  original.inputNames = {"in"};
  original.inputShape = {{1, 2}, {3}};
  original.modelBuffer = {1, 2, 3};
  original.gpuCacheBuffer = cache;
  original.modelBufferPtr = model;

  KoraOptionsV2 copy = original;
  copy.inputNames[0] = "changed";
  copy.inputShape[0][0] = 9;
  copy.modelBuffer[0] = 9;
  EXPECT_EQ(original.inputNames[0], "in");
  EXPECT_EQ(original.inputShape[0][0], 1);
  EXPECT_EQ(original.modelBuffer[0], 1);
  EXPECT_EQ(copy.gpuCacheBuffer, cache);
  EXPECT_EQ(copy.modelBufferPtr, model);

  KoraOptionsV2& self = copy;
  copy = self;
  EXPECT_EQ(copy.inputShape, (std::vector<std::vector<int32_t>>{{9, 2}, {3}}));
}

TEST(AbiLayout, InformationInterfaceHasItsOperationsFirst) {
  using kora::KoraInfo;
  EXPECT_EQ(VtableSlot(&KoraInfo::GetAllSupportedKoraVersions), 0);
  EXPECT_EQ(VtableSlot(&KoraInfo::GetKoraVersion), 1);
  EXPECT_EQ(VtableSlot(&KoraInfo::GetKoraBufferVersion), 2);
}

// An information object whose destructor and storage release can be watched.
class WatchedInfo final : public kora::KoraInfo {
 public:
  static inline int destroyed = 0;
  static inline int released = 0;

  ~WatchedInfo() override { ++destroyed; }
  static void operator delete(void* storage) {
    ++released;
    ::operator delete(storage);
  }
  std::vector<kora::KoraVersionInfo> GetAllSupportedKoraVersions() override { return {}; }
  std::string GetKoraVersion(kora::ComputeUnit, kora::ModelType) override { return {}; }
  std::string GetKoraBufferVersion(kora::ComputeUnit, kora::ModelType,
                                   kora::VersionBuffer) override {
    return {};
  }
};

using DestructorSlot = void (*)(kora::KoraInfo*);

DestructorSlot SlotOf(kora::KoraInfo* object, int slot) {
  void* const* table = *reinterpret_cast<void* const* const*>(object);
  return reinterpret_cast<DestructorSlot>(table[slot]);
}

TEST(AbiLayout, InformationInterfaceDestructorsComeLast) {
  // Slot 3: complete-object destruction, the storage stays.
  alignas(WatchedInfo) unsigned char storage[sizeof(WatchedInfo)];
  kora::KoraInfo* placed = new (storage) WatchedInfo();
  SlotOf(placed, 3)(placed);
  EXPECT_EQ(WatchedInfo::destroyed, 1);
  EXPECT_EQ(WatchedInfo::released, 0);

  // Slot 4: destruction with release of the storage.
  kora::KoraInfo* allocated = new WatchedInfo();
  SlotOf(allocated, 4)(allocated);
  EXPECT_EQ(WatchedInfo::destroyed, 2);
  EXPECT_EQ(WatchedInfo::released, 1);
}

}  // namespace
}  // namespace kora_test
