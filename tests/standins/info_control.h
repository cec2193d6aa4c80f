#ifndef KORA_TESTS_STANDINS_INFO_CONTROL_H_
#define KORA_TESTS_STANDINS_INFO_CONTROL_H_

// Scripts and records of the information symbols of the stand-in backend wrapper
// libraries ("GetGPUInfo" and "getGPUInfo" of libkora_compute_wrapper.so,
// "GetDSPInfo" of libvadu_wrapper.so, "GetORLOInfo" and "GetOrloModelVersion" of
// liborlo_wrapper.so, "GetZelInfo" and "GetZelModelInfo" of libzel_wrapper.so).
// Part of the stand-in control library, so the tests and the stand-ins share it.
// Each call is also traced in kora_test::standin::Calls() as "<library> <symbol>".

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kora/kora_info.h"

namespace kora_test::standin::info {

// Size of the buffer of the fixed-buffer symbols, terminating NUL included.
inline constexpr size_t kBufferSize = 256;
// The longest text that GetDSPInfo and getGPUInfo answer with; they keep it in the
// stand-in library's own storage, which goes away when the library is unloaded.
inline constexpr size_t kMaxPointedText = 4095;

// What one information symbol answers, by symbol name. Read at each call.
struct InfoScript {
  // The answer. Unset: "<library> <symbol>", for example
  // "liborlo_wrapper.so GetORLOInfo". A fixed-buffer symbol writes it with its NUL
  // and cuts it to 255 characters, so it never writes more than 256 bytes.
  std::optional<std::string> text;
  // GetDSPInfo and getGPUInfo: answer with a null text.
  bool nullText = false;
  // Fixed-buffer symbols: leave the buffer as it came.
  bool writesNothing = false;
  // During the call, give back the reference that the caller's open of the library
  // took, so that the caller's close fails with the loader's own error. Only for a
  // library the process loaded at start-up, which stays mapped without it: any
  // other library would be unloaded under the running symbol.
  bool dropCallersReference = false;
};

// One call of an information symbol, as the symbol saw it.
struct InfoCall {
  std::string library;
  std::string symbol;
  // A copy of the request record the symbol received, for those that take one.
  std::optional<kora::VersionBuffer> request;
  // Fixed-buffer symbols: whether the buffer held 256 NULs on entry.
  bool bufferArrivedZeroed = false;
  // Whether the symbol could be found in the process's global scope during the
  // call, that is whether its library was opened with global visibility.
  bool globallyVisible = false;
};

InfoScript& Script(const std::string& symbol);
// Every call, in order.
std::vector<InfoCall>& Received();
// Forgets the scripts and the calls; kora_test::standin::Reset() calls it.
void Reset();

// The stand-in symbols' side. Each records the call and returns the text to answer
// with, or nothing for a null text.
std::optional<std::string> Answer(const char* library, const char* symbol,
                                  const kora::VersionBuffer* request);
// Records the call and writes the answer into the 256-byte buffer.
void AnswerInBuffer(const char* library, const char* symbol, const kora::VersionBuffer* request,
                    char* buffer);

}  // namespace kora_test::standin::info

#endif  // KORA_TESTS_STANDINS_INFO_CONTROL_H_
