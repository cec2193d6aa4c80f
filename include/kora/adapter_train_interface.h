#ifndef KORA_ADAPTER_TRAIN_INTERFACE_H_
#define KORA_ADAPTER_TRAIN_INTERFACE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace kora {

// What a caller sets training up with. The library reads only modelFile (for its
// log); all eight fields reach the training backend unchanged, in this order.
struct TrainSetupOptions {
  std::string modelFile;
  std::vector<std::string> stringList1;
  std::vector<std::string> stringList2;
  std::vector<std::string> stringList3;
  std::string stringParam1;
  std::string stringParam2;
  std::string stringParam3;
  std::string stringParam4;
};

// The abstract training adapter. The vendor training instances that the training
// wrapper library returns implement this very class, so the declaration order of
// the virtual operations and the passing of every parameter (by value or by
// reference to constant) are a contract at the level of the object layout: the
// destructor fills the first two slots, then come the operations below in order.
//
// Entry i of a data list and entry i of the matching shape list describe the same
// tensor: its elements as 32-bit floats and its dimensions. Every operation returns
// 0 for success or the backend's own failure code.
class AdapterTrainInterface {
 public:
  virtual ~AdapterTrainInterface() = default;
  virtual int KORAsetup(std::string modelFile, std::vector<std::string> stringList1,
                        std::vector<std::string> stringList2, std::vector<std::string> stringList3,
                        std::string stringParam1, std::string stringParam2,
                        std::string stringParam3, std::string stringParam4) = 0;
  virtual int KORAtune(std::vector<std::vector<float>> inputData,
                       std::vector<std::vector<float>> labelData, bool flag) = 0;
  virtual int KORAtune(std::vector<std::vector<float>> inputData,
                       std::vector<std::vector<float>> labelData,
                       std::vector<std::vector<int32_t>> inputShapes,
                       std::vector<std::vector<int32_t>> labelShapes, bool flag) = 0;
  virtual int KORAtrain(std::vector<std::vector<float>> inputData,
                        std::vector<std::vector<float>> labelData) = 0;
  virtual int KORAtrain(std::vector<std::vector<float>> inputData,
                        std::vector<std::vector<float>> labelData,
                        std::vector<std::vector<int32_t>> inputShapes,
                        std::vector<std::vector<int32_t>> labelShapes) = 0;
  virtual int KORAfinalize() = 0;
  virtual int KORAinference(const std::vector<std::vector<float>>& inputData) = 0;
  virtual int KORAinference(const std::vector<std::vector<float>>& inputData,
                            std::vector<std::vector<int32_t>> inputShapes) = 0;
  virtual int KORAtrainClose() = 0;
};

}  // namespace kora

extern "C" {
// The entry points the training wrapper library exports under these bare names.
typedef kora::AdapterTrainInterface* (*CreateTrainInstanceFn)();
typedef void (*DestroyTrainInstanceFn)(kora::AdapterTrainInterface* instance);
}

#endif  // KORA_ADAPTER_TRAIN_INTERFACE_H_
