# The result list over 100,000 records: a rebuild after the result set grew, and one frame.
twk_bench(bench_rebuild SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_rebuild.cpp
  LIBS twkplugin twkcommon kolv twk_recording_gl twk_test_sim)
