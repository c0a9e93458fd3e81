# The old-system check's loader and unwinder probe, linked against the same old C library as the
# plug-in; tests/floor/check_floor.sh runs them in that userland.
include(${CMAKE_CURRENT_LIST_DIR}/stubs.cmake)
twk_generated_xplm_stubs(${CMAKE_BINARY_DIR}/xplm_generated_stubs.c)
add_executable(twk_floor_loader ${CMAKE_CURRENT_LIST_DIR}/floor_loader.c
  ${CMAKE_CURRENT_LIST_DIR}/xplm_stubs.c ${CMAKE_BINARY_DIR}/xplm_generated_stubs.c)
target_include_directories(twk_floor_loader PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(twk_floor_loader PROPERTIES ENABLE_EXPORTS ON)
twk_floor_link(twk_floor_loader)

add_library(twk_unwind_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/unwind_probe.cpp)
set_target_properties(twk_unwind_probe PROPERTIES PREFIX "")
target_link_options(twk_unwind_probe PRIVATE -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL)
twk_floor_link(twk_unwind_probe)
