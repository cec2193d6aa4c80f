#ifndef KORA_KORA_FREE_DELETER_H_
#define KORA_KORA_FREE_DELETER_H_

#include <cstdlib>

namespace kora {

// The deleter of a std::unique_ptr to memory of the C allocator (malloc, strdup):
// gives it back with free().
struct FreeDeleter {
  void operator()(void* block) const { free(block); }
};

}  // namespace kora

#endif  // KORA_KORA_FREE_DELETER_H_
