// The text field: its key table, editing, caret placement, selection, the clipboard, drawing,
// scrolling of long texts, and hostile input from the keyboard and the clipboard.
#include "kolv/src/os/clipboard.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplane_ui/widgets/text_field.h"
#include "kolv/src/xplane_ui/window.h"
#include "tests/kolv/ui/probe_widget.h"
#include "tests/support/log_capture.h"
#include "tests/support_gl/memory_screen.h"
#include "tests/support_gl/recording_gl.h"
#include "xplm/xplm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

using namespace kolv;
using Tag = UIHandlerResponse::Tag;

namespace {

// The tables combine these flag bytes with |, so D | S is a press with shift held and U | C a
// release with control held. ch() and key() fall back to D when no flags are given.
constexpr std::uint8_t D = KeyFlags::DOWN;
constexpr std::uint8_t U = KeyFlags::UP;
constexpr std::uint8_t S = KeyFlags::SHIFT;
constexpr std::uint8_t C = KeyFlags::CONTROL;
constexpr std::uint8_t O = KeyFlags::OPTION;
// A held key's repeat carries neither the down nor the up flag.
constexpr std::uint8_t R = 0;

// The members stand in the order in which press() hands them to key_press(). Character and virtual
// key are independent here: a row may give a printable character with virtual key 0, or a virtual
// key with character 0.
struct KeyEvent {
    char32_t key;
    std::uint8_t flags;
    std::uint8_t virtual_key;
};

// A typed character as the host sends it: letters and digits carry their upper-case virtual key.
KeyEvent ch(char32_t c, std::uint8_t flags = D) {
    // Characters outside the three branches keep virtual key 0, for example the '/' and '_' of the
    // paths and the '.' of "1.5" that type_text() sends. The field has to insert those from the
    // character alone.
    std::uint8_t vk = 0;
    if (c >= U'a' && c <= U'z')
        vk = static_cast<std::uint8_t>(c - U'a' + 'A');
    else if ((c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))
        vk = static_cast<std::uint8_t>(c);
    else if (c == U' ')
        vk = XPLM_VK_SPACE;
    // Only the virtual key is upper case; the character goes through unchanged. ch(U'b') gives
    // character 'b' with virtual key 'b' - 'a' + 'A' = 66, which is 'B', so a lower-case letter is
    // still typed as such.
    return {c, flags, vk};
}

// The parameter order differs from the member order of KeyEvent: the virtual key comes first here
// and the character last, so that arrows and other keys without a character can leave it out.
KeyEvent key(std::uint8_t virtual_key, std::uint8_t flags = D, char32_t c = 0) {
    return {c, flags, virtual_key};
}

// What one key press did: the response, and the actions its evaluation ran.
struct Outcome {
    // The tag of the response before it was evaluated. Evaluation consumes the response, so the
    // tag cannot be read afterwards.
    Tag tag;
    bool consumed;
    // How often the type action ran during this one press, not since the start of the test. The
    // same holds for the submit count below it.
    int typed;
    int submitted;
};

// Fixture of the widget tests. It builds a fresh field 300 wide and 30 high whose two actions
// merely count their runs, and puts a memory clipboard behind the copy, cut and paste keys. Tests
// drive the field through press() and then read its contents, selection, scroll and the recorded
// GL calls.
class TextField : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::ensure_main_font();
        // The screen, the clock, the recorded GL calls and the captured log are reached through
        // free functions and outlive a single test, so they are brought to a known state before
        // the field is built.
        memory_screen::reset();
        // A fixed clock makes caret times exact: a caret change stamps this value on the field
        // until a test moves the clock on.
        memory_screen::set_elapsed_time(100.0f);
        twk_test::clear_recorded_gl_calls();
        twk_test::clear_captured_log();
        // The fixture keeps its own pointer to the installed clipboard, so a test can set the text
        // and the errors the field will meet and read back what the field stored.
        clipboard = std::make_shared<MemoryClipboard>();
        install_clipboard(clipboard);
        field = std::make_shared<TextFieldWidget>();
        // The bounds are left, top, right, bottom with y growing upwards: 100 to 400 across and
        // 400 to 430 in height. The drawing and click tests derive their numbers from these four
        // values.
        field->set_bounds({100, 430, 400, 400});
        // Returning Handled matters as well as the count: the evaluation of a deferred response
        // yields what the action returns, and KeyTable expects an edit to be consumed.
        field->set_type_action([this]() -> UIHandlerResponse {
            ++typed;
            return Handled{};
        });
        field->set_submit_action([this]() -> UIHandlerResponse {
            ++submitted;
            return Handled{};
        });
    }
    void TearDown() override { install_clipboard(nullptr); }

    // Sends one key and evaluates its response, as the field leaves its actions to the evaluation.
    // The counts are taken before the call and compared twice: unchanged after key_press(), then
    // subtracted after evaluate() to give the runs caused by this press.
    Outcome press(KeyEvent e) {
        const int typed_before = typed;
        const int submitted_before = submitted;
        UIHandlerResponse response = field->key_press(e.key, KeyFlags{e.flags}, e.virtual_key);
        // This has to come before the evaluation, which takes the response as an rvalue and uses
        // it up.
        const Tag tag = response.tag();
        EXPECT_EQ(typed, typed_before) << "actions wait for evaluation";
        const bool consumed = std::move(response).evaluate();
        return {tag, consumed, typed - typed_before, submitted - submitted_before};
    }

    // Contents with the given selection, made through the field's own keys.
    void prepare(std::string_view contents, std::size_t start, std::size_t end) {
        // Setting the contents puts the caret back at 0, and the loops below count their steps
        // from there. For "abcd" with 1 and 3, one plain Right gives 1..1 and two shifted ones
        // give 1..2 and 1..3. The field must be enabled, since a disabled one declines the arrow
        // keys.
        field->set_contents(contents);
        for (std::size_t i = 0; i < start; ++i)
            press(key(XPLM_VK_RIGHT));
        for (std::size_t i = start; i < end; ++i)
            press(key(XPLM_VK_RIGHT, D | S));
        // Guards the set-up itself: a start or end beyond the last character cannot be reached by
        // Right steps and fails here, rather than as a puzzling result of the key under test.
        ASSERT_EQ(field->selection_start(), start);
        ASSERT_EQ(field->selection_end(), end);
        // From here on the totals count only what the test does, which lets a test compare them
        // directly instead of going through an Outcome.
        typed = submitted = 0;
    }

    // Sends one key per byte, so it suits ASCII text only: the two bytes of an accented letter
    // would arrive as two separate characters. The cast to unsigned char stops a negative char
    // from turning into a huge code point.
    void type_text(std::string_view text) {
        for (char c : text)
            press(ch(static_cast<unsigned char>(c)));
    }

    std::shared_ptr<MemoryClipboard> clipboard;
    std::shared_ptr<TextFieldWidget> field;
    int typed = 0;
    int submitted = 0;
};

// One row of KeyTable: the contents and selection before the key, the key, then the expected tag,
// contents, selection and action counts. Selections are given in characters, not bytes.
struct KeyCase {
    const char* name;
    const char* contents;
    std::size_t start;
    std::size_t end;
    KeyEvent event;
    Tag tag;
    const char* after;
    std::size_t after_start;
    std::size_t after_end;
    int typed;
    int submitted;
};

// Runs each row on the same field and checks the response as well as the state. The tag decides
// who sees the key next: Handled swallows it, NotHandled passes it on, and Deferred means that an
// action is still to run.
TEST_F(TextField, KeyTable) {
    const Tag H = Tag::Handled;
    const Tag N = Tag::NotHandled;
    const Tag DF = Tag::Deferred;
    // Some rules the rows fix: an edit key runs the type action even if nothing could be removed;
    // the release of a key the field uses is swallowed without effect; a held Return does not
    // submit again; option makes the field decline. Traced: Backspace in "abc" with the caret at 2
    // removes 'b', giving "ac", caret 1, one type action.
    const KeyCase cases[] = {
        {"return submits", "abc", 1, 1, key(XPLM_VK_RETURN, D, 13), DF, "abc", 1, 1, 0, 1},
        {"enter submits", "abc", 1, 1, key(XPLM_VK_ENTER, D, 13), DF, "abc", 1, 1, 0, 1},
        {"keypad enter submits", "abc", 1, 1, key(XPLM_VK_NUMPAD_ENT, D, 13), DF, "abc", 1, 1, 0,
         1},
        {"return key-up is swallowed", "abc", 1, 1, key(XPLM_VK_RETURN, U, 13), H, "abc", 1, 1, 0,
         0},
        {"shift return declines", "abc", 1, 1, key(XPLM_VK_RETURN, D | S, 13), N, "abc", 1, 1, 0,
         0},
        {"shift return key-up declines", "abc", 1, 1, key(XPLM_VK_ENTER, U | S, 13), N, "abc", 1, 1,
         0, 0},
        {"escape declines", "abc", 1, 1, key(XPLM_VK_ESCAPE, D, 27), N, "abc", 1, 1, 0, 0},
        {"escape key-up declines", "abc", 1, 1, key(XPLM_VK_ESCAPE, U, 27), N, "abc", 1, 1, 0, 0},
        {"shift escape declines", "abc", 1, 1, key(XPLM_VK_ESCAPE, D | S, 27), N, "abc", 1, 1, 0,
         0},
        {"backspace", "abc", 2, 2, key(XPLM_VK_BACK, D, 8), DF, "ac", 1, 1, 1, 0},
        {"backspace at 0 still types", "abc", 0, 0, key(XPLM_VK_BACK, D, 8), DF, "abc", 0, 0, 1, 0},
        {"backspace removes the selection", "abcd", 1, 3, key(XPLM_VK_BACK, D, 8), DF, "ad", 1, 1,
         1, 0},
        {"shift backspace as plain", "abc", 2, 2, key(XPLM_VK_BACK, D | S, 8), DF, "ac", 1, 1, 1,
         0},
        {"backspace key-up", "abc", 2, 2, key(XPLM_VK_BACK, U, 8), H, "abc", 2, 2, 0, 0},
        {"delete", "abc", 1, 1, key(XPLM_VK_DELETE, D, 127), DF, "ac", 1, 1, 1, 0},
        {"delete at the end still types", "abc", 3, 3, key(XPLM_VK_DELETE, D, 127), DF, "abc", 3, 3,
         1, 0},
        {"delete removes the selection", "abcd", 1, 3, key(XPLM_VK_DELETE, D | S, 127), DF, "ad", 1,
         1, 1, 0},
        {"delete key-up", "abc", 1, 1, key(XPLM_VK_DELETE, U, 127), H, "abc", 1, 1, 0, 0},
        {"home", "abc", 1, 2, key(XPLM_VK_HOME), H, "abc", 0, 0, 0, 0},
        {"up", "abc", 2, 2, key(XPLM_VK_UP), H, "abc", 0, 0, 0, 0},
        {"page up", "abc", 2, 2, key(XPLM_VK_PRIOR), H, "abc", 0, 0, 0, 0},
        {"shift home keeps the end", "abc", 1, 2, key(XPLM_VK_HOME, D | S), H, "abc", 0, 2, 0, 0},
        {"shift page up keeps the end", "abc", 2, 2, key(XPLM_VK_PRIOR, D | S), H, "abc", 0, 2, 0,
         0},
        {"end", "abc", 1, 2, key(XPLM_VK_END), H, "abc", 3, 3, 0, 0},
        {"down", "abc", 0, 0, key(XPLM_VK_DOWN), H, "abc", 3, 3, 0, 0},
        {"page down", "abc", 0, 0, key(XPLM_VK_NEXT), H, "abc", 3, 3, 0, 0},
        {"shift end keeps the start", "abc", 1, 1, key(XPLM_VK_END, D | S), H, "abc", 1, 3, 0, 0},
        {"shift down keeps the start", "abc", 1, 2, key(XPLM_VK_DOWN, D | S), H, "abc", 1, 3, 0, 0},
        {"home key-up", "abc", 2, 2, key(XPLM_VK_HOME, U), H, "abc", 2, 2, 0, 0},
        {"left", "abc", 2, 2, key(XPLM_VK_LEFT), H, "abc", 1, 1, 0, 0},
        {"left at 0", "abc", 0, 0, key(XPLM_VK_LEFT), H, "abc", 0, 0, 0, 0},
        {"left collapses to the start", "abcd", 1, 3, key(XPLM_VK_LEFT), H, "abcd", 1, 1, 0, 0},
        {"shift left grows the start", "abcd", 2, 3, key(XPLM_VK_LEFT, D | S), H, "abcd", 1, 3, 0,
         0},
        {"shift left at 0", "abc", 0, 2, key(XPLM_VK_LEFT, D | S), H, "abc", 0, 2, 0, 0},
        {"right", "abc", 1, 1, key(XPLM_VK_RIGHT), H, "abc", 2, 2, 0, 0},
        {"right at the end", "abc", 3, 3, key(XPLM_VK_RIGHT), H, "abc", 3, 3, 0, 0},
        {"right collapses to the end", "abcd", 1, 3, key(XPLM_VK_RIGHT), H, "abcd", 3, 3, 0, 0},
        {"shift right grows the end", "abcd", 1, 2, key(XPLM_VK_RIGHT, D | S), H, "abcd", 1, 3, 0,
         0},
        {"shift right at the end", "abc", 1, 3, key(XPLM_VK_RIGHT, D | S), H, "abc", 1, 3, 0, 0},
        {"right key-up", "abc", 1, 1, key(XPLM_VK_RIGHT, U), H, "abc", 1, 1, 0, 0},
        {"a letter", "ac", 1, 1, ch(U'b'), DF, "abc", 2, 2, 1, 0},
        {"a shifted letter", "ac", 1, 1, ch(U'B', D | S), DF, "aBc", 2, 2, 1, 0},
        {"a letter replaces the selection", "abcd", 1, 3, ch(U'x'), DF, "axd", 2, 2, 1, 0},
        {"a letter's key-up", "ac", 1, 1, ch(U'b', U), H, "ac", 1, 1, 0, 0},
        {"a blank", "ab", 1, 1, ch(U' '), DF, "a b", 2, 2, 1, 0},
        {"a keypad digit", "", 0, 0, key(XPLM_VK_NUMPAD5, D, U'5'), DF, "5", 1, 1, 1, 0},
        {"a keypad decimal point", "1", 1, 1, key(XPLM_VK_DECIMAL, D, U'.'), DF, "1.", 2, 2, 1, 0},
        {"a byte above 127 is stored as UTF-8", "ab", 1, 1, key(0, D, 0xE9), DF,
         "a\xC3\xA9"
         "b",
         2, 2, 1, 0},
        {"function key", "ab", 1, 1, key(XPLM_VK_F1, D, 0), N, "ab", 1, 1, 0, 0},
        {"function key with a byte", "ab", 1, 1, key(XPLM_VK_F12, D, U'{'), N, "ab", 1, 1, 0, 0},
        {"function key-up", "ab", 1, 1, key(XPLM_VK_F5, U, 0), N, "ab", 1, 1, 0, 0},
        {"insert", "ab", 1, 1, key(XPLM_VK_INSERT, D, 0), N, "ab", 1, 1, 0, 0},
        {"a NUL byte", "ab", 1, 1, key(XPLM_VK_A, D, 0), N, "ab", 1, 1, 0, 0},
        {"a control byte", "ab", 1, 1, key(XPLM_VK_B, D, 2), N, "ab", 1, 1, 0, 0},
        {"a DEL byte", "ab", 1, 1, key(0, D, 0x7F), N, "ab", 1, 1, 0, 0},
        {"option letter", "ab", 1, 1, ch(U'x', D | O), N, "ab", 1, 1, 0, 0},
        {"option return", "ab", 1, 1, key(XPLM_VK_RETURN, D | O, 13), N, "ab", 1, 1, 0, 0},
        {"option left", "ab", 1, 1, key(XPLM_VK_LEFT, D | O), N, "ab", 1, 1, 0, 0},
        {"control shift A", "ab", 1, 1, key(XPLM_VK_A, D | C | S, 1), N, "ab", 1, 1, 0, 0},
        {"control option A", "ab", 1, 1, key(XPLM_VK_A, D | C | O, 1), N, "ab", 1, 1, 0, 0},
        {"control A selects all", "abc", 1, 1, key(XPLM_VK_A, D | C, 1), H, "abc", 0, 3, 0, 0},
        {"control A key-up", "abc", 1, 1, key(XPLM_VK_A, U | C, 1), H, "abc", 1, 1, 0, 0},
        {"control V key-up", "abc", 1, 1, key(XPLM_VK_V, U | C, 22), H, "abc", 1, 1, 0, 0},
        {"control X key-up", "abc", 1, 2, key(XPLM_VK_X, U | C, 24), H, "abc", 1, 2, 0, 0},
        {"control C key-up", "abc", 1, 2, key(XPLM_VK_C, U | C, 3), H, "abc", 1, 2, 0, 0},
        {"control B declines", "abc", 1, 1, key(XPLM_VK_B, D | C, 2), N, "abc", 1, 1, 0, 0},
        {"control B key-up declines", "abc", 1, 1, key(XPLM_VK_B, U | C, 2), N, "abc", 1, 1, 0, 0},
        {"control left declines", "abc", 1, 1, key(XPLM_VK_LEFT, D | C), N, "abc", 1, 1, 0, 0},
        {"control return declines", "abc", 1, 1, key(XPLM_VK_RETURN, D | C, 13), N, "abc", 1, 1, 0,
         0},
        {"backspace repeat", "abc", 2, 2, key(XPLM_VK_BACK, R, 8), DF, "ac", 1, 1, 1, 0},
        {"delete repeat", "abc", 1, 1, key(XPLM_VK_DELETE, R, 127), DF, "ac", 1, 1, 1, 0},
        {"left repeat", "abc", 2, 2, key(XPLM_VK_LEFT, R), H, "abc", 1, 1, 0, 0},
        {"shift right repeat grows the end", "abcd", 1, 2, key(XPLM_VK_RIGHT, R | S), H, "abcd", 1,
         3, 0, 0},
        {"end repeat", "abc", 1, 1, key(XPLM_VK_END, R), H, "abc", 3, 3, 0, 0},
        {"a letter's repeat types it", "ac", 1, 1, ch(U'b', R), DF, "abc", 2, 2, 1, 0},
        {"return repeat submits nothing", "abc", 1, 1, key(XPLM_VK_RETURN, R, 13), H, "abc", 1, 1,
         0, 0},
        {"keypad enter repeat submits nothing", "abc", 1, 1, key(XPLM_VK_NUMPAD_ENT, R, 13), H,
         "abc", 1, 1, 0, 0},
        {"escape repeat declines", "abc", 1, 1, key(XPLM_VK_ESCAPE, R, 27), N, "abc", 1, 1, 0, 0},
        {"control A repeat does nothing more", "abc", 1, 1, key(XPLM_VK_A, R | C, 1), H, "abc", 1,
         1, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows do not depend on each other, because this resets contents, selection and counts. A
        // row can therefore be added, moved or run alone.
        prepare(c.contents, c.start, c.end);
        const Outcome out = press(c.event);
        EXPECT_EQ(out.tag, c.tag);
        EXPECT_EQ(field->get_contents(), c.after);
        EXPECT_EQ(field->selection_start(), c.after_start);
        EXPECT_EQ(field->selection_end(), c.after_end);
        EXPECT_EQ(out.typed, c.typed);
        EXPECT_EQ(out.submitted, c.submitted);
        // Handled evaluates to true, and so does Deferred here, as the fixture's actions return
        // Handled. With an action that returns NotHandled this equality would not hold.
        EXPECT_EQ(out.consumed, c.tag != Tag::NotHandled);
    }
}

// The selection is prepared before the field is disabled, since prepare() works with arrow keys
// that a disabled field would decline.
TEST_F(TextField, DisabledFieldDeclinesEveryKeyAndKeepsItsContents) {
    prepare("abc", 1, 1);
    field->set_enabled(false);
    // One event for each path through the key handling: a letter, its release, an edit key,
    // submit, a caret key and a control shortcut. Even the release is declined here, while an
    // enabled field swallows it.
    const KeyEvent events[] = {ch(U'x'),          ch(U'x', U),
                               key(XPLM_VK_BACK), key(XPLM_VK_RETURN, D, 13),
                               key(XPLM_VK_LEFT), key(XPLM_VK_A, D | C, 1)};
    for (const KeyEvent& e : events) {
        const Outcome out = press(e);
        EXPECT_EQ(out.tag, Tag::NotHandled);
        EXPECT_EQ(out.typed + out.submitted, 0);
    }
    EXPECT_EQ(field->get_contents(), "abc");
    EXPECT_EQ(field->selection_start(), 1u);
    EXPECT_EQ(field->selection_end(), 1u);
}

// Traced: 'a' and 'b' give "ab" with the caret at 2, Left moves it to 1, and 'c' goes in between,
// giving "acb" with the caret at 2. Left is Handled at once and leaves the type count at 3.
TEST_F(TextField, TypingLeftAndTypingAgainInsertsAtTheCaret) {
    std::vector<Tag> tags;
    for (KeyEvent e : {ch(U'a'), ch(U'b'), key(XPLM_VK_LEFT), ch(U'c')})
        tags.push_back(press(e).tag);
    EXPECT_EQ(field->get_contents(), "acb");
    EXPECT_EQ(field->selection_start(), 2u);
    EXPECT_EQ(field->selection_end(), 2u);
    EXPECT_EQ(tags, (std::vector<Tag>{Tag::Deferred, Tag::Deferred, Tag::Handled, Tag::Deferred}));
    EXPECT_EQ(typed, 3);
}

// Control A selects characters 0 to 15, and the typed letter replaces that selection, so the caret
// ends at 1 rather than at 16.
TEST_F(TextField, SelectAllThenTypingReplacesEverything) {
    field->set_contents("sim/flightmodel");
    press(key(XPLM_VK_A, D | C, 1));
    press(ch(U'x'));
    EXPECT_EQ(field->get_contents(), "x");
    EXPECT_EQ(field->selection_start(), 1u);
    EXPECT_EQ(field->selection_end(), 1u);
}

TEST_F(TextField, PositionsCountCharactersNotBytes) {
    // Two-, three- and four-byte characters each take one position and one caret step.
    field->set_contents("\xC3\xA9\xE2\x80\xA2\xF0\x9F\x98\x80z");
    // The text has 2 + 3 + 4 + 1 = 10 bytes but 4 characters.
    EXPECT_EQ(field->character_count(), 4u);
    // There is one caret position before each character and one after the last, hence 5 for 4
    // characters. Selection ends index this list directly, so a missing entry would put the last
    // caret position out of range.
    EXPECT_EQ(field->rendered_contents().measurements().size(), 5u);
    // End goes to 4, Left to 3, and Backspace removes the character before it, the four-byte one.
    // Stepping by bytes would leave a broken sequence behind.
    press(key(XPLM_VK_END));
    press(key(XPLM_VK_LEFT));
    press(key(XPLM_VK_BACK, D, 8));
    EXPECT_EQ(field->get_contents(), "\xC3\xA9\xE2\x80\xA2z");
    press(key(XPLM_VK_HOME));
    press(key(XPLM_VK_RIGHT, D | S));
    press(key(XPLM_VK_C, D | C, 3));
    // Copy has to turn character positions into byte offsets: the selection 0..1 covers two bytes.
    EXPECT_EQ(clipboard->text, "\xC3\xA9");
}

TEST_F(TextField, EveryCaretChangeRestartsTheBlinkAndPlacesTheCaret) {
    prepare("abcd", 1, 1);
    // The steps below move the caret without changing the contents, so this reference goes on
    // naming the positions of "abcd".
    const std::vector<float>& m = field->rendered_contents().measurements();
    float now = 200.0f;
    struct Step {
        KeyEvent event;
        std::size_t start;
        std::size_t end;
    };
    // The second and the fifth step cannot move anything and still restart the blink.
    const Step steps[] = {
        {key(XPLM_VK_LEFT, D | S), 0, 1},  {key(XPLM_VK_LEFT, D | S), 0, 1},
        {key(XPLM_VK_RIGHT, D | S), 0, 2}, {key(XPLM_VK_END), 4, 4},
        {key(XPLM_VK_RIGHT), 4, 4},        {key(XPLM_VK_HOME, D | S), 0, 4},
    };
    // The selection runs 1..1, 0..1, 0..1, 0..2, 4..4, 4..4, 0..4. The last step shows that shift
    // Home moves only the start and keeps the end at 4.
    for (const Step& step : steps) {
        // The clock moves on before each key, so a step that failed to stamp the caret would still
        // show the time of the step before it.
        now += 1.0f;
        memory_screen::set_elapsed_time(now);
        EXPECT_EQ(press(step.event).tag, Tag::Handled);
        EXPECT_EQ(field->caret_time(), now);
        EXPECT_EQ(field->selection_start(), step.start);
        EXPECT_EQ(field->selection_end(), step.end);
        // start_x and end_x are the positions of the two selection ends in unscrolled text
        // coordinates. The drawing and click code adds the left edge and 8 to them and takes off
        // the scroll.
        EXPECT_EQ(field->start_x(), m[step.start]);
        EXPECT_EQ(field->end_x(), m[step.end]);
    }
}

TEST_F(TextField, FocusAndContentsLeaveTheCaretTimeAlone) {
    prepare("abc", 2, 3);
    const float before = field->caret_time();
    // The clock is moved far from the last caret change, so that a stamp made by focus or by
    // set_contents() would be visible.
    memory_screen::set_elapsed_time(500.0f);
    field->give_keyboard_focus();
    EXPECT_TRUE(field->has_keyboard_focus());
    field->remove_keyboard_focus();
    EXPECT_FALSE(field->has_keyboard_focus());
    EXPECT_EQ(field->selection_start(), 2u);
    EXPECT_EQ(field->selection_end(), 3u);
    // New contents reset the selection and both x values to 0, since the old positions may lie
    // beyond the new text.
    field->set_contents("a much longer text");
    EXPECT_EQ(field->caret_time(), before);
    EXPECT_EQ(field->selection_start(), 0u);
    EXPECT_EQ(field->selection_end(), 0u);
    EXPECT_EQ(field->start_x(), 0.0f);
    EXPECT_EQ(field->end_x(), 0.0f);
    // set_contents() does not run the type action; it is tied to editing by key or paste. An
    // action may therefore set the contents without calling itself again.
    EXPECT_EQ(typed + submitted, 0);
    EXPECT_TRUE(field->accepts_keyboard_focus());
    // The focus is given once more so that the next step can show it being taken away, and not
    // merely being absent.
    field->give_keyboard_focus();
    // A disabled field is read-only: it gives up the keyboard and takes it no more.
    field->set_enabled(false);
    EXPECT_FALSE(field->accepts_keyboard_focus());
    EXPECT_FALSE(field->has_keyboard_focus());
    field->give_keyboard_focus();
    EXPECT_FALSE(field->has_keyboard_focus());
}

// Each of the two bad bytes becomes its own U+FFFD, three bytes in UTF-8: 0xFF cannot start a
// character, and 0xC3 lacks its second byte because 'z' follows. That makes four characters and
// five caret positions.
TEST_F(TextField, SetContentsRepairsIllFormedUtf8) {
    field->set_contents("a\xFF\xC3z");
    EXPECT_EQ(field->get_contents(), "a\xEF\xBF\xBD\xEF\xBF\xBDz");
    EXPECT_EQ(field->character_count(), 4u);
    EXPECT_EQ(field->rendered_contents().measurements().size(), 5u);
}

// The width is taken as set, while the height is the larger of the set value and 30: {80, 0} gives
// {80, 30}, and {90, 44} stays as it is.
TEST_F(TextField, MinimumSizeIsTheFloorAtLeast30High) {
    EXPECT_EQ(field->get_minimum_size(), (Size{0, 30}));
    field->set_minimum_size({80, 0});
    EXPECT_EQ(field->get_minimum_size(), (Size{80, 30}));
    field->set_minimum_size({90, 44});
    EXPECT_EQ(field->get_minimum_size(), (Size{90, 44}));
    field->set_contents(std::string(500, 'w'));
    EXPECT_EQ(field->get_minimum_size(), (Size{90, 44})) << "contents never widen the field";
    // Long contents scroll inside the field instead, so changing the text asks for no new layout.
    EXPECT_FALSE(field->has_layout_changed());
}

// The first call takes the focus and returns true. The second finds no further stop inside the
// field, drops the focus and returns false, which lets a caller move on to the next widget.
TEST_F(TextField, NextFocusIsASingleStop) {
    EXPECT_TRUE(field->next_keyboard_focus());
    EXPECT_TRUE(field->has_keyboard_focus());
    EXPECT_FALSE(field->next_keyboard_focus());
    EXPECT_FALSE(field->has_keyboard_focus());
    EXPECT_TRUE(field->previous_keyboard_focus());
}

// A pending response belongs to the action that was set when the key was pressed. Both actions
// return NotHandled, so a true result can come only from the evaluation finding its action
// replaced.
TEST_F(TextField, ReplacedActionMakesAPendingResponseYieldHandled) {
    int first = 0;
    int second = 0;
    field->set_type_action([&]() -> UIHandlerResponse {
        ++first;
        return NotHandled{};
    });
    UIHandlerResponse pending = field->key_press(U'a', KeyFlags{D}, XPLM_VK_A);
    field->set_type_action([&]() -> UIHandlerResponse {
        ++second;
        return NotHandled{};
    });
    EXPECT_EQ(pending.tag(), Tag::Deferred);
    EXPECT_TRUE(std::move(pending).evaluate());
    // Neither ran: the old action is gone, and the new one must not answer for a key pressed
    // before it was set.
    EXPECT_EQ(first + second, 0);

    // Not replaced: the action's own response is what the evaluation yields.
    EXPECT_FALSE(field->key_press(U'b', KeyFlags{D}, XPLM_VK_B).evaluate());
    // This response was made after the replacement, so the second action runs and its NotHandled
    // makes the evaluation false.
    EXPECT_EQ(second, 1);

    // The submit action follows the same rule. The response is made directly here, without a
    // Return key.
    UIHandlerResponse submit = field->make_submit_action_ui_handler_response();
    field->set_submit_action([]() -> UIHandlerResponse { return NotHandled{}; });
    EXPECT_TRUE(std::move(submit).evaluate());
}

TEST_F(TextField, ActionsMayChangeTheFieldAndReplaceThemselves) {
    // The field owns its action, so an action that held a shared pointer to the field would keep
    // both alive for good. The weak pointer breaks that ring.
    std::weak_ptr<TextFieldWidget> weak = field;
    field->set_submit_action([weak, this]() -> UIHandlerResponse {
        auto f = weak.lock();
        f->set_contents("value " + f->get_contents());
        // This has to follow set_contents(), which puts the selection back to 0..0.
        f->select_all();
        // Replacing the running action must not destroy it under our feet.
        f->set_submit_action([]() -> UIHandlerResponse { return Handled{}; });
        // Uses a capture after the action has been replaced, so the captures must outlive the
        // replacement until the call returns.
        ++submitted;
        return Handled{};
    });
    type_text("1.5");
    EXPECT_TRUE(press(key(XPLM_VK_RETURN, D, 13)).consumed);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(field->get_contents(), "value 1.5");
    EXPECT_EQ(field->selection_start(), 0u);
    // "value " has 6 characters and "1.5" has 3, so the whole text is selected as 0..9.
    EXPECT_EQ(field->selection_end(), 9u);
}

// Clipboard operations, reached through their control keys.
struct ClipboardCase {
    const char* name;
    const char* contents;
    std::size_t start;
    std::size_t end;
    std::uint8_t virtual_key;
    const char* clipboard_before;
    // The three errors are handed to the memory clipboard and make opening, reading and writing it
    // fail, one by one.
    const char* open_error;
    const char* get_error;
    const char* set_error;
    Tag tag;
    const char* after;
    std::size_t after_start;
    std::size_t after_end;
    const char* clipboard_after;
    // The message without the log's prefix and line end, which the check in the loop adds.
    const char* log;
};

// Presses control with the row's key and checks field, clipboard and log together. A failed
// operation is still Handled, so the key does not travel on, and it changes neither the contents
// nor the selection.
TEST_F(TextField, ClipboardOperations) {
    const Tag H = Tag::Handled;
    const Tag DF = Tag::Deferred;
    // Cut removes text only after the clipboard has accepted it; otherwise a refusal would lose
    // the selection. Traced: pasting "bcz" over 1..3 of "axxd" gives "abczd" with the caret at 1 +
    // 3 = 4. In "a\r\nb\nc" the carriage return is dropped and each line feed becomes a blank,
    // giving the five characters "a b c".
    const ClipboardCase cases[] = {
        {"copy", "abcd", 1, 3, XPLM_VK_C, "old", "", "", "", H, "abcd", 1, 3, "bc", ""},
        {"copy without a selection leaves the clipboard closed", "abcd", 2, 2, XPLM_VK_C, "old",
         "no display", "", "", H, "abcd", 2, 2, "old", ""},
        {"copy when the clipboard cannot open", "abcd", 1, 3, XPLM_VK_C, "old", "no display", "",
         "", H, "abcd", 1, 3, "old", "Error accessing clipboard: no display"},
        {"copy when the clipboard refuses the text", "abcd", 1, 3, XPLM_VK_C, "old", "", "",
         "owner gone", H, "abcd", 1, 3, "old", "Failed to set clipboard contents: owner gone"},
        {"cut", "abcd", 1, 3, XPLM_VK_X, "old", "", "", "", DF, "ad", 1, 1, "bc", ""},
        {"cut without a selection", "abcd", 2, 2, XPLM_VK_X, "old", "", "", "", H, "abcd", 2, 2,
         "old", ""},
        {"cut when the clipboard cannot open", "abcd", 1, 3, XPLM_VK_X, "old", "no display", "", "",
         H, "abcd", 1, 3, "old", "Error accessing clipboard: no display"},
        {"cut when the clipboard refuses the text", "abcd", 1, 3, XPLM_VK_X, "old", "", "",
         "owner gone", H, "abcd", 1, 3, "old", "Failed to set clipboard contents: owner gone"},
        {"paste at the caret", "ad", 1, 1, XPLM_VK_V, "bc", "", "", "", DF, "abcd", 3, 3, "bc", ""},
        {"paste over the selection", "axxd", 1, 3, XPLM_VK_V, "bcz", "", "", "", DF, "abczd", 4, 4,
         "bcz", ""},
        {"paste an empty clipboard removes the selection", "axxd", 1, 3, XPLM_VK_V, "", "", "", "",
         DF, "ad", 1, 1, "", ""},
        {"paste when the clipboard cannot open", "ad", 1, 1, XPLM_VK_V, "bc", "no display", "", "",
         H, "ad", 1, 1, "bc", "Error accessing clipboard: no display"},
        {"paste when the clipboard has no text", "ad", 1, 1, XPLM_VK_V, "bc", "", "timed out", "",
         H, "ad", 1, 1, "bc", "Error accessing clipboard contents: timed out"},
        {"paste turns line feeds into blanks", "", 0, 0, XPLM_VK_V, "a\r\nb\nc", "", "", "", DF,
         "a b c", 5, 5, "a\r\nb\nc", ""},
        {"paste drops NUL and control characters", "", 0, 0, XPLM_VK_V,
         "a\tb\x01"
         "c\x7F",
         "", "", "", DF, "abc", 3, 3,
         "a\tb\x01"
         "c\x7F",
         ""},
        {"paste repairs ill-formed UTF-8", "", 0, 0, XPLM_VK_V, "\xE2\x80z\xC3\xA9", "", "", "", DF,
         "\xEF\xBF\xBDz\xC3\xA9", 3, 3, "\xE2\x80z\xC3\xA9", ""},
    };
    for (const ClipboardCase& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard->text = c.clipboard_before;
        // The row before may have left errors set, so they are cleared while the field is
        // prepared. The row's own errors come afterwards and meet only the key under test.
        clipboard->open_error = clipboard->get_error = clipboard->set_error = "";
        prepare(c.contents, c.start, c.end);
        clipboard->open_error = c.open_error;
        clipboard->get_error = c.get_error;
        clipboard->set_error = c.set_error;
        twk_test::clear_captured_log();
        // The character is 0 here, while KeyTable sends control codes such as 1 and 3 with the
        // same keys. The shortcuts must therefore go by the virtual key and not by the character.
        const Outcome out = press(key(c.virtual_key, D | C, 0));
        EXPECT_EQ(out.tag, c.tag);
        // The type action runs once for a cut or paste that goes through, and not at all for a
        // copy, a failure or a cut without a selection.
        EXPECT_EQ(out.typed, c.tag == DF ? 1 : 0);
        EXPECT_EQ(field->get_contents(), c.after);
        EXPECT_EQ(field->selection_start(), c.after_start);
        EXPECT_EQ(field->selection_end(), c.after_end);
        EXPECT_EQ(clipboard->text, c.clipboard_after);
        const auto lines = twk_test::captured_log_lines();
        if (*c.log == '\0') {
            EXPECT_TRUE(lines.empty());
        } else {
            // Exactly one line is allowed, so an error that was reported at two levels would fail
            // the row.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], std::string("Tarnwick:ERROR - ") + c.log + "\n");
        }
    }
}

TEST_F(TextField, PastedNulBytesNeverReachTheContents) {
    // The length is given because a string built from the literal alone would end at the first NUL
    // and hold just "a".
    clipboard->text = std::string("a\0b\0", 4);
    press(key(XPLM_VK_V, D | C, 0));
    EXPECT_EQ(field->get_contents(), "ab");
    EXPECT_EQ(field->character_count(), 2u);
}

TEST_F(TextField, HugePasteIsCutToItsFirstCharacters) {
    // 10 MB of text, NULs and broken sequences.
    std::string huge;
    // Each repeated piece has 9 bytes and yields 7 characters: "sim/", a replacement for 0xFF, the
    // accented letter and a blank for the line feed, while the NUL is dropped. The whole text
    // would give some eight million characters, far beyond the limit.
    huge.reserve(10u << 20);
    while (huge.size() < (10u << 20))
        huge.append(std::string("sim/\0\xFF\xC3\xA9\n", 9));
    clipboard->text = huge;
    field->set_contents("[]");
    press(key(XPLM_VK_RIGHT));
    // The caret stands between the brackets, so the text on both sides shows that the paste
    // neither overwrites nor loses what was there.
    const Outcome out = press(key(XPLM_VK_V, D | C, 0));
    EXPECT_EQ(out.tag, Tag::Deferred);
    const std::size_t max = TextFieldWidget::MAX_PASTED_CHARACTERS;
    // The limit applies to the pasted characters alone; the two brackets come on top.
    EXPECT_EQ(field->character_count(), max + 2);
    EXPECT_EQ(utf8_length(field->get_contents()), max + 2);
    EXPECT_EQ(field->rendered_contents().measurements().size(), max + 3);
    // The caret stands after the opening bracket and the pasted text, just before the closing one.
    EXPECT_EQ(field->selection_start(), max + 1);
    // These are 12 bytes: 5 for "[sim/", 3 for the replacement, 2 for the accented letter and 2
    // for the blank and the next 's'. The cut falls on whole characters, which the equal counts
    // above confirm.
    EXPECT_EQ(field->get_contents().substr(0, 12), "[sim/\xEF\xBF\xBD\xC3\xA9 s");
    EXPECT_EQ(field->get_contents().back(), ']');
    EXPECT_TRUE(twk_test::log_contains("Tarnwick:WARN - Pasted text cut to its first 16384 "
                                       "characters\n"));

    // The field goes on working: typing, and a paste over the selection.
    press(ch(U'x'));
    EXPECT_EQ(field->character_count(), max + 3);
    // Shift Home selects from 0 to the caret behind the typed 'x', so the next paste replaces
    // everything except the closing bracket.
    press(key(XPLM_VK_HOME, D | S));
    clipboard->text = "ok";
    twk_test::clear_captured_log();
    press(key(XPLM_VK_V, D | C, 0));
    EXPECT_EQ(field->get_contents(), "ok]");
    EXPECT_TRUE(twk_test::captured_log_lines().empty());
}

// Random keys, bytes, clicks and pastes never break the field's invariants.
TEST_F(TextField, HostileInputKeepsTheInvariants) {
    // The seed is fixed, so a failing step comes back when the same build runs again, and the step
    // number in the message points to it.
    std::mt19937 random(1234);
    auto byte = [&] { return static_cast<std::uint8_t>(random() & 0xFF); };
    // Keys that edit, move or use the clipboard. A random byte would seldom hit one of them, so
    // three steps in ten draw from this list and only two in ten use a random virtual key.
    const std::uint8_t named[] = {XPLM_VK_BACK,  XPLM_VK_DELETE, XPLM_VK_LEFT, XPLM_VK_RIGHT,
                                  XPLM_VK_HOME,  XPLM_VK_END,    XPLM_VK_A,    XPLM_VK_X,
                                  XPLM_VK_V,     XPLM_VK_C,      XPLM_VK_F3,   XPLM_VK_INSERT,
                                  XPLM_VK_ENTER, XPLM_VK_RETURN};
    field->give_keyboard_focus();
    for (int step = 0; step < 4000; ++step) {
        const std::uint32_t choice = random() % 10;
        if (choice < 5) {
            const std::uint8_t vk = choice < 3 ? named[random() % std::size(named)] : byte();
            // Character and modifiers are random bytes too, so combinations turn up that no
            // keyboard would send. The response is evaluated to let the actions run as well.
            static_cast<void>(field->key_press(byte(), KeyFlags::from_host(byte()), vk).evaluate());
        } else if (choice < 7) {
            // The status is drawn afresh for each click, with no regard to the order of press,
            // drag and release.
            const auto status = static_cast<MouseStatus>(random() % 3);
            static_cast<void>(
                field->left_click(static_cast<std::int32_t>(random() % 700) - 200, 415, status)
                    .evaluate());
        } else if (choice < 8) {
            // From 0 to 39 bytes of random value, so most texts are ill-formed UTF-8. The text
            // stays on the clipboard for later pastes until another step replaces it or a copy or
            // cut does.
            std::string bytes(random() % 40, '\0');
            std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(byte()); });
            clipboard->text = bytes;
        } else if (choice < 9) {
            static_cast<void>(field->paste().evaluate());
        } else {
            // Drawing must cope with whatever contents, selection and scroll the earlier steps
            // left. The recorded calls are dropped afterwards so that they do not pile up over the
            // run.
            field->draw(field->get_bounds());
            twk_test::clear_recorded_gl_calls();
        }
        // The checks run after each step and not once at the end, so the first step that breaks a
        // rule is the one reported.
        const std::string contents = field->get_contents();
        ASSERT_FALSE(utf8_error(contents).has_value()) << "step " << step;
        ASSERT_EQ(utf8_length(contents), field->character_count());
        // One caret position per character and one more; an empty text may have two, both 0.
        const std::size_t positions = field->rendered_contents().measurements().size();
        if (field->character_count() > 0) {
            ASSERT_EQ(positions, field->character_count() + 1);
        } else {
            ASSERT_GE(positions, 1u);
        }
        // Start and end stay ordered even after a drag to the left, and neither passes the last
        // character. Drawing and cutting use both as indices.
        ASSERT_LE(field->selection_start(), field->selection_end());
        ASSERT_LE(field->selection_end(), field->character_count());
        ASSERT_TRUE(std::none_of(contents.begin(), contents.end(),
                                 [](char c) { return c >= 0 && c < 0x20; }))
            << "step " << step;
        ASSERT_GE(field->scroll_x(), 0.0f);
    }
}

// Caret placement: the nearest caret position to x − left − 8, where the text is drawn.
struct Click {
    // The click's y plays no part in these cases, so a click is described by its status and its x
    // alone.
    MouseStatus status;
    // The click lands on this caret position's x, rounded to a whole boxel, plus the offset.
    std::size_t position;
    // Boxels added after rounding. It moves the click a little off the position, or far outside
    // the text as in the cases with -40 and 90.
    std::int32_t offset;
};

// The clicks are sent in order, and start and end are the selection expected after the last one.
struct ClickCase {
    const char* name;
    std::vector<Click> clicks;
    std::size_t start;
    std::size_t end;
};

// A press sets an anchor, and drags and the release select between it and the pointer. Traced:
// press at 5, drag to 7 gives 5..7, then drag to 1 gives 1..5, with the anchor still at 5. A
// release counts as a last drag: at position 6 plus 40 it lands past the end and gives 3..7.
TEST_F(TextField, ClicksPlaceTheCaretAndDragsSelect) {
    field->set_contents("WWW WWW");
    const std::vector<float> m = field->rendered_contents().measurements();
    ASSERT_EQ(m.size(), 8u);
    // The reverse of the field's own sum: left edge 100, inset 8, then the position in the text.
    // Clicks come in whole boxels, hence the rounding.
    auto x_of = [&](const Click& c) {
        return static_cast<std::int32_t>(std::lround(100 + 8 + m[c.position])) + c.offset;
    };
    using M = MouseStatus;
    const ClickCase cases[] = {
        {"left of the text", {{M::Down, 0, -40}}, 0, 0},
        {"on the left border", {{M::Down, 0, -2}}, 0, 0},
        {"past the end", {{M::Down, 7, 90}}, 7, 7},
        {"on a caret position", {{M::Down, 4, 0}}, 4, 4},
        {"a little right of a position", {{M::Down, 4, 2}}, 4, 4},
        {"a little left of a position", {{M::Down, 5, -2}}, 5, 5},
        {"drag right", {{M::Down, 2, 0}, {M::Drag, 5, 0}}, 2, 5},
        {"drag back past the anchor", {{M::Down, 5, 0}, {M::Drag, 7, 0}, {M::Drag, 1, 0}}, 1, 5},
        {"release ends the selection", {{M::Down, 3, 0}, {M::Drag, 6, 0}, {M::Up, 6, 40}}, 3, 7},
        {"a new press starts over", {{M::Down, 1, 0}, {M::Drag, 6, 0}, {M::Down, 2, 0}}, 2, 2},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Click& click : c.clicks)
            ASSERT_TRUE(field->left_click(x_of(click), 99999, click.status).evaluate());
        EXPECT_EQ(field->selection_start(), c.start);
        EXPECT_EQ(field->selection_end(), c.end);
        EXPECT_EQ(field->start_x(), m[c.start]);
        EXPECT_EQ(field->end_x(), m[c.end]);
    }
}

TEST_F(TextField, ClickHalfwayBetweenTwoPositionsTakesTheFirst) {
    // Find a text with two neighbouring positions whose midpoint is a whole boxel.
    for (const char* text : {"ii", "il", "li", "ll", "iii", "lil", "a b", "1.5", "tt", "ff"}) {
        field->set_contents(text);
        const std::vector<float> m = field->rendered_contents().measurements();
        for (std::size_t i = 0; i + 1 < m.size(); ++i) {
            // At the midpoint both neighbours are equally far: with positions 4 and 8 a click at 6
            // is 2 from each, and the first one, 4, is expected.
            const float middle = (m[i] + m[i + 1]) / 2;
            // Equal positions could not tell which one was taken, and a midpoint with a fraction
            // cannot be clicked.
            if (m[i] == m[i + 1] || middle != std::floor(middle))
                continue;
            EXPECT_TRUE(
                field->left_click(100 + 8 + static_cast<std::int32_t>(middle), 0, MouseStatus::Down)
                    .evaluate());
            EXPECT_EQ(field->selection_start(), i) << text;
            // One such pair is enough. If the font offers none, the test fails below instead of
            // passing without having checked anything.
            return;
        }
    }
    FAIL() << "no text with a whole-boxel midpoint; add one to the list";
}

// Being disabled blocks the keys but not the mouse. A click far to the right goes to position 3,
// the end of "abc", and restarts the blink as it does on an enabled field.
TEST_F(TextField, DisabledFieldStillMovesItsCaretWhenClicked) {
    field->set_contents("abc");
    field->set_enabled(false);
    memory_screen::set_elapsed_time(321.0f);
    EXPECT_TRUE(field->left_click(1000, 0, MouseStatus::Down).evaluate());
    EXPECT_EQ(field->selection_start(), 3u);
    EXPECT_EQ(field->caret_time(), 321.0f);
}

// --- Drawing over the recording GL. ---

std::vector<twk_test::GlCall> calls_named(const std::string& function) {
    // The calls keep the order in which they were recorded, so at(0) in the tests is the first
    // call of that name since the last clear.
    std::vector<twk_test::GlCall> out;
    for (const auto& call : twk_test::recorded_gl_calls())
        if (call.function == function)
            out.push_back(call);
    return out;
}

// Recorded arguments are doubles. Widening a float to double is exact, so colours can be compared
// for equality.
std::vector<double> rgb(Color3f c) {
    return {c.r, c.g, c.b};
}

// The vertices of each glBegin batch, with its mode and the colour set before it.
struct Batch {
    // The OpenGL primitive mode: 1 is GL_LINES, used by the caret; 4 is GL_TRIANGLES, used by
    // text; 6 is GL_TRIANGLE_FAN, used by filled rectangles.
    double mode;
    std::vector<double> color;
    std::vector<std::vector<double>> vertices;
};

// Rebuilds the drawn shapes from the flat list of calls. A colour stays current until the next
// glColor3f, as in OpenGL, so two batches may share one. The batches come out in drawing order,
// and a later one lies on top.
std::vector<Batch> batches() {
    std::vector<Batch> out;
    std::vector<double> color;
    for (const auto& call : twk_test::recorded_gl_calls()) {
        if (call.function == "glColor3f")
            color = call.args;
        else if (call.function == "glBegin")
            out.push_back({call.args[0], color, {}});
        else if (call.function == "glVertex3f" && !out.empty())
            out.back().vertices.push_back(call.args);
    }
    return out;
}

TEST_F(TextField, FocusedFieldDrawsItsCaretInsideAClip) {
    const ChromeColors& palette = get_chrome_colors();
    field->set_contents("abc");
    press(key(XPLM_VK_RIGHT));
    field->give_keyboard_focus();
    twk_test::clear_recorded_gl_calls();
    field->draw(field->get_bounds());

    const auto all = batches();
    ASSERT_EQ(all.size(), 3u); // background, caret, text
    EXPECT_EQ(all[0].mode, 6);
    EXPECT_EQ(all[0].color, rgb(palette.text_field_focused_background));
    // Left edge 100, inset 8, then the caret's position in the text. The scroll is left out
    // because "abc" fits into the field.
    const float caret = 100 + 8 + field->start_x();
    EXPECT_EQ(all[1].mode, 1) << "the caret is a line";
    EXPECT_EQ(all[1].color, rgb({0, 0, 0}));
    // The caret is 16 high and centred in the 30 of the field: 7 free below it and 7 above it.
    EXPECT_EQ(all[1].vertices,
              (std::vector<std::vector<double>>{{caret, 400 + 23, 0}, {caret, 400 + 7, 0}}));
    EXPECT_EQ(all[2].mode, 4);
    EXPECT_EQ(all[2].color, rgb(palette.text_field_focused_text));
    EXPECT_EQ(calls_named("glLineWidth").at(0).args, std::vector<double>{1});
    EXPECT_EQ(calls_named("glTranslatef").at(0).args, (std::vector<double>{108, 422, 0}));

    // Clipped inside the field's edges, and the scissor test put back as it was found (off).
    const auto scissors = calls_named("glScissor");
    ASSERT_EQ(scissors.size(), 1u);
    // The clip starts 4 inside the left edge and is 300 - 8 = 292 wide, while its height is the
    // full 30.
    EXPECT_EQ(scissors[0].args, (std::vector<double>{104, 400, 292, 30}));
    const auto texts = twk_test::recorded_gl_texts();
    const auto first_scissor =
        std::find(texts.begin(), texts.end(), "glScissor(104, 400, 292, 30)");
    const auto caret_line = std::find(texts.begin(), texts.end(), "glBegin(1)");
    const auto disable = std::find(texts.begin(), texts.end(), "glDisable(3089)");
    // The clip must be in force before the caret is drawn; set later, it would not cut the caret
    // off at the edge.
    EXPECT_LT(first_scissor, caret_line);
    // Switching the scissor test off is the very last call, so the caret and the text are both
    // drawn under the clip and nothing drawn after the field is cut.
    EXPECT_EQ(disable, texts.end() - 1);
}

TEST_F(TextField, CaretBlinksFromTheLastCaretUpdate) {
    field->set_contents("abc");
    field->give_keyboard_focus();
    memory_screen::set_elapsed_time(50.0f);
    // Pressing End stamps the caret with 50, and the times below are measured from there. The
    // caret goes dark between 0.6 and 0.7 seconds later and returns between 1.3 and 1.4.
    press(key(XPLM_VK_END));
    const std::pair<float, bool> times[] = {{50.0f, true},  {50.6f, true}, {50.7f, false},
                                            {51.3f, false}, {51.4f, true}, {52.1f, false},
                                            {49.0f, true}};
    for (const auto& [now, shown] : times) {
        SCOPED_TRACE(now);
        memory_screen::set_elapsed_time(now);
        twk_test::clear_recorded_gl_calls();
        field->draw(field->get_bounds());
        // In these draws the line width is set only for the caret, so the number of such calls
        // tells whether it was shown. The time 49 lies before the stamp and still has to show it.
        EXPECT_EQ(calls_named("glLineWidth").size(), shown ? 1u : 0u);
    }
}

TEST_F(TextField, SelectionIsARectangleUnderTheText) {
    prepare("abcdef", 1, 4);
    field->give_keyboard_focus();
    twk_test::clear_recorded_gl_calls();
    field->draw(field->get_bounds());
    const auto all = batches();
    ASSERT_EQ(all.size(), 3u);
    // The rectangle spans the two selection ends, each offset by 100 + 8. Its y range, 407 to 423,
    // is that of the caret.
    const double xl = 108 + field->start_x();
    const double xh = 108 + field->end_x();
    // The selection is the second batch, after the background and before the text; drawn later, it
    // would cover the letters.
    EXPECT_EQ(all[1].mode, 6);
    EXPECT_EQ(all[1].color, rgb(get_chrome_colors().text_field_selection));
    EXPECT_EQ(all[1].vertices, (std::vector<std::vector<double>>{
                                   {xh, 423, 0}, {xh, 407, 0}, {xl, 407, 0}, {xl, 423, 0}}));
    EXPECT_TRUE(calls_named("glLineWidth").empty()) << "no caret with a selection";
}

struct LookCase {
    const char* name;
    const char* contents;
    bool focused;
    bool enabled;
    bool caret;
    // The text drawn: none, the contents or the placeholder (told apart by vertex count).
    std::size_t text_vertices;
    // Pointers to members let a row name a palette entry, which the loop looks up in the current
    // palette. The text pointer is null in the row where no text is drawn.
    Color3f ChromeColors::*background;
    Color3f ChromeColors::*text;
};

TEST_F(TextField, LookFollowsFocusEnabledAndContents) {
    field->set_placeholder("Search terms");
    // Text is recognised by its vertex count, so the placeholder and the contents must differ in
    // theirs. Another placeholder for this test needs a different number of vertices from "abc".
    const std::size_t placeholder = MAIN_FONT.render_string("Search terms").vertices().size();
    const std::size_t abc = MAIN_FONT.render_string("abc").vertices().size();
    const LookCase cases[] = {
        {"empty, unfocused: placeholder", "", false, true, false, placeholder,
         &ChromeColors::text_field_background, &ChromeColors::text_field_text},
        {"empty, focused: only the caret", "", true, true, true, 0,
         &ChromeColors::text_field_focused_background, nullptr},
        {"contents, unfocused", "abc", false, true, false, abc,
         &ChromeColors::text_field_background, &ChromeColors::text_field_text},
        {"disabled with the focus looks unfocused", "abc", true, false, false, abc,
         &ChromeColors::text_field_background, &ChromeColors::text_field_text},
        {"disabled, empty: the placeholder, the focus refused", "", true, false, false, placeholder,
         &ChromeColors::text_field_background, &ChromeColors::text_field_text},
    };
    const ChromeColors& palette = get_chrome_colors();
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        field->set_contents(c.contents);
        // Enabling comes before the focus: a field left disabled by the row before would refuse
        // the keyboard, while a disabled row is meant to refuse it.
        field->set_enabled(c.enabled);
        if (c.focused)
            field->give_keyboard_focus();
        else
            field->remove_keyboard_focus();
        twk_test::clear_recorded_gl_calls();
        field->draw(field->get_bounds());
        const auto all = batches();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all[0].color, rgb(palette.*c.background));
        EXPECT_EQ(calls_named("glLineWidth").size(), c.caret ? 1u : 0u);
        const auto text =
            std::find_if(all.begin(), all.end(), [](const Batch& b) { return b.mode == 4; });
        // A draw without any triangle batch counts as 0 vertices, which is what the focused, empty
        // field expects.
        EXPECT_EQ(text == all.end() ? 0 : text->vertices.size(), c.text_vertices);
        if (c.text != nullptr && text != all.end()) {
            EXPECT_EQ(text->color, rgb(palette.*c.text));
        }
    }
}

TEST_F(TextField, InvalidMarkIsABarAlongTheBottom) {
    field->set_invalid(true);
    EXPECT_TRUE(field->is_invalid());
    field->draw(field->get_bounds());
    const auto all = batches();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[1].mode, 6);
    // The first and third corners fix the bar: 4 in from the left and right edges, and from 1 to 3
    // above the bottom.
    EXPECT_EQ(all[1].vertices.at(0), (std::vector<double>{396, 403, 0}));
    EXPECT_EQ(all[1].vertices.at(2), (std::vector<double>{104, 401, 0}));
    field->set_invalid(false);
    twk_test::clear_recorded_gl_calls();
    field->draw(field->get_bounds());
    // Only the background is left: the field is empty, has no placeholder and no focus, so the bar
    // was the one other shape.
    EXPECT_EQ(batches().size(), 1u);
}

// --- Long texts scroll so that the caret stays inside the field. ---

TEST_F(TextField, LongTextScrollsToKeepTheCaretVisible) {
    field->set_bounds({100, 430, 200, 400}); // 84 boxels for the text
    // The field is now 100 wide and loses 8 on each side to the inset, the same 8 at which the
    // text starts.
    const float view = 100 - 16;
    type_text("sim/flightmodel/position/local_x");
    const float right = field->rendered_contents().measurements().back();
    // The text must be well over twice as wide as the view; otherwise both ends might be visible
    // together and scrolling would prove nothing.
    ASSERT_GT(right, 2 * view);
    auto caret_in_view = [&](float caret) {
        const float shown = caret - field->scroll_x();
        return shown >= 0.0f && shown <= view;
    };
    EXPECT_TRUE(caret_in_view(field->end_x()));
    EXPECT_GT(field->scroll_x(), 0.0f);
    EXPECT_EQ(field->scroll_x(), std::floor(field->scroll_x())) << "whole boxels";

    press(key(XPLM_VK_HOME));
    EXPECT_EQ(field->scroll_x(), 0.0f);
    press(key(XPLM_VK_END, D | S));
    EXPECT_TRUE(caret_in_view(field->end_x()));
    // The selection is 0..32 before and after this key, yet the view jumps from its end to its
    // start: scrolling follows the end that the key moved.
    press(key(XPLM_VK_HOME, D | S));
    EXPECT_TRUE(caret_in_view(field->start_x())) << "the end moved last stays in view";
    EXPECT_EQ(field->scroll_x(), 0.0f);

    // Deleting from the end never leaves blank space to the right of the text.
    press(key(XPLM_VK_END));
    for (int i = 0; i < 20; ++i)
        press(key(XPLM_VK_BACK, D, 8));
    const float now_right = field->rendered_contents().measurements().back();
    // The scroll is the smallest whole number that brings the text's right end into view, or 0 if
    // all of it fits. A text 100.5 wide would need 16.5 and get 17.
    EXPECT_EQ(field->scroll_x(), std::max(0.0f, std::ceil(now_right - view)));

    // Drawing follows the scroll, inside the clip.
    field->give_keyboard_focus();
    twk_test::clear_recorded_gl_calls();
    field->draw(field->get_bounds());
    // Scrolling shifts only the text's origin to the left. The clip in the next check stays put,
    // at 100 - 8 = 92 wide.
    EXPECT_EQ(calls_named("glTranslatef").at(0).args[0], 108 - field->scroll_x());
    EXPECT_EQ(calls_named("glScissor").at(0).args, (std::vector<double>{104, 400, 92, 30}));
}

TEST_F(TextField, ClicksInAScrolledFieldLandOnTheTextUnderThePointer) {
    field->set_bounds({100, 430, 200, 400});
    type_text("abcdefghijklmnopqrstuvwxyz0123456789");
    const float scroll = field->scroll_x();
    ASSERT_GT(scroll, 0.0f);
    const std::vector<float>& m = field->rendered_contents().measurements();
    // A click that, without the scroll, would land near the start of the text.
    const float target = m[30];
    // The inverse of the drawing: left edge plus inset plus position, less the scroll. If the
    // field forgot to add the scroll back, the click would hit a much earlier character.
    const auto x = static_cast<std::int32_t>(std::lround(100 + 8 + target - scroll));
    EXPECT_TRUE(field->left_click(x, 0, MouseStatus::Down).evaluate());
    const std::size_t hit = field->selection_start();
    // A tolerance is used instead of an exact index, since the click is rounded to a whole boxel
    // and may fall nearer to a neighbouring position.
    EXPECT_NEAR(m[hit], target, 5.0f);
}

TEST_F(TextField, NarrowerBoundsScrollTheCaretBackIntoView) {
    type_text("a rather long search term");
    EXPECT_EQ(field->scroll_x(), 0.0f);
    // The width falls from 300 to 40, which leaves 40 - 16 = 24 for the text. The scroll has to be
    // worked out again when the bounds change, not only on the next key.
    field->set_bounds({100, 430, 140, 400});
    EXPECT_LE(field->end_x() - field->scroll_x(), 40.0f - 16.0f);
    field->set_bounds({100, 430, 900, 400});
    // With room for the whole text again the scroll returns to 0; otherwise its start would stay
    // hidden for no reason.
    EXPECT_EQ(field->scroll_x(), 0.0f);
}

TEST_F(TextField, DescribeShowsContentsAndState) {
    field->set_contents("abc");
    const std::string text = field->describe();
    EXPECT_NE(text.find("TextFieldWidget"), std::string::npos);
    EXPECT_NE(text.find("abc"), std::string::npos);
    EXPECT_NE(text.find("(100, 430, 400, 400)"), std::string::npos);
}

TEST_F(TextField, InAWindowClicksFocusAndHostKeysEditAndSubmit) {
    auto root = std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
    field->set_minimum_size({200, 0});
    root->add(field, false, true);
    Window window;
    // The bounds of the field come from the window's layout from here on, so the tree has to be
    // set and laid out before they are read for the clicks.
    window.set_top_level_widget(root);
    window.resize_check();
    window.recompute_layout();
    std::vector<int> window_keys;
    // The handler sees the keys that the focused field declines, and it records their virtual
    // keys.
    window.set_keyboard_handler([&](char32_t, KeyFlags, std::uint8_t vk) -> UIHandlerResponse {
        window_keys.push_back(vk);
        return Handled{};
    });
    std::weak_ptr<TextFieldWidget> weak = field;
    field->set_submit_action([weak]() -> UIHandlerResponse {
        // Runs once the window has let go of its tree, so it may change the field.
        weak.lock()->select_all();
        return Handled{};
    });
    const kolv::sim::WindowId id = window.window_id();
    const Rect b = field->get_bounds();
    // The point is 5 in from the left and 5 below the top, as y grows upwards. The click both goes
    // to the field and gives it the keyboard focus, without which the keys below would not reach
    // it.
    ASSERT_EQ(memory_screen::click(id, b.left + 5, b.top - 5, kolv::sim::MOUSE_DOWN), 1);
    ASSERT_EQ(memory_screen::click(id, b.left + 5, b.top - 5, kolv::sim::MOUSE_UP), 1);
    EXPECT_TRUE(field->has_keyboard_focus());
    // A byte above 127 arrives as a negative char from the host and is still one character.
    for (int byte : {int{'c'}, 0xE9, int{'1'}}) {
        // Each character is sent as a press and a release, like the host does. The release must
        // not type again, which the final count of 3 confirms.
        memory_screen::key(id, byte, xplm_DownFlag, byte == 0xE9 ? 0 : std::toupper(byte));
        memory_screen::key(id, byte, xplm_UpFlag, byte == 0xE9 ? 0 : std::toupper(byte));
    }
    // The literal is split because a hex escape takes in as many hex digits as follow, and the '1'
    // would become part of it.
    EXPECT_EQ(field->get_contents(), "c\xC3\xA9"
                                     "1");
    memory_screen::key(id, 27, xplm_DownFlag, XPLM_VK_ESCAPE);
    memory_screen::key(id, 0, xplm_DownFlag, XPLM_VK_F2);
    // Only Escape and F2 arrive: the letters and the releases stayed with the field, while these
    // two were declined and went on to the window.
    EXPECT_EQ(window_keys, (std::vector<int>{XPLM_VK_ESCAPE, XPLM_VK_F2}));
    memory_screen::key(id, 13, xplm_DownFlag, XPLM_VK_RETURN);
    // Return ran the submit action, which selected the three characters. It does not count as
    // typing, so the type count stays at 3.
    EXPECT_EQ(field->selection_start(), 0u);
    EXPECT_EQ(field->selection_end(), 3u);
    EXPECT_EQ(typed, 3);
}

// --- The UTF-8 helpers the field edits with. ---

struct DecodeCase {
    const char* bytes;
    char32_t code_point;
    // The number of bytes consumed, also for a replacement. It is at least 1 in these cases, so a
    // loop that moves on by it makes progress on broken input.
    std::size_t length;
};

// Traced: E2 80 starts a three-byte character that 'z' breaks off, so both bytes are consumed for
// one U+FFFD and 'z' is read next. After ED only 80 to 9F may follow, so with A0 the ED is
// replaced alone.
TEST(Utf8Editing, DecodeNextReadsOneCodePointOrOneReplacement) {
    const DecodeCase cases[] = {
        {"a", U'a', 1},
        {"\xC3\xA9", U'\u00E9', 2},
        {"\xE2\x80\xA2", U'\u2022', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\xFF", U'\uFFFD', 1},
        {"\xE2\x80z", U'\uFFFD', 2},    // a maximal subpart is replaced once
        {"\xED\xA0\x80", U'\uFFFD', 1}, // a surrogate is ill-formed from its second byte
        {"\xC3", U'\uFFFD', 1},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Utf8CodePoint decoded = utf8_decode_next(c.bytes);
        EXPECT_EQ(decoded.code_point, c.code_point);
        EXPECT_EQ(decoded.length, c.length);
    }
}

TEST(Utf8Editing, AppendEncodesScalarValuesOnly) {
    const std::pair<char32_t, const char*> cases[] = {
        {U'a', "a"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    // The values include the largest that fit into two, three and four bytes: 0x7FF, 0xFFFF and
    // 0x10FFFF. Starting from "x" shows that the function appends, and decoding the bytes again
    // gives back the same value.
    for (const auto& [c, bytes] : cases) {
        std::string out = "x";
        EXPECT_TRUE(append_utf8(out, c));
        EXPECT_EQ(out, std::string("x") + bytes);
        EXPECT_EQ(utf8_decode_next(bytes).code_point, c);
    }
    // Both ends of the surrogate range and the first value beyond Unicode. The function reports
    // false and leaves the string untouched, so a caller can ignore such a key without having to
    // undo anything.
    for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string out;
        EXPECT_FALSE(append_utf8(out, bad));
        EXPECT_TRUE(out.empty());
    }
}

TEST(Utf8Editing, LengthAndOffsetCountCodePoints) {
    const std::string text = "a\xC3\xA9\xE2\x80\xA2z";
    EXPECT_EQ(utf8_length(text), 4u);
    EXPECT_EQ(utf8_length(""), 0u);
    // The characters take 1, 2, 3 and 1 bytes and so start at 0, 1, 3 and 6, and the text ends at
    // 7. Index 4 is the end itself, and index 5, beyond the last character, gives 7 as well.
    const std::size_t offsets[] = {0, 1, 3, 6, 7, 7};
    for (std::size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(utf8_offset(text, i), offsets[i]) << i;
}

} // namespace
