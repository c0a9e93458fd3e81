// The names every 100,000-record benchmark works on: the simulator's own, then made-up variations.
#pragma once

#include "tests/twkcommon/real_names.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace twk_bench {

constexpr std::size_t RECORD_COUNT = 100'000;

// The search benchmarks' count: RECORD_COUNT, or TWK_BENCH_RECORDS where set, for the figures of
// a larger collection (TWK_BENCH_RECORDS=1000000 for a million).
inline std::size_t search_record_count() {
    const char* text = std::getenv("TWK_BENCH_RECORDS");
    const long long count = text ? std::atoll(text) : 0;
    return count > 0 ? static_cast<std::size_t>(count) : RECORD_COUNT;
}

// Figures over a handful of stand-in names would say nothing about the real collection: without
// the simulator's lists the benchmark stops with a message instead.
inline void require_real_lists() {
    if (twk_test::have_real_lists() && !twk_test::real_dataref_names().empty())
        return;
    std::fprintf(stderr,
                 "The simulator's DataRefs.txt and Commands.txt are needed in %s; configure with "
                 "-DTWK_SHARED_DATA_DIR=<folder holding xp12/> to point at them.\n",
                 twk_test::real_lists_dir().string().c_str());
    std::exit(2);
}

// The simulator's own names, then variations of them under other prefixes, as plug-ins and
// aircraft publish them, until there are count names.
inline std::vector<std::string> real_shaped_names(std::size_t count) {
    require_real_lists();
    std::vector<std::string> real = twk_test::real_dataref_names();
    const auto commands = twk_test::real_command_names();
    real.insert(real.end(), commands.begin(), commands.end());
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

} // namespace twk_bench
