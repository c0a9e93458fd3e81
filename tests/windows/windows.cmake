# The Windows load check: a stand-in XPLM_64.dll with the SDK stubs and a loader, run under Wine
# by tests/windows/check_windows.sh.
include(${PROJECT_SOURCE_DIR}/tests/floor/stubs.cmake)
twk_generated_xplm_stubs(${CMAKE_BINARY_DIR}/xplm_generated_stubs.c)
add_library(XPLM_64 SHARED ${PROJECT_SOURCE_DIR}/tests/floor/xplm_stubs.c
  ${CMAKE_BINARY_DIR}/xplm_generated_stubs.c)
set_target_properties(XPLM_64 PROPERTIES PREFIX "" OUTPUT_NAME XPLM_64)
target_include_directories(XPLM_64 PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(XPLM_64 PRIVATE TWK_XPLM_IMPLEMENTATION)
target_link_options(XPLM_64 PRIVATE -static)

add_executable(twk_win_loader ${CMAKE_CURRENT_LIST_DIR}/win_loader.c)
target_include_directories(twk_win_loader PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(twk_win_loader PRIVATE XPLM_64)
target_link_options(twk_win_loader PRIVATE -municode -static)

# kolv's Windows services (file watcher, clipboard), xphost's plug-in loader and the web
# server's sockets tested where they run, under Wine; the loader loads the stand-in XPLM_64.dll.
include(${PROJECT_SOURCE_DIR}/cmake/cross_tests.cmake)
twk_cross_test(twk_windows_os_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/kolv/os/file_watcher_test.cpp
          ${PROJECT_SOURCE_DIR}/tests/kolv/os/folder_list_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/os_test.cpp ${CMAKE_CURRENT_LIST_DIR}/library_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/web_server_test.cpp
          ${PROJECT_SOURCE_DIR}/xphost/src/sim/library_windows.cpp
  LIBS kolv twkweb)
add_dependencies(twk_windows_os_tests XPLM_64)

