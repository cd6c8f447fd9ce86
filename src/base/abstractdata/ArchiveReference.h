#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>
#include <vector>

// One reference entry of a file of an archive: the referenced object, and what the archive
// knows of it (its size is 0 when the archive does not hold it).
struct SArchiveReference
{
    CUUID m_Uuid;
    CCRC64 m_Crc;
    std::uint16_t m_usType = 0;
    std::vector<std::string> m_vecNames; // every path name of the referenced object
    std::int64_t m_i64Value = 0;
    CUUID m_SecondUuid;
    std::uint64_t m_ui64Size = 0;
};
