#pragma once

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/VJobMessage.h"

// Base of the messages of archive jobs: the archive file the job worked on. Used
// plainly for the message that a full load of the archive begins.
class CVJobMessageArchiveGeneral : public CVJobMessage
{
public:
    CVJobMessageArchiveGeneral(std::uint32_t jobType, std::uint32_t messageType, const SFilePathParts& archive,
                               CVJobUserData* pUserData)
        : CVJobMessage(jobType, messageType, pUserData), m_Archive(archive)
    {
    }

    SFilePathParts m_Archive;
};
