#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/abstractdata/VJobMessageFinished.h"

// The finished message of an archive job: message type 0, the job's code and user data
// in both parts. It is handed out and posted as its CVJobMessageFinished part; a
// receiver that needs the archive casts down to this class at run time.
class CVJobMessageArchiveFinished : public CVJobMessageArchiveGeneral, public virtual CVJobMessageFinished
{
public:
    CVJobMessageArchiveFinished(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageFinished(jobType, 0, pUserData), CVJobMessageArchiveGeneral(jobType, 0, archive, pUserData)
    {
    }
};
