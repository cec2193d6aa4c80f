// The model-checking backend: libkoralite_wrapper.so for the processes that measure
// the peak memory of a session Open (see model_checker.h). Besides the wrapper
// library contract (createInstance, destroyInstance) it exports the size of the last
// model it found right.

#include <cstddef>
#include <cstdint>

#include "kora/adapter_interface.h"
#include "model_bytes.h"

#define KORA_BENCH_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

size_t checkedSize = 0;

class CheckingInstance final : public kora::AdapterInterface {
 public:
  // The records without a byte list never carry the model.
  int Open(const kora::KoraOptions& /*options*/) override { return Refused(); }
  int Open(const kora::KoraOptionsV1& options) override {
    return Checked(options.modelBuffer.data(), options.modelBuffer.size());
  }
  int Open(const kora::KoraOptionsV2& options) override {
    return options.modelBufferPtr != nullptr
               ? Checked(options.modelBufferPtr, options.modelBufferSize)
               : Checked(options.modelBuffer.data(), options.modelBuffer.size());
  }
  int Execute(const std::vector<kora::DataBuffer>& /*inputs*/,
              std::vector<kora::DataBuffer>* /*outputs*/) override {
    return 0;
  }
  int Close() override { return 0; }
  int GetModelInputShape(int /*index*/, std::vector<int>* /*shape*/) override { return 1; }

 private:
  static int Refused() {
    checkedSize = 0;
    return 1;
  }
  static int Checked(const uint8_t* bytes, size_t size) {
    if (size == 0 || !kora_bench::IsModel(bytes, size)) {
      return Refused();
    }
    checkedSize = size;
    return 0;
  }
};

}  // namespace

KORA_BENCH_EXPORT kora::AdapterInterface* createInstance() { return new CheckingInstance(); }

KORA_BENCH_EXPORT void destroyInstance(kora::AdapterInterface* instance) { delete instance; }

KORA_BENCH_EXPORT size_t kora_bench_checked_model_size() { return checkedSize; }
