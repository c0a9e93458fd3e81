// Texts cut to a width: what rows and details windows share, needing nothing but a font.
#pragma once

#include "kolv/src/text_measure.h"

#include <string>
#include <string_view>

namespace twk {

// The text, or its longest prefix (cut between UTF-8 characters) that fits max_width together
// with a trailing ellipsis. Only the first bytes of a huge text are ever measured.
std::string clip_to_width(std::string_view text, float max_width, const kolv::TextMeasure& font,
                          std::string_view ellipsis = "..");

} // namespace twk
