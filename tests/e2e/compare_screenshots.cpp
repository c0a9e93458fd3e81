// Compares the screenshots two runs of the same end-to-end tests kept (TWK_SCREENSHOT_DIR): the
// Linux host's and the Windows host's under Wine. Each named screenshot must be in both, of the
// same size, and at most the given share of its pixels may differ by more than the given channel
// step (blending rounds differently in the two drivers).
// Usage: twk_compare_screenshots DIR_A DIR_B MAX_DIFFERING_PER_MILLE CHANNEL_STEP NAME...
#include "tests/support/png_image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fputs(
            "usage: twk_compare_screenshots DIR_A DIR_B MAX_PER_MILLE CHANNEL_STEP NAME...\n",
            stderr);
        return 2;
    }
    const fs::path a_dir = argv[1], b_dir = argv[2];
    const double max_share = std::atof(argv[3]) / 1000.0;
    const int step = std::atoi(argv[4]);
    bool ok = true;
    for (int arg = 5; arg < argc; ++arg) {
        const std::string name = argv[arg];
        const twk_test::PngImage a = twk_test::read_png(a_dir / name);
        const twk_test::PngImage b = twk_test::read_png(b_dir / name);
        if (a.empty() || b.empty() || a.width != b.width || a.height != b.height) {
            std::printf("%s: %dx%d and %dx%d\n", name.c_str(), a.width, a.height, b.width,
                        b.height);
            ok = false;
            continue;
        }
        long differing = 0;
        int largest = 0;
        for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
            int pixel = 0;
            for (std::size_t c = 0; c < 3; ++c)
                pixel = std::max(pixel, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
            largest = std::max(largest, pixel);
            differing += pixel > step;
        }
        const double share = double(differing) / (double(a.width) * a.height);
        const bool fits = share <= max_share;
        std::printf("%s %s: %ld of %d pixels differ by more than %d (largest %d)\n",
                    fits ? "  " : "!!", name.c_str(), differing, a.width * a.height, step, largest);
        ok = ok && fits;
    }
    return ok ? 0 : 1;
}
