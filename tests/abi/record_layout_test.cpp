// The records that cross to the backend wrapper libraries, as a wrapper built against
// their field lists reads them: every field right after the one before it (padded
// only to its own alignment), each options record beginning with the whole record
// before it, and every scalar field holding its value in the bytes of its width.
// On 32-bit ARM the pointer fields are 4 bytes, which moves every later field.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "common/layout_check.h"
#include "kora/kora_dl_interface.h"
#include "kora/kora_options.h"

namespace kora_test {
namespace {

using kora::DataBuffer;
using kora::KoraDlInterface;
using kora::KoraOptions;
using kora::KoraOptionsV1;
using kora::KoraOptionsV2;
using kora::layout::AlignUp;

// Stores `probe` through a scalar field: an enumeration, an integer, a flag or a
// pointer.
template <typename F>
void StoreProbe(F& field, uint64_t probe) {
  if constexpr (std::is_pointer_v<F>) {
    field = reinterpret_cast<F>(static_cast<uintptr_t>(probe));
  } else {
    field = static_cast<F>(probe);
  }
}

struct Field {
  const char* name;
  size_t width;      // from the field list: 4, 1, a pointer, the platform's string or list
  size_t alignment;  // of the field's type
  size_t offset;     // where the record holds it
  size_t size;       // as compiled
  // Scalars only: stores a probe value through the field of the record at the address.
  void (*store)(void* record, uint64_t probe);
};

template <typename MemberPointer>
struct MemberOf;
template <typename R, typename F>
struct MemberOf<F R::*> {
  using Record = R;
  using Type = F;
};

template <auto member>
Field Measure(const char* name, size_t width, void (*store)(void*, uint64_t)) {
  using Member = MemberOf<decltype(member)>;
  const typename Member::Record record{};
  const auto* start = reinterpret_cast<const unsigned char*>(&record);
  const auto* at = reinterpret_cast<const unsigned char*>(&(record.*member));
  return Field{name,
               width,
               alignof(typename Member::Type),
               static_cast<size_t>(at - start),
               sizeof(typename Member::Type),
               store};
}

template <auto member>
Field Scalar(const char* name, size_t width) {
  using Record = typename MemberOf<decltype(member)>::Record;
  return Measure<member>(name, width, [](void* record, uint64_t probe) {
    StoreProbe(static_cast<Record*>(record)->*member, probe);
  });
}

// A string or a list: the platform's own type, as wide as it is.
template <auto member>
Field Block(const char* name) {
  return Measure<member>(name, sizeof(typename MemberOf<decltype(member)>::Type), nullptr);
}

#define KORA_SCALAR(Record, member, width) Scalar<&Record::member>(#member, width)
#define KORA_BLOCK(Record, member) Block<&Record::member>(#member)

// The complete base record at the start of a derived one.
template <typename Record, typename Base>
Field WholeBase(const char* name) {
  const Record record{};
  const auto* start = reinterpret_cast<const unsigned char*>(&record);
  const auto* base = reinterpret_cast<const unsigned char*>(static_cast<const Base*>(&record));
  return Field{name,         sizeof(Base), alignof(Base), static_cast<size_t>(base - start),
               sizeof(Base), nullptr};
}

std::vector<Field> OptionsFields() {
  return {
      KORA_SCALAR(KoraOptions, computeUnit, 4),
      KORA_SCALAR(KoraOptions, execType, 4),
      KORA_SCALAR(KoraOptions, modelType, 4),
      KORA_BLOCK(KoraOptions, inputNames),
      KORA_BLOCK(KoraOptions, outputNames),
      KORA_BLOCK(KoraOptions, scale),
      KORA_BLOCK(KoraOptions, mean),
      KORA_BLOCK(KoraOptions, stddev),
      KORA_BLOCK(KoraOptions, prototxt),
      KORA_BLOCK(KoraOptions, modelPath),
      KORA_SCALAR(KoraOptions, cpuThreadCount, 4),
      KORA_SCALAR(KoraOptions, allowReshape, 1),
  };
}

std::vector<Field> OptionsV1Fields() {
  return {
      WholeBase<KoraOptionsV1, KoraOptions>("KoraOptions"),
      KORA_BLOCK(KoraOptionsV1, modelBuffer),
      KORA_SCALAR(KoraOptionsV1, encrypted, 1),
      KORA_SCALAR(KoraOptionsV1, gpuCacheBuffer, sizeof(void*)),
  };
}

std::vector<Field> OptionsV2Fields() {
  return {
      WholeBase<KoraOptionsV2, KoraOptionsV1>("KoraOptionsV1"),
      KORA_SCALAR(KoraOptionsV2, modelFlag, 4),
      KORA_BLOCK(KoraOptionsV2, modelName),
      KORA_BLOCK(KoraOptionsV2, inputShape),
      KORA_SCALAR(KoraOptionsV2, mode, 4),
      KORA_SCALAR(KoraOptionsV2, dvfs, 4),
      KORA_SCALAR(KoraOptionsV2, cacheSize, 4),
      KORA_SCALAR(KoraOptionsV2, modelBufferPtr, sizeof(void*)),
      KORA_SCALAR(KoraOptionsV2, modelBufferSize, 4),
  };
}

std::vector<Field> DataBufferFields() {
  return {
      KORA_SCALAR(DataBuffer, data, sizeof(void*)),
      KORA_BLOCK(DataBuffer, shape),
      KORA_SCALAR(DataBuffer, type, 4),
      KORA_SCALAR(DataBuffer, format, 4),
  };
}

std::vector<Field> DlInterfaceFields() {
  return {
      KORA_SCALAR(KoraDlInterface, createInstanceFn, sizeof(void*)),
      KORA_SCALAR(KoraDlInterface, destroyInstanceFn, sizeof(void*)),
      KORA_SCALAR(KoraDlInterface, wrapperHandle, sizeof(void*)),
      KORA_SCALAR(KoraDlInterface, createTrainInstanceFn, sizeof(void*)),
      KORA_SCALAR(KoraDlInterface, destroyTrainInstanceFn, sizeof(void*)),
      KORA_SCALAR(KoraDlInterface, trainHandle, sizeof(void*)),
  };
}

#undef KORA_SCALAR
#undef KORA_BLOCK

struct RecordCase {
  const char* name;
  size_t size;
  size_t alignment;
  std::function<std::vector<Field>()> fields;
  // Calls the function with a default-built record of this kind.
  std::function<void(const std::function<void(unsigned char*)>&)> withRecord;
};

template <typename Record>
RecordCase Case(const char* name, std::vector<Field> (*fields)()) {
  return {name, sizeof(Record), alignof(Record), fields,
          [](const std::function<void(unsigned char*)>& use) {
            Record record{};
            use(reinterpret_cast<unsigned char*>(&record));
          }};
}

std::ostream& operator<<(std::ostream& out, const RecordCase& record) { return out << record.name; }

class RecordLayoutTest : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordLayoutTest, EachFieldLiesRightAfterTheOneBeforeIt) {
  const RecordCase& record = GetParam();
  size_t end = 0;
  for (const Field& field : record.fields()) {
    const size_t expected = AlignUp(end, field.alignment);
    EXPECT_EQ(field.offset, expected) << field.name;
    EXPECT_EQ(field.size, field.width) << field.name;
    end = expected + field.width;
  }
  EXPECT_EQ(record.size, AlignUp(end, record.alignment)) << "nothing follows the last field";
}

TEST_P(RecordLayoutTest, ScalarsHoldTheirValuesInTheBytesOfTheirWidth) {
  const RecordCase& record = GetParam();
  const std::vector<Field> fields = record.fields();
  record.withRecord([&](unsigned char* bytes) {
    size_t end = 0;
    uint64_t index = 0;
    for (const Field& field : fields) {
      const size_t offset = AlignUp(end, field.alignment);
      end = offset + field.width;
      ++index;
      if (field.store == nullptr) continue;
      // A value that fills the field's width, different for every field; a flag holds 1.
      const uint64_t probe =
          field.width == 1 ? 1 : (uint64_t{0x5A} << (8 * (field.width - 1))) + index;
      field.store(bytes, probe);
      uint64_t stored = 0;
      std::memcpy(&stored, bytes + offset, field.width);  // both targets are little-endian
      EXPECT_EQ(stored, probe) << field.name << " at byte " << offset;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordLayoutTest,
    testing::Values(Case<KoraOptions>("KoraOptions", OptionsFields),
                    Case<KoraOptionsV1>("KoraOptionsV1", OptionsV1Fields),
                    Case<KoraOptionsV2>("KoraOptionsV2", OptionsV2Fields),
                    Case<DataBuffer>("DataBuffer", DataBufferFields),
                    Case<KoraDlInterface>("KoraDlInterface", DlInterfaceFields)),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kora_test
