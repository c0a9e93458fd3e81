// The host calls the scanner and the path functions make, answered from twk_test::fake_host().
#include "tests/scan/fake_host.h"

#include "xplm/xplm.h"

#include <cstring>

namespace twk_test {

// Answers the host's plug-in and path calls from one shared FakeHost, which a test fills in
// through fake_host() before it runs code that asks. It is created on first use and kept for the
// whole process, so what one test sets remains until it is overwritten.
FakeHost& fake_host() {
    static FakeHost host;
    return host;
}

} // namespace twk_test

namespace {

// The host fills 512-byte buffers with NUL-terminated text.
void fill(char* buffer, const std::string& text) {
    // A null buffer is skipped, so callers can leave out fields they do not want.
    if (buffer != nullptr)
        std::strncpy(buffer, text.c_str(), 511);
}

} // namespace

XPLM_API int XPLMCountPlugins(void) {
    return static_cast<int>(twk_test::fake_host().plugins.size());
}

XPLM_API XPLMPluginID XPLMGetNthPlugin(int inIndex) {
    // An index out of range throws from at().
    return twk_test::fake_host().plugins.at(static_cast<std::size_t>(inIndex)).id;
}

XPLM_API XPLMPluginID XPLMFindPluginByPath(const char* inPath) {
    for (const auto& plugin : twk_test::fake_host().plugins)
        if (inPath && plugin.path == inPath)
            return plugin.id;
    return XPLM_NO_PLUGIN_ID;
}

XPLM_API void XPLMGetPluginInfo(XPLMPluginID inPlugin, char* outName, char* outFilePath,
                                char* outSignature, char* outDescription) {
    for (const auto& plugin : twk_test::fake_host().plugins) {
        // An unknown id leaves the buffers untouched.
        if (plugin.id != inPlugin)
            continue;
        fill(outName, "plugin");
        fill(outFilePath, plugin.path);
        fill(outSignature, "sig");
        fill(outDescription, "");
    }
}

XPLM_API void XPLMGetSystemPath(char* outSystemPath) {
    fill(outSystemPath, twk_test::fake_host().system_path);
}

XPLM_API void XPLMGetPrefsPath(char* outPrefsPath) {
    // Joined without a separator, so system_path has to end in a slash.
    fill(outPrefsPath, twk_test::fake_host().system_path + "Output/preferences/Set X-Plane.prf");
}

XPLM_API void XPLMGetNthAircraftModel(int, char* outFileName, char* outPath) {
    fill(outFileName, "");
    fill(outPath, "");
}
