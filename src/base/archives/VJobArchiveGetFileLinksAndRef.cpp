/*
 * Builds and posts one message for each requested file found in the loaded archive. Run looks up
 * the header, and FillMessage puts names, link targets and references into the message. The stop
 * tests lie around the filling, so a message is posted whole or not at all.
 */
#include "base/archives/VJobArchiveGetFileLinksAndRef.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VJobMessageArchiveGotFileLinksAndRef.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/kezarchive/VDBArchive.h"

#include <algorithm>
#include <memory>

namespace {

constexpr std::uint16_t kTopFolderType = 2;

// A null folder and a folder missing from the path table both count as the top folder, so each
// name gets a type.
std::uint16_t FolderType(const CVDBArchive& archive, const CUUID& folder)
{
    const CAPathName* path = folder.IsNull() ? nullptr : archive.GetPathTable().Get(folder);
    return path ? path->GetType() : kTopFolderType;
}

void FillMessage(const CVDBArchive& archive, const CAFileHeader& header, CVJobMessageArchiveGotFileLinksAndRef& message)
{
    message.m_FileUuid = header.GetUuid();
    // The pointers are copied so that sorting leaves the header's own list as it was.
    std::vector<const CAFileName*> names(header.GetPathNames().Unsorted().begin(),
                                         header.GetPathNames().Unsorted().end());
    // Names that compare equal keep their stored order.
    std::stable_sort(names.begin(), names.end(),
                     [](const CAFileName* a, const CAFileName* b) { return a->Name() < b->Name(); });
    for (const CAFileName* name : names)
        message.m_vecNames.emplace_back(*name, FolderType(archive, name->GetFolder()));

    const CAFileTable& files = archive.GetFileTable();
    for (const CUUID& link : header.GetFileLinks())
        if (const CAFileHeader* target = files.GetFile(link.GetGUID()))
            message.m_vecLinkTargets.push_back(*target);

    for (std::size_t index = 0; const REFENTRY* entry = header.GetRefEntry(index); ++index) {
        SArchiveReference reference;
        reference.m_Uuid = entry->uuid;
        reference.m_Crc = entry->checksum;
        reference.m_usType = entry->type;
        if (!entry->name.empty())
            reference.m_vecNames.push_back(entry->name);
        reference.m_i64Value = entry->value;
        reference.m_SecondUuid = entry->extra;
        // The values stored with the reference serve as defaults; a target held by the archive
        // replaces type and checksum, supplies the size and adds its names. A stored name "a" and
        // a target named "b" and "c" give a, b, c, with the stored one first.
        if (const CAFileHeader* target = files.GetFile(entry->uuid.GetGUID())) {
            reference.m_usType = target->GetType();
            reference.m_ui64Size = target->GetSize();
            reference.m_Crc = target->GetCheckSum();
            for (const CAFileName* name : target->GetPathNames().Unsorted())
                reference.m_vecNames.push_back(name->Name());
        }
        message.m_vecReferences.push_back(std::move(reference));
    }
}

} // namespace

CVJobArchiveGetFileLinksAndRef::CVJobArchiveGetFileLinksAndRef(const SFilePathParts& archive, std::uint32_t jobType,
                                                               HWND hWndReceiver, CVJobUserData* pUserData,
                                                               bool abortable, const std::vector<CUUID>& files)
    : CVJobArchiveClonableGetRowBase<CVJobArchiveGetFileLinksAndRef>(archive, jobType, hWndReceiver, pUserData,
                                                                     abortable, files, 0, false, 0)
{
}

void CVJobArchiveGetFileLinksAndRef::Run()
{
    if (!m_pOwner || m_pOwner->ShouldStopJob())
        return;
    IArchiveJobHandle* handle = m_pOwner->GetArchiveHandle();
    if (!handle || !handle->LoadToLevel(3, false) || m_pOwner->ShouldStopJob())
        return;
    const CVDBArchive& archive = handle->GetArchive();
    // A file's message goes out before the next file is read, so a stop at the third file leaves
    // the first two posted.
    for (const CUUID& uuid : m_vecUuids) {
        if (m_pOwner->ShouldStopJob())
            return;
        const CAFileHeader* header = archive.GetFileTable().GetFile(uuid.GetGUID());
        if (!header)
            continue;
        auto message = std::make_unique<CVJobMessageArchiveGotFileLinksAndRef>(m_uiJobType, m_Archive, m_pUserData);
        FillMessage(archive, *header, *message);
        if (m_pOwner->ShouldStopJob())
            return;
        // release() gives up ownership in the call; on the return above, the unique_ptr frees the
        // message.
        PostMessage(m_pOwner->GetMessageId(), message.release());
    }
}
