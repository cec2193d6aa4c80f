#ifndef KORA_KORA_TRAIN_SESSION_H_
#define KORA_KORA_TRAIN_SESSION_H_

#include <vector>

#include "kora/adapter_train_interface.h"
#include "kora/kora_export.h"
#include "kora/kora_options.h"

namespace kora {

// The training session interface. The order of the virtual operations is part of
// the exported interface.
//
// A training run: KORAsetup, any number of KORAtune, KORAtrain and KORAinference
// passes in any order, KORAfinalize, KORAtrainClose. The passes take tensors of
// 32-bit floats (the first input's type must be kDataTypeFloat32); they return a
// status only, so an inference pass hands no output tensors back.
class KoraTrainSession {
 public:
  virtual ~KoraTrainSession() = default;
  virtual int KORAsetup(const TrainSetupOptions& options) = 0;
  virtual int KORAtune(const std::vector<DataBuffer>& inputs, const std::vector<DataBuffer>& labels,
                       bool flag) = 0;
  virtual int KORAtrain(const std::vector<DataBuffer>& inputs,
                        const std::vector<DataBuffer>& labels) = 0;
  virtual int KORAfinalize() = 0;
  virtual int KORAinference(const std::vector<DataBuffer>& inputs) = 0;
  // Always true, whatever the session's state.
  virtual bool isTrainAble() = 0;
  virtual int KORAtrainClose() = 0;
};

}  // namespace kora

extern "C" {

// Creates a training session; the caller owns it until DestroyKoraTrainSession.
KORA_EXPORT kora::KoraTrainSession* CreateKoraTrainSession();

// Deletes a training session made by CreateKoraTrainSession (closing its training
// backend first); 1 for a null session, else 0.
KORA_EXPORT int DestroyKoraTrainSession(kora::KoraTrainSession* session);

typedef kora::KoraTrainSession* (*CreateKoraTrainSessionFn)();
typedef int (*DestroyKoraTrainSessionFn)(kora::KoraTrainSession*);
}

#endif  // KORA_KORA_TRAIN_SESSION_H_
