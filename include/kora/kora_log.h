#ifndef KORA_KORA_LOG_H_
#define KORA_KORA_LOG_H_

#include "kora/kora_export.h"

// Every line of the library goes to the Android log under one tag, at the info
// priority for progress and timings and at the error priority for failures. The two
// functions are exported because the SDK's wrapper session is defined inline in its
// public header and logs through them too.

#define KORA_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))

namespace kora {

KORA_EXPORT void LogInfo(const char* format, ...) KORA_PRINTF_FORMAT(1, 2);
KORA_EXPORT void LogError(const char* format, ...) KORA_PRINTF_FORMAT(1, 2);

}  // namespace kora

#endif  // KORA_KORA_LOG_H_
