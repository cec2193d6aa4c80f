#ifndef KORA_SRC_ADAPTERS_BACKEND_ADAPTER_H_
#define KORA_SRC_ADAPTERS_BACKEND_ADAPTER_H_

#include <vector>

#include "kora/adapter_interface.h"
#include "kora/kora_dl_interface.h"

namespace kora {

// What sets one backend adapter apart from the others.
struct BackendTraits {
  const char* library;  // wrapper library loaded by Open
  // Loaded instead of `library` by the V2 Open when the options' cpuThreadCount is
  // kOrloSdkThreadCount; null for backends without such a library.
  const char* sdkLibrary;
  bool logsOpenFailures;
  // Execute answers 0 whatever the vendor instance returned.
  bool ignoresExecuteResult;
};

// The behaviour all backend adapters share: Open loads the wrapper library, creates
// the vendor instance and opens it; every other operation is forwarded to the vendor
// instance with the same arguments; Close destroys the instance and unloads the
// library. Nothing is copied on the way.
class BackendAdapter : public AdapterInterface {
 public:
  // Releases nothing: the owner closes the adapter successfully before deleting it.
  ~BackendAdapter() override = default;

  int Open(const KoraOptions& options) override;
  int Open(const KoraOptionsV1& options) override;
  int Open(const KoraOptionsV2& options) override;
  int Execute(const std::vector<DataBuffer>& inputs, std::vector<DataBuffer>* outputs) override;
  int Close() override;
  int GetModelInputShape(int index, std::vector<int>* shape) override;

 protected:
  explicit BackendAdapter(const BackendTraits& traits) : traits_(traits) {}

 private:
  template <typename Options>
  int OpenVendor(const char* library, const Options& options);

  AdapterInterface* vendorInstance = nullptr;
  KoraDlInterface dlInterface{};
  const BackendTraits& traits_;
};

}  // namespace kora

#endif  // KORA_SRC_ADAPTERS_BACKEND_ADAPTER_H_
