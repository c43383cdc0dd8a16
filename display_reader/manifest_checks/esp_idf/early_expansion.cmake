# ESP-IDF's early pass over one component's CMakeLists.txt, stood in for:
# script mode (cmake -P), where only idf_component_register is defined and
# records the requirements, and where any command that needs a project (a
# target, find_package, a custom command) fails, as in ESP-IDF.
#   cmake -DCOMPONENT=<folder> -DWANT_REQUIRES=<list> -P early_expansion.cmake
set(CMAKE_BUILD_EARLY_EXPANSION 1)
set_property(GLOBAL PROPERTY requires "<none>")
function(idf_component_register)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "SRCS;INCLUDE_DIRS;REQUIRES;PRIV_REQUIRES")
  set_property(GLOBAL PROPERTY requires "${arg_REQUIRES};${arg_PRIV_REQUIRES}")
endfunction()
foreach(command idf_build_get_property idf_component_get_property rgb565pack_add_pictures)
  cmake_language(EVAL CODE "function(${command})
    message(FATAL_ERROR \"${command} in the early pass: guard it with CMAKE_BUILD_EARLY_EXPANSION\")
  endfunction()")
endforeach()
set(CMAKE_CURRENT_SOURCE_DIR "${COMPONENT}")
include("${COMPONENT}/CMakeLists.txt")
get_property(requires GLOBAL PROPERTY requires)
string(REGEX REPLACE ";$" "" requires "${requires}")
if(NOT requires STREQUAL "${WANT_REQUIRES}")
  message(FATAL_ERROR "early pass of ${COMPONENT}: requires '${requires}', not '${WANT_REQUIRES}'")
endif()
message(STATUS "early pass of ${COMPONENT}: requires ${requires}")
