#ifndef KORA_TESTS_TRAIN_TRAIN_FIXTURE_H_
#define KORA_TESTS_TRAIN_TRAIN_FIXTURE_H_

#include <string>
#include <vector>

#include "kora_test.h"
#include "train_control.h"

namespace kora_test {

using FloatLists = std::vector<std::vector<float>>;
using ShapeLists = std::vector<std::vector<int32_t>>;

// KoraTest with the stand-in training library's script and record fresh as well.
class TrainTest : public KoraTest {
 protected:
  TrainTest() { standin::ResetTrain(); }

  static standin::TrainScript& script() { return standin::TrainScriptOf(); }
  static standin::TrainRecord& record() { return standin::TrainRecordOf(); }
  // An entry of standin::Calls() made by the training library.
  static std::string Call(const std::string& operation) {
    return std::string(standin::kTrainLibrary) + " " + operation;
  }
  static bool TrainLibraryLoaded() { return TestDevice::IsLoaded(standin::kTrainLibrary); }
};

}  // namespace kora_test

#endif  // KORA_TESTS_TRAIN_TRAIN_FIXTURE_H_
