// The five C entry points the host calls; nothing thrown inside ever reaches the host.
#include "kolv/src/guard.h"
#include "kolv/src/os/clipboard.h"
#include "kolv/src/sim/screen.h"
#include "kolv/src/sim/services.h"
#include "kolv/src/sim/values.h"
#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplog.h"
#include "twkplugin/src/plugin.h"
#include "xplm/xplm.h"

#include <cstdio>
#include <optional>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
// Declared by no header; the runtime exports it for memory checkers.
void __freeres() noexcept; // NOLINT(bugprone-reserved-identifier): the runtime's own name
} // namespace __gnu_cxx
#endif

namespace {

std::optional<twk::TWKPluginWrapper> WRAPPER;

void write_host_line(const std::string& text) {
    const std::string line = text.find('\0') != std::string::npos
                                 ? std::string("[xplm] Invalid debug message\n")
                                 : text + "\n";
    XPLMDebugString(line.c_str());
}

// What outlives the plug-in object but not the library: released at stop and after a failed
// start, so that a reload leaves nothing behind.
void release_process_state() {
    // While the host's GL context is current.
    kolv::MAIN_FONT.release();
    // The system clipboard's thread ends here rather than while the host unloads us.
    kolv::install_clipboard(nullptr);
}

#if defined(__GLIBCXX__)
// The C++ runtime linked into this library keeps a buffer for exceptions thrown when memory runs
// out, allocated at load and never freed: a reload would leave one behind each time. Once the
// library is being unloaded no exception can be thrown any more, so it goes with it.
__attribute__((destructor)) void release_runtime_buffers() {
    __gnu_cxx::__freeres();
}
#endif

// A start that failed leaves no state behind and tells the host why.
int fail_start(const std::string& text) {
    WRAPPER.reset();
    release_process_state();
    write_host_line("Plugin failed to start: " + text);
    return 0;
}

} // namespace

PLUGIN_API int XPluginStart(char* outName, char* outSignature, char* outDescription) {
    kolv::note_main_thread();
    kolv::sim::install_values(&kolv::sim::xplm_values());
    kolv::sim::install_screen(&kolv::sim::xplm_screen());
    kolv::sim::install_services(&kolv::sim::xplm_services());
    return kolv::guarded_or(
        [&] {
            if (XPLMHasFeature("XPLM_USE_NATIVE_PATHS") != 1) {
                std::fputs("Panic in XPluginStart\n", stderr);
                return 0;
            }
            XPLMEnableFeature("XPLM_USE_NATIVE_PATHS", 1);
            auto started = twk::TWKPluginWrapper::start();
            if (!started)
                return fail_start(started.error_text());
            WRAPPER.emplace(std::move(started.value()));
            const twk::PluginInfo info = WRAPPER->info();
            twk::copy_to_host_buffer(outName, info.name);
            twk::copy_to_host_buffer(outSignature, info.signature);
            twk::copy_to_host_buffer(outDescription, info.description);
            return 1;
        },
        [](const char* text) { return fail_start(text != nullptr ? text : "unexpected error"); });
}

PLUGIN_API void XPluginStop(void) {
    kolv::guarded("XPluginStop", [] {
        WRAPPER.reset();
        release_process_state();
    });
}

PLUGIN_API int XPluginEnable(void) {
    kolv::guarded("XPluginEnable", [] {
        if (WRAPPER)
            WRAPPER->enable(true);
    });
    return 1;
}

PLUGIN_API void XPluginDisable(void) {
    kolv::guarded("XPluginDisable", [] {
        if (WRAPPER)
            WRAPPER->enable(false);
    });
}

PLUGIN_API void XPluginReceiveMessage(XPLMPluginID inFromWho, int inMessage, void* inParam) {
    kolv::guarded("XPluginReceiveMessage", [&] {
        if (WRAPPER)
            WRAPPER->receive_message(inFromWho, inMessage, inParam);
    });
}
