// Reading screenshots back for pixel checks.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace twk_test {

using Rgba = std::array<std::uint8_t, 4>;

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return rgba.empty(); }
    // Row 0 is the top of the picture.
    Rgba at(int x, int y_from_top) const {
        const std::size_t i = (static_cast<std::size_t>(y_from_top) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    // A desktop point: y grows upward from the bottom row.
    Rgba at_desktop(int x, int y) const { return at(x, height - 1 - y); }
};

// Empty when the file cannot be read as an image.
PngImage read_png(const std::filesystem::path& file);

} // namespace twk_test
