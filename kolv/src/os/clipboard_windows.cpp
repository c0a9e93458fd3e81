// The Windows clipboard: Unicode text through OpenClipboard and CF_UNICODETEXT.
#ifdef _WIN32

#include "kolv/src/os/clipboard.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplog.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <climits>
#include <system_error>

namespace kolv {

namespace {

// Longer texts are cut, with a log line, so that a huge clipboard cannot stall the frame.
constexpr std::size_t MAX_TEXT_UNITS = std::size_t{16} << 20;

std::string error_text(DWORD error) {
    return std::system_category().message(static_cast<int>(error));
}

// What we copy needs an owner window: with none, SetClipboardData fails. A message-only window
// of the system's STATIC class has no window procedure of ours that could outlive the plug-in.
HWND owner_window() {
    static const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"Tarnwick clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          ::GetModuleHandleW(nullptr), nullptr);
    return window;
}

class WindowsContext : public ClipboardContext {
public:
    ~WindowsContext() override { ::CloseClipboard(); }

    Result<std::string> get_text() override {
        HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
        if (!data)
            return make_error("The clipboard holds no text");
        const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data));
        if (!wide)
            return make_error(concat("Cannot read the clipboard: ", error_text(::GetLastError())));
        // The block's size bounds the text even when another program left out its terminator.
        const std::size_t units = ::GlobalSize(data) / sizeof(wchar_t);
        auto n = static_cast<std::size_t>(std::find(wide, wide + units, L'\0') - wide);
        if (n > MAX_TEXT_UNITS) {
            TWK_WARN("Clipboard text longer than ", MAX_TEXT_UNITS, " characters was cut");
            n = MAX_TEXT_UNITS;
        }
        // Lone surrogates become U+FFFD.
        const int length = static_cast<int>(n);
        std::string text;
        if (length > 0) {
            const int bytes =
                ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
            text.resize(static_cast<std::size_t>(std::max(bytes, 0)));
            ::WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), bytes, nullptr, nullptr);
        }
        ::GlobalUnlock(data);
        return text;
    }

    Result<void> set_text(std::string_view text) override {
        const std::string valid = utf8_lossy(text);
        if (valid.size() > INT_MAX / 2)
            return make_error("The text is too long for the clipboard");
        const int length = static_cast<int>(valid.size());
        const int units =
            length ? ::MultiByteToWideChar(CP_UTF8, 0, valid.data(), length, nullptr, 0) : 0;
        if (length && units <= 0)
            return make_error(concat("Cannot convert the text: ", error_text(::GetLastError())));
        HGLOBAL block =
            ::GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(units) + 1) * sizeof(wchar_t));
        if (!block)
            return make_error("Out of memory for the clipboard's text");
        auto* wide = static_cast<wchar_t*>(::GlobalLock(block));
        if (!wide) {
            ::GlobalFree(block);
            return make_error("Out of memory for the clipboard's text");
        }
        if (units)
            ::MultiByteToWideChar(CP_UTF8, 0, valid.data(), length, wide, units);
        wide[units] = L'\0';
        ::GlobalUnlock(block);
        // Once SetClipboardData succeeds the system owns the block.
        if (!::EmptyClipboard() || !::SetClipboardData(CF_UNICODETEXT, block)) {
            const DWORD error = ::GetLastError();
            ::GlobalFree(block);
            return make_error(concat("Cannot set the clipboard: ", error_text(error)));
        }
        return {};
    }
};

class WindowsClipboard : public Clipboard {
public:
    Result<std::unique_ptr<ClipboardContext>> open() override {
        // Another program may hold the clipboard for a moment: a few short tries, no long wait.
        DWORD error = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (::OpenClipboard(owner_window()))
                return std::unique_ptr<ClipboardContext>(std::make_unique<WindowsContext>());
            error = ::GetLastError();
            ::Sleep(2);
        }
        return make_error(concat("Cannot open the clipboard: ", error_text(error)));
    }
};

} // namespace

std::shared_ptr<Clipboard> make_system_clipboard() {
    return std::make_shared<WindowsClipboard>();
}

} // namespace kolv

#endif
