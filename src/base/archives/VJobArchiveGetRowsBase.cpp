#include "base/archives/VJobArchiveGetRowsBase.h"

#include "base/abstractdata/ADVOFChecksum.h"
#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/ArchiveRowTexts.h"
#include "base/abstractdata/ObjectImageIndex.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VJobArchive.h"
#include "base/abstractdata/VJobMessageArchiveRowFiles.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/kezarchive/ADBFile.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"

#include <vector>

namespace {

constexpr std::uint32_t kContainersOnly = 3;

bool IsContainer(std::uint16_t type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

std::wstring OwnerName(const CVDBArchive& archive, std::uint32_t owner)
{
    const CAUser* user = archive.GetUserTable().GetUser(owner);
    return user ? kez::utils::FromUtf8(user->Name()) : std::wstring(L"Unknown!");
}

// The first entry below a folder ends the enumeration and tells that there is one.
bool FoundOne(CAFileNameBase* entry, void* context)
{
    if (!entry || entry->GetUuid().IsNull())
        return false;
    *static_cast<bool*>(context) = true;
    return false;
}

bool HasSubFolders(CVDBArchive& archive, const CUUID& folder)
{
    bool found = false;
    archive.EnumTree(folder.GetGUID(), &FoundOne, &found, kContainersOnly, 0, nullptr);
    return found;
}

// The user of the first history entry of the file; false when there is none.
bool FirstHistoryUser(const CAFileHeader& header, CVDBArchive& archive, std::uint32_t& user)
{
    const bool opened = !archive.IsOpen() && archive.OpenFile(0);
    bool found = false;
    CADBFile file;
    std::vector<CVHistoryEntry> history;
    if (file.Open(const_cast<CAFileHeader*>(&header), true) && file.GetHistory(history) && !history.empty()) {
        user = history.front().GetUserId();
        found = true;
    }
    if (opened)
        archive.CloseFile();
    return found;
}

} // namespace

bool CVJobArchiveGetRowsBase::IsAccepted(std::uint16_t typeFilter, std::uint16_t type)
{
    const bool container = IsContainer(type);
    switch (typeFilter) {
    case 0:
        return true;
    case 1:
    case 2:
        return type == typeFilter;
    case 3:
        return container || type == 3;
    case 4:
        return !container && type >= 4;
    default:
        return !container && type == typeFilter;
    }
}

bool CVJobArchiveGetRowsBase::BuildRow(CVThreadJobsBase& owner, CAFileNameBase* entry, bool* found,
                                       std::unique_ptr<CRowFilesForVListCtrlIIS>& row) const
{
    row.reset();
    if (!entry || entry->GetUuid().IsNull())
        return false;
    if (found) {
        *found = true;
        return false;
    }
    if (owner.ShouldStopJob())
        return false;
    IArchiveJobHandle* handle = owner.GetArchiveHandle();
    if (!handle)
        return false;
    CVDBArchive& archive = handle->GetArchive();
    const std::uint16_t type = entry->GetType();
    if (!IsAccepted(m_usTypeFilter, type))
        return true;
    if (IsContainer(type)) {
        row = BuildFolderRow(*entry, archive);
        return !owner.ShouldStopJob();
    }
    const CAFileHeader* header = entry->GetHeader();
    if (!header)
        return false;
    CUUID parentUuid;
    const CUUID* parent = nullptr;
    if (m_uiColumnMask & eColFolderUuid) {
        if (const CAPathName* folder = entry->GetParent()) {
            parentUuid = folder->GetUuid();
            parent = &parentUuid;
        }
    }
    row = BuildFileRow(*header, m_uiColumnMask, archive, parent);
    return row && !owner.ShouldStopJob();
}

std::unique_ptr<CRowFilesForVListCtrlIIS> CVJobArchiveGetRowsBase::BuildFolderRow(CAFileNameBase& entry,
                                                                                  CVDBArchive& archive) const
{
    const std::uint32_t mask = m_uiColumnMask;
    const std::uint16_t type = entry.GetType();
    const std::wstring name = (mask & eColName) ? kez::utils::FromUtf8(entry.Name()) : std::wstring();
    auto row = std::make_unique<CRowFilesForVListCtrlIIS>(0, entry.GetUuid().GetGUID(), name, type, 0, false);
    const CAPathName* path = dynamic_cast<const CAPathName*>(&entry);
    if (mask & eColChecksum)
        row->AddChecksum();
    if ((mask & eColRights) && path)
        row->AddAccessRights(path->GetRights());
    if ((mask & eColOwner) && path)
        row->AddOwnedBy(static_cast<unsigned short>(path->GetOwner()), false);
    if (mask & eColKeywordCount)
        row->AddKeywordCount();
    if ((mask & eColCreated) && path)
        row->AddDateCreated(CTimeVQZA(path->GetCreated()));
    if (mask & eColModified)
        row->AddDateModified();
    if (mask & eColReferences)
        row->AddReferences();
    if (mask & eColFileLinks)
        row->AddFileLinks();
    if (mask & eColFolderLinks)
        row->AddFolderLinks();
    if (mask & eColTypeName)
        SetArchiveTypeNameText(*row, type == CRowFiles::kTypeProject ? L"Project" : L"Folder");
    if ((mask & eColOwnerName) && path)
        SetArchiveOwnerText(*row, OwnerName(archive, path->GetOwner()));
    if (mask & eColFolderUuid) {
        const CAPathName* parent = entry.GetParent();
        row->AddFolderUUID(parent ? parent->GetUuid().GetGUID() : CUUID().GetGUID());
    }
    if (mask & eColImages) {
        const bool any = HasSubFolders(archive, entry.GetUuid());
        row->SetImage(type + (any ? 2 : 0));
        row->SetImageSmall(KezObjectImages::OfType(type) + (any ? 2 : 0));
    }
    if ((mask & eColExpiration) && path)
        row->AddExpirationDate(CTimeVQZA(path->GetExpiration()));
    return row;
}

std::unique_ptr<CRowFilesForVListCtrlIIS> CVJobArchiveGetRowsBase::BuildFileRow(const CAFileHeader& header,
                                                                                std::uint32_t mask,
                                                                                CVDBArchive& archive,
                                                                                const CUUID* parent)
{
    const std::wstring name = (mask & eColName) ? kez::utils::FromUtf8(header.GetFileName()) : std::wstring();
    auto row = std::make_unique<CRowFilesForVListCtrlIIS>(0, header.GetUuid().GetGUID(), name, header.GetType(),
                                                          (mask & eColSize) ? header.GetSize() : 0, false);
    if (mask & eColChecksum)
        row->AddChecksum(header.GetCheckSum());
    if (mask & eColRights)
        row->AddAccessRights(header.GetRights());
    if (mask & eColOwner)
        row->AddOwnedBy(static_cast<unsigned short>(header.GetOwner()), false);
    if (mask & eColKeywordCount)
        row->AddKeywordCount(static_cast<unsigned int>(header.GetKeywordCount()));
    if (mask & eColCreated)
        row->AddDateCreated(CTimeVQZA(header.GetCreated()));
    if (mask & eColModified)
        row->AddDateModified(CTimeVQZA(header.GetModified()));
    if (mask & eColReferences)
        row->AddReferences(static_cast<unsigned int>(header.GetRefCount()));
    if (mask & eColFileLinks) {
        // The usage counter counts the file itself unless the archive holds only its reference.
        const std::uint32_t usage = header.GetUsageCounter();
        row->AddFileLinks(header.IsReferenceOnly() || usage == 0 ? usage : usage - 1);
    }
    if (mask & eColFolderLinks)
        row->AddFolderLinks(static_cast<unsigned int>(header.GetPathNames().size()));
    if (mask & eColTypeName)
        SetArchiveTypeNameText(*row, header.GetTypeName().empty() ? std::wstring(L"Unknown")
                                                                  : kez::utils::FromUtf8(header.GetTypeName()));
    if (mask & eColOwnerName)
        SetArchiveOwnerText(*row, OwnerName(archive, header.GetOwner()));
    if ((mask & eColFolderUuid) && parent)
        row->AddFolderUUID(parent->GetGUID());
    if (mask & eColImages) {
        KezObjectImages::SState state;
        state.multiLinked = header.GetPathNames().size() > 1;
        row->SetImageSmall(KezObjectImages::File(KezObjectImages::OfType(header.GetType()), state));
    }
    if (mask & eColOriginalChecksum)
        row->AddOriginalFileChecksum(header.GetOriginalFileCheckSum());
    if (mask & eColExpiration)
        row->AddExpirationDate(CTimeVQZA(header.GetExpiration()));
    if (mask & eColModifiedBy) {
        std::uint32_t user = 0;
        if (FirstHistoryUser(header, archive, user))
            row->AddModifiedBy(static_cast<unsigned short>(user), false);
    }
    return row;
}

bool CVJobArchiveGetRowsBase::PostRows(CVJobArchive& job, UINT messageId, CVJobMessageArchiveRowFiles* pMessage)
{
    if (!pMessage)
        return true;
    if (job.m_hWndReceiver && PostMessageW(job.m_hWndReceiver, messageId, reinterpret_cast<WPARAM>(pMessage), 0))
        return true;
    pMessage->ClearRows();
    delete pMessage;
    return !job.m_hWndReceiver;
}
