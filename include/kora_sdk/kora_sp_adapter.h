#ifndef KORA_SDK_KORA_SP_ADAPTER_H_
#define KORA_SDK_KORA_SP_ADAPTER_H_

#include "kora/kora_session.h"

// What the SDK relies on of the platform's same-process HAL library
// "libneural.kora.halvern.so": CreateKoraSPAdapter hands out a record whose first
// field is a session object, DestroyKoraSPAdapter takes the record back. The rest of
// the record is the HAL library's own.

namespace kora_sdk {

struct SPAdapterRecord {
  kora::KoraSessionV2* session;
};

}  // namespace kora_sdk

extern "C" {
typedef kora_sdk::SPAdapterRecord* (*CreateKoraSPAdapterFn)();
typedef int (*DestroyKoraSPAdapterFn)(kora_sdk::SPAdapterRecord*);
}

#endif  // KORA_SDK_KORA_SP_ADAPTER_H_
