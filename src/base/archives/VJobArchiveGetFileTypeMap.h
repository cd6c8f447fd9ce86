#pragma once

#include "base/abstractdata/VJobArchiveClonable.h"

#include <cstdint>

// Loads the archive's whole content and posts its file-type table
// (CVJobMessageArchiveGotFileTypeMap), then the finished message.
class CVJobArchiveGetFileTypeMap : public CVJobArchiveClonable<CVJobArchiveGetFileTypeMap>
{
public:
    CVJobArchiveGetFileTypeMap(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                               CVJobUserData* pUserData = nullptr, bool abortable = false)
        : CVJobArchiveClonable<CVJobArchiveGetFileTypeMap>(archive, jobType, hWndReceiver, pUserData, abortable)
    {
    }
    CVJobArchiveGetFileTypeMap(const CVJobArchiveGetFileTypeMap&) = default;

    void Run() override;
};
