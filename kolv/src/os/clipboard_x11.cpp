// The Linux clipboard: the X11 CLIPBOARD selection, owned and read by a thread of our own that
// holds a private X connection, so the simulator's main thread only ever waits a bounded time.
#ifdef __linux__

#include "kolv/src/os/clipboard_x11.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplog.h"

#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kolv {

namespace {

// The few parts of libxcb's C interface used here, declared by us so that building and loading
// the plug-in needs neither its headers nor its library. libxcb is the transport libX11 itself
// uses; talking to it directly avoids Xlib's process-wide error handlers, whose defaults end
// the process on an error from a vanished window or a lost display.
using XcbWindow = std::uint32_t;
using XcbAtom = std::uint32_t;
// Copies and pastes text between the plug-in and other X programs. Opening the clipboard loads
// libxcb, starts one worker thread and waits for it to connect; each read or write then queues a
// job, wakes the worker through an eventfd and sleeps on a condition variable until a result or
// the deadline comes. The worker alone touches the connection, the offered text and the running
// paste, so those need no lock, while the state, queue, deadlines and results are guarded by the
// link's mutex. A closed link is never revived: the next open joins its thread and builds another.
struct XcbConnection;
struct XcbSetup;
struct XcbError;
struct XcbCookie {
    unsigned int sequence;
};
struct XcbScreen {
    XcbWindow root;
    std::uint32_t default_colormap, white_pixel, black_pixel, current_input_masks;
    std::uint16_t width, height, width_mm, height_mm, min_maps, max_maps;
    std::uint32_t root_visual;
    std::uint8_t backing_stores, save_unders, root_depth, allowed_depths_len;
};
struct XcbScreenIterator {
    XcbScreen* data;
    int rem;
    int index;
};
struct XcbReplyHead {
    std::uint8_t response_type, pad0;
    std::uint16_t sequence;
    std::uint32_t length;
};
struct XcbInternAtomReply {
    XcbReplyHead head;
    XcbAtom atom;
};
struct XcbGetSelectionOwnerReply {
    XcbReplyHead head;
    XcbWindow owner;
};
struct XcbGetPropertyReply {
    std::uint8_t response_type, format;
    std::uint16_t sequence;
    std::uint32_t length;
    XcbAtom type;
    std::uint32_t bytes_after, value_len;
    std::uint8_t pad0[12];
};
// The generic event: 32 bytes as sent by the server, then the full sequence number that libxcb
// appends, 36 in all. The specific event structs below are copied out of its first bytes, so none
// may be larger.
struct XcbEvent {
    std::uint8_t response_type, pad0;
    std::uint16_t sequence;
    std::uint32_t pad[7];
    std::uint32_t full_sequence;
};
struct SelectionRequestEvent {
    std::uint8_t response_type, pad0;
    std::uint16_t sequence;
    std::uint32_t time;
    XcbWindow owner, requestor;
    XcbAtom selection, target, property;
};
struct SelectionNotifyEvent {
    std::uint8_t response_type, pad0;
    std::uint16_t sequence;
    std::uint32_t time;
    XcbWindow requestor;
    XcbAtom selection, target, property;
};
struct SelectionClearEvent {
    std::uint8_t response_type, pad0;
    std::uint16_t sequence;
    std::uint32_t time;
    XcbWindow owner;
    XcbAtom selection;
};
struct PropertyNotifyEvent {
    std::uint8_t response_type, pad0;
    std::uint16_t sequence;
    XcbWindow window;
    XcbAtom atom;
    std::uint32_t time;
    std::uint8_t state, pad1[3];
};
// libxcb reads and writes these layouts directly, so a field added, removed or reordered would
// shift whatever follows it. The check catches a change of size, though not two equal-sized fields
// swapped.
static_assert(sizeof(XcbScreen) == 40 && sizeof(XcbGetPropertyReply) == 32 &&
              sizeof(XcbEvent) == 36 && sizeof(SelectionRequestEvent) == 28 &&
              sizeof(PropertyNotifyEvent) == 20);

constexpr std::uint8_t PROPERTY_NOTIFY = 28, SELECTION_CLEAR = 29, SELECTION_REQUEST = 30,
                       SELECTION_NOTIFY = 31, PROPERTY_NEW_VALUE = 0;
// The protocol predefines atoms 4 and 31, so they need no interning, unlike the names looked up in
// connect.
constexpr XcbAtom ATOM_NONE = 0, ATOM_ANY = 0, ATOM_ATOM = 4, ATOM_STRING = 31;
constexpr std::uint32_t CURRENT_TIME = 0, CW_EVENT_MASK = 1u << 11,
                        EVENT_MASK_PROPERTY_CHANGE = 1u << 22;
constexpr std::uint16_t WINDOW_CLASS_INPUT_ONLY = 2;
constexpr std::uint8_t PROP_MODE_REPLACE = 0;

// The table of libxcb functions, filled by name in load_xcb. Each pointer's type must match the C
// declaration exactly, because the compiler has nothing to check it against.
struct Xcb {
    XcbConnection* (*connect)(const char* display, int* screen);
    int (*connection_has_error)(XcbConnection*);
    void (*disconnect)(XcbConnection*);
    const XcbSetup* (*get_setup)(XcbConnection*);
    XcbScreenIterator (*setup_roots_iterator)(const XcbSetup*);
    void (*screen_next)(XcbScreenIterator*);
    std::uint32_t (*generate_id)(XcbConnection*);
    XcbCookie (*create_window)(XcbConnection*, std::uint8_t depth, XcbWindow id, XcbWindow parent,
                               std::int16_t x, std::int16_t y, std::uint16_t width,
                               std::uint16_t height, std::uint16_t border,
                               std::uint16_t window_class, std::uint32_t visual,
                               std::uint32_t value_mask, const void* values);
    XcbCookie (*destroy_window)(XcbConnection*, XcbWindow);
    XcbCookie (*intern_atom)(XcbConnection*, std::uint8_t only_if_exists, std::uint16_t length,
                             const char* name);
    XcbInternAtomReply* (*intern_atom_reply)(XcbConnection*, XcbCookie, XcbError**);
    XcbCookie (*set_selection_owner)(XcbConnection*, XcbWindow, XcbAtom selection,
                                     std::uint32_t time);
    XcbCookie (*get_selection_owner)(XcbConnection*, XcbAtom selection);
    XcbGetSelectionOwnerReply* (*get_selection_owner_reply)(XcbConnection*, XcbCookie, XcbError**);
    XcbCookie (*convert_selection)(XcbConnection*, XcbWindow requestor, XcbAtom selection,
                                   XcbAtom target, XcbAtom property, std::uint32_t time);
    XcbCookie (*change_property)(XcbConnection*, std::uint8_t mode, XcbWindow, XcbAtom property,
                                 XcbAtom type, std::uint8_t format, std::uint32_t length,
                                 const void* data);
    XcbCookie (*get_property)(XcbConnection*, std::uint8_t delete_it, XcbWindow, XcbAtom property,
                              XcbAtom type, std::uint32_t offset, std::uint32_t length);
    XcbGetPropertyReply* (*get_property_reply)(XcbConnection*, XcbCookie, XcbError**);
    void* (*get_property_value)(const XcbGetPropertyReply*);
    int (*get_property_value_length)(const XcbGetPropertyReply*);
    XcbCookie (*delete_property)(XcbConnection*, XcbWindow, XcbAtom property);
    XcbCookie (*send_event)(XcbConnection*, std::uint8_t propagate, XcbWindow destination,
                            std::uint32_t event_mask, const char* event);
    int (*flush)(XcbConnection*);
    XcbEvent* (*poll_for_event)(XcbConnection*);
    int (*get_file_descriptor)(XcbConnection*);
    std::uint32_t (*get_maximum_request_length)(XcbConnection*);
};

// F is deduced from the table field, so the looked-up address takes on whatever signature that
// field declares. False means the library has no such symbol.
template <class F> bool bind(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

Result<Xcb> load_xcb() {
    constexpr const char* LIBRARY = "libxcb.so.1";
    // Kept loaded for the life of the process: the simulator may use it too.
    void* lib = ::dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = ::dlerror();
        return make_error(concat("Cannot load ", LIBRARY,
                                 " for the X11 clipboard: ", why ? why : "unknown error"));
    }
    Xcb x{};
    // The chain stops at the first missing name, and a partly filled table is never returned. Code
    // holding an Xcb can therefore call its members without null checks.
    const bool all = bind(lib, x.connect, "xcb_connect") &&
                     bind(lib, x.connection_has_error, "xcb_connection_has_error") &&
                     bind(lib, x.disconnect, "xcb_disconnect") &&
                     bind(lib, x.get_setup, "xcb_get_setup") &&
                     bind(lib, x.setup_roots_iterator, "xcb_setup_roots_iterator") &&
                     bind(lib, x.screen_next, "xcb_screen_next") &&
                     bind(lib, x.generate_id, "xcb_generate_id") &&
                     bind(lib, x.create_window, "xcb_create_window") &&
                     bind(lib, x.destroy_window, "xcb_destroy_window") &&
                     bind(lib, x.intern_atom, "xcb_intern_atom") &&
                     bind(lib, x.intern_atom_reply, "xcb_intern_atom_reply") &&
                     bind(lib, x.set_selection_owner, "xcb_set_selection_owner") &&
                     bind(lib, x.get_selection_owner, "xcb_get_selection_owner") &&
                     bind(lib, x.get_selection_owner_reply, "xcb_get_selection_owner_reply") &&
                     bind(lib, x.convert_selection, "xcb_convert_selection") &&
                     bind(lib, x.change_property, "xcb_change_property") &&
                     bind(lib, x.get_property, "xcb_get_property") &&
                     bind(lib, x.get_property_reply, "xcb_get_property_reply") &&
                     bind(lib, x.get_property_value, "xcb_get_property_value") &&
                     bind(lib, x.get_property_value_length, "xcb_get_property_value_length") &&
                     bind(lib, x.delete_property, "xcb_delete_property") &&
                     bind(lib, x.send_event, "xcb_send_event") && bind(lib, x.flush, "xcb_flush") &&
                     bind(lib, x.poll_for_event, "xcb_poll_for_event") &&
                     bind(lib, x.get_file_descriptor, "xcb_get_file_descriptor") &&
                     bind(lib, x.get_maximum_request_length, "xcb_get_maximum_request_length");
    if (!all)
        return make_error(concat(LIBRARY, " lacks a function the X11 clipboard needs"));
    return x;
}

const Result<Xcb>& xcb_library() {
    // Loaded once, on first use. A failure is kept as well, so later opens report the same error
    // without trying the library again.
    static const Result<Xcb> library = load_xcb();
    return library;
}

// Replies are malloc'd by libxcb and freed by the caller.
template <class T> struct FreeReply {
    void operator()(T* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply<T>>;

// Each byte is one code point, and those from 0x80 up take two bytes in UTF-8. For example 0xE9
// becomes 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

// Characters beyond Latin-1 become '?', as the STRING target cannot carry them.
std::string utf8_to_latin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // At least one byte is consumed per round, so the loop advances even if no valid sequence
        // length is found.
        const std::size_t n = std::max<std::size_t>(1, utf8_sequence_length(text.substr(i)));
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (n == 1 && b0 < 0x80)
            out.push_back(text[i]);
        else if (n == 2 && b0 <= 0xC3)
            out.push_back(static_cast<char>(((b0 & 0x1F) << 6) |
                                            (static_cast<unsigned char>(text[i + 1]) & 0x3F)));
        else
            out.push_back('?');
        i += n;
    }
    return out;
}

using Clock = std::chrono::steady_clock;

// One request of the main thread, answered by the connection's thread.
struct Job {
    enum class Kind { Get, Set } kind;
    // The text to copy for Set; empty for Get.
    std::string text;
    // Both guarded by Link::mutex; the worker moves the deadline on while a transfer progresses.
    Clock::time_point deadline;
    // Empty until the worker answers, which is what the caller waits on. A successful Set answers
    // with an empty string.
    std::optional<Result<std::string>> result;
};

// What the main thread and the connection's thread share.
struct Link {
    enum class State { Connecting, Ready, Closed };

    explicit Link(const X11ClipboardOptions& o) : options(o) {}
    // The clipboard, the worker and each context share the link, so the descriptor is closed only
    // when the last of them lets go, and nobody can write to a number that has since been reused.
    ~Link() {
        if (wake_fd >= 0)
            ::close(wake_fd);
    }
    // Why a request ran out of time: the same text whichever side notices first.
    std::string late_text(Job::Kind kind) const {
        return concat(kind == Job::Kind::Get ? "The program holding the clipboard did not answer"
                                             : "The X display did not answer",
                      " within ", options.answer_wait.count(), " ms");
    }
    // Adds one to the eventfd's counter, which stays readable until the worker reads it. A wake
    // sent while the worker is busy is thus not lost, and several in a row merge into one.
    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_fd, &one, sizeof one);
    }

    // Constant after construction, so both threads read it without the lock.
    const X11ClipboardOptions options;
    // Negative when the descriptor could not be made; open checks this before it starts the
    // thread. Non-blocking, so neither a wake nor the worker's read can hang.
    int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::mutex mutex;
    // Signalled for both a change of state and a finished job, so each waiter must check its own
    // condition again after waking.
    std::condition_variable answered;
    State state = State::Connecting;
    // Why the link closed; handed to callers once the state is Closed.
    std::string failure;
    // Set by stop under the mutex and then followed by a wake, so that the worker looks at it.
    bool quit = false;
    std::deque<std::shared_ptr<Job>> jobs;
};

// The connection's thread: owns the X connection, a hidden window, the text we offer and the
// paste in progress.
class Worker {
public:
    Worker(const Xcb& xcb, std::shared_ptr<Link> link) : x_(xcb), link_(std::move(link)) {}

    // Runs the thread's whole life: connect, serve, tear down, then close. The link is marked
    // Closed on each path out, so callers waiting for the connection or for an answer are released
    // with a reason.
    void run() {
        std::string failure = connect();
        if (failure.empty()) {
            set_state(Link::State::Ready, "");
            failure = serve();
        }
        // libxcb hands back a connection object even when connecting failed, and that object must
        // still be disconnected to be freed. The window id stays zero if the failure came before
        // the window was made.
        if (conn_) {
            if (window_)
                x_.destroy_window(conn_, window_);
            x_.flush(conn_);
            x_.disconnect(conn_);
        }
        close(failure);
    }

private:
    // The state of one paste from another program, from the conversion request to the finished
    // text.
    struct Transfer {
        std::shared_ptr<Job> job;
        // The property on our window into which the owner was asked to write.
        XcbAtom property = ATOM_NONE;
        // The format last asked for: UTF8_STRING at first, then STRING if the owner refuses it.
        XcbAtom target = ATOM_NONE;
        // Turns true when the owner announces that the text will come in pieces; from then on
        // property changes, not selection notices, drive the reading.
        bool incremental = false;
        // The owner's label on the text, not what we asked for, says how it is encoded.
        XcbAtom type = ATOM_NONE;
        // Raw bytes in the owner's encoding. They are decoded only when complete, because a
        // multi-byte character may be split between two pieces.
        std::string bytes;
        // The fixed point from which the limit on the whole transfer is measured, however often
        // the deadline moves.
        Clock::time_point started;
    };

    // Connects to the display, makes the window and interns the atoms; returns an empty string on
    // success and otherwise the reason. It runs on the worker, so a slow display delays open by no
    // more than its connect wait.
    std::string connect() {
        const char* display = std::getenv("DISPLAY");
        int screen = 0;
        conn_ = x_.connect(nullptr, &screen);
        if (x_.connection_has_error(conn_))
            return concat("Cannot connect to the X display \"", display ? display : "", "\"");
        XcbScreenIterator it = x_.setup_roots_iterator(x_.get_setup(conn_));
        // Screens are a list that has to be walked to the one named by the display string: for
        // screen 1 the iterator advances once. The check that follows catches running off its end.
        for (int i = 0; i < screen && it.rem > 0; ++i)
            x_.screen_next(&it);
        if (it.rem <= 0 || !it.data)
            return "The X display has no screen";
        window_ = x_.generate_id(conn_);
        const std::uint32_t events = EVENT_MASK_PROPERTY_CHANGE;
        // An input-only window that is never mapped, so nothing appears on screen; such a window
        // must have depth and border zero. Property changes are selected because they announce the
        // pieces of a long paste.
        x_.create_window(conn_, 0, window_, it.data->root, 0, 0, 1, 1, 0, WINDOW_CLASS_INPUT_ONLY,
                         0, CW_EVENT_MASK, &events);
        // The order matters: the first four are assigned by index below, and the rest fill the
        // paste properties.
        constexpr std::array<const char*, 8> NAMES = {"CLIPBOARD",  "UTF8_STRING", "TARGETS",
                                                      "INCR",       "TWK_PASTE0",  "TWK_PASTE1",
                                                      "TWK_PASTE2", "TWK_PASTE3"};
        std::array<XcbCookie, NAMES.size()> cookies{};
        // All requests go out before any reply is awaited, so naming eight atoms costs about one
        // round trip instead of eight.
        for (std::size_t i = 0; i < NAMES.size(); ++i)
            cookies[i] = x_.intern_atom(conn_, 0, static_cast<std::uint16_t>(std::strlen(NAMES[i])),
                                        NAMES[i]);
        std::array<XcbAtom, NAMES.size()> atoms{};
        for (std::size_t i = 0; i < NAMES.size(); ++i) {
            Reply<XcbInternAtomReply> reply(x_.intern_atom_reply(conn_, cookies[i], nullptr));
            if (!reply)
                return "The X display did not name the clipboard's atoms";
            atoms[i] = reply->atom;
        }
        clipboard_ = atoms[0];
        utf8_string_ = atoms[1];
        targets_ = atoms[2];
        incr_ = atoms[3];
        std::copy(atoms.begin() + 4, atoms.end(), paste_properties_.begin());
        // A ChangeProperty request's header and the caller's cap both bound what we offer.
        const std::size_t request_bytes = std::size_t{x_.get_maximum_request_length(conn_)} * 4;
        max_offer_ = std::min(link_->options.max_text_bytes,
                              request_bytes > 64 ? request_bytes - 64 : std::size_t{0});
        x_.flush(conn_);
        return x_.connection_has_error(conn_) ? "Lost the connection to the X display" : "";
    }

    // The event loop; returns why it ended (empty when asked to quit).
    std::string serve() {
        const int fd = x_.get_file_descriptor(conn_);
        for (;;) {
            std::deque<std::shared_ptr<Job>> jobs;
            {
                std::lock_guard lock(link_->mutex);
                // Quit is tested before the queue is taken, so jobs still waiting stay in the
                // link, where close answers them.
                if (link_->quit)
                    return "";
                // Taking the whole queue at once lets the jobs run without the lock, which
                // complete and deadline_of need to take themselves.
                jobs.swap(link_->jobs);
            }
            for (auto& job : jobs)
                start(std::move(job));
            expire_transfer();
            x_.flush(conn_);
            // The queue is drained until empty before sleeping. Waiting for a reply in start or
            // handle can make libxcb read events into its own memory, and poll on the socket would
            // not report those.
            while (XcbEvent* event = x_.poll_for_event(conn_)) {
                handle(*event);
                std::free(event);
            }
            // Requests made while handling events sit in libxcb's buffer; sleeping without sending
            // them would leave other programs waiting for our answer.
            x_.flush(conn_);
            if (x_.connection_has_error(conn_))
                return "Lost the connection to the X display";
            std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {link_->wake_fd, POLLIN, 0}}};
            // With no paste running there is no deadline to keep, so the thread sleeps until the
            // display or a wake stirs it.
            int timeout = -1;
            if (transfer_) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline_of(*transfer_->job) - Clock::now());
                // The cast drops fractions of a millisecond, so one is added to avoid waking just
                // before the deadline: 0.4 ms left counts as 0 and sleeps for 1. A deadline
                // already past gives 0, and the sleep never exceeds a minute.
                timeout = static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 60000));
            }
            if (::poll(fds.data(), fds.size(), timeout) > 0 && (fds[1].revents & POLLIN)) {
                std::uint64_t count = 0;
                // Reading resets the counter to zero; otherwise poll would return at once on every
                // round.
                [[maybe_unused]] const ssize_t n = ::read(link_->wake_fd, &count, sizeof count);
            }
        }
    }

    // The lock must not be held by the caller, since the mutex is not recursive. The same goes for
    // complete.
    Clock::time_point deadline_of(const Job& job) {
        std::lock_guard lock(link_->mutex);
        return job.deadline;
    }

    void complete(Job& job, Result<std::string> result) {
        {
            std::lock_guard lock(link_->mutex);
            // The job is shared, so this is valid even when its caller timed out and left; the
            // result is then simply dropped with the job.
            job.result = std::move(result);
        }
        link_->answered.notify_all();
    }

    void close(const std::string& failure) {
        const std::string why = failure.empty() ? "The X11 clipboard was closed" : failure;
        std::deque<std::shared_ptr<Job>> jobs;
        {
            std::lock_guard lock(link_->mutex);
            // Closing and emptying the queue happen under one lock, and ask checks the state under
            // the same lock before adding. No job can slip in afterwards and wait for an answer
            // that nobody will give.
            link_->state = Link::State::Closed;
            link_->failure = why;
            jobs.swap(link_->jobs);
        }
        // The running paste has left the queue, so its caller has to be answered separately.
        if (transfer_)
            jobs.push_back(std::move(transfer_->job));
        for (auto& job : jobs)
            complete(*job, make_error(why));
        // Needed even with no jobs: open may still be waiting for the state to leave Connecting.
        link_->answered.notify_all();
    }

    void set_state(Link::State state, std::string failure) {
        {
            std::lock_guard lock(link_->mutex);
            link_->state = state;
            link_->failure = std::move(failure);
        }
        link_->answered.notify_all();
    }

    // Asks the server and waits for the reply. A lost reply counts as no owner.
    XcbWindow selection_owner() {
        Reply<XcbGetSelectionOwnerReply> reply(x_.get_selection_owner_reply(
            conn_, x_.get_selection_owner(conn_, clipboard_), nullptr));
        return reply ? reply->owner : ATOM_NONE;
    }

    // Begins a job on the worker. A copy is answered before this returns, as is a paste with no
    // owner or of our own text; a paste from another program becomes the current transfer and is
    // finished later by events or its deadline.
    void start(std::shared_ptr<Job> job) {
        if (job->kind == Job::Kind::Set) {
            std::string text = utf8_lossy(job->text);
            if (text.size() > max_offer_) {
                TWK_WARN("Clipboard text of ", text.size(), " bytes is offered cut to ", max_offer_,
                         " bytes");
                text.resize(max_offer_);
            }
            x_.set_selection_owner(conn_, window_, clipboard_, CURRENT_TIME);
            // The request to take the selection has no reply of its own, so asking who owns it now
            // is how a refusal is noticed.
            if (selection_owner() != window_) {
                complete(*job, make_error("The X display did not give us the clipboard"));
                return;
            }
            // Stored only once ownership is confirmed, so a refused copy does not replace the text
            // offered before.
            offered_ = std::move(text);
            complete(*job, std::string());
            return;
        }
        // One paste at a time: a new request ends one whose caller has already given up.
        if (transfer_)
            finish_transfer(make_error("Replaced by a newer paste"));
        const XcbWindow owner = selection_owner();
        if (owner == ATOM_NONE) {
            complete(*job, make_error("The clipboard holds no text"));
        } else if (owner == window_ && offered_) {
            complete(*job, *offered_);
        } else {
            // The four properties are used in turn, 3 being followed by 0. An owner that answers
            // an abandoned paste late then writes to a different property from the one the next
            // paste reads.
            next_property_ = (next_property_ + 1) % paste_properties_.size();
            transfer_ = Transfer{std::move(job), paste_properties_[next_property_],
                                 utf8_string_,   false,
                                 ATOM_NONE,      {},
                                 Clock::now()};
            x_.convert_selection(conn_, window_, clipboard_, utf8_string_, transfer_->property,
                                 CURRENT_TIME);
        }
    }

    // The single way a transfer ends, whether with text or an error; transfer_ must be set. The
    // property is removed so leftover data does not stay on our window, and the job is answered
    // before the reset lets go of it.
    void finish_transfer(Result<std::string> result) {
        x_.delete_property(conn_, window_, transfer_->property);
        complete(*transfer_->job, std::move(result));
        transfer_.reset();
    }

    void expire_transfer() {
        if (transfer_ && Clock::now() >= deadline_of(*transfer_->job))
            finish_transfer(make_error(link_->late_text(Job::Kind::Get)));
    }

    // Each piece that arrives gives the owner another answer wait, within the transfer limit.
    void extend_deadline() {
        // With an answer wait of 500 ms and a limit of 5000 ms, a piece arriving 4800 ms after the
        // start moves the deadline to 5000, not 5300.
        const auto& o = link_->options;
        const Clock::time_point next =
            std::min(Clock::now() + o.answer_wait, transfer_->started + o.transfer_limit);
        std::lock_guard lock(link_->mutex);
        // The deadline only moves later. The caller is not notified: it wakes at the old deadline,
        // sees the new one and goes back to waiting.
        transfer_->job->deadline = std::max(transfer_->job->deadline, next);
    }

    // Reads and deletes the paste property; false when it is gone or the text is complete.
    bool read_piece() {
        const std::size_t cap = link_->options.max_text_bytes;
        // The length is asked for in units of four bytes, rounded up past the cap. With a cap of
        // 10 this asks for 3 units, or 12 bytes, so a text that is too long shows itself by
        // exceeding the cap.
        const auto units = static_cast<std::uint32_t>(cap / 4 + 1);
        Reply<XcbGetPropertyReply> reply(x_.get_property_reply(
            conn_, x_.get_property(conn_, 1, window_, transfer_->property, ATOM_ANY, 0, units),
            nullptr));
        if (!reply) {
            finish_transfer(make_error("The clipboard's text could not be read"));
            return false;
        }
        // A reply of type INCR carries no text, only the news that pieces will follow. Having read
        // it with deletion is the signal for the owner to send the first one.
        if (!transfer_->incremental && reply->type == incr_) {
            transfer_->incremental = true;
            TWK_DEBUG("X11 clipboard: the text arrives in pieces");
            extend_deadline();
            return true;
        }
        const auto* data = static_cast<const char*>(x_.get_property_value(reply.get()));
        const auto length =
            static_cast<std::size_t>(std::max(0, x_.get_property_value_length(reply.get())));
        // The empty piece that ends a transfer may carry a different type, so only pieces with
        // content set the encoding.
        if (length > 0)
            transfer_->type = reply->type;
        // Cannot wrap, because the append below never takes more than the room left. With a cap of
        // 100 and 80 bytes held, a piece of 30 adds 20 and counts as cut.
        const std::size_t room = cap - transfer_->bytes.size();
        transfer_->bytes.append(data, std::min(length, room));
        const bool cut = length > room || (!transfer_->incremental && reply->bytes_after > 0);
        if (cut)
            TWK_WARN("Clipboard text longer than ", cap, " bytes was cut to ", cap, " bytes");
        // In an incremental transfer an empty piece marks the end, so only one with content keeps
        // it going. A cut ends it early, since nothing more would fit.
        if (transfer_->incremental && length > 0 && !cut) {
            extend_deadline();
            return true;
        }
        std::string& bytes = transfer_->bytes;
        std::string text =
            transfer_->type == ATOM_STRING ? latin1_to_utf8(bytes) : utf8_lossy(bytes);
        finish_transfer(std::move(text));
        return false;
    }

    void handle(const XcbEvent& event) {
        // The top bit marks events sent by another client instead of the server. Selection owners
        // answer that way, so a notice arrives as 159 and has to be masked to match 31.
        switch (event.response_type & 0x7F) {
        case 0: {
            // An error, most often a requestor window that vanished while we served it.
            TWK_DEBUG("X11 clipboard: the X display reported error ", static_cast<int>(event.pad0));
            break;
        }
        case SELECTION_REQUEST: {
            SelectionRequestEvent request;
            std::memcpy(&request, &event, sizeof request);
            answer(request);
            break;
        }
        case SELECTION_CLEAR: {
            SelectionClearEvent clear;
            std::memcpy(&clear, &event, sizeof clear);
            if (clear.selection == clipboard_)
                offered_.reset();
            break;
        }
        case SELECTION_NOTIFY: {
            SelectionNotifyEvent notify;
            std::memcpy(&notify, &event, sizeof notify);
            // Ignores notices that do not belong to the current request. The target check also
            // drops a late UTF-8 answer once the request has fallen back to STRING.
            if (!transfer_ || transfer_->incremental || notify.requestor != window_ ||
                notify.selection != clipboard_ || notify.target != transfer_->target)
                break;
            if (notify.property != ATOM_NONE) {
                read_piece();
            } else if (transfer_->target == utf8_string_) {
                // An owner without UTF-8 may still offer Latin-1 text.
                transfer_->target = ATOM_STRING;
                x_.convert_selection(conn_, window_, clipboard_, ATOM_STRING, transfer_->property,
                                     CURRENT_TIME);
            } else {
                finish_transfer(make_error("The clipboard holds no text"));
            }
            break;
        }
        case PROPERTY_NOTIFY: {
            PropertyNotifyEvent change;
            std::memcpy(&change, &event, sizeof change);
            // Our own deletions of the property raise this event too, so only a new value counts
            // as a piece. Before the transfer is known to be incremental, the selection notice
            // does the reading.
            if (transfer_ && transfer_->incremental && change.window == window_ &&
                change.atom == transfer_->property && change.state == PROPERTY_NEW_VALUE)
                read_piece();
            break;
        }
        default:
            break;
        }
    }

    // Serves another program's paste of what we copied.
    void answer(const SelectionRequestEvent& request) {
        // Obsolete clients name no property: the target then stands for it.
        const XcbAtom property = request.property ? request.property : request.target;
        // Stays false for a format we do not offer or when we have no text; the requestor still
        // gets a notice, as a refusal.
        bool served = false;
        if (request.selection == clipboard_ && request.owner == window_ && offered_) {
            if (request.target == targets_) {
                // Tells the requestor which formats it can ask for; each one listed needs a branch
                // here that serves it.
                const std::array<XcbAtom, 3> targets = {targets_, utf8_string_, ATOM_STRING};
                // For format 32 the length counts elements, not bytes: 3 atoms here.
                x_.change_property(conn_, PROP_MODE_REPLACE, request.requestor, property, ATOM_ATOM,
                                   32, targets.size(), targets.data());
                served = true;
            } else if (request.target == utf8_string_ || request.target == ATOM_STRING) {
                const std::string latin1 =
                    request.target == ATOM_STRING ? utf8_to_latin1(*offered_) : std::string();
                const std::string& bytes = request.target == ATOM_STRING ? latin1 : *offered_;
                x_.change_property(conn_, PROP_MODE_REPLACE, request.requestor, property,
                                   request.target, 8, static_cast<std::uint32_t>(bytes.size()),
                                   bytes.data());
                served = true;
            }
        }
        // Sent after the property is written, so the text is in place when the requestor reads it.
        // A property of none tells it the request was refused.
        SelectionNotifyEvent notify{SELECTION_NOTIFY,
                                    0,
                                    0,
                                    request.time,
                                    request.requestor,
                                    request.selection,
                                    request.target,
                                    served ? property : ATOM_NONE};
        // An X event is 32 bytes on the wire and the notice fills only 24; the array supplies the
        // rest as zeros, so send_event does not read past the struct.
        std::array<char, 32> wire{};
        std::memcpy(wire.data(), &notify, sizeof notify);
        x_.send_event(conn_, 0, request.requestor, 0, wire.data());
    }

    // A copy: the thread may outlive the library table while an unloading plug-in's statics are
    // torn down.
    const Xcb x_;
    std::shared_ptr<Link> link_;
    XcbConnection* conn_ = nullptr;
    XcbWindow window_ = 0;
    XcbAtom clipboard_ = 0, utf8_string_ = 0, targets_ = 0, incr_ = 0;
    std::array<XcbAtom, 4> paste_properties_{};
    std::size_t next_property_ = 0;
    // The most bytes a copy may offer, set in connect; start cuts longer text to it, so an answer
    // fits in one request.
    std::size_t max_offer_ = 0;
    // The text other programs may paste from us; empty before the first copy and after another
    // program takes the selection.
    std::optional<std::string> offered_;
    // At most one paste runs at a time; empty when none does.
    std::optional<Transfer> transfer_;
};

class X11Context : public ClipboardContext {
public:
    explicit X11Context(std::shared_ptr<Link> link) : link_(std::move(link)) {}

    Result<std::string> get_text() override { return ask(Job::Kind::Get, {}); }
    Result<void> set_text(std::string_view text) override {
        auto result = ask(Job::Kind::Set, std::string(text));
        if (!result)
            return result.error();
        return {};
    }

private:
    Result<std::string> ask(Job::Kind kind, std::string text) {
        // Shared with the worker, which may still be using the job after this caller has timed out
        // and returned.
        auto job = std::make_shared<Job>(
            Job{kind, std::move(text), Clock::now() + link_->options.answer_wait, std::nullopt});
        std::unique_lock lock(link_->mutex);
        // Checked under the lock that also covers the queue, so a closed link answers with its
        // reason instead of taking a job.
        if (link_->state != Link::State::Ready)
            return make_error(link_->failure);
        link_->jobs.push_back(job);
        link_->wake();
        // The deadline is read again on each round because the worker may have extended it. A
        // result already present wins even when the deadline has passed.
        while (!job->result) {
            if (Clock::now() >= job->deadline)
                return make_error(link_->late_text(kind));
            link_->answered.wait_until(lock, job->deadline);
        }
        // Still under the lock, as the worker writes the result under it.
        return std::move(*job->result);
    }

    std::shared_ptr<Link> link_;
};

// Blocks every signal on the calling thread while it lives (threads inherit the mask).
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    // Puts back the earlier mask instead of unblocking everything, so signals the caller had
    // already blocked stay blocked.
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

class X11Clipboard : public Clipboard {
public:
    explicit X11Clipboard(const X11ClipboardOptions& options) : options_(options) {}
    ~X11Clipboard() override { stop(); }

    // Starts the worker if there is none, replaces it if its link has closed, then waits a bounded
    // time for the connection. When that wait runs out the worker keeps connecting, and a later
    // open picks up the same link.
    Result<std::unique_ptr<ClipboardContext>> open() override {
        const auto& xcb = xcb_library();
        if (!xcb)
            return xcb.error();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return make_error("No X display for the clipboard (DISPLAY is not set)");
        if (link_) {
            std::unique_lock lock(link_->mutex);
            if (link_->state == Link::State::Closed) {
                // stop takes this same mutex and joins a thread that needs it too, so holding it
                // here would deadlock.
                lock.unlock();
                stop();
            }
        }
        if (!link_) {
            link_ = std::make_shared<Link>(options_);
            if (link_->wake_fd < 0) {
                link_.reset();
                return make_error("Cannot make the X11 clipboard's wake-up descriptor");
            }
            // Signals belong to the simulator's threads, so the new thread starts with all of
            // them blocked; a write to a display that went away then fails with EPIPE there
            // instead of raising SIGPIPE.
            const SignalsBlocked blocked;
            // The thread owns its Worker, and through it a share of the link, so neither depends
            // on this object's lifetime.
            thread_ = std::thread([worker = Worker(*xcb, link_)]() mutable { worker.run(); });
        }
        std::unique_lock lock(link_->mutex);
        link_->answered.wait_for(lock, options_.connect_wait,
                                 [&] { return link_->state != Link::State::Connecting; });
        if (link_->state == Link::State::Connecting)
            return make_error("The X display did not answer");
        if (link_->state == Link::State::Closed)
            return make_error(link_->failure);
        return std::unique_ptr<ClipboardContext>(std::make_unique<X11Context>(link_));
    }

private:
    // Ends the worker and forgets the link; does nothing when there is none. Quit is set before
    // the wake so the roused worker sees it, and the join ensures no thread runs on once the
    // clipboard is destroyed.
    void stop() {
        if (!link_)
            return;
        {
            std::lock_guard lock(link_->mutex);
            link_->quit = true;
        }
        link_->wake();
        if (thread_.joinable())
            thread_.join();
        link_.reset();
    }

    const X11ClipboardOptions options_;
    // Null until the first open and again after stop. Contexts hold their own share, so one that
    // outlives the clipboard gets the closing reason instead of touching freed memory.
    std::shared_ptr<Link> link_;
    std::thread thread_;
};

} // namespace

// Nothing is loaded, started or connected until the first open, so this succeeds even without a
// display.
std::shared_ptr<Clipboard> make_x11_clipboard(const X11ClipboardOptions& options) {
    return std::make_shared<X11Clipboard>(options);
}

std::shared_ptr<Clipboard> make_system_clipboard() {
    return make_x11_clipboard({});
}

} // namespace kolv

#endif
