# What hostile peers and texts cost: a peer array claiming 2^31 elements, searches at the limits.
twk_bench(bench_hostile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_hostile.cpp
  LIBS twkplugin twkcommon kolv_xplm xphost_host)
