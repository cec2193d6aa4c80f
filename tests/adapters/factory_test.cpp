// The adapter factory: which adapter serves each (model type, compute unit) pair,
// and for which pairs the destroy function deletes.

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <typeinfo>

#include "kora/adapter_factory.h"
#include "kora_test.h"

namespace kora_test {
namespace {

using kora::ComputeUnit;
using kora::ModelType;

std::string ClassName(const kora::AdapterInterface& adapter) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(adapter).name(), nullptr, nullptr, &status);
  std::string result = status == 0 ? name : typeid(adapter).name();
  free(name);
  return result;
}

ModelType Type(int32_t value) { return static_cast<ModelType>(value); }
ComputeUnit Unit(int32_t value) { return static_cast<ComputeUnit>(value); }

// Unit values probed: the four units, one past the last, and values outside the
// enumeration on both sides (compared as unsigned numbers).
const int32_t kUnits[] = {0, 1, 2, 3, 4, 5, 100, -1};
const int32_t kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000, -1};

std::string ExpectedAdapter(int32_t type, int32_t unit) {
  static const std::map<std::pair<int32_t, int32_t>, std::string> served = {
      {{0, 0}, "kora::KoraCaffeAdapter"},   {{0, 1}, "kora::KoraComputeAdapter"},
      {{0, 2}, "kora::KoraComputeAdapter"}, {{1, 2}, "kora::VaduAdapter"},
      {{1, 3}, "kora::VaduAdapter"},        {{3, 0}, "kora::KoraTfAdapter"},
      {{3, 1}, "kora::KoraComputeAdapter"}, {{3, 2}, "kora::KoraComputeAdapter"},
      {{4, 0}, "kora::KoraliteAdapter"},    {{4, 1}, "kora::KoraComputeAdapter"},
      {{5, 2}, "kora::ZelAdapter"},         {{6, 0}, "kora::KoraComputeAdapter"},
      {{6, 1}, "kora::KoraComputeAdapter"}, {{7, 2}, "kora::KoraComputeAdapter"},
  };
  if (type == 2) {
    return "kora::OrloAdapter";  // every unit value
  }
  const auto found = served.find({type, unit});
  return found == served.end() ? "" : found->second;
}

TEST(AdapterFactory, ChoosesTheAdapterOfEachPair) {
  for (int32_t type : kTypes) {
    for (int32_t unit : kUnits) {
      SCOPED_TRACE("type " + std::to_string(type) + ", unit " + std::to_string(unit));
      kora::AdapterInterface* adapter = kora::CreateAdapterClassInst(Type(type), Unit(unit));
      const std::string expected = ExpectedAdapter(type, unit);
      if (expected.empty()) {
        EXPECT_EQ(adapter, nullptr);
        continue;
      }
      ASSERT_NE(adapter, nullptr);
      EXPECT_EQ(ClassName(*adapter), expected);
      EXPECT_EQ(kora::DestroyAdapterClassInst(adapter, Type(type), Unit(unit)), 0);
    }
  }
}

// An adapter that reports its own deletion.
class WatchedAdapter final : public kora::AdapterInterface {
 public:
  explicit WatchedAdapter(bool* deleted) : deleted_(deleted) {}
  ~WatchedAdapter() override { *deleted_ = true; }
  int Open(const kora::KoraOptions&) override { return 0; }
  int Open(const kora::KoraOptionsV1&) override { return 0; }
  int Open(const kora::KoraOptionsV2&) override { return 0; }
  int Execute(const std::vector<kora::DataBuffer>&, std::vector<kora::DataBuffer>*) override {
    return 0;
  }
  int Close() override { return 0; }
  int GetModelInputShape(int, std::vector<int>*) override { return 0; }

 private:
  bool* deleted_;
};

bool DeleteRulePasses(int32_t type, int32_t unit) {
  const uint32_t u = static_cast<uint32_t>(unit);
  switch (type) {
    case 0:
    case 3:
      return u <= 2;
    case 1:
      return u <= 3;
    case 2:
    case 5:
      return true;
    case 4:
    case 6:
      return u <= 1;
    case 7:
      return u == 2;
    default:
      return false;
  }
}

TEST(AdapterFactory, DestroyDeletesExactlyForThePairsOfTheDeleteRule) {
  for (int32_t type : kTypes) {
    for (int32_t unit : kUnits) {
      SCOPED_TRACE("type " + std::to_string(type) + ", unit " + std::to_string(unit));
      bool deleted = false;
      auto* adapter = new WatchedAdapter(&deleted);
      EXPECT_EQ(kora::DestroyAdapterClassInst(adapter, Type(type), Unit(unit)), 0);
      EXPECT_EQ(deleted, DeleteRulePasses(type, unit));
      if (!deleted) {
        delete adapter;
      }
    }
  }
}

TEST(AdapterFactory, DestroyOfNullReturnsZero) {
  EXPECT_EQ(kora::DestroyAdapterClassInst(nullptr, ModelType::ORLO, ComputeUnit::CPU), 0);
}

}  // namespace
}  // namespace kora_test
