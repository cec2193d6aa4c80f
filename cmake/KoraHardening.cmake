# The hardening that Android's build, its NDK and Debian's package builds give every
# library: the stack protector, fortified C library calls, format-string checks, and
# relocations bound at load time and then made read-only. kora_hardening carries it
# to the project's own targets (through kora_warnings, which each links PRIVATE), so
# that neither a parent project's targets nor the installed package's consumers get
# it.
#
# FORTIFY works only where the build optimises: elsewhere it does nothing, and some C
# libraries warn, an error with -Werror. A toolchain may define _FORTIFY_SOURCE
# already, hence the -U first.
# The sanitizer and fuzz builds leave it out: their runtimes intercept the plain
# calls that the fortified ones bypass.

# KORA_FORTIFY: whether a configuration fortifies, as a generator expression that the
# tests read too.
if(KORA_SANITIZE OR KORA_SANITIZE_THREADS)
  set(KORA_FORTIFY 0)
else()
  set(KORA_FORTIFY "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
endif()

add_library(kora_hardening INTERFACE)
target_compile_options(kora_hardening INTERFACE
  -fstack-protector-strong -Wformat -Werror=format-security
  "$<${KORA_FORTIFY}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
# A target whose property KORA_LAZY_BINDING is set keeps lazy binding: the stand-in
# of a vendor library that only lazy binding loads.
target_link_options(kora_hardening INTERFACE LINKER:-z,relro
                    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:KORA_LAZY_BINDING>>>:LINKER:-z,now>")
