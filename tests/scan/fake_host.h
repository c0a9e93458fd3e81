// A minimal stand-in for the host calls the scanner's start-up makes: plug-in list and folders.
#pragma once

#include <string>
#include <vector>

namespace twk_test {

struct FakePlugin {
    int id;
    std::string path;
};

// What XPLMCountPlugins, XPLMGetNthPlugin, XPLMGetPluginInfo and XPLMGetSystemPath report.
struct FakeHost {
    std::vector<FakePlugin> plugins;
    std::string system_path;
};

FakeHost& fake_host();

} // namespace twk_test
