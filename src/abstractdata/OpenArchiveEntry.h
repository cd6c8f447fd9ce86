#pragma once

#include "abstractdata/ArchiveProperties.h"
#include "abstractdata/FilePathParts.h"

#include <cstdint>

// What the registry of open archives keeps per archive.
struct SOpenArchiveEntry
{
    SArchiveProperties m_Properties;
    std::uint16_t m_usHandle = 0; // 0 until the archive is registered
    SFilePathParts m_Archive;
};
