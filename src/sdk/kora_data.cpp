#include "kora_sdk/kora_data.h"
#include "common/log.h"

namespace kora_sdk {

int KoraData::SetData(const void* data, std::vector<int> dimensions, DataType dataType,
                      DataFormat dataFormat) {
  if (data == nullptr) {
    kora::LogError("KORA SDK [Error]: %s: Buffer is NULL\n", "SetData");
    return 6;
  }
  if (dataType != DataType::FLOAT32 ||
      (dataFormat != DataFormat::PLANAR && dataFormat != DataFormat::NHWC)) {
    kora::LogError("KORA SDK [Error]: %s: Check DataType and Dataformat\n", "SetData");
    return 9;
  }
  buffer = data;
  shapes = std::move(dimensions);
  type = dataType;
  format = dataFormat;
  return 0;
}

const void* KoraData::GetBuffer() const { return buffer; }

std::vector<int32_t> KoraData::GetShapes() const { return shapes; }

DataType KoraData::GetType() const { return type; }

DataFormat KoraData::GetFormat() const { return format; }

}  // namespace kora_sdk
