# RefRecords::update over 100,000 datarefs of the stand-in host, every frame and at 10 Hz.
twk_bench(bench_update SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_update.cpp
  LIBS twkcommon kolv_xplm xphost_host)
