#pragma once

#include "base/abstractdata/ArchiveFileProp.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"

// The properties of one object of an archive, or of a selection of several.
class CVJobMessageArchiveFileProp : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 17;

    CVJobMessageArchiveFileProp(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData,
                                const SArchiveFileProp& prop)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData), m_Prop(prop)
    {
    }

    SArchiveFileProp m_Prop;
};
