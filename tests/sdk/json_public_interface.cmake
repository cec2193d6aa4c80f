# Fails when the library's own code names the JSON library's detail namespace, which
# is no part of that library's public interface and may change in any release
# without notice. Run as: cmake -DSOURCE_DIR=<project> -P json_public_interface.cmake
file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${SOURCE_DIR}/src/*" "${SOURCE_DIR}/include/*" "${SOURCE_DIR}/platform/*")
set(users "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" uses REGEX "nlohmann::detail")
  if(uses)
    list(APPEND users "${source}")
  endif()
endforeach()
if(users)
  list(JOIN users "\n  " users)
  message(FATAL_ERROR "nlohmann::detail, outside the JSON library's public interface, in:\n  ${users}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files use only the JSON library's public interface")
