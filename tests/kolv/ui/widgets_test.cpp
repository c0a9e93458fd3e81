// The basic widgets: sizes, click behaviour and how buttons are drawn.
#include "kolv/src/xplane_ui/layout_container.h"
#include "kolv/src/xplane_ui/widgets/button.h"
#include "kolv/src/xplane_ui/widgets/horizontal_bar.h"
#include "kolv/src/xplane_ui/widgets/multi_state_button.h"
#include "kolv/src/xplane_ui/widgets/spacer.h"
#include "kolv/src/xplane_ui/widgets/text.h"
#include "tests/kolv/ui/probe_widget.h"
#include "tests/support_gl/recording_gl.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kolv;

namespace {

// Checks the basic widgets without a host, by calling their methods directly and reading the GL
// calls they record. Click tests feed mouse steps to a button and evaluate the response it
// returns, since the action runs only at that point. Drawing tests clear the record, draw, and
// compare colours, vertices or translations with values worked out from the palette and the font
// metrics. Most share this fixture, which makes the font ready and empties the record; the palette
// tests need neither. Rectangles are given as left, top, right, bottom, with y growing upwards.
class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::ensure_main_font();
        // Clearing comes last so that nothing recorded while the font is made ready can be taken
        // for a widget's drawing.
        twk_test::clear_recorded_gl_calls();
    }
};

TEST_F(Widgets, ButtonMinimumSizeIsTheLabelPlusMarginsAtLeastTheFloor) {
    ButtonWidget button(ButtonKind::Push);
    button.set_label("Copy name");
    // The text width is rounded up to whole boxels before the 18 of margins is added, so a
    // fraction of a boxel never cuts the label.
    const auto label = u32_from_f32(std::ceil(MAIN_FONT.render_string("Copy name").width()));
    EXPECT_EQ(button.get_minimum_size(), (Size{label + 18, 30}));
    button.set_minimum_size({90, 0});
    // Each axis takes the larger value by itself: the requested 90 competes with the label's
    // width, while the requested height of 0 gives way to the built-in 30.
    EXPECT_EQ(button.get_minimum_size(), (Size{std::max(label + 18, 90u), 30}));
    button.set_minimum_size({200, 44});
    EXPECT_EQ(button.get_minimum_size(), (Size{200, 44}));
    // A changed label or size leaves the layout flagged as changed until recompute_layout() clears
    // it, which is what a window relies on to know when to lay out again.
    EXPECT_TRUE(button.has_layout_changed());
    button.recompute_layout();
    EXPECT_FALSE(button.has_layout_changed());
}

// One click step at a point (inside the button's 0..10 box unless moved): the response's tag,
// the action values its evaluation produced and whether the button is then drawn pressed.
struct Step {
    MouseStatus status;
    // Deferred goes with the steps that run the action, Handled with those that only take the
    // click.
    UIHandlerResponse::Tag tag;
    // Empty when the step must not run the action at all, which differs from running it with
    // false.
    std::vector<bool> actions;
    bool pressed_after;
    // Last and defaulted so that most steps can leave it out. A step with 50 lies outside the box,
    // whose right edge is 10.
    std::int32_t x = 5;
};

struct ButtonCase {
    const char* name;
    ButtonKind kind;
    bool enabled;
    // Run in order on one button, so the pressed and toggled state carries over from step to step.
    std::vector<Step> steps;
};

TEST_F(Widgets, ButtonClicksRunTheActionDeferredByKind) {
    using T = UIHandlerResponse::Tag;
    // The kinds differ in when they act. A push button released at x 50 runs nothing and a toggle
    // keeps its state, but press and hold must still report false there, or whatever it started
    // would never end. Dragging out of a push button draws it released and dragging back presses
    // it again, while press and hold stays pressed outside.
    const ButtonCase cases[] = {
        {"push runs once on release",
         ButtonKind::Push,
         true,
         {{MouseStatus::Down, T::Handled, {}, true},
          {MouseStatus::Drag, T::Handled, {}, true},
          {MouseStatus::Up, T::Deferred, {true}, false}}},
        {"press and hold runs on down and up",
         ButtonKind::PressAndHold,
         true,
         {{MouseStatus::Down, T::Deferred, {true}, true},
          {MouseStatus::Up, T::Deferred, {false}, false}}},
        {"toggle flips on each release",
         ButtonKind::Toggle,
         true,
         {{MouseStatus::Down, T::Handled, {}, true},
          {MouseStatus::Up, T::Deferred, {true}, false},
          {MouseStatus::Down, T::Handled, {}, true},
          {MouseStatus::Up, T::Deferred, {false}, false}}},
        {"disabled press and hold never runs",
         ButtonKind::PressAndHold,
         false,
         {{MouseStatus::Down, T::Handled, {}, true}, {MouseStatus::Up, T::Handled, {}, false}}},
        {"push let go outside runs nothing",
         ButtonKind::Push,
         true,
         {{MouseStatus::Down, T::Handled, {}, true},
          {MouseStatus::Drag, T::Handled, {}, false, 50},
          {MouseStatus::Drag, T::Handled, {}, true},
          {MouseStatus::Up, T::Handled, {}, false, 50}}},
        {"toggle let go outside keeps its state",
         ButtonKind::Toggle,
         true,
         {{MouseStatus::Down, T::Handled, {}, true},
          {MouseStatus::Up, T::Handled, {}, false, 50},
          {MouseStatus::Down, T::Handled, {}, true},
          {MouseStatus::Up, T::Deferred, {true}, false}}},
        {"press and hold let go outside still ends",
         ButtonKind::PressAndHold,
         true,
         {{MouseStatus::Down, T::Deferred, {true}, true},
          {MouseStatus::Drag, T::Handled, {}, true, 50},
          {MouseStatus::Up, T::Deferred, {false}, false, 50}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWidget button(c.kind);
        button.set_bounds({0, 10, 10, 0});
        button.set_enabled(c.enabled);
        // Holds only the current step's calls: it is cleared before each click, so a value left
        // from an earlier step cannot satisfy the check.
        std::vector<bool> seen;
        button.set_action([&](bool value) -> UIHandlerResponse {
            seen.push_back(value);
            return Handled{};
        });
        for (const auto& step : c.steps) {
            seen.clear();
            UIHandlerResponse response = button.left_click(step.x, 5, step.status);
            EXPECT_EQ(response.tag(), step.tag);
            EXPECT_TRUE(seen.empty()) << "the action must wait for evaluation";
            // Evaluating consumes the response, hence the move. It yields true even when no action
            // ran, as for a disabled button, because the click was still taken.
            EXPECT_TRUE(std::move(response).evaluate());
            EXPECT_EQ(seen, step.actions);
            EXPECT_EQ(button.pressed(), step.pressed_after);
        }
    }
}

TEST_F(Widgets, ClickUnderWayKeepsTheActionItStartedWith) {
    ButtonWidget button(ButtonKind::Push);
    int first = 0;
    int second = 0;
    button.set_action([&](bool) -> UIHandlerResponse {
        ++first;
        return Handled{};
    });
    button.set_bounds({0, 10, 10, 0});
    // The response is made while the first action is installed. A release inside the box is enough
    // here, with no press before it.
    UIHandlerResponse response = button.left_click(5, 5, MouseStatus::Up);
    // Replacing the action before evaluation must not redirect the pending response, which stays
    // bound to the first one.
    button.set_action([&](bool) -> UIHandlerResponse {
        ++second;
        return Handled{};
    });
    EXPECT_TRUE(std::move(response).evaluate());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(Widgets, ButtonDefaultActionDeclines) {
    ButtonWidget button(ButtonKind::Push);
    button.set_bounds({0, 10, 10, 0});
    // With no action set, the release evaluates to false, so the caller can tell that nobody took
    // the click.
    EXPECT_FALSE(button.left_click(5, 5, MouseStatus::Up).evaluate());
    EXPECT_EQ(button.handle_cursor(0, 0, true), 2);
    EXPECT_FALSE(button.accepts_keyboard_focus());
    // A button takes no keyboard focus, and a key sent to it anyway is declined rather than
    // swallowed.
    EXPECT_FALSE(button.key_press(U'a', KeyFlags{KeyFlags::DOWN}, 65).evaluate());
}

// Collects the arguments of glColor3f calls in drawing order. Colours set through other GL
// functions are left out, so a test sees just the opaque colours of the faces, rings and labels.
std::vector<std::vector<double>> colors3() {
    std::vector<std::vector<double>> out;
    for (const auto& call : twk_test::recorded_gl_calls())
        if (call.function == "glColor3f")
            out.push_back(call.args);
    return out;
}

// Widening a float to double is exact, so palette colours can be compared with recorded arguments
// without a tolerance.
std::vector<double> rgb(Color3f c) {
    return {c.r, c.g, c.b};
}

struct FaceCase {
    const char* name;
    ButtonKind kind;
    ButtonStyle style;
    bool enabled;
    bool hover;
    bool pressed;
    // Colours are named by pointer to member, so the table holds for whichever palette is in use.
    // A null ring means that none is drawn.
    Color3f ChromeColors::*ring;
    Color3f ChromeColors::*face;
    Color3f ChromeColors::*label;
};

TEST_F(Widgets, ButtonFaceColourFollowsItsState) {
    // The rows fix the order of precedence: disabled beats pressed, and pressed beats hover. A
    // toggle that is off borrows the disabled face and label, yet brightens to the hover face
    // under the pointer, which shows that it can still be clicked.
    const FaceCase cases[] = {
        {"primary", ButtonKind::Push, ButtonStyle::Primary, true, false, false, nullptr,
         &ChromeColors::primary_button, &ChromeColors::button_text},
        {"primary hover", ButtonKind::Push, ButtonStyle::Primary, true, true, false, nullptr,
         &ChromeColors::primary_button_hover, &ChromeColors::button_text},
        {"pressed beats hover", ButtonKind::Push, ButtonStyle::Primary, true, true, true, nullptr,
         &ChromeColors::primary_button_pressed, &ChromeColors::button_text},
        {"disabled beats everything", ButtonKind::Push, ButtonStyle::Secondary, false, true, true,
         nullptr, &ChromeColors::secondary_button_disabled, &ChromeColors::button_text_disabled},
        {"toggle off looks disabled", ButtonKind::Toggle, ButtonStyle::Secondary, true, false,
         false, nullptr, &ChromeColors::secondary_button_disabled,
         &ChromeColors::button_text_disabled},
        {"toggle off under the pointer", ButtonKind::Toggle, ButtonStyle::Primary, true, true,
         false, nullptr, &ChromeColors::primary_button_hover, &ChromeColors::button_text},
        {"highlighted has a hover ring", ButtonKind::Push, ButtonStyle::Highlighted, true, false,
         false, &ChromeColors::primary_button_hover, &ChromeColors::primary_button,
         &ChromeColors::button_text},
        {"disabled highlighted has no ring", ButtonKind::Push, ButtonStyle::Highlighted, false,
         false, false, nullptr, &ChromeColors::primary_button_disabled,
         &ChromeColors::button_text_disabled},
    };
    const ChromeColors& palette = get_chrome_colors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWidget button(c.kind);
        button.set_label("OK");
        button.set_button_style(c.style);
        button.set_enabled(c.enabled);
        button.set_bounds({100, 200, 180, 170});
        // Hover follows the flag, not the point: 0, 0 lies outside these bounds.
        button.handle_cursor(0, 0, c.hover);
        // The press is also outside the bounds and still counts, as a press takes effect without a
        // check of its position.
        if (c.pressed)
            static_cast<void>(button.left_click(0, 0, MouseStatus::Down));
        // Cleared after the state is set up, so the record holds this one draw.
        twk_test::clear_recorded_gl_calls();
        button.draw(button.get_bounds());
        std::vector<std::vector<double>> expected;
        if (c.ring != nullptr)
            expected.push_back(rgb(palette.*c.ring));
        // The order is that of painting: ring if there is one, then face, then label. The shadow
        // adds no entry, since it sets no colour through glColor3f.
        expected.push_back(rgb(palette.*c.face));
        expected.push_back(rgb(palette.*c.label));
        EXPECT_EQ(colors3(), expected);
    }
}

// WCAG's contrast ratio of two sRGB colours: 1 for equal colours, 21 for black on white.
double contrast(Color3f a, Color3f b) {
    // Relative luminance: each channel is made linear first, then weighted. The weights add up to
    // 1, so white gives 1 and black 0.
    auto luminance = [](Color3f c) {
        auto linear = [](float v) {
            // Undoes the sRGB curve, which is a straight line near black and a power curve above
            // it.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Dividing the larger by the smaller makes the order of arguments irrelevant. White and black
    // give (1 + 0.05) / (0 + 0.05) = 21; the 0.05 also keeps black from causing a division by
    // zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ButtonPalette, LabelsOfDisabledLookingButtonsReadOnTheirFaces) {
    // XP12's disabled faces are white, as is its label colour; the faces stay as they are.
    for (ChromeStyle style : {ChromeStyle::XP11, ChromeStyle::XP12}) {
        // Each look is asked for by name, so both are checked whichever one is active.
        const ChromeColors& p = chrome_colors_for(style);
        SCOPED_TRACE(static_cast<int>(style));
        // The bar is lower than the 4.5 asked of text fields below, as these labels belong to
        // buttons that look switched off.
        EXPECT_GE(contrast(p.primary_button_disabled, p.button_text_disabled), 3.0);
        EXPECT_GE(contrast(p.secondary_button_disabled, p.button_text_disabled), 3.0);
    }
    // Pins the white face, so the contrast has to come from the label: white on white would give a
    // ratio of just 1.
    EXPECT_EQ(chrome_colors_for(ChromeStyle::XP12).primary_button_disabled,
              color_3f_from_hex(255, 255, 255));
    // In this look the ordinary label colour already reads on the disabled face, so no separate
    // one is used.
    EXPECT_EQ(chrome_colors_for(ChromeStyle::XP11).button_text_disabled,
              chrome_colors_for(ChromeStyle::XP11).button_text);
}

TEST(TextFieldPalette, FieldTextReadsOnItsBackgroundInBothLooksFocusedOrNot) {
    for (ChromeStyle style : {ChromeStyle::XP11, ChromeStyle::XP12}) {
        const ChromeColors& p = chrome_colors_for(style);
        SCOPED_TRACE(static_cast<int>(style));
        EXPECT_GE(contrast(p.text_field_background, p.text_field_text), 4.5);
        // Focus changes both the background and the text colour, so the focused pair needs its own
        // check.
        EXPECT_GE(contrast(p.text_field_focused_background, p.text_field_focused_text), 4.5);
    }
}

TEST_F(Widgets, ButtonDrawsRingShadowFaceThenCentredLabel) {
    ButtonWidget button(ButtonKind::Push);
    button.set_label("Copy name");
    button.set_button_style(ButtonStyle::Highlighted);
    // The odd width of 101 puts the centre on a half boxel, at 100 + 50.5 = 150.5, which shows
    // that the shapes keep the fraction while the label is rounded to a whole boxel.
    button.set_bounds({100, 200, 201, 170});
    button.draw(button.get_bounds());
    const auto calls = twk_test::recorded_gl_calls();
    std::vector<std::string> batches;
    std::vector<std::vector<double>> first_vertices;
    std::vector<double> translate;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // For each batch, keeps its mode and the first vertex that follows. The search does not
        // stop at glEnd, so the result relies on each batch having a vertex of its own.
        if (calls[i].function == "glBegin") {
            batches.push_back(calls[i].text());
            for (std::size_t k = i + 1; k < calls.size(); ++k)
                if (calls[k].function == "glVertex3f") {
                    first_vertices.push_back(calls[k].args);
                    break;
                }
        }
        // Only the first translation is kept; it is the one that places the label.
        if (calls[i].function == "glTranslatef" && translate.empty())
            translate = calls[i].args;
    }
    // Four batches in painting order: ring, shadow, face and label. A face drawn before its shadow
    // or ring would be covered by it.
    EXPECT_EQ(batches,
              (std::vector<std::string>{"glBegin(6)", "glBegin(4)", "glBegin(6)", "glBegin(4)"}));
    ASSERT_EQ(first_vertices.size(), 4u);
    EXPECT_EQ(first_vertices[0], (std::vector<double>{150.5, 185, 0})); // ring centre
    EXPECT_EQ(first_vertices[1], (std::vector<double>{101, 199, 0}));   // shadow, offset
    EXPECT_EQ(first_vertices[2], (std::vector<double>{150.5, 185, 0})); // inset face centre
    const float width = MAIN_FONT.render_string("Copy name").width();
    // The label is centred across and rounded: a width of 60 would give (101 - 60) / 2 = 20.5,
    // rounded to 21, so x would be 121. Down the button it starts 7 below the top, 200 - 7 = 193.
    EXPECT_EQ(translate,
              (std::vector<double>{std::round((101.0f - width) / 2) + 100.0f, 193.0, 0.0}));
}

// Unused is deliberately given no state below, so it can stand for a value the button does not
// know.
enum class Case { Sensitive, Insensitive, Unused };

TEST_F(Widgets, MultiStateButtonCyclesAndReportsEachNewValue) {
    MultiStateButtonWidget<Case> button;
    // The first state listed becomes the current one. The two share a label and differ in style,
    // so the style alone tells them apart.
    button.set_states({{Case::Insensitive, "Aa", ButtonStyle::Secondary},
                       {Case::Sensitive, "Aa", ButtonStyle::Primary}});
    std::vector<Case> seen;
    button.set_action([&](Case value) { seen.push_back(value); });
    EXPECT_EQ(button.value(), Case::Insensitive);
    EXPECT_EQ(button.style(), ButtonStyle::Secondary);
    // With two states, the third click proves that the cycle wraps round to the start and goes on.
    for (Case expected : {Case::Sensitive, Case::Insensitive, Case::Sensitive}) {
        const std::size_t before = seen.size();
        // The press is taken but changes nothing; the value moves on at the release, before the
        // action receives it.
        EXPECT_TRUE(button.left_click(0, 0, MouseStatus::Down).evaluate());
        EXPECT_EQ(seen.size(), before);
        EXPECT_TRUE(button.left_click(0, 0, MouseStatus::Up).evaluate());
        EXPECT_EQ(seen.back(), expected);
        EXPECT_EQ(button.style(),
                  expected == Case::Sensitive ? ButtonStyle::Primary : ButtonStyle::Secondary);
    }
    // A value without a state is ignored, so the button stays where the third click left it.
    button.set_value(Case::Unused);
    EXPECT_EQ(button.value(), Case::Sensitive);
    button.set_value(Case::Insensitive);
    EXPECT_EQ(button.style(), ButtonStyle::Secondary);
    // Still the three clicks: setting the value from code changes the style but does not call the
    // action, so code that sets it from within an action cannot loop.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Widgets, MultiStateButtonIsAsWideAsItsWidestLabel) {
    MultiStateButtonWidget<bool> button;
    // Before any states are given the label is empty, so only the margins of 18 and the usual
    // height of 30 remain.
    EXPECT_EQ(button.get_minimum_size(), (Size{18, 30}));
    button.set_states({{false, "Datarefs"}, {true, "Commands and more"}});
    // The second label is the widest though the first is the current one, so cycling never changes
    // the button's size.
    const auto widest = u32_from_f32(std::ceil(MAIN_FONT.measure_string("Commands and more")));
    EXPECT_EQ(button.get_minimum_size(), (Size{widest + 18, 30}));
    button.set_states({}); // ignored: the cycle is never empty
    EXPECT_EQ(button.get_minimum_size(), (Size{widest + 18, 30}));
    // The click still moves from false to true, so the ignored empty list has left the earlier
    // states in place.
    EXPECT_TRUE(button.left_click(0, 0, MouseStatus::Up).evaluate());
    EXPECT_TRUE(button.value());
}

TEST_F(Widgets, DisabledMultiStateButtonDoesNotCycle) {
    MultiStateButtonWidget<bool> button;
    button.set_states({{false, "Off"}, {true, "On"}});
    button.set_enabled(false);
    int calls = 0;
    button.set_action([&](bool) { ++calls; });
    // The click is still taken, so it does not pass on to something else, but neither the value
    // nor the action is touched.
    EXPECT_TRUE(button.left_click(0, 0, MouseStatus::Up).evaluate());
    EXPECT_FALSE(button.value());
    EXPECT_EQ(calls, 0);
}

TEST_F(Widgets, TextWidgetIsAsTallAsItsLinesAtLeastTheFloor) {
    const LineMetrics m = MAIN_FONT.line_metrics();
    TextWidget text;
    // Without text there are no lines, so not even one line's height is reserved; an empty string
    // counts the same.
    EXPECT_EQ(text.get_minimum_size(), (Size{0, 0}));
    text.set_text("");
    EXPECT_EQ(text.get_minimum_size(), (Size{0, 0}));
    // Both axes fall back to the floor when there is no text to outgrow it.
    text.set_minimum_size(Size{40, 12});
    EXPECT_EQ(text.get_minimum_size(), (Size{40, 12}));
    // From the first line's top to the last line's descent, whatever ink the letters have:
    // "ac" has neither capitals nor descenders, yet is as tall as "Hg".
    for (const char* line : {"ac", "Hg", "Last change: ?"}) {
        text.set_text(line);
        EXPECT_EQ(text.get_minimum_size().height, u32_from_f32(std::ceil(m.ascent + m.descent)))
            << line;
    }
    // As wide as the widest line, rounded up, and the room after it.
    text.set_text("Last change: ?\nLast big change: ?");
    const KOLVFontString& s = text.rendered_text();
    // The height is one ascent and one descent plus a line height for each line after the first,
    // so two lines add it once. The sum is rounded up as a whole, not line by line.
    EXPECT_EQ(text.get_minimum_size(),
              (Size{u32_from_f32(std::ceil(s.width()) + TextWidget::TEXT_END_ROOM),
                    u32_from_f32(std::ceil(m.ascent + m.descent + m.line_height))}));
    // Lines are set further apart than a letter rises above its baseline, so the tops of one line
    // stay clear of the baseline above.
    EXPECT_GT(m.line_height, m.ascent);
}

TEST_F(Widgets, TextHangsFromItsTopLeftCornerOrCentresInATallerRow) {
    // Local to this test, where it hides the enum of the same name above.
    struct Case {
        const char* name;
        int height;
        const char* translate;
    };
    // 17 is the text's own height; in 30, a button's height, it starts 7 down like a label.
    const Case cases[] = {{"own height", 17, "glTranslatef(10, 90, 0)"},
                          {"button height", 30, "glTranslatef(10, 83, 0)"},
                          {"too low", 5, "glTranslatef(10, 90, 0)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        twk_test::clear_recorded_gl_calls();
        TextWidget text;
        text.set_text("Hi");
        text.set_color({0, 1, 0});
        // The top stays at 90 and only the bottom moves. At height 30 the spare room is 13 and
        // half of it, 6.5, rounds to 7, so the text starts at 83. At height 5 the room is negative
        // and counts as none, so the text keeps its top at 90 and overflows downwards.
        text.set_bounds({10, 90, 100, 90 - c.height});
        text.draw({0, 1000, 1000, 0});
        const auto calls = twk_test::recorded_gl_calls();
        // Guards the fixed positions read next: the colour is the third call and the translation
        // the fourth, so an added GL call before them would break this test.
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[2].text(), "glColor3f(0, 1, 0)");
        EXPECT_EQ(calls[3].text(), c.translate);
    }
}

TEST_F(Widgets, LabelFillingARowOfButtonsSharesTheirBaseline) {
    // A row as tall as its buttons (the usual 30, or a taller one), the label filling it.
    for (std::uint32_t button_height : {0u, 44u}) {
        SCOPED_TRACE(button_height);
        auto label = std::make_shared<TextWidget>();
        label->set_text("0:");
        auto button = std::make_shared<ButtonWidget>(ButtonKind::Push);
        button->set_label("Copy name");
        // A height of 0 leaves the button at its own 30, while 44 makes it, and so the row,
        // taller.
        button->set_minimum_size({0, button_height});
        SingleAxisLayoutContainer row(LayoutAxis::Horizontal);
        // The last flag makes the label fill the row's height. Its text then has to centre itself
        // as the button's label does, or the two baselines would part.
        row.add(label, false, true);
        row.add(button, false, false);
        const Size size = row.get_minimum_size();
        // The row gets exactly the size it asked for, with its bottom at 400 so that positions on
        // screen are well above zero.
        row.set_bounds({0, 400 + int(size.height), int(size.width), 400});
        // Hands the children their bounds; drawing before this would place the texts by stale
        // ones.
        row.recompute_layout();
        twk_test::clear_recorded_gl_calls();
        row.draw(row.get_bounds());
        // Each text's origin is its first line's top, a fixed height above its baseline.
        std::vector<double> tops;
        for (const auto& call : twk_test::recorded_gl_calls())
            if (call.function == "glTranslatef" && call.args[1] > 0)
                tops.push_back(call.args[1]);
        // One translation for the label and one for the button's text; translations whose y is
        // zero or negative were skipped.
        ASSERT_EQ(tops.size(), 2u);
        EXPECT_EQ(tops[0], tops[1]);
        // Rules out that the two agree merely because both texts stick to the top of the row.
        EXPECT_LT(tops[0], 400.0 + size.height);
    }
}

TEST_F(Widgets, HorizontalBarIsAOneBoxelRuleInThePrimaryColour) {
    HorizontalBar bar;
    EXPECT_EQ(bar.get_minimum_size(), (Size{1, 1}));
    // From 50 to 51 is one boxel high, the bar's own minimum, stretched to 300 wide.
    bar.set_bounds({0, 51, 300, 50});
    bar.draw(bar.get_bounds());
    EXPECT_EQ(colors3(),
              (std::vector<std::vector<double>>{rgb(get_chrome_colors().primary_button)}));
    // The graphics state is set before anything is drawn: no texture units, with alpha blending
    // alone switched on. Without this the bar could be drawn with whatever texture was used last.
    EXPECT_EQ(twk_test::recorded_gl_calls().front().text(),
              "XPLMSetGraphicsState(0, 0, 0, 0, 1, 0, 0)");
}

TEST_F(Widgets, SpacerHasItsMinimumSizeAndDrawsNothing) {
    SpacerWidget spacer;
    EXPECT_EQ(spacer.get_minimum_size(), (Size{0, 0}));
    spacer.set_min_size({5, 7});
    EXPECT_EQ(spacer.get_minimum_size(), (Size{5, 7}));
    spacer.draw({0, 10, 10, 0});
    // An empty record is proof here because the fixture cleared it and only the spacer has run
    // since.
    EXPECT_TRUE(twk_test::recorded_gl_calls().empty());
}

} // namespace
