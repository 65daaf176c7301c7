#include "unzip/lzma_data.h"

#include <cstdlib>

#include "LzmaDec.h"
#include "unzip/zip_format.h"
#include "zlib.h"

namespace {

static_assert(kLzmaPropertiesSize == LZMA_PROPS_SIZE, "the SDK's properties are the ZIP item's");
constexpr uint32_t kHeaderSize = kLzmaHeaderSize;
constexpr uint32_t kInputSize = 1u << 16;  // compressed bytes read at once

void* allocate(void*, size_t size) { return std::malloc(size); }
void release(void*, void* address) { std::free(address); }
ISzAlloc g_alloc = {allocate, release};

// The decoder, its dictionary and the input buffer, released together.
struct Decoder {
    CLzmaDec state;
    Byte* input = nullptr;
    Decoder() { LzmaDec_Construct(&state); }
    ~Decoder() {
        LzmaDec_FreeProbs(&state, &g_alloc);
        std::free(state.dic);
        std::free(input);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

// Reads exactly `size` bytes, or answers false.
bool readAll(const LzmaSource& source, void* buffer, uint32_t size) {
    return source.read(source.opaque, buffer, size) == size;
}

}  // namespace

bool decodeLzmaData(const LzmaSource& source, uint64_t compressedSize, uint64_t size,
                    const LzmaSink& sink, uint32_t* crc) {
    *crc = 0;
    Byte header[kHeaderSize + LZMA_PROPS_SIZE];
    if (compressedSize < sizeof header || !readAll(source, header, sizeof header)) return false;
    if ((header[2] | header[3] << 8) != LZMA_PROPS_SIZE) return false;
    uint64_t left = compressedSize - sizeof header;  // compressed bytes not yet read

    Decoder decoder;
    CLzmaDec& d = decoder.state;
    if (LzmaDec_AllocateProbs(&d, header + kHeaderSize, LZMA_PROPS_SIZE, &g_alloc) != SZ_OK)
        return false;
    // The stream never refers further back than its own start, so a file
    // smaller than the dictionary needs no more than its own size.
    uint64_t dictionary = d.prop.dicSize < size ? d.prop.dicSize : size;
    if (dictionary == 0) dictionary = 1;
    if (dictionary > kLzmaMaxDictionary) return false;
    d.dicBufSize = static_cast<SizeT>(dictionary);
    d.dic = static_cast<Byte*>(std::malloc(d.dicBufSize));
    decoder.input = static_cast<Byte*>(std::malloc(kInputSize));
    if (!d.dic || !decoder.input) return false;
    LzmaDec_Init(&d);

    uint64_t written = 0;
    uint32_t inputLength = 0, inputUsed = 0;
    uLong sum = crc32(0, nullptr, 0);
    for (;;) {
        if (inputUsed == inputLength && left > 0) {
            inputLength = left < kInputSize ? static_cast<uint32_t>(left) : kInputSize;
            if (!readAll(source, decoder.input, inputLength)) return false;
            left -= inputLength;
            inputUsed = 0;
        }
        if (d.dicPos == d.dicBufSize) d.dicPos = 0;
        // Up to the item's size, where the stream must end (with or
        // without its end marker); before it, up to the dictionary's end.
        const SizeT start = d.dicPos;
        const uint64_t toEnd = size - written;
        const bool last = toEnd <= d.dicBufSize - start;
        const SizeT limit = last ? start + static_cast<SizeT>(toEnd) : d.dicBufSize;
        SizeT taken = inputLength - inputUsed;
        ELzmaStatus status;
        if (LzmaDec_DecodeToDic(&d, limit, decoder.input + inputUsed, &taken,
                                last ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status) != SZ_OK)
            return false;
        inputUsed += static_cast<uint32_t>(taken);
        const SizeT produced = d.dicPos - start;
        if (produced > 0) {
            sum = crc32(sum, d.dic + start, static_cast<uInt>(produced));
            if (!sink.write(sink.opaque, d.dic + start, static_cast<uint32_t>(produced))) return false;
            written += produced;
        }
        if (status == LZMA_STATUS_FINISHED_WITH_MARK ||
            (last && status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK)) {
            *crc = static_cast<uint32_t>(sum);
            return written == size;
        }
        // Nothing more to come: the stream ends before its size or marker.
        if (taken == 0 && produced == 0 && inputUsed == inputLength && left == 0) return false;
    }
}
