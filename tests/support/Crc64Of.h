#pragma once

#include "base/platform/dbcommon/CRC64.h"

#include <cstdint>
#include <vector>

// The CRC-64 of bytes, as the engine keeps it for a file's content.
inline CCRC64 Crc(const std::vector<std::uint8_t>& bytes)
{
    CCRC64 crc;
    return crc.calc(bytes.data(), bytes.size());
}
