// Compile-time checks of the layout contract with the training wrapper library: the
// set-up record's field order and the passing of every training operation's
// parameters, which the vendor training instances implement identically.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "common/layout_check.h"
#include "kora/adapter_train_interface.h"
#include "kora/kora_train_session.h"

// The record holds standard-library members, which makes offsetof "conditionally
// supported"; GCC and Clang compute it exactly for a record without bases.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace kora {
namespace {

static_assert(offsetof(TrainSetupOptions, modelFile) == 0);
KORA_NEXT(TrainSetupOptions, modelFile, stringList1);
KORA_NEXT(TrainSetupOptions, stringList1, stringList2);
KORA_NEXT(TrainSetupOptions, stringList2, stringList3);
KORA_NEXT(TrainSetupOptions, stringList3, stringParam1);
KORA_NEXT(TrainSetupOptions, stringParam1, stringParam2);
KORA_NEXT(TrainSetupOptions, stringParam2, stringParam3);
KORA_NEXT(TrainSetupOptions, stringParam3, stringParam4);
KORA_LAST(TrainSetupOptions, stringParam4);
static_assert(std::is_same_v<decltype(TrainSetupOptions::modelFile), std::string> &&
              std::is_same_v<decltype(TrainSetupOptions::stringList1), std::vector<std::string>> &&
              std::is_same_v<decltype(TrainSetupOptions::stringParam4), std::string>);

#if defined(__arm__)
// 32-bit ARM, the device's ABI: 4-byte pointers, the eight fields back to back.
constexpr size_t kString = sizeof(std::string);
constexpr size_t kList = sizeof(std::vector<std::string>);
static_assert(sizeof(void*) == 4 && alignof(TrainSetupOptions) == 4);
static_assert(offsetof(TrainSetupOptions, stringList1) == kString &&
              offsetof(TrainSetupOptions, stringList2) == kString + kList &&
              offsetof(TrainSetupOptions, stringList3) == kString + 2 * kList &&
              offsetof(TrainSetupOptions, stringParam1) == kString + 3 * kList &&
              offsetof(TrainSetupOptions, stringParam2) == 2 * kString + 3 * kList &&
              offsetof(TrainSetupOptions, stringParam3) == 3 * kString + 3 * kList &&
              offsetof(TrainSetupOptions, stringParam4) == 4 * kString + 3 * kList &&
              sizeof(TrainSetupOptions) == 5 * kString + 3 * kList);
#endif  // defined(__arm__)

// Interfaces without data: nothing but the virtual table pointer.
static_assert(sizeof(AdapterTrainInterface) == sizeof(void*) &&
              std::is_polymorphic_v<AdapterTrainInterface> &&
              std::has_virtual_destructor_v<AdapterTrainInterface>);
static_assert(sizeof(KoraTrainSession) == sizeof(void*) &&
              std::has_virtual_destructor_v<KoraTrainSession>);

// Tensor lists: 32-bit floats and 32-bit signed dimensions.
static_assert(sizeof(float) == 4 && sizeof(int32_t) == 4);

}  // namespace
}  // namespace kora
