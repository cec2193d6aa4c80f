# Debian installs the Android logging library and BoringSSL for the host (and, with
# multiarch, for armhf) under /usr/include/android and /usr/lib/<triplet>/android.
# BoringSSL's development package (its headers and the unversioned library links)
# exists for one architecture at a time; its headers serve every architecture, and
# for another architecture the libraries of android-libboringssl are linked by their
# versioned names (libcrypto.so.0), which the searches below accept too.

if(ANDROID)
  find_library(KORA_LIBLOG log REQUIRED)
  find_library(KORA_LIBCRYPTO crypto REQUIRED)
  find_library(KORA_LIBSSL ssl REQUIRED)
  set(KORA_ANDROID_INCLUDE_DIR "")
else()
  if(NOT CMAKE_LIBRARY_ARCHITECTURE)
    message(FATAL_ERROR "The compiler reports no library architecture; cannot find "
                        "/usr/lib/<triplet>/android.")
  endif()
  set(KORA_ANDROID_LIB_DIR "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android")
  set(kora_library_suffixes "${CMAKE_FIND_LIBRARY_SUFFIXES}")
  list(APPEND CMAKE_FIND_LIBRARY_SUFFIXES .so.0)
  find_path(KORA_ANDROID_INCLUDE_DIR android/log.h PATHS /usr/include/android
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_library(KORA_LIBLOG NAMES log PATHS "${KORA_ANDROID_LIB_DIR}"
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_library(KORA_LIBCRYPTO NAMES crypto PATHS "${KORA_ANDROID_LIB_DIR}"
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_library(KORA_LIBSSL NAMES ssl PATHS "${KORA_ANDROID_LIB_DIR}"
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT KORA_ANDROID_INCLUDE_DIR OR NOT KORA_LIBLOG OR NOT KORA_LIBCRYPTO OR NOT KORA_LIBSSL)
    message(FATAL_ERROR "android-liblog-dev and android-libboringssl-dev are needed for "
                        "${CMAKE_LIBRARY_ARCHITECTURE} (looked in ${KORA_ANDROID_LIB_DIR}); "
                        "scripts/setup.sh installs them.")
  endif()
  if(NOT EXISTS "${KORA_ANDROID_INCLUDE_DIR}/openssl/evp.h")
    message(FATAL_ERROR "BoringSSL headers missing from ${KORA_ANDROID_INCLUDE_DIR}.")
  endif()
  set(CMAKE_FIND_LIBRARY_SUFFIXES "${kora_library_suffixes}")
  unset(kora_library_suffixes)
endif()

add_library(Kora::log UNKNOWN IMPORTED)
set_target_properties(Kora::log PROPERTIES IMPORTED_LOCATION "${KORA_LIBLOG}")
add_library(Kora::crypto UNKNOWN IMPORTED)
set_target_properties(Kora::crypto PROPERTIES IMPORTED_LOCATION "${KORA_LIBCRYPTO}")
# BoringSSL's libssl, for its compatibility initialiser SSL_load_error_strings.
add_library(Kora::ssl UNKNOWN IMPORTED)
set_target_properties(Kora::ssl PROPERTIES IMPORTED_LOCATION "${KORA_LIBSSL}"
                      INTERFACE_LINK_LIBRARIES Kora::crypto)
if(KORA_ANDROID_INCLUDE_DIR)
  set_target_properties(Kora::log Kora::crypto Kora::ssl PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES "${KORA_ANDROID_INCLUDE_DIR}"
                        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${KORA_ANDROID_INCLUDE_DIR}")
endif()

# nlohmann JSON (nlohmann-json3-dev), header only: the SDK's JSON options document.
find_package(nlohmann_json 3 REQUIRED)
