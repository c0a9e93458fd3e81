// The direction of the libraries and of the folders inside them, read from what the compiler
// itself wrote down as each object's dependencies: every header it opened counts, however the
// include was spelt and through however many other headers it came.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One object: its source and every project file it was built from, relative to the source
// folder.
struct Unit {
    std::string source;
    std::vector<std::string> uses;
};

// A compiler dependency file: "object: source header... " with backslash-newline continuations.
std::vector<std::string> depfile_paths(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    std::string joined;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '\\' && i + 1 < all.size() && all[i + 1] == '\n') {
            joined += ' ';
            ++i;
        } else {
            joined += all[i];
        }
    }
    std::vector<std::string> paths;
    const std::size_t colon = joined.find(": ");
    if (colon == std::string::npos)
        return paths;
    std::istringstream words(joined.substr(colon + 2));
    for (std::string word; words >> word;)
        paths.push_back(word);
    return paths;
}

// The project file a path names, or empty for a file elsewhere (the system's, generated ones).
std::string in_project(const std::string& path, const fs::path& root) {
    const fs::path normal = fs::path(path).lexically_normal();
    const fs::path relative = normal.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return relative.generic_string();
}

std::vector<Unit> units() {
    const fs::path root = fs::path(TWK_SOURCE_DIR).lexically_normal();
    std::vector<Unit> found;
    for (const auto& entry : fs::recursive_directory_iterator(TWK_BINARY_DIR)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.size() < 4 ||
            name.compare(name.size() - 4, 4, ".o.d") != 0)
            continue;
        const std::vector<std::string> paths = depfile_paths(entry.path());
        if (paths.empty())
            continue;
        Unit unit{in_project(paths.front(), root), {}};
        // A source since removed left its dependency file behind in an incremental build.
        if (unit.source.empty() || !fs::exists(root / unit.source))
            continue;
        for (std::size_t i = 1; i < paths.size(); ++i)
            if (std::string used = in_project(paths[i], root); !used.empty())
                unit.uses.push_back(std::move(used));
        found.push_back(std::move(unit));
    }
    return found;
}

bool under(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size() + 1, folder + "/") == 0;
}
bool directly_in(const std::string& path, const std::string& folder) {
    return fs::path(path).parent_path().generic_string() == folder;
}
std::string library(const std::string& path) {
    return *fs::path(path).begin();
}

using Match = std::function<bool(const std::string&)>;
Match below(std::string folder) {
    return [folder](const std::string& p) { return under(p, folder); };
}
Match top_of(std::string folder) {
    return [folder](const std::string& p) { return directly_in(p, folder); };
}
Match file(std::string name) {
    return [name](const std::string& p) { return p == name; };
}

// What each library may be built from: its own files and those of the libraries below it.
const std::map<std::string, std::set<std::string>> LIBRARIES = {
    {"xplm", {"xplm"}},
    {"kolv", {"xplm", "kolv"}},
    {"twkcommon", {"xplm", "kolv", "twkcommon"}},
    {"twkscan", {"xplm", "kolv", "twkscan"}},
    {"twkapi", {"twkapi"}},
    // The web server knows nothing of the simulator: requests reach it through the plug-in.
    {"twkweb", {"kolv", "twkweb"}},
    {"twkplugin", {"xplm", "twkapi", "kolv", "twkcommon", "twkscan", "twkweb", "twkplugin"}},
    {"xphost", {"xplm", "twkapi", "xphost"}},
};

// Folders inside a library that may not use some of its other files.
struct Forbidden {
    const char* rule;
    Match source;
    Match used;
};

const std::vector<Forbidden>& forbidden() {
    static const std::vector<Forbidden> rules = {
        // kolv: util <- the services at the top (log, paths, GL loader) <- os <- xplane_ui <-
        // widgets.
        {"kolv's util uses nothing else of kolv", below("kolv/src/util"),
         [](const std::string& p) {
             return under(p, "kolv/src/os") || under(p, "kolv/src/xplane_ui") ||
                    directly_in(p, "kolv/src");
         }},
        {"kolv's services use no os or toolkit", top_of("kolv/src"),
         [](const std::string& p) {
             return under(p, "kolv/src/os") || under(p, "kolv/src/xplane_ui");
         }},
        {"kolv's os uses no toolkit", below("kolv/src/os"), below("kolv/src/xplane_ui")},
        {"kolv's toolkit uses no widget", top_of("kolv/src/xplane_ui"),
         below("kolv/src/xplane_ui/widgets")},
        // twkplugin: the plug-in object and its menu are above the windows and the watch tools,
        // and the watch tools are below the windows.
        {"windows do not use the plug-in object", below("twkplugin/src/ui"),
         file("twkplugin/src/plugin.h")},
        {"windows do not use the menu", below("twkplugin/src/ui"), below("twkplugin/src/menu")},
        {"watch tools do not use the plug-in object", below("twkplugin/src/watch"),
         file("twkplugin/src/plugin.h")},
        {"watch tools do not use the menu", below("twkplugin/src/watch"),
         below("twkplugin/src/menu")},
        {"watch tools do not use windows", below("twkplugin/src/watch"), below("twkplugin/src/ui")},
    };
    return rules;
}

class Layering : public testing::Test {
protected:
    static void SetUpTestSuite() { all_ = units(); }
    static inline std::vector<Unit> all_;
};

TEST_F(Layering, EveryLibraryWasBuiltAndChecked) {
    std::set<std::string> seen;
    for (const Unit& unit : all_)
        seen.insert(library(unit.source));
    for (const auto& [name, allowed] : LIBRARIES) {
        // The public header alone has no object of its own.
        if (name != "twkapi" && name != "xplm") {
            EXPECT_TRUE(seen.count(name)) << "no object of " << name << ": build before checking";
        }
    }
}

TEST_F(Layering, EveryLibraryIsBuiltOnlyFromTheOnesBelowIt) {
    for (const Unit& unit : all_) {
        const auto rules = LIBRARIES.find(library(unit.source));
        if (rules == LIBRARIES.end())
            continue;
        for (const std::string& used : unit.uses)
            EXPECT_TRUE(rules->second.count(library(used)))
                << unit.source << " uses " << used << ": " << rules->first << " may use only "
                << testing::PrintToString(rules->second);
    }
}

TEST_F(Layering, FoldersKeepTheirOrderInsideALibrary) {
    for (const Unit& unit : all_) {
        for (const Forbidden& rule : forbidden()) {
            if (!rule.source(unit.source))
                continue;
            for (const std::string& used : unit.uses)
                EXPECT_FALSE(rule.used(used))
                    << rule.rule << ": " << unit.source << " uses " << used;
        }
    }
}

// The simulator is reached through kolv/src/sim alone: of the plug-in's libraries, only the SDK's
// implementation there and the entry points are built from the SDK's declarations.
bool may_use_the_sdk(const std::string& source) {
    return (directly_in(source, "kolv/src/sim") &&
            fs::path(source).filename().string().starts_with("xplm_")) ||
           source == "twkplugin/src/entry_points.cpp";
}

TEST_F(Layering, OnlyTheSimulatorsImplementationUsesTheSdk) {
    const std::set<std::string> products = {"kolv", "twkcommon", "twkscan", "twkweb", "twkplugin"};
    for (const Unit& unit : all_) {
        if (!products.count(library(unit.source)) || may_use_the_sdk(unit.source))
            continue;
        for (const std::string& used : unit.uses)
            EXPECT_NE(library(used), "xplm")
                << unit.source << " uses " << used << ": the SDK is reached through kolv/src/sim";
    }
}

TEST(LayeringSdk, TheImplementationAndTheEntryPointsAloneMayUseIt) {
    EXPECT_TRUE(may_use_the_sdk("kolv/src/sim/xplm_values.cpp"));
    EXPECT_TRUE(may_use_the_sdk("twkplugin/src/entry_points.cpp"));
    EXPECT_FALSE(may_use_the_sdk("kolv/src/sim/values.cpp"));
    EXPECT_FALSE(may_use_the_sdk("kolv/src/xplane_ui/xplm_window.cpp"));
    EXPECT_FALSE(may_use_the_sdk("twkplugin/src/plugin.cpp"));
}

// The check itself: a dependency file spelt the ways the compilers write them.
TEST(LayeringDepfile, PathsAreReadAcrossContinuationsAndNormalised) {
    const fs::path dir = fs::temp_directory_path() / ("twk_layering_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "a.cpp.o.d";
    std::ofstream(file) << "x/a.cpp.o: \\\n /src/kolv/src/a.cpp /usr/include/stdio.h \\\n"
                           " /src/kolv/src/../../twkplugin/src/plugin.h\n";
    const auto paths = depfile_paths(file);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(in_project(paths[0], "/src"), "kolv/src/a.cpp");
    EXPECT_EQ(in_project(paths[1], "/src"), "");
    EXPECT_EQ(in_project(paths[2], "/src"), "twkplugin/src/plugin.h");
    fs::remove_all(dir);
}

} // namespace
