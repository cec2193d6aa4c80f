#ifndef KORA_SRC_COMMON_FILE_DESCRIPTOR_H_
#define KORA_SRC_COMMON_FILE_DESCRIPTOR_H_

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace kora {

// An open file descriptor, closed when the object goes unless released first.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
  }

  bool valid() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }
  // Hands the descriptor on (to a stream that closes it).
  int release() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
  }

 private:
  int descriptor_;
};

// read(2), tried again when a signal interrupts it before anything was read.
inline ssize_t ReadSome(int descriptor, void* buffer, size_t size) {
  ssize_t count;
  do {
    count = read(descriptor, buffer, size);
  } while (count < 0 && errno == EINTR);
  return count;
}

}  // namespace kora

#endif  // KORA_SRC_COMMON_FILE_DESCRIPTOR_H_
