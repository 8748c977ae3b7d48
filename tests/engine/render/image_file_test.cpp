/*
 * Checks that an image survives being written as a PNG and read back, and that unreadable input
 * yields an empty image with a logged error. The fixture gives each test a scratch folder and
 * removes it afterwards. The bad-input test fills that folder from a table, then reads each entry
 * under its own log capture.
 */
#include "engine/render/image_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

class ImageFileTest : public ::testing::Test {
  protected:
    ImageFileTest() { fs::create_directories(folder); }
    ~ImageFileTest() override { fs::remove_all(folder); }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path file = folder / name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    const fs::path folder = fs::path(::testing::TempDir()) / "arena-image-files";
};

TEST_F(ImageFileTest, APngWrittenReadsBackPixelForPixel) {
    ImagePixels image;
    image.width = 3;
    image.height = 2;
    for (int i = 0; i < 6; ++i) {
        // Values run from 0 to 200 and fit a byte. Pixel 0 is 0, 255, 7, 0, so colour under zero
        // alpha must survive too.
        const auto v = static_cast<std::uint8_t>(i * 40);
        image.rgba.insert(image.rgba.end(), {v, static_cast<std::uint8_t>(255 - v), 7, v});
    }
    ASSERT_TRUE(writePng(folder / "small.png", image));
    const ImagePixels read = readImage(folder / "small.png");
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.rgba, image.rgba);
}

// A PNG's signature and header chunk for a picture of the given size, with nothing after it.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    // PNG stores integers with the highest byte first: 16 becomes 0, 0, 0, 16.
    const auto be = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // Explicit lengths keep the zero bytes, at which a plain literal would end. The 13 counts the
    // header's data: two 4-byte sizes and 5 more bytes.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + "IHDR" + be(width) + be(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + be(0);
}

TEST_F(ImageFileTest, BadFilesGiveAnEmptyImageAndOneError) {
    struct Case {
        const char* what;
        fs::path file;
        const char* reason;
    };
    fs::create_directories(folder / "a folder.png");
    const Case cases[] = {
        {"missing", folder / "missing.png", "cannot read the image"},
        {"a folder", folder / "a folder.png", "cannot read the image"},
        {"not an image", write("text.png", "just some text"), "not a PNG"},
        {"empty", write("empty.png", ""), "not a PNG"},
        {"only a header", write("header.png", pngHeader(16, 16)), "cannot read the image"},
        // Refused from its header, before anything the size of the picture is made.
        {"too large a picture", write("huge.png", pngHeader(100000, 100000)),
         "at most 8192 pixels a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so an earlier case's error cannot satisfy the checks below.
        ScopedLogCapture capture;
        const ImagePixels image = readImage(c.file);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_TRUE(image.rgba.empty());
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, c.file.filename().string()));
        EXPECT_TRUE(capture.sink().contains(LogSeverity::Error, c.reason));
    }
}

}  // namespace
}  // namespace engine::testing
