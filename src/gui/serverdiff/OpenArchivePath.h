#pragma once

#include "base/archives/KezArchives.h"

#include <cstdint>
#include <optional>
#include <string>

// The full path of the open archive with the side handle; none when it is not open.
inline std::optional<std::wstring> OpenArchivePath(std::uint16_t handle)
{
    CKezArchives* archives = CKezArchives::PeekInstance();
    const std::optional<SOpenArchiveEntry> entry = archives ? archives->FindArchive(handle) : std::nullopt;
    if (!entry)
        return std::nullopt;
    return entry->m_Archive.GetFullPath();
}
