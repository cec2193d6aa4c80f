# What `cmake --install` puts in place (KORA_INSTALL): the library, the public headers,
# the CMake package kora_vndk (imported target kora::vndk, with kora::headers for the
# headers alone) and the pkg-config file kora_vndk.pc.

include(CMakePackageConfigHelpers)

set(KORA_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/kora_vndk" CACHE STRING
    "Where the CMake package files go, relative to the install prefix")
mark_as_advanced(KORA_INSTALL_CMAKEDIR)

install(TARGETS kora_vndk kora_headers EXPORT kora_vndk_targets
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(DIRECTORY include/kora include/kora_sdk DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
        FILES_MATCHING PATTERN "*.h")
install(EXPORT kora_vndk_targets NAMESPACE kora:: FILE kora_vndkTargets.cmake
        DESTINATION "${KORA_INSTALL_CMAKEDIR}")

configure_package_config_file(cmake/kora_vndkConfig.cmake.in
                              "${PROJECT_BINARY_DIR}/kora_vndkConfig.cmake"
                              INSTALL_DESTINATION "${KORA_INSTALL_CMAKEDIR}")
# The architecture is checked too: a 32-bit ARM build is no package for a 64-bit one.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/kora_vndkConfigVersion.cmake"
                                 COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/kora_vndkConfig.cmake"
              "${PROJECT_BINARY_DIR}/kora_vndkConfigVersion.cmake"
        DESTINATION "${KORA_INSTALL_CMAKEDIR}")

# The pkg-config file finds the prefix from its own place, so that an install into
# another prefix (cmake --install --prefix) holds.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(KORA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(KORA_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(KORA_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH kora_pc_up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" kora_pc_up "${kora_pc_up}")
  set(KORA_PC_PREFIX "\${pcfiledir}/${kora_pc_up}")
  set(KORA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(KORA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  unset(kora_pc_up)
endif()
configure_file(cmake/kora_vndk.pc.in "${PROJECT_BINARY_DIR}/kora_vndk.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/kora_vndk.pc"
        DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
