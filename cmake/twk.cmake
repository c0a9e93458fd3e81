# Small helpers shared by every library and test folder.

# A static library from every source below DIR (new files need no CMake edit), linked to DEPS.
# Until a library has sources it is an interface library, so a fresh tree still configures.
function(twk_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# Where the simulator's real lists live; tests that need them skip when it is absent.
set(TWK_SHARED_DATA_DIR "${PROJECT_SOURCE_DIR}/../shared/data" CACHE PATH "Real simulator data for tests")

# One GoogleTest executable per area: twk_test(NAME SOURCES a.cpp ... LIBS x y [LABEL l]).
function(twk_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TWK_SHARED_DATA_DIR="${TWK_SHARED_DATA_DIR}"
    TWK_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TWK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ${T_LABEL})
endfunction()

# Links a module or program against the old C library in TWK_GLIBC_FLOOR_SYSROOT (symbol versions
# are bound at link time, so this is what sets the oldest system the file loads on), adding the
# few runtime pieces that library lacks to modules that carry the C++ runtime.
function(twk_floor_link target)
  set(root ${TWK_GLIBC_FLOOR_SYSROOT})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/twkplugin/floor/glibc_floor.c)
  endif()
  target_link_options(${target} PRIVATE --sysroot=${root} -L${root}/usr/lib/x86_64-linux-gnu
                      -L${root}/lib/x86_64-linux-gnu)
  # The old library keeps threads and dlsym in libraries of their own.
  target_link_libraries(${target} PRIVATE -Wl,--push-state,--no-as-needed dl pthread -Wl,--pop-state)
endfunction()
