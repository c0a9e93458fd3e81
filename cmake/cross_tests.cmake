# Tests of a cross build, run under an emulator (Wine, qemu-user): googletest is built from the
# sources Debian's googletest package installs, since the target has no GoogleTest library.
include_guard(GLOBAL)
set(TWK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "googletest sources (Debian package googletest)")
if(NOT EXISTS ${TWK_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No googletest sources in ${TWK_GOOGLETEST_SOURCE}: install googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Their code is not held to our warnings.
add_subdirectory(${TWK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(lib gtest gtest_main gmock gmock_main)
  set_property(TARGET ${lib} PROPERTY COMPILE_OPTIONS -w)
endforeach()

# A statically linked test program: twk_cross_test(NAME SOURCES a.cpp ... [LIBS x y]).
function(twk_cross_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
  target_link_options(${name} PRIVATE -static)
endfunction()
