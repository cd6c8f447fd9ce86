#pragma once

// The user data of the folders comparison's content-listing jobs: the side that asked and the
// run it asked in. The job framework deletes it with the job's finished message.

#include "base/abstractdata/VJobUserData.h"

#include <cstdint>

class CRetrieveFoldersThreadManager;

class CServerDiffJobData : public CVJobUserData
{
public:
    CServerDiffJobData(CRetrieveFoldersThreadManager* manager, std::uint32_t run)
        : CVJobUserData(true), m_pManager(manager), m_uiRun(run)
    {
    }

    CRetrieveFoldersThreadManager* m_pManager;
    std::uint32_t m_uiRun;
    // Set by the job's content-finished message: a finished job without it could not read
    // the archive.
    bool m_bContentFinished = false;
};
