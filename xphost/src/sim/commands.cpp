// Commands: the simulator's own and created ones, handler chains, and held commands.
#include "xphost/src/sim/commands.h"

#include "xphost/src/host.h"

#include <algorithm>
#include <array>

namespace xphost {

namespace {
// Keeps commands by name and sends each phase of a command through its handlers. The address of a
// heap-held Command serves as its handle, and a set of the addresses given out tells real handles
// from stray pointers. begin, end and run_continue_phases all lead to run_phase, which runs the
// before handlers, the simulator's own handling and then the after handlers. A hold count per
// command decides which commands get continue phases.
struct Handler {
    XPLMCommandCallback_f callback = nullptr;
    bool before = false;
    void* refcon = nullptr;
    XPLMPluginID owner = XPLM_PLUGIN_XPLANE;
    // Unregistering only marks it, so that a chain being run can go on safely.
    bool removed = false;
};
} // namespace

struct Commands::Command {
    std::string name;
    std::string description;
    std::vector<std::shared_ptr<Handler>> handlers;
    std::function<void(XPLMCommandPhase)> sim_handler;
    std::array<int, 3> sim_phase_counts{};
    int holds = 0;
};

Commands::Commands(Host& host) : host_(host) {}
Commands::~Commands() = default;

// Membership is tested before the cast, so an unknown pointer is never dereferenced. Nothing is
// ever taken out of handles_.
Commands::Command* Commands::get(XPLMCommandRef ref) const {
    return ref && handles_.contains(ref) ? static_cast<Command*>(ref) : nullptr;
}

XPLMCommandRef Commands::find(std::string_view name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : it->second.get();
}

XPLMCommandRef Commands::create(const std::string& name, const std::string& description) {
    if (name.empty())
        return nullptr;
    // operator[] adds a null slot for a new name, which is how a first creation is told from a
    // repeat.
    auto& slot = commands_[name];
    if (!slot) {
        slot = std::make_unique<Command>();
        slot->name = name;
        slot->description = description;
        handles_.insert(slot.get());
    }
    return slot.get();
}

void Commands::register_handler(XPLMCommandRef ref, XPLMCommandCallback_f handler, int before,
                                void* refcon) {
    Command* c = get(ref);
    if (!c || !handler)
        return;
    auto h = std::make_shared<Handler>();
    h->callback = handler;
    h->before = before != 0;
    h->refcon = refcon;
    h->owner = host_.current_plugin();
    c->handlers.push_back(std::move(h));
}

void Commands::unregister_handler(XPLMCommandRef ref, XPLMCommandCallback_f handler, int before,
                                  void* refcon) {
    Command* c = get(ref);
    if (!c)
        return;
    // Callback, side and refcon must all match, and only the first match goes: a handler
    // registered twice needs two calls.
    auto it = std::find_if(c->handlers.begin(), c->handlers.end(), [&](const auto& h) {
        return h->callback == handler && h->before == (before != 0) && h->refcon == refcon;
    });
    if (it == c->handlers.end())
        return;
    (*it)->removed = true;
    // A chain being run still shares ownership of the handler, so it outlives this erase and is
    // skipped by its mark.
    c->handlers.erase(it);
}

void Commands::run_phase(Command& c, XPLMCommandPhase phase) {
    // A copy: handlers may register or unregister handlers while the chain runs.
    const std::vector<std::shared_ptr<Handler>> chain = c.handlers;
    auto run_group = [&](bool before) {
        for (const auto& h : chain) {
            if (h->removed || h->before != before)
                continue;
            int go_on = host_.call_as(h->owner, [&] { return h->callback(&c, phase, h->refcon); });
            if (go_on == 0)
                return false;
        }
        return true;
    };
    if (!run_group(true))
        return;
    // Counted even when no sim_handler is set, but not when a before handler returned 0.
    ++c.sim_phase_counts[static_cast<size_t>(phase)];
    if (c.sim_handler)
        c.sim_handler(phase);
    run_group(false);
}

void Commands::begin(XPLMCommandRef ref) {
    Command* c = get(ref);
    if (!c)
        return;
    // Holds nest: two begins run the begin phase twice but list the command once, and it stays
    // held until the second end. The count rises before the chain runs, so handlers already see
    // the command as held.
    if (c->holds++ == 0)
        held_.push_back(c);
    run_phase(*c, xplm_CommandBegin);
}

void Commands::end(XPLMCommandRef ref) {
    Command* c = get(ref);
    if (!c || c->holds == 0)
        return;
    // The count drops first, so handlers of the last end phase see the command as released. An end
    // without a begin runs nothing.
    if (--c->holds == 0)
        std::erase(held_, c);
    run_phase(*c, xplm_CommandEnd);
}

void Commands::once(XPLMCommandRef ref) {
    begin(ref);
    end(ref);
}

void Commands::run_continue_phases() {
    // A copy, since handlers may begin or end commands. One released earlier in this pass is
    // skipped by the hold check; one begun now waits for the next pass.
    const std::vector<Command*> held = held_;
    for (Command* c : held)
        if (c->holds > 0)
            run_phase(*c, xplm_CommandContinue);
}

void Commands::set_sim_handler(XPLMCommandRef ref, std::function<void(XPLMCommandPhase)> handler) {
    if (Command* c = get(ref))
        c->sim_handler = std::move(handler);
}

int Commands::sim_phase_count(XPLMCommandRef ref, XPLMCommandPhase phase) const {
    Command* c = get(ref);
    // The phase is used as an array index below, so values outside begin to end must stop here.
    if (!c || phase < xplm_CommandBegin || phase > xplm_CommandEnd)
        return 0;
    return c->sim_phase_counts[static_cast<size_t>(phase)];
}

bool Commands::is_held(XPLMCommandRef ref) const {
    Command* c = get(ref);
    return c && c->holds > 0;
}

std::string Commands::name(XPLMCommandRef ref) const {
    Command* c = get(ref);
    return c ? c->name : std::string();
}

std::string Commands::description(XPLMCommandRef ref) const {
    Command* c = get(ref);
    return c ? c->description : std::string();
}

std::vector<std::string> Commands::names() const {
    std::vector<std::string> out;
    out.reserve(commands_.size());
    for (const auto& [name, c] : commands_)
        out.push_back(name);
    return out;
}

int Commands::drop_plugin(XPLMPluginID id) {
    int left = 0;
    for (auto& [name, c] : commands_) {
        for (const auto& h : c->handlers)
            if (h->owner == id && !h->removed) {
                // Marked before the erase, so that a chain copy still being run skips it too.
                h->removed = true;
                ++left;
            }
        std::erase_if(c->handlers, [](const auto& h) { return h->removed; });
    }
    return left;
}

} // namespace xphost
