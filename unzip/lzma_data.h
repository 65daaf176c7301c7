#pragma once
// The data of a ZIP item compressed with LZMA (method 14), decoded with the
// LZMA SDK's decoder. The item's data is a 4-byte header (the SDK version
// that wrote it, 2 bytes, then the size of the properties, 2 bytes), the
// 5 properties bytes (lc, lp and pb in one byte, then the dictionary size),
// then the raw LZMA stream. General-purpose bit 1 says the stream ends with
// an end marker; either way it must end exactly at the item's size, which
// the decoder checks. No window code and no file calls: bytes come from a
// source and go to a sink, so the same code runs on Windows and natively.
#include <cstdint>

// Answers how many bytes it put into `buffer`: `size` unless the data ends
// or cannot be read.
struct LzmaSource {
    void* opaque;
    uint32_t (*read)(void* opaque, void* buffer, uint32_t size);
};

// Answers false when the bytes cannot be written.
struct LzmaSink {
    void* opaque;
    bool (*write)(void* opaque, const void* bytes, uint32_t size);
};

// The dictionary is allocated at the smaller of the properties' dictionary
// size and the item's size; a larger one than this is refused.
constexpr uint32_t kLzmaMaxDictionary = 64u << 20;

// Decodes the item's `compressedSize` bytes from `source` into `sink`, which
// receives exactly `size` bytes when all goes well, and sums their CRC-32
// into *crc (the caller compares it). False when the data is damaged (a bad
// header or properties, a stream that ends early, runs past the item's size
// or past its compressed bytes), the dictionary is too large or cannot be
// allocated, or a write fails; the sink may then have received part of it.
bool decodeLzmaData(const LzmaSource& source, uint64_t compressedSize, uint64_t size,
                    const LzmaSink& sink, uint32_t* crc);
