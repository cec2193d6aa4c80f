#ifndef KORA_SDK_KORA_SESSION_INTERFACE_H_
#define KORA_SDK_KORA_SESSION_INTERFACE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "kora/kora_export.h"
#include "kora_sdk/execution_options.h"
#include "kora_sdk/kora_data.h"
#include "kora_sdk/kora_model.h"

namespace kora_sdk {

// The application's handle on one model run. Applications call it by the position
// of its operations, so their order is binding.
class KORA_EXPORT KoraSessionInterface {
 public:
  virtual ~KoraSessionInterface() = default;
  // From a described model and settled execution options.
  virtual int Open(KoraModel& model, ExecutionOptions& options) = 0;
  // From a JSON options document (text or file path) and the model as a path, bytes
  // or a caller buffer, with an optional caller GPU cache buffer.
  virtual int Open(std::string jsonOptions, std::string modelPath,
                   const std::vector<uint8_t>& modelBuffer, uint8_t* modelBufferPtr,
                   uint32_t modelBufferSize, char* gpuCacheBuffer, uint32_t gpuCacheSize) = 0;
  virtual int Execute(const std::vector<KoraData>& inputs, std::vector<KoraData>* outputs) = 0;
  virtual int Close() = 0;
  virtual int GetModelInputShape(int index, std::vector<int>* shape) = 0;
};

// Makes a wrapper session and stores it where `session` points; 0. The caller owns
// it until DestroyKoraSession, also after a failed Open.
KORA_EXPORT int CreateKoraSession(KoraSessionInterface** session);
// Deletes a session made by CreateKoraSession; 1 for a null session, else 0.
KORA_EXPORT int DestroyKoraSession(KoraSessionInterface* session);

}  // namespace kora_sdk

#endif  // KORA_SDK_KORA_SESSION_INTERFACE_H_
