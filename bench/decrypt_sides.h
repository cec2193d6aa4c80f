#ifndef KORA_BENCH_DECRYPT_SIDES_H_
#define KORA_BENCH_DECRYPT_SIDES_H_

// The encrypted models of the benchmarks and the two sides of a decryption pair:
// kora::Decrypt_util on one of its roads, and a baseline of raw EVP AES-256-CBC,
// with or without the buffers and copies that a road has to make. The warm loop,
// the first call in a fresh process and the peak-memory rows use the same sides.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kora/kora_options.h"
#include "ratio_table.h"

namespace kora_bench {

// A tagged container of the model (model_bytes.h) of some MiB, in memory and as a file.
struct Container {
  std::vector<uint8_t> bytes;  // empty where only the file is needed
  std::string file;
  size_t plaintextSize = 0;
};

// Encrypted, kept in memory and written to a scratch file once per process.
const Container& ContainerOf(size_t mib);
// In a fresh process: the container that ContainerOf wrote, read back into memory
// when `inMemory`; none when that read fails.
std::optional<Container> ReadContainer(const std::string& file, size_t mib, bool inMemory);

enum class Road { kCallerBuffer, kByteList, kFile };

enum class Baseline {
  kRawEvp,      // raw EVP into a buffer allocated (and touched) beforehand
  kNewBuffer,   // raw EVP into a new plaintext buffer, which the caller frees
  kListCopies,  // the list copied, raw EVP into a new buffer, the plaintext into the list
  kFileRead,    // the file read whole, raw EVP into a new buffer, the plaintext into the list
};

const char* NameOf(Road road);
const char* NameOf(Baseline baseline);
bool RoadNamed(const std::string& name, Road& road);
bool BaselineNamed(const std::string& name, Baseline& baseline);

// The options of an encrypted model on a road, as a caller fills them.
kora::KoraOptionsV2 EncryptedInput(Road road, const Container& container);

// One side of a decryption pair; its output stays until Release or the next call.
class DecryptSide {
 public:
  virtual ~DecryptSide() = default;
  // Decrypts; false when it failed outright.
  virtual bool Call() = 0;
  // Whether the output is the whole plaintext, every byte of it.
  virtual bool Check() const = 0;
  // Gives back the buffer that the call handed to its caller, if any.
  virtual void Release() {}
};

std::unique_ptr<DecryptSide> LibrarySide(Road road, const Container& container);
std::unique_ptr<DecryptSide> BaselineSide(Baseline baseline, const Container& container);

// A side of a pair, one call a batch.
Side AsSide(DecryptSide& side);

}  // namespace kora_bench

#endif  // KORA_BENCH_DECRYPT_SIDES_H_
