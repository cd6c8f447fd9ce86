#pragma once

#include "base/abstractdata/VJobMessageArchiveGotFileLinks.h"
#include "base/archives/VJobArchiveClonableGetRowBase.h"

#include <memory>
#include <vector>

// For each file asked for that the archive holds, copies of the headers of the files it
// links to; one message after all files.
class CVJobArchiveGetFileLinks : public CVJobArchiveClonableGetRowBase<CVJobArchiveGetFileLinks>
{
public:
    CVJobArchiveGetFileLinks(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                             CVJobUserData* pUserData, bool abortable, const std::vector<CUUID>& files);
    // The clone fills a message of its own.
    CVJobArchiveGetFileLinks(const CVJobArchiveGetFileLinks& other);

    void Run() override;

    std::unique_ptr<CVJobMessageArchiveGotFileLinks> m_pMessage;
};
