// Runs a model through the SDK facade twice: from objects (describe the model,
// settle the execution options for the device, create a wrapper session, open it,
// execute, close and destroy it), then from a JSON options document. The library
// logs every step to the Android log (on a host build, standard error).
//
// Usage: run_sdk <model file>
// The device folder must hold this library and the TensorFlow Lite wrapper library
// in its vendor library folder; run it through scripts/example.sh, which prepares
// one in the build tree.

#include <cstdio>
#include <string>
#include <vector>

#include "kora_sdk/execution_options.h"
#include "kora_sdk/kora_data.h"
#include "kora_sdk/kora_model.h"
#include "kora_sdk/kora_sdk.h"
#include "kora_sdk/kora_session_interface.h"

namespace {

// One run of an opened session on an image, then its input shape, Close and destroy.
void RunAndClose(kora_sdk::KoraSessionInterface* session) {
  std::vector<float> image(1 * 224 * 224 * 3, 0.5f);
  kora_sdk::KoraData input;
  input.SetData(image.data(), {1, 224, 224, 3}, kora_sdk::DataType::FLOAT32,
                kora_sdk::DataFormat::NHWC);
  std::vector<kora_sdk::KoraData> outputs;
  int rc = session->Execute({input}, &outputs);
  printf("Execute: %d, %zu output tensor(s)\n", rc, outputs.size());
  for (const kora_sdk::KoraData& output : outputs) {
    printf("  output of %zu dimension(s), data %s the input's\n", output.GetShapes().size(),
           output.GetBuffer() == image.data() ? "is" : "is not");
  }
  std::vector<int> shape;
  rc = session->GetModelInputShape(0, &shape);
  printf("GetModelInputShape: %d", rc);  // the backend answers when it knows the shape
  for (size_t i = 0; i < shape.size(); ++i) {
    printf("%s%d", i == 0 ? ", " : "x", shape[i]);
  }
  printf("\n");

  printf("Close: %d\n", session->Close());
  printf("DestroyKoraSession: %d\n", kora_sdk::DestroyKoraSession(session));
}

int FromObjects(const char* modelPath) {
  // Describing the model also chooses and opens the platform library.
  kora_sdk::KoraModel model;
  int rc = kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::TENSORFLOWLITE, {"input"},
                                       {"MobilenetV2/Predictions/Reshape_1"}, modelPath, "", model);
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
    // A failed Open may hold what it obtained until Close; the session is ours too.
    printf("Close: %d\n", session->Close());
    kora_sdk::DestroyKoraSession(session);
    return 1;
  }
  RunAndClose(session);
  return 0;
}

int FromJsonDocument(const char* modelPath) {
  // The document as text; a path to a file holding it works the same way. The Open
  // opens the platform library itself.
  const std::string document = R"({
    "ModelFWType": "TENSORFLOWLITE", "ComputingUnit": "CPU", "ExecutionDataType": "FLOAT32",
    "input_names": ["input"], "output_names": ["MobilenetV2/Predictions/Reshape_1"],
    "cpuThreadCount": 4, "model_name": "mobilenet_v2", "input_shape": [[1, 224, 224, 3]],
    "Mode": "RELEASE", "Dvfs": "HIGH_PERFORMANCE"
  })";
  kora_sdk::KoraSessionInterface* session = nullptr;
  kora_sdk::CreateKoraSession(&session);
  // The model as a path; it could also come as bytes or as a buffer of ours.
  const int rc = session->Open(document, modelPath, {}, nullptr, 0, nullptr, 0);
  printf("Open (JSON options): %d\n", rc);
  if (rc != 0) {
    printf("Close: %d\n", session->Close());
    kora_sdk::DestroyKoraSession(session);
    return 1;
  }
  RunAndClose(session);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);  // keep our lines in order with the log on stderr
  if (argc < 2) {
    fprintf(stderr, "usage: %s <model file>\n", argv[0]);
    return 2;
  }
  printf("SDK %s, version code %s\n", kora_sdk::GetKoraSDKVersionName().c_str(),
         kora_sdk::GetKoraSDKVersionCode().c_str());
  printf("-- from objects\n");
  if (FromObjects(argv[1]) != 0) {
    return 1;
  }
  printf("-- from a JSON options document\n");
  return FromJsonDocument(argv[1]);
}
