// A packed installer with its publisher's own look, as a user sees it: the
// window's title (the task bar's and Alt+Tab's), the logo stretched to its
// box and the start button's normal and hot pictures, on screen. The
// installer is tools/pack.sh's branded.exe (tests/pack); INSTALLER_TITLE,
// LOGO_PICTURE, START_PICTURE and START_HOT_PICTURE name what it was packed
// with.
#include "tests/e2e/installer_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_files.h"
#include "ui/jpeg_decode.h"

namespace {

// A picture file decoded as the installer decodes it (B, G, R, unused).
class PictureFile {
public:
    explicit PictureFile(const wchar_t* variable) {
        const std::string jpeg = readFileBytes(environment(variable));
        ok_ = decodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), &image_);
    }
    ~PictureFile() {
        if (ok_) freeDecodedImage(&image_);
    }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;
    bool ok() const { return ok_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }
    COLORREF at(int x, int y) const {
        const uint8_t* p = image_.pixels + (y * image_.width + x) * 4;
        return RGB(p[2], p[1], p[0]);
    }

private:
    DecodedImage image_ = {};
    bool ok_ = false;
};

bool closeTo(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The share of a grid of points of the start button that show `picture`
// (drawn there pixel for pixel).
double startButtonShows(const InstallerSession& s, const PictureFile& picture) {
    int matching = 0, samples = 0;
    for (int y = 4; y < 80; y += 9) {
        for (int x = 4; x < 220; x += 13) {
            const POINT p = s.at(kStartButton, x, y);
            ++samples;
            matching += closeTo(screenPixel(p.x, p.y), picture.at(x, y), 8);
        }
    }
    return static_cast<double>(matching) / samples;
}

TEST(BrandedWindow, ShowsThePublishersTitleLogoAndStartPictures) {
    const std::wstring title = environment(L"INSTALLER_TITLE");
    ASSERT_FALSE(title.empty());
    PictureFile logo(L"LOGO_PICTURE"), start(L"START_PICTURE"), startHot(L"START_HOT_PICTURE");
    ASSERT_TRUE(logo.ok() && start.ok() && startHot.ok());

    InstallerSession s;
    ASSERT_TRUE(s.ok()) << "no window titled " << utf8(title);
    EXPECT_EQ(windowText(s.window()), title);
    moveMouse(s.windowRect().right + 40, s.windowRect().bottom + 40);  // away from the button
    s.screenshot(L"branded-first-screen");

    // The logo, stretched to its box: its four flat quarters, sampled away
    // from the lines where they meet (which a stretch blurs).
    int matching = 0, samples = 0;
    for (int y = 12; y < kLogoBox.height; y += 24) {
        for (int x = 12; x < kLogoBox.width; x += 24) {
            const int sx = x * logo.width() / kLogoBox.width, sy = y * logo.height() / kLogoBox.height;
            if (std::abs(sx - logo.width() / 2) < 8 || std::abs(sy - logo.height() / 2) < 8) continue;
            const POINT p = s.at(kLogoBox, x, y);
            ++samples;
            matching += closeTo(screenPixel(p.x, p.y), logo.at(sx, sy), 12);
        }
    }
    EXPECT_GE(samples, 40);
    EXPECT_GE(matching, samples * 9 / 10) << "the logo box does not show the packed logo";

    EXPECT_GE(startButtonShows(s, start), 0.9) << "the start button does not show the packed start picture";
    // Under the pointer the button shows the hot picture.
    const POINT onButton = s.centre(kStartButton);
    moveMouse(onButton.x, onButton.y);
    EXPECT_TRUE(waitUntil([&] { return startButtonShows(s, startHot) >= 0.9; }, 10000))
        << "the start button does not show the packed hot picture under the pointer";
    s.screenshot(L"branded-start-hot");

    // Closed with "×": the installer ends with exit code 0.
    s.click(kCloseLabel);
    DWORD code = 99;
    EXPECT_TRUE(s.waitExit(30000, &code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
