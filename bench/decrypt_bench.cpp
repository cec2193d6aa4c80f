// kora::Decrypt_util on its three roads (the caller's buffer, the byte list, the
// file), against one raw EVP AES-256-CBC decryption of the same ciphertext into a
// buffer allocated beforehand, and against raw EVP plus the buffers and copies that
// each road has to make: a new plaintext buffer one byte longer than the container
// with zeros behind the plaintext; on the byte-list road also the list copied once
// into a buffer one byte longer, and the plaintext copied into the output list; on
// the file road the file read whole into such a buffer instead of the list copy.

#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks.h"
#include "kora/kora_decrypt.h"
#include "model_crypto.h"
#include "ratio_table.h"
#include "test_device.h"

namespace kora_bench {
namespace {

constexpr size_t kTagSize = 22;

uint8_t PlaintextByte(size_t index) {
  return static_cast<uint8_t>((static_cast<uint32_t>(index) * 2654435761u) >> 24);
}

// A tagged container of `mib` MiB of model bytes, in memory and as a file.
struct Container {
  std::vector<uint8_t> bytes;
  std::string file;
  size_t plaintextSize = 0;
};

const Container& ContainerOf(size_t mib) {
  static std::map<size_t, std::unique_ptr<Container>> made;
  std::unique_ptr<Container>& container = made[mib];
  if (!container) {
    container = std::make_unique<Container>();
    container->plaintextSize = mib << 20;
    std::vector<uint8_t> plaintext(container->plaintextSize);
    for (size_t i = 0; i < plaintext.size(); ++i) {
      plaintext[i] = PlaintextByte(i);
    }
    container->bytes = kora_test::EncryptModel(plaintext, /*withTag=*/true);
    container->file =
        kora_test::WriteScratchFile("model-" + std::to_string(mib) + ".enc", container->bytes);
  }
  return *container;
}

// The beginning and the end of the plaintext, and its length.
bool IsPlaintext(const uint8_t* bytes, size_t length, size_t expected) {
  if (bytes == nullptr || length != expected) {
    return false;
  }
  const size_t edge = length < 4096 ? length : 4096;
  for (size_t i = 0; i < edge; ++i) {
    if (bytes[i] != PlaintextByte(i) || bytes[length - 1 - i] != PlaintextByte(length - 1 - i)) {
      return false;
    }
  }
  return true;
}

// One raw EVP decryption: context, initialisation, a single update, the final block.
int RawDecrypt(const uint8_t* ciphertext, size_t size, uint8_t* plaintext) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int length = 0;
  int finalLength = 0;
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

NewPlaintext DecryptIntoNewBuffer(const uint8_t* source, size_t size) {
  NewPlaintext plain;
  plain.bytes = static_cast<uint8_t*>(malloc(size + 1));
  plain.length = RawDecrypt(source + kTagSize, size - kTagSize, plain.bytes);
  if (plain.length >= 0) {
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
  const size_t read = fread(bytes, 1, *size, file);
  bytes[*size] = 0;
  fclose(file);
  if (read != *size) {
    free(bytes);
    return nullptr;
  }
  return bytes;
}

enum class Road { kCallerBuffer, kByteList, kFile };

kora::KoraOptionsV2 InputFor(Road road, const Container& container) {
  kora::KoraOptionsV2 input;
  input.encrypted = true;
  switch (road) {
    case Road::kCallerBuffer:
      input.modelBufferPtr = const_cast<uint8_t*>(container.bytes.data());
      input.modelBufferSize = static_cast<uint32_t>(container.bytes.size());
      break;
    case Road::kByteList:
      input.modelBuffer = container.bytes;
      break;
    case Road::kFile:
      input.modelPath = container.file;
      break;
  }
  return input;
}

// Decrypt_util on one road; the caller's-buffer road's plaintext is freed by the
// caller, which is part of the call's cost.
class LibrarySide {
 public:
  LibrarySide(Road road, const Container& container)
      : road_(road), container_(container), input_(InputFor(road, container)), output_(input_) {}

  // The whole plaintext, checked once outside the measurement.
  bool FirstCall() {
    kora::Decrypt_util(input_, output_);
    const bool plain =
        road_ == Road::kCallerBuffer
            ? IsPlaintext(output_.modelBufferPtr, output_.modelBufferSize, container_.plaintextSize)
            : IsPlaintext(output_.modelBuffer.data(), output_.modelBuffer.size(),
                          container_.plaintextSize);
    GiveBack();
    return plain;
  }

  bool Call() {
    kora::Decrypt_util(input_, output_);
    const bool ok = road_ == Road::kCallerBuffer
                        ? output_.modelBufferPtr != nullptr &&
                              output_.modelBufferSize == container_.plaintextSize
                        : output_.modelBuffer.size() == container_.plaintextSize;
    GiveBack();
    return ok;
  }

 private:
  void GiveBack() {
    if (road_ == Road::kCallerBuffer) {
      free(output_.modelBufferPtr);
      output_.modelBufferPtr = input_.modelBufferPtr;
      output_.modelBufferSize = input_.modelBufferSize;
    }
  }

  const Road road_;
  const Container& container_;
  const kora::KoraOptionsV2 input_;
  kora::KoraOptionsV2 output_;  // every caller hands over a copy of the input
};

enum class Baseline { kRawEvp, kNewBuffer, kListCopies, kFileRead };

class BaselineSide {
 public:
  BaselineSide(Baseline baseline, const Container& container)
      : baseline_(baseline), container_(container), preallocated_(container.bytes.size(), 1) {
    // The output list: like the library's output record, a copy of the input made
    // before the call, so that it holds the container when the first call comes.
    if (baseline == Baseline::kListCopies) {
      list_ = container.bytes;
    }
  }

  bool Call() { return Decrypted() == container_.plaintextSize; }

 private:
  size_t Decrypted() {
    const std::vector<uint8_t>& bytes = container_.bytes;
    const size_t size = bytes.size();
    switch (baseline_) {
      case Baseline::kRawEvp: {
        const int length =
            RawDecrypt(bytes.data() + kTagSize, size - kTagSize, preallocated_.data());
        benchmark::DoNotOptimize(preallocated_.data());
        return length < 0 ? 0 : static_cast<size_t>(length);
      }
      case Baseline::kNewBuffer: {
        const NewPlaintext plain = DecryptIntoNewBuffer(bytes.data(), size);
        benchmark::DoNotOptimize(plain.bytes);
        free(plain.bytes);
        return plain.length < 0 ? 0 : static_cast<size_t>(plain.length);
      }
      case Baseline::kListCopies:
      case Baseline::kFileRead: {
        size_t sourceSize = size;
        uint8_t* source = nullptr;
        if (baseline_ == Baseline::kListCopies) {
          source = static_cast<uint8_t*>(malloc(size + 1));
          memcpy(source, bytes.data(), size);
          source[size] = 0;
        } else {
          source = ReadWhole(container_.file, &sourceSize);
          if (source == nullptr) {
            return 0;
          }
        }
        const NewPlaintext plain = DecryptIntoNewBuffer(source, sourceSize);
        if (plain.length >= 0) {
          list_.assign(plain.bytes, plain.bytes + plain.length);
        }
        free(plain.bytes);
        free(source);
        benchmark::DoNotOptimize(list_.data());
        return plain.length < 0 ? 0 : list_.size();
      }
    }
    return 0;
  }

  const Baseline baseline_;
  const Container& container_;
  std::vector<uint8_t> preallocated_;  // touched: no page of it is new during the run
  std::vector<uint8_t> list_;          // the output list, kept between calls
};

void Decrypt(benchmark::State& state, size_t mib, Road road, Baseline baseline) {
  const Container& container = ContainerOf(mib);
  LibrarySide library(road, container);
  BaselineSide base(baseline, container);
  if (!library.FirstCall()) {
    state.SkipWithError("Decrypt_util did not give the plaintext");
    return;
  }
  if (!base.Call()) {  // as on the library's side: one call before the measurement
    state.SkipWithError("the baseline did not decrypt");
    return;
  }
  Alternate(
      state, 1, [&]() { return library.Call(); }, [&]() { return base.Call(); });
}

}  // namespace

void RegisterDecryptBenchmarks() {
  for (const size_t mib : {1, 16, 128}) {
    const std::string prefix = "Decrypt/" + std::to_string(mib) + "MiB/";
    const std::string size = std::to_string(mib) + " MiB";
    const auto add = [&](const std::string& name, const std::string& label, Road road,
                         const std::string& baselineLabel, Baseline baseline, double target) {
      RegisterPair({prefix + name, label + ", " + size, baselineLabel, target},
                   benchmark::kMillisecond,
                   [mib, road, baseline](benchmark::State& s) { Decrypt(s, mib, road, baseline); });
    };
    const std::string raw = "raw EVP into a buffer allocated beforehand";
    add("caller_buffer_vs_raw_evp", "Decrypt_util, caller's buffer", Road::kCallerBuffer, raw,
        Baseline::kRawEvp, 1.05);
    add("caller_buffer_vs_new_buffer", "Decrypt_util, caller's buffer", Road::kCallerBuffer,
        "raw EVP into a new plaintext buffer", Baseline::kNewBuffer, 0);
    add("byte_list_vs_raw_evp", "Decrypt_util, byte list", Road::kByteList, raw, Baseline::kRawEvp,
        0);
    add("byte_list_vs_copies", "Decrypt_util, byte list", Road::kByteList,
        "raw EVP + list copy + new plaintext buffer + copy into the list", Baseline::kListCopies,
        1.1);
    add("file_vs_raw_evp", "Decrypt_util, file", Road::kFile, raw, Baseline::kRawEvp, 0);
    add("file_vs_read_and_copies", "Decrypt_util, file", Road::kFile,
        "raw EVP + whole-file read + new plaintext buffer + copy into the list",
        Baseline::kFileRead, 1.1);
  }
}

}  // namespace kora_bench
