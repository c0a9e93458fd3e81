// What the search and update benchmarks share: a stand-in host with 100,000 real-shaped names.
#pragma once

#include "tests/search/real_names.h"
#include "twkcommon/src/search/allrefs.h"
#include "xphost/src/commands.h"
#include "xphost/src/datarefs.h"
#include "xphost/src/host.h"

#include <memory>
#include <string>
#include <vector>

namespace twk_bench {

constexpr std::size_t RECORD_COUNT = 100'000;

// The simulator's own names, then variations of them under other prefixes, as plug-ins and
// aircraft publish them, until there are count names.
inline std::vector<std::string> real_shaped_names(std::size_t count) {
    std::vector<std::string> real;
    if (twk_test::have_real_lists()) {
        real = twk_test::real_dataref_names();
        const auto commands = twk_test::real_command_names();
        real.insert(real.end(), commands.begin(), commands.end());
    }
    if (real.empty())
        real = {"sim/flightmodel/engine/ENGN_thro", "sim/cockpit2/gauges/indicators/airspeed_kts",
                "sim/operation/view/3d_cockpit_toggle", "sim/aircraft/view/acf_tailnum"};
    static const char* const PREFIXES[] = {
        "acme/", "myplane/systems/", "tools/",      "ZiboLike/",
        "fwl/",  "airline/fms/",     "Cust/Panel/", "sim/private/"};
    std::vector<std::string> names = real;
    for (std::size_t i = 0; names.size() < count; ++i) {
        const std::string& base = real[i % real.size()];
        const std::size_t slash = base.find('/');
        const std::string tail = slash == std::string::npos ? base : base.substr(slash + 1);
        const std::size_t round = i / real.size();
        names.push_back(PREFIXES[round % std::size(PREFIXES)] + tail + "_" + std::to_string(round));
    }
    names.resize(count);
    return names;
}

// One host for the whole run: float datarefs for every name, commands for the real commands.
struct World {
    std::unique_ptr<xphost::Host> host;
    std::vector<std::string> names;
    std::vector<XPLMDataRef> handles;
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
    static World w(RECORD_COUNT);
    return w;
}

} // namespace twk_bench
