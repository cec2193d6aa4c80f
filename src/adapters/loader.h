#ifndef KORA_SRC_ADAPTERS_LOADER_H_
#define KORA_SRC_ADAPTERS_LOADER_H_

// The loader unit; declared in the public kora/kora_loader.h.
#include "kora/kora_loader.h"

#endif  // KORA_SRC_ADAPTERS_LOADER_H_
