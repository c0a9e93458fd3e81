// The five C entry points the host calls; nothing thrown inside ever reaches the host.
#include "kolv/src/font.h"
#include "kolv/src/os/clipboard.h"
#include "kolv/src/xplog.h"
#include "twkplugin/src/plugin.h"
#include "xplm/xplm.h"

#include <cstdio>
#include <exception>
#include <optional>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
// Declared by no header; the runtime exports it for memory checkers.
void __freeres() noexcept;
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

template <class F> void guarded(const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        TWK_ERROR("Unexpected error in ", where, ": ", e.what());
    } catch (...) {
        TWK_ERROR("Unexpected error in ", where);
    }
}

} // namespace

PLUGIN_API int XPluginStart(char* outName, char* outSignature, char* outDescription) {
    try {
        if (XPLMHasFeature("XPLM_USE_NATIVE_PATHS") != 1) {
            std::fputs("Panic in XPluginStart\n", stderr);
            return 0;
        }
        XPLMEnableFeature("XPLM_USE_NATIVE_PATHS", 1);
        auto started = twk::TWKPluginWrapper::start();
        if (!started) {
            release_process_state();
            write_host_line("Plugin failed to start: " + started.error_text());
            return 0;
        }
        WRAPPER.emplace(std::move(started.value()));
        const twk::PluginInfo info = WRAPPER->info();
        twk::copy_to_host_buffer(outName, info.name);
        twk::copy_to_host_buffer(outSignature, info.signature);
        twk::copy_to_host_buffer(outDescription, info.description);
        return 1;
    } catch (const std::exception& e) {
        WRAPPER.reset();
        release_process_state();
        write_host_line(std::string("Plugin failed to start: ") + e.what());
    } catch (...) {
        WRAPPER.reset();
        release_process_state();
        write_host_line("Plugin failed to start: unexpected error");
    }
    return 0;
}

PLUGIN_API void XPluginStop(void) {
    guarded("XPluginStop", [] {
        WRAPPER.reset();
        release_process_state();
    });
}

PLUGIN_API int XPluginEnable(void) {
    return 1;
}

PLUGIN_API void XPluginDisable(void) {}

PLUGIN_API void XPluginReceiveMessage(XPLMPluginID inFromWho, int inMessage, void* inParam) {
    guarded("XPluginReceiveMessage", [&] {
        if (WRAPPER)
            WRAPPER->receive_message(inFromWho, inMessage, inParam);
    });
}
