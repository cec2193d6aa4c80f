#include "common/log.h"
#include "kora/kora_session.h"
#include "session/kora_session_impl.h"

extern "C" {

kora::KoraSession* CreateKoraSession() {
  kora::KoraSession* session = new kora::KoraSessionImpl();
  kora::LogInfo("%s Create called on kora session %p\n", "CreateKoraSession",
                static_cast<void*>(session));
  return session;
}

int DestroyKoraSession(kora::KoraSession* session) {
  kora::LogInfo("%s: Destroy called on kora session %p\n", "DestroyKoraSession",
                static_cast<void*>(session));
  if (session == nullptr) {
    kora::LogError("%s: Error: Calling Destroy on Non Existing kora session %p\n",
                   "DestroyKoraSession", static_cast<void*>(session));
    return 1;
  }
  delete session;
  return 0;
}

}  // extern "C"
