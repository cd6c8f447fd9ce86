#pragma once

#include "base/platform/dbcommon/CRC64.h"

#include <cstdint>
#include <string>

// One token of a file's stored data.
struct SArchiveToken
{
    std::uint32_t m_uiCode = 0;       // the token's code (TOK::FileToken)
    std::uint32_t m_uiSize = 0;       // the data size of a binary token; 0 for other tokens
    std::uint64_t m_ui64Position = 0; // the position in the unit right after the token
    CCRC64 m_Crc;                     // of a binary token's data; cleared for other tokens
    std::string m_Text;               // the token's value as text
};
