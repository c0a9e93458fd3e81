#New result sets and per - frame result updates over 100, 000 records.
twk_bench(bench_search SOURCES ${CMAKE_CURRENT_SOURCE_DIR} /
          bench_search.cpp LIBS twkcommon xphost_host)
