// read_from_file on arbitrary files: the input is the file's content. The whole file
// must come back in a new buffer followed by a zero byte, with its size.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "kora/kora_file_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kora_fuzz::ScratchFile file("model.bin");
  std::string path = file.Write(data, size);

  unsigned char* buffer = nullptr;
  uint32_t length = 0xFFFFFFFFu;
  read_from_file(path.data(), buffer, &length);
  KORA_FUZZ_CHECK(buffer != nullptr);
  KORA_FUZZ_CHECK(length == size);
  KORA_FUZZ_CHECK(size == 0 || memcmp(buffer, data, size) == 0);
  KORA_FUZZ_CHECK(buffer[size] == 0);
  free(buffer);
  return 0;
}
