# Whole-aircraft scan over a generated aircraft against memchr over the same objects, and from a
# cold disk against cat; the scan logs, so the test log sink stands in for the simulator's.
twk_bench(bench_aircraft SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_aircraft.cpp
  LIBS twkscan kolv twk_test_log)
