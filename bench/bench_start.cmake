twk_bench(bench_start SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_start.cpp LIBS twkplugin kolv_xplm xphost_host)
