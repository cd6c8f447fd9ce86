#include "base/abstractdata/VJobArchiveGetIcon.h"

#include "base/abstractdata/ArchiveJobMessage.h"

CVJobArchiveGetIcon::CVJobArchiveGetIcon(const std::vector<SRequestedIcon>& requests, const SFilePathParts& archive,
                                         HWND hWndReceiver, CVJobUserData* pUserData)
    : CVJobArchiveClonable<CVJobArchiveGetIcon>(archive, kJobType, hWndReceiver, pUserData)
{
    m_vecUuids.reserve(requests.size());
    m_vecTypeWords.reserve(requests.size());
    for (const SRequestedIcon& request : requests) {
        m_vecUuids.push_back(request.uuid);
        m_vecTypeWords.push_back(MakeTypeWord(request.typeId, request.multiLinked));
    }
}

std::uint32_t CVJobArchiveGetIcon::MakeTypeWord(std::uint16_t typeId, bool multiLinked)
{
    return static_cast<std::uint32_t>(typeId) | (multiLinked ? 0x10000u : 0u);
}

void CVJobArchiveGetIcon::Run()
{
    PostMessage(KezAD::GetArchiveJobMessage(), CreateFinishedMessage());
}
