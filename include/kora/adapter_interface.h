#ifndef KORA_ADAPTER_INTERFACE_H_
#define KORA_ADAPTER_INTERFACE_H_

#include <vector>

#include "kora/kora_options.h"

namespace kora {

// The abstract backend adapter. The vendor instances that the backend wrapper
// libraries return implement this very class, so the declaration order of the
// virtual operations is a contract at the level of the object layout: the
// destructor fills the first two slots, then come the operations below in order.
class AdapterInterface {
 public:
  virtual ~AdapterInterface() = default;
  virtual int Open(const KoraOptions& options) = 0;
  virtual int Open(const KoraOptionsV1& options) = 0;
  virtual int Open(const KoraOptionsV2& options) = 0;
  virtual int Execute(const std::vector<DataBuffer>& inputs, std::vector<DataBuffer>* outputs) = 0;
  virtual int Close() = 0;
  virtual int GetModelInputShape(int index, std::vector<int>* shape) = 0;
};

}  // namespace kora

extern "C" {
// The entry points every backend wrapper library exports under these bare names.
typedef kora::AdapterInterface* (*CreateInstanceFn)();
typedef void (*DestroyInstanceFn)(kora::AdapterInterface* instance);
}

#endif  // KORA_ADAPTER_INTERFACE_H_
