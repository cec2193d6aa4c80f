#ifndef KORA_TESTS_SUPPORT_STANDIN_CONTROL_H_
#define KORA_TESTS_SUPPORT_STANDIN_CONTROL_H_

// Shared state between the tests and the stand-in backend wrapper libraries. Both
// sides link this library, so the process holds one copy of it: a test scripts what
// a stand-in answers and reads back what it received.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kora/adapter_interface.h"
#include "kora/kora_options.h"
#include "kora/kora_session.h"

namespace kora_test::standin {

enum class OpenOverload { kNone, kOptions, kOptionsV1, kOptionsV2 };

// What a stand-in library answers. Read at each call, so a test may change it
// between calls.
struct BackendScript {
  bool nullInstance = false;  // createInstance returns null
  int openResult = 0;
  int executeResult = 0;
  int closeResult = 0;
  int shapeResult = 0;
  // Appended to the output list by Execute. Unset: every input comes back as an
  // output with the same data pointer and shape.
  std::optional<std::vector<kora::DataBuffer>> outputs;
  // Appended to the shape list by GetModelInputShape. Unset: the inputShape entry
  // of the options the instance was opened with, when it has one.
  std::optional<std::vector<int>> shape;
  // Off: Open keeps no copy of the options or of the model (lastOptions and
  // lastModelBufferPtrBytes stay as they were), so that it allocates nothing for a
  // model of any size; lastModel still describes what it was given.
  bool recordOptions = true;
};

// The model bytes an Open was given, the caller buffer or else the byte list, told
// apart by their size and digest (FNV-1a, 64 bits) without a copy.
struct ModelSeen {
  size_t size = 0;
  uint64_t digest = 0;
  bool encrypted = false;  // the options' encrypted flag
};
ModelSeen SeeModel(const kora::KoraOptionsV2& options);
uint64_t Digest(const uint8_t* bytes, size_t size);

// What a stand-in library received.
struct BackendRecord {
  int instancesCreated = 0;
  int instancesDestroyed = 0;
  const kora::AdapterInterface* lastCreated = nullptr;
  const kora::AdapterInterface* lastDestroyed = nullptr;

  int opens = 0;
  OpenOverload lastOverload = OpenOverload::kNone;
  // The options as the instance saw them during Open; the fields an older record
  // lacks keep their defaults.
  kora::KoraOptionsV2 lastOptions;
  const void* lastOptionsAddress = nullptr;
  // The bytes modelBufferPtr pointed to during Open (it may be freed afterwards).
  std::vector<uint8_t> lastModelBufferPtrBytes;
  ModelSeen lastModel;

  int executes = 0;
  const std::vector<kora::DataBuffer>* lastInputs = nullptr;
  std::vector<kora::DataBuffer>* lastOutputs = nullptr;
  std::vector<const void*> lastInputData;

  int closes = 0;
  int shapeQueries = 0;
  int lastShapeIndex = -1;
  std::vector<int>* lastShapeList = nullptr;
};

BackendScript& Script(const std::string& library);
BackendRecord& Record(const std::string& library);

// Every call a stand-in received, in order: "<library> <operation>", for example
// "libkora_tf_wrapper.so Open(V2)".
std::vector<std::string>& Calls();

// Forgets every script and record.
void Reset();

// The implementation of the stand-in libraries, one instance per createInstance.
kora::AdapterInterface* NewBackendInstance(const char* library);
void DeleteBackendInstance(const char* library, kora::AdapterInterface* instance);

}  // namespace kora_test::standin

// ---------------------------------------------------------------------------------
// The HAL library stand-in (libneural.kora.halvern.so)
// ---------------------------------------------------------------------------------
// Its session object is scripted like a backend instance, through
// Script(hal::kLibrary) and Record(hal::kLibrary), and its calls appear in Calls() as
// "libneural.kora.halvern.so Open(V2)" and so on. The record itself is scripted here.

namespace kora_test::standin::hal {

inline constexpr char kLibrary[] = "libneural.kora.halvern.so";

struct AdapterScript {
  bool nullRecord = false;   // CreateKoraSPAdapter returns null
  bool nullSession = false;  // the record's first field is null
  int destroyResult = 0;     // what DestroyKoraSPAdapter returns for one of its records
};

struct AdapterRecord {
  int created = 0;         // records handed out
  int destroyed = 0;       // records taken back (their session objects deleted)
  int foreignRecords = 0;  // DestroyKoraSPAdapter calls with null or with no record of ours
  const void* lastRecord = nullptr;
  const void* lastDestroyed = nullptr;
  const kora::KoraSession* lastSession = nullptr;  // first field of the last record
};

AdapterScript& Script();
AdapterRecord& Record();
void Reset();

// The implementation of the stand-in's CreateKoraSPAdapter and DestroyKoraSPAdapter.
void* NewAdapter();
int DeleteAdapter(void* record);

}  // namespace kora_test::standin::hal

#endif  // KORA_TESTS_SUPPORT_STANDIN_CONTROL_H_
