#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>
#include <vector>

// One reference of a file of an archive to another object.
struct SArchiveFileRefEntry
{
    CUUID m_Uuid;
    CCRC64 m_Crc;
    std::uint64_t m_ui64Type = 0;
    std::vector<std::wstring> m_vecNames;
    std::uint64_t m_ui64Value = 0;
    CUUID m_SecondUuid;
};
