#pragma once

#include "base/platform/dbcommon/CRC64.h"

#include <cstdint>
#include <string>

// One token of a file's stored data.
struct SArchiveFileTokenEntry
{
    std::uint64_t m_ui64Position = 0;
    std::uint64_t m_aui64Data[2] = {0, 0}; // 16 bytes of the token, copied as two words
    CCRC64 m_Crc;
    std::string m_Text; // the token's value as text
};
