#include "info_control.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "standin_control.h"

namespace kora_test::standin::info {
namespace {

struct State {
  std::map<std::string, InfoScript> scripts;
  std::vector<InfoCall> received;
};

State& Global() {
  static State* state = new State();  // never destroyed: stand-ins may outlive main
  return *state;
}

// Gives back one reference to the library: the one taken here balances itself, the
// second close takes the caller's.
void DropCallersReference(const char* library) {
  void* self = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (self == nullptr) {
    return;
  }
  dlclose(self);
  dlclose(self);
}

// Looks the symbol up through the main program's handle, which searches the global
// scope. (A lookup through RTLD_DEFAULT would tie the library to this one and keep
// it loaded after its caller's close.)
bool InGlobalScope(const char* symbol) {
  void* global = dlopen(nullptr, RTLD_NOW);
  const bool found = dlsym(global, symbol) != nullptr;
  dlclose(global);
  return found;
}

InfoCall& RecordCall(const char* library, const char* symbol, const kora::VersionBuffer* request) {
  Calls().push_back(std::string(library) + " " + symbol);
  InfoCall call;
  call.library = library;
  call.symbol = symbol;
  if (request != nullptr) {
    call.request = *request;
  }
  call.globallyVisible = InGlobalScope(symbol);
  Global().received.push_back(std::move(call));
  return Global().received.back();
}

std::string ScriptedText(const char* library, const char* symbol) {
  const InfoScript& script = Script(symbol);
  return script.text ? *script.text : std::string(library) + " " + symbol;
}

}  // namespace

InfoScript& Script(const std::string& symbol) { return Global().scripts[symbol]; }
std::vector<InfoCall>& Received() { return Global().received; }

void Reset() {
  Global().scripts.clear();
  Global().received.clear();
}

std::optional<std::string> Answer(const char* library, const char* symbol,
                                  const kora::VersionBuffer* request) {
  RecordCall(library, symbol, request);
  const InfoScript& script = Script(symbol);
  std::optional<std::string> answer;
  if (!script.nullText) {
    answer = ScriptedText(library, symbol);
  }
  if (script.dropCallersReference) {
    DropCallersReference(library);
  }
  return answer;
}

void AnswerInBuffer(const char* library, const char* symbol, const kora::VersionBuffer* request,
                    char* buffer) {
  InfoCall& call = RecordCall(library, symbol, request);
  call.bufferArrivedZeroed =
      std::all_of(buffer, buffer + kBufferSize, [](char c) { return c == '\0'; });
  const InfoScript& script = Script(symbol);
  if (!script.writesNothing) {
    const std::string text = ScriptedText(library, symbol);
    const size_t length = std::min(text.size(), kBufferSize - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
  }
  if (script.dropCallersReference) {
    DropCallersReference(library);
  }
}

}  // namespace kora_test::standin::info
