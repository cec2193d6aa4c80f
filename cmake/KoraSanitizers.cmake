# Sanitizer and fuzzing builds (scripts/sanitize.sh, scripts/fuzz.sh).
#
# KORA_SANITIZE: every target of the project (the library, the stand-in libraries, the
# tests, the example) with AddressSanitizer, its leak detection included, and
# UndefinedBehaviorSanitizer; every report stops the process.
# KORA_SANITIZE_THREADS: the same with ThreadSanitizer, for the calls that may run on
# several threads at once.
# KORA_BUILD_FUZZERS: the libFuzzer targets of fuzz/ (clang only), with the same
# sanitizers and the library instrumented for coverage. Tests and the example are
# better run from a build of their own.

option(KORA_SANITIZE "Build with AddressSanitizer (leak detection included) and \
UndefinedBehaviorSanitizer, stopping at the first report" OFF)
option(KORA_SANITIZE_THREADS "Build with ThreadSanitizer instead, stopping at the first report"
       OFF)
option(KORA_BUILD_FUZZERS "Build the libFuzzer targets (clang; implies KORA_SANITIZE)" OFF)

if(KORA_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORA_BUILD_FUZZERS needs clang (libFuzzer); configure with "
                        "-DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14.")
  endif()
  set(KORA_SANITIZE ON)
endif()

# The library's link refuses undefined symbols, except where a sanitizer runtime
# provides them at run time.
set(KORA_NO_UNDEFINED "LINKER:--no-undefined")

if(KORA_SANITIZE AND KORA_SANITIZE_THREADS)
  message(FATAL_ERROR "KORA_SANITIZE and KORA_SANITIZE_THREADS exclude each other: "
                      "ThreadSanitizer runs in a build of its own.")
endif()

if(KORA_SANITIZE OR KORA_SANITIZE_THREADS)
  if(KORA_SANITIZE)
    set(KORA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                             -fno-omit-frame-pointer -fno-optimize-sibling-calls)
  else()
    set(KORA_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  endif()
  add_compile_options(${KORA_SANITIZER_FLAGS})
  add_link_options(${KORA_SANITIZER_FLAGS})
  if(KORA_SANITIZE_THREADS)
    # clang 14's shared ThreadSanitizer runtime crashes at start-up: each executable
    # carries the runtime and exports it to the libraries it loads, which therefore
    # link with undefined sanitizer symbols (KORA_NO_UNDEFINED stays empty).
    set(KORA_NO_UNDEFINED "")
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The library links with --no-undefined, and the stand-ins are loaded at run time:
    # one shared sanitizer runtime serves every module of the process. Found through
    # the run path, the test launcher's loader path left alone.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                    OUTPUT_VARIABLE KORA_SANITIZER_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-shared-libsan "LINKER:-rpath,${KORA_SANITIZER_RUNTIME_DIR}")
  endif()
  # Reports name functions, files and lines through llvm-symbolizer, which need not be
  # on the search path (Debian's llvm-14 installs it as llvm-symbolizer-14).
  get_filename_component(compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
  string(REGEX MATCH "^[0-9]+" compiler_major "${CMAKE_CXX_COMPILER_VERSION}")
  find_program(KORA_LLVM_SYMBOLIZER NAMES llvm-symbolizer-${compiler_major} llvm-symbolizer
               HINTS "${compiler_dir}" "/usr/lib/llvm-${compiler_major}/bin")
  if(KORA_LLVM_SYMBOLIZER)
    set(symbolizer ":external_symbolizer_path=${KORA_LLVM_SYMBOLIZER}")
  else()
    message(WARNING "llvm-symbolizer not found: sanitizer reports will show addresses only "
                    "(scripts/setup.sh installs llvm-14).")
    set(symbolizer "")
  endif()
  # Sanitizer settings of every test process (tests/support/run_isolated.sh.in) and
  # fuzz run (scripts/fuzz.sh); settings already in the environment come after them
  # and win.
  if(KORA_SANITIZE)
    set(KORA_ASAN_OPTIONS
        "detect_leaks=1:check_initialization_order=1:strict_init_order=1:\
detect_stack_use_after_return=1:strict_string_checks=1${symbolizer}")
    set(KORA_UBSAN_OPTIONS "halt_on_error=1:print_stacktrace=1${symbolizer}")
  else()
    set(KORA_TSAN_OPTIONS "halt_on_error=1${symbolizer}")
  endif()
endif()

if(KORA_BUILD_FUZZERS)
  # Coverage for libFuzzer in everything the fuzz targets call.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
