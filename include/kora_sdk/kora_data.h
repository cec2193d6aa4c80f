#ifndef KORA_SDK_KORA_DATA_H_
#define KORA_SDK_KORA_DATA_H_

#include <cstdint>
#include <vector>

#include "kora/kora_export.h"
#include "kora_sdk/kora_sdk_types.h"

namespace kora_sdk {

// One tensor of the SDK. The data is borrowed: the record never owns, copies or
// frees it. Copies copy the shape list and keep the pointer. A record that no
// successful SetData has filled reads type 0, format 0 (neither is a valid value)
// and a null buffer.
struct KORA_EXPORT KoraData {
  std::vector<int32_t> shapes;
  DataType type{};
  DataFormat format{};
  const void* buffer = nullptr;

  // 0; 6 for a null buffer; 9 for a type other than FLOAT32 or an unknown format.
  // A refused call stores nothing.
  int SetData(const void* buffer, std::vector<int> shapes, DataType type, DataFormat format);

  const void* GetBuffer() const;
  std::vector<int32_t> GetShapes() const;
  DataType GetType() const;
  DataFormat GetFormat() const;
};

}  // namespace kora_sdk

#endif  // KORA_SDK_KORA_DATA_H_
