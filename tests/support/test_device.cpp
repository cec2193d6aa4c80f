#include "test_device.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kora_test {
namespace fs = std::filesystem;
namespace {

std::string Environment(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) +
                             " is not set: run the tests through ctest, or through "
                             "tests/support/run_isolated.sh <test binary>");
  }
  return value;
}

const char* VariantFolder(Variant variant) {
  switch (variant) {
    case Variant::kWithoutCreate:
      return "without_create";
    case Variant::kWithoutDestroy:
      return "without_destroy";
    case Variant::kWithoutInfo:
      return "without_info";
    case Variant::kNullInfo:
      return "null_info";
    case Variant::kNeedsLazyBinding:
      return "needs_lazy_binding";
    case Variant::kFull:
      break;
  }
  return "full";
}

}  // namespace

std::string TestDevice::Root() { return Environment("KORA_DEVICE_ROOT"); }
std::string TestDevice::LoaderDir() { return Environment("KORA_TEST_LOADER_DIR"); }

void TestDevice::InstallLibrary(const std::string& library, Variant variant) {
  const fs::path target = fs::path(KORA_TEST_STANDIN_DIR) / VariantFolder(variant) / library;
  if (!fs::exists(target)) {
    throw std::runtime_error("no stand-in build " + target.string());
  }
  const fs::path link = fs::path(LoaderDir()) / library;
  fs::remove(link);
  fs::create_symlink(target, link);
}

void TestDevice::InstallUnloadable(const std::string& library) {
  const fs::path file = fs::path(LoaderDir()) / library;
  fs::remove(file);
  std::ofstream(file) << "not a shared library\n";
}

void TestDevice::UninstallLibrary(const std::string& library) {
  fs::remove(fs::path(LoaderDir()) / library);
}

bool TestDevice::IsLoaded(const std::string& library) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    return false;
  }
  dlclose(handle);
  return true;
}

std::string TestDevice::Path(const std::string& devicePath) { return Root() + devicePath; }

void TestDevice::WriteFile(const std::string& devicePath, const std::string& contents) {
  const fs::path file = Path(devicePath);
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
}

void TestDevice::WriteFile(const std::string& devicePath, const std::vector<uint8_t>& contents) {
  WriteFile(devicePath, std::string(contents.begin(), contents.end()));
}

void TestDevice::MakeDirectory(const std::string& devicePath) {
  fs::create_directories(Path(devicePath));
}

void TestDevice::Remove(const std::string& devicePath) { fs::remove_all(Path(devicePath)); }

std::string ScratchPath(const std::string& name) {
  const fs::path scratch = fs::path(TestDevice::Root()).parent_path() / "scratch";
  fs::create_directories(scratch);
  return (scratch / name).string();
}

std::string WriteScratchFile(const std::string& name, const std::string& contents) {
  const std::string path = ScratchPath(name);
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& contents) {
  return WriteScratchFile(name, std::string(contents.begin(), contents.end()));
}

std::vector<uint8_t> ReadBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kora_test
