#include "info/kora_info_impl.h"

#include <memory>

#include "kora/kora_version_probes.h"

namespace kora {
namespace {

// The dispatch table shared by GetKoraVersion and GetKoraBufferVersion. Every pair
// not listed, values outside the enumerations included, loads nothing.
std::string Answer(ComputeUnit unit, ModelType type, const VersionBuffer& request,
                   bool modelInformation) {
  switch (unit) {
    case ComputeUnit::GPU:
      // The request does not carry the model type: each of the three asks the same.
      if (type == ModelType::CAFFE || type == ModelType::TENSORFLOW ||
          type == ModelType::TENSORFLOWLITE) {
        return ::KoraGetGPUInfo(request);
      }
      break;
    case ComputeUnit::DSP:
      if (type == ModelType::VADU) {
        return KoraGetVaduDSPInfo(request);
      }
      if (type == ModelType::ZEL) {
        return modelInformation ? KoraGetZelModelInfo(request) : KoraGetZELInfo();
      }
      break;
    case ComputeUnit::NPU:
      if (type == ModelType::VADU) {
        return KoraGetVaduNPUInfo(request);
      }
      if (type == ModelType::ORLO) {
        return modelInformation ? GetOrloModelVERSION(request) : KoraGetOrloInfo();
      }
      break;
    default:
      break;
  }
  return kNotSupported;
}

struct InfoDeleter {
  void operator()(KoraInfo* info) const { DestroyKoraInfo(info); }
};

// A temporary information object, made and given back as a caller would.
std::unique_ptr<KoraInfo, InfoDeleter> TemporaryInfo() {
  return std::unique_ptr<KoraInfo, InfoDeleter>(CreateKoraInfo());
}

}  // namespace

std::vector<KoraVersionInfo> KoraInfoImpl::GetAllSupportedKoraVersions() {
  std::vector<KoraVersionInfo> versions = GetGPUKoraVersions();
  versions.push_back(GetOrloNPUKoraVersions());
  versions.push_back(GetZELDSPKoraVersions());
  for (ComputeUnit unit : {ComputeUnit::DSP, ComputeUnit::NPU}) {
    std::vector<KoraVersionInfo> vadu = GetVaduKoraVersions(unit);
    versions.insert(versions.end(), vadu.begin(), vadu.end());
  }
  return versions;
}

std::string KoraInfoImpl::GetKoraVersion(ComputeUnit unit, ModelType type) {
  VersionBuffer plain;
  plain.value = 32;
  return Answer(unit, type, plain, false);
}

std::string KoraInfoImpl::GetKoraBufferVersion(ComputeUnit unit, ModelType type,
                                               VersionBuffer request) {
  return Answer(unit, type, request, true);
}

std::vector<KoraVersionInfo> GetGPUKoraVersions() {
  const auto info = TemporaryInfo();
  std::vector<KoraVersionInfo> versions;
  for (ModelType type : {ModelType::CAFFE, ModelType::TENSORFLOW, ModelType::TENSORFLOWLITE}) {
    versions.push_back({ComputeUnit::GPU, type, info->GetKoraVersion(ComputeUnit::GPU, type)});
  }
  return versions;
}

std::vector<KoraVersionInfo> GetVaduKoraVersions(ComputeUnit unit) {
  const auto info = TemporaryInfo();
  return {{unit, ModelType::VADU, info->GetKoraVersion(unit, ModelType::VADU)}};
}

KoraVersionInfo GetOrloNPUKoraVersions() {
  return {ComputeUnit::NPU, ModelType::ORLO, KoraGetOrloInfo()};
}

KoraVersionInfo GetZELDSPKoraVersions() {
  return {ComputeUnit::DSP, ModelType::ZEL, KoraGetZELInfo()};
}

}  // namespace kora
