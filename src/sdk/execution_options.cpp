#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/file_descriptor.h"
#include "common/log.h"
#include "kora/kora_decrypt.h"
#include "kora/kora_file_utils.h"
#include "kora_sdk/execution_options.h"
#include "sdk/device_files.h"

namespace kora_sdk {
namespace {

// The tag test on bytes: the full tag, its line feed included, at the very start.
bool BytesAreEncrypted(std::vector<uint8_t>& bytes) {
  return bytes.size() >= strlen(kora::kora_enc_version) &&
         kora::checkEncryptedmetadata(bytes.data());
}

enum class FileTag { kUnreadable, kAbsent, kPresent };

// The tag test on a model file: the tag text without its line feed, anywhere in the
// file's first line. The line is read a chunk at a time and never held whole, so a
// large model without a line feed costs a chunk of memory; the window searched keeps
// the end of the previous chunk, for a tag that straddles two chunks. A read that
// fails after the open (a folder) ends the line there, like the end of the file.
FileTag ReadFileTag(const std::string& path) {
  const kora::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    return FileTag::kUnreadable;
  }
  std::string tag = kora::kora_enc_version;
  tag.erase(std::remove(tag.begin(), tag.end(), '\n'), tag.end());

  constexpr size_t kChunk = 4096;
  char chunk[kChunk];
  std::string window;
  window.reserve(kChunk + tag.size());
  for (;;) {
    const ssize_t count = kora::ReadSome(file.get(), chunk, kChunk);
    if (count <= 0) {
      return FileTag::kAbsent;  // the end of the file, or a read that failed
    }
    char* end = chunk + count;
    char* lineEnd = std::find(chunk, end, '\n');
    window.append(chunk, lineEnd);
    if (device::Contains(window, tag.c_str())) {
      return FileTag::kPresent;
    }
    if (lineEnd != end) {
      return FileTag::kAbsent;  // the first line ends in this chunk
    }
    window.erase(0, window.size() - std::min(window.size(), tag.size() - 1));
  }
}

bool IsQuantised(ExecutionDataType type) {
  return type == ExecutionDataType::QASYMM16 || type == ExecutionDataType::QASYMM8;
}

// The orlo NPU takes its model as bytes: reads the whole file into the description.
int ReadModelIntoDescription(KoraModel& model) {
  // The whole-file reader takes a writable text.
  char* path = strdup(model.weightsFile.c_str());
  if (path == nullptr) {
    kora::LogError("KORA SDK [Error]: %s: Failed to allocate memory for the model\n", "Create");
    return 1;
  }
  unsigned char* data = nullptr;
  uint32_t size = 0;
  read_from_file(path, data, &size);
  if (data == nullptr) {
    kora::LogError("KORA SDK [Error]: %s: Failed to read model", "Create");
    free(path);
    return 1;
  }
  model.modelBuffer.assign(data, data + size);
  free(data);
  free(path);
  return 0;
}

}  // namespace

int ExecutionOptions::Create(ComputingUnit compUnit, ExecutionDataType execType, KoraModel& model,
                             ExecutionOptions& options) {
  options.compUnit = ComputingUnit::MAX_ENUM;
  options.execType = ExecutionDataType::MAX_ENUM;

  if (model.modelFWType == ModelFWType::MAX_ENUM) {
    kora::LogError("KORA SDK [Error]: %s: Invalid Model obj\n", "Create");
    return 4;
  }
  if (compUnit < ComputingUnit::CPU || compUnit > ComputingUnit::NPU) {
    kora::LogError("KORA SDK [Error]: %s: Invalid Computing Unit\n", "Create");
    return 9;
  }
  if (execType < ExecutionDataType::FLOAT32 || execType > ExecutionDataType::QASYMM8) {
    kora::LogError("KORA SDK [Error]: %s: Invalid Exec DataType\n", "Create");
    return 9;
  }

  bool detected = false;
  if (!model.modelBuffer.empty()) {
    detected = BytesAreEncrypted(model.modelBuffer);
  } else {
    const FileTag tag = ReadFileTag(model.weightsFile);
    if (tag == FileTag::kUnreadable) {
      kora::LogError("KORA SDK [Error]: %s: Unable to read weights file\n", "Create");
      return 9;
    }
    detected = tag == FileTag::kPresent;
  }
  if (detected && !model.encrypted) {
    kora::LogError("KORA SDK [Error]: %s: Please call SetEncrypted(true)\n", "Create");
    return 9;
  }
  if (!detected && model.encrypted) {
    kora::LogError("KORA SDK [Error]: %s: Please call SetEncrypted(false)\n", "Create");
    return 9;
  }

  if (compUnit != ComputingUnit::CPU) {
    options.CheckKORACompUnits(compUnit);  // the rules below read the flags it sets
    const bool dspOrNpu = compUnit == ComputingUnit::DSP || compUnit == ComputingUnit::NPU;
    if (dspOrNpu && !model.modelBuffer.empty()) {
      kora::LogError("KORA SDK [Error]: %s: No buffer mode support for NPU/DSP\n", "Create");
      return 3;
    }
    if (compUnit == ComputingUnit::NPU && options.npuAvailable &&
        device::Contains(model.weightsFile, ".tflite")) {
      if (const int r = ReadModelIntoDescription(model); r != 0) {
        return r;
      }
    }
  }

  ComputingUnit settled = compUnit;
  if (const int r = options.SetCompUnitBasedonDevice(settled, model.modelFWType, model.prototxt,
                                                     model.weightsFile);
      r != 0) {
    kora::LogError("KORA SDK [Error]: %s: SetCompUnit Failed\n", "Create");
    return r;
  }

  if (settled == ComputingUnit::CPU || settled == ComputingUnit::GPU) {
    if (model.modelBuffer.empty() && !device::Contains(model.weightsFile, ".caffemodel") &&
        !device::Contains(model.weightsFile, ".pb") &&
        !device::Contains(model.weightsFile, ".tflite")) {
      kora::LogError("KORA SDK [Error]: %s: CPU/GPU supports only .caffemodel/.pb/.tflite\n",
                     "Create");
      return 3;
    }
    if (settled == ComputingUnit::GPU && IsQuantised(execType)) {
      kora::LogError("KORA SDK [Error]: %s: QASYMM8/16 not supported on GPU\n", "Create");
      return 7;
    }
  }

  options.compUnit = settled;
  options.execType = execType;
  return 0;
}

int ExecutionOptions::SetCpuThreadCount(int32_t count) {
  cpuThreadCount = count;
  return 0;
}

int ExecutionOptions::SetGpuCacheSource(const std::string& path) {
  if (path.empty()) {
    kora::LogError("KORA SDK [Error]: %s: Invalid cache path\n", "SetGpuCacheSource");
    return 8;
  }
  gpuCacheSource = path;
  return 0;
}

int ExecutionOptions::IsValidEncryption(std::vector<uint8_t> modelBuffer) {
  return BytesAreEncrypted(modelBuffer) ? 1 : 0;
}

}  // namespace kora_sdk
