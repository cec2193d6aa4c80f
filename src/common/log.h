#ifndef KORA_SRC_COMMON_LOG_H_
#define KORA_SRC_COMMON_LOG_H_

// kora::LogInfo / kora::LogError (declared in the public kora/kora_log.h) and the
// texts that only the library itself needs.

#include "kora/kora_log.h"

namespace kora {

inline constexpr char kLogTag[] = "kora_api::V2";

// Text logged by every session Open.
inline constexpr char kKoraVersionText[] = "KORA v2020.06.18 (32-bit)";

}  // namespace kora

#endif  // KORA_SRC_COMMON_LOG_H_
