#ifndef KORA_SRC_SESSION_KORA_SESSION_IMPL_H_
#define KORA_SRC_SESSION_KORA_SESSION_IMPL_H_

#include <string>
#include <vector>

#include "kora/adapter_interface.h"
#include "kora/kora_session.h"
#include "kora/kora_types.h"

namespace kora {

// The inference session: asks the adapter factory for the adapter of its (model
// type, compute unit) pair, decrypts an encrypted model, opens the adapter with a
// private working copy of the options and forwards Execute, GetModelInputShape and
// Close to it, timing each step in the log.
class KoraSessionImpl final : public KoraSessionV2 {
 public:
  KoraSessionImpl() = default;
  KoraSessionImpl(const KoraSessionImpl&) = delete;
  KoraSessionImpl& operator=(const KoraSessionImpl&) = delete;
  // Closes the session; a session whose adapter refuses to close is deleted anyway.
  ~KoraSessionImpl() override;

  int Open(const KoraOptions& options) override;
  int Open(const KoraOptionsV1& options) override;
  int Open(const KoraOptionsV2& options) override;
  int Execute(const std::vector<DataBuffer>& inputs, std::vector<DataBuffer>* outputs) override;
  int Close() override;
  int GetModelInputShape(int index, std::vector<int>* shape) override;

  // The open sequence on a caller's record; 0 or 1.
  int Helper_Open(const KoraOptionsV2& options);

 private:
  // The open sequence of all three overloads. `ownRecord` is null for a caller's
  // record, or the input itself when the session made it (a widened record).
  int OpenSequence(const KoraOptionsV2& input, KoraOptionsV2* ownRecord);

  AdapterInterface* adapterClassPtr = nullptr;
  ModelType modelType = ModelType::MAX_ENUM;
  ComputeUnit computeUnit = ComputeUnit::MAX_ENUM;
  std::string sessionName;
};

}  // namespace kora

#endif  // KORA_SRC_SESSION_KORA_SESSION_IMPL_H_
