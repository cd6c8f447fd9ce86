#pragma once

#include "base/abstractdata/VJobMessage.h"

// The last message of a job. Destroying it deletes the job's user data when that asks
// to be deleted with its owner, so the user data outlives every other message of the
// job.
class CVJobMessageFinished : public CVJobMessage
{
public:
    CVJobMessageFinished(std::uint32_t jobType, std::uint32_t messageType, CVJobUserData* pUserData)
        : CVJobMessage(jobType, messageType, pUserData)
    {
    }
    ~CVJobMessageFinished() override;

    // Set by the job thread before it posts the message.
    std::uint32_t m_uiStatus = 0;
};
