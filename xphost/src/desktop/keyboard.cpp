// Keys outside windows: key sniffers before and after the windows, hot keys, the simulator's
// key commands and the names of virtual keys.
#include "xphost/src/desktop/keyboard.h"

#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/plugin_callback.h"

#include <algorithm>
#include <array>

namespace xphost {

// Holds the key sniffers and hot keys that plug-ins register and runs them around the windows' own
// key handling. A key passes the early sniffers first; if neither they nor a window take it,
// after_windows offers it to the later sniffers and then to the hot keys. Both lists record the
// owner, which callbacks run as and by which drop_plugin removes them. Simulated presses enter
// through the windows, while command key strokes skip this route and run a simulator command.
struct Keyboard::HotKey {
    std::uintptr_t id = 0;
    char virtual_key = 0;
    XPLMKeyFlags flags = 0;
    std::string description;
    XPLMHotKey_f callback = nullptr;
    void* refcon = nullptr;
    XPLMPluginID owner = XPLM_PLUGIN_XPLANE;
};

namespace {
constexpr size_t HOT_KEY_DESCRIPTION_SIZE = 512;

// The handle is the serial number in pointer form and must never be dereferenced. Numbers start at
// 1, so a null handle matches no hot key.
XPLMHotKeyID hot_key_id(std::uintptr_t id) {
    return reinterpret_cast<XPLMHotKeyID>(id);
}

// The commands behind XPLMCommandKeyStroke's ids, in the SDK's order.
constexpr std::array<const char*, 6> KEY_COMMANDS = {
    "sim/operation/pause_toggle",           "sim/engines/thrust_reverse_toggle",
    "sim/flight_controls/jettison_payload", "sim/flight_controls/brakes_regular",
    "sim/flight_controls/brakes_max",       "sim/flight_controls/landing_gear_toggle",
};
} // namespace

Keyboard::Keyboard(Host& host) : host_(host) {}
// Defined here because destroying the unique_ptrs needs the complete HotKey, which the header only
// declares.
Keyboard::~Keyboard() = default;

int Keyboard::register_sniffer(XPLMKeySniffer_f callback, int before_windows, void* refcon) {
    if (!callback)
        return 0;
    // Duplicates are kept: a sniffer registered twice is called twice and needs two unregister
    // calls.
    sniffers_.push_back({callback, before_windows != 0, refcon, host_.current_plugin()});
    return 1;
}

int Keyboard::unregister_sniffer(XPLMKeySniffer_f callback, int before_windows, void* refcon) {
    // Removes just the first match. The side is normalised as at registration, and the owner is
    // not compared.
    auto it = std::find_if(sniffers_.begin(), sniffers_.end(), [&](const Sniffer& s) {
        return s.callback == callback && s.before_windows == (before_windows != 0) &&
               s.refcon == refcon;
    });
    if (it == sniffers_.end())
        return 0;
    sniffers_.erase(it);
    return 1;
}

// Calls the sniffers of one side in the order they were registered and stops at the first that
// eats the key, so later ones do not see it.
bool Keyboard::sniff(bool before_windows, char key, XPLMKeyFlags flags, char virtual_key) {
    // A snapshot: a sniffer may unregister itself or others.
    std::vector<Sniffer> due;
    for (const Sniffer& s : sniffers_)
        if (s.before_windows == before_windows)
            due.push_back(s);
    for (const Sniffer& s : due) {
        // Looks in the live list again, so a sniffer that an earlier one unregistered is not
        // called.
        bool still = std::any_of(sniffers_.begin(), sniffers_.end(), [&](const Sniffer& o) {
            return o.callback == s.callback && o.refcon == s.refcon &&
                   o.before_windows == s.before_windows;
        });
        if (!still)
            continue;
        // A sniffer returns 0 to eat the key.
        if (call_plugin(host_, s.owner, "key sniffer", 1,
                        [&] { return s.callback(key, flags, virtual_key, s.refcon); }) == 0)
            return true;
    }
    return false;
}

bool Keyboard::sniff_before_windows(char key, XPLMKeyFlags flags, char virtual_key) {
    return sniff(true, key, flags, virtual_key);
}

bool Keyboard::after_windows(char key, XPLMKeyFlags flags, char virtual_key) {
    if (sniff(false, key, flags, virtual_key))
        return true;
    // Ids are collected instead of pointers, because a hot key's callback may unregister others
    // and free them. Each id is looked up again just before its call.
    std::vector<std::uintptr_t> matching;
    // The flags must be equal, not merely included: a hot key for ctrl does not fire on ctrl with
    // shift.
    for (const auto& h : hot_keys_)
        if (h->virtual_key == virtual_key && h->flags == flags)
            matching.push_back(h->id);
    for (auto id : matching)
        if (HotKey* h = find(hot_key_id(id))) {
            // Copied out first, since the callback may unregister its own hot key and free the
            // object behind h.
            auto callback = h->callback;
            void* refcon = h->refcon;
            call_plugin(host_, h->owner, "hot key", [&] { callback(refcon); });
        }
    // The key counts as eaten once a hot key matched, even if that one was unregistered before its
    // turn.
    return !matching.empty();
}

// The pointer stays good while other hot keys are added, as each lives in its own allocation, but
// not after its own entry is erased.
Keyboard::HotKey* Keyboard::find(XPLMHotKeyID id) const {
    for (const auto& h : hot_keys_)
        if (hot_key_id(h->id) == id)
            return h.get();
    return nullptr;
}

XPLMHotKeyID Keyboard::register_hot_key(char virtual_key, XPLMKeyFlags flags,
                                        const char* description, XPLMHotKey_f callback,
                                        void* refcon) {
    if (!callback)
        return nullptr;
    auto h = std::make_unique<HotKey>();
    // The counter only goes up, so an old handle does not come to mean a newer hot key.
    h->id = next_hot_key_++;
    h->virtual_key = virtual_key;
    h->flags = flags;
    h->description = description ? description : "";
    h->callback = callback;
    h->refcon = refcon;
    h->owner = host_.current_plugin();
    hot_keys_.push_back(std::move(h));
    // The id is read from the list because h is empty after the move.
    return hot_key_id(hot_keys_.back()->id);
}

void Keyboard::unregister_hot_key(XPLMHotKeyID id) {
    std::erase_if(hot_keys_, [id](const auto& h) { return hot_key_id(h->id) == id; });
}

int Keyboard::count_hot_keys() const {
    return static_cast<int>(hot_keys_.size());
}

// Indexes follow registration order, and removing a hot key moves the later ones down by one.
XPLMHotKeyID Keyboard::nth_hot_key(int index) const {
    if (index < 0 || index >= count_hot_keys())
        return nullptr;
    return hot_key_id(hot_keys_[static_cast<size_t>(index)]->id);
}

void Keyboard::hot_key_info(XPLMHotKeyID id, char* virtual_key, XPLMKeyFlags* flags,
                            char* description, XPLMPluginID* plugin) const {
    const HotKey* h = find(id);
    // An unknown id leaves all outputs as they were.
    if (!h)
        return;
    if (virtual_key)
        *virtual_key = h->virtual_key;
    if (flags)
        *flags = h->flags;
    // The caller gives no buffer length, so this fixed size is the only limit on the copy.
    copy_to_buffer(description, h->description, HOT_KEY_DESCRIPTION_SIZE);
    if (plugin)
        *plugin = h->owner;
}

void Keyboard::set_hot_key_combination(XPLMHotKeyID id, char virtual_key, XPLMKeyFlags flags) {
    // Only the combination changes; the handle, callback and owner stay, and the next key event is
    // matched against the new values.
    if (HotKey* h = find(id)) {
        h->virtual_key = virtual_key;
        h->flags = flags;
    }
}

void Keyboard::simulate_key_press(int key_type, int key) {
    const char c = static_cast<char>(key);
    // A character press carries virtual key 0 and a virtual-key press carries character 0. Any
    // type other than xplm_KeyTypeChar is taken as a virtual key.
    host_.windows().press_key(key_type == xplm_KeyTypeChar ? KeyPress{c, 0, 0} : KeyPress{0, c, 0});
}

void Keyboard::command_key_stroke(XPLMCommandKeyID key) {
    // Both ends are checked before the id is used as an index: 0 to 5 have a command, while -1 or
    // 6 is logged and dropped.
    if (key < 0 || static_cast<size_t>(key) >= KEY_COMMANDS.size()) {
        host_.log("xphost: XPLMCommandKeyStroke " + std::to_string(key) +
                  " has no command in this host");
        return;
    }
    if (XPLMCommandRef command = host_.commands().find(KEY_COMMANDS[static_cast<size_t>(key)]))
        host_.commands().once(command);
    else
        host_.log(std::string("xphost: XPLMCommandKeyStroke: ") + KEY_COMMANDS[size_t(key)] +
                  " is not a command of this world");
}

// Two sniffers and one hot key of the plug-in give 3. Handles to its hot keys find nothing
// afterwards.
int Keyboard::drop_plugin(XPLMPluginID id) {
    return static_cast<int>(
        std::erase_if(sniffers_, [id](const Sniffer& s) { return s.owner == id; }) +
        std::erase_if(hot_keys_, [id](const auto& h) { return h->owner == id; }));
}

const char* virtual_key_description(char virtual_key) {
    // Built once, on the first call, and constant from then on, so the returned pointers are not
    // moved by later calls.
    static const std::array<std::string, 256> NAMES = [] {
        std::array<std::string, 256> n{};
        for (int c = '0'; c <= '9'; ++c)
            n[static_cast<size_t>(c)] = std::string(1, static_cast<char>(c));
        for (int c = 'A'; c <= 'Z'; ++c)
            n[static_cast<size_t>(c)] = std::string(1, static_cast<char>(c));
        for (int i = 0; i < 12; ++i)
            n[static_cast<size_t>(XPLM_VK_F1 + i)] = "F" + std::to_string(i + 1);
        for (int i = 0; i < 10; ++i)
            n[static_cast<size_t>(XPLM_VK_NUMPAD0 + i)] = "NUMPAD " + std::to_string(i);
        const std::pair<int, const char*> named[] = {
            {XPLM_VK_BACK, "BACKSPACE"},
            {XPLM_VK_TAB, "TAB"},
            {XPLM_VK_CLEAR, "CLEAR"},
            {XPLM_VK_RETURN, "RETURN"},
            {XPLM_VK_ESCAPE, "ESCAPE"},
            {XPLM_VK_SPACE, "SPACE"},
            {XPLM_VK_PRIOR, "PAGE UP"},
            {XPLM_VK_NEXT, "PAGE DOWN"},
            {XPLM_VK_END, "END"},
            {XPLM_VK_HOME, "HOME"},
            {XPLM_VK_LEFT, "LEFT"},
            {XPLM_VK_UP, "UP"},
            {XPLM_VK_RIGHT, "RIGHT"},
            {XPLM_VK_DOWN, "DOWN"},
            {XPLM_VK_INSERT, "INSERT"},
            {XPLM_VK_DELETE, "DELETE"},
            {XPLM_VK_HELP, "HELP"},
            {XPLM_VK_MULTIPLY, "*"},
            {XPLM_VK_ADD, "+"},
            {XPLM_VK_SUBTRACT, "-"},
            {XPLM_VK_DECIMAL, "."},
            {XPLM_VK_DIVIDE, "/"},
            {XPLM_VK_EQUAL, "="},
            {XPLM_VK_MINUS, "-"},
            {XPLM_VK_RBRACE, "]"},
            {XPLM_VK_LBRACE, "["},
            {XPLM_VK_QUOTE, "'"},
            {XPLM_VK_SEMICOLON, ";"},
            {XPLM_VK_BACKSLASH, "\\"},
            {XPLM_VK_COMMA, ","},
            {XPLM_VK_SLASH, "/"},
            {XPLM_VK_PERIOD, "."},
            {XPLM_VK_BACKQUOTE, "`"},
            {XPLM_VK_ENTER, "ENTER"},
            {XPLM_VK_NUMPAD_ENT, "NUMPAD ENTER"},
            {XPLM_VK_NUMPAD_EQ, "NUMPAD ="},
        };
        // Codes that no step fills keep an empty string, which is what the caller gets for them.
        for (const auto& [code, name] : named)
            n[static_cast<size_t>(code)] = name;
        return n;
    }();
    // Where char is signed, codes above 127 are negative; the cast turns -80 into index 176.
    return NAMES[static_cast<unsigned char>(virtual_key)].c_str();
}

} // namespace xphost
