#ifndef KORA_TESTS_INFO_PROBE_CASES_H_
#define KORA_TESTS_INFO_PROBE_CASES_H_

// The seven version probes as the tests drive them, and the loader texts their lines
// carry.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "kora/kora_info.h"
#include "kora/kora_version_probes.h"

namespace kora_test {

struct ProbeCase {
  const char* name;
  std::string (*probe)(const kora::VersionBuffer& request);
  const char* reportedAs;  // the name in the probe's lines
  const char* library;
  const char* symbol;
  const char* symbolMessage;  // what follows the loader's text in the symbol line
  bool fixedBuffer;
  bool takesRequest;
  bool logsFailedClose;
  bool logsReceivedLine;  // "VADU version string received: %s"
};

inline void PrintTo(const ProbeCase& probe, std::ostream* os) { *os << probe.name; }

inline const ProbeCase kProbes[] = {
    {"KoraGetGPUInfo", [](const kora::VersionBuffer& r) { return ::KoraGetGPUInfo(r); },
     "KoraGetGPUInfo", "libkora_compute_wrapper.so", "GetGPUInfo",
     " Cannot load symbol 'GetGPUInfo'\n", false, true, true, false},
    {"KoraGetVaduDSPInfo", [](const kora::VersionBuffer& r) { return ::KoraGetVaduDSPInfo(r); },
     "KoraGetVaduDSPInfo", "libvadu_wrapper.so", "GetDSPInfo", " Cannot load symbol 'GetDSPInfo'\n",
     false, true, true, true},
    {"KoraGetVaduNPUInfo", [](const kora::VersionBuffer& r) { return ::KoraGetVaduNPUInfo(r); },
     "KoraGetVaduDSPInfo", "libvadu_wrapper.so", "GetDSPInfo", " Cannot load symbol 'GetDSPInfo'\n",
     false, true, true, true},
    {"KoraGetOrloInfo", [](const kora::VersionBuffer&) { return ::KoraGetOrloInfo(); },
     "KoraGetOrloInfo", "liborlo_wrapper.so", "GetORLOInfo", " Cannot find symbol 'GetORLOInfo'\n",
     true, false, true, false},
    {"KoraGetZELInfo", [](const kora::VersionBuffer&) { return ::KoraGetZELInfo(); },
     "KoraGetZELInfo", "libzel_wrapper.so", "GetZelInfo", " Cannot find symbol 'GetZelInfo'\n",
     true, false, false, false},
    {"GetOrloModelVERSION", [](const kora::VersionBuffer& r) { return ::GetOrloModelVERSION(r); },
     "GetOrloModelVERSION", "liborlo_wrapper.so", "GetOrloModelVersion",
     " Cannot find symbol 'GetOrloModelVersion'\n", true, true, true, false},
    {"KoraGetZelModelInfo", [](const kora::VersionBuffer& r) { return ::KoraGetZelModelInfo(r); },
     "KoraGetZelModelInfo", "libzel_wrapper.so", "GetZelModelInfo",
     " Cannot find symbol 'GetZelModelInfo'\n", true, true, true, false},
};

inline std::string ProbeName(const ::testing::TestParamInfo<ProbeCase>& info) {
  return info.param.name;
}

// A fixed-buffer answer: the text, then NULs up to 256 characters.
inline std::string Padded(const std::string& text) {
  std::string buffer(kora::kInfoBufferSize, '\0');
  buffer.replace(0, text.size(), text);
  return buffer;
}

// What the loader says when the library cannot be opened as the probes open it.
std::string LoadErrorText(const std::string& library);
// What the loader says when the library lacks the symbol; empty when it finds one.
std::string SymbolErrorText(const std::string& library, const std::string& symbol);

}  // namespace kora_test

#endif  // KORA_TESTS_INFO_PROBE_CASES_H_
