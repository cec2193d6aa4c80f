#include "probe_cases.h"

#include <dlfcn.h>

namespace kora_test {

std::string LoadErrorText(const std::string& library) {
  dlerror();
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
  const char* error = dlerror();
  std::string text = error != nullptr ? error : "";
  if (handle != nullptr) {
    dlclose(handle);
  }
  return text;
}

std::string SymbolErrorText(const std::string& library, const std::string& symbol) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (handle == nullptr) {
    return "cannot open " + library;
  }
  dlerror();
  dlsym(handle, symbol.c_str());
  const char* error = dlerror();
  std::string text = error != nullptr ? error : "";
  dlclose(handle);
  return text;
}

}  // namespace kora_test
