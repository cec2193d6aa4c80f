// A stand-in for the platform's same-process HAL library, libneural.kora.halvern.so,
// built once per variant. It answers the contract the SDK relies on:
// CreateKoraSPAdapter hands out a record whose first field is a session object
// (kora::KoraSessionV2), DestroyKoraSPAdapter takes the record back and returns a
// status. The test scripts both through the stand-in control library.

#include <type_traits>

#include "kora_sdk/kora_sp_adapter.h"
#include "standin_control.h"

#define KORA_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef KORA_STANDIN_WITHOUT_CREATE
// The entry points have exactly the types the library calls them through.
KORA_STANDIN_EXPORT kora_sdk::SPAdapterRecord* CreateKoraSPAdapter() {
  return static_cast<kora_sdk::SPAdapterRecord*>(kora_test::standin::hal::NewAdapter());
}
static_assert(std::is_same_v<decltype(&CreateKoraSPAdapter), CreateKoraSPAdapterFn>);
#endif

#ifndef KORA_STANDIN_WITHOUT_DESTROY
KORA_STANDIN_EXPORT int DestroyKoraSPAdapter(kora_sdk::SPAdapterRecord* record) {
  return kora_test::standin::hal::DeleteAdapter(record);
}
static_assert(std::is_same_v<decltype(&DestroyKoraSPAdapter), DestroyKoraSPAdapterFn>);
#endif
