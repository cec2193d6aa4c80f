#ifndef KORA_SRC_TRAIN_KORA_TRAIN_SESSION_IMPL_H_
#define KORA_SRC_TRAIN_KORA_TRAIN_SESSION_IMPL_H_

#include <vector>

#include "kora/adapter_train_interface.h"
#include "kora/kora_train_session.h"

namespace kora {

// The training session: obtains a training adapter from the training factory at
// set-up and forwards every operation to it. The three passes (KORAtune, KORAtrain,
// KORAinference) turn the caller's buffers into the adapter's data and shape lists.
class KoraTrainSessionImpl final : public KoraTrainSession {
 public:
  KoraTrainSessionImpl() = default;
  KoraTrainSessionImpl(const KoraTrainSessionImpl&) = delete;
  KoraTrainSessionImpl& operator=(const KoraTrainSessionImpl&) = delete;
  // Closes a held adapter; one that refuses to close is left undestroyed.
  ~KoraTrainSessionImpl() override;

  int KORAsetup(const TrainSetupOptions& options) override;
  int KORAtune(const std::vector<DataBuffer>& inputs, const std::vector<DataBuffer>& labels,
               bool flag) override;
  int KORAtrain(const std::vector<DataBuffer>& inputs,
                const std::vector<DataBuffer>& labels) override;
  int KORAfinalize() override;
  int KORAinference(const std::vector<DataBuffer>& inputs) override;
  bool isTrainAble() override;
  int KORAtrainClose() override;

 private:
  // Owned by the session; null when it has none.
  AdapterTrainInterface* adapterClassPtr = nullptr;
};

}  // namespace kora

#endif  // KORA_SRC_TRAIN_KORA_TRAIN_SESSION_IMPL_H_
