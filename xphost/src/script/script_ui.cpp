// The script commands of the user's side of the host: menus, windows, mouse, keys, screenshots.
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/input.h"
#include "xphost/src/desktop/menus.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"
#include "xphost/src/script/script.h"
#include "xphost/src/sim/text.h"

#include <optional>

namespace xphost {

namespace {

using Args = const std::vector<std::string>&;

// Words [from, to) joined by blanks: names with blanks need no quotes (`menu Tarnwick/About TWK`).
std::string join(Args args, std::size_t from, std::size_t to) {
    // An empty range, with `from` equal to `to`, gives an empty string. Otherwise one blank goes
    // before each word but the first: words 0 to 2 of {"About", "TWK", "checked"} give "About
    // TWK".
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out += (i > from ? " " : "") + args[i];
    return out;
}

// The integers at the end of `args`, after at least `min_words` words of a name.
std::optional<std::vector<int>> trailing_ints(Args args, std::size_t count, std::size_t min_words) {
    // The size is tested first because the subtraction below is unsigned: with one word and a
    // count of 2 it would wrap to a huge index.
    if (args.size() < count + min_words)
        return std::nullopt;
    std::vector<int> values;
    // Only the last `count` words are read, so a title may itself end in a number: "Map 2 10 20"
    // with a count of 2 gives 10 and 20 and leaves "Map 2" as the name.
    for (std::size_t i = args.size() - count; i < args.size(); ++i) {
        auto v = parse_int(args[i]);
        // One word that is no integer empties the whole result, so a caller that gets a value can
        // index all `count` entries.
        if (!v)
            return std::nullopt;
        values.push_back(*v);
    }
    return values;
}

// A command taking exactly the point X Y.
ScriptCommand at_point(void (*action)(Windows&, int x, int y)) {
    // The lambda keeps its own copy of the function pointer, so the command stays usable after
    // at_point has returned.
    return [action](Host& host, Args a, ScriptContext&) {
        // The size must be tested here for exactly two words, since trailing_ints accepts extra
        // ones in front: "5 10 20" would otherwise pass as the point 10, 20.
        auto xy = a.size() == 2 ? trailing_ints(a, 2, 0) : std::nullopt;
        if (!xy)
            return false;
        action(host.windows(), (*xy)[0], (*xy)[1]);
        return true;
    };
}

// The window a command names by its title; a missing one fails the run.
XPLMWindowID window_named(Host& host, const std::string& title, ScriptContext& ctx) {
    // A null result has already been reported through `ctx`, so callers only skip their action and
    // still return true.
    XPLMWindowID id = host.windows().find_by_title(title);
    if (!id)
        ctx.fail("no window \"" + title + "\"");
    return id;
}

// Press and release fall on the same point with no drag between them. Both `click` and `click-in`
// use this, the latter with a point worked out from the window.
void click_at(Windows& w, int x, int y) {
    w.mouse_down(x, y);
    w.mouse_up(x, y);
}

// A command taking TITLE... DX DY: the point DX boxels right of the window's left edge and DY
// below its top, so a script can reach a window's parts wherever the window was placed.
ScriptCommand in_window(void (*action)(Windows&, int x, int y)) {
    return [action](Host& host, Args a, ScriptContext& ctx) {
        // At least one word must be left over for the title, so a bare "10 20" is refused.
        auto offset = trailing_ints(a, 2, 1);
        if (!offset)
            return false;
        if (XPLMWindowID id = window_named(host, join(a, 0, a.size() - 2), ctx)) {
            int left = 0, top = 0, right = 0, bottom = 0;
            // The geometry is read each time the command runs, so the offset follows a window that
            // has been moved or resized since the last command.
            host.windows().get_geometry(id, &left, &top, &right, &bottom);
            // Vertical coordinates grow upwards, hence the minus. With left 100 and top 700, the
            // offset 20 30 gives the point 120, 670.
            action(host.windows(), left + (*offset)[0], top - (*offset)[1]);
        }
        // The words were well formed even if the window was not found; that failure is already
        // recorded in `ctx`, and false is kept for arguments that do not fit.
        return true;
    };
}

// The match is exact, capitals included. Any other word gives no value, which makes
// `expect-menu-check` refuse its arguments instead of comparing with a wrong state.
std::optional<XPLMMenuCheck> check_from_name(const std::string& name) {
    if (name == "checked")
        return xplm_Menu_Checked;
    if (name == "unchecked")
        return xplm_Menu_Unchecked;
    if (name == "none")
        return xplm_Menu_NoCheck;
    return std::nullopt;
}

// Values outside the four known ones become "unknown"; the `cursor` command prints the number
// beside the name, so such a status can still be told apart.
const char* cursor_name(XPLMCursorStatus status) {
    switch (status) {
    case xplm_CursorDefault:
        return "default";
    case xplm_CursorHidden:
        return "hidden";
    case xplm_CursorArrow:
        return "arrow";
    case xplm_CursorCustom:
        return "custom";
    default:
        return "unknown";
    }
}

// The last frame drawn, or the part of the desktop given (boxels), as a PNG in the output
// folder. Before the first frame there is nothing to show yet: one is drawn.
void screenshot(Host& host, const std::string& name, const Rect* boxels, ScriptContext& ctx) {
    // Without a Render there is nothing to read pixels from, so the run fails here before any
    // frame is drawn or folder made.
    Render* render = Render::instance();
    if (!render) {
        ctx.fail("no GL context to take a screenshot with");
        return;
    }
    // This has to come before write_png. Later calls skip it, so a screenshot normally shows the
    // frame the script last saw drawn and does not add one.
    if (!host.windows().has_drawn())
        host.windows().draw_frame();
    auto file = ctx.out_path(name);
    std::error_code ec;
    // `name` may contain subfolders, so the parent is created as needed. The overload with an
    // error code reports a failure through `ec` instead of throwing; a folder that already exists
    // is no error.
    std::filesystem::create_directories(file.parent_path(), ec);
    // An empty string means the file was written; any other text is the reason, and becomes the
    // failure message.
    if (auto why = render->write_png(file, boxels); !why.empty())
        ctx.fail(why);
    else
        ctx.out() << "screenshot " << file.string() << '\n';
}

// Written to the script's output and not passed to fail, so a key without a focused window does
// not by itself fail the run.
constexpr const char* NO_FOCUS = "no window has the keyboard focus\n";

void send_keys(Host& host, const std::vector<KeyPress>& keys, ScriptContext& ctx) {
    // The loop ends at the first key that finds no focus, so a long text prints the message once
    // and not once per letter. Keys sent before that are not taken back.
    for (const KeyPress& key : keys)
        if (!host.windows().press_key(key)) {
            ctx.out() << NO_FOCUS;
            return;
        }
}

// NAME [MODIFIER...], as `key`, `key-down` and `key-up` take it.
std::optional<KeyPress> key_from_args(Args a) {
    if (a.empty())
        return std::nullopt;
    // The flags are combined with OR, so the order of the modifiers does not matter and a repeated
    // one changes nothing. With no modifier words the value stays 0.
    XPLMKeyFlags modifiers = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        auto flag = modifier_from_name(a[i]);
        // A single unknown modifier rejects the whole command; the key is not sent with the
        // remaining ones.
        if (!flag)
            return std::nullopt;
        modifiers |= *flag;
    }
    return key_from_name(a[0], modifiers);
}

// One half of a key press, so a script can hold a key over frames (Space on a command); the
// host repeats a held key as the simulator does.
ScriptCommand key_phase(bool (Windows::*phase)(const KeyPress&)) {
    // The member pointer picks the half of the press, so hold_key and release_key share the same
    // parsing and the same message.
    return [phase](Host& host, Args a, ScriptContext& ctx) {
        auto key = key_from_args(a);
        if (!key)
            return false;
        // The parentheses around the member access are required: a call binds tighter than `.*`.
        if (!(host.windows().*phase)(*key))
            ctx.out() << NO_FOCUS;
        return true;
    };
}

void register_held_key_commands() {
    register_script_command("key-down", key_phase(&Windows::hold_key));
    register_script_command("key-up", key_phase(&Windows::release_key));
}

} // namespace

void register_ui_script_commands() {
    // The handlers registered here share one convention: false means the words do not fit the
    // command, true means they did. Something that goes wrong after that is reported through
    // `ctx`.
    register_script_command("menu", [](Host& host, Args a, ScriptContext& ctx) {
        if (a.empty())
            return false;
        // All words form one path, blanks included. The result of click is empty on success and
        // otherwise the reason for the failure.
        if (auto why = host.menus().click(join(a, 0, a.size())); !why.empty())
            ctx.fail(why);
        return true;
    });
    register_script_command("menus", [](Host& host, Args a, ScriptContext& ctx) {
        ctx.out() << host.menus().describe();
        return a.empty();
    });
    register_script_command("expect-menu-check", [](Host& host, Args a, ScriptContext& ctx) {
        // The size test also protects a.back(), which must not be called on an empty list. The
        // last word is the state and the rest the path: "Tarnwick/Show map checked" looks up
        // "Tarnwick/Show map".
        auto want = a.size() >= 2 ? check_from_name(a.back()) : std::nullopt;
        if (!want)
            return false;
        auto path = join(a, 0, a.size() - 1);
        auto state = host.menus().check_state(path);
        // A missing item is told apart from a wrong state. The message gives the state found as
        // its number and the expected one as the word from the script.
        if (!state)
            ctx.fail("no menu item " + path);
        else if (*state != *want)
            ctx.fail("menu item " + path + " has check state " + std::to_string(*state) +
                     ", expected " + a.back());
        return true;
    });
    register_script_command("windows", [](Host& host, Args a, ScriptContext& ctx) {
        ctx.out() << host.windows().describe();
        return a.empty();
    });
    register_script_command("close-window", [](Host& host, Args a, ScriptContext& ctx) {
        if (a.empty())
            return false;
        if (XPLMWindowID id = window_named(host, join(a, 0, a.size()), ctx))
            host.windows().close(id);
        return true;
    });
    register_script_command("resize-window", [](Host& host, Args a, ScriptContext& ctx) {
        auto size = trailing_ints(a, 2, 1);
        if (!size)
            return false;
        // The title is kept in a variable because the failure message below needs it as well as
        // the lookup.
        auto title = join(a, 0, a.size() - 2);
        if (XPLMWindowID id = window_named(host, title, ctx))
            if (!host.windows().user_resize(id, (*size)[0], (*size)[1]))
                ctx.fail("window \"" + title + "\" cannot be resized");
        return true;
    });
    register_script_command("expect-window", [](Host& host, Args a, ScriptContext& ctx) {
        // The order of the tests matters: the size is checked before a.back() is used.
        if (a.size() < 2 || (a.back() != "visible" && a.back() != "hidden"))
            return false;
        auto title = join(a, 0, a.size() - 1);
        if (XPLMWindowID id = window_named(host, title, ctx))
            if (host.windows().is_visible(id) != (a.back() == "visible"))
                ctx.fail("window \"" + title + "\" is not " + a.back());
        return true;
    });
    register_script_command("mouse-down",
                            at_point([](Windows& w, int x, int y) { w.mouse_down(x, y); }));
    register_script_command("drag", at_point([](Windows& w, int x, int y) { w.mouse_drag(x, y); }));
    register_script_command("mouse-up",
                            at_point([](Windows& w, int x, int y) { w.mouse_up(x, y); }));
    register_script_command("click", at_point(click_at));
    register_script_command("right-click", at_point([](Windows& w, int x, int y) {
                                // The button is named on the press only; the release is the same
                                // call as for the left button.
                                w.mouse_down(x, y, MouseButton::Right);
                                w.mouse_up(x, y);
                            }));
    register_script_command("mouse-down-in",
                            in_window([](Windows& w, int x, int y) { w.mouse_down(x, y); }));
    // The offset is applied to the window's position at the time of the release, which differs
    // from that of `mouse-down-in` if the window moved in between.
    register_script_command("mouse-up-in",
                            in_window([](Windows& w, int x, int y) { w.mouse_up(x, y); }));
    register_script_command("click-in", in_window(click_at));
    register_script_command("wheel", [](Host& host, Args a, ScriptContext&) {
        if (a.size() != 3 && a.size() != 4)
            return false;
        // The count is the number of words itself, so every one must be an integer. The fourth is
        // optional: "400 300 1" passes 400, 300, 1 and 0.
        auto v = trailing_ints(a, a.size(), 0);
        if (!v)
            return false;
        host.windows().wheel((*v)[0], (*v)[1], (*v)[2], a.size() == 4 ? (*v)[3] : 0);
        return true;
    });
    register_script_command("cursor", [](Host& host, Args a, ScriptContext& ctx) {
        auto xy = a.size() == 2 ? trailing_ints(a, 2, 0) : std::nullopt;
        if (!xy)
            return false;
        auto status = host.windows().cursor_at((*xy)[0], (*xy)[1]);
        ctx.out() << "cursor " << (*xy)[0] << ' ' << (*xy)[1] << ": " << status << " ("
                  << cursor_name(status) << ")\n";
        return true;
    });
    register_script_command("key", [](Host& host, Args a, ScriptContext& ctx) {
        auto key = key_from_args(a);
        if (!key)
            return false;
        // A list of one key, so that `key` and `type` treat a missing focus alike.
        send_keys(host, {*key}, ctx);
        return true;
    });
    register_held_key_commands();
    register_script_command("type", [](Host& host, Args a, ScriptContext& ctx) {
        if (a.empty())
            return false;
        // The words are joined again before being turned into keys, so the blanks between them are
        // typed too.
        send_keys(host, keys_for_text(join(a, 0, a.size())), ctx);
        return true;
    });
    register_script_command("vr", [](Host& host, Args a, ScriptContext&) {
        if (a.size() != 1 || (a[0] != "on" && a[0] != "off"))
            return false;
        host.windows().set_vr_enabled(a[0] == "on");
        return true;
    });
    // FILE, or FILE LEFT TOP RIGHT BOTTOM for only that part of the desktop (in boxels).
    register_script_command("screenshot", [](Host& host, Args a, ScriptContext& ctx) {
        // The file name is the one word required in front of the four numbers, so unlike a window
        // title it cannot contain blanks.
        const auto part = a.size() == 5 ? trailing_ints(a, 4, 1) : std::nullopt;
        // One word alone, or five of which the last four are integers, are accepted. "shot.png 0
        // 100 200" has only three numbers and is refused, not taken as a whole screenshot.
        if (a.size() != 1 && !part)
            return false;
        const Rect boxels = part ? Rect{(*part)[0], (*part)[1], (*part)[2], (*part)[3]} : Rect{};
        // The null pointer stands for the whole frame. `boxels` lives until the handler ends, so
        // its address is valid throughout the call.
        screenshot(host, a[0], part ? &boxels : nullptr, ctx);
        return true;
    });
    // FILE TITLE...: only the window, with its title bar and frame.
    register_script_command("screenshot-window", [](Host& host, Args a, ScriptContext& ctx) {
        if (a.size() < 2)
            return false;
        // The file comes first because it is a single word; everything after it is the title,
        // which may contain blanks.
        if (XPLMWindowID id = window_named(host, join(a, 1, a.size()), ctx)) {
            int left = 0, top = 0, right = 0, bottom = 0;
            host.windows().get_geometry(id, &left, &top, &right, &bottom);
            // The window's geometry leaves out its decoration, so the rectangle is widened: the
            // title bar above, the frame on the other three sides. With upward coordinates, top
            // grows by addition and bottom by subtraction.
            const Rect outer{left - Windows::FRAME_WIDTH, top + Windows::TITLE_BAR_HEIGHT,
                             right + Windows::FRAME_WIDTH, bottom - Windows::FRAME_WIDTH};
            screenshot(host, a[0], &outer, ctx);
        }
        return true;
    });
}

} // namespace xphost
