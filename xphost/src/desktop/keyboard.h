// Keys outside windows: key sniffers before and after the windows, hot keys, the simulator's
// key commands and the names of virtual keys.
#pragma once

#include "xplm/xplm.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xphost {

class Host;

class Keyboard {
public:
    explicit Keyboard(Host& host);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // ---- Key sniffers, as the current plug-in; 0 for a null callback or an unknown one ----
    int register_sniffer(XPLMKeySniffer_f callback, int before_windows, void* refcon);
    int unregister_sniffer(XPLMKeySniffer_f callback, int before_windows, void* refcon);

    // ---- Hot keys. Ids are serial numbers never reused; unknown ids do nothing. ----
    XPLMHotKeyID register_hot_key(char virtual_key, XPLMKeyFlags flags, const char* description,
                                  XPLMHotKey_f callback, void* refcon);
    void unregister_hot_key(XPLMHotKeyID id);
    int count_hot_keys() const;
    XPLMHotKeyID nth_hot_key(int index) const;
    // The description gets at most 511 bytes and a NUL; any output may be null.
    void hot_key_info(XPLMHotKeyID id, char* virtual_key, XPLMKeyFlags* flags, char* description,
                      XPLMPluginID* plugin) const;
    void set_hot_key_combination(XPLMHotKeyID id, char virtual_key, XPLMKeyFlags flags);

    // ---- The routing around the windows (Windows::key_event) ----
    // The sniffers that come before the windows; true when one of them ate the key.
    bool sniff_before_windows(char key, XPLMKeyFlags flags, char virtual_key);
    // A key no window took: the later sniffers, then the hot keys. True when one ate it.
    bool after_windows(char key, XPLMKeyFlags flags, char virtual_key);

    // XPLMSimulateKeyPress: a press of a character (key type 0) or a virtual key (type 1),
    // routed as the user's.
    void simulate_key_press(int key_type, int key);
    // XPLMCommandKeyStroke: the simulator's fixed key commands run as commands once.
    void command_key_stroke(XPLMCommandKeyID key);

    // Forgets what plug-in `id` left behind; returns how many such things there were.
    int drop_plugin(XPLMPluginID id);

private:
    struct Sniffer {
        XPLMKeySniffer_f callback;
        bool before_windows;
        void* refcon;
        XPLMPluginID owner;
    };
    struct HotKey;
    HotKey* find(XPLMHotKeyID id) const;
    bool sniff(bool before_windows, char key, XPLMKeyFlags flags, char virtual_key);

    Host& host_;
    std::vector<Sniffer> sniffers_;
    std::vector<std::unique_ptr<HotKey>> hot_keys_;
    std::uintptr_t next_hot_key_ = 1;
};

// XPLMGetVirtualKeyDescription: a short readable name ("A", "F1", "RETURN"), or "" for codes
// that name no key. The text lives for the whole process.
const char* virtual_key_description(char virtual_key);

} // namespace xphost
