// The macOS clipboard: the general NSPasteboard, reached through the Objective-C runtime.
#ifdef __APPLE__

#include "kolv/src/os/clipboard.h"
#include "kolv/src/util/utf8.h"

#include <objc/message.h>
#include <objc/runtime.h>

namespace kolv {

namespace {

// Reads and writes plain text on the general pasteboard by sending Objective-C messages from C++.
// Opening finds the pasteboard and hands it to a context, whose two operations each run inside an
// autorelease pool of their own.
constexpr unsigned long UTF8_ENCODING = 4; // NSUTF8StringEncoding
constexpr const char* TEXT_TYPE = "public.utf8-plain-text";

// objc_msgSend must be called through the exact type of the method it reaches.
template <class R, class... A> R send(id receiver, const char* selector, A... args) {
    return reinterpret_cast<R (*)(id, SEL, A...)>(objc_msgSend)(
        receiver, sel_registerName(selector), args...);
}

// Gives nil when the class is not registered in the process, which open uses to notice that AppKit
// is absent.
id class_named(const char* name) {
    return reinterpret_cast<id>(objc_getClass(name));
}

// An autoreleased NSString holding the bytes (NUL included); nil when they are not UTF-8.
id make_string(std::string_view utf8) {
    id string = send<id>(class_named("NSString"), "alloc");
    string =
        send<id>(string, "initWithBytes:length:encoding:", static_cast<const void*>(utf8.data()),
                 static_cast<unsigned long>(utf8.size()), UTF8_ENCODING);
    // The alloc/init pair leaves us owning the string; autorelease passes that ownership to the
    // innermost pool, so callers need a live pool and must not release it.
    return string ? send<id>(string, "autorelease") : nullptr;
}

// Objects made here are released when the operation ends, whatever pool the caller has.
class AutoreleasePool {
public:
    AutoreleasePool()
        : pool_(send<id>(send<id>(class_named("NSAutoreleasePool"), "alloc"), "init")) {}
    ~AutoreleasePool() { send<void>(pool_, "drain"); }
    // A copy would drain the same pool a second time.
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

private:
    id pool_;
};

class MacContext : public ClipboardContext {
public:
    explicit MacContext(id board) : board_(board) {}

    Result<std::string> get_text() override {
        AutoreleasePool pool;
        id string = send<id>(board_, "stringForType:", make_string(TEXT_TYPE));
        if (!string)
            return make_error("The clipboard holds no text");
        // These bytes belong to the autoreleased string, so the text is copied into the result
        // before the pool drains at return.
        const char* bytes = send<const char*>(string, "UTF8String");
        // The explicit length keeps text after an embedded NUL, where measuring up to the
        // terminator would stop short.
        const auto length =
            send<unsigned long>(string, "lengthOfBytesUsingEncoding:", UTF8_ENCODING);
        if (!bytes)
            return make_error("The clipboard's text cannot be read as UTF-8");
        return utf8_lossy(std::string_view(bytes, length));
    }

    Result<void> set_text(std::string_view text) override {
        AutoreleasePool pool;
        // The string is made before the pasteboard is cleared, so text that cannot be converted
        // leaves the old contents in place.
        id string = make_string(utf8_lossy(text));
        if (!string)
            return make_error("The text cannot be put on the clipboard");
        // Clearing also takes ownership of the pasteboard, which must come before writing to it.
        send<long>(board_, "clearContents");
        if (!send<BOOL>(board_, "setString:forType:", string, make_string(TEXT_TYPE)))
            return make_error("The pasteboard refused the text");
        return {};
    }

private:
    // Not retained here: it is the shared general pasteboard, which this context does not own.
    id board_;
};

class MacClipboard : public Clipboard {
public:
    Result<std::unique_ptr<ClipboardContext>> open() override {
        id board_class = class_named("NSPasteboard");
        if (!board_class)
            return make_error("No pasteboard in this process (AppKit is not loaded)");
        id board = send<id>(board_class, "generalPasteboard");
        if (!board)
            return make_error("The general pasteboard is not available");
        return std::unique_ptr<ClipboardContext>(std::make_unique<MacContext>(board));
    }
};

} // namespace

std::shared_ptr<Clipboard> make_system_clipboard() {
    return std::make_shared<MacClipboard>();
}

} // namespace kolv

#endif
