#pragma once
// The finish picture a packager may give: the start button shows it once the
// installation is complete, decoded by the installer's baseline-only JPEG
// decoder into the button's 220 x 80 pixels.
#include <string>
#include <vector>

constexpr int kFinishPictureWidth = 220;
constexpr int kFinishPictureHeight = 80;

// What keeps `jpeg` from serving as the finish picture (an English phrase),
// or an empty text: it must be a baseline JPEG (sequential, Huffman-coded,
// 8-bit samples) in grey or colour (one or three components), 220 x 80
// pixels, complete up to its end marker.
std::string finishPictureProblem(const std::vector<unsigned char>& jpeg);
