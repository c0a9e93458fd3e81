// A loadable module that copies through the installed clipboard, as the plug-in does, so that a
// test can unload it while the clipboard's thread still serves the text.
#include "kolv/src/os/clipboard.h"
#include "kolv/src/os/clipboard_x11.h"

#include <cstdio>

namespace {

// At load, with patient waits: the machine running the tests may be busy.
[[gnu::constructor]] void install_patient_clipboard() {
    kolv::X11ClipboardOptions options;
    options.answer_wait = std::chrono::seconds(30);
    options.connect_wait = std::chrono::seconds(30);
    kolv::install_clipboard(kolv::make_x11_clipboard(options));
}

} // namespace

// A failure says why on stderr, where the test's output keeps it.
extern "C" __attribute__((visibility("default"))) int module_copy(const char* text) {
    auto context = kolv::current_clipboard()->open();
    if (!context) {
        std::fprintf(stderr, "module_copy: %s\n", context.error_text().c_str());
        return 1;
    }
    auto copied = (*context)->set_text(text);
    if (!copied) {
        std::fprintf(stderr, "module_copy: %s\n", copied.error_text().c_str());
        return 1;
    }
    return 0;
}
