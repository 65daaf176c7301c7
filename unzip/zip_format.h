#pragma once
// The ZIP format's numbers that both the installer's reader and the build
// machine's archive builder (tools/zippack) use: record signatures and
// sizes, methods and flags. Constants only.
#include <cstdint>

// Record signatures.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralRecordSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;

// Fixed sizes of the records, before their names, extra fields and comments.
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralRecordSize = 46;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kZip64EndRecordSize = 56;
constexpr uint32_t kZip64LocatorSize = 20;

// Field offsets of the ZIP64 records that the reader takes.
constexpr uint32_t kZip64LocatorRecordAt = 8;   // the ZIP64 end record's offset (8 bytes)
constexpr uint32_t kZip64EndCountAt = 32;       // the entries in the directory (8 bytes)
constexpr uint32_t kZip64EndSizeAt = 40;        // the directory's size (8 bytes)
constexpr uint32_t kZip64EndOffsetAt = 48;      // the directory's offset (8 bytes)
// And of the classic end record.
constexpr uint32_t kEndSizeAt = 12;    // the directory's size (4 bytes)
constexpr uint32_t kEndOffsetAt = 16;  // the directory's offset (4 bytes)

// Field offsets of a local header, and of the local header's offset in a
// directory record.
constexpr uint32_t kLocalFlagsAt = 6;
constexpr uint32_t kLocalMethodAt = 8;
constexpr uint32_t kLocalCrcAt = 14;
constexpr uint32_t kLocalCompressedSizeAt = 18;
constexpr uint32_t kLocalSizeAt = 22;
constexpr uint32_t kLocalNameLengthAt = 26;
constexpr uint32_t kLocalExtraLengthAt = 28;
constexpr uint32_t kCentralLocalOffsetAt = 42;

// Compression methods.
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kMethodLzma = 14;  // see unzip/lzma_data.h

// General-purpose flags.
constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint16_t kFlagLzmaEndMarker = 1u << 1;   // the LZMA stream ends with an end marker
constexpr uint16_t kFlagDataDescriptor = 1u << 3;  // CRC-32 and sizes follow the data
constexpr uint16_t kFlagUtf8 = 1u << 11;           // the name (and comment) are UTF-8

// "Version needed to extract": 6.3 for LZMA, 2.0 for deflate, 1.0 for a
// stored folder.
constexpr uint16_t kVersionLzma = 63;
constexpr uint16_t kVersionDeflate = 20;
constexpr uint16_t kVersionStored = 10;

// An LZMA item's data starts with the LZMA SDK version that wrote it (major,
// minor) and the size of the properties that follow (5).
constexpr uint32_t kLzmaHeaderSize = 4;
constexpr uint32_t kLzmaPropertiesSize = 5;

// The largest offset or size a record holds without ZIP64.
constexpr uint64_t kClassicLimit = 0xFFFFFFFF;
