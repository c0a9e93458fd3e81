// The X11 clipboard backend against a real X server: other programs (xclip) paste what we copy,
// we paste what they copy, and a silent owner, a missing display or a lost one only fail.
#include "kolv/src/os/clipboard_x11.h"
#include "kolv/src/xplog.h"

#include "tests/support/log_capture.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <optional>
#include <thread>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using twk_test::run_command;

// Generous waits for the cross-process cases: the machine running the tests may be busy, and
// what is checked there is the text, not the time.
kolv::X11ClipboardOptions patient() {
    kolv::X11ClipboardOptions o;
    o.answer_wait = std::chrono::seconds(30);
    o.connect_wait = std::chrono::seconds(30);
    o.transfer_limit = std::chrono::seconds(60);
    return o;
}

kolv::Result<std::string> paste(kolv::Clipboard& clipboard) {
    auto context = clipboard.open();
    if (!context)
        return context.error();
    return (*context)->get_text();
}

kolv::Result<void> copy(kolv::Clipboard& clipboard, std::string_view text) {
    auto context = clipboard.open();
    if (!context)
        return context.error();
    return (*context)->set_text(text);
}

std::string xclip_out(const std::string& target) {
    const auto run = run_command({"xclip", "-o", "-selection", "clipboard", "-t", target});
    EXPECT_EQ(run.exit_code, 0) << "xclip -o -t " << target;
    return run.out;
}

// xclip returns before its child owns the selection: this waits until the text is there.
void xclip_in(const std::string& text, const std::string& target = "UTF8_STRING") {
    EXPECT_EQ(run_command({"xclip", "-i", "-selection", "clipboard", "-t", target}, text).exit_code,
              0);
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (run_command({"xclip", "-o", "-selection", "clipboard", "-t", target}).out == text)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "xclip did not take the clipboard";
}

class X11Clipboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kolv::init_xplog("Tarnwick", twk_test::capture_log_line); }
    void SetUp() override {
        ASSERT_FALSE(xvfb.display().empty());
        twk_test::clear_captured_log();
    }

    twk_test::Xvfb xvfb;
    std::shared_ptr<kolv::Clipboard> clipboard = kolv::make_x11_clipboard(patient());
};

// The same large text every time: no run of bytes repeats at a short period.
std::string large_text(std::size_t size) {
    std::string text(size, 'a');
    std::uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('!' + (state >> 16) % 90);
    }
    return text;
}

TEST_F(X11Clipboard, OtherProgramsPasteWhatWeCopied) {
    const char* texts[] = {"sim/cockpit2/controls/flap_ratio", "h\xC3\xA9llo \xE2\x9C\x88",
                           "two\nlines\n", " "};
    for (const char* text : texts) {
        ASSERT_TRUE(copy(*clipboard, text)) << text;
        EXPECT_EQ(xclip_out("UTF8_STRING"), text);
        // Our own paste is answered without a round trip through another program.
        auto back = paste(*clipboard);
        ASSERT_TRUE(back) << back.error_text();
        EXPECT_EQ(*back, text);
    }
}

TEST_F(X11Clipboard, OffersUtf8LatinOneAndItsTargets) {
    ASSERT_TRUE(copy(*clipboard, "caf\xC3\xA9 \xE2\x9C\x88"));
    EXPECT_EQ(xclip_out("STRING"), "caf\xE9 ?");
    const std::string targets = xclip_out("TARGETS");
    for (const char* target : {"TARGETS", "UTF8_STRING", "STRING"})
        EXPECT_NE(targets.find(target), std::string::npos) << targets;
    // Bytes that are not UTF-8 are never offered as UTF8_STRING.
    ASSERT_TRUE(copy(*clipboard, "a\xFF"
                                 "b"));
    EXPECT_EQ(xclip_out("UTF8_STRING"), "a\xEF\xBF\xBD"
                                        "b");
}

TEST_F(X11Clipboard, PastesWhatOtherProgramsCopied) {
    struct Case {
        std::string copied;
        std::string target;
        std::string pasted;
    };
    const Case cases[] = {
        {"sim/flightmodel/position/latitude", "UTF8_STRING", "sim/flightmodel/position/latitude"},
        {"\xE2\x9C\x88 \xC3\xBC", "UTF8_STRING", "\xE2\x9C\x88 \xC3\xBC"},
        {"a\nb\tc", "UTF8_STRING", "a\nb\tc"},
        // Invalid bytes become U+FFFD.
        {"x\xFF\xC3(y", "UTF8_STRING", "x\xEF\xBF\xBD\xEF\xBF\xBD(y"},
        // NUL bytes arrive as they are; what a field keeps of them is the field's business.
        {std::string("a\0b", 3), "UTF8_STRING", std::string("a\0b", 3)},
        // Text labelled as Latin-1.
        {"caf\xE9", "STRING", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        xclip_in(c.copied, c.target);
        auto pasted = paste(*clipboard);
        ASSERT_TRUE(pasted) << pasted.error_text();
        EXPECT_EQ(*pasted, c.pasted) << c.copied;
    }
}

TEST_F(X11Clipboard, LargeTextsGoBothWays) {
    // Past xclip's single-property limit, so its paste arrives in INCR pieces.
    const std::string text = large_text(10u << 20);
    xclip_in(text);
    auto pasted = paste(*clipboard);
    ASSERT_TRUE(pasted) << pasted.error_text();
    EXPECT_EQ(pasted->size(), text.size());
    EXPECT_TRUE(*pasted == text);
    EXPECT_TRUE(twk_test::log_contains("the text arrives in pieces"));

    ASSERT_TRUE(copy(*clipboard, text));
    const std::string out = xclip_out("UTF8_STRING");
    EXPECT_EQ(out.size(), text.size());
    EXPECT_TRUE(out == text);
}

TEST_F(X11Clipboard, TextsBeyondTheLimitAreCutWithALogLine) {
    kolv::X11ClipboardOptions o = patient();
    o.max_text_bytes = 1000;
    auto small = kolv::make_x11_clipboard(o);
    const std::string text = large_text(5000);

    xclip_in(text);
    auto pasted = paste(*small);
    ASSERT_TRUE(pasted) << pasted.error_text();
    EXPECT_EQ(*pasted, text.substr(0, 1000));
    EXPECT_TRUE(twk_test::log_contains("was cut to 1000 bytes"));

    ASSERT_TRUE(copy(*small, text));
    EXPECT_EQ(xclip_out("UTF8_STRING"), text.substr(0, 1000));
    EXPECT_TRUE(twk_test::log_contains("is offered cut to 1000 bytes"));
}

TEST_F(X11Clipboard, AnotherProgramTakingTheClipboardReplacesOurText) {
    ASSERT_TRUE(copy(*clipboard, "ours"));
    xclip_in("theirs");
    auto pasted = paste(*clipboard);
    ASSERT_TRUE(pasted) << pasted.error_text();
    EXPECT_EQ(*pasted, "theirs");
    ASSERT_TRUE(copy(*clipboard, "ours again"));
    EXPECT_EQ(xclip_out("UTF8_STRING"), "ours again");
}

TEST_F(X11Clipboard, AnEmptyClipboardIsAFailureWithAText) {
    auto pasted = paste(*clipboard);
    ASSERT_FALSE(pasted);
    EXPECT_EQ(pasted.error_text(), "The clipboard holds no text");
}

// Another program that takes the clipboard. Given a text, it answers the first `requests`
// requests on a thread of its own, refusing UTF8_STRING and serving the text as STRING (Latin-1);
// given none, it never reads its events at all.
class OtherOwner {
public:
    explicit OtherOwner(std::optional<std::string> latin1 = std::nullopt, int requests = 0)
        : display_(XOpenDisplay(nullptr)) {
        if (!display_)
            return;
        const Window window =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), window,
                           CurrentTime);
        XSync(display_, False);
        if (!latin1)
            return;
        thread_ = std::thread([this, latin1 = std::move(*latin1), requests] {
            for (int served = 0; served < requests;) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent& r = event.xselectionrequest;
                XSelectionEvent notify{};
                notify.type = SelectionNotify;
                notify.requestor = r.requestor;
                notify.selection = r.selection;
                notify.target = r.target;
                notify.time = r.time;
                notify.property = None;
                if (r.target == XA_STRING) {
                    XChangeProperty(display_, r.requestor, r.property, XA_STRING, 8,
                                    PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(latin1.data()),
                                    static_cast<int>(latin1.size()));
                    notify.property = r.property;
                }
                XSendEvent(display_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&notify));
                XFlush(display_);
                ++served;
            }
        });
    }
    ~OtherOwner() {
        if (thread_.joinable())
            thread_.join();
        if (display_)
            XCloseDisplay(display_);
    }
    OtherOwner(const OtherOwner&) = delete;
    OtherOwner& operator=(const OtherOwner&) = delete;
    bool ok() const { return display_ != nullptr; }

private:
    Display* display_;
    std::thread thread_;
};

TEST_F(X11Clipboard, AnOwnerWithoutUtf8IsAskedForLatinOne) {
    OtherOwner owner("Stra\xDF"
                     "e",
                     2);
    ASSERT_TRUE(owner.ok());
    auto pasted = paste(*clipboard);
    ASSERT_TRUE(pasted) << pasted.error_text();
    EXPECT_EQ(*pasted, "Stra\xC3\x9F"
                       "e");
}

TEST_F(X11Clipboard, ASilentOwnerFailsThePasteAfterTheBoundedWait) {
    auto hurried = kolv::make_x11_clipboard({});
    {
        OtherOwner owner;
        ASSERT_TRUE(owner.ok());
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto pasted = paste(*hurried);
            ASSERT_FALSE(pasted);
            EXPECT_EQ(pasted.error_text(),
                      "The program holding the clipboard did not answer within 100 ms");
        }
    }
    // Once that owner is gone, the clipboard works as before.
    xclip_in("after the silence");
    auto pasted = paste(*clipboard);
    ASSERT_TRUE(pasted) << pasted.error_text();
    EXPECT_EQ(*pasted, "after the silence");
}

TEST_F(X11Clipboard, WithoutADisplayEveryOperationFailsWithAText) {
    const std::string display = std::getenv("DISPLAY");
    ::unsetenv("DISPLAY");
    auto context = clipboard->open();
    ::setenv("DISPLAY", display.c_str(), 1);
    ASSERT_FALSE(context);
    EXPECT_EQ(context.error_text(), "No X display for the clipboard (DISPLAY is not set)");

    ::setenv("DISPLAY", ":65000", 1);
    auto unreachable = kolv::make_x11_clipboard({})->open();
    ::setenv("DISPLAY", display.c_str(), 1);
    ASSERT_FALSE(unreachable);
    EXPECT_EQ(unreachable.error_text(), "Cannot connect to the X display \":65000\"");
}

TEST_F(X11Clipboard, ADisplayThatGoesAwayOnlyFailsLaterOperations) {
    ASSERT_TRUE(copy(*clipboard, "before"));
    auto context = clipboard->open();
    ASSERT_TRUE(context);
    xvfb.stop();
    // The lost connection is seen on the first use after it, or on this one.
    EXPECT_FALSE((*context)->get_text());
    auto second = paste(*clipboard);
    ASSERT_FALSE(second);
    // A reconnection may reach the server while it is going away.
    EXPECT_TRUE(second.error_text().starts_with("Cannot connect to the X display") ||
                second.error_text() == "Lost the connection to the X display" ||
                second.error_text() == "The X display did not name the clipboard's atoms")
        << second.error_text();
    auto again = copy(*clipboard, "after");
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error_text().starts_with("Cannot connect to the X display"))
        << again.error_text();
}

TEST_F(X11Clipboard, AModuleUnloadedWhileItOwnsTheClipboardLeavesTheProcessWorking) {
    for (int round = 0; round < 2; ++round) {
        void* module = ::dlopen(CLIPBOARD_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << ::dlerror();
        auto copy_text = reinterpret_cast<int (*)(const char*)>(::dlsym(module, "module_copy"));
        ASSERT_NE(copy_text, nullptr);
        const std::string text = "copied in round " + std::to_string(round);
        ASSERT_EQ(copy_text(text.c_str()), 0);
        EXPECT_EQ(xclip_out("UTF8_STRING"), text);
        ASSERT_EQ(::dlclose(module), 0);
        // Its connection went with it, and the selection with its owner.
        EXPECT_NE(run_command({"xclip", "-o", "-selection", "clipboard"}).exit_code, 0);
    }
}

} // namespace
