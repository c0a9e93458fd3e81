# The demo world for the Linux and the Windows host: its files, embedded so that xphost's
# --make-world needs no source tree, and the demo aircraft plug-in.
set(xphost_dir ${CMAKE_CURRENT_LIST_DIR}/..)
file(GLOB_RECURSE xphost_world_files RELATIVE ${xphost_dir}/demo/world
  CONFIGURE_DEPENDS ${xphost_dir}/demo/world/*)
list(SORT xphost_world_files)
set(xphost_world_cpp "// Generated from xphost/demo/world: the demo world's files.\n")
string(APPEND xphost_world_cpp "#include \"xphost/demo/make_world.h\"\n\nnamespace xphost {\n")
string(APPEND xphost_world_cpp "const std::vector<WorldFile>& demo_world_files() {\n")
string(APPEND xphost_world_cpp "    static const std::vector<WorldFile> files = {\n")
foreach(f ${xphost_world_files})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${xphost_dir}/demo/world/${f})
  file(READ ${xphost_dir}/demo/world/${f} content)
  string(APPEND xphost_world_cpp "        {\"${f}\", R\"xphost_world(${content})xphost_world\"},\n")
endforeach()
string(APPEND xphost_world_cpp "    };\n    return files;\n}\n} // namespace xphost\n")
set(xphost_world_out ${CMAKE_BINARY_DIR}/xphost/demo_world_files.cpp)
if(EXISTS ${xphost_world_out})
  file(READ ${xphost_world_out} xphost_world_old)
endif()
if(NOT "${xphost_world_old}" STREQUAL "${xphost_world_cpp}")
  file(WRITE ${xphost_world_out} "${xphost_world_cpp}")
endif()

add_library(xphost_world STATIC ${xphost_dir}/demo/make_world.cpp ${xphost_world_out})
target_include_directories(xphost_world PUBLIC ${PROJECT_SOURCE_DIR})

# A small plug-in with its own datarefs and command, so that worlds hold a real binary.
add_library(DemoAircraft MODULE ${xphost_dir}/demo/demo_aircraft_plugin.cpp)
target_link_libraries(DemoAircraft PRIVATE xplm)
if(WIN32)
  set(xphost_demo_platform win_x64)
  target_link_options(DemoAircraft PRIVATE -static)
else()
  set(xphost_demo_platform lin_x64)
endif()
set_target_properties(DemoAircraft PROPERTIES PREFIX "" SUFFIX ".xpl" OUTPUT_NAME DemoAircraft
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/xphost_plugins/DemoAircraft/${xphost_demo_platform}
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/xphost_plugins/DemoAircraft/${xphost_demo_platform})
