#include "standin_control.h"

#include <map>
#include <set>

#include "info_control.h"

namespace kora_test::standin {
namespace {

struct State {
  std::map<std::string, BackendScript> scripts;
  std::map<std::string, BackendRecord> records;
  std::vector<std::string> calls;
  // Every instance made and not yet destroyed, kept across Reset. The library under
  // test abandons some by design (a second Open on an adapter, an adapter whose close
  // failed); the stand-in keeps them for the rest of the process, as a device
  // library would, so they are its own memory and no leak of the library's.
  std::set<kora::AdapterInterface*> liveInstances;
};

State& Global() {
  static State* state = new State();  // never destroyed: stand-ins may outlive main
  return *state;
}

void Trace(const std::string& library, const char* operation) {
  Global().calls.push_back(library + " " + operation);
}

// A scripted object: a backend wrapper library's instance (kora::AdapterInterface)
// or the HAL library's session object (kora::KoraSessionV2); both interfaces have the
// same operations.
template <typename Interface>
class ScriptedInstance final : public Interface {
 public:
  explicit ScriptedInstance(std::string library) : library_(std::move(library)) {}

  int Open(const kora::KoraOptions& options) override {
    kora::KoraOptionsV2 seen;
    static_cast<kora::KoraOptions&>(seen) = options;
    return RecordOpen(OpenOverload::kOptions, "Open(V0)", seen, &options);
  }
  int Open(const kora::KoraOptionsV1& options) override {
    kora::KoraOptionsV2 seen;
    static_cast<kora::KoraOptionsV1&>(seen) = options;
    return RecordOpen(OpenOverload::kOptionsV1, "Open(V1)", seen, &options);
  }
  int Open(const kora::KoraOptionsV2& options) override {
    return RecordOpen(OpenOverload::kOptionsV2, "Open(V2)", options, &options);
  }

  int Execute(const std::vector<kora::DataBuffer>& inputs,
              std::vector<kora::DataBuffer>* outputs) override {
    Trace(library_, "Execute");
    BackendRecord& record = Record(library_);
    ++record.executes;
    record.lastInputs = &inputs;
    record.lastOutputs = outputs;
    record.lastInputData.clear();
    for (const kora::DataBuffer& input : inputs) {
      record.lastInputData.push_back(input.data);
    }
    const BackendScript& script = Script(library_);
    if (script.executeResult != 0) {
      return script.executeResult;
    }
    const std::vector<kora::DataBuffer>& produced = script.outputs ? *script.outputs : inputs;
    outputs->insert(outputs->end(), produced.begin(), produced.end());
    return 0;
  }

  int Close() override {
    Trace(library_, "Close");
    ++Record(library_).closes;
    return Script(library_).closeResult;
  }

  int GetModelInputShape(int index, std::vector<int>* shape) override {
    Trace(library_, "GetModelInputShape");
    BackendRecord& record = Record(library_);
    ++record.shapeQueries;
    record.lastShapeIndex = index;
    record.lastShapeList = shape;
    const BackendScript& script = Script(library_);
    if (script.shapeResult != 0) {
      return script.shapeResult;
    }
    if (script.shape) {
      shape->insert(shape->end(), script.shape->begin(), script.shape->end());
    } else if (index >= 0 && static_cast<size_t>(index) < openedShapes_.size()) {
      const std::vector<int32_t>& opened = openedShapes_[static_cast<size_t>(index)];
      shape->insert(shape->end(), opened.begin(), opened.end());
    } else {
      return 1;
    }
    return 0;
  }

 private:
  int RecordOpen(OpenOverload overload, const char* operation, const kora::KoraOptionsV2& seen,
                 const void* address) {
    Trace(library_, operation);
    BackendRecord& record = Record(library_);
    ++record.opens;
    record.lastOverload = overload;
    record.lastOptionsAddress = address;
    record.lastModel = SeeModel(seen);
    if (Script(library_).recordOptions) {
      record.lastOptions = seen;
      record.lastModelBufferPtrBytes.clear();
      if (seen.modelBufferPtr != nullptr) {
        record.lastModelBufferPtrBytes.assign(seen.modelBufferPtr,
                                              seen.modelBufferPtr + seen.modelBufferSize);
      }
    }
    openedShapes_ = seen.inputShape;
    return Script(library_).openResult;
  }

  std::string library_;
  std::vector<std::vector<int32_t>> openedShapes_;
};

using BackendInstance = ScriptedInstance<kora::AdapterInterface>;

}  // namespace

BackendScript& Script(const std::string& library) { return Global().scripts[library]; }

ModelSeen SeeModel(const kora::KoraOptionsV2& options) {
  const bool fromList = options.modelBufferPtr == nullptr;
  const uint8_t* bytes = fromList ? options.modelBuffer.data() : options.modelBufferPtr;
  ModelSeen seen;
  seen.size = fromList ? options.modelBuffer.size() : options.modelBufferSize;
  seen.encrypted = options.encrypted;
  seen.digest = Digest(bytes, seen.size);
  return seen;
}

uint64_t Digest(const uint8_t* bytes, size_t size) {
  uint64_t digest = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    digest = (digest ^ bytes[i]) * 1099511628211ull;
  }
  return digest;
}
BackendRecord& Record(const std::string& library) { return Global().records[library]; }
std::vector<std::string>& Calls() { return Global().calls; }

void Reset() {
  Global().scripts.clear();
  Global().records.clear();
  Global().calls.clear();
  info::Reset();
  hal::Reset();
}

kora::AdapterInterface* NewBackendInstance(const char* library) {
  Trace(library, "createInstance");
  if (Script(library).nullInstance) {
    return nullptr;
  }
  auto* instance = new BackendInstance(library);
  Global().liveInstances.insert(instance);
  BackendRecord& record = Record(library);
  ++record.instancesCreated;
  record.lastCreated = instance;
  return instance;
}

void DeleteBackendInstance(const char* library, kora::AdapterInterface* instance) {
  Trace(library, "destroyInstance");
  BackendRecord& record = Record(library);
  ++record.instancesDestroyed;
  record.lastDestroyed = instance;
  Global().liveInstances.erase(instance);
  delete instance;
}

}  // namespace kora_test::standin

// ---------------------------------------------------------------------------------
// The HAL library stand-in (libneural.kora.halvern.so)
// ---------------------------------------------------------------------------------

namespace kora_test::standin::hal {
namespace {

// The stand-in's record: the session object first, as the contract fixes, then a
// field of its own by which it recognises its records when they come back.
struct AdapterRecordLayout {
  kora::KoraSessionV2* session;
  uint32_t magic;
};
constexpr uint32_t kMagic = 0x48414c52;  // "HALR"

struct HalState {
  AdapterScript script;
  AdapterRecord record;
};

HalState& HalGlobal() {
  static HalState* state = new HalState();  // never destroyed, like the backend state
  return *state;
}

using HalSession = ScriptedInstance<kora::KoraSessionV2>;

}  // namespace

AdapterScript& Script() { return HalGlobal().script; }
AdapterRecord& Record() { return HalGlobal().record; }

void Reset() { HalGlobal() = HalState(); }

void* NewAdapter() {
  Trace(kLibrary, "CreateKoraSPAdapter");
  const AdapterScript& script = Script();
  if (script.nullRecord) {
    return nullptr;
  }
  auto* record = new AdapterRecordLayout{nullptr, kMagic};
  if (!script.nullSession) {
    record->session = new HalSession(kLibrary);
  }
  AdapterRecord& seen = Record();
  ++seen.created;
  seen.lastRecord = record;
  seen.lastSession = record->session;
  return record;
}

int DeleteAdapter(void* given) {
  Trace(kLibrary, "DestroyKoraSPAdapter");
  AdapterRecord& seen = Record();
  seen.lastDestroyed = given;
  auto* record = static_cast<AdapterRecordLayout*>(given);
  if (record == nullptr || record->magic != kMagic) {
    ++seen.foreignRecords;
    return 1;
  }
  ++seen.destroyed;
  delete static_cast<HalSession*>(record->session);
  delete record;
  return Script().destroyResult;
}

}  // namespace kora_test::standin::hal
