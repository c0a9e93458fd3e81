// Reading and writing the preferences file: a strict streaming reader and a fixed-layout writer.
#include "twkplugin/src/prefs.h"

#include "kolv/src/os/file_open.h"
#include "kolv/src/os/file_replace.h"
#include "kolv/src/xplog.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace twk {

namespace {

using nlohmann::json;

// How an enumeration is spelled in the file, and the spellings a bad value is told about.
template <class E> struct EnumSpelling {
    // The two functions are used as a pair: the writer spells a value with the name function, and
    // the reader turns the file's text back into a value with from_name, where an empty result
    // means an unknown spelling.
    const char* (*name)(E);
    std::optional<E> (*from_name)(std::string_view);
    std::array<E, 3> values;

    // The first value opens with a bare quote and later ones with a comma first, so names a, b and
    // c give "a", "b", "c" with no trailing comma to trim.
    std::string expected() const {
        std::string text;
        for (E v : values)
            text += (text.empty() ? "\"" : ", \"") + std::string(name(v)) + "\"";
        return text;
    }
};

const EnumSpelling<CommandDatarefFilterType> TYPE_FILTER{command_dataref_filter_name,
                                                         command_dataref_filter_from_name,
                                                         {CommandDatarefFilterType::All,
                                                          CommandDatarefFilterType::Dataref,
                                                          CommandDatarefFilterType::Command}};

const EnumSpelling<ChangeFilterType> CHANGE_FILTER{
    change_filter_name,
    change_filter_from_name,
    {ChangeFilterType::All, ChangeFilterType::AllChanges, ChangeFilterType::BigChanges}};

// ---- Reading ----

// The keys the reader knows; those before SearchTerm belong to the top-level object, the rest
// to windows.
enum class Key {
    // The enumerator's number is both its index into KEY_NAMES and its bit in the seen masks, so
    // both lists must keep the same order. Unknown has the value 20, one past the last name, and
    // has neither a name nor a bit.
    AutoReloadPlugins,
    ImpersonateDre,
    DebugMode,
    Windows,
    UpdateRate,
    DeepAircraftScan,
    WebAccess,
    WebPort,
    WebAllowLan,
    WebToken,
    WebMcp,
    SearchTerm,
    Regex,
    CaseSensitive,
    DataRefsCommands,
    ChangeFilter,
    PosLeft,
    PosTop,
    PosRight,
    PosBottom,
    Unknown,
};

// A new key needs its name here at the enumerator's position and a larger array size. The keys
// share the bits of one unsigned mask, so with a 32-bit unsigned the list can grow to 32 names.
constexpr std::array<std::string_view, 20> KEY_NAMES{
    "auto_reload_plugins",
    "impersonate_dre",
    "debug_mode",
    "windows",
    "update_rate",
    "deep_aircraft_scan",
    "web_access",
    "web_port",
    "web_allow_lan",
    "web_token",
    "web_mcp",
    "search_term",
    "regex",
    "case_sensitive",
    "datarefs_commands",
    "change_filter",
    "pos_left",
    "pos_top",
    "pos_right",
    "pos_bottom",
};
// The value is 11: indexes 0 to 10 are looked up in the top-level object and 11 to 19 inside a
// window.
constexpr std::size_t FIRST_WINDOW_KEY = static_cast<std::size_t>(Key::SearchTerm);

// Must not be called with Unknown, whose index lies past the end of the table. The error messages
// meet this because they name a key only after a switch has matched it.
std::string_view key_name(Key key) {
    return KEY_NAMES[static_cast<std::size_t>(key)];
}

// The key among [first, last) with that name, or Unknown.
Key find_key(std::string_view name, std::size_t first, std::size_t last) {
    // A name from the other range is not found: "regex" at the top level comes back as Unknown and
    // is skipped like a foreign key.
    for (std::size_t i = first; i < last; ++i)
        if (KEY_NAMES[i] == name)
            return static_cast<Key>(i);
    return Key::Unknown;
}

// Integer covers both the signed and the unsigned callback, so the checks on a value need not care
// which of the two delivered it.
enum class Kind { Null, Boolean, Integer, Float, String, Binary, Object, Array };

const char* kind_text(Kind kind) {
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Boolean:
        return "a boolean";
    case Kind::Integer:
        return "an integer";
    case Kind::Float:
        return "a floating point number";
    case Kind::String:
        return "a string";
    case Kind::Binary:
        return "binary data";
    case Kind::Object:
        return "an object";
    case Kind::Array:
        return "an array";
    }
    return "a value";
}

// One scalar or the start of a container, as the parser reports it.
struct Value {
    // Tells which of the other members carry the value; those that do not apply keep their
    // defaults.
    Kind kind;
    bool boolean = false;
    // Integers keep their sign apart so the whole unsigned 64-bit range is representable.
    bool negative = false;
    std::uint64_t magnitude = 0;
    // Filled for integers as well as floats, which lets update_rate accept both 20 and 20.5
    // through one member.
    double number = 0.0;
    // Points at the parser's own string and is good only during the callback; whoever keeps the
    // text copies it.
    const std::string* text = nullptr;
};

// A saved search text is held to the limits a typed one has before any window sees it: the terms
// the limits let through, one space apart.
void limit_saved_search_text(TWKWindowPref& window) {
    // The regex flag is passed along because the number of terms allowed depends on it. Text
    // within the limits is left as it was, spacing included.
    const SearchTextPieces split = split_search_text(window.search_term, window.regex);
    if (split.complete())
        return;
    std::string kept;
    for (const std::string_view piece : split.pieces) {
        if (!kept.empty())
            kept += ' ';
        kept += piece;
    }
    // The warning gives sizes and counts, not the text itself. It comes before the assignment
    // below because it still needs the old length.
    TWK_WARN("Saved search text of ", window.search_term.size(),
             " bytes is past the search limits (", split.too_long, " terms longer than ",
             MAX_TERM_BYTES, " bytes, ", split.too_many, " terms past the first ",
             window.regex ? MAX_REGEX_TERMS : MAX_SEARCH_TERMS, split.cut ? ", text cut" : "",
             "): kept ", split.pieces.size(), " terms, ", kept.size(), " bytes");
    window.search_term = std::move(kept);
}

// Builds the record while the parser streams through the file. The parser itself keeps no
// recursion, and this handler only counts the depth of skipped values, so nesting costs nothing
// on the stack. The first error stops the parse.
class PrefsReader {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    // This and the following callbacks are the handler interface the JSON parser calls. Each
    // returns true to go on and false to stop the parse.
    bool null() { return on_value(Value{Kind::Null}); }
    bool boolean(bool b) {
        Value v{Kind::Boolean};
        v.boolean = b;
        return on_value(v);
    }
    bool number_integer(number_integer_t n) {
        Value v{Kind::Integer};
        v.negative = n < 0;
        // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose positive
        // counterpart does not fit the signed type. For -5 the cast gives 2^64 - 5, and 0 minus
        // that wraps to 5.
        v.magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        v.number = static_cast<double>(n);
        return on_value(v);
    }
    bool number_unsigned(number_unsigned_t n) {
        Value v{Kind::Integer};
        v.magnitude = n;
        v.number = static_cast<double>(n);
        return on_value(v);
    }
    // A number written with a fraction or an exponent arrives here even when it is whole, so
    // 8080.0 is a Float and is refused where an integer is required.
    bool number_float(number_float_t d, const string_t&) {
        Value v{Kind::Float};
        v.number = d;
        return on_value(v);
    }
    bool string(string_t& s) {
        Value v{Kind::String};
        v.text = &s;
        return on_value(v);
    }
    // JSON text has no binary values; the parser's interface still requires the callback.
    bool binary(binary_t&) { return on_value(Value{Kind::Binary}); }
    bool start_object(std::size_t) { return on_value(Value{Kind::Object}); }
    bool start_array(std::size_t) { return on_value(Value{Kind::Array}); }

    // Remembers which key the next value belongs to. The parser delivers a key's value directly
    // after it, so one pending key is enough.
    bool key(string_t& name) {
        // Keys inside a skipped value are not looked up, so a known name there neither counts as
        // seen nor clashes with a real one.
        if (skip_depth_ > 0)
            return true;
        const bool in_window = where_ == Where::Window;
        const Key key = in_window ? find_key(name, FIRST_WINDOW_KEY, KEY_NAMES.size())
                                  : find_key(name, 0, FIRST_WINDOW_KEY);
        // An unknown key has no bit to record, so its repetition is tolerated, while a known key
        // given twice ends the load.
        if (key != Key::Unknown) {
            // For example, Regex is number 12, so its bit is 1 << 12, or 4096, in the window's
            // mask.
            const auto bit = 1u << static_cast<unsigned>(key);
            unsigned& seen = in_window ? window_seen_ : top_seen_;
            if (seen & bit)
                return fail("duplicate field \"" + name + "\"");
            seen |= bit;
        }
        pending_ = key;
        return true;
    }

    bool end_object() {
        // While a value is being skipped, a closing brace ends one of its levels and must not
        // change where_.
        if (skip_depth_ > 0) {
            --skip_depth_;
            return true;
        }
        if (where_ == Where::Window) {
            // A window must carry all nine of its keys, 11 to 19. This is stricter than the top
            // level, where a missing key falls back to a default.
            for (std::size_t i = FIRST_WINDOW_KEY; i < KEY_NAMES.size(); ++i)
                if (!(window_seen_ & (1u << i)))
                    return fail("missing field \"" + std::string(KEY_NAMES[i]) + "\"");
            // The limits can be applied only here, when the window is complete: they depend on
            // regex, which may follow search_term in the file.
            limit_saved_search_text(window_);
            // The moved-from window_ is not read again before on_value resets it for the next
            // window.
            prefs_.windows.push_back(std::move(window_));
            where_ = Where::Windows;
            return true;
        }
        // Reached only for the outermost object: braces are matched by the parser, and inner
        // objects are either windows or skipped.
        finish_top_level();
        where_ = Where::Done;
        return true;
    }

    bool end_array() {
        if (skip_depth_ > 0) {
            --skip_depth_;
            return true;
        }
        // Outside a skipped value the only array entered is the windows list, so its end leads
        // back to the top-level object.
        where_ = Where::Top;
        return true;
    }

    // Called for malformed text, and also for a number too large for a double. A handler that has
    // already returned false does not lead here.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag; the rest reads well.
        std::string_view text = e.what();
        if (const auto end_of_tag = text.find("] ");
            !text.empty() && text[0] == '[' && end_of_tag != std::string_view::npos)
            text.remove_prefix(end_of_tag + 2);
        return fail(std::string(text));
    }

    // Check this before take(): after an error the record is only partly filled.
    const std::optional<std::string>& error() const { return error_; }
    TWKPrefs take() { return std::move(prefs_); }

private:
    // The path is Start, Top, then Windows and Window in turn for the list, back to Top, and Done.
    // Skipped values do not appear in it; skip_depth_ tracks them on its own.
    enum class Where { Start, Top, Windows, Window, Done };

    // Returns false so that a handler can report and stop in one statement. The first text is
    // kept, as it names the cause.
    bool fail(std::string text) {
        if (!error_)
            error_ = std::move(text);
        return false;
    }

    bool wrong_type(const Value& v, const char* expected) {
        return fail("invalid type for \"" + std::string(key_name(pending_)) + "\": expected " +
                    expected + ", found " + kind_text(v.kind));
    }

    bool on_value(const Value& v) {
        // Both container kinds raise the depth, matching end_object and end_array, which both
        // lower it. For an unknown key with the value {"a": [1]} the depth goes 1, 2, 1, 0, and
        // the 1 inside is ignored.
        const bool opens = v.kind == Kind::Object || v.kind == Kind::Array;
        if (skip_depth_ > 0) {
            if (opens)
                ++skip_depth_;
            return true;
        }
        switch (where_) {
        case Where::Start:
            if (v.kind != Kind::Object)
                return fail(std::string("invalid type: expected an object, found ") +
                            kind_text(v.kind));
            where_ = Where::Top;
            return true;
        case Where::Top:
            return top_value(v);
        case Where::Windows:
            if (v.kind != Kind::Object)
                return fail(std::string("invalid type for a window: expected an object, found ") +
                            kind_text(v.kind));
            // Both the record and its mask start fresh, so a key given in the previous window
            // cannot hide one missing from this one.
            window_ = TWKWindowPref{};
            window_seen_ = 0;
            where_ = Where::Window;
            return true;
        case Where::Window:
            return window_value(v);
        case Where::Done:
            break;
        }
        return fail("unexpected value after the preferences object");
    }

    // A scalar is over at once, but a container has to be followed to its end, counting itself as
    // the first level. Files with additional keys therefore still load.
    bool skip_unknown(const Value& v) {
        if (v.kind == Kind::Object || v.kind == Kind::Array)
            skip_depth_ = 1;
        return true;
    }

    // No conversion takes place: 0, 1, "true" and null are type errors for a boolean key.
    bool read_bool(const Value& v, bool& out) {
        if (v.kind != Kind::Boolean)
            return wrong_type(v, "a boolean");
        out = v.boolean;
        return true;
    }

    // Values go straight into prefs_, even before a range check; that is harmless because
    // load_prefs returns the record only when the whole parse succeeded.
    bool top_value(const Value& v) {
        switch (pending_) {
        case Key::AutoReloadPlugins:
            return read_bool(v, prefs_.auto_reload_plugins);
        case Key::ImpersonateDre:
            return read_bool(v, prefs_.impersonate_dre);
        case Key::DebugMode:
            return read_bool(v, prefs_.debug_mode);
        case Key::DeepAircraftScan:
            return read_bool(v, prefs_.deep_aircraft_scan);
        case Key::WebAccess:
            return read_bool(v, prefs_.web_access);
        case Key::WebAllowLan:
            return read_bool(v, prefs_.web_allow_lan);
        case Key::WebMcp:
            return read_bool(v, prefs_.web_mcp);
        case Key::WebPort:
            // There are two range checks with different messages: 3000000000 fails in read_i32 as
            // outside 32 bits, while 70000 and -1 pass it and fail the port check.
            if (!read_i32(v, prefs_.web_port))
                return false;
            if (prefs_.web_port < 0 || prefs_.web_port > 65535)
                return fail("invalid value for \"web_port\": a port is 0 to 65535");
            return true;
        case Key::WebToken:
            if (v.kind != Kind::String)
                return wrong_type(v, "a string");
            prefs_.web_token = *v.text;
            return true;
        case Key::Windows:
            if (v.kind != Kind::Array)
                return wrong_type(v, "an array");
            // The elements that follow are now read as windows until end_array. An empty list
            // simply returns to Top with no window added.
            where_ = Where::Windows;
            return true;
        case Key::UpdateRate:
            if (v.kind != Kind::Integer && v.kind != Kind::Float)
                return wrong_type(v, "a number");
            // Converting a double beyond the float range is undefined; refuse it instead.
            if (!(std::fabs(v.number) <= std::numeric_limits<float>::max()))
                return fail("invalid value for \"update_rate\": out of the 32-bit float range");
            prefs_.update_rate = static_cast<float>(v.number);
            return true;
        // Only Unknown gets here, since key() yields no window key at this level and the top-level
        // keys each have a case.
        default:
            return skip_unknown(v);
        }
    }

    bool read_i32(const Value& v, std::int32_t& out) {
        if (v.kind != Kind::Integer)
            return wrong_type(v, "an integer");
        // The negative side reaches one further: 2147483648 is allowed with a minus sign, and
        // 2147483647 without.
        const std::uint64_t limit =
            v.negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
        if (v.magnitude > limit)
            return fail("invalid value for \"" + std::string(key_name(pending_)) +
                        "\": out of the signed 32-bit range");
        // The sign is applied in 64 bits because 2147483648 does not fit a signed 32-bit integer
        // before it is negated.
        out = static_cast<std::int32_t>(v.negative ? -static_cast<std::int64_t>(v.magnitude)
                                                   : static_cast<std::int64_t>(v.magnitude));
        return true;
    }

    template <class E> bool read_enum(const Value& v, const EnumSpelling<E>& spelling, E& out) {
        if (v.kind != Kind::String)
            return wrong_type(v, "a string");
        // The output is written only on a match. Otherwise the message quotes the text found and
        // lists the accepted spellings.
        const std::optional<E> found = spelling.from_name(*v.text);
        if (!found)
            return fail("unknown variant \"" + *v.text + "\" for \"" +
                        std::string(key_name(pending_)) + "\", expected one of " +
                        spelling.expected());
        out = *found;
        return true;
    }

    // Fills the window being read, which joins prefs_ only when its closing brace has been
    // checked.
    bool window_value(const Value& v) {
        switch (pending_) {
        case Key::SearchTerm:
            if (v.kind != Kind::String)
                return wrong_type(v, "a string");
            window_.search_term = *v.text;
            return true;
        case Key::Regex:
            return read_bool(v, window_.regex);
        case Key::CaseSensitive:
            return read_bool(v, window_.case_sensitive);
        case Key::DataRefsCommands:
            return read_enum(v, TYPE_FILTER, window_.datarefs_commands);
        case Key::ChangeFilter:
            return read_enum(v, CHANGE_FILTER, window_.change_filter);
        case Key::PosLeft:
            return read_i32(v, window_.pos_left);
        case Key::PosTop:
            return read_i32(v, window_.pos_top);
        case Key::PosRight:
            return read_i32(v, window_.pos_right);
        case Key::PosBottom:
            return read_i32(v, window_.pos_bottom);
        default:
            return skip_unknown(v);
        }
    }

    // The file's own defaults for the keys it leaves out.
    void finish_top_level() {
        // Tests whether the key was present rather than its value, so an explicit false in the
        // file is kept. Other absent top-level keys keep the values a new TWKPrefs has.
        const auto missing = [&](Key key) {
            return !(top_seen_ & (1u << static_cast<unsigned>(key)));
        };
        if (missing(Key::AutoReloadPlugins))
            prefs_.auto_reload_plugins = true;
        if (missing(Key::ImpersonateDre))
            prefs_.impersonate_dre = true;
    }

    TWKPrefs prefs_;
    TWKWindowPref window_;
    Where where_ = Where::Start;
    // Set by key() and read by the value that follows, including for the key name in error
    // messages.
    Key pending_ = Key::Unknown;
    unsigned top_seen_ = 0;
    unsigned window_seen_ = 0;
    // The number of open containers inside the value being skipped; zero means values are being
    // read normally.
    std::size_t skip_depth_ = 0;
    std::optional<std::string> error_;
};

std::string errno_text(int err) {
    return std::generic_category().message(err);
}

using kolv::File;
using kolv::open_file;

// ---- Writing ----

std::string bool_text(bool b) {
    return b ? "true" : "false";
}

std::string string_text(const std::string& s) {
    // Invalid UTF-8 cannot be written as JSON text; such bytes become U+FFFD.
    return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Shortest digits that read back to the same float; plain decimals (with ".0" for whole
// numbers) within the usual range, exponent form only for very large or very small magnitudes.
std::string float_text(float f) {
    // A rate that is not a number cannot be written as JSON; the file would then fail to load
    // and lose every other setting, so it is saved as "every frame" instead.
    if (!std::isfinite(f))
        f = 0.0f;
    // 64 bytes are ample: plain form is used only below 1e16 and down to 1e-5, which bounds its
    // digits, and the exponent form is shorter still.
    std::array<char, 64> buf{};
    const float magnitude = std::fabs(f);
    // Zero is tested separately because it lies below the lower bound but should still be written
    // plainly.
    const bool plain = magnitude == 0.0f || (magnitude >= 1e-5f && magnitude < 1e16f);
    const auto res =
        plain
            ? std::to_chars(buf.data(), buf.data() + buf.size(), f, std::chars_format::fixed)
            : std::to_chars(buf.data(), buf.data() + buf.size(), f, std::chars_format::scientific);
    std::string text(buf.data(), res.ptr);
    // 20 comes out of to_chars as "20" and becomes "20.0", while 0.5 and 1e+16 already read as
    // floats and are left alone.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

void append_window(std::string& out, const TWKWindowPref& w) {
    // JSON allows no comma after the last member, so the final call passes true for last.
    const auto member = [&](std::string_view key, const std::string& value, bool last = false) {
        out += "      \"";
        out += key;
        out += "\": ";
        out += value;
        out += last ? "\n" : ",\n";
    };
    // The reader rejects a window with a missing key, so each of the nine window keys must be
    // written here, and a new one must be added in both places.
    out += "    {\n";
    member("search_term", string_text(w.search_term));
    member("regex", bool_text(w.regex));
    member("case_sensitive", bool_text(w.case_sensitive));
    member("datarefs_commands", string_text(command_dataref_filter_name(w.datarefs_commands)));
    member("change_filter", string_text(change_filter_name(w.change_filter)));
    member("pos_left", std::to_string(w.pos_left));
    member("pos_top", std::to_string(w.pos_top));
    member("pos_right", std::to_string(w.pos_right));
    member("pos_bottom", std::to_string(w.pos_bottom), true);
    // Ends without a line break because the caller decides whether a comma follows.
    out += "    }";
}

// The file a save replaces: the final target of a symbolic link (which need not exist yet), so
// that the link itself survives.
kolv::Result<std::filesystem::path> save_target(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    // The limit ends a cycle such as a link to b and b back to a, which is then reported as too
    // many links.
    for (int hops = 0; hops < 40; ++hops) {
        // The error-code form does not throw, and a path that does not exist counts as no link, so
        // it is returned as the target.
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)))
            return target;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
            return kolv::make_error(ec.message());
        // A relative link is resolved against the folder holding it, not the working directory:
        // /a/prefs.json linking to real/p.json gives /a/real/p.json.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return kolv::make_error(errno_text(ELOOP));
}

} // namespace

// The layout is written by hand, so the commas are too: web_mcp is last and has none. A member
// added after it must take over that place.
std::string TWKPrefs::to_json() const {
    std::string out = "{\n";
    out += "  \"auto_reload_plugins\": " + bool_text(auto_reload_plugins) + ",\n";
    out += "  \"impersonate_dre\": " + bool_text(impersonate_dre) + ",\n";
    out += "  \"debug_mode\": " + bool_text(debug_mode) + ",\n";
    if (windows.empty()) {
        out += "  \"windows\": [],\n";
    } else {
        out += "  \"windows\": [\n";
        for (std::size_t i = 0; i < windows.size(); ++i) {
            append_window(out, windows[i]);
            out += i + 1 < windows.size() ? ",\n" : "\n";
        }
        out += "  ],\n";
    }
    out += "  \"update_rate\": " + float_text(update_rate) + ",\n";
    out += "  \"deep_aircraft_scan\": " + bool_text(deep_aircraft_scan) + ",\n";
    out += "  \"web_access\": " + bool_text(web_access) + ",\n";
    out += "  \"web_port\": " + std::to_string(web_port) + ",\n";
    out += "  \"web_allow_lan\": " + bool_text(web_allow_lan) + ",\n";
    out += "  \"web_token\": " + string_text(web_token) + ",\n";
    out += "  \"web_mcp\": " + bool_text(web_mcp) + "\n}";
    return out;
}

// Exceptions from the filesystem or from memory allocation are turned into an error result, so
// callers have one way to learn of a failure.
kolv::Result<void> TWKPrefs::save(const std::filesystem::path& path) const {
    try {
        auto target = save_target(path);
        if (!target)
            return target.error();
        // A link to something that is not a file (/dev/null, a pipe) is how a user stops saves.
        std::error_code ec;
        const auto status = std::filesystem::status(target.value(), ec);
        // Skips the save only when the path was a link and its target exists as something other
        // than a file. A link to a missing file goes on and has the file created. The skip counts
        // as success.
        if (target.value() != path && std::filesystem::exists(status) &&
            !std::filesystem::is_regular_file(status)) {
            TWK_INFO("Preferences not saved: ", path, " links to something that is not a file");
            return {};
        }
        const std::string text = to_json();
        const std::array<kolv::FileText, 1> files{{{target.value(), text}}};
        return kolv::replace_files(files);
    } catch (const std::exception& e) {
        return kolv::make_error(e.what());
    }
}

// Copies instead of moving, so the unreadable file stays in place until a save replaces it.
kolv::Result<std::filesystem::path> keep_invalid_prefs(const std::filesystem::path& path) {
    try {
        auto target = save_target(path);
        if (!target)
            return target.error();
        std::filesystem::path kept = path;
        // The suffix is added to the full name, prefs.json giving prefs.json.bad, beside the given
        // path even when that is a link. An earlier copy there is overwritten.
        kept += ".bad";
        std::error_code ec;
        std::filesystem::copy_file(target.value(), kept,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec)
            return kolv::make_error(ec.message());
        return kept;
    } catch (const std::exception& e) {
        return kolv::make_error(e.what());
    }
}

std::vector<std::filesystem::path>
remove_stale_prefs_temporaries(const std::filesystem::path& path) {
    // Resolves links as save does, so the cleanup looks at the same file that saves replace. If
    // the link cannot be resolved, nothing is removed and the list is empty.
    auto target = save_target(path);
    return target ? kolv::remove_stale_temporaries(target.value())
                  : std::vector<std::filesystem::path>{};
}

kolv::Result<std::shared_ptr<TWKPrefs>> load_prefs(const std::filesystem::path& path) {
    try {
        // Refuse anything but a regular file before opening it: opening a pipe would block.
        std::error_code ec;
        // This status follows links, so a link to a folder or a pipe is refused too. A missing
        // file passes both checks and is reported by the failed open.
        const auto status = std::filesystem::status(path, ec);
        if (std::filesystem::is_directory(status))
            return kolv::make_error(errno_text(EISDIR));
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            return kolv::make_error("not a regular file");
        File file = open_file(path, "rb");
        if (!file)
            return kolv::make_error(errno_text(errno));
        PrefsReader reader;
        // The file is streamed through the reader without building a document in memory. Text
        // after the closing brace is a parse error.
        const bool parsed = json::sax_parse(file.get(), &reader);
        // Checked before the reader's error because the parser takes a failed read for the end of
        // the input and would report broken JSON instead of the disk error.
        if (std::ferror(file.get()))
            return kolv::make_error(errno_text(errno));
        if (reader.error())
            return kolv::make_error(*reader.error());
        if (!parsed)
            return kolv::make_error("invalid JSON");
        // The record leaves the reader only here, after the checks above, so a caller gets a
        // complete set of preferences or an error.
        return std::make_shared<TWKPrefs>(reader.take());
    } catch (const std::exception& e) {
        return kolv::make_error(e.what());
    }
}

} // namespace twk
