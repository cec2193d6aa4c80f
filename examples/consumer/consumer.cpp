// Calls into the installed library through its public headers and checks what comes
// back, so that a package, a link or a load that is broken fails here. Exits 0 when
// every check holds.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kora/kora_options.h"
#include "kora/kora_session.h"
#include "kora_sdk/kora_sdk.h"
#include "kora_sdk/kora_sdk_json.h"
#include "kora_sdk/kora_wrapper_session.h"

namespace {

int failures = 0;

void Check(bool holds, const char* what) {
  std::printf("%s %s\n", holds ? "ok    " : "FAILED", what);
  if (!holds) {
    ++failures;
  }
}

}  // namespace

int main() {
  Check(kora_sdk::GetKoraSDKVersionCode() == "2.0", "GetKoraSDKVersionCode() is \"2.0\"");

  kora::KoraSession* session = CreateKoraSession();
  Check(session != nullptr, "CreateKoraSession() gives a session");
  Check(DestroyKoraSession(session) == 0, "DestroyKoraSession(session) is 0");
  Check(DestroyKoraSession(nullptr) == 1, "DestroyKoraSession(nullptr) is 1");

  kora_sdk::KoraSessionInterface* sdkSession = nullptr;
  Check(kora_sdk::CreateKoraSession(&sdkSession) == 0 && sdkSession != nullptr,
        "kora_sdk::CreateKoraSession gives a session");
  Check(kora_sdk::DestroyKoraSession(sdkSession) == 0, "kora_sdk::DestroyKoraSession is 0");

  // A JSON value made here and read by the library: both sides agree on nlohmann::json.
  std::string document = R"({"input_names": ["image"], "output_names": ["scores", "boxes"]})";
  nlohmann::json json;
  kora::KoraOptionsV2 options;
  Check(kora_sdk::sdkv2::parseJsonObject(document, json) == 0, "parseJsonObject reads the text");
  Check(kora_sdk::sdkv2::setOptions_inputOutputNames(json, options) == 0 &&
            options.inputNames == std::vector<std::string>{"image"} &&
            options.outputNames == std::vector<std::string>{"scores", "boxes"},
        "setOptions_inputOutputNames fills the names");

  return failures == 0 ? 0 : 1;
}
