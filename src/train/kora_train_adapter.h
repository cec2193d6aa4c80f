#ifndef KORA_SRC_TRAIN_KORA_TRAIN_ADAPTER_H_
#define KORA_SRC_TRAIN_KORA_TRAIN_ADAPTER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "kora/adapter_train_interface.h"
#include "kora/kora_dl_interface.h"

namespace kora {

// The training adapter: KORAsetup loads the training wrapper library, creates the
// vendor training instance and sets it up; every other operation is forwarded to
// that instance in the same form, and KORAtrainClose gives it back. Without a
// vendor instance every operation answers 0 and calls nothing. Logs nothing.
class KoraTrainAdapter final : public AdapterTrainInterface {
 public:
  KoraTrainAdapter() = default;
  KoraTrainAdapter(const KoraTrainAdapter&) = delete;
  KoraTrainAdapter& operator=(const KoraTrainAdapter&) = delete;
  // Releases nothing: the owner closes the adapter successfully before deleting it.
  ~KoraTrainAdapter() override = default;

  int KORAsetup(std::string modelFile, std::vector<std::string> stringList1,
                std::vector<std::string> stringList2, std::vector<std::string> stringList3,
                std::string stringParam1, std::string stringParam2, std::string stringParam3,
                std::string stringParam4) override;
  int KORAtune(std::vector<std::vector<float>> inputData, std::vector<std::vector<float>> labelData,
               bool flag) override;
  int KORAtune(std::vector<std::vector<float>> inputData, std::vector<std::vector<float>> labelData,
               std::vector<std::vector<int32_t>> inputShapes,
               std::vector<std::vector<int32_t>> labelShapes, bool flag) override;
  int KORAtrain(std::vector<std::vector<float>> inputData,
                std::vector<std::vector<float>> labelData) override;
  int KORAtrain(std::vector<std::vector<float>> inputData,
                std::vector<std::vector<float>> labelData,
                std::vector<std::vector<int32_t>> inputShapes,
                std::vector<std::vector<int32_t>> labelShapes) override;
  int KORAfinalize() override;
  int KORAinference(const std::vector<std::vector<float>>& inputData) override;
  int KORAinference(const std::vector<std::vector<float>>& inputData,
                    std::vector<std::vector<int32_t>> inputShapes) override;
  int KORAtrainClose() override;

 private:
  // Owned by the training wrapper library: given back through destroyTrainInstance,
  // never deleted here.
  AdapterTrainInterface* vendorInstance = nullptr;
  // Only the training half is used.
  KoraDlInterface dlInterface{};
};

}  // namespace kora

#endif  // KORA_SRC_TRAIN_KORA_TRAIN_ADAPTER_H_
