#pragma once
// How the product's files are compressed, and the compression of one file.
#include <string>

#include "tools/zippack/compressed_data.h"
#include "tools/zippack/product_folder.h"

enum class Method { Deflate, Lzma };

struct Compression {
    Method method = Method::Deflate;
    int level = 6;
};

// Deflate: zlib's levels, 1 fastest, 9 smallest; 6 is zlib's own default.
// LZMA: xz's presets 0 to 9 (9: a 64 MiB dictionary, which each file
// narrows to its own size). The installer decodes either.
constexpr int kDefaultDeflateLevel = 6;
constexpr int kDefaultLzmaLevel = 9;

// "deflate" or "lzma" into *method; false for any other name.
bool parseMethod(const std::string& name, Method* method);
// The default level of `method`, and whether `level` is one of its levels.
int defaultLevel(Method method);
bool levelFits(Method method, int level);
// "1 to 9" or "0 to 9", for messages.
const char* levelRange(Method method);

// Compresses the file of `e` into *out (whose spill folder is set) as one
// raw deflate stream, or as one LZMA item's data (header, properties and a
// stream without end marker: the archive records the size), or, when LZMA
// makes the file no smaller, as its own bytes (stored); fills its method,
// flags, CRC-32 and size. Answers an error (a short English phrase) or an
// empty string.
std::string compressFile(const Entry& e, const Compression& compression, CompressedData* out);
