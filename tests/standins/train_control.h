#ifndef KORA_TESTS_STANDINS_TRAIN_CONTROL_H_
#define KORA_TESTS_STANDINS_TRAIN_CONTROL_H_

// Shared state between the tests and the stand-in training wrapper library, kept in
// the stand-in control library like the backend stand-ins' state. The training
// library is never unloaded once loaded, so a test scripts it only through this
// state, never by swapping the installed file.

#include <cstdint>
#include <string>
#include <vector>

#include "kora/adapter_train_interface.h"

namespace kora_test::standin {

inline constexpr char kTrainLibrary[] = "libkora_train_wrapper.so";

// What the stand-in training library answers. Read at each call, so a test may
// change it between calls.
struct TrainScript {
  bool nullInstance = false;  // createTrainInstance returns null
  int setupResult = 0;
  int tuneResult = 0;
  int trainResult = 0;
  int finalizeResult = 0;
  int inferenceResult = 0;
  int closeResult = 0;
};

// The tensors of the last KORAtune, KORAtrain or KORAinference, as received.
struct TrainPass {
  bool withShapes = false;  // the form with shape lists was called
  std::vector<std::vector<float>> inputData;
  std::vector<std::vector<float>> labelData;
  std::vector<std::vector<int32_t>> inputShapes;
  std::vector<std::vector<int32_t>> labelShapes;
  bool flag = false;  // KORAtune only
};

// What the stand-in training library received.
struct TrainRecord {
  int instancesCreated = 0;
  int instancesDestroyed = 0;
  const kora::AdapterTrainInterface* lastCreated = nullptr;
  const kora::AdapterTrainInterface* lastDestroyed = nullptr;

  // The eight set-up parameters of the last KORAsetup, in parameter order.
  kora::TrainSetupOptions lastSetup;

  TrainPass lastPass;
  // The data list KORAinference received by reference: the caller's own object.
  const std::vector<std::vector<float>>* lastInferenceList = nullptr;
};

TrainScript& TrainScriptOf();
TrainRecord& TrainRecordOf();

// Forgets the training script and record.
void ResetTrain();

// The implementation of the stand-in training library, one instance per
// createTrainInstance. Every call is traced in Calls() as "<library> <operation>",
// the forms with shape lists as "KORAtune(shapes)", "KORAtrain(shapes)" and
// "KORAinference(shapes)".
kora::AdapterTrainInterface* NewTrainInstance();
void DeleteTrainInstance(kora::AdapterTrainInterface* instance);

}  // namespace kora_test::standin

#endif  // KORA_TESTS_STANDINS_TRAIN_CONTROL_H_
