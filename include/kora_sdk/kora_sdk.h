#ifndef KORA_SDK_KORA_SDK_H_
#define KORA_SDK_KORA_SDK_H_

#include <string>

#include "kora/kora_export.h"
#include "kora_sdk/kora_sdk_types.h"

// The SDK's first step and its versions.

namespace kora_sdk {

// Checks that this library and the wrapper library of `modelFWType` are installed in
// the vendor library folder, then opens the platform library that supplies session
// objects into `session`: the HAL library when it is installed in the system library
// folder (sphalHandle), otherwise this library by its vendor path (vndkHandle). The
// other handle is left as it was. Returns 0; 2 when this library is not installed or
// the platform library cannot be loaded; 3 when the framework's wrapper library is
// not installed. Never closes a library.
KORA_EXPORT int Initialize(ModelFWType modelFWType, VeltrixSession& session);

// "2.0".
KORA_EXPORT std::string GetKoraSDKVersionCode();
// "Veltrix 2.0".
KORA_EXPORT std::string GetKoraSDKVersionName();

// The platform library handles of the object-driven road: every KoraModel::Create
// runs Initialize on it, every object-driven Open copies it. Both null at load time.
KORA_EXPORT extern VeltrixSession koraModelNeuralSession;

}  // namespace kora_sdk

#endif  // KORA_SDK_KORA_SDK_H_
