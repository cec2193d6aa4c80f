#include "adapters/loader.h"

namespace kora::loader {

Opened Open(const char* file, int flags) {
  dlerror();
  void* handle = dlopen(file, flags);
  return {handle, dlerror()};
}

Resolved Resolve(void* handle, const char* symbol) {
  dlerror();
  void* address = dlsym(handle, symbol);
  return {address, dlerror()};
}

Closed Close(void* handle) {
  dlerror();
  const int result = dlclose(handle);
  return {result, dlerror()};
}

void* OpenJudgedByHandle(const char* file, int flags) { return dlopen(file, flags); }

}  // namespace kora::loader
