// The system clipboard as three operations that each fail with a readable text: open a context,
// read its text, replace its text. Widgets use the installed clipboard; tests install an
// in-memory one.
#pragma once

#include "kolv/src/util/result.h"

#include <memory>
#include <string>
#include <string_view>

namespace kolv {

// One use of the clipboard, from opening it to the end of the operation.
class ClipboardContext {
public:
    virtual ~ClipboardContext() = default;
    // UTF-8 text.
    virtual Result<std::string> get_text() = 0;
    virtual Result<void> set_text(std::string_view text) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual Result<std::unique_ptr<ClipboardContext>> open() = 0;
};

// The platform's clipboard; where there is none, one whose operations fail with a text saying so.
std::shared_ptr<Clipboard> make_system_clipboard();

// The clipboard every widget and window uses: the system's, made on first use, unless another
// was installed. Main thread only.
std::shared_ptr<Clipboard> current_clipboard();
// Installs a clipboard for every later use; null goes back to the system's.
void install_clipboard(std::shared_ptr<Clipboard> clipboard);

// Text kept in memory, with failures that tests switch on.
class MemoryClipboard : public Clipboard {
public:
    Result<std::unique_ptr<ClipboardContext>> open() override;

    std::string text;
    // When set, the matching operation fails with this text.
    std::string open_error;
    std::string get_error;
    std::string set_error;
};

} // namespace kolv
