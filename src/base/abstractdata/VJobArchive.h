#pragma once

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/VJob.h"

#include <cstdint>

// A job on one archive file.
class CVJobArchive : public CVJob
{
public:
    CVJobArchive(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                 CVJobUserData* pUserData = nullptr, bool abortable = false)
        : CVJob(pUserData, abortable), m_Archive(archive), m_uiJobType(jobType), m_hWndReceiver(hWndReceiver)
    {
    }

    void SetOwner(CVThreadJobsBase* pOwner) override { m_pOwner = pOwner; }

    SFilePathParts m_Archive;
    std::uint32_t m_uiJobType; // the requester's code, copied into every message
    HWND m_hWndReceiver;
    CVThreadJobsBase* m_pOwner = nullptr;

protected:
    CVJobArchive(const CVJobArchive&) = default;
};
