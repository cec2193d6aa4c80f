#include "kora_sdk/kora_wrapper_session.h"

namespace kora_sdk {
namespace {

// The non-virtual members, which no virtual table names and which the compiler may
// inline at every call: taking their addresses keeps an exported copy of each.
struct NonVirtualMembers {
  int (KoraWrapperSession::*setOptions)(kora::KoraOptionsV2&, KoraModel&, ExecutionOptions&);
  int (KoraWrapperSession::*setKoraSessionPtr)(VeltrixSession&);
};
[[gnu::used]] const NonVirtualMembers kNonVirtualMembers{&KoraWrapperSession::SetOptions,
                                                         &KoraWrapperSession::setKoraSessionPtr};

}  // namespace

// Every wrapper session is made here, which makes the library hold the class's
// members and virtual table (all defined inline in its header) and export them.
int CreateKoraSession(KoraSessionInterface** session) {
  auto* wrapper = new KoraWrapperSession();
  wrapper->koraSessionPtr = nullptr;
  wrapper->koraSessionPtrV1 = nullptr;
  wrapper->neuralSession.sphalHandle = nullptr;
  wrapper->neuralSession.vndkHandle = nullptr;
  wrapper->compUnit = ComputingUnit::MAX_ENUM;
  wrapper->modelFWType = ModelFWType::MAX_ENUM;
  wrapper->closed = false;
  wrapper->spAdapter = nullptr;
  *session = wrapper;
  return 0;
}

int DestroyKoraSession(KoraSessionInterface* session) {
  if (session == nullptr) {
    return 1;
  }
  delete session;
  return 0;
}

}  // namespace kora_sdk
