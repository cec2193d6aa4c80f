#include "adapters/backend_adapters.h"

namespace kora {
namespace {

constexpr BackendTraits kCaffe{"libkora_caffe_wrapper.so", /*sdkLibrary=*/nullptr,
                               /*logsOpenFailures=*/false, /*ignoresExecuteResult=*/true};
constexpr BackendTraits kCompute{"libkora_compute_wrapper.so", nullptr, false, false};
constexpr BackendTraits kVadu{"libvadu_wrapper.so", nullptr, true, false};
constexpr BackendTraits kOrlo{"liborlo_wrapper.so", "liborlo_wrapper_sdk.so", true, false};
constexpr BackendTraits kZel{"libzel_wrapper.so", nullptr, true, false};
constexpr BackendTraits kTf{"libkora_tf_wrapper.so", nullptr, false, false};
constexpr BackendTraits kKoralite{"libkoralite_wrapper.so", nullptr, false, false};

}  // namespace

KoraCaffeAdapter::KoraCaffeAdapter() : BackendAdapter(kCaffe) {}
KoraComputeAdapter::KoraComputeAdapter() : BackendAdapter(kCompute) {}
VaduAdapter::VaduAdapter() : BackendAdapter(kVadu) {}
OrloAdapter::OrloAdapter() : BackendAdapter(kOrlo) {}
ZelAdapter::ZelAdapter() : BackendAdapter(kZel) {}
KoraTfAdapter::KoraTfAdapter() : BackendAdapter(kTf) {}
KoraliteAdapter::KoraliteAdapter() : BackendAdapter(kKoralite) {}

}  // namespace kora
