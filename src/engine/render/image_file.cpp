/*
 * Converts between PNG files and RGBA8 pixels through stb_image and stb_image_write. Reading goes
 * from the file's bytes to a check of the header and then to decoding; each failure is logged and
 * ends in an empty image. The stb implementations are compiled here, so defining their macros in
 * another source file would give duplicate symbols at link time.
 */
#include "engine/render/image_file.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/file_io.hpp"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wduplicated-branches"
#pragma GCC diagnostic ignored "-Wconversion"
#elif defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_SIMD
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#elif defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace engine {

bool writePng(const std::filesystem::path& file, const ImagePixels& image) {
    // A 2 x 2 image needs 16 bytes. The cast comes first so that the product is computed in
    // std::size_t and not in int.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        Log::error("cannot write an empty image to " + file.string());
        return false;
    }
    // The last argument is the row stride in bytes, four per pixel with no padding between rows.
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        Log::error("cannot write " + file.string());
        return false;
    }
    return true;
}

ImagePixels readImage(const std::filesystem::path& file) {
    ImagePixels image;
    const Result<std::string> bytes = readFile(file, MAX_IMAGE_FILE_BYTES);
    if (!bytes) {
        Log::error("cannot read the image: " + bytes.error());
        return image;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes->data());
    // The limit given to readFile is 67108864 bytes, so the length fits the int that stb expects.
    const int length = static_cast<int>(bytes->size());
    // The header's size is checked before decoding, so a small file cannot ask for a huge image.
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width < 1 ||
        height < 1 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) {
        Log::error("cannot read the image " + file.string() + ": not a PNG of at most " +
                   std::to_string(MAX_IMAGE_SIDE) + " pixels a side");
        return image;
    }
    // The final 4 makes stb deliver RGBA whatever the file holds, with opaque alpha where it has
    // none; channels receives the file's own count and is not used for the size.
    unsigned char* pixels =
        stbi_load_from_memory(data, length, &image.width, &image.height, &channels, 4);
    // A good header can still be followed by damaged data. The size is zeroed so that it agrees
    // with the empty pixel list.
    if (!pixels) {
        Log::error("cannot read the image " + file.string() + ": " + stbi_failure_reason());
        image.width = image.height = 0;
        return image;
    }
    // stb owns the decoded buffer, so the pixels are copied out before it is freed.
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace engine
