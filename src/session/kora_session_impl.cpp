#include "session/kora_session_impl.h"

#include <cstdlib>
#include <optional>

#include "common/clock.h"
#include "common/log.h"
#include "kora/adapter_factory.h"
#include "kora/kora_decrypt.h"

namespace kora {
namespace {

// What follows the last '/' or '\', or the whole path when it holds neither.
std::string FileNamePart(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The plaintext buffer that decryption allocated for a model given as a caller
// buffer. It is released at the latest when the open sequence returns; the caller's
// own buffer is never released.
class PlaintextBuffer {
 public:
  PlaintextBuffer(const KoraOptionsV2& input, KoraOptionsV2& working)
      : input_(input), working_(working) {}
  PlaintextBuffer(const PlaintextBuffer&) = delete;
  PlaintextBuffer& operator=(const PlaintextBuffer&) = delete;
  ~PlaintextBuffer() { Release(); }

  void Release() {
    if (input_.encrypted && working_.modelBufferPtr != nullptr &&
        working_.modelBufferPtr != input_.modelBufferPtr) {
      free(working_.modelBufferPtr);
      working_.modelBufferPtr = nullptr;
    }
  }

 private:
  const KoraOptionsV2& input_;
  KoraOptionsV2& working_;
};

// Whether decryption left a model in the working copy: the plaintext buffer when the
// caller gave a buffer, otherwise the byte list.
bool HoldsDecryptedModel(const KoraOptionsV2& input, const KoraOptionsV2& working) {
  if (input.modelBufferPtr != nullptr) {
    return working.modelBufferPtr != nullptr && working.modelBufferSize != 0;
  }
  return !working.modelBuffer.empty();
}

}  // namespace

KoraSessionImpl::~KoraSessionImpl() { Close(); }

int KoraSessionImpl::Open(const KoraOptions& options) {
  KoraOptionsV2 widened;
  static_cast<KoraOptions&>(widened) = options;
  return OpenSequence(widened, &widened);
}

int KoraSessionImpl::Open(const KoraOptionsV1& options) {
  KoraOptionsV2 widened;
  static_cast<KoraOptions&>(widened) = options;
  widened.modelBuffer = options.modelBuffer;
  widened.encrypted = options.encrypted;
  // gpuCacheBuffer stays null: a V1 Open never passes a GPU cache buffer on.
  return OpenSequence(widened, &widened);
}

int KoraSessionImpl::Open(const KoraOptionsV2& options) { return Helper_Open(options); }

int KoraSessionImpl::Helper_Open(const KoraOptionsV2& input) { return OpenSequence(input, nullptr); }

int KoraSessionImpl::OpenSequence(const KoraOptionsV2& input, KoraOptionsV2* ownRecord) {
  const uint32_t start = clock::WallMicros();
  LogInfo("%s", kKoraVersionText);
  if (adapterClassPtr != nullptr) {
    LogError("%s: Instance already exists\n", "Helper_Open");
    return 1;
  }

  // The adapter is opened with a record private to the session. A record the session
  // made itself serves as that record unless decryption reads it as its source;
  // otherwise it is a copy of the input.
  std::optional<KoraOptionsV2> copy;
  if (ownRecord == nullptr || input.encrypted) {
    copy.emplace(DecryptionWorkingCopy(input));
  }
  KoraOptionsV2& working = copy ? *copy : *ownRecord;
  modelType = input.modelType;
  computeUnit = input.computeUnit;
  if (!input.prototxt.empty()) {
    sessionName = FileNamePart(input.prototxt);
  }
  if (!input.modelPath.empty()) {
    sessionName = FileNamePart(input.modelPath);
  }

  adapterClassPtr = CreateAdapterClassInst(input.modelType, input.computeUnit);

  PlaintextBuffer plaintext(input, working);
  if (input.encrypted) {
    Decrypt_util(input, working);
    working.encrypted = false;
  }

  if (adapterClassPtr == nullptr) {
    LogError("Failed to create adapter class instance of %d\n", static_cast<int>(input.modelType));
    return 1;
  }
  // A container that does not decrypt is never handed on: the backend would be given
  // no model, or the ciphertext's own path as a model that is not encrypted.
  if (input.encrypted && !HoldsDecryptedModel(input, working)) {
    LogError("%s: Decryption yielded no model\n", "Helper_Open");
    DestroyAdapterClassInst(adapterClassPtr, modelType, computeUnit);
    adapterClassPtr = nullptr;
    return 1;
  }

  if (adapterClassPtr->Open(working) != 0) {
    LogError("Adapter Open failed, Call close API to release the resources \n");
    Close();
    return 1;
  }

  plaintext.Release();
  LogInfo("%s: %s, Type:%d, CUnit:%d, ExType:%d, Session Open time taken: %.3f ms\n ",
          kKoraVersionText, sessionName.c_str(), static_cast<int>(input.modelType),
          static_cast<int>(input.computeUnit), static_cast<int>(input.execType),
          clock::WallElapsedMs(start, clock::WallMicros()));
  return 0;
}

int KoraSessionImpl::Execute(const std::vector<DataBuffer>& inputs,
                             std::vector<DataBuffer>* outputs) {
  const int64_t start = clock::MonotonicNanos();
  if (adapterClassPtr == nullptr) {
    LogError("adapter class instance doesn't exist\n");
    return 1;
  }
  if (const int rc = adapterClassPtr->Execute(inputs, outputs); rc != 0) {
    LogError("%s:Failed to execute\n", sessionName.c_str());
    return rc;
  }
  LogInfo("%s:Session Execute time taken : %0.3f ms", sessionName.c_str(),
          clock::MonotonicElapsedMs(start, clock::MonotonicNanos()));
  return 0;
}

int KoraSessionImpl::Close() {
  const uint32_t start = clock::WallMicros();
  if (adapterClassPtr == nullptr) {
    LogError("adapter class instance doesn't exist/Already closed\n");
    return 1;
  }
  if (const int rc = adapterClassPtr->Close(); rc != 0) {
    LogError("Failed to close adapterClassPtr\n");
    return rc;  // the adapter stays held; a later Close tries again
  }
  DestroyAdapterClassInst(adapterClassPtr, modelType, computeUnit);
  adapterClassPtr = nullptr;
  LogInfo("%s Session Close time taken : %.3f ms\n", sessionName.c_str(),
          clock::WallElapsedMs(start, clock::WallMicros()));
  return 0;
}

int KoraSessionImpl::GetModelInputShape(int index, std::vector<int>* shape) {
  if (adapterClassPtr == nullptr) {
    return 1;
  }
  return adapterClassPtr->GetModelInputShape(index, shape);
}

}  // namespace kora
