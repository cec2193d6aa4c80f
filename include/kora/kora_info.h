#ifndef KORA_KORA_INFO_H_
#define KORA_KORA_INFO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "kora/kora_export.h"
#include "kora/kora_types.h"

namespace kora {

// Request record of a version query. The library never reads its fields: it copies
// the record and hands it on by value to the backend wrapper libraries, which are
// built against the same declaration, so its field order and widths are part of the
// contract with them.
struct VersionBuffer {
  int32_t value = 0;
  std::string text;
  uint32_t extra1 = 0;
  uint32_t extra2 = 0;
  uint32_t extra3 = 0;
};

// One entry of a version list. `version` is the backend's answer, empty when its
// wrapper library or information symbol is missing, "NOT SUPPORTED" for a pair that
// no backend serves.
struct KoraVersionInfo {
  ComputeUnit computeUnit;
  ModelType modelType;
  std::string version;
};

// The information object: which backend, in which version, serves a pair of
// compute unit and model type. Callers outside the library use it through its
// table of virtual operations, whose order is part of the exported interface: the
// three operations first, then the destructor.
class KORA_EXPORT KoraInfo {
 public:
  virtual std::vector<KoraVersionInfo> GetAllSupportedKoraVersions() = 0;
  virtual std::string GetKoraVersion(ComputeUnit unit, ModelType type) = 0;
  virtual std::string GetKoraBufferVersion(ComputeUnit unit, ModelType type,
                                           VersionBuffer request) = 0;
  virtual ~KoraInfo() = default;
};

// The answer for a pair of compute unit and model type that no backend serves.
inline constexpr char kNotSupported[] = "NOT SUPPORTED";

// List builders. The two that ask an information object create a temporary one with
// CreateKoraInfo (which logs its creation line) and destroy it again.
KORA_EXPORT std::vector<KoraVersionInfo> GetGPUKoraVersions();
KORA_EXPORT std::vector<KoraVersionInfo> GetVaduKoraVersions(ComputeUnit unit);
KORA_EXPORT KoraVersionInfo GetOrloNPUKoraVersions();
KORA_EXPORT KoraVersionInfo GetZELDSPKoraVersions();

}  // namespace kora

extern "C" {

// Creates an information object; the caller owns it until DestroyKoraInfo.
KORA_EXPORT kora::KoraInfo* CreateKoraInfo();

// Deletes an object made by CreateKoraInfo; 1 for a null object, else 0.
KORA_EXPORT int DestroyKoraInfo(kora::KoraInfo* info);

typedef kora::KoraInfo* (*CreateKoraInfoFn)();
typedef int (*DestroyKoraInfoFn)(kora::KoraInfo*);
}

#endif  // KORA_KORA_INFO_H_
