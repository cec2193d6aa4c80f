#include "kora/adapter_train_factory.h"

#include "train/kora_train_adapter.h"

namespace kora {

AdapterTrainInterface* CreateAdapterTrainClassInst() { return new KoraTrainAdapter(); }

int DestroyTrainAdapterClassInst(AdapterTrainInterface* adapter) {
  delete adapter;  // through the virtual destructor; null is a no-op
  return 0;
}

}  // namespace kora
