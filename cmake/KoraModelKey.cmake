# Key and IV of the encrypted model containers: build settings, checked here and
# compiled into a generated source. Their values are never printed.

set(KORA_DEV_MODEL_AES_KEY "KORA_DEVELOPMENT_KEY_NOT_SECRET!")
set(KORA_DEV_MODEL_AES_IV "KORA_DEV_IV_0001")

set(KORA_MODEL_AES_KEY "${KORA_DEV_MODEL_AES_KEY}" CACHE STRING
    "AES-256 key of the model containers: 32 ASCII characters")
set(KORA_MODEL_AES_IV "${KORA_DEV_MODEL_AES_IV}" CACHE STRING
    "AES-CBC IV of the model containers: 16 ASCII characters")
mark_as_advanced(KORA_MODEL_AES_KEY KORA_MODEL_AES_IV)

function(kora_check_ascii_setting name expected_length)
  string(LENGTH "${${name}}" length)
  if(NOT length EQUAL expected_length)
    message(FATAL_ERROR "${name} must hold exactly ${expected_length} ASCII characters "
                        "(it holds ${length}).")
  endif()
  if(NOT "${${name}}" MATCHES "^[ -~]+$")
    message(FATAL_ERROR "${name} must hold printable ASCII characters only.")
  endif()
endfunction()

kora_check_ascii_setting(KORA_MODEL_AES_KEY 32)
kora_check_ascii_setting(KORA_MODEL_AES_IV 16)

if(KORA_MODEL_AES_KEY STREQUAL KORA_DEV_MODEL_AES_KEY OR
   KORA_MODEL_AES_IV STREQUAL KORA_DEV_MODEL_AES_IV)
  message(WARNING "KORA_MODEL_AES_KEY or KORA_MODEL_AES_IV holds its development value. "
                  "Such a build only decrypts containers made with the development key "
                  "(tests, the example); set both for a device build.")
endif()

# "AB" -> "0x41, 0x42, "
function(kora_bytes_initializer text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${hex}")
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

kora_bytes_initializer("${KORA_MODEL_AES_KEY}" KORA_KEY_BYTES)
kora_bytes_initializer("${KORA_MODEL_AES_IV}" KORA_IV_BYTES)
set(KORA_MODEL_KEY_SOURCE "${PROJECT_BINARY_DIR}/generated/model_key.cpp")
configure_file("${CMAKE_CURRENT_LIST_DIR}/model_key.cpp.in" "${KORA_MODEL_KEY_SOURCE}" @ONLY)
unset(KORA_KEY_BYTES)
unset(KORA_IV_BYTES)
