// The literal text every match of a regular expression holds, found from the pattern itself.
#pragma once

#include <string>
#include <string_view>

namespace twk {

// The longest run of plain characters that every match of the pattern contains, so that a name
// without it cannot match. Byte for byte when case_sensitive; otherwise only ASCII runs, in lower
// case, which tell about ASCII names alone (a caseless letter may match a non-ASCII one).
// Empty where the pattern holds constructs this reading does not follow: alternation at the top,
// inline options, verbs, quoting, back-references and the like.
std::string required_literal(std::string_view pattern, bool case_sensitive);

} // namespace twk
