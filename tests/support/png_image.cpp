// The one place the tests compile the image reader.
#include "tests/support/png_image.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace twk_test {

// Decodes an image file into its size and four bytes a pixel, whatever channels the file has. A
// failed load gives a default PngImage, empty and 0 by 0.
PngImage read_png(const std::filesystem::path& file) {
    PngImage image;
    int channels = 0;
    stbi_uc* data = stbi_load(file.c_str(), &image.width, &image.height, &channels, 4);
    if (data == nullptr)
        return {};
    // The cast widens the product before a large picture could overflow int.
    image.rgba.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 4);
    stbi_image_free(data);
    return image;
}

} // namespace twk_test
