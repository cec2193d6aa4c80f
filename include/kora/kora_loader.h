#ifndef KORA_KORA_LOADER_H_
#define KORA_KORA_LOADER_H_

#include <dlfcn.h>

#include "kora/kora_export.h"

// The one unit that talks to the dynamic loader. Every call but OpenJudgedByHandle
// clears the loader's pending error text right before and reads it right after, so
// a stale error from elsewhere is never taken for its result; success is judged by
// that text alone.
// Exported because the SDK's wrapper session, defined inline in its public header,
// reaches the platform libraries through it.

namespace kora::loader {

// Wrapper and probe libraries: immediate binding, global visibility.
inline constexpr int kWrapperFlags = RTLD_NOW | RTLD_GLOBAL;
// Platform libraries of the SDK facade: immediate binding, local visibility.
inline constexpr int kPlatformFlags = RTLD_NOW | RTLD_LOCAL;
// The compute library's plain GPU query: lazy binding, local visibility.
inline constexpr int kLazyFlags = RTLD_LAZY | RTLD_LOCAL;

struct Opened {
  void* handle;
  const char* error;  // null when the loader reported nothing
};

struct Resolved {
  void* address;
  const char* error;
};

struct Closed {
  int result;
  const char* error;
};

KORA_EXPORT Opened Open(const char* file, int flags);
KORA_EXPORT Resolved Resolve(void* handle, const char* symbol);
KORA_EXPORT Closed Close(void* handle);

// For the one caller that judges a load by the handle alone: neither clears nor
// reads the pending error text, which a failed load leaves pending.
KORA_EXPORT void* OpenJudgedByHandle(const char* file, int flags);

// Never null: the empty text stands in when the loader has nothing to say.
inline const char* Text(const char* error) { return error ? error : ""; }

}  // namespace kora::loader

#endif  // KORA_KORA_LOADER_H_
