#pragma once

#include "base/abstractdata/VJobArchiveClonable.h"
#include "base/abstractdata/VJobArchiveGetStuffForUUIDs.h"

#include <cstdint>
#include <string>
#include <vector>

// Copies the raw bytes of one data unit of a file of the archive into a file on disk and
// reports the result (CVJobMessageArchiveUnitExported). Of the UUIDs only the first (the file)
// is used. The target is written under a temporary name beside it and renamed into place, so
// a target that exists is replaced whole or not at all; a target that is not a regular file
// (a folder, a link, a device) is refused.
class CVJobArchiveExportUnit : public CVJobArchiveClonable<CVJobArchiveExportUnit>, public CVJobArchiveGetStuffForUUIDs
{
public:
    static constexpr std::uint32_t kJobType = 22;

    CVJobArchiveExportUnit(const SFilePathParts& archive, HWND hWndReceiver, CVJobUserData* pUserData,
                           const std::vector<CUUID>& uuids, std::uint32_t unit, const std::wstring& targetPath);
    CVJobArchiveExportUnit(const CVJobArchiveExportUnit&) = default;

    void Run() override;

    std::uint32_t m_uiUnit;
    std::wstring m_TargetPath;
};
