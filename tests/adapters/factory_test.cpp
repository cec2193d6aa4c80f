// The adapter factory: which adapter serves each (model type, compute unit) pair,
// and for which pairs the destroy function deletes.

#include <cxxabi.h>

#include <cstdlib>
#include <iterator>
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

// Whether the destroy function deletes the adapter, for each model type value probed
// (a row) and each unit value of kUnits (a column, in that order).
struct DeleteRuleRow {
  int32_t type;
  bool deletes[std::size(kUnits)];
};

constexpr bool Y = true;   // deleted
constexpr bool n = false;  // left alone
// clang-format off
const DeleteRuleRow kDeleteRule[] = {
    //  type                           unit:  0  1  2  3  4  5 100 -1
    {   0, /* CAFFE */                      {Y, Y, Y, n, n, n, n, n}},
    {   1, /* VADU */                       {Y, Y, Y, Y, n, n, n, n}},
    {   2, /* ORLO */                       {Y, Y, Y, Y, Y, Y, Y, Y}},
    {   3, /* TENSORFLOW */                 {Y, Y, Y, n, n, n, n, n}},
    {   4, /* TENSORFLOWLITE */             {Y, Y, n, n, n, n, n, n}},
    {   5, /* ZEL */                        {Y, Y, Y, Y, Y, Y, Y, Y}},
    {   6, /* COMPUTE_CPU_GPU */            {Y, Y, n, n, n, n, n, n}},
    {   7, /* COMPUTE_DSP */                {n, n, Y, n, n, n, n, n}},
    {   8, /* MAX_ENUM */                   {n, n, n, n, n, n, n, n}},
    {   9,                                  {n, n, n, n, n, n, n, n}},
    {1000,                                  {n, n, n, n, n, n, n, n}},
    {  -1,                                  {n, n, n, n, n, n, n, n}},
};
// clang-format on

TEST(AdapterFactory, DestroyDeletesExactlyForThePairsOfTheDeleteRule) {
  for (const DeleteRuleRow& row : kDeleteRule) {
    for (size_t column = 0; column < std::size(kUnits); ++column) {
      const int32_t unit = kUnits[column];
      SCOPED_TRACE("type " + std::to_string(row.type) + ", unit " + std::to_string(unit));
      bool deleted = false;
      auto* adapter = new WatchedAdapter(&deleted);
      EXPECT_EQ(kora::DestroyAdapterClassInst(adapter, Type(row.type), Unit(unit)), 0);
      EXPECT_EQ(deleted, row.deletes[column]);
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
