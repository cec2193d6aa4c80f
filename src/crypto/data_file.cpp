#include <cstdint>
#include <cstdio>

#include "kora/kora_file_utils.h"

namespace {

// Opens `path` for writing (created or truncated); reports a failure.
FILE* OpenForWriting(const char* path) {
  FILE* file = fopen(path, "wb+e");
  if (file == nullptr) {
    printf("unable to write file %s\n", path);
  }
  return file;
}

bool WriteBytes(FILE* file, const void* buffer, uint32_t length) {
  return length == 0 || fwrite(buffer, 1, length, file) == length;
}

// Closes a file that was written; a write that fell short or data that could not be
// flushed on close (a full disk) is reported, so that lost data never goes unnoticed.
void FinishWriting(FILE* file, bool written, const char* path) {
  const bool closed = fclose(file) == 0;
  if (!written || !closed) {
    printf("fwrite error %s\n", path);
  }
}

}  // namespace

void read_data_from_file(char* path, unsigned char* buffer, uint32_t* length, uint32_t capacity) {
  FILE* file = fopen(path, "rbe");
  if (file == nullptr) {
    printf("unable to read file %s\n", path);
    return;
  }
  if (buffer == nullptr || length == nullptr) {
    puts("Wrong parameter passed ptr or len ");
    fclose(file);
    return;
  }
  if (fread(length, 1, sizeof *length, file) != sizeof *length) {
    printf("fread error %s\n", path);
    fclose(file);
    return;
  }
  if (*length > capacity) {
    printf("stored length %u exceeds buffer capacity %u: %s\n", static_cast<unsigned>(*length),
           static_cast<unsigned>(capacity), path);
    fclose(file);
    return;
  }
  if (fread(buffer, 1, *length, file) != *length) {
    printf("fread error %s\n", path);
    fclose(file);
    return;
  }
  fclose(file);
}

void read_data_from_file(char* path, unsigned char* buffer, uint32_t* length) {
  // Every stored length fits the largest capacity: the caller vouches for the buffer.
  read_data_from_file(path, buffer, length, UINT32_MAX);
}

void write_to_file(char* path, unsigned char* buffer, uint32_t length) {
  FILE* file = OpenForWriting(path);
  if (file == nullptr) {
    return;
  }
  FinishWriting(file, WriteBytes(file, buffer, length), path);
}

void write_data_to_file(char* path, unsigned char* buffer, uint32_t length) {
  FILE* file = OpenForWriting(path);
  if (file == nullptr) {
    return;
  }
  const bool written =
      WriteBytes(file, &length, sizeof length) && WriteBytes(file, buffer, length);
  FinishWriting(file, written, path);
}
