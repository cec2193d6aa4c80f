#include "train/kora_train_session_impl.h"

#include "common/log.h"
#include "kora/adapter_train_factory.h"

namespace kora {

KoraTrainSessionImpl::~KoraTrainSessionImpl() {
  if (adapterClassPtr == nullptr) {
    LogError("adapter class instance doesn't exist/Already closed\n");
    return;
  }
  if (adapterClassPtr->KORAtrainClose() != 0) {
    // Deleting an adapter whose vendor instance is still open would lose that
    // instance without giving it back; the adapter is left as it is.
    LogError("Failed to close adapterClassPtr\n");
    return;
  }
  DestroyTrainAdapterClassInst(adapterClassPtr);
  adapterClassPtr = nullptr;
}

// An adapter held from an earlier set-up is replaced, not closed: each set-up works
// on an adapter of its own.
int KoraTrainSessionImpl::KORAsetup(const TrainSetupOptions& options) {
  adapterClassPtr = CreateAdapterTrainClassInst();
  LogInfo("model file = %s", options.modelFile.c_str());
  if (adapterClassPtr == nullptr) {
    LogError("Failed to create adapter of Train class instance\n");
    return 1;
  }
  if (adapterClassPtr->KORAsetup(options.modelFile, options.stringList1, options.stringList2,
                                 options.stringList3, options.stringParam1, options.stringParam2,
                                 options.stringParam3, options.stringParam4) != 0) {
    LogError("Train Adapter Open failed, Close API is called to release the resources \n");
    KORAtrainClose();
    return 1;
  }
  return 0;
}

int KoraTrainSessionImpl::KORAfinalize() {
  if (adapterClassPtr == nullptr) {
    LogError("adapter class instance doesn't exist\n");
    return 1;
  }
  if (const int rc = adapterClassPtr->KORAfinalize(); rc != 0) {
    LogError("Failed to finalize\n");
    return rc;
  }
  return 0;
}

bool KoraTrainSessionImpl::isTrainAble() { return true; }

int KoraTrainSessionImpl::KORAtrainClose() {
  if (adapterClassPtr == nullptr) {
    LogError("adapter class instance doesn't exist/Already closed\n");
    return 1;
  }
  if (const int rc = adapterClassPtr->KORAtrainClose(); rc != 0) {
    LogError("Failed to close adapterClassPtr\n");
    return rc;  // the adapter stays held; a later close tries again
  }
  DestroyTrainAdapterClassInst(adapterClassPtr);
  adapterClassPtr = nullptr;
  return 0;
}

}  // namespace kora
