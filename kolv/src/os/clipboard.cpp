// The installed clipboard and the in-memory one.
#include "kolv/src/os/clipboard.h"

namespace kolv {
namespace {

// Keeps one process-wide clipboard in a function-local static, built from the platform's backend
// when first asked for, and provides the in-memory clipboard. A memory context holds no text of
// its own: it reads and writes the fields of the clipboard that opened it.
std::shared_ptr<Clipboard>& installed() {
    static std::shared_ptr<Clipboard> clipboard;
    return clipboard;
}

class MemoryContext : public ClipboardContext {
public:
    explicit MemoryContext(MemoryClipboard& owner) : owner_(owner) {}

    Result<std::string> get_text() override {
        if (!owner_.get_error.empty())
            return make_error(owner_.get_error);
        return owner_.text;
    }
    Result<void> set_text(std::string_view text) override {
        if (!owner_.set_error.empty())
            return make_error(owner_.set_error);
        owner_.text = text;
        return {};
    }

private:
    // A plain reference, so the MemoryClipboard must outlive each context it opened.
    MemoryClipboard& owner_;
};

} // namespace

std::shared_ptr<Clipboard> current_clipboard() {
    auto& clipboard = installed();
    if (!clipboard)
        clipboard = make_system_clipboard();
    return clipboard;
}

void install_clipboard(std::shared_ptr<Clipboard> clipboard) {
    installed() = std::move(clipboard);
}

Result<std::unique_ptr<ClipboardContext>> MemoryClipboard::open() {
    if (!open_error.empty())
        return make_error(open_error);
    return std::unique_ptr<ClipboardContext>(std::make_unique<MemoryContext>(*this));
}

} // namespace kolv
