/*
 * Compresses one product file into a CompressedData in one of three forms: a raw deflate stream,
 * an LZMA item's data (version bytes, properties, then a raw LZMA1 stream without end marker), or
 * its own bytes. readPieces is the one reader for every form: it reads the file in kPiece pieces,
 * keeps the running CRC-32 and size in *out, catches a file whose size differs from e.size, and
 * hands each piece to an encoder lambda. That lambda feeds the encoder and sends its output
 * through CompressedData::append. compressFile falls back from LZMA to stored by clearing *out and
 * reading the file again.
 */
#include "tools/zippack/compress_file.h"

#include <lzma.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "unzip/zip_format.h"

namespace {

constexpr int kMemLevel = 8;  // zlib's default
// 256 KiB, used both as the size of each piece read and of each encoder output chunk.
constexpr size_t kPiece = 1 << 18;
constexpr uint32_t kSmallestDictionary = 4096;  // the LZMA format's own least
// The LZMA SDK version named in an LZMA item's header, as others write it.
constexpr unsigned char kSdkMajor = 9, kSdkMinor = 20;

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The one thing both encoders share: the file read piece by piece, its
// CRC-32 and size summed, each piece handed to `code`, which answers an
// error or "". `last` is set for the final piece (possibly empty).
template <typename Code>
std::string readPieces(const Entry& e, CompressedData* out, Code code) {
    std::FILE* in = std::fopen(e.source.c_str(), "rb");
    if (!in) return errnoText("cannot be read");
    std::vector<unsigned char> piece(kPiece);
    std::string error;
    bool last = false;
    // Stops at the first error or after the piece read at end of file. For a file of exactly
    // 262144 bytes, the second fread returns 0 and sets EOF, so the encoder gets an empty last
    // piece and finishes its stream there.
    while (error.empty() && !last) {
        size_t n = std::fread(piece.data(), 1, piece.size(), in);
        // Counted before the checks below so that a file that grew past e.size is caught on the
        // piece that crosses it.
        out->size += n;
        if (std::ferror(in)) {
            error = errnoText("cannot be read");
        } else if (out->size > e.size) {
            error = "changed while being packed";
        } else {
            // Running CRC: each piece continues from out->crc, which starts at 0 and is reset to 0
            // by clear before a stored retry.
            out->crc = static_cast<uint32_t>(crc32(out->crc, piece.data(), static_cast<uInt>(n)));
            last = std::feof(in) != 0;
            error = code(piece.data(), n, last);
        }
    }
    std::fclose(in);
    // The loop only catches growth; a file that shrank is caught here, by comparing its final
    // size.
    if (error.empty() && out->size != e.size) error = "changed while being packed";
    return error;
}

std::string deflateFile(const Entry& e, int level, CompressedData* out) {
    z_stream z{};
    // Negative window bits give raw deflate with no zlib header or trailer, the form a zip entry
    // holds.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return "cannot be deflated";
    out->method = kMethodDeflated;
    std::vector<unsigned char> chunk(kPiece);
    std::string error = readPieces(e, out, [&](unsigned char* bytes, size_t n, bool last) {
        z.next_in = bytes;
        z.avail_in = static_cast<uInt>(n);
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        int result;
        // Drains the encoder while a chunk comes back full, since more output may be waiting, and
        // on the last piece until Z_STREAM_END, so that the whole stream is flushed.
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR) return std::string("cannot be deflated");
            if (!out->append(chunk.data(), chunk.size() - z.avail_out))
                return errnoText("cannot be held for the archive");
        } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
        return std::string();
    });
    // Read before deflateEnd; deflate sets data_type from the bytes it has seen.
    out->text = z.data_type == Z_TEXT;
    deflateEnd(&z);
    return error;
}

// The preset's dictionary, no larger than the file needs.
uint32_t dictionaryFor(uint32_t preset, uint64_t size) {
    // With a 64 MiB preset: a 1000-byte file gets 4096, a 100000-byte file gets 100000, and a 100
    // MiB file keeps the preset.
    return size < kSmallestDictionary ? kSmallestDictionary : size < preset ? static_cast<uint32_t>(size) : preset;
}

std::string lzmaFile(const Entry& e, int level, CompressedData* out) {
    lzma_options_lzma options;
    // lzma_lzma_preset answers true for a preset it does not support.
    if (lzma_lzma_preset(&options, static_cast<uint32_t>(level))) return "cannot be compressed with LZMA";
    options.dict_size = dictionaryFor(options.dict_size, e.size);
    options.ext_flags = 0;  // no end marker: the archive records the size
    // The file's 64-bit size, split into its low and high 32 bits.
    options.ext_size_low = static_cast<uint32_t>(e.size);
    options.ext_size_high = static_cast<uint32_t>(e.size >> 32);
    // LZMA_VLI_UNKNOWN ends the filter chain.
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // Two version bytes, then the properties' size as a two-byte little-endian count with a high
    // byte of 0; lzma_properties_encode fills the properties that follow.
    unsigned char header[kLzmaHeaderSize + kLzmaPropertiesSize] = {kSdkMajor, kSdkMinor, kLzmaPropertiesSize, 0};
    lzma_stream z = LZMA_STREAM_INIT;
    if (lzma_properties_encode(filters, header + kLzmaHeaderSize) != LZMA_OK ||
        lzma_raw_encoder(&z, filters) != LZMA_OK) {
        // Frees whatever lzma_raw_encoder may have set up before failing.
        lzma_end(&z);
        return "cannot be compressed with LZMA";
    }
    out->method = kMethodLzma;
    std::vector<unsigned char> chunk(kPiece);
    std::string error;
    // The header goes in before any compressed byte, and compressedSize counts it in the
    // comparison in compressFile.
    if (!out->append(header, sizeof header)) error = errnoText("cannot be held for the archive");
    if (error.empty()) {
        error = readPieces(e, out, [&](unsigned char* bytes, size_t n, bool last) {
            z.next_in = bytes;
            z.avail_in = n;
            const lzma_action action = last ? LZMA_FINISH : LZMA_RUN;
            lzma_ret result;
            do {
                z.next_out = chunk.data();
                z.avail_out = chunk.size();
                result = lzma_code(&z, action);
                if (result != LZMA_OK && result != LZMA_STREAM_END)
                    return std::string(result == LZMA_MEM_ERROR ? "cannot be compressed: out of memory"
                                                                : "cannot be compressed with LZMA");
                if (!out->append(chunk.data(), chunk.size() - z.avail_out))
                    return errnoText("cannot be held for the archive");
            } while (z.avail_out == 0 || (last && result != LZMA_STREAM_END));
            return std::string();
        });
    }
    // Reached on every path once the encoder was made, so its memory is freed even after an error.
    lzma_end(&z);
    return error;
}

// The file's bytes as they are (stored).
std::string storeFile(const Entry& e, CompressedData* out) {
    out->method = kMethodStored;
    return readPieces(e, out, [&](unsigned char* bytes, size_t n, bool) {
        return out->append(bytes, n) ? std::string() : errnoText("cannot be held for the archive");
    });
}

}  // namespace

bool parseMethod(const std::string& name, Method* method) {
    // On an unknown name *method is left as it was.
    if (name == "deflate") *method = Method::Deflate;
    else if (name == "lzma") *method = Method::Lzma;
    else return false;
    return true;
}

int defaultLevel(Method method) { return method == Method::Lzma ? kDefaultLzmaLevel : kDefaultDeflateLevel; }

// 0 to 9 for LZMA and 1 to 9 for deflate, the same ranges levelRange names.
bool levelFits(Method method, int level) { return level >= (method == Method::Lzma ? 0 : 1) && level <= 9; }

const char* levelRange(Method method) { return method == Method::Lzma ? "0 to 9" : "1 to 9"; }

std::string compressFile(const Entry& e, const Compression& compression, CompressedData* out) {
    // Deflate output is kept whatever its size; only LZMA falls back to stored.
    if (compression.method == Method::Deflate) return deflateFile(e, compression.level, out);
    std::string error = lzmaFile(e, compression.level, out);
    // LZMA is kept only when strictly smaller: a 100-byte file whose item comes to 113 bytes,
    // header included, or to exactly 100, is stored instead.
    if (!error.empty() || out->compressedSize() < out->size) return error;
    // LZMA did not make it smaller: the file goes in stored, so that the
    // installer copies it instead of decoding it.
    out->clear();
    // After clear, the method, CRC, size and bytes start over, so storeFile reads the file again
    // from its first byte.
    return storeFile(e, out);
}
