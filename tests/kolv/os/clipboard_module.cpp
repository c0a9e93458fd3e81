// A loadable module that copies through the installed clipboard, as the plug-in does, so that a
// test can unload it while the clipboard's thread still serves the text.
#include "kolv/src/os/clipboard.h"
#include "kolv/src/os/clipboard_x11.h"

namespace {

// At load, with patient waits: the machine running the tests may be busy.
[[gnu::constructor]] void install_patient_clipboard() {
    kolv::X11ClipboardOptions options;
    options.answer_wait = std::chrono::seconds(30);
    options.connect_wait = std::chrono::seconds(30);
    kolv::install_clipboard(kolv::make_x11_clipboard(options));
}

} // namespace

extern "C" __attribute__((visibility("default"))) int module_copy(const char* text) {
    auto context = kolv::current_clipboard()->open();
    return context && (*context)->set_text(text) ? 0 : 1;
}
