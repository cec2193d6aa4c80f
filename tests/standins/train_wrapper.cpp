// The stand-in training wrapper library, built once per variant. It answers the
// training wrapper library contract: createTrainInstance and destroyTrainInstance
// under their bare names, and an instance implementing kora::AdapterTrainInterface
// whose behaviour the test scripts through the stand-in control library.

#include <type_traits>

#include "train_control.h"

#define KORA_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef KORA_STANDIN_WITHOUT_CREATE
// The entry points have exactly the types the library calls them through.
KORA_STANDIN_EXPORT kora::AdapterTrainInterface* createTrainInstance() {
  return kora_test::standin::NewTrainInstance();
}
static_assert(std::is_same_v<decltype(&createTrainInstance), CreateTrainInstanceFn>);
#endif

#ifndef KORA_STANDIN_WITHOUT_DESTROY
KORA_STANDIN_EXPORT void destroyTrainInstance(kora::AdapterTrainInterface* instance) {
  kora_test::standin::DeleteTrainInstance(instance);
}
static_assert(std::is_same_v<decltype(&destroyTrainInstance), DestroyTrainInstanceFn>);
#endif
