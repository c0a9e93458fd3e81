// How many of the names that files hold, and that the simulator resolves, end up as records:
// in a plug-in binary whose names run into the bytes before them, and in an aircraft whose
// systems are Lua scripts of a script plug-in other than xlua. Every name the generated files
// hold is either one of the simulator's or one it does not know, so a record of any other name
// would be a false one. The figures are printed for the record.
#include "twkcommon/src/search/allrefs.h"

#include "tests/support/temp_dir.h"
#include "tests/twkcommon/host_fixture.h"
#include "tests/twkcommon/real_names.h"
#include "twkscan/src/aircraft.h"
#include "twkscan/src/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace {

using twk::RefSource;
using Names = std::vector<std::string>;

class Recall : public twk_test::HostFixture {
protected:
    void SetUp() override {
        if (!twk_test::have_real_lists())
            GTEST_SKIP() << "no real lists in " << twk_test::real_lists_dir();
        for (const std::string& name : twk_test::real_dataref_names()) {
            if (real_.insert(name).second)
                define_float(name);
            // Array elements ("[0]") are listed names but no text a file holds.
            if (name_shaped(name))
                shaped_.insert(name);
        }
    }

    struct Counted {
        std::size_t found = 0;
        std::size_t false_names = 0;
    };
    // The records made of the names, as real ones of `held` and false ones.
    Counted count(const std::vector<std::shared_ptr<twk::RefRecord>>& records,
                  const std::set<std::string>& held) {
        Counted counted;
        std::set<std::string> seen;
        for (const auto& record : records) {
            const std::string name(record->get_name());
            if (!seen.insert(name).second)
                continue;
            missing_.erase(name);
            if (held.count(name) != 0)
                ++counted.found;
            else if (real_.count(name) == 0)
                ++counted.false_names;
        }
        return counted;
    }

    static void report(const char* what, std::size_t held, const Counted& before,
                       const Counted& after) {
        std::printf("%s: %zu resolvable names; found %zu before (%.1f %%), %zu now (%.1f %%); "
                    "false names %zu before, %zu now\n",
                    what, held, before.found, 100.0 * static_cast<double>(before.found) / held,
                    after.found, 100.0 * static_cast<double>(after.found) / held,
                    before.false_names, after.false_names);
    }

    static bool name_shaped(const std::string& name) {
        const auto name_byte = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' ||
                   c == '.' || c == '/' || c == '_';
        };
        return name.size() >= 9 && name.front() != '/' && name.find('/') != std::string::npos &&
               std::all_of(name.begin(), name.end(), name_byte);
    }
    // The names a byte scan can find, and those of them no record was made for yet.
    std::string missing_text() const {
        std::string text;
        for (const std::string& name : missing_)
            text += name + "\n";
        return text;
    }

    // Every dataref name the simulator lists, and those a file can hold as they are.
    std::set<std::string> real_;
    std::set<std::string> shaped_;
    std::set<std::string> missing_;
    twk_test::TempDir dir;
};

// Every name of the simulator in one binary: a quarter each after a NUL, after a few name bytes
// of code or data, after a plug-in's own name, and after another of its own names' prefix, with
// look-alikes the simulator does not know between them.
TEST_F(Recall, NamesGluedToTheBytesBeforeThemInABinary) {
    static const char* const GLUE[] = {"satu", "x.2_", "acf-", "Lua", "_ptr", "9"};
    std::string bytes("\x7F"
                      "ELF",
                      4);
    std::set<std::string> held;
    std::size_t i = 0;
    for (const std::string& name : shaped_) {
        if (!name.starts_with("sim/"))
            continue;
        switch (i++ % 4) {
        case 0:
            bytes += '\0';
            break;
        case 1:
            bytes += GLUE[i % std::size(GLUE)];
            break;
        case 2:
            bytes += "myplug/own/unknown_" + std::to_string(i);
            break;
        case 3:
            bytes += "\x01zz/";
            break;
        }
        bytes += name;
        held.insert(name);
        bytes += '\0';
        // Look-alikes: glued and whole, neither known.
        bytes += "satusim/not/a/name_" + std::to_string(i) + '\0';
    }
    const auto path = dir.write("plugins/glued/lin.xpl", bytes);
    auto candidates = twk::scan_file_for_dataref_strings(path);
    ASSERT_TRUE(candidates) << candidates.error_text();

    // Before: each candidate resolved whole, as names from lists are.
    twk::RefRecords whole;
    const Counted before = count(whole.add(*candidates, RefSource::ListFile), held);
    twk::RefRecords glued;
    missing_ = held;
    const Counted after = count(glued.add(*candidates, RefSource::Plugin), held);
    report("Glued binary", held.size(), before, after);
    EXPECT_LT(before.found, held.size());
    EXPECT_EQ(after.found, held.size()) << missing_text();
    EXPECT_EQ(after.false_names, 0u);
}

// A generated aircraft whose systems are script-plug-in modules several folders deep, beside a
// few xlua scripts. The whole-folder scan read the xlua scripts alone before.
TEST_F(Recall, AnAircraftWithScriptPluginModules) {
    const auto acf = dir.write("Tu/tu.acf", std::string("ACF\0", 4));
    static const char* const SYSTEMS[] = {"electrical", "hydraulics",  "fuel",        "engines",
                                          "autopilot",  "gauges/left", "gauges/right"};
    std::set<std::string> held;
    std::set<std::string> in_xlua;
    std::string module;
    Names module_names;
    std::size_t n = 0;
    std::size_t modules = 0;
    for (const std::string& name : shaped_) {
        // A third of the simulator's names, forty a module, every tenth module an xlua script.
        if (n++ % 3 != 0)
            continue;
        const std::string own = "tu154/own/prop_" + std::to_string(n);
        module += "local v = globalPropertyf(\"" + name + "\")\n";
        module += "createGlobalPropertyi(\"" + own + "\", 0)\n";
        module_names.push_back(name);
        held.insert(name);
        if (module_names.size() < 40)
            continue;
        const std::string system = SYSTEMS[n % std::size(SYSTEMS)];
        const bool xlua = ++modules % 10 == 0;
        dir.write(xlua ? "Tu/plugins/xlua/scripts/" + system + "/x" + std::to_string(n) + ".lua"
                       : "Tu/plugins/sasl/data/modules/Custom Module/" + system + "/m" +
                             std::to_string(n) + ".lua",
                  module);
        if (xlua)
            in_xlua.insert(module_names.begin(), module_names.end());
        module.clear();
        module_names.clear();
    }
    if (!module.empty())
        dir.write("Tu/plugins/sasl/data/modules/main.lua", module);

    std::vector<std::string> names;
    for (twk::FileScan& scan : twk::scan_aircraft(acf, true))
        names.insert(names.end(), scan.names.begin(), scan.names.end());
    twk::RefRecords refs;
    missing_ = held;
    const Counted after = count(refs.add(names, RefSource::Aircraft), held);
    const Counted before{in_xlua.size(), 0};
    report("Aircraft with script-plug-in modules", held.size(), before, after);
    EXPECT_EQ(after.found, held.size()) << missing_text();
    EXPECT_EQ(after.false_names, 0u);
}

} // namespace
