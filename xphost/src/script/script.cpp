// The host's script language: one command a line, with a registry other host files add to.
#include "xphost/src/script/script.h"

#include "twkapi/twk_messages.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/library.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/text.h"
#include "xphost/src/sim/world.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

namespace xphost {

namespace fs = std::filesystem;

namespace {

// Name of the file that script_plugin creates below the system path. The same path is the key by
// which later calls find the plug-in again.
constexpr const char* SCRIPT_PLUGIN_FILE = "xphost-script-plugin";

std::map<std::string, ScriptCommand>& registry();

// Puts the words from position `from` on back together with one blank between each two. Runs of
// blanks between unquoted words were already lost in split_script_line. From {"5", "a", "b"} and 1
// it makes "a b"; a `from` at or past the end gives an empty text.
std::string join(const std::vector<std::string>& args, size_t from) {
    std::string out;
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from)
            out += ' ';
        out += args[i];
    }
    return out;
}

std::optional<double> parse_number(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so anything but the terminator here means
    // trailing text: "1.5x" leaves `end` on the x and is refused as a whole.
    if (*end != '\0')
        return std::nullopt;
    return v;
}

// to_chars without a format gives the shortest text that reads back as the same T. That is why
// floats are not widened to double first: 0.1f prints as 0.1, not with the extra digits its double
// value would show.
template <class T> std::string number_text(T v) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// The one type a script reads and writes a dataref as: arrays first, then the widest scalar.
XPLMDataTypeID script_type(XPLMDataTypeID types) {
    // The types are a bit mask and a dataref may offer several, so the order of this list is the
    // rule: one with the Int, Float and Double bits is handled as Double. Reading and writing both
    // go through here and so agree on the type.
    for (XPLMDataTypeID t : {xplmType_FloatArray, xplmType_IntArray, xplmType_Data, xplmType_Double,
                             xplmType_Float, xplmType_Int})
        if (types & t)
            return t;
    return xplmType_Unknown;
}

// Reads the whole array through `read`, even when one element is wanted, and formats either that
// element or all of them with commas between. An empty array or an index out of range gives an
// empty text, not an error.
template <class T, class Read>
std::string array_text(int size, std::optional<int> index, Read read) {
    if (size <= 0)
        return std::string();
    std::vector<T> values(static_cast<size_t>(size));
    // Never trust the publisher's count beyond the buffer we give it.
    const int n = std::clamp(read(values.data(), 0, size), 0, size);
    // The bound is n, what the read delivered, not the size announced before: with size 8 and n 4,
    // index 4 gives an empty text.
    if (index)
        return *index >= 0 && *index < n ? number_text(values[static_cast<size_t>(*index)])
                                         : std::string();
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (i ? "," : "") + number_text(values[static_cast<size_t>(i)]);
    return out;
}

// The value as the script prints it; nothing for an unknown dataref.
std::optional<std::string> value_text(Host& host, const std::string& name,
                                      std::optional<int> index) {
    Datarefs& d = host.datarefs();
    XPLMDataRef ref = d.find(name);
    if (!ref)
        return std::nullopt;
    switch (script_type(d.types(ref))) {
    case xplmType_FloatArray:
        // The call without a buffer supplies the element count; array_text then sizes its buffer
        // and calls the lambda for the values.
        return array_text<float>(
            d.get_datavf(ref, nullptr, 0, 0), index,
            [&](float* o, int f, int m) { return d.get_datavf(ref, o, f, m); });
    case xplmType_IntArray:
        return array_text<int>(d.get_datavi(ref, nullptr, 0, 0), index,
                               [&](int* o, int f, int m) { return d.get_datavi(ref, o, f, m); });
    case xplmType_Data: {
        // A negative size must become 0 before the cast to size_t, which would turn it into a huge
        // length.
        const int size = std::max(0, d.get_datab(ref, nullptr, 0, 0));
        std::string bytes(static_cast<size_t>(size), '\0');
        const int n = std::clamp(d.get_datab(ref, bytes.data(), 0, size), 0, size);
        bytes.resize(static_cast<size_t>(n));
        // Byte data prints as text up to its first zero byte: "AB" followed by zeros gives "AB".
        // Without a zero byte, find returns npos and substr keeps everything. The index plays no
        // part here, nor for the scalars below.
        return bytes.substr(0, bytes.find('\0'));
    }
    case xplmType_Double:
        return number_text(d.get_datad(ref));
    case xplmType_Float:
        return number_text(d.get_dataf(ref));
    case xplmType_Int:
        return number_text(d.get_datai(ref));
    // The dataref exists but has none of the listed types: an empty text, distinct from the
    // nullopt of an unknown name.
    default:
        return std::string();
    }
}

// Writes like a plug-in would (read-only datarefs ignore it). False for an unusable value.
bool set_value(Host& host, XPLMDataRef ref, const std::string& value, std::optional<int> index) {
    Datarefs& d = host.datarefs();
    // For arrays and byte data the index is where writing starts: the value "1,2,3" with index 4
    // goes to elements 4, 5 and 6. Scalars do not use it.
    const int offset = index.value_or(0);
    const XPLMDataTypeID type = script_type(d.types(ref));
    if (type == xplmType_Data) {
        std::string bytes = value;
        // The terminator is written with the text, so that value_text stops there when the text is
        // shorter than the old one: "AB" over "WXYZ" writes three bytes and reads back as "AB",
        // not "ABYZ".
        bytes.push_back('\0');
        d.set_datab(ref, bytes.data(), offset, static_cast<int>(bytes.size()));
        return true;
    }
    std::vector<double> numbers;
    // All parts are parsed before the first write, so one bad number leaves the dataref as it was.
    for (std::string_view part : split(value, ',')) {
        auto v = parse_number(std::string(part));
        if (!v)
            return false;
        numbers.push_back(*v);
    }
    const int count = static_cast<int>(numbers.size());
    if (type == xplmType_FloatArray) {
        std::vector<float> v(numbers.begin(), numbers.end());
        d.set_datavf(ref, v.data(), offset, count);
    } else if (type == xplmType_IntArray) {
        std::vector<int> v;
        // The cast drops the fraction: 2.9 is written as 2 and -2.9 as -2.
        for (double n : numbers)
            v.push_back(static_cast<int>(n));
        d.set_datavi(ref, v.data(), offset, count);
    } else if (count != 1) {
        return false;
    } else if (type == xplmType_Double) {
        d.set_datad(ref, numbers[0]);
    } else if (type == xplmType_Float) {
        d.set_dataf(ref, static_cast<float>(numbers[0]));
    } else if (type == xplmType_Int) {
        d.set_datai(ref, static_cast<int>(numbers[0]));
    }
    return true;
}

// Equal as texts, or element by element as numbers within a small tolerance.
bool values_match(const std::string& expected, const std::string& actual) {
    if (expected == actual)
        return true;
    const std::vector<std::string_view> e = split(expected, ','), a = split(actual, ',');
    // The lengths must agree: "1,2" does not match "1,2,3" as a prefix.
    if (e.size() != a.size())
        return false;
    for (size_t i = 0; i < e.size(); ++i) {
        auto x = parse_number(std::string(e[i])), y = parse_number(std::string(a[i]));
        // The tolerance is relative to the expected value x, but never below 1e-4: an expected
        // 2000 allows a difference of 0.2, an expected 0 allows 0.0001. Parts that are not numbers
        // match only through the text comparison above.
        if (!x || !y || std::fabs(*x - *y) > 1e-4 * std::max(1.0, std::fabs(*x)))
            return false;
    }
    return true;
}

// Reads the index word at position `at`, if there is one. An empty result has two meanings, so
// callers must look at `ok`: true when the word is absent, false when it is malformed, negative or
// too large for an int.
std::optional<int> optional_index(const std::vector<std::string>& args, size_t at, bool& ok) {
    ok = true;
    if (args.size() <= at)
        return std::nullopt;
    auto v = parse_integer(args[at]);
    ok = v && *v >= 0 && *v <= INT32_MAX;
    return ok ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

// The host-side plug-in that script messages come from; a real file so that its path exists.
XPLMPluginID script_plugin(Host& host) {
    // The plug-in is made when the first message needs it. Both the search and add_fake get the
    // same path string, so later messages find that entry instead of adding another.
    const fs::path file = path_of_utf8(host.world().system_path()) / SCRIPT_PLUGIN_FILE;
    if (XPLMPluginID id = host.plugins().find_by_path(file.string()); id != XPLM_NO_PLUGIN_ID)
        return id;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // add_fake gets its path.
    std::ofstream(file) << "xphost script messages\n";
    return host.plugins().add_fake(
        {"xphost script", file.string(), "xphost.script", "Sends the script's messages"});
}

// Callers must have checked that args[0] exists. A null result has already been reported, so they
// just skip their action and return true; returning false would count a second failure for the
// line.
XPLMCommandRef command_or_fail(Host& host, const std::vector<std::string>& args,
                               ScriptContext& ctx) {
    XPLMCommandRef ref = host.commands().find(args[0]);
    if (!ref)
        ctx.fail("no command " + args[0]);
    return ref;
}

bool touch(const fs::path& file, ScriptContext& ctx) {
    // Same bytes written back in place (a mapped library must not change), then a new mtime.
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    // Opening with in and out neither creates nor truncates, so a missing file ends up here. The
    // result is true all the same, because the failure is already recorded.
    if (!stream) {
        ctx.fail("cannot open " + file.string());
        return true;
    }
    char first = 0;
    // Rewriting the first byte is enough. The seek takes the position back from 1 to 0, and a file
    // stream needs one between reading and writing. An empty file fails at get, which is no error:
    // it only receives the new time.
    if (stream.get(first) && !(stream.seekp(0) && stream.put(first) && stream.flush()))
        ctx.fail("cannot write " + file.string());
    // Closed before the time is set, so that no later write through this stream can change it
    // again.
    stream.close();
    std::error_code ignored;
    fs::last_write_time(file, fs::file_time_type::clock::now(), ignored);
    return true;
}

// Anonymous resident memory only: files a plug-in has mapped for reading come and go with its
// scans and are no leak.
long resident_anonymous_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("RssAnon:"))
            return std::strtol(line.c_str() + 8, nullptr, 10);
    // Reached when the status file cannot be read or has no such line.
    return -1;
}

// The count includes the descriptor that the directory iteration itself holds open. It is there on
// each call, so the difference between two calls still shows a leak. An error ends the loop with
// the count so far.
long open_descriptors() {
    std::error_code ec;
    long n = 0;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

// Fills the map it is given and must not call registry() or register_script_command: it runs while
// registry() initialises its static map, and entering that function again then is undefined.
void register_core_commands(std::map<std::string, ScriptCommand>& r) {
    using Args = const std::vector<std::string>&;
    r["frames"] = [](Host& host, Args a, ScriptContext&) {
        auto n = a.size() == 1 ? parse_integer(a[0]) : std::nullopt;
        if (!n || *n < 0 || *n > INT32_MAX)
            return false;
        host.run_frames(static_cast<int>(*n));
        return true;
    };
    r["quit"] = [](Host&, Args, ScriptContext& ctx) {
        ctx.request_quit();
        return true;
    };
    r["get"] = [](Host& host, Args a, ScriptContext& ctx) {
        // `ok` starts false and is set only by optional_index, so a line without enough words is
        // refused as well.
        bool ok = false;
        const auto index = a.empty() ? std::nullopt : optional_index(a, 1, ok);
        if (a.empty() || a.size() > 2 || !ok)
            return false;
        auto v = value_text(host, a[0], index);
        if (!v)
            ctx.fail("no dataref " + a[0]);
        else
            ctx.out() << a[0] << (index ? "[" + std::to_string(*index) + "]" : "") << " = " << *v
                      << '\n';
        return true;
    };
    r["set"] = [](Host& host, Args a, ScriptContext& ctx) {
        bool ok = false;
        const auto index = a.size() < 2 ? std::nullopt : optional_index(a, 2, ok);
        if (a.size() < 2 || a.size() > 3 || !ok)
            return false;
        XPLMDataRef ref = host.datarefs().find(a[0]);
        if (!ref) {
            ctx.fail("no dataref " + a[0]);
            return true;
        }
        // An unknown dataref was a failed expectation, reported above; a value that does not fit
        // the type is a usage error, which the runner reports from the false returned here.
        return set_value(host, ref, a[1], index);
    };
    r["expect-get"] = [](Host& host, Args a, ScriptContext& ctx) {
        bool ok = false;
        const auto index = a.size() < 2 ? std::nullopt : optional_index(a, 2, ok);
        if (a.size() < 2 || a.size() > 3 || !ok)
            return false;
        auto v = value_text(host, a[0], index);
        if (!v)
            ctx.fail("no dataref " + a[0]);
        else if (!values_match(a[1], *v))
            ctx.fail(a[0] + " is " + *v + ", expected " + a[1]);
        return true;
    };
    r["command-once"] = [](Host& host, Args a, ScriptContext& ctx) {
        if (a.size() != 1)
            return false;
        if (XPLMCommandRef ref = command_or_fail(host, a, ctx))
            host.commands().once(ref);
        return true;
    };
    // The command is not ended with this line: lines such as `frames` that come before
    // `command-end` run while it is held.
    r["command-begin"] = [](Host& host, Args a, ScriptContext& ctx) {
        if (a.size() != 1)
            return false;
        if (XPLMCommandRef ref = command_or_fail(host, a, ctx))
            host.commands().begin(ref);
        return true;
    };
    r["command-end"] = [](Host& host, Args a, ScriptContext& ctx) {
        if (a.size() != 1)
            return false;
        if (XPLMCommandRef ref = command_or_fail(host, a, ctx))
            host.commands().end(ref);
        return true;
    };
    // Whether a command is held down now, by anyone.
    r["expect-command"] = [](Host& host, Args a, ScriptContext& ctx) {
        if (a.size() != 2 || (a[1] != "held" && a[1] != "released"))
            return false;
        if (XPLMCommandRef ref = command_or_fail(host, a, ctx))
            if (host.commands().is_held(ref) != (a[1] == "held"))
                ctx.fail("command " + a[0] + " is not " + a[1]);
        return true;
    };
    r["send-message"] = [](Host& host, Args a, ScriptContext& ctx) {
        auto number = a.size() >= 2 ? parse_integer(a[1]) : std::nullopt;
        // The range joins signed and unsigned 32 bits, so a message number may be written either
        // way: -1 and 4294967295 both reach the plug-in as the int -1, through the two casts
        // below.
        if (!number || *number < INT32_MIN || *number > UINT32_MAX)
            return false;
        const XPLMPluginID to = host.plugins().find_by_signature(a[0]);
        if (to == XPLM_NO_PLUGIN_ID) {
            ctx.fail("no plug-in with signature " + a[0]);
            return true;
        }
        // The message parameter points into this local string, so it is valid only until the
        // command returns. Without further words it points to an empty text and is not null.
        std::string text = join(a, 2);
        host.plugins().send_message_from(script_plugin(host), to,
                                         static_cast<int>(static_cast<std::uint32_t>(*number)),
                                         text.data());
        return true;
    };
    r["search-message"] = [](Host& host, Args a, ScriptContext& ctx) {
        auto flags = a.empty() ? std::nullopt : parse_integer(a[0]);
        if (!flags || *flags < 0 || *flags > UINT32_MAX)
            return false;
        const XPLMPluginID to = host.plugins().find_by_signature(TWK_PLUGIN_SIGNATURE);
        if (to == XPLM_NO_PLUGIN_ID) {
            ctx.fail(std::string("no plug-in with signature ") + TWK_PLUGIN_SIGNATURE);
            return true;
        }
        std::vector<std::string> names;
        const std::string terms = join(a, 1);
        // The request holds pointers to `names` and `terms`, which must both stay alive and
        // unchanged until the send returns. The output below relies on the plug-in having answered
        // by then.
        TWKSearchRequest request{sizeof(TWKSearchRequest),
                                 static_cast<std::uint32_t>(*flags),
                                 &names,
                                 nullptr,
                                 terms.c_str(),
                                 0};
        // A plain function pointer cannot capture, so the list arrives through refcon. A null name
        // is kept as an empty text, since building a string from null is undefined.
        request.callback = [](void* refcon, const char* name) {
            static_cast<std::vector<std::string>*>(refcon)->emplace_back(name ? name : "");
        };
        host.plugins().send_message_from(script_plugin(host), to, TWK_MSG_SEARCH, &request);
        // The count is what the plug-in wrote into the request, while the names are what it passed
        // to the callback; printing both lets a test see them disagree.
        ctx.out() << "search results: " << request.result_count << '\n';
        for (const std::string& name : names)
            ctx.out() << "  " << name << '\n';
        return true;
    };
    r["reload-plugins"] = [](Host& host, Args a, ScriptContext&) {
        if (!a.empty())
            return false;
        host.plugins().reload_now();
        return true;
    };
    // Its words as a line of the output, written at once: a driver that reads them back knows
    // that the host has run every line before.
    r["echo"] = [](Host&, Args a, ScriptContext& ctx) {
        ctx.out() << join(a, 0) << std::endl;
        return true;
    };
    // The process's anonymous resident memory and open descriptors, for tests that look for
    // leaks.
    r["print-resources"] = [](Host&, Args a, ScriptContext& ctx) {
        if (!a.empty())
            return false;
        ctx.out() << "resources: anon_kb " << resident_anonymous_kb() << " fds "
                  << open_descriptors() << '\n';
        return true;
    };
    r["expect-log"] = [](Host& host, Args a, ScriptContext& ctx) {
        if (a.empty())
            return false;
        if (!host.log_contains(join(a, 0)))
            ctx.fail("no log line contains \"" + join(a, 0) + "\"");
        return true;
    };
    r["expect-no-log"] = [](Host& host, Args a, ScriptContext& ctx) {
        if (a.empty())
            return false;
        // Looks at the log only at this moment, so the line belongs after the ones that could
        // cause the entry.
        if (host.log_contains(join(a, 0)))
            ctx.fail("a log line contains \"" + join(a, 0) + "\"");
        return true;
    };
    r["load-aircraft"] = [](Host& host, Args a, ScriptContext&) {
        if (a.size() != 1)
            return false;
        host.world().set_users_aircraft(a[0]);
        return true;
    };
    r["touch-plugin"] = [](Host& host, Args a, ScriptContext& ctx) {
        if (a.size() != 1)
            return false;
        const fs::path file = path_of_utf8(a[0]);
        // A relative name is taken from the simulator's system path, not from the working
        // directory or the script's output folder.
        return touch(file.is_absolute() ? file : path_of_utf8(host.world().system_path()) / file,
                     ctx);
    };
}

std::map<std::string, ScriptCommand>& registry() {
    // Built on the first call, whoever makes it, so the core commands are in place before
    // register_script_command stores anything. A command registered under a core name therefore
    // replaces it, whatever the start-up order.
    static std::map<std::string, ScriptCommand> commands = [] {
        std::map<std::string, ScriptCommand> r;
        register_core_commands(r);
        return r;
    }();
    return commands;
}

} // namespace

fs::path ScriptContext::out_path(const std::string& name) const {
    const fs::path p = path_of_utf8(name);
    return p.is_absolute() ? p : out_dir_ / p;
}

// Only counts and prints; the script goes on with its next line. The line number is the one
// run_script set last.
void ScriptContext::fail(const std::string& message) {
    ++failures_;
    out_ << "FAILED (line " << line_number_ << "): " << message << '\n';
}

void register_script_command(std::string name, ScriptCommand command) {
    registry()[std::move(name)] = std::move(command);
}

std::vector<std::string> script_command_names() {
    std::vector<std::string> names;
    for (const auto& [name, command] : registry())
        names.push_back(name);
    return names;
}

// Walks the line once. `in_word` is kept apart from the text because a word may be empty: "" in
// quotes yields an empty argument, while blanks alone yield none.
std::vector<std::string> split_script_line(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    bool in_word = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Escapes work inside and outside quotes. A backslash before any other character stays as
        // it is, so C:\dir needs no doubling.
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            word += line[++i];
            in_word = true;
        } else if (c == '"') {
            // Quotes switch grouping on and off without ending the word: a"b c"d is the single
            // word ab cd.
            quoted = !quoted;
            in_word = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (in_word)
                out.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    // The end of the line closes the last word, even inside an open quote.
    if (in_word)
        out.push_back(std::move(word));
    return out;
}

bool run_script(Host& host, std::istream& script, ScriptContext& ctx) {
    std::string line;
    int number = 0;
    // The quit test comes first, so nothing more is read from the stream after `quit`; with a
    // pipe, another read could block.
    while (!ctx.quit_requested() && std::getline(script, line)) {
        // Counted before blank and comment lines are skipped, so the number in a failure message
        // is the line's place in the script.
        ctx.set_line_number(++number);
        std::vector<std::string> words = split_script_line(line);
        // Leading blanks are gone by now, so an indented # line is skipped too. A # in a later
        // word is ordinary text.
        if (words.empty() || words[0].starts_with('#'))
            continue;
        auto it = registry().find(words[0]);
        if (it == registry().end()) {
            ctx.fail("unknown command " + words[0]);
            continue;
        }
        const std::vector<std::string> args(words.begin() + 1, words.end());
        bool ok = false;
        // An exception from a command costs only its own line: it becomes one failure and the
        // script continues.
        try {
            ok = it->second(host, args, ctx);
        } catch (const std::exception& e) {
            ctx.fail(words[0] + ": " + e.what());
            continue;
        }
        if (!ok)
            ctx.fail("cannot use: " + line);
    }
    // The count belongs to the context, so failures from an earlier run with the same context also
    // make this false.
    return ctx.failures() == 0;
}

} // namespace xphost
