#include "common/log.h"
#include "kora/kora_train_session.h"
#include "train/kora_train_session_impl.h"

extern "C" {

kora::KoraTrainSession* CreateKoraTrainSession() { return new kora::KoraTrainSessionImpl(); }

int DestroyKoraTrainSession(kora::KoraTrainSession* session) {
  if (session == nullptr) {
    kora::LogError("%s: Error: Calling Destroy on Non Existing kora session %p\n",
                   "DestroyKoraTrainSession", static_cast<void*>(session));
    return 1;
  }
  delete session;
  return 0;
}

}  // extern "C"
