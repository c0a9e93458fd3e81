# Recording 100 datarefs of the stand-in host at every frame.
twk_bench(bench_record SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_record.cpp
  LIBS twkplugin twkcommon kolv xphost_host)
