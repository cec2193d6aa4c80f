// A stand-in backend wrapper library, built once per library name and variant. It
// answers the wrapper library contract: createInstance and destroyInstance under
// their bare names, and an instance implementing kora::AdapterInterface whose
// behaviour the test scripts through the stand-in control library; the compute,
// vadu, orlo and zel libraries also answer their information symbols.

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "info_control.h"
#include "standin_control.h"

#ifndef KORA_STANDIN_LIBRARY
#error "KORA_STANDIN_LIBRARY names the library this stand-in is built as"
#endif

#define KORA_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef KORA_STANDIN_WITHOUT_CREATE
// The entry points have exactly the types the library calls them through.
KORA_STANDIN_EXPORT kora::AdapterInterface* createInstance() {
  return kora_test::standin::NewBackendInstance(KORA_STANDIN_LIBRARY);
}
static_assert(std::is_same_v<decltype(&createInstance), CreateInstanceFn>);
#endif

#ifndef KORA_STANDIN_WITHOUT_DESTROY
KORA_STANDIN_EXPORT void destroyInstance(kora::AdapterInterface* instance) {
  kora_test::standin::DeleteBackendInstance(KORA_STANDIN_LIBRARY, instance);
}
static_assert(std::is_same_v<decltype(&destroyInstance), DestroyInstanceFn>);
#endif

// Information symbols of the compute, vadu, orlo and zel libraries, answered through
// info_control.h. Unmangled names in every case, also where a symbol takes or
// returns a standard-library type by value. The without_info variant exports none
// of them; the null_info variant exports each as an absolute symbol at address 0,
// which the loader finds without an error but at a null address.

#if defined(KORA_STANDIN_INFO_COMPUTE) || defined(KORA_STANDIN_INFO_VADU) || \
    defined(KORA_STANDIN_INFO_ORLO) || defined(KORA_STANDIN_INFO_ZEL)
#define KORA_STANDIN_HAS_INFO
#endif

#if defined(KORA_STANDIN_HAS_INFO) && defined(KORA_STANDIN_NULL_INFO)

#define KORA_STANDIN_NULL_SYMBOL(name) __asm__(".globl " #name "\n.set " #name ", 0\n");
#if defined(KORA_STANDIN_INFO_COMPUTE)
KORA_STANDIN_NULL_SYMBOL(GetGPUInfo)
KORA_STANDIN_NULL_SYMBOL(getGPUInfo)
#elif defined(KORA_STANDIN_INFO_VADU)
KORA_STANDIN_NULL_SYMBOL(GetDSPInfo)
#elif defined(KORA_STANDIN_INFO_ORLO)
KORA_STANDIN_NULL_SYMBOL(GetORLOInfo)
KORA_STANDIN_NULL_SYMBOL(GetOrloModelVersion)
#elif defined(KORA_STANDIN_INFO_ZEL)
KORA_STANDIN_NULL_SYMBOL(GetZelInfo)
KORA_STANDIN_NULL_SYMBOL(GetZelModelInfo)
#endif

#elif defined(KORA_STANDIN_HAS_INFO) && !defined(KORA_STANDIN_WITHOUT_INFO)

#if defined(__clang__)
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

namespace {

// The pointed-to answers (getGPUInfo, GetDSPInfo) live in this library, like a real
// wrapper's: once the library is unloaded the text is gone, so a caller must copy it
// before it closes.
char pointedText[kora_test::standin::info::kMaxPointedText + 1];

[[maybe_unused]] const char* KeepText(const std::optional<std::string>& answer) {
  if (!answer) {
    return nullptr;
  }
  const size_t length = std::min(answer->size(), sizeof pointedText - 1);
  std::memcpy(pointedText, answer->data(), length);
  pointedText[length] = '\0';
  return pointedText;
}

}  // namespace

#if defined(KORA_STANDIN_INFO_COMPUTE)
KORA_STANDIN_EXPORT std::string GetGPUInfo(kora::VersionBuffer request) {
  return kora_test::standin::info::Answer(KORA_STANDIN_LIBRARY, "GetGPUInfo", &request)
      .value_or(std::string());
}

KORA_STANDIN_EXPORT const char* getGPUInfo() {
  return KeepText(kora_test::standin::info::Answer(KORA_STANDIN_LIBRARY, "getGPUInfo", nullptr));
}
#endif

#if defined(KORA_STANDIN_INFO_VADU)
KORA_STANDIN_EXPORT const char* GetDSPInfo(kora::VersionBuffer request) {
  return KeepText(kora_test::standin::info::Answer(KORA_STANDIN_LIBRARY, "GetDSPInfo", &request));
}
#endif

#if defined(KORA_STANDIN_INFO_ORLO)
KORA_STANDIN_EXPORT void GetORLOInfo(char* buffer) {
  kora_test::standin::info::AnswerInBuffer(KORA_STANDIN_LIBRARY, "GetORLOInfo", nullptr, buffer);
}

KORA_STANDIN_EXPORT void GetOrloModelVersion(kora::VersionBuffer request, char* buffer) {
  kora_test::standin::info::AnswerInBuffer(KORA_STANDIN_LIBRARY, "GetOrloModelVersion", &request,
                                           buffer);
}
#endif

#if defined(KORA_STANDIN_INFO_ZEL)
KORA_STANDIN_EXPORT void GetZelInfo(char* buffer) {
  kora_test::standin::info::AnswerInBuffer(KORA_STANDIN_LIBRARY, "GetZelInfo", nullptr, buffer);
}

KORA_STANDIN_EXPORT void GetZelModelInfo(kora::VersionBuffer request, char* buffer) {
  kora_test::standin::info::AnswerInBuffer(KORA_STANDIN_LIBRARY, "GetZelModelInfo", &request,
                                           buffer);
}
#endif

#endif  // information symbols

// The needs_lazy_binding variant refers to a function that no library defines:
// immediate binding refuses to load it, lazy binding loads it.
#if defined(KORA_STANDIN_NEEDS_LAZY_BINDING)
extern "C" void kora_standin_defined_nowhere();
KORA_STANDIN_EXPORT void kora_standin_calls_undefined() { kora_standin_defined_nowhere(); }
#endif
