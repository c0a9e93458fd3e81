// SingleAxisLayoutContainer: layout arithmetic, focus traversal and event routing.
#include "kolv/src/xplane_ui/layout_container.h"
#include "tests/kolv/ui/probe_widget.h"

#include <gtest/gtest.h>

using namespace kolv;
using ui_test::probe;

namespace {

// expand gives the child a share of the space left over along the container's axis. fill stretches
// it across the axis, to full height in a row or full width in a column.
struct Child {
    Size minimum;
    bool expand;
    bool fill;
};

// Rectangles are written left, top, right, bottom with y growing upward, so top is the larger
// number.
struct LayoutCase {
    const char* name;
    LayoutAxis axis;
    Rect bounds;
    std::vector<Child> children;
    std::vector<Rect> expected;
};

TEST(SingleAxisLayoutContainer, PlacesChildren) {
    // Neighbours are 10 apart. In the first case 200 - 50 - 30 - 10 leaves 110 spare, so the
    // expanding child becomes 160 wide. In the second, 100 spare over three children is 33 each,
    // and the remainder of 1 is given to none. In the vertical case 300 - 100 - 20 leaves 180, so
    // the middle child grows from 30 to 210 high, from 260 down to 50.
    const LayoutCase cases[] = {
        {"horizontal spare goes to the expanding child",
         LayoutAxis::Horizontal,
         {0, 100, 200, 0},
         {{{50, 20}, true, false}, {{30, 20}, false, false}},
         {{0, 20, 160, 0}, {170, 20, 200, 0}}},
        {"three expanding children share 100 spare boxels, 1 stays empty",
         LayoutAxis::Horizontal,
         {0, 10, 130, 0},
         {{{0, 10}, true, false}, {{0, 10}, true, false}, {{10, 10}, true, false}},
         {{0, 10, 33, 0}, {43, 10, 76, 0}, {86, 10, 129, 0}}},
        {"too small a container keeps minimum sizes and overflows",
         LayoutAxis::Horizontal,
         {0, 10, 50, 0},
         {{{40, 10}, true, false}, {{40, 10}, false, false}},
         {{0, 10, 40, 0}, {50, 10, 90, 0}}},
        {"horizontal: non-filling children sit on the bottom edge, filling ones are full height",
         LayoutAxis::Horizontal,
         {100, 300, 400, 200},
         {{{20, 30}, false, false}, {{20, 30}, false, true}},
         {{100, 230, 120, 200}, {130, 300, 150, 200}}},
        {"vertical: top down, non-filling children on the left edge",
         LayoutAxis::Vertical,
         {100, 300, 400, 0},
         {{{20, 30}, false, false}, {{20, 30}, true, true}, {{50, 40}, false, false}},
         {{100, 300, 120, 270}, {100, 260, 400, 50}, {100, 40, 150, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SingleAxisLayoutContainer container(c.axis);
        std::vector<std::shared_ptr<ui_test::ProbeWidget>> widgets;
        for (const auto& child : c.children) {
            widgets.push_back(probe(child.minimum));
            container.add(widgets.back(), child.expand, child.fill);
        }
        // Setting the bounds alone does not place the children; recompute_layout does, working
        // from these bounds. The single pass checked per child shows that the container passes the
        // layout on exactly once.
        container.set_bounds(c.bounds);
        container.recompute_layout();
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            EXPECT_EQ(widgets[i]->get_bounds(), c.expected[i]) << "child " << i;
            EXPECT_EQ(widgets[i]->layout_passes, 1);
        }
        EXPECT_FALSE(container.has_layout_changed());
    }
}

TEST(SingleAxisLayoutContainer, MinimumSizeSumsAlongTheAxisWithPadding) {
    SingleAxisLayoutContainer empty(LayoutAxis::Vertical);
    EXPECT_EQ(empty.get_minimum_size(), (Size{0, 0}));
    // The gap of 10 lies between children, not at the ends. Horizontally that is 50 + 30 + 10 + 2
    // * 10 = 110 wide and 40 high, the tallest child. Vertically it is 20 + 40 + 5 + 20 = 85 high
    // and 50 wide, the widest child.
    for (auto axis : {LayoutAxis::Horizontal, LayoutAxis::Vertical}) {
        SingleAxisLayoutContainer c(axis);
        c.add(probe({50, 20}), false, false);
        c.add(probe({30, 40}), false, false);
        c.add(probe({10, 5}), false, false);
        EXPECT_EQ(c.get_minimum_size(),
                  axis == LayoutAxis::Horizontal ? (Size{110, 40}) : (Size{50, 85}));
    }
}

TEST(SingleAxisLayoutContainer, LayoutFlag) {
    SingleAxisLayoutContainer c(LayoutAxis::Vertical);
    // A new container starts out as changed, so its first layout is not skipped.
    EXPECT_TRUE(c.has_layout_changed());
    c.recompute_layout();
    EXPECT_FALSE(c.has_layout_changed());
    c.pop(); // nothing to pop, still a change
    EXPECT_TRUE(c.has_layout_changed());
    c.recompute_layout();

    auto child = probe({10, 10});
    c.add(child, false, false);
    EXPECT_TRUE(c.has_layout_changed());
    c.set_bounds(c.get_bounds()); // an equal rectangle clears even a pending add
    EXPECT_FALSE(c.has_layout_changed());
    c.set_bounds({0, 10, 10, 0});
    EXPECT_TRUE(c.has_layout_changed());
    c.recompute_layout();
    // The container itself was not touched here: it reports a change when one of its children
    // does, so a window need ask only the root.
    child->mark_changed();
    EXPECT_TRUE(c.has_layout_changed());
    c.pop();
    EXPECT_EQ(c.widget_count(), 0u);
    // The test's own pointer is the last one left, so pop really gave up the container's share of
    // the child.
    EXPECT_EQ(child.use_count(), 1);
}

// A field, a row of buttons that take no focus, and another field.
struct TraversalTree {
    // The fields are kept here as well as in the tree, so tests can read and set their state
    // directly.
    std::shared_ptr<ui_test::ProbeWidget> first = probe({}, true);
    std::shared_ptr<ui_test::ProbeWidget> second = probe({}, true);
    SingleAxisLayoutContainer root{LayoutAxis::Vertical};

    TraversalTree() {
        auto row = std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Horizontal);
        row->add(probe(), false, false);
        row->add(probe(), false, false);
        root.add(first, false, false);
        root.add(row, false, false);
        root.add(second, false, false);
    }
};

// With nothing focused, the first call picks the first field. The next one passes over the whole
// row, as nothing in it takes focus. Past the last field the call returns false and clears the
// focus, so the caller can either stop or call again to start over at the first.
TEST(SingleAxisLayoutContainer, TabTraversalSkipsUnfocusableRowsAndRunsOffTheEnd) {
    TraversalTree t;
    EXPECT_TRUE(t.root.accepts_keyboard_focus());
    EXPECT_TRUE(t.root.next_keyboard_focus());
    EXPECT_TRUE(t.first->focused);
    EXPECT_TRUE(t.root.next_keyboard_focus());
    EXPECT_FALSE(t.first->focused);
    EXPECT_TRUE(t.second->focused);
    EXPECT_FALSE(t.root.next_keyboard_focus());
    EXPECT_FALSE(t.root.has_keyboard_focus());
    EXPECT_TRUE(t.root.next_keyboard_focus());
    EXPECT_TRUE(t.first->focused);
}

// Going backward with nothing focused starts at the last field, and stepping before the first one
// clears the focus in the same way.
TEST(SingleAxisLayoutContainer, ShiftTabTraversalGoesBackward) {
    TraversalTree t;
    EXPECT_TRUE(t.root.previous_keyboard_focus());
    EXPECT_TRUE(t.second->focused);
    EXPECT_TRUE(t.root.previous_keyboard_focus());
    EXPECT_TRUE(t.first->focused);
    EXPECT_FALSE(t.root.previous_keyboard_focus());
    EXPECT_FALSE(t.root.has_keyboard_focus());
}

TEST(SingleAxisLayoutContainer, KeysGoToTheFocusedChildOnly) {
    TraversalTree t;
    EXPECT_FALSE(t.root.key_press(U'a', {}, 65).evaluate());
    // Focus is set on the widget behind the container's back, and the key still arrives. The
    // container must therefore ask its children who has focus instead of relying on a record of
    // its own.
    t.second->focused = true;
    EXPECT_TRUE(t.root.key_press(U'a', {}, 65).evaluate());
    EXPECT_TRUE(t.first->keys.empty());
    EXPECT_EQ(t.second->keys, (std::vector<char32_t>{U'a'}));
    t.root.remove_keyboard_focus();
    EXPECT_FALSE(t.second->focused);
}

// The layout is computed in the constructor because hit tests, scrolling and drawing depend on the
// children's bounds. Both children fill the full height of 20, so y = 10 lies inside either one.
struct RoutedTree {
    std::shared_ptr<ui_test::ProbeWidget> left = probe({50, 20});
    std::shared_ptr<ui_test::ProbeWidget> right = probe({30, 20});
    SingleAxisLayoutContainer root{LayoutAxis::Horizontal};

    RoutedTree() {
        root.add(left, false, true);
        root.add(right, false, true);
        root.set_bounds({0, 20, 200, 0});
        root.recompute_layout(); // left (0..50), gap, right (60..90)
    }
};

// 50 is the right border of the left child and 60 the left border of the right one; borders count
// as outside. Both children are still told that the cursor is not inside, so a highlight left from
// an earlier move can be dropped.
TEST(SingleAxisLayoutContainer, PointsInTheGapOrOnABorderHitNoChild) {
    RoutedTree t;
    for (int x : {50, 55, 60}) {
        EXPECT_EQ(t.root.find_click_target(x, 10).widget, nullptr) << x;
        EXPECT_FALSE(t.root.scroll(x, 10, 1)) << x;
    }
    EXPECT_EQ(t.root.handle_cursor(55, 10, true), 0);
    EXPECT_EQ(t.left->cursor_inside, (std::vector<bool>{false}));
    EXPECT_EQ(t.right->cursor_inside, (std::vector<bool>{false}));
}

// The child's cursor result and the signed scroll amount pass through the container unchanged. The
// sibling that is not under the point also hears from each cursor move, with inside false.
TEST(SingleAxisLayoutContainer, RoutesToTheChildUnderThePoint) {
    RoutedTree t;
    EXPECT_EQ(t.root.find_click_target(70, 10).widget, t.right);
    EXPECT_TRUE(t.root.scroll(70, 10, -2));
    EXPECT_EQ(t.right->scrolled, (std::vector<std::int32_t>{-2}));
    t.right->cursor_result = 2;
    EXPECT_EQ(t.root.handle_cursor(70, 10, true), 2);
    EXPECT_EQ(t.left->cursor_inside, (std::vector<bool>{false}));
    EXPECT_EQ(t.right->cursor_inside, (std::vector<bool>{true}));
    // Outside the window the child under the point still hears inside = false.
    EXPECT_EQ(t.root.handle_cursor(70, 10, false), 2);
    EXPECT_EQ(t.right->cursor_inside.back(), false);
}

TEST(SingleAxisLayoutContainer, FindsTheDeepestTarget) {
    auto inner = std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
    auto leaf = probe({10, 10});
    inner->add(leaf, false, false);
    SingleAxisLayoutContainer root(LayoutAxis::Vertical);
    // Filling makes the inner container 100 wide and 10 high, from y 100 down to 90, while its
    // leaf covers just the left 10. A point at x 5 hits the leaf; at x 50 the inner container
    // finds no child there and is itself the target.
    root.add(inner, false, true);
    root.set_bounds({0, 100, 100, 0});
    root.recompute_layout();
    EXPECT_EQ(root.find_click_target(5, 95).widget, leaf);
    EXPECT_EQ(root.find_click_target(50, 95).widget, inner);
}

TEST(SingleAxisLayoutContainer, DrawsOnlyChildrenInViewClippedToIt) {
    RoutedTree t;
    // Each child receives the overlap of its bounds and the view: the left one, 0 to 50, is cut to
    // 10 to 50, and the right one, 60 to 90, to 60 to 70.
    t.root.draw({10, 15, 70, 5});
    EXPECT_EQ(t.left->drawn, (std::vector<Rect>{{10, 15, 50, 5}}));
    EXPECT_EQ(t.right->drawn, (std::vector<Rect>{{60, 15, 70, 5}}));
    t.root.draw({50, 20, 60, 0}); // touches both only on their borders
    EXPECT_EQ(t.left->drawn.size(), 1u);
    EXPECT_EQ(t.right->drawn.size(), 1u);
}

} // namespace
