#include "model_checker.h"

#include <dlfcn.h>

#include "bench_device.h"

namespace kora_bench {

size_t ModelCheckedByBackend() {
  void* handle = dlopen(kTfLiteWrapper, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    return 0;
  }
  using CheckedSize = size_t (*)();
  const auto checked = reinterpret_cast<CheckedSize>(dlsym(handle, kCheckedModelSizeSymbol));
  const size_t size = checked != nullptr ? checked() : 0;
  dlclose(handle);
  return size;
}

}  // namespace kora_bench
