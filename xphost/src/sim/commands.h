// Commands: the simulator's own and created ones, handler chains, and held commands.
#pragma once

#include "xplm/xplm.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace xphost {

class Host;

class Commands {
public:
    explicit Commands(Host& host);
    ~Commands();
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;

    // ---- The SDK calls ----
    XPLMCommandRef find(std::string_view name) const;
    // Returns the existing command when the name is taken (its description is kept).
    XPLMCommandRef create(const std::string& name, const std::string& description);
    // As the current plug-in. Handlers with before = 1 run before the simulator's own handling,
    // the others after it, each group in registration order; a handler returning 0 stops the
    // command from reaching anything after it.
    void register_handler(XPLMCommandRef ref, XPLMCommandCallback_f handler, int before,
                          void* refcon);
    void unregister_handler(XPLMCommandRef ref, XPLMCommandCallback_f handler, int before,
                            void* refcon);
    // Begin starts a hold (continue then runs once per frame), End ends it; Once is both.
    void begin(XPLMCommandRef ref);
    void end(XPLMCommandRef ref);
    void once(XPLMCommandRef ref);

    // ---- The host side ----
    // The simulator's own handling of a command, for tests and animated values.
    void set_sim_handler(XPLMCommandRef ref, std::function<void(XPLMCommandPhase)> handler);
    // Times each phase reached the simulator's own handling (begin, continue, end).
    int sim_phase_count(XPLMCommandRef ref, XPLMCommandPhase phase) const;
    bool is_held(XPLMCommandRef ref) const;
    std::string name(XPLMCommandRef ref) const;
    std::string description(XPLMCommandRef ref) const;
    std::vector<std::string> names() const;
    // The continue phase of every held command (Host::run_frame).
    void run_continue_phases();
    // Forgets every handler plug-in `id` left behind; the number of them.
    int drop_plugin(XPLMPluginID id);

    struct Command;

private:
    // Null for anything that is not one of our handles (a plug-in may pass any pointer).
    Command* get(XPLMCommandRef ref) const;
    void run_phase(Command& command, XPLMCommandPhase phase);

    Host& host_;
    std::map<std::string, std::unique_ptr<Command>, std::less<>> commands_;
    // Commands live as long as the host: plug-ins keep their handles.
    std::unordered_set<const void*> handles_;
    std::vector<Command*> held_;
};

} // namespace xphost
