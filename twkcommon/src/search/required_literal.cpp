// A conservative reading of a pattern: anything it is not sure of ends the run or gives up.
#include "twkcommon/src/search/required_literal.h"

#include <cstddef>
#include <optional>

namespace twk {

namespace {

bool ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Letter escapes that stand alone: a class, an assertion or one character, with nothing after
// them belonging to the escape. Every other letter or digit escape gives up.
bool lone_escape(char c) {
    constexpr std::string_view LONE = "dDwWsShHvVRXbBAZzGKntrfea";
    return LONE.find(c) != std::string_view::npos;
}

// The group openings whose contents can be stepped over; others (options, names, conditions,
// recursion, callouts) give up.
bool known_group(std::string_view rest) {
    for (std::string_view open : {"(?:", "(?=", "(?!", "(?<=", "(?<!", "(?>", "(?|"})
        if (rest.starts_with(open))
            return true;
    return !rest.starts_with("(?");
}

// Where the character class opening at i ends (past its ']'); none when unsure.
std::optional<std::size_t> class_end(std::string_view p, std::size_t i) {
    std::size_t j = i + 1;
    if (j < p.size() && p[j] == '^')
        ++j;
    // A ']' first is a member.
    if (j < p.size() && p[j] == ']')
        ++j;
    while (j < p.size()) {
        const char c = p[j];
        if (c == '\\') {
            // Quoting, its end (ignored, so a ']' after it may still be the first member) and a
            // control character that may be \c] take more than the escape's two bytes.
            if (j + 1 < p.size() &&
                std::string_view("QEc").find(p[j + 1]) != std::string_view::npos)
                return std::nullopt;
            j += 2;
        } else if (c == '[' && j + 1 < p.size() &&
                   std::string_view(":.=").find(p[j + 1]) != std::string_view::npos) {
            // Whether this opens a named class or is a member depends on what follows it.
            return std::nullopt;
        } else if (c == ']') {
            return j + 1;
        } else {
            ++j;
        }
    }
    return std::nullopt;
}

// Bytes of the UTF-8 sequence a lead byte starts; 0 when it is none.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

} // namespace

std::string required_literal(std::string_view p, bool case_sensitive) {
    if (p.find("(*") != std::string_view::npos || p.find("\\Q") != std::string_view::npos)
        return {};
    std::string best;
    std::string run;
    // Where the last character of the run starts; npos when the last thing read was no
    // character of the run (a quantifier then applies to something else).
    std::size_t last = std::string::npos;
    int depth = 0;
    const auto end_run = [&] {
        if (!run.empty() && run.size() >= best.size())
            best = run;
        run.clear();
        last = std::string::npos;
    };
    // A quantifier that allows none: the character before it is not required.
    const auto drop_last = [&] {
        if (last != std::string::npos)
            run.resize(last);
    };
    const auto add = [&](std::string_view character) {
        if (depth != 0)
            return;
        if (!case_sensitive && static_cast<unsigned char>(character[0]) >= 0x80) {
            end_run();
            return;
        }
        last = run.size();
        for (char c : character)
            run.push_back(case_sensitive ? c : ascii_lower(c));
    };
    const auto outside_run = [&] {
        if (depth == 0)
            end_run();
        last = std::string::npos;
    };
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        switch (c) {
        case '\\': {
            if (i + 1 >= p.size())
                return {};
            const char e = p[i + 1];
            if (static_cast<unsigned char>(e) >= 0x80)
                return {};
            if (ascii_alnum(e)) {
                if (!lone_escape(e))
                    return {};
                outside_run();
            } else {
                add(p.substr(i + 1, 1));
            }
            i += 2;
            break;
        }
        case '[': {
            const auto end = class_end(p, i);
            if (!end)
                return {};
            outside_run();
            i = *end;
            break;
        }
        case '(':
            if (!known_group(p.substr(i)))
                return {};
            outside_run();
            ++depth;
            ++i;
            break;
        case ')':
            if (--depth < 0)
                return {};
            last = std::string::npos;
            ++i;
            break;
        case '|':
            if (depth == 0)
                return {};
            ++i;
            break;
        case '?':
        case '*':
            if (depth == 0)
                drop_last();
            outside_run();
            ++i;
            break;
        case '{':
            // A quantifier or, when it is none, a literal brace: either way nothing up to its
            // end is taken as required.
            if (depth == 0)
                drop_last();
            outside_run();
            ++i;
            while (i < p.size() && (p[i] == ',' || p[i] == ' ' || (p[i] >= '0' && p[i] <= '9')))
                ++i;
            if (i < p.size() && p[i] == '}')
                ++i;
            break;
        case '+':
        case '^':
        case '$':
        case '.':
            outside_run();
            ++i;
            break;
        default: {
            const std::size_t n = sequence_length(static_cast<unsigned char>(c));
            if (n == 0 || i + n > p.size())
                return {};
            add(p.substr(i, n));
            i += n;
            break;
        }
        }
    }
    if (depth != 0)
        return {};
    end_run();
    return best;
}

} // namespace twk
