// Runs a model through an inference session: create, open, execute, read an input
// shape, close, destroy. The library logs every step to the Android log (on a host
// build, standard error).
//
// Usage: run_session [model path]
// The backend wrapper library must be on the loader's search path; run it through
// scripts/example.sh, which prepares a device folder in the build tree.

#include <cstdio>
#include <vector>

#include "kora/kora_session.h"

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);  // keep our lines in order with the log on stderr
  const char* model = argc > 1 ? argv[1] : "/data/models/mobilenet_v2.tflite";

  // CreateKoraSession hands out sessions that implement the whole interface chain.
  auto* session = static_cast<kora::KoraSessionV2*>(CreateKoraSession());

  kora::KoraOptionsV2 options;
  options.modelType = kora::ModelType::TENSORFLOWLITE;
  options.computeUnit = kora::ComputeUnit::CPU;
  options.execType = kora::ExecType::FLOAT32;
  options.modelPath = model;
  options.inputNames = {"input"};
  options.outputNames = {"MobilenetV2/Predictions/Reshape_1"};
  options.inputShape = {{1, 224, 224, 3}};
  options.cpuThreadCount = 4;

  int rc = session->Open(options);
  printf("Open: %d\n", rc);
  if (rc != 0) {
    DestroyKoraSession(session);
    return 1;
  }

  std::vector<float> image(1 * 224 * 224 * 3, 0.5f);
  std::vector<kora::DataBuffer> inputs{
      {image.data(), {1, 224, 224, 3}, kora::kDataTypeFloat32, kora::kDataFormatNHWC}};
  std::vector<kora::DataBuffer> outputs;
  rc = session->Execute(inputs, &outputs);
  printf("Execute: %d, %zu output tensor(s)\n", rc, outputs.size());
  for (const kora::DataBuffer& output : outputs) {
    printf("  output of %zu dimension(s), data %s the input's\n", output.shape.size(),
           output.data == image.data() ? "is" : "is not");
  }

  std::vector<int> shape;
  rc = session->GetModelInputShape(0, &shape);
  printf("GetModelInputShape(0): %d, shape", rc);
  for (int dimension : shape) {
    printf(" %d", dimension);
  }
  printf("\n");

  printf("Close: %d\n", session->Close());
  printf("DestroyKoraSession: %d\n", DestroyKoraSession(session));
  return 0;
}
