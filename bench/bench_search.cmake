# New result sets, per-frame result updates and memory over 100,000 records, with their anchors.
twk_bench(bench_search SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_search.cpp
  LIBS twkcommon kolv_xplm xphost_host)
target_compile_definitions(bench_search PRIVATE PCRE2_CODE_UNIT_WIDTH=8)
