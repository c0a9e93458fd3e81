// Writes an X-Plane-like world folder for xphost from the project's own demo data.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace xphost {

// One file of the demo world: its path below the world folder and its bytes.
struct WorldFile {
    const char* path;
    const char* content;
};

// The authored demo world (xphost/demo/world), embedded at build time.
const std::vector<WorldFile>& demo_world_files();

struct MakeWorldOptions {
    std::filesystem::path dir;
    // Folder with a real simulator's DataRefs.txt and Commands.txt to use instead of ours.
    std::filesystem::path lists_dir;
    // A built plug-in to install as Resources/plugins/<its fat folder>; empty for none.
    std::filesystem::path demo_plugin;
};

// Creates (or refreshes) the world. Returns an empty string, or why it failed.
std::string make_world(const MakeWorldOptions& options);

} // namespace xphost
