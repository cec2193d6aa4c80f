#ifndef KORA_KORA_VERSION_PROBES_H_
#define KORA_KORA_VERSION_PROBES_H_

// The version probes: each loads one backend wrapper library by its bare name,
// resolves one information symbol, calls it, copies what it yields and closes the
// library again within the call. Nothing is cached. A probe returns the empty
// string when the library or the symbol is missing (with an error line in the log).
// The fixed-buffer probes (KoraGetOrloInfo, KoraGetZELInfo, GetOrloModelVERSION,
// KoraGetZelModelInfo) otherwise return exactly 256 characters: the buffer as the
// symbol left it, NUL padding included.
//
// They stand outside any namespace and are exported under their names with their
// parameter types.

#include <string>
#include <vector>

#include "kora/kora_export.h"
#include "kora/kora_info.h"

// libkora_compute_wrapper.so, "GetGPUInfo": the string it returns.
KORA_EXPORT std::string KoraGetGPUInfo(kora::VersionBuffer request);
// libvadu_wrapper.so, "GetDSPInfo": a copy of the text it points to.
KORA_EXPORT std::string KoraGetVaduDSPInfo(kora::VersionBuffer request);
// Asks KoraGetVaduDSPInfo; opens nothing itself.
KORA_EXPORT std::string KoraGetVaduNPUInfo(kora::VersionBuffer request);
// liborlo_wrapper.so, "GetORLOInfo": the 256-byte buffer.
KORA_EXPORT std::string KoraGetOrloInfo();
// libzel_wrapper.so, "GetZelInfo": the 256-byte buffer. A failed close is not logged.
KORA_EXPORT std::string KoraGetZELInfo();
// liborlo_wrapper.so, "GetOrloModelVersion": the 256-byte buffer.
KORA_EXPORT std::string GetOrloModelVERSION(kora::VersionBuffer request);
// libzel_wrapper.so, "GetZelModelInfo": the 256-byte buffer.
KORA_EXPORT std::string KoraGetZelModelInfo(kora::VersionBuffer request);

namespace kora {

// The plain GPU query: "getGPUInfo" of libkora_compute_wrapper.so, opened with lazy
// binding. No element or one. Reports on standard output, never to the log.
KORA_EXPORT std::vector<std::string> KoraGetGPUInfo();

// Size of the buffer the fixed-buffer symbols write into, terminating NUL included.
inline constexpr size_t kInfoBufferSize = 256;

}  // namespace kora

#endif  // KORA_KORA_VERSION_PROBES_H_
