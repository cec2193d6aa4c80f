#include "common/log.h"
#include "info/kora_info_impl.h"
#include "kora/kora_info.h"

extern "C" {

kora::KoraInfo* CreateKoraInfo() {
  kora::KoraInfo* info = new kora::KoraInfoImpl();
  kora::LogInfo("%s Create called on KoraInfo\n", "CreateKoraInfo");
  return info;
}

int DestroyKoraInfo(kora::KoraInfo* info) {
  if (info == nullptr) {
    return 1;
  }
  delete info;
  return 0;
}

}  // extern "C"
