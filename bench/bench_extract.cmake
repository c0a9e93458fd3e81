# Name extraction from a sparse and a name-dense binary against a memchr pass over the same bytes.
twk_bench(bench_extract SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_extract.cpp LIBS twkscan)
