#ifndef KORA_SDK_KORA_WRAPPER_SESSION_H_
#define KORA_SDK_KORA_WRAPPER_SESSION_H_

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kora/kora_decrypt.h"
#include "kora/kora_export.h"
#include "kora/kora_free_deleter.h"
#include "kora/kora_loader.h"
#include "kora/kora_log.h"
#include "kora/kora_options.h"
#include "kora/kora_session.h"
#include "kora/kora_text.h"
#include "kora_sdk/execution_options.h"
#include "kora_sdk/kora_data.h"
#include "kora_sdk/kora_model.h"
#include "kora_sdk/kora_sdk.h"
#include "kora_sdk/kora_sdk_json.h"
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
  // From a JSON options document (its text or a file path). Runs Initialize into
  // neuralSession itself and opens the session object through kora::KoraSessionV2,
  // after decrypting the model when "enable_secure" is set. The model is the first of
  // path, bytes and caller buffer given; the caller's model and GPU cache buffers are
  // borrowed, never released. A failure before a session object exists leaves no
  // platform library open. A JSON value of the wrong type passes out as
  // nlohmann::json::type_error.
  int Open(std::string jsonOptions, std::string modelPath, const std::vector<uint8_t>& modelBuffer,
           uint8_t* modelBufferPtr, uint32_t modelBufferSize, char* gpuCacheBuffer,
           uint32_t gpuCacheSize) override;
  int Execute(const std::vector<KoraData>& inputs, std::vector<KoraData>* outputs) override;
  int Close() override;
  int GetModelInputShape(int index, std::vector<int>* shape) override;

  // Fills `record` from the two objects and records compUnit (and, for Caffe model
  // types, modelFWType). May rewrite the model's prototxt path. 0, 3, 8 or 9.
  int SetOptions(kora::KoraOptionsV2& record, KoraModel& model, ExecutionOptions& options);

  // Obtains the session object for the JSON options Open from the platform library
  // whose handle is set in `handles`, the HAL library first, into koraSessionPtr (and
  // the HAL record into spAdapter). A failed symbol lookup closes that handle, whose
  // field keeps its value. 0 or 1.
  int setKoraSessionPtr(VeltrixSession& handles);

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
  // Hands back a HAL record that holds no session object, which Close, finding no
  // session object, never could. The record stays when the HAL library lacks the
  // symbol to take it.
  void GiveBackEmptySPAdapter();
  // setKoraSessionPtr; `handleClosed` tells whether a failed lookup closed the handle.
  int ObtainSessionObject(VeltrixSession& handles, bool& handleClosed);
  // Closes the platform library that the JSON options Open had Initialize open and
  // clears its handle, after handing back a HAL record that holds no session object.
  // For the failures before a session object exists, which Close cannot release.
  void ReleasePlatformLibrary();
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

  kora::KoraOptionsV2 working = kora::DecryptionWorkingCopy(record);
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
    // The V2-only fields stay behind. The lists are moved, not copied: nothing reads
    // the working record after this Open.
    const kora::KoraOptionsV1 workingV1 = std::move(static_cast<kora::KoraOptionsV1&>(working));
    const int r = static_cast<kora::KoraSessionV1*>(koraSessionPtrV1)->Open(workingV1);
    if (r == 0) {
      return 0;
    }
    Close();
    kora::LogError("KORA SDK [Error]: %s: koraSessionPtrV1->Open Failed\n", "Open");
    return r;
  }
  kora::LogError("KORA SDK [Error]: %s: Unable to get vendor instance\n", "Open");
  GiveBackEmptySPAdapter();
  return 1;
}

inline int KoraWrapperSession::Open(std::string jsonOptions, std::string modelPath,
                                    const std::vector<uint8_t>& modelBuffer,
                                    uint8_t* modelBufferPtr, uint32_t modelBufferSize,
                                    char* gpuCacheBuffer, uint32_t gpuCacheSize) {
  constexpr char kName[] = "Open";
  kora::LogInfo("%s : KORA SDK: %s\n", kName, GetKoraSDKVersionName().c_str());

  nlohmann::json document;
  if (const int r = sdkv2::parseJsonObject(jsonOptions, document); r != 0) {
    return r;
  }
  kora::KoraOptionsV2 record;
  std::string modelMode;
  if (const int r = sdkv2::setOptions_model(modelPath, modelBuffer, modelBufferPtr, modelBufferSize,
                                            record, modelMode);
      r != 0) {
    return r;
  }
  ModelFWType framework = ModelFWType::MAX_ENUM;
  bool gpuCacheSupported = false;
  if (const int r = sdkv2::setOptions_modelType(document, record, framework, gpuCacheSupported);
      r != 0) {
    return r;
  }

  if (const int r = Initialize(framework, neuralSession); r != 0) {
    if (r == 3) {
      kora::LogError("%s: KORA SDK [Error]: Given model is not supported on this device", kName);
    } else {
      kora::LogError("%s: KORA SDK [Error]: Halvern Veltrix is not supportedto run on this device",
                     kName);
    }
    return r;
  }
  // From here on Initialize holds the platform library open for this Open. Until a
  // session object stands in koraSessionPtr, every way out of Open (a failing step or
  // an exception of the JSON library) releases it again: Close, which finds no
  // session object, never could.
  struct PlatformLibraryGuard {
    KoraWrapperSession* session;
    bool armed;
    ~PlatformLibraryGuard() {
      if (armed) {
        session->ReleasePlatformLibrary();
      }
    }
  } guard{this, true};

  if (neuralSession.sphalHandle == nullptr && neuralSession.vndkHandle == nullptr) {
    kora::LogError("%s: KORA SDK [Error]: Both SP-HAL and VNDK PATHS are unsupported", kName);
    return 1;
  }
  sdkv2::setOptions_inputOutputNames(document, record);
  if (const int r = sdkv2::setOptions_computeUnit(document, record, gpuCacheBuffer, gpuCacheSize,
                                                  gpuCacheSupported);
      r != 0) {
    return r;
  }
  if (const int r = sdkv2::setOptions_prototxt(document, record, modelMode); r != 0) {
    return r;
  }
  if (const int r = sdkv2::setOptions_execDataType(document, record); r != 0) {
    return r;
  }
  record.scale = document.value("scale", std::vector<float>());
  record.mean = document.value("mean", std::vector<float>());
  record.stddev = document.value("stddev", std::vector<float>());
  record.cpuThreadCount = sdkv2::JsonInt32(document, "cpuThreadCount", 1);
  record.allowReshape = document.value("allowReshape", false);
  record.encrypted = document.value("enable_secure", false);
  record.modelName = document.value("model_name", std::string("NO_MODEL_NAME"));
  record.inputShape = sdkv2::JsonInt32Lists(document, "input_shape");
  sdkv2::setOptions_modelFlag_mode_dvfs(document, record);

  bool handleClosed = false;
  if (const int r = ObtainSessionObject(neuralSession, handleClosed); r != 0) {
    guard.armed = !handleClosed;  // a failed lookup has closed it already
    return r;
  }
  if (koraSessionPtr == nullptr) {
    kora::LogError("%s: KORA SDK [Error]: Unable to get vendor instance", kName);
    return 1;
  }
  guard.armed = false;  // Close releases the library with the session object

  // The two caller pointers are copied as they are: the working record still refers
  // to the caller's buffers.
  kora::KoraOptionsV2 working = kora::DecryptionWorkingCopy(record);
  // The plaintext buffer that decryption allocates on the caller's-buffer road; never
  // the caller's own buffer, which this library never releases.
  std::unique_ptr<uint8_t, kora::FreeDeleter> plaintext;
  if (record.encrypted) {
    kora::LogInfo("%s: KORA SDK: Decrypting the model", kName);
    kora::Decrypt_util(record, working);
    if (record.modelBufferPtr != nullptr) {
      plaintext.reset(working.modelBufferPtr);
    }
    working.encrypted = false;
    if (modelMode == sdkv2::kModelModeBufferPtr) {
      if (working.modelBufferPtr == nullptr || working.modelBufferSize == 0) {
        kora::LogError("%s: KORA SDK [Error]:  Decryption failed for BufferPtr mode", kName);
        return 1;
      }
    } else if (working.modelBuffer.empty()) {
      kora::LogError("%s: KORA SDK [Error]: Decryption failed for %s mode", kName,
                     modelMode.c_str());
      return 1;
    }
  }

  const int r = static_cast<kora::KoraSessionV2*>(koraSessionPtr)->Open(working);
  // The session object has copied what it keeps.
  plaintext.reset();
  if (r == 0) {
    return 0;
  }
  Close();
  kora::LogError("%s: KORA SDK [Error]: koraSessionPtr->Open Failed", kName);
  return r;
}

inline int KoraWrapperSession::setKoraSessionPtr(VeltrixSession& handles) {
  bool handleClosed = false;
  return ObtainSessionObject(handles, handleClosed);
}

inline int KoraWrapperSession::ObtainSessionObject(VeltrixSession& handles, bool& handleClosed) {
  constexpr char kName[] = "setKoraSessionPtr";
  if (handles.sphalHandle != nullptr) {
    kora::LogInfo("%s: KORA SDK: sphalHandle is Valid", kName);
    const kora::loader::Resolved create =
        kora::loader::Resolve(handles.sphalHandle, "CreateKoraSPAdapter");
    if (create.error != nullptr) {
      kora::LogError("%s: KORA SDK [Error]: Failed to load CreateKoraSPAdapter - %s", kName,
                     create.error);
      kora::loader::Close(handles.sphalHandle);  // the field keeps its value
      handleClosed = true;
      return 1;
    }
    spAdapter = reinterpret_cast<CreateKoraSPAdapterFn>(create.address)();
    if (spAdapter == nullptr) {
      kora::LogError("%s : KORA SDK [ERROR]: KORA SP Adapter failed", kName);
      return 1;
    }
    koraSessionPtr = spAdapter->session;
    return 0;
  }
  if (handles.vndkHandle == nullptr) {
    kora::LogError("%s: KORA SDK [Error]: No valid NeuralSession handle", kName);
    return 1;
  }
  kora::LogInfo("%s: KORA SDK: SP-HAL path is NOT available; proceed with vndk", kName);
  const kora::loader::Resolved create =
      kora::loader::Resolve(handles.vndkHandle, "CreateKoraSession");
  if (create.error != nullptr) {
    kora::LogError("KORA SDK [Error]: %s: Failed to load CreateKoraSession - %s\n", kName,
                   create.error);
    kora::loader::Close(handles.vndkHandle);  // the field keeps its value
    handleClosed = true;
    return 1;
  }
  koraSessionPtr = reinterpret_cast<CreateKoraSessionFn>(create.address)();
  return 0;
}

inline void KoraWrapperSession::GiveBackEmptySPAdapter() {
  if (spAdapter == nullptr) {
    return;
  }
  int ignored = 0;
  if (GiveBackSPAdapter("Open", &ignored)) {
    spAdapter = nullptr;
  }
}

inline void KoraWrapperSession::ReleasePlatformLibrary() {
  if (neuralSession.sphalHandle != nullptr) {
    GiveBackEmptySPAdapter();  // before its library goes
    kora::loader::Close(neuralSession.sphalHandle);
    neuralSession.sphalHandle = nullptr;
  } else if (neuralSession.vndkHandle != nullptr) {
    kora::loader::Close(neuralSession.vndkHandle);
    neuralSession.vndkHandle = nullptr;
  }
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
    if (kora::Contains(weights, ".caffemodel")) {
      record.modelType = kora::ModelType::CAFFE;
      modelFWType = model.modelFWType;
    } else if (kora::Contains(weights, ".pb")) {
      record.modelType = kora::ModelType::TENSORFLOW;
    } else if (kora::Contains(weights, ".dlc")) {
      record.modelType = kora::ModelType::VADU;
    } else if (kora::Contains(weights, ".tflite")) {
      record.modelType = onNpu ? kora::ModelType::ORLO : kora::ModelType::TENSORFLOWLITE;
    } else {
      kora::LogError("KORA SDK [Error]: %s: Invalid weights_file\n", "SetOptions");
      return 3;
    }
  } else if (kora::Contains(weights, ".tflite")) {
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
