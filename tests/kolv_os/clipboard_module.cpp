// A loadable module that copies through the system clipboard, as the plug-in does, so that a
// test can unload it while the clipboard's thread still serves the text.
#include "kolv/src/os/clipboard.h"

extern "C" __attribute__((visibility("default"))) int module_copy(const char* text) {
    auto context = kolv::current_clipboard()->open();
    return context && (*context)->set_text(text) ? 0 : 1;
}
