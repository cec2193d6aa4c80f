#ifndef KORA_ADAPTER_TRAIN_FACTORY_H_
#define KORA_ADAPTER_TRAIN_FACTORY_H_

#include "kora/adapter_train_interface.h"
#include "kora/kora_export.h"

namespace kora {

// A new training adapter; nothing is loaded until its KORAsetup.
KORA_EXPORT AdapterTrainInterface* CreateAdapterTrainClassInst();

// Deletes a training adapter whose KORAtrainClose returned 0; null is left alone.
// Always 0.
KORA_EXPORT int DestroyTrainAdapterClassInst(AdapterTrainInterface* adapter);

}  // namespace kora

#endif  // KORA_ADAPTER_TRAIN_FACTORY_H_
