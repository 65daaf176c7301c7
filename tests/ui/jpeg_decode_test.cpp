// The installer's JPEG decoder (libjpeg built for baseline files only) against
// reference pixels from the build machine's complete libjpeg-turbo (djpeg),
// and the files it is not built for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "tests/support/test_files.h"
#include "ui/jpeg_decode.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path) {
    std::string data;
    readWholeFile(path, &data);
    return Bytes(data.begin(), data.end());
}

// A binary PPM as djpeg writes it: "P6", width, height, 255, then R, G, B
// per pixel, top row first.
struct Ppm {
    int width = 0;
    int height = 0;
    Bytes rgb;
};

bool parsePpm(const Bytes& file, Ppm* out) {
    int maxValue = 0, consumed = 0;
    std::string head(file.begin(), file.begin() + std::min<size_t>(file.size(), 64));
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &out->width, &out->height, &maxValue, &consumed) != 3 ||
        maxValue != 255)
        return false;
    size_t start = static_cast<size_t>(consumed) + 1;  // one whitespace byte ends the header
    size_t size = static_cast<size_t>(out->width) * out->height * 3;
    if (file.size() != start + size) return false;
    out->rgb.assign(file.begin() + start, file.end());
    return true;
}

TEST(JpegDecode, PicturesDecodeToTheReferencePixels) {
    const struct {
        const char* name;
        const ByteSetRecord* record;
    } pictures[] = {
        {"logo", &logoPicture},
        {"start", &startPicture},
        {"start_hot", &startHotPicture},
        {"finish", &finishPicture},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        Ppm reference;
        ASSERT_TRUE(parsePpm(readFile(std::string(FIXTURES) + "/" + p.name + ".ppm"), &reference));
        DecodedImage image;
        ASSERT_TRUE(decodeJpeg(p.record->data, static_cast<size_t>(p.record->length), &image));
        EXPECT_EQ(image.width, reference.width);
        EXPECT_EQ(image.height, reference.height);
        if (image.width == reference.width && image.height == reference.height) {
            // Pixels are B, G, R and an unused byte.
            int differing = 0, first = -1;
            for (int i = 0; i < image.width * image.height; ++i) {
                const uint8_t* bgr = image.pixels + 4 * i;
                const uint8_t* rgb = reference.rgb.data() + 3 * i;
                if (bgr[0] != rgb[2] || bgr[1] != rgb[1] || bgr[2] != rgb[0]) {
                    if (first < 0) first = i;
                    ++differing;
                }
            }
            EXPECT_EQ(differing, 0) << "first at x " << first % image.width << ", y " << first / image.width;
        }
        freeDecodedImage(&image);
    }
}

TEST(JpegDecode, FilesOtherThanOneScanBaselineDoNotDecode) {
    // The start picture, losslessly rewritten by jpegtran.
    for (const char* name : {"start_progressive", "start_separate_scans", "start_arithmetic"}) {
        SCOPED_TRACE(name);
        Bytes file = readFile(std::string(FIXTURES) + "/" + name + ".jpg");
        ASSERT_GT(file.size(), 1000u);
        DecodedImage image;
        image.width = 7;
        EXPECT_FALSE(decodeJpeg(file.data(), file.size(), &image));
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
    }
}

TEST(JpegDecode, DataCutShortStillDecodes) {
    // libjpeg pads a scan that ends early and only warns: the picture
    // decodes, with the missing rows grey. The warning must not stop it.
    Bytes file(startPicture.data, startPicture.data + startPicture.length / 2);
    DecodedImage image;
    ASSERT_TRUE(decodeJpeg(file.data(), file.size(), &image));
    EXPECT_EQ(image.width, 220);
    EXPECT_EQ(image.height, 80);
    const uint8_t* last = image.pixels + 4 * (220 * 80 - 1);
    EXPECT_EQ(last[0], 128);
    EXPECT_EQ(last[1], 128);
    EXPECT_EQ(last[2], 128);
    freeDecodedImage(&image);
}

}  // namespace
