# xphost for Windows: its SDK side is a DLL named XPLM_64.dll (the whole host, drawing through
# WGL, without the windowed display or the clipboard commands), which a Windows plug-in binds to as in the
# simulator; xphost.exe beside it loads plug-ins with LoadLibraryW and runs scripts.
file(GLOB_RECURSE xphost_windows_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/src/*.cpp)
add_library(xphost_windows SHARED ${xphost_windows_sources})
# Its folder of its own, apart from the load check's stand-in DLL of the same name.
set_target_properties(xphost_windows PROPERTIES PREFIX "" OUTPUT_NAME XPLM_64
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/xphost-windows
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/xphost-windows)
target_include_directories(xphost_windows PUBLIC ${PROJECT_SOURCE_DIR})
target_include_directories(xphost_windows SYSTEM PRIVATE ${TWK_HOST_HEADERS})
# The SDK's declarations without the import library: this DLL is the one they import from.
target_compile_definitions(xphost_windows
  PUBLIC $<TARGET_PROPERTY:xplm,INTERFACE_COMPILE_DEFINITIONS>
  PRIVATE TWK_XPLM_IMPLEMENTATION)
target_link_libraries(xphost_windows PRIVATE opengl32 Threads::Threads)
# The host's C++ interface too, for xphost.exe; the C++ runtime stays inside.
target_link_options(xphost_windows PRIVATE -static -Wl,--export-all-symbols "-Wl,--exclude-libs,libstdc++.a:libgcc.a:libgcc_eh.a:libwinpthread.a:libmingwex.a")

include(${CMAKE_CURRENT_LIST_DIR}/demo/demo.cmake)
add_executable(xphost_exe ${CMAKE_CURRENT_LIST_DIR}/app/main.cpp)
set_target_properties(xphost_exe PROPERTIES OUTPUT_NAME xphost
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/xphost-windows)
target_link_libraries(xphost_exe PRIVATE xphost_windows xphost_world)
target_link_options(xphost_exe PRIVATE -municode -static)
add_dependencies(xphost_exe DemoAircraft)
