#ifndef KORA_KORA_SESSION_H_
#define KORA_KORA_SESSION_H_

#include <vector>

#include "kora/kora_export.h"
#include "kora/kora_options.h"

namespace kora {

// The inference session interface chain. The order of the virtual operations is part
// of the exported interface: the SDK facade drives sessions only through it, and the
// platform HAL library hands out session objects that implement the same chain.
class KoraSession {
 public:
  virtual ~KoraSession() = default;
  virtual int Open(const KoraOptions& options) = 0;
  virtual int Execute(const std::vector<DataBuffer>& inputs, std::vector<DataBuffer>* outputs) = 0;
  virtual int Close() = 0;
  virtual int GetModelInputShape(int index, std::vector<int>* shape) = 0;
};

class KoraSessionV1 : public KoraSession {
 public:
  using KoraSession::Open;
  virtual int Open(const KoraOptionsV1& options) = 0;
};

class KoraSessionV2 : public KoraSessionV1 {
 public:
  using KoraSessionV1::Open;
  virtual int Open(const KoraOptionsV2& options) = 0;
};

}  // namespace kora

extern "C" {

// Creates a session; the caller owns it until DestroyKoraSession.
KORA_EXPORT kora::KoraSession* CreateKoraSession();

// Deletes a session made by CreateKoraSession; 1 for a null session, else 0.
KORA_EXPORT int DestroyKoraSession(kora::KoraSession* session);

typedef kora::KoraSession* (*CreateKoraSessionFn)();
typedef int (*DestroyKoraSessionFn)(kora::KoraSession*);
}

#endif  // KORA_KORA_SESSION_H_
