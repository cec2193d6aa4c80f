#ifndef KORA_SRC_INFO_KORA_INFO_IMPL_H_
#define KORA_SRC_INFO_KORA_INFO_IMPL_H_

#include <string>
#include <vector>

#include "kora/kora_export.h"
#include "kora/kora_info.h"

namespace kora {

// The information object. It holds no state: every question is answered by the
// version probes, which load the backend's wrapper library and unload it again.
class KORA_EXPORT KoraInfoImpl : public KoraInfo {
 public:
  // The seven entries of GetGPUKoraVersions, GetOrloNPUKoraVersions,
  // GetZELDSPKoraVersions, GetVaduKoraVersions(DSP) and GetVaduKoraVersions(NPU),
  // in this order; an entry whose probe failed keeps its empty text.
  std::vector<KoraVersionInfo> GetAllSupportedKoraVersions() override;
  // The probe of the pair, asked with a request record of value 32 and empty text;
  // "NOT SUPPORTED" for a pair that no backend serves.
  std::string GetKoraVersion(ComputeUnit unit, ModelType type) override;
  // As GetKoraVersion, with the caller's record; (NPU, ORLO) and (DSP, ZEL) ask the
  // model-information symbols instead.
  std::string GetKoraBufferVersion(ComputeUnit unit, ModelType type,
                                   VersionBuffer request) override;
  ~KoraInfoImpl() override = default;
};

}  // namespace kora

#endif  // KORA_SRC_INFO_KORA_INFO_IMPL_H_
