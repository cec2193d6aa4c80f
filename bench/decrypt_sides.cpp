/*
 * Builds encrypted containers and decrypts them, either through kora::Decrypt_util or through raw
 * EVP with a chosen amount of buffer work. A caller takes a Container from ContainerOf, or from
 * ReadContainer in a fresh process, and hands it to LibrarySide or BaselineSide. It then runs
 * Call, Check and Release in that order, because Check reads output that Release may free. The
 * sides keep a reference to the container, so it must outlive them.
 */
#include "decrypt_sides.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "kora/kora_decrypt.h"
#include "model_bytes.h"
#include "model_crypto.h"
#include "test_device.h"

namespace kora_bench {
namespace {

// Bytes in front of the ciphertext in a tagged container; the raw side skips them before
// decrypting.
constexpr size_t kTagSize = 22;

// One raw EVP decryption: context, initialisation, a single update, the final block.
int RawDecrypt(const uint8_t* ciphertext, size_t size, uint8_t* plaintext) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int length = 0;
  int finalLength = 0;
  // The chain stops at the first step that fails, and freeing a null context does nothing, so a
  // single exit serves success and failure. EVP takes the length as an int, which limits the
  // ciphertext to under 2 GiB. The final step strips the padding: 1048592 bytes of ciphertext give
  // 1048576 of plaintext.
  const bool ok =
      context != nullptr &&
      EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr,
                         reinterpret_cast<const uint8_t*>(kora::aes_key_new),
                         reinterpret_cast<const uint8_t*>(kora::iv_value_new)) == 1 &&
      EVP_DecryptUpdate(context, plaintext, &length, ciphertext, static_cast<int>(size)) == 1 &&
      EVP_DecryptFinal_ex(context, plaintext + length, &finalLength) == 1;
  EVP_CIPHER_CTX_free(context);
  return ok ? length + finalLength : -1;
}

// Raw EVP into a new buffer of the source's size plus one, zeros behind the
// plaintext: the plaintext buffer every road makes.
struct NewPlaintext {
  uint8_t* bytes = nullptr;
  int length = -1;
};

// Null `bytes` means the allocation failed. A length of -1 with a non-null `bytes` means the
// decryption failed, and the caller still has to free the buffer.
NewPlaintext DecryptIntoNewBuffer(const uint8_t* source, size_t size) {
  NewPlaintext plain;
  plain.bytes = static_cast<uint8_t*>(malloc(size + 1));
  if (plain.bytes == nullptr) {
    return plain;
  }
  plain.length = RawDecrypt(source + kTagSize, size - kTagSize, plain.bytes);
  if (plain.length >= 0) {
    // For 1 MiB the container has 22 + 1048576 + 16 = 1048614 bytes and the buffer one more, so 39
    // zeros follow the plaintext.
    memset(plain.bytes + plain.length, 0, size + 1 - static_cast<size_t>(plain.length));
  }
  return plain;
}

// The file read whole into a new buffer one byte longer, as the file road must.
uint8_t* ReadWhole(const std::string& path, size_t* size) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return nullptr;
  }
  fseek(file, 0, SEEK_END);
  *size = static_cast<size_t>(ftell(file));
  fseek(file, 0, SEEK_SET);
  auto* bytes = static_cast<uint8_t*>(malloc(*size + 1));
  const size_t read = bytes != nullptr ? fread(bytes, 1, *size, file) : 0;
  fclose(file);
  // A short read counts as a failure too; free accepts null, so one branch covers both cases.
  if (bytes == nullptr || read != *size) {
    free(bytes);
    return nullptr;
  }
  bytes[*size] = 0;
  return bytes;
}

// Decrypt_util on one road; the caller's-buffer road's plaintext is the caller's to
// free, which Release does.
class Library final : public DecryptSide {
 public:
  // The members are initialised in the order they are declared, so `input_` has to stay declared
  // before `output_`, which is made from it.
  Library(Road road, const Container& container)
      : road_(road),
        container_(container),
        input_(EncryptedInput(road, container)),
        output_(kora::DecryptionWorkingCopy(input_)) {}

  bool Call() override {
    kora::Decrypt_util(input_, output_);
    // Only sizes are compared here, which keeps the timed call cheap; Check looks at the bytes. A
    // record still holding the container's size fails: for 1 MiB that is 1048614, not 1048576.
    return road_ == Road::kCallerBuffer ? output_.modelBufferPtr != nullptr &&
                                              output_.modelBufferSize == container_.plaintextSize
                                        : output_.modelBuffer.size() == container_.plaintextSize;
  }

  bool Check() const override {
    // On this road the plaintext must be in a buffer of its own, not in the container's bytes.
    return road_ == Road::kCallerBuffer
               ? output_.modelBufferPtr != input_.modelBufferPtr &&
                     output_.modelBufferSize == container_.plaintextSize &&
                     IsModel(output_.modelBufferPtr, output_.modelBufferSize)
               : output_.modelBuffer.size() == container_.plaintextSize &&
                     IsModel(output_.modelBuffer.data(), output_.modelBuffer.size());
  }

  void Release() override {
    // While the two pointers are equal the memory belongs to the container and must not be freed.
    // Putting the input's pointer and size back gives the next Call the encrypted bytes again, and
    // makes a second Release, such as the destructor's, do nothing.
    if (road_ == Road::kCallerBuffer && output_.modelBufferPtr != input_.modelBufferPtr) {
      free(output_.modelBufferPtr);
      output_.modelBufferPtr = input_.modelBufferPtr;
      output_.modelBufferSize = input_.modelBufferSize;
    }
  }

  ~Library() override { Release(); }

 private:
  const Road road_;
  const Container& container_;
  const kora::KoraOptionsV2 input_;
  // The record every caller hands over: a copy of the input without the encrypted
  // list, which the plaintext replaces. The warm loop passes it again, holding the
  // plaintext of the call before.
  kora::KoraOptionsV2 output_;
};

class Raw final : public DecryptSide {
 public:
  Raw(Baseline baseline, const Container& container)
      : baseline_(baseline), container_(container) {
    if (baseline == Baseline::kRawEvp) {
      // The container's size leaves 22 bytes more than the ciphertext, enough for EVP to write up
      // to one extra block of 16 during the update.
      preallocated_.assign(container.bytes.size(), 1);  // touched: no page of it is new
    }
  }

  bool Call() override {
    const std::vector<uint8_t>& bytes = container_.bytes;
    const size_t size = bytes.size();
    switch (baseline_) {
      case Baseline::kRawEvp:
        length_ = RawDecrypt(bytes.data() + kTagSize, size - kTagSize, preallocated_.data());
        break;
      case Baseline::kNewBuffer:
        // Overwrites the previous pointer, so Release has to run between two calls on this
        // baseline.
        plain_ = DecryptIntoNewBuffer(bytes.data(), size);
        length_ = plain_.length;
        break;
      case Baseline::kListCopies:
      case Baseline::kFileRead: {
        // The file baseline replaces this with the file's real size; in a fresh process `bytes` is
        // empty there and `size` is 0.
        size_t sourceSize = size;
        uint8_t* source = nullptr;
        if (baseline_ == Baseline::kListCopies) {
          source = static_cast<uint8_t*>(malloc(size + 1));
          if (source != nullptr) {
            memcpy(source, bytes.data(), size);
            source[size] = 0;
          }
        } else {
          source = ReadWhole(container_.file, &sourceSize);
        }
        if (source == nullptr) {
          return false;
        }
        const NewPlaintext plain = DecryptIntoNewBuffer(source, sourceSize);
        // After a failed decryption the list keeps its old content; the length of -1 makes the
        // call return false.
        if (plain.length >= 0) {
          list_.assign(plain.bytes, plain.bytes + plain.length);
        }
        // Both temporary buffers are freed inside the call, so their release is part of the
        // measured cost, and Release has nothing left to free on these two baselines.
        free(plain.bytes);
        free(source);
        length_ = plain.length;
        break;
      }
    }
    return length_ >= 0 && static_cast<size_t>(length_) == container_.plaintextSize;
  }

  bool Check() const override {
    // Checked first, so a failed call never leads to reading a null or partly filled buffer.
    if (length_ < 0 || static_cast<size_t>(length_) != container_.plaintextSize) {
      return false;
    }
    switch (baseline_) {
      case Baseline::kRawEvp:
        return IsModel(preallocated_.data(), container_.plaintextSize);
      case Baseline::kNewBuffer:
        return IsModel(plain_.bytes, container_.plaintextSize);
      case Baseline::kListCopies:
      case Baseline::kFileRead:
        return list_.size() == container_.plaintextSize &&
               IsModel(list_.data(), container_.plaintextSize);
    }
    return false;
  }

  void Release() override {
    free(plain_.bytes);
    // Clearing the pointer keeps the destructor from freeing it a second time.
    plain_ = {};
  }

  ~Raw() override { Release(); }

 private:
  const Baseline baseline_;
  const Container& container_;
  int length_ = -1;
  NewPlaintext plain_;                 // kNewBuffer: the caller's until Release
  std::vector<uint8_t> preallocated_;  // kRawEvp
  // The output list: empty before the first call, as in the library's output record;
  // kept between calls, as there.
  std::vector<uint8_t> list_;
};

}  // namespace

const Container& ContainerOf(size_t mib) {
  static std::map<size_t, std::unique_ptr<Container>> made;
  // Indexing creates an empty entry for a new size, which the test below fills once. Later entries
  // do not move the Container, so references already handed out stay valid.
  std::unique_ptr<Container>& container = made[mib];
  if (!container) {
    container = std::make_unique<Container>();
    // Shifting by 20 turns MiB into bytes: 16 becomes 16777216.
    container->plaintextSize = mib << 20;
    std::vector<uint8_t> plaintext(container->plaintextSize);
    FillModel(plaintext.data(), plaintext.size());
    container->bytes = kora_test::EncryptModel(plaintext, /*withTag=*/true);
    container->file =
        kora_test::WriteScratchFile("model-" + std::to_string(mib) + ".enc", container->bytes);
  }
  return *container;
}

std::optional<Container> ReadContainer(const std::string& file, size_t mib, bool inMemory) {
  Container container;
  container.file = file;
  container.plaintextSize = mib << 20;
  // The file is not opened here, so a missing one shows only when the side reads it.
  if (!inMemory) {
    return container;
  }
  // Sized first and read in one go: no larger block comes and goes before the
  // measurement.
  struct stat status;
  if (stat(file.c_str(), &status) != 0) {
    return std::nullopt;
  }
  container.bytes.resize(static_cast<size_t>(status.st_size));
  FILE* in = fopen(file.c_str(), "rb");
  if (in == nullptr) {
    return std::nullopt;
  }
  const size_t read = fread(container.bytes.data(), 1, container.bytes.size(), in);
  fclose(in);
  // An empty file is refused as well as a short read.
  if (read != container.bytes.size() || read == 0) {
    return std::nullopt;
  }
  return container;
}

// These names travel as arguments to the fresh processes, where RoadNamed turns them back, so they
// must be distinct.
const char* NameOf(Road road) {
  switch (road) {
    case Road::kCallerBuffer:
      return "caller_buffer";
    case Road::kByteList:
      return "byte_list";
    case Road::kFile:
      return "file";
  }
  return "";
}

const char* NameOf(Baseline baseline) {
  switch (baseline) {
    case Baseline::kRawEvp:
      return "raw_evp";
    case Baseline::kNewBuffer:
      return "new_buffer";
    case Baseline::kListCopies:
      return "list_copies";
    case Baseline::kFileRead:
      return "file_read";
  }
  return "";
}

// Searches the names given by NameOf, so a new road must be added to this list too. `road` is left
// unchanged when nothing matches.
bool RoadNamed(const std::string& name, Road& road) {
  for (const Road each : {Road::kCallerBuffer, Road::kByteList, Road::kFile}) {
    if (name == NameOf(each)) {
      road = each;
      return true;
    }
  }
  return false;
}

bool BaselineNamed(const std::string& name, Baseline& baseline) {
  for (const Baseline each :
       {Baseline::kRawEvp, Baseline::kNewBuffer, Baseline::kListCopies, Baseline::kFileRead}) {
    if (name == NameOf(each)) {
      baseline = each;
      return true;
    }
  }
  return false;
}

kora::KoraOptionsV2 EncryptedInput(Road road, const Container& container) {
  kora::KoraOptionsV2 input;
  input.encrypted = true;
  switch (road) {
    case Road::kCallerBuffer:
      // Borrowed, not copied: the container's bytes must stay alive and in place as long as these
      // options are used. The cast only drops const to fit the field's type.
      input.modelBufferPtr = const_cast<uint8_t*>(container.bytes.data());
      input.modelBufferSize = static_cast<uint32_t>(container.bytes.size());
      break;
    case Road::kByteList:
      // This road copies the whole container into the options, which happens when the side is
      // constructed, outside the timed call.
      input.modelBuffer = container.bytes;
      break;
    case Road::kFile:
      input.modelPath = container.file;
      break;
  }
  return input;
}

std::unique_ptr<DecryptSide> LibrarySide(Road road, const Container& container) {
  return std::make_unique<Library>(road, container);
}

std::unique_ptr<DecryptSide> BaselineSide(Baseline baseline, const Container& container) {
  return std::make_unique<Raw>(baseline, container);
}

// The lambdas hold a reference, so `side` must outlive the returned Side. They ignore the index
// because a batch is one call and there is a single output.
Side AsSide(DecryptSide& side) {
  return {[&side](int) { return side.Call(); }, [&side](int) { return side.Check(); },
          [&side](int) { side.Release(); }};
}

}  // namespace kora_bench
