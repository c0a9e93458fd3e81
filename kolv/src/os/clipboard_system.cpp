// Until a platform has a backend of its own, its clipboard says that it has none.
#include "kolv/src/os/clipboard.h"

namespace kolv {
namespace {

class NoClipboard : public Clipboard {
public:
    Result<std::unique_ptr<ClipboardContext>> open() override {
        return make_error("No system clipboard on this platform");
    }
};

} // namespace

std::shared_ptr<Clipboard> make_system_clipboard() {
    return std::make_shared<NoClipboard>();
}

} // namespace kolv
