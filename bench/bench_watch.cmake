# Watching over 100,000 records with the recording GL: plot drawing, snapshot, changed-since pass.
twk_bench(bench_watch SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_watch.cpp
  ${PROJECT_SOURCE_DIR}/tests/tool_windows/fake_refs.cpp
  LIBS twkplugin twkcommon kolv twk_recording_gl twk_test_log)
