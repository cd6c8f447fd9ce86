#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

// One object a file of an archive links to.
struct SArchiveFileLinkEntry
{
    CUUID m_Uuid;
    std::uint16_t m_usTypeId = 0;
    std::wstring m_Name;
};
