# Over the stand-in host's datarefs: a snapshot of 100,000 records, the changed-since pass over
# them, and recording 100 datarefs at every frame.
twk_bench(bench_watch_host SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_watch_host.cpp
  LIBS twkplugin twkcommon kolv kolv_xplm xphost_host)
