#ifndef KORA_SDK_KORA_WRAPPER_SESSION_H_
#define KORA_SDK_KORA_WRAPPER_SESSION_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kora/kora_decrypt.h"
#include "kora/kora_export.h"
#include "kora/kora_loader.h"
#include "kora/kora_log.h"
#include "kora/kora_options.h"
#include "kora/kora_session.h"
#include "kora_sdk/execution_options.h"
#include "kora_sdk/kora_data.h"
#include "kora_sdk/kora_model.h"
#include "kora_sdk/kora_sdk.h"
#include "kora_sdk/kora_sdk_types.h"
#include "kora_sdk/kora_session_interface.h"
#include "kora_sdk/kora_sp_adapter.h"

namespace kora_sdk {

// The only implementation of KoraSessionInterface. It runs nothing itself: it gets a
// session object from the platform library that Initialize opened (the HAL library's
// record, or CreateKoraSession of this library opened by its vendor path), drives it
// through the session interfaces and gives it back in Close.
//
// Defined completely here; the library makes every instance (CreateKoraSession) and
// exports these members with the virtual table. It has no constructor of its own:
// CreateKoraSession sets every field.
class KORA_EXPORT KoraWrapperSession : public KoraSessionInterface {
 public:
  // Without Close, only closes the session object; nothing is given back.
  ~KoraWrapperSession() override;

  int Open(KoraModel& model, ExecutionOptions& options) override;
  int Open(std::string jsonOptions, std::string modelPath, const std::vector<uint8_t>& modelBuffer,
           uint8_t* modelBufferPtr, uint32_t modelBufferSize, char* gpuCacheBuffer,
           uint32_t gpuCacheSize) override;
  int Execute(const std::vector<KoraData>& inputs, std::vector<KoraData>* outputs) override;
  int Close() override;
  int GetModelInputShape(int index, std::vector<int>* shape) override;

  // Fills `record` from the two objects and records compUnit (and, for Caffe model
  // types, modelFWType). May rewrite the model's prototxt path. 0, 3, 8 or 9.
  int SetOptions(kora::KoraOptionsV2& record, KoraModel& model, ExecutionOptions& options);

  // Driven through kora::KoraSessionV2: the HAL record's first field, or in the JSON
  // options road also the session from CreateKoraSession.
  kora::KoraSession* koraSessionPtr;
  // Driven through kora::KoraSessionV1: from CreateKoraSession in the object-driven Open.
  kora::KoraSession* koraSessionPtrV1;
  VeltrixSession neuralSession;
  ComputingUnit compUnit;   // as SetOptions last received it
  ModelFWType modelFWType;  // set by SetOptions for the Caffe model types
  bool closed;
  SPAdapterRecord* spAdapter;

 private:
  kora::KoraSession* SessionObject() const {
    return koraSessionPtr != nullptr ? koraSessionPtr : koraSessionPtrV1;
  }
  // Hands the HAL record back through DestroyKoraSPAdapter. False, after the error
  // line of `operation`, when the HAL library lacks it.
  bool GiveBackSPAdapter(const char* operation, int* result);
  static bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
  }
  // The public enumerations are the session interface's values plus one. Unsigned
  // arithmetic: a value at the end of the 32-bit range wraps instead of overflowing,
  // and the receiver refuses it either way.
  static int32_t Internal(int32_t publicValue) {
    return static_cast<int32_t>(static_cast<uint32_t>(publicValue) - 1u);
  }
  static int32_t Public(int32_t internalValue) {
    return static_cast<int32_t>(static_cast<uint32_t>(internalValue) + 1u);
  }
};

inline KoraWrapperSession::~KoraWrapperSession() {
  if (closed) {
    return;
  }
  if (koraSessionPtr != nullptr) {
    koraSessionPtr->Close();
  }
  if (koraSessionPtrV1 != nullptr) {
    koraSessionPtrV1->Close();
  }
}

inline int KoraWrapperSession::Open(KoraModel& model, ExecutionOptions& options) {
  neuralSession = koraModelNeuralSession;

  kora::KoraOptionsV2 record;
  if (const int r = SetOptions(record, model, options); r != 0) {
    kora::LogError("KORA SDK [Error]: %s: SetOptions Failed\n", "Open");
    return r;
  }

  kora::KoraOptionsV2 working = record;
  if (record.encrypted) {
    kora::Decrypt_util(record, working);
    working.encrypted = false;
    if (working.modelBuffer.empty()) {
      kora::LogError("KORA SDK [Error]: %s: Decryption failed\n", "Open");
      return 1;
    }
  }

  if (neuralSession.sphalHandle != nullptr) {
    kora::LogInfo("KORA SDK: %s: sphalHandle is Valid\n", "Open");
    const kora::loader::Resolved create =
        kora::loader::Resolve(neuralSession.sphalHandle, "CreateKoraSPAdapter");
    if (create.error != nullptr) {
      kora::LogError("KORA SDK [Error]: %s: Failed to load CreateKoraSPAdapter - %s\n", "Open",
                     create.error);
      kora::loader::Close(neuralSession.sphalHandle);
      return 1;
    }
    spAdapter = reinterpret_cast<CreateKoraSPAdapterFn>(create.address)();
    if (spAdapter == nullptr) {
      kora::LogError("%s : KORA SDK [ERROR]: KORA SP Adapter failed", "Open");
      return 1;
    }
    koraSessionPtr = spAdapter->session;
  } else if (neuralSession.vndkHandle != nullptr) {
    kora::LogInfo("KORA SDK: %s: SP-HAL path is NOT available; proceed with vndk\n", "Open");
    const kora::loader::Resolved create =
        kora::loader::Resolve(neuralSession.vndkHandle, "CreateKoraSession");
    if (create.error != nullptr) {
      kora::LogError("KORA SDK [Error]: %s: Failed to load CreateKoraSession - %s\n", "Open",
                     create.error);
      kora::loader::Close(neuralSession.vndkHandle);
      return 1;
    }
    koraSessionPtrV1 = reinterpret_cast<CreateKoraSessionFn>(create.address)();
  } else {
    kora::LogError("KORA SDK [Error]: %s: No valid NeuralSession handle\n", "Open");
    return 1;
  }

  if (koraSessionPtr != nullptr) {
    const int r = static_cast<kora::KoraSessionV2*>(koraSessionPtr)->Open(working);
    if (r == 0) {
      return 0;
    }
    Close();
    kora::LogError("KORA SDK [Error]: %s: koraSessionPtr->Open Failed\n", "Open");
    return r;
  }
  if (koraSessionPtrV1 != nullptr) {
    const kora::KoraOptionsV1 workingV1 = working;  // the V2-only fields stay behind
    const int r = static_cast<kora::KoraSessionV1*>(koraSessionPtrV1)->Open(workingV1);
    if (r == 0) {
      return 0;
    }
    Close();
    kora::LogError("KORA SDK [Error]: %s: koraSessionPtrV1->Open Failed\n", "Open");
    return r;
  }
  kora::LogError("KORA SDK [Error]: %s: Unable to get vendor instance\n", "Open");
  // A HAL record without a session object could never be given back by Close, which
  // finds no session object: hand it back now.
  if (spAdapter != nullptr) {
    int ignored = 0;
    if (GiveBackSPAdapter("Open", &ignored)) {
      spAdapter = nullptr;
    }
  }
  return 1;
}

inline int KoraWrapperSession::Open(std::string /*jsonOptions*/, std::string /*modelPath*/,
                                    const std::vector<uint8_t>& /*modelBuffer*/,
                                    uint8_t* /*modelBufferPtr*/, uint32_t /*modelBufferSize*/,
                                    char* /*gpuCacheBuffer*/, uint32_t /*gpuCacheSize*/) {
  kora::LogError("KORA SDK [Error]: %s: JSON options are not available in this build\n", "Open");
  return 1;
}

inline int KoraWrapperSession::SetOptions(kora::KoraOptionsV2& record, KoraModel& model,
                                          ExecutionOptions& options) {
  if (options.compUnit == ComputingUnit::MAX_ENUM ||
      options.execType == ExecutionDataType::MAX_ENUM) {
    kora::LogError("KORA SDK [Error]: %s: Check compUnit/execType\n", "SetOptions");
    return 9;
  }
  record.computeUnit =
      static_cast<kora::ComputeUnit>(Internal(static_cast<int32_t>(options.compUnit)));
  record.execType = static_cast<kora::ExecType>(Internal(static_cast<int32_t>(options.execType)));
  compUnit = options.compUnit;

  const bool onNpu = options.compUnit == ComputingUnit::NPU;
  const std::string& weights = model.weightsFile;
  if (model.modelBuffer.empty()) {
    if (Contains(weights, ".caffemodel")) {
      record.modelType = kora::ModelType::CAFFE;
      modelFWType = model.modelFWType;
    } else if (Contains(weights, ".pb")) {
      record.modelType = kora::ModelType::TENSORFLOW;
    } else if (Contains(weights, ".dlc")) {
      record.modelType = kora::ModelType::VADU;
    } else if (Contains(weights, ".tflite")) {
      record.modelType = onNpu ? kora::ModelType::ORLO : kora::ModelType::TENSORFLOWLITE;
    } else {
      kora::LogError("KORA SDK [Error]: %s: Invalid weights_file\n", "SetOptions");
      return 3;
    }
  } else if (Contains(weights, ".tflite")) {
    record.modelType = onNpu ? kora::ModelType::ORLO : kora::ModelType::TENSORFLOWLITE;
  } else if (model.modelFWType == ModelFWType::CAFFE) {
    record.modelType = kora::ModelType::CAFFE;
    modelFWType = ModelFWType::CAFFE;
  } else {
    record.modelType = kora::ModelType::TENSORFLOW;
  }

  if (options.compUnit == ComputingUnit::CPU && record.modelType == kora::ModelType::TENSORFLOW) {
    model.prototxt = model.weightsFile;
  }
  if (model.prototxt.empty()) {
    model.prototxt = model.weightsFile;
  }

  record.inputNames = model.inputNames;
  record.outputNames = model.outputNames;
  record.prototxt = model.prototxt;
  record.modelPath = model.weightsFile;

  record.cpuThreadCount = options.cpuThreadCount;
  if (record.modelType == kora::ModelType::ORLO) {
    record.cpuThreadCount = kora::kOrloSdkThreadCount;
    kora::LogInfo("KORA SDK : %s: Set CTCount for ORLO\n", "SetOptions");
  }

  record.allowReshape = false;
  record.encrypted = model.encrypted;
  record.modelBuffer.insert(record.modelBuffer.end(), model.modelBuffer.begin(),
                            model.modelBuffer.end());

  if (record.computeUnit != kora::ComputeUnit::GPU) {
    return 0;
  }
  struct stat status;
  if (stat(options.gpuCacheSource.c_str(), &status) != 0) {
    kora::LogError("KORA SDK [Error]: %s: GPU cache path not found\n", "SetOptions");
    return 8;
  }
  if (!S_ISDIR(status.st_mode)) {
    kora::LogError("KORA SDK [Error]: %s: GPU cache path is not a directory\n", "SetOptions");
    return 8;
  }
  record.prototxt = options.gpuCacheSource;
  record.modelFlag = kora::AddOptions::HIGH_RESOLUTION;
  kora::LogInfo("KORA SDK: %s: HIGH_RESOLUTION flag is SET\n", "SetOptions");
  return 0;
}

inline int KoraWrapperSession::Execute(const std::vector<KoraData>& inputs,
                                       std::vector<KoraData>* outputs) {
  std::vector<kora::DataBuffer> converted;
  converted.reserve(inputs.size());
  for (const KoraData& input : inputs) {
    if (input.format == DataFormat::PLANAR && compUnit == ComputingUnit::CPU &&
        modelFWType == ModelFWType::CAFFE) {
      kora::LogError("KORA SDK [Error]: %s: Caffe Supports only NHWC on CPU\n", "Execute");
      return 9;
    }
    kora::DataBuffer buffer;
    buffer.data = const_cast<void*>(input.buffer);  // borrowed, never written here
    buffer.shape = input.shapes;
    buffer.type = Internal(static_cast<int32_t>(input.type));
    buffer.format = Internal(static_cast<int32_t>(input.format));
    converted.push_back(std::move(buffer));
  }

  kora::KoraSession* session = SessionObject();
  if (session == nullptr) {
    kora::LogError("KORA SDK [Error]: %s: Unable to get vendor instance\n", "Execute");
    return 1;
  }
  std::vector<kora::DataBuffer> produced;
  if (const int r = session->Execute(converted, &produced); r != 0) {
    return r;
  }
  for (const kora::DataBuffer& output : produced) {
    // A refused output is appended all the same, empty, so that positions keep
    // matching the session object's list.
    KoraData record;
    record.SetData(output.data, output.shape, static_cast<DataType>(Public(output.type)),
                   static_cast<DataFormat>(Public(output.format)));
    outputs->push_back(std::move(record));
  }
  return 0;
}

inline int KoraWrapperSession::Close() {
  kora::KoraSession* session = SessionObject();
  if (session == nullptr) {
    kora::LogError("KORA SDK [Error]: %s: Unable to get vendor instance\n", "Close");
    return 1;
  }
  const int r = session->Close();
  closed = true;
  // The object is given back below: later calls must find no session object rather
  // than a released one.
  koraSessionPtr = nullptr;
  koraSessionPtrV1 = nullptr;

  if (neuralSession.sphalHandle != nullptr) {
    kora::LogInfo("KORA SDK: %s: sphalHandle is Valid\n", "Close");
    int r2 = 0;
    const bool givenBack = GiveBackSPAdapter("Close", &r2);
    kora::loader::Close(neuralSession.sphalHandle);
    if (!givenBack) {
      return 1;  // the field keeps the closed handle's value
    }
    neuralSession.sphalHandle = nullptr;
    spAdapter = nullptr;
    return r2;
  }
  if (neuralSession.vndkHandle != nullptr) {
    kora::LogInfo("KORA SDK: %s: vndkHandle is Valid\n", "Close");
    const kora::loader::Resolved destroy =
        kora::loader::Resolve(neuralSession.vndkHandle, "DestroyKoraSession");
    if (destroy.error != nullptr) {
      kora::LogError("KORA SDK [Error]: %s: Failed to load DestroyKoraSession - %s\n", "Close",
                     destroy.error);
      kora::loader::Close(neuralSession.vndkHandle);
      return 1;
    }
    reinterpret_cast<DestroyKoraSessionFn>(destroy.address)(session);
    kora::loader::Close(neuralSession.vndkHandle);
    neuralSession.vndkHandle = nullptr;
    return r;
  }
  kora::LogError("KORA SDK [Error]: %s: No valid NeuralSession handle\n", "Close");
  return 1;
}

inline int KoraWrapperSession::GetModelInputShape(int index, std::vector<int>* shape) {
  kora::KoraSession* session = SessionObject();
  if (session == nullptr) {
    kora::LogError("KORA SDK [Error]: %s: Unable to get vendor instance\n", "GetModelInputShape");
    return 1;
  }
  return session->GetModelInputShape(index, shape);
}

inline bool KoraWrapperSession::GiveBackSPAdapter(const char* operation, int* result) {
  const kora::loader::Resolved destroy =
      kora::loader::Resolve(neuralSession.sphalHandle, "DestroyKoraSPAdapter");
  if (destroy.error != nullptr) {
    kora::LogError("KORA SDK [Error]: %s: Failed to load DestroyKoraSPAdapter - %s\n", operation,
                   destroy.error);
    return false;
  }
  *result = reinterpret_cast<DestroyKoraSPAdapterFn>(destroy.address)(spAdapter);
  return true;
}

}  // namespace kora_sdk

#endif  // KORA_SDK_KORA_WRAPPER_SESSION_H_
