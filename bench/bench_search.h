// What the search and update benchmarks share: a stand-in host with 100,000 real-shaped names (or
// as many as TWK_BENCH_RECORDS says).
#pragma once

#include "bench/bench_names.h"
#include "kolv/src/sim/xplm_scope.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkcommon/src/search/searcher.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"

#include <memory>
#include <string>
#include <vector>

namespace twk_bench {

// One host for the whole run: float datarefs for every name, commands for the real commands.
struct World {
    std::unique_ptr<xphost::Host> host;
    std::vector<std::string> names;
    std::vector<XPLMDataRef> handles;
    kolv::sim::XplmScope sdk;
    twk::RefRecords refs;

    explicit World(std::size_t count) {
        xphost::HostOptions options;
        options.load_world_plugins = false;
        options.load_world_lists = false;
        host = std::make_unique<xphost::Host>(options);
        names = real_shaped_names(count);
        for (const auto& name : names) {
            handles.push_back(host->datarefs().define(name, xphost::DataType::Float, true));
            host->datarefs().put_float(handles.back(), static_cast<float>(handles.size()));
        }
        refs.add(names, twk::RefSource::Xplane);
    }
};

inline World& world() {
    static World w(search_record_count());
    return w;
}

} // namespace twk_bench
