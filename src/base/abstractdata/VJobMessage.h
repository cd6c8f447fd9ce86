#pragma once

#include <cstdint>

class CVJobUserData;

// Base of every message an archive job posts to its receiver window, which owns and
// deletes it. The job type is the code of the job that sent it (the requester's code),
// the message type the message's own code (0 for a job's finished message). The user
// data is the job's and is not owned here.
class CVJobMessage
{
public:
    CVJobMessage(std::uint32_t jobType, std::uint32_t messageType, CVJobUserData* pUserData)
        : m_uiJobType(jobType), m_uiMessageType(messageType), m_pUserData(pUserData)
    {
    }
    CVJobMessage(const CVJobMessage&) = delete;
    CVJobMessage& operator=(const CVJobMessage&) = delete;
    virtual ~CVJobMessage() = default;

    std::uint32_t m_uiJobType;
    std::uint32_t m_uiMessageType;
    CVJobUserData* m_pUserData;
};
