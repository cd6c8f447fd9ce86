#pragma once

#include "base/archives/VJobArchiveClonableGetRowBase.h"

#include <vector>

// For each file asked for that the archive holds, one message with its names in the
// archive's tree, the files it links to and its references.
class CVJobArchiveGetFileLinksAndRef : public CVJobArchiveClonableGetRowBase<CVJobArchiveGetFileLinksAndRef>
{
public:
    CVJobArchiveGetFileLinksAndRef(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                                   CVJobUserData* pUserData, bool abortable, const std::vector<CUUID>& files);

    void Run() override;
};
