# Pasting and typing into a text field: a 10 MB paste against a memchr pass over the same bytes,
# and a keystroke in a long field against preparing its text alone.
twk_bench(bench_text_field SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_text_field.cpp
  LIBS kolv twk_recording_gl twk_test_log)
