#include "base/abstractdata/VJobArchiveGetIcon.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/ObjectIconBitmap.h"
#include "base/abstractdata/UUIDAndBitmap.h"
#include "base/abstractdata/VJobMessageArchiveGotIcon.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/dbcommon/VPBM.h"
#include "base/platform/kezarchive/VDBArchive.h"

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

CVJobArchiveGetIcon::CVJobArchiveGetIcon(const CVJobArchiveGetIcon& other)
    : CVJobArchiveClonable<CVJobArchiveGetIcon>(other), CVJobArchiveGetStuffForUUIDs(other),
      m_vecTypeWords(other.m_vecTypeWords)
{
}

CVJobArchiveGetIcon::~CVJobArchiveGetIcon() = default;

std::uint32_t CVJobArchiveGetIcon::MakeTypeWord(std::uint16_t typeId, bool multiLinked)
{
    return static_cast<std::uint32_t>(typeId) | (multiLinked ? 0x10000u : 0u);
}

void CVJobArchiveGetIcon::Send()
{
    if (!m_pMessage)
        return;
    if (m_hWndReceiver && m_pOwner != nullptr && !m_pOwner->ShouldStopJob())
        PostMessage(m_pOwner->GetMessageId(), m_pMessage.release());
    m_pMessage.reset();
}

void CVJobArchiveGetIcon::Run()
{
    if (m_vecUuids.size() != m_vecTypeWords.size() || m_pOwner == nullptr || m_pOwner->ShouldStopJob())
        return;
    IArchiveJobHandle* handle = m_pOwner->GetArchiveHandle();
    if (handle == nullptr || handle->GetLoadLevel() < 3)
        return;
    CVDBArchive& archive = handle->GetArchive();
    if (!archive.OpenFile(CVDBArchive::eModeOpenFile))
        return;

    CVPBM picture;
    for (std::size_t index = 0; index < m_vecUuids.size() && !m_pOwner->ShouldStopJob(); ++index) {
        const CAFileHeader* header = archive.GetFileTable().GetFile(m_vecUuids[index]);
        if (header == nullptr || !header->GetIcon(picture, CAFileHeader::eIcon))
            continue;
        const std::uint32_t word = m_vecTypeWords[index];
        auto entry = std::make_unique<SUUIDAndBitmap>();
        if (KezAD::CreateObjectIconBitmap(picture, entry->m_Image, TypeOf(word), false, false, IsMultiLinked(word), 0,
                                          true, false, false, true) != KezAD::eObjectIconDone)
            continue;
        entry->m_Uuid = m_vecUuids[index];
        if (!m_pMessage)
            m_pMessage = std::make_unique<CVJobMessageArchiveGotIcon>(m_Archive, m_pUserData);
        m_pMessage->m_vecIcons.push_back(entry.release());
        if (m_pMessage->m_vecIcons.size() >= CVJobMessageArchiveGotIcon::kBatchSize)
            Send();
    }
    archive.CloseFile();
    Send();
}
