// check_picture: whether the installer can show a picture (picture_rule.h).
//
//   check_picture FILE [WIDTHxHEIGHT [ROLE]]
//
// Exits 0 when FILE is a JPEG the installer's decoder shows (of that size,
// when given); otherwise prints "FILE: the installer cannot show this
// picture: WHY" on stderr and exits 1 (2 for a wrong command line). ROLE
// names the picture in a size refusal ("the finish picture must be ...").
// tools/check_jpeg.py and the CMake build run it; tools/setrecords links the
// same rule.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/picture/picture_rule.h"

int main(int argc, char** argv) {
    PictureSize want;
    char end = 0;
    if (argc < 2 || argc > 4 ||
        (argc >= 3 && std::sscanf(argv[2], "%ux%u%c", &want.width, &want.height, &end) != 2)) {
        std::fprintf(stderr, "usage: check_picture FILE [WIDTHxHEIGHT [ROLE]]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    PictureSize size;
    std::string problem = pictureProblem(jpeg.data(), jpeg.size(), &size);
    if (problem.empty() && argc >= 3) problem = sizeProblem(size, want, argc == 4 ? argv[3] : "");
    if (problem.empty()) return 0;
    std::fprintf(stderr, "%s: the installer cannot show this picture: %s\n", argv[1], problem.c_str());
    return 1;
}
