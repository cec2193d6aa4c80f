#ifndef KORA_ADAPTER_FACTORY_H_
#define KORA_ADAPTER_FACTORY_H_

#include "kora/adapter_interface.h"
#include "kora/kora_export.h"
#include "kora/kora_types.h"

namespace kora {

// A new adapter for the pair, or null when no adapter serves it. Nothing is loaded.
KORA_EXPORT AdapterInterface* CreateAdapterClassInst(ModelType modelType, ComputeUnit computeUnit);

// Deletes an adapter that has closed, when the pair passes the delete rule; always 0.
KORA_EXPORT int DestroyAdapterClassInst(AdapterInterface* adapter, ModelType modelType,
                                        ComputeUnit computeUnit);

}  // namespace kora

#endif  // KORA_ADAPTER_FACTORY_H_
