// Compile-time checks of the records of the version queries: the request record
// crosses to the backend wrapper libraries by value, so its field order and widths
// are a contract with them; the information object is its table pointer alone.

#include <cstddef>
#include <string>
#include <type_traits>

#include "common/layout_check.h"
#include "info/kora_info_impl.h"
#include "kora/kora_info.h"

// The records hold a string, which makes offsetof "conditionally supported"; GCC
// and Clang compute it exactly for records without virtual bases.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace kora {
namespace {

// Plain records: no constructor of their own, copied member by member.
static_assert(std::is_aggregate_v<VersionBuffer> && std::is_aggregate_v<KoraVersionInfo>);

static_assert(std::is_same_v<decltype(VersionBuffer::value), int32_t>);
static_assert(std::is_same_v<decltype(VersionBuffer::text), std::string>);
static_assert(std::is_same_v<decltype(VersionBuffer::extra1), uint32_t> &&
              std::is_same_v<decltype(VersionBuffer::extra2), uint32_t> &&
              std::is_same_v<decltype(VersionBuffer::extra3), uint32_t>);

// Field order, each field right after the one before it.
static_assert(offsetof(VersionBuffer, value) == 0);
KORA_NEXT(VersionBuffer, value, text);
KORA_NEXT(VersionBuffer, text, extra1);
KORA_NEXT(VersionBuffer, extra1, extra2);
KORA_NEXT(VersionBuffer, extra2, extra3);
KORA_LAST(VersionBuffer, extra3);

static_assert(std::is_same_v<decltype(KoraVersionInfo::computeUnit), ComputeUnit> &&
              std::is_same_v<decltype(KoraVersionInfo::modelType), ModelType> &&
              std::is_same_v<decltype(KoraVersionInfo::version), std::string>);
static_assert(offsetof(KoraVersionInfo, computeUnit) == 0);
KORA_NEXT(KoraVersionInfo, computeUnit, modelType);
KORA_NEXT(KoraVersionInfo, modelType, version);
KORA_LAST(KoraVersionInfo, version);

#if defined(__arm__)
// 32-bit ARM, the device's ABI: 4-byte pointers, no gap anywhere.
static_assert(sizeof(void*) == 4 && alignof(VersionBuffer) == 4);
static_assert(offsetof(VersionBuffer, text) == 4 &&
              offsetof(VersionBuffer, extra1) == 4 + sizeof(std::string) &&
              offsetof(VersionBuffer, extra3) == 12 + sizeof(std::string) &&
              sizeof(VersionBuffer) == 16 + sizeof(std::string));
static_assert(offsetof(KoraVersionInfo, version) == 8 &&
              sizeof(KoraVersionInfo) == 8 + sizeof(std::string));
#endif  // defined(__arm__)

// The interface has no data, and the implementation adds none.
static_assert(std::is_polymorphic_v<KoraInfo> && std::is_abstract_v<KoraInfo>);
static_assert(std::is_base_of_v<KoraInfo, KoraInfoImpl>);
static_assert(sizeof(KoraInfo) == sizeof(void*) && sizeof(KoraInfoImpl) == sizeof(void*));
static_assert(std::has_virtual_destructor_v<KoraInfo>);

}  // namespace
}  // namespace kora
