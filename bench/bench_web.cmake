# The web server under load: 50 socket clients with 1,000 subscriptions each against the frame's
# share of the server with none.
twk_bench(bench_web SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_web.cpp
          LIBS twkplugin twkcommon kolv kolv_xplm xphost_host)
