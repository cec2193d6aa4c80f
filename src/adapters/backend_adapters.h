#ifndef KORA_SRC_ADAPTERS_BACKEND_ADAPTERS_H_
#define KORA_SRC_ADAPTERS_BACKEND_ADAPTERS_H_

#include "adapters/backend_adapter.h"

// One adapter per backend wrapper library; each states only what is its own.

namespace kora {

// libkora_caffe_wrapper.so: Caffe on the CPU. Execute always answers 0.
class KoraCaffeAdapter final : public BackendAdapter {
 public:
  KoraCaffeAdapter();
};

// libkora_compute_wrapper.so: Caffe and TensorFlow on the GPU and the DSP,
// TensorFlow Lite on the GPU, and model types 6 and 7.
class KoraComputeAdapter final : public BackendAdapter {
 public:
  KoraComputeAdapter();
};

// libvadu_wrapper.so: .dlc models on the DSP and the NPU.
class VaduAdapter final : public BackendAdapter {
 public:
  VaduAdapter();
};

// liborlo_wrapper.so, or liborlo_wrapper_sdk.so for a V2 Open with
// kOrloSdkThreadCount threads: orlo models on any compute unit.
class OrloAdapter final : public BackendAdapter {
 public:
  OrloAdapter();
};

// libzel_wrapper.so: zel models on the DSP.
class ZelAdapter final : public BackendAdapter {
 public:
  ZelAdapter();
};

// libkora_tf_wrapper.so: TensorFlow on the CPU.
class KoraTfAdapter final : public BackendAdapter {
 public:
  KoraTfAdapter();
};

// libkoralite_wrapper.so: TensorFlow Lite on the CPU.
class KoraliteAdapter final : public BackendAdapter {
 public:
  KoraliteAdapter();
};

}  // namespace kora

#endif  // KORA_SRC_ADAPTERS_BACKEND_ADAPTERS_H_
