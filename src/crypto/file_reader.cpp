#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/file_descriptor.h"
#include "kora/kora_file_utils.h"

long fsize(FILE* stream) {
  const long position = ftell(stream);
  if (fseek(stream, 0, SEEK_END) != 0) {
    puts("fseek error ");
    return 0;
  }
  const long size = ftell(stream);
  if (fseek(stream, position, SEEK_SET) != 0) {
    puts("fseek error ");
    return 0;
  }
  return size;
}

namespace {

// Opens `path` for buffered reading when it is a regular file, and only then; null
// otherwise. Only a regular file has a size that a seek to its end tells: a folder
// would be sized as the largest offset there is, and a device or a FIFO has none.
// The open does not wait (a FIFO's open would block until a writer comes), and the
// kind is asked of what was opened, not of the path, which may change meanwhile.
FILE* OpenRegularFile(const char* path) {
  kora::FileDescriptor descriptor(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (!descriptor.valid() || fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return nullptr;
  }
  const int flags = fcntl(descriptor.get(), F_GETFL);
  if (flags == -1 || fcntl(descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return nullptr;
  }
  FILE* file = fdopen(descriptor.get(), "rb");
  if (file != nullptr) {
    descriptor.release();  // the stream closes it
  }
  return file;
}

}  // namespace

void read_from_file(char* path, unsigned char*& buffer, uint32_t* length) {
  FILE* file = OpenRegularFile(path);
  if (file == nullptr) {
    printf("unable to read file %s\n", path);
    return;
  }
  const long size = fsize(file);
  if (size == -1) {
    fclose(file);
    return;
  }
  // The length is 32-bit: a file it cannot describe is refused like a buffer that
  // cannot be allocated, rather than reported with a truncated size.
  if (static_cast<unsigned long>(size) >= UINT32_MAX) {
    buffer = nullptr;
    fclose(file);
    *length = 0;
    return;
  }
  const size_t bytes = static_cast<size_t>(size);
  buffer = static_cast<unsigned char*>(malloc(bytes + 1));
  if (buffer == nullptr) {
    fclose(file);
    *length = 0;
    return;
  }
  const size_t read = fread(buffer, 1, bytes, file);
  // Zeros behind what was read, to the end of the buffer: the buffer reads as one
  // allocated zero-filled, without a clearing pass over the bytes the read fills.
  memset(buffer + read, 0, bytes + 1 - read);
  if (read != bytes) {
    printf("fread error %s\n", path);
    fclose(file);
    *length = 0;
    return;
  }
  *length = static_cast<uint32_t>(size);
  fclose(file);
}
