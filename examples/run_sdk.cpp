// Runs a model through the SDK facade, from objects: describe the model, settle the
// execution options for the device, create a wrapper session, open it, execute,
// close and destroy it. The library logs every step to the Android log (on a host
// build, standard error).
//
// Usage: run_sdk <model file>
// The device folder must hold this library and the TensorFlow Lite wrapper library
// in its vendor library folder; run it through scripts/example.sh, which prepares
// one in the build tree.

#include <cstdio>
#include <vector>

#include "kora_sdk/execution_options.h"
#include "kora_sdk/kora_data.h"
#include "kora_sdk/kora_model.h"
#include "kora_sdk/kora_sdk.h"
#include "kora_sdk/kora_session_interface.h"

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);  // keep our lines in order with the log on stderr
  if (argc < 2) {
    fprintf(stderr, "usage: %s <model file>\n", argv[0]);
    return 2;
  }
  printf("SDK %s, version code %s\n", kora_sdk::GetKoraSDKVersionName().c_str(),
         kora_sdk::GetKoraSDKVersionCode().c_str());

  // Describing the model also chooses and opens the platform library.
  kora_sdk::KoraModel model;
  int rc = kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::TENSORFLOWLITE, {"input"},
                                       {"MobilenetV2/Predictions/Reshape_1"}, argv[1], "", model);
  printf("KoraModel::Create: %d\n", rc);
  if (rc != 0) {
    return 1;
  }

  kora_sdk::ExecutionOptions options;
  options.SetCpuThreadCount(4);
  rc = kora_sdk::ExecutionOptions::Create(kora_sdk::ComputingUnit::CPU,
                                          kora_sdk::ExecutionDataType::FLOAT32, model, options);
  printf("ExecutionOptions::Create: %d, compute unit %d\n", rc, static_cast<int>(options.compUnit));
  if (rc != 0) {
    return 1;
  }

  kora_sdk::KoraSessionInterface* session = nullptr;
  kora_sdk::CreateKoraSession(&session);
  rc = session->Open(model, options);
  printf("Open: %d\n", rc);
  if (rc != 0) {
    kora_sdk::DestroyKoraSession(session);  // the session is ours after a failed Open too
    return 1;
  }

  std::vector<float> image(1 * 224 * 224 * 3, 0.5f);
  kora_sdk::KoraData input;
  input.SetData(image.data(), {1, 224, 224, 3}, kora_sdk::DataType::FLOAT32,
                kora_sdk::DataFormat::NHWC);
  std::vector<kora_sdk::KoraData> outputs;
  rc = session->Execute({input}, &outputs);
  printf("Execute: %d, %zu output tensor(s)\n", rc, outputs.size());
  for (const kora_sdk::KoraData& output : outputs) {
    printf("  output of %zu dimension(s), data %s the input's\n", output.GetShapes().size(),
           output.GetBuffer() == image.data() ? "is" : "is not");
  }

  printf("Close: %d\n", session->Close());
  printf("DestroyKoraSession: %d\n", kora_sdk::DestroyKoraSession(session));
  return 0;
}
