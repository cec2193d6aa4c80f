#include "kora/kora_version_probes.h"

#include <cstdio>

#include "adapters/loader.h"
#include "common/log.h"

namespace {

namespace loader = kora::loader;

// How the wrapper libraries declare their information symbols.
using GpuInfoSymbol = std::string (*)(kora::VersionBuffer);
using DspInfoSymbol = const char* (*)(kora::VersionBuffer);
using BufferInfoSymbol = void (*)(char*);
using ModelInfoSymbol = void (*)(kora::VersionBuffer, char*);
using PlainGpuInfoSymbol = const char* (*)();

// What sets one probe's load, resolve and close apart from another's.
struct ProbeTarget {
  const char* probe;  // the name its error lines carry
  const char* library;
  const char* symbol;
  const char* symbolVerb;  // "load" or "find": "Cannot find symbol '...'"
  bool logsFailedClose;
};

constexpr ProbeTarget kGpuInfo{"KoraGetGPUInfo", "libkora_compute_wrapper.so", "GetGPUInfo", "load",
                               true};
constexpr ProbeTarget kVaduDspInfo{"KoraGetVaduDSPInfo", "libvadu_wrapper.so", "GetDSPInfo", "load",
                                   true};
constexpr ProbeTarget kOrloInfo{"KoraGetOrloInfo", "liborlo_wrapper.so", "GetORLOInfo", "find",
                                true};
constexpr ProbeTarget kZelInfo{"KoraGetZELInfo", "libzel_wrapper.so", "GetZelInfo", "find", false};
constexpr ProbeTarget kOrloModelVersion{"GetOrloModelVERSION", "liborlo_wrapper.so",
                                        "GetOrloModelVersion", "find", true};
constexpr ProbeTarget kZelModelInfo{"KoraGetZelModelInfo", "libzel_wrapper.so", "GetZelModelInfo",
                                    "find", true};

// The sequence every probe follows: open the library, resolve the symbol, let `ask`
// fill the result from the symbol's address while the library is open, close the
// library again. A missing library or symbol leaves the result empty.
template <typename Ask>
std::string Probe(const ProbeTarget& target, Ask ask) {
  std::string result;
  const loader::Opened opened = loader::Open(target.library, loader::kWrapperFlags);
  if (opened.error != nullptr) {
    kora::LogError("%s Failed to load %s(%s)\n", target.probe, target.library, opened.error);
    return result;
  }

  const loader::Resolved resolved = loader::Resolve(opened.handle, target.symbol);
  // A symbol may also resolve to a null address without an error text; calling it
  // would crash, so it counts as missing.
  if (resolved.error != nullptr || resolved.address == nullptr) {
    kora::LogError("%s Cannot %s symbol '%s'\n", loader::Text(resolved.error), target.symbolVerb,
                   target.symbol);
    loader::Close(opened.handle);
    return result;
  }

  ask(resolved.address, result);

  const loader::Closed closed = loader::Close(opened.handle);
  if (target.logsFailedClose && closed.result != 0) {
    kora::LogError("%s, dlclose fail with error log : %s", target.probe,
                   loader::Text(closed.error));
  }
  return result;
}

// The text up to its NUL; a null text leaves the result as it is.
void AssignText(std::string& result, const char* text) {
  if (text != nullptr) {
    result = text;
  }
}

// The fixed-buffer probes hand the symbol the result's own storage, 256 NULs long;
// the result keeps its length whatever the symbol wrote.
std::string BufferProbe(const ProbeTarget& target) {
  return Probe(target, [](void* symbol, std::string& result) {
    result.assign(kora::kInfoBufferSize, '\0');
    reinterpret_cast<BufferInfoSymbol>(symbol)(result.data());
  });
}

std::string ModelInfoProbe(const ProbeTarget& target, const kora::VersionBuffer& request) {
  return Probe(target, [&request](void* symbol, std::string& result) {
    result.assign(kora::kInfoBufferSize, '\0');
    reinterpret_cast<ModelInfoSymbol>(symbol)(request, result.data());
  });
}

}  // namespace

// Each symbol that takes the request record gets a copy of its own, made for the
// call and destroyed once the full expression of the call ends.

std::string KoraGetGPUInfo(kora::VersionBuffer request) {
  return Probe(kGpuInfo, [&request](void* symbol, std::string& result) {
    result = reinterpret_cast<GpuInfoSymbol>(symbol)(request);
  });
}

std::string KoraGetVaduDSPInfo(kora::VersionBuffer request) {
  return Probe(kVaduDspInfo, [&request](void* symbol, std::string& result) {
    // The text is copied before the record's copy goes: it may point into it.
    AssignText(result, reinterpret_cast<DspInfoSymbol>(symbol)(request));
    kora::LogInfo("VADU version string received: %s", result.c_str());
  });
}

std::string KoraGetVaduNPUInfo(kora::VersionBuffer request) { return KoraGetVaduDSPInfo(request); }

std::string KoraGetOrloInfo() { return BufferProbe(kOrloInfo); }

std::string KoraGetZELInfo() { return BufferProbe(kZelInfo); }

std::string GetOrloModelVERSION(kora::VersionBuffer request) {
  return ModelInfoProbe(kOrloModelVersion, request);
}

std::string KoraGetZelModelInfo(kora::VersionBuffer request) {
  return ModelInfoProbe(kZelModelInfo, request);
}

namespace kora {

std::vector<std::string> KoraGetGPUInfo() {
  std::vector<std::string> versions;
  void* handle = loader::OpenJudgedByHandle("libkora_compute_wrapper.so", loader::kLazyFlags);
  if (handle == nullptr) {
    return versions;
  }

  const loader::Resolved resolved = loader::Resolve(handle, "getGPUInfo");
  if (resolved.error != nullptr || resolved.address == nullptr) {
    std::printf("%s\n", loader::Text(resolved.error));
    std::fflush(stdout);
    loader::Close(handle);
    std::printf("GetGPUinfo3\n");
    std::fflush(stdout);
    return versions;
  }

  const char* text = reinterpret_cast<PlainGpuInfoSymbol>(resolved.address)();
  if (text != nullptr) {
    versions.emplace_back(text);  // copied while the library is still open
  }
  loader::Close(handle);
  if (text == nullptr) {
    std::printf("getting NULL\n");
    std::fflush(stdout);
  }
  return versions;
}

}  // namespace kora
