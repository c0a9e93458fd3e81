// Rectangles, handler responses and the single-stop focus rule every leaf shares.
#include "kolv/src/xplane_ui/layout_object.h"
#include "tests/kolv/ui/probe_widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kolv;

namespace {

// A point and whether the rectangle should contain it.
struct ContainsCase {
    int x;
    int y;
    bool inside;
};

TEST(RectGeneric, ContainsIsStrictOnEveryBorder) {
    // Edges are given as left, top, right, bottom with y growing upward, so the points strictly
    // inside have x from 11 to 29 and y from 21 to 49.
    const Rect r{10, 50, 30, 20};
    const ContainsCase cases[] = {
        {20, 35, true},  {11, 49, true},  {29, 21, true},  {10, 35, false}, {30, 35, false},
        {20, 50, false}, {20, 20, false}, {10, 50, false}, {9, 35, false},  {20, 51, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST(RectGeneric, SizeAndConversion) {
    EXPECT_EQ((Rect{7, 3, 7, 3}.width()), 0u);
    // Width is right minus left, 15 - (-5) = 20, and height is top minus bottom, 10 - (-20) = 30.
    EXPECT_EQ((Rect{-5, 10, 15, -20}.size()), (Size{20, 30}));
    EXPECT_EQ((Rect{-5, 10, 15, -20}.cast<float>()), (RectF{-5.0f, 10.0f, 15.0f, -20.0f}));
}

TEST(U32FromF32, TruncatesClampsAndSaturates) {
    EXPECT_EQ(u32_from_f32(12.99f), 12u);
    // Negative and NaN inputs must be dealt with before the conversion, because casting a float
    // outside the target's range to an unsigned integer is undefined behaviour.
    EXPECT_EQ(u32_from_f32(-3.5f), 0u);
    EXPECT_EQ(u32_from_f32(std::nanf("")), 0u);
    EXPECT_EQ(u32_from_f32(1e20f), std::numeric_limits<std::uint32_t>::max());
}

TEST(UIHandlerResponse, PlainVariantsEvaluateToTheirMeaning) {
    EXPECT_TRUE(UIHandlerResponse(Handled{}).evaluate());
    EXPECT_FALSE(UIHandlerResponse(NotHandled{}).evaluate());
}

TEST(UIHandlerResponse, NestedDeferredRunsBothInOrderAndYieldsTheInnerResult) {
    std::vector<int> order;
    // evaluate has to keep going while the result is itself Deferred: the outer callable runs
    // first and returns the inner one, whose NotHandled becomes the final false.
    UIHandlerResponse response = Deferred{[&]() -> UIHandlerResponse {
        order.push_back(1);
        return Deferred{[&]() -> UIHandlerResponse {
            order.push_back(2);
            return NotHandled{};
        }};
    }};
    EXPECT_EQ(response.tag(), UIHandlerResponse::Tag::Deferred);
    EXPECT_FALSE(std::move(response).evaluate());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(UIHandlerResponse, DeferredWorkRunsOnceAndIsReleasedAfterwards) {
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    UIHandlerResponse response = Deferred{[captured]() -> UIHandlerResponse {
        ++*captured;
        return Handled{};
    }};
    // The closure now holds the last reference. Since response is still in scope at the check,
    // watch can only expire if evaluate itself destroys the closure.
    captured.reset();
    EXPECT_TRUE(std::move(response).evaluate());
    EXPECT_TRUE(watch.expired());
}

struct FocusCase {
    bool focusable;
    bool focused_before;
    bool result;
    bool focused_after;
};

TEST(KeyboardHandlingObject, DefaultTraversalIsASingleStop) {
    const FocusCase cases[] = {
        {true, false, true, true},
        {true, true, false, false},
        {false, false, false, false},
    };
    for (const auto& c : cases) {
        for (bool forward : {true, false}) {
            // ProbeWidget overrides neither traversal method, so these calls reach the defaults it
            // inherits. Both directions behave alike: an unfocused focusable widget takes focus
            // and reports true, a focused one gives it up and reports false.
            ui_test::ProbeWidget w({}, c.focusable);
            w.focused = c.focused_before;
            EXPECT_EQ(forward ? w.next_keyboard_focus() : w.previous_keyboard_focus(), c.result);
            EXPECT_EQ(w.focused, c.focused_after);
        }
    }
}

TEST(KeyFlags, HostFlagsAreMaskedToFiveBits) {
    const KeyFlags flags = KeyFlags::from_host(0xFF);
    EXPECT_EQ(flags.bits, 0x1F);
    EXPECT_TRUE(flags.shift() && flags.option() && flags.control() && flags.down() && flags.up());
}

} // namespace
