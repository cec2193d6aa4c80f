// A stand-in backend wrapper library, built once per library name and variant. It
// answers the wrapper library contract: createInstance and destroyInstance under
// their bare names, and an instance implementing kora::AdapterInterface whose
// behaviour the test scripts through the stand-in control library.

#include "standin_control.h"

#ifndef KORA_STANDIN_LIBRARY
#error "KORA_STANDIN_LIBRARY names the library this stand-in is built as"
#endif

#define KORA_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef KORA_STANDIN_WITHOUT_CREATE
KORA_STANDIN_EXPORT kora::AdapterInterface* createInstance() {
  return kora_test::standin::NewBackendInstance(KORA_STANDIN_LIBRARY);
}
#endif

#ifndef KORA_STANDIN_WITHOUT_DESTROY
KORA_STANDIN_EXPORT void destroyInstance(kora::AdapterInterface* instance) {
  kora_test::standin::DeleteBackendInstance(KORA_STANDIN_LIBRARY, instance);
}
#endif
