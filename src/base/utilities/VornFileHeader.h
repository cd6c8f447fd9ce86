#pragma once

// The header test of 2.x files: from the first 36 bytes of a file alone, whether it is a
// 2.x file of one of eight known types, and of which. The full layout and the compact
// layout are accepted, each in either byte order; a recognised header is handed back in
// the full layout.

#include <cstddef>
#include <cstdint>

#include "base/utilities/VornKindTable.h"

// The header test knows the first eight rows of the kind table.
inline constexpr int kVornHeaderTestTypeCount = 8;

struct VornFileHeader
{
    static constexpr size_t kHeaderSize = 36;
    static constexpr int32_t kNoType = 255;

    // Header bytes 0-35 in file order; tag is bytes 0-3 taken least significant byte first.
    uint32_t tag = 0;
    char typeName[28] = {};
    uint8_t byteOrder = 0;
    uint8_t compressionFlag = 0;
    uint8_t reserved[2] = {};

    // The recognised row, 0 to 7; kNoType when none.
    int32_t typeIndex = kNoType;
    // The full layout's compressionFlag once recognised; 0 after a compact header.
    uint8_t compressed = 0;

    // Opens the file without blocking (only a regular file is read), reads up to 36 bytes
    // once, closes it and identifies the header. True when a row was recognised. Never
    // shows, logs or throws. Call once on a fresh record.
    bool ReadAndIdentify(const wchar_t* path);

    // Identifies header bytes already read: count is how many of the 36 the read gave (the
    // rest are taken as zero). The same decision as ReadAndIdentify after its read.
    bool Identify(const unsigned char* bytes, size_t count);

    // The header bytes as they stand, in file order.
    void GetBytes(unsigned char (&bytes)[kHeaderSize]) const;

private:
    void SetBytes(const unsigned char (&bytes)[kHeaderSize]);
    void ZeroHeader();
};
