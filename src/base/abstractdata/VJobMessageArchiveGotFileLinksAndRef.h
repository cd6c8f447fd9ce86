#pragma once

#include "base/abstractdata/ArchiveFileNameEntry.h"
#include "base/abstractdata/ArchiveReference.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezarchive/AFileHeader.h"

#include <cstdint>
#include <vector>

// One file of an archive: its places in the archive's tree, the files it links to and its
// references.
class CVJobMessageArchiveGotFileLinksAndRef : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 16;

    CVJobMessageArchiveGotFileLinksAndRef(std::uint32_t jobType, const SFilePathParts& archive,
                                          CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }

    CUUID m_FileUuid;
    std::vector<CAFileHeader> m_vecLinkTargets;
    std::vector<SArchiveReference> m_vecReferences;
    std::vector<SArchiveFileNameEntry> m_vecNames;
};
