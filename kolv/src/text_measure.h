// What text layout needs of a font: the width of a string in pixels.
#pragma once

#include <string_view>

namespace kolv {

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual float measure_string(std::string_view text) const = 0;
};

} // namespace kolv
