// What every widget is: the six event and layout interfaces that make up Widget, and the
// response a handler gives back, which may carry work to run once the widget tree is released.
#pragma once

#include "kolv/src/xplane_ui/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kolv {

// The host's key flag bits, masked to the five that exist.
struct KeyFlags {
    std::uint8_t bits = 0;

    static constexpr std::uint8_t SHIFT = 1;
    static constexpr std::uint8_t OPTION = 2;
    static constexpr std::uint8_t CONTROL = 4;
    static constexpr std::uint8_t DOWN = 8;
    static constexpr std::uint8_t UP = 16;

    static constexpr KeyFlags from_host(int flags) {
        return KeyFlags{static_cast<std::uint8_t>(flags & 0x1F)};
    }
    constexpr bool shift() const { return (bits & SHIFT) != 0; }
    constexpr bool option() const { return (bits & OPTION) != 0; }
    constexpr bool control() const { return (bits & CONTROL) != 0; }
    constexpr bool down() const { return (bits & DOWN) != 0; }
    constexpr bool up() const { return (bits & UP) != 0; }
    // While a key is held the host repeats it with neither flag.
    constexpr bool repeat() const { return !down() && !up(); }
    // A press or its repeat: what editing, movement and typing act on (never Enter or Escape).
    constexpr bool pressed() const { return down() || repeat(); }
    friend constexpr bool operator==(KeyFlags, KeyFlags) = default;
};

// Our own numbering, not the host's (the window converts).
enum class MouseStatus : std::uint8_t { Down = 0, Up = 1, Drag = 2 };

class UIHandlerResponse;

struct Handled {};
struct NotHandled {};
// Work that needs an object busy on the current call path; runs after the handler returned.
struct Deferred {
    std::function<UIHandlerResponse()> work;
};

class UIHandlerResponse {
public:
    enum class Tag : std::uint8_t { Handled = 0, NotHandled = 1, Deferred = 2 };

    UIHandlerResponse(Handled) : tag_(Tag::Handled) {}
    UIHandlerResponse(NotHandled) : tag_(Tag::NotHandled) {}
    UIHandlerResponse(Deferred deferred) : tag_(Tag::Deferred), work_(std::move(deferred.work)) {}

    // Move-only, so deferred work cannot be run twice through a copy.
    UIHandlerResponse(UIHandlerResponse&&) = default;
    UIHandlerResponse& operator=(UIHandlerResponse&&) = default;
    UIHandlerResponse(const UIHandlerResponse&) = delete;
    UIHandlerResponse& operator=(const UIHandlerResponse&) = delete;

    Tag tag() const { return tag_; }

    // Consumed or not; deferred work (and whatever work it returns in turn) runs here, once.
    bool evaluate() &&;

private:
    Tag tag_;
    std::function<UIHandlerResponse()> work_;
};

class Widget;

// A widget that takes a press, and how a point of the space it was found from becomes a point of
// its own space. Every event of the press (the down, each drag, the release) is mapped alike,
// each with the scroll distances in force at its own moment.
struct ClickTarget {
    std::shared_ptr<Widget> widget;
    // Empty: the same space (no scrolled contents lie between).
    std::function<Point(Point)> to_widget;

    Point map(Point point) const { return to_widget ? to_widget(point) : point; }
    // The target as found from outside a space whose points outer maps inward.
    void enter_through(std::function<Point(Point)> outer);
};

class LayoutObject {
public:
    virtual ~LayoutObject() = default;
    virtual void set_bounds(Rect bounds) = 0;
    virtual Rect get_bounds() const = 0;
    virtual Size get_minimum_size() const = 0;
    virtual bool has_layout_changed() const = 0;
    virtual void recompute_layout() = 0;
};

class KeyboardHandlingObject {
public:
    virtual ~KeyboardHandlingObject() = default;
    virtual bool accepts_keyboard_focus() const = 0;
    virtual void give_keyboard_focus() = 0;
    virtual bool has_keyboard_focus() const = 0;
    virtual void remove_keyboard_focus() = 0;
    // A leaf is a single stop: entering succeeds, leaving reports that focus moved past it.
    virtual bool next_keyboard_focus();
    virtual bool previous_keyboard_focus();
    // key is the host's key byte as a character code 0-255.
    virtual UIHandlerResponse key_press(char32_t key, KeyFlags flags, std::uint8_t virtual_key) = 0;
};

class CursorHandlingObject {
public:
    virtual ~CursorHandlingObject() = default;
    // A host cursor status: 0 default, 2 arrow.
    virtual int handle_cursor(std::int32_t x, std::int32_t y, bool inside);
};

class RenderObject {
public:
    virtual ~RenderObject() = default;
    virtual void draw(Rect visible) = 0;
};

class MouseClickHandlingObject {
public:
    virtual ~MouseClickHandlingObject() = default;
    virtual UIHandlerResponse left_click(std::int32_t x, std::int32_t y, MouseStatus status);
    virtual UIHandlerResponse right_click(std::int32_t x, std::int32_t y, MouseStatus status);
    // The deepest widget inside this one that takes a click at (x, y), with the mapping of this
    // widget's points into its own; no widget means this one.
    virtual ClickTarget find_click_target(std::int32_t x, std::int32_t y);
};

class ScrollActionHandler {
public:
    virtual ~ScrollActionHandler() = default;
    virtual bool scroll(std::int32_t x, std::int32_t y, std::int32_t clicks);
};

class Widget : public LayoutObject,
               public KeyboardHandlingObject,
               public CursorHandlingObject,
               public RenderObject,
               public MouseClickHandlingObject,
               public ScrollActionHandler {
public:
    // Type name and main fields, for diagnostics.
    virtual std::string describe() const = 0;
    // Shown after the pointer rests on the widget for a moment; none when empty.
    virtual std::string_view tooltip() const { return {}; }
};

} // namespace kolv
