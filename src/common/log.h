#ifndef KORA_SRC_COMMON_LOG_H_
#define KORA_SRC_COMMON_LOG_H_

// Every line of the library goes to the Android log under one tag, at the info
// priority for progress and timings and at the error priority for failures.

#define KORA_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))

namespace kora {

inline constexpr char kLogTag[] = "kora_api::V2";

// Text logged by every session Open.
inline constexpr char kKoraVersionText[] = "KORA v2020.06.18 (32-bit)";

void LogInfo(const char* format, ...) KORA_PRINTF_FORMAT(1, 2);
void LogError(const char* format, ...) KORA_PRINTF_FORMAT(1, 2);

}  // namespace kora

#endif  // KORA_SRC_COMMON_LOG_H_
