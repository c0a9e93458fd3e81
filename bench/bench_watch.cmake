# A history plot of a minute of samples, drawn with the recording GL.
twk_bench(bench_watch SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_watch.cpp
  LIBS twkplugin twkcommon kolv twk_recording_gl twk_test_log)
