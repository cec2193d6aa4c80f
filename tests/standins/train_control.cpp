#include "train_control.h"

#include <set>
#include <utility>

#include "standin_control.h"

namespace kora_test::standin {
namespace {

struct TrainState {
  TrainScript script;
  TrainRecord record;
  // Every instance made and not yet destroyed, kept across ResetTrain: the library
  // under test abandons some by design (with the adapter a second set-up replaces, or
  // one whose close failed), and the stand-in keeps them for the rest of the process.
  std::set<kora::AdapterTrainInterface*> liveInstances;
};

TrainState& Global() {
  static TrainState* state = new TrainState();  // never destroyed: the library outlives main
  return *state;
}

int Traced(const char* operation, int result) {
  Calls().push_back(std::string(kTrainLibrary) + " " + operation);
  return result;
}

class TrainInstance final : public kora::AdapterTrainInterface {
 public:
  int KORAsetup(std::string modelFile, std::vector<std::string> stringList1,
                std::vector<std::string> stringList2, std::vector<std::string> stringList3,
                std::string stringParam1, std::string stringParam2, std::string stringParam3,
                std::string stringParam4) override {
    TrainRecordOf().lastSetup = {std::move(modelFile),    std::move(stringList1),
                                 std::move(stringList2),  std::move(stringList3),
                                 std::move(stringParam1), std::move(stringParam2),
                                 std::move(stringParam3), std::move(stringParam4)};
    return Traced("KORAsetup", TrainScriptOf().setupResult);
  }

  int KORAtune(std::vector<std::vector<float>> inputData, std::vector<std::vector<float>> labelData,
               bool flag) override {
    Keep(false, std::move(inputData), std::move(labelData), {}, {}, flag);
    return Traced("KORAtune", TrainScriptOf().tuneResult);
  }
  int KORAtune(std::vector<std::vector<float>> inputData, std::vector<std::vector<float>> labelData,
               std::vector<std::vector<int32_t>> inputShapes,
               std::vector<std::vector<int32_t>> labelShapes, bool flag) override {
    Keep(true, std::move(inputData), std::move(labelData), std::move(inputShapes),
         std::move(labelShapes), flag);
    return Traced("KORAtune(shapes)", TrainScriptOf().tuneResult);
  }

  int KORAtrain(std::vector<std::vector<float>> inputData,
                std::vector<std::vector<float>> labelData) override {
    Keep(false, std::move(inputData), std::move(labelData), {}, {}, false);
    return Traced("KORAtrain", TrainScriptOf().trainResult);
  }
  int KORAtrain(std::vector<std::vector<float>> inputData,
                std::vector<std::vector<float>> labelData,
                std::vector<std::vector<int32_t>> inputShapes,
                std::vector<std::vector<int32_t>> labelShapes) override {
    Keep(true, std::move(inputData), std::move(labelData), std::move(inputShapes),
         std::move(labelShapes), false);
    return Traced("KORAtrain(shapes)", TrainScriptOf().trainResult);
  }

  int KORAfinalize() override { return Traced("KORAfinalize", TrainScriptOf().finalizeResult); }

  int KORAinference(const std::vector<std::vector<float>>& inputData) override {
    Keep(false, inputData, {}, {}, {}, false);
    TrainRecordOf().lastInferenceList = &inputData;
    return Traced("KORAinference", TrainScriptOf().inferenceResult);
  }
  int KORAinference(const std::vector<std::vector<float>>& inputData,
                    std::vector<std::vector<int32_t>> inputShapes) override {
    Keep(true, inputData, {}, std::move(inputShapes), {}, false);
    TrainRecordOf().lastInferenceList = &inputData;
    return Traced("KORAinference(shapes)", TrainScriptOf().inferenceResult);
  }

  int KORAtrainClose() override { return Traced("KORAtrainClose", TrainScriptOf().closeResult); }

 private:
  static void Keep(bool withShapes, std::vector<std::vector<float>> inputData,
                   std::vector<std::vector<float>> labelData,
                   std::vector<std::vector<int32_t>> inputShapes,
                   std::vector<std::vector<int32_t>> labelShapes, bool flag) {
    TrainRecordOf().lastPass = {withShapes,
                                std::move(inputData),
                                std::move(labelData),
                                std::move(inputShapes),
                                std::move(labelShapes),
                                flag};
  }
};

}  // namespace

TrainScript& TrainScriptOf() { return Global().script; }
TrainRecord& TrainRecordOf() { return Global().record; }

void ResetTrain() {
  Global().script = TrainScript{};
  Global().record = TrainRecord{};
}

kora::AdapterTrainInterface* NewTrainInstance() {
  Traced("createTrainInstance", 0);
  if (TrainScriptOf().nullInstance) {
    return nullptr;
  }
  auto* instance = new TrainInstance();
  Global().liveInstances.insert(instance);
  TrainRecord& record = TrainRecordOf();
  ++record.instancesCreated;
  record.lastCreated = instance;
  return instance;
}

void DeleteTrainInstance(kora::AdapterTrainInterface* instance) {
  Traced("destroyTrainInstance", 0);
  TrainRecord& record = TrainRecordOf();
  ++record.instancesDestroyed;
  record.lastDestroyed = instance;
  Global().liveInstances.erase(instance);
  delete instance;
}

}  // namespace kora_test::standin
