#pragma once
// What the installer can show: the one rule for every picture it carries
// (the window artwork, the logo, the start button's and the finish picture).
// The installer's libjpeg is built for baseline JPEGs only (tools/setup.sh):
// Huffman-coded, 8-bit, sequential, all components in one interleaved scan,
// grey (one component) or colour (three). The build machine's complete
// libjpeg reads the picture here, so the answer is what a decoder finds, not
// what a walk over the markers guesses.
#include <cstddef>
#include <string>

struct PictureSize {
    unsigned width = 0, height = 0;
};

// Empty when `jpeg` is a picture the installer's decoder shows (and *size
// then holds its size); otherwise why not, as a phrase that follows "the
// installer cannot show this picture: ", e.g. "it is a progressive JPEG, not
// a baseline one".
std::string pictureProblem(const unsigned char* jpeg, size_t length, PictureSize* size);

// Empty when `got` is `want`; otherwise the difference, naming the picture's
// role when there is one: "it is 221 x 80 pixels; the finish picture must be
// 220 x 80", or "it is 221 x 80 pixels, not 220 x 80" without a role.
std::string sizeProblem(PictureSize got, PictureSize want, const std::string& role);
