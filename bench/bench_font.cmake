# Preparing, measuring and building the font's atlas (start-up cost) over the recording GL.
twk_bench(bench_font SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_font.cpp
  LIBS kolv twk_recording_gl twk_test_log)
