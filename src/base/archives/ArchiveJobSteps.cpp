#include "base/archives/ArchiveJobSteps.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VJobArchive.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTypeMap.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/abstractdata/VJobMessageArchiveGotStats.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/KezArchives.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <exception>
#include <map>
#include <string>

namespace {

using kez::utils::FromUtf8;

using Table = std::map<std::uint16_t, std::string>;

// Ids above 16 bits have no place in the tables of the console.
void AddEntry(Table& table, std::uint32_t id, const std::string& name)
{
    if (id <= 0xFFFF)
        table[static_cast<std::uint16_t>(id)] = name;
}

Table FileTypesOf(const CVDBArchive& archive)
{
    Table types;
    for (const auto& [id, name] : archive.GetFileTypes())
        AddEntry(types, id, name);
    return types;
}

CVJobArchive* CurrentJobWithHandle(CVThreadJobsBase* pOwner)
{
    if (pOwner == nullptr || pOwner->GetArchiveHandle() == nullptr)
        return nullptr;
    return pOwner->GetCurrentJob();
}

template <class TMessage> bool PostProperties(CVThreadJobsBase* pOwner)
{
    CVJobArchive* pJob = CurrentJobWithHandle(pOwner);
    if (pJob == nullptr)
        return false;
    auto* pMessage = new TMessage(pJob->m_uiJobType, pJob->m_Archive, pJob->m_pUserData);
    KezArchiveJobs::ReadArchiveProperties(pOwner, pMessage->m_Properties);
    return pJob->PostMessage(pOwner->GetMessageId(), pMessage);
}

} // namespace

namespace KezArchiveJobs {

void FillArchiveProperties(const CVDBArchive& archive, SArchiveProperties& properties)
{
    const CAHeader& header = archive.GetHeader();

    properties.m_UserName = FromUtf8(archive.GetUserNameMfc());
    properties.m_ServerName = FromUtf8(archive.GetServerName());
    properties.m_Application = FromUtf8(archive.GetApplication());
    properties.m_Root = FromUtf8(archive.GetRoot());
    properties.m_FileName = FromUtf8(archive.GetFileName());
    properties.m_ui64Identifier = archive.GetIdentifier();

    properties.m_b32BitArchive = archive.Is32BitArchive();
    properties.m_bSecondFormat = archive.IsArchive2();
    properties.m_bSupportsAddOns = archive.ArchiveSupportAddOns();
    properties.m_bHasQuickInfo = header.GetQuickinfoPos() != 0;
    properties.m_bHasExternalQuickInfo = archive.HasExternalQuickInfo();
    properties.m_bNeedsPassword = archive.NeedPassword();
    properties.m_bHasFreeSpace = archive.HasFreeSpace();
    properties.m_bHasAddOnTemplates = archive.HasAddonTemplates();

    properties.m_ui64QuickInfoPosition = header.GetQuickinfoPos();
    properties.m_usUserId = static_cast<std::uint16_t>(archive.GetUserID());
    properties.m_usHeaderSize = static_cast<std::uint16_t>(header.GetHeaderSize());

    properties.m_i64DateCreated = archive.GetDateCreated();
    properties.m_i64DateModified = archive.GetDateModified();
    properties.m_i64NewestFileDate = archive.GetNewestFileDate();

    properties.m_uiEntryCount = archive.GetNumberEntries();
    properties.m_uiPathEntryCount = static_cast<std::uint32_t>(archive.GetPathTable().size());
    properties.m_uiEntryPointCount = static_cast<std::uint32_t>(archive.GetEntryPoints().size());

    properties.m_ui64TotalDataSize = archive.GetTotalDataSize();
    properties.m_ui64TotalFileSize = archive.GetTotalFileSize();
    properties.m_Checksum = archive.GetCheckSum();

    properties.m_ArchiveVersion = archive.GetArchiveVersion();
    properties.m_ServerVersion = archive.GetServerVersion();
    properties.m_ClientVersion = archive.GetClientVersion();
    properties.m_AppVersion = archive.GetAppVersion();

    const std::string comment = archive.GetComment();
    properties.m_Comment = comment.empty() ? std::wstring(L"N/A") : FromUtf8(comment);

    properties.m_ui64CommentPosition = header.GetCommentPos();
    properties.m_ui64FirstFilePosition = header.GetFirstFilePos();
    properties.m_ui64FirstKeywordPosition = header.GetFirstKeywordPos();
    properties.m_ui64FirstPathPosition = header.GetFirstPathPos();
    properties.m_ui64FirstUserPosition = header.GetFirstUserPos();
    properties.m_ui64FirstFreeBlockPosition = header.GetFirstFreePos();
    properties.m_ui64FirstAddOnPosition = header.GetFirstAddonPos();
    properties.m_ui64ExtendedHeaderPosition = header.GetExtHeaderPos();
    properties.m_ui64QuickInfoHeaderPosition = header.GetQuickinfoPos();

    properties.m_vecExtHeaderItems.clear();
    if (header.GetExtHeaderPos() != 0) {
        const CAHeaderExt extended = header.GetExtendedHeader();
        for (const CAHeaderExt::item& entry : extended.GetEntries()) {
            properties.m_vecExtHeaderItems.push_back(entry);
            properties.m_vecExtHeaderItems.back().Detach();
        }
        std::stable_sort(
            properties.m_vecExtHeaderItems.begin(), properties.m_vecExtHeaderItems.end(),
            [](const CAHeaderExt::item& left, const CAHeaderExt::item& right) { return left.name < right.name; });
    }

    properties.m_mapUsers.clear();
    for (const CAUser* pUser : archive.GetUserTable().Unsorted()) {
        if (pUser != nullptr)
            AddEntry(properties.m_mapUsers, pUser->GetID(), pUser->Name());
    }
    properties.m_mapKeywords.clear();
    for (const CAKeyword* pKeyword : archive.GetKeywordTable().UnsortedKeyword()) {
        if (pKeyword != nullptr)
            AddEntry(properties.m_mapKeywords, pKeyword->GetID(), pKeyword->Name());
        else
            AddEntry(properties.m_mapKeywords, 0, std::string());
    }
    properties.m_mapFileTypes = FileTypesOf(archive);
}

bool ReadArchiveProperties(CVThreadJobsBase* pOwner, SArchiveProperties& properties)
{
    IArchiveJobHandle* pHandle = pOwner != nullptr ? pOwner->GetArchiveHandle() : nullptr;
    if (pHandle == nullptr)
        return false;
    FillArchiveProperties(pHandle->GetArchive(), properties);
    if (const CVJobArchive* pJob = pOwner->GetCurrentJob())
        CKezArchives::GetInstance()->UpdateFromProperties(pJob->m_Archive, properties);
    return true;
}

bool PostHeader(CVThreadJobsBase* pOwner)
{
    return PostProperties<CVJobMessageArchiveGotHeader>(pOwner);
}

bool PostStats(CVThreadJobsBase* pOwner)
{
    return PostProperties<CVJobMessageArchiveGotStats>(pOwner);
}

bool PostFileTypeMap(CVThreadJobsBase* pOwner)
{
    CVJobArchive* pJob = CurrentJobWithHandle(pOwner);
    if (pJob == nullptr)
        return false;
    auto* pMessage = new CVJobMessageArchiveGotFileTypeMap(pJob->m_uiJobType, pJob->m_Archive, pJob->m_pUserData);
    pMessage->m_mapFileTypes = FileTypesOf(pOwner->GetArchiveHandle()->GetArchive());
    SArchiveProperties scratch;
    ReadArchiveProperties(pOwner, scratch);
    return pJob->PostMessage(pOwner->GetMessageId(), pMessage);
}

CVDBArchive* OpenLoadedArchive(CVThreadJobsBase* pOwner)
{
    IArchiveJobHandle* handle = pOwner != nullptr ? pOwner->GetArchiveHandle() : nullptr;
    if (handle == nullptr || pOwner->ShouldStopJob() || !handle->LoadToLevel(3, false) || pOwner->ShouldStopJob())
        return nullptr;
    CVDBArchive& archive = handle->GetArchive();
    return archive.OpenFile(0) ? &archive : nullptr;
}

bool ChangeArchive(CVThreadJobsBase* pOwner, const SFilePathParts& archive, std::uint32_t mode,
                   const std::function<bool(CVDBArchive&)>& change, bool& result)
{
    result = false;
    IArchiveJobHandle* handle = pOwner != nullptr ? pOwner->GetArchiveHandle() : nullptr;
    if (handle == nullptr || pOwner->ShouldStopJob())
        return false;
    CVDBArchive& target = handle->GetArchive();
    target.SetFileName(kez::utils::WideToUtf8(archive.GetFullPath()));
    if (!handle->ReOpenArchive(mode))
        return false;
    if (pOwner->ShouldStopJob()) {
        target.CloseFile();
        return false;
    }
    try {
        result = change(target);
    } catch (const std::exception&) {
        result = false;
    }
    target.CloseFile();
    if (pOwner->ShouldStopJob())
        return false;
    PostHeader(pOwner);
    return true;
}

} // namespace KezArchiveJobs
