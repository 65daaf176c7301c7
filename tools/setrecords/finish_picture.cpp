/*
 * Checks a finish picture by walking its JPEG markers rather than decoding it.
 * finishPictureProblem steps from marker to marker after the start-of-image, skipping fill bytes
 * and markers without lengths. It checks any frame header for a baseline marker, 8-bit samples, 1
 * or 3 components and the finish picture's size, and stops at the first start-of-scan. It then
 * requires an end-of-image marker after that scan marker, searched from the file's end.
 */
#include "tools/setrecords/finish_picture.h"

namespace {

constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kBaseline = 0xC0;

// The frame markers C0-CF, except C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic conditioning).
bool isFrameMarker(unsigned char m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Markers without a length field: TEM and the restart markers.
bool standsAlone(unsigned char m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }

unsigned get16(const std::vector<unsigned char>& b, size_t at) { return b[at] << 8 | b[at + 1]; }

std::string describeFrame(unsigned char m) {
    switch (m) {
    case 0xC1: return "an extended sequential JPEG";
    case 0xC2: case 0xC6: case 0xCA: case 0xCE: return "a progressive JPEG";
    case 0xC3: case 0xC7: case 0xCB: case 0xCF: return "a lossless JPEG";
    default: return "an arithmetic-coded JPEG";
    }
}

}  // namespace

std::string finishPictureProblem(const std::vector<unsigned char>& b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != kStartOfImage) return "not a JPEG file";
    bool framed = false;
    size_t at = 2;
    for (;;) {
        if (at + 2 > b.size() || b[at] != 0xFF) return "a JPEG file with damaged headers";
        while (at + 2 <= b.size() && b[at + 1] == 0xFF) ++at;  // fill bytes
        unsigned char marker = b[at + 1];
        if (standsAlone(marker)) {
            at += 2;
            continue;
        }
        // The length field counts itself, so values under 2 mean damage, and the whole segment
        // must fit in the file.
        if (at + 4 > b.size() || get16(b, at + 2) < 2 || at + 2 + get16(b, at + 2) > b.size()) {
            return "a JPEG file cut short";
        }
        if (isFrameMarker(marker)) {
            if (marker != kBaseline) {
                return describeFrame(marker) + "; the installer shows baseline JPEGs only";
            }
            // Precision (1 byte), height (2), width (2) and components (1) follow the 2-byte
            // length, so a frame header needs a length of at least 8.
            if (get16(b, at + 2) < 8) return "a JPEG file with damaged headers";
            unsigned precision = b[at + 4], height = get16(b, at + 5), width = get16(b, at + 7);
            unsigned components = b[at + 9];
            if (precision != 8) return "a JPEG of " + std::to_string(precision) + "-bit samples; the installer shows 8-bit ones";
            if (components != 1 && components != 3) {
                return "a JPEG of " + std::to_string(components) +
                       " colour components; the installer shows grey (1) or colour (3) pictures";
            }
            if (width != kFinishPictureWidth || height != kFinishPictureHeight) {
                return std::to_string(width) + " x " + std::to_string(height) + " pixels; the finish picture must be " +
                       std::to_string(kFinishPictureWidth) + " x " + std::to_string(kFinishPictureHeight);
            }
            framed = true;
        }
        // A scan before any frame header breaks out with framed still false.
        if (marker == kStartOfScan) break;
        at += 2 + get16(b, at + 2);
    }
    if (!framed) return "a JPEG file without a frame header";
    // The search runs backward, so bytes after the end marker are allowed; a file ending FF D9 00
    // 00 matches at end = size - 2.
    for (size_t end = b.size(); end >= at + 2; --end) {
        if (b[end - 2] == 0xFF && b[end - 1] == kEndOfImage) return {};
    }
    return "a JPEG file cut short (no end marker)";
}
