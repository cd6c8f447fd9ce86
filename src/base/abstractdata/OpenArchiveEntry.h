#pragma once

#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/FilePathParts.h"

#include <cstdint>

// What the registry of open archives keeps per archive.
struct SOpenArchiveEntry
{
    SArchiveProperties m_Properties;
    std::uint16_t m_usHandle = 0; // 0 until the archive is registered
    SFilePathParts m_Archive;
};
