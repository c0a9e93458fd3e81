// The clipboard's script commands against a private Xvfb, in process and through bin/xphost.
#include "xphost/src/host.h"
#include "xphost/src/script/script.h"

#include "tests/support/xvfb.h"
#include "tests/xphost/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using twk_test::run_command;

// The result of one script together with all it printed, so a test can check both that a run
// failed and why. The fixture's run() feeds the text to run_script in this process, on a host that
// works with the fixture's own Xvfb display. Tests then compare with what xclip, a separate
// program, reads from the same clipboard.
struct ScriptRun {
    bool ok;
    std::string out;
};

class ClipboardScript : public ::testing::Test {
protected:
    // The clipboard commands have to be registered before a script can use them; once for the
    // suite is enough.
    static void SetUpTestSuite() { xphost::register_clipboard_script_commands(); }
    // A fatal failure here keeps the test body from running, so no script is tried without a
    // display.
    void SetUp() override { ASSERT_FALSE(xvfb.display().empty()); }

    ScriptRun run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out;
        xphost::ScriptContext ctx(out, ".");
        const bool ok = xphost::run_script(host, in, ctx);
        return {ok, out.str()};
    }

    // Declared before the host so that the display is up when the host is built and is taken down
    // only after the host is gone.
    twk_test::Xvfb xvfb;
    xphost::Host host{xphost_test::bare_host()};
};

TEST_F(ClipboardScript, SetTextIsWhatOtherProgramsPasteAndWhatTheExpectationReads) {
    // Words are joined by one space, and quotes keep the spaces inside them. The third line has a
    // quoted word with two spaces and a bare one, which together equal the single quoted word of
    // the fourth line.
    const ScriptRun r = run("clipboard-set sim/cockpit2/controls/flap_ratio\n"
                            "expect-clipboard sim/cockpit2/controls/flap_ratio\n"
                            "clipboard-set \"h\xC3\xA9llo  \xE2\x9C\x88\" w\xC3\xB6rld\n"
                            "expect-clipboard \"h\xC3\xA9llo  \xE2\x9C\x88 w\xC3\xB6rld\"\n");
    EXPECT_TRUE(r.ok) << r.out;
    const auto pasted = run_command({"xclip", "-o", "-selection", "clipboard"});
    EXPECT_EQ(pasted.exit_code, 0);
    EXPECT_EQ(pasted.out, "h\xC3\xA9llo  \xE2\x9C\x88 w\xC3\xB6rld");
}

TEST_F(ClipboardScript, ExpectationsThatDoNotHoldFailTheRunWithAClearText) {
    struct Case {
        const char* script;
        const char* message;
    };
    // The order matters, as the cases share one display: the first needs a clipboard that nobody
    // has set yet, and the second sets it.
    const Case cases[] = {
        {"expect-clipboard anything\n", "expect-clipboard: xclip failed: "},
        {"clipboard-set one\nexpect-clipboard two\n",
         "the clipboard holds \"one\", expected \"two\""},
        {"clipboard-set\n", "cannot use: clipboard-set"},
        {"expect-clipboard\n", "cannot use: expect-clipboard"},
    };
    for (const Case& c : cases) {
        const ScriptRun r = run(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

TEST_F(ClipboardScript, WithoutADisplayBothCommandsFailTheRun) {
    // Copied into a string because the pointer from getenv may not survive the change. The
    // variable is put back before the checks.
    const std::string display = std::getenv("DISPLAY");
    ::unsetenv("DISPLAY");
    const ScriptRun set = run("clipboard-set text\n");
    const ScriptRun expect = run("expect-clipboard text\n");
    ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_FALSE(set.ok);
    EXPECT_NE(set.out.find("clipboard-set needs an X display, and DISPLAY is not set"),
              std::string::npos)
        << set.out;
    EXPECT_FALSE(expect.ok);
    EXPECT_NE(expect.out.find("expect-clipboard needs an X display, and DISPLAY is not set"),
              std::string::npos)
        << expect.out;
}

TEST_F(ClipboardScript, TheExecutableKnowsTheCommands) {
    const fs::path bin = fs::path(TWK_BINARY_DIR) / "bin" / "xphost";
    xphost_test::TempDir dir;
    const fs::path world = dir.path() / "world";
    ASSERT_EQ(run_command({bin.string(), "--make-world", world.string()}).exit_code, 0);
    const fs::path script = dir.path() / "run.script";
    std::ofstream(script) << "clipboard-set from the script\n"
                             "expect-clipboard from the script\n";
    const auto ran = run_command({bin.string(), "--world", world.string(), "--script",
                                  script.string(), "--out", (dir.path() / "out").string()},
                                 {}, std::chrono::seconds(60));
    EXPECT_EQ(ran.exit_code, 0) << ran.out;
    // The executable has exited by now. An X selection is served by a living client, so another
    // process must be holding the text.
    EXPECT_EQ(run_command({"xclip", "-o", "-selection", "clipboard"}).out, "from the script");
}

} // namespace
