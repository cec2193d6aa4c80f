// Sanitizer builds only: a leak check right before every dlclose of a test process.
//
// LeakSanitizer names the frames of a leak report when it reports, normally at the end
// of the process. By then the library under test has unloaded the stand-in libraries
// it opened, and frames in their code would be reported as "<unknown module>". This
// dlclose, which takes precedence over the C library's for every module of the
// process, first reports what has leaked so far, while the library being unloaded is
// still mapped, then unloads it. The report at the end of the process still decides
// the test's result.

#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

extern "C" int dlclose(void* handle) noexcept {
  using Close = int (*)(void*);
  static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
  __lsan_do_recoverable_leak_check();
  return next(handle);
}
