/*
 * Walks the entries a request selects and posts them to the receiver as batches of rows. Run loads
 * the archive, posts the optional header and type map, then the start message, the rows and the
 * finish message. VisitEntries chooses the walk by request code, and each walk feeds OnEntry,
 * which leads to AddEntry. Rows gather in m_pPending until SendPending hands them over. The
 * owner's stop request is checked between the steps, and a stopped job posts no finish message.
 */
#include "base/archives/VJobArchiveGetContent.h"

#include "base/abstractdata/ADArchiveKeywordList.h"
#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VJobMessageArchiveGetContentFinished.h"
#include "base/abstractdata/VJobMessageArchiveGetContentStarted.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/archives/VEnumArchiveCallbackUserData.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

namespace {

using CContext = CVEnumArchiveCallbackUserData<CVJobArchiveGetContent>;

// Run asks for this level first and falls back to kLevelHeader only if the header was requested.
constexpr int kLevelContent = 3;
constexpr int kLevelHeader = 1;

} // namespace

// Covers the common case by delegating with the tree request, recursion on and no search text.
CVJobArchiveGetContent::CVJobArchiveGetContent(const SFilePathParts& archive, HWND hWndReceiver,
                                               CVJobUserData* pUserData, const std::vector<CUUID>& uuids,
                                               std::uint32_t columnMask, std::uint16_t typeFilter, bool withHeader,
                                               bool withFileTypes, bool abortable)
    : CVJobArchiveGetContent(archive, eModeTree, hWndReceiver, pUserData, abortable, uuids, typeFilter, true,
                             columnMask, withHeader, withFileTypes, std::wstring())
{
}

CVJobArchiveGetContent::CVJobArchiveGetContent(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                                               CVJobUserData* pUserData, bool abortable,
                                               const std::vector<CUUID>& uuids, std::uint16_t typeFilter,
                                               bool recursive, std::uint32_t columnMask, bool withHeader,
                                               bool withFileTypes, const std::wstring& searchText)
    : CVJobArchiveClonableGetRowBase<CVJobArchiveGetContent>(archive, jobType, hWndReceiver, pUserData, abortable,
                                                             uuids, typeFilter, recursive, columnMask),
      m_bWithHeader(withHeader), m_bWithFileTypes(withFileTypes), m_strSearchText(searchText)
{
}

// The pending message is the clone's own: a copy with copies of its rows.
CVJobArchiveGetContent::CVJobArchiveGetContent(const CVJobArchiveGetContent& other)
    : CVJobArchiveClonableGetRowBase<CVJobArchiveGetContent>(other), m_bWithHeader(other.m_bWithHeader),
      m_bWithFileTypes(other.m_bWithFileTypes), m_strSearchText(other.m_strSearchText)
{
    // The message holds its rows as plain pointers, so each row is cloned. Sharing them would have
    // both jobs clear the same rows.
    if (other.m_pPending) {
        m_pPending = std::make_unique<CVJobMessageArchiveGotContent>(
            other.m_pPending->m_uiJobType, other.m_pPending->m_Archive, other.m_pPending->m_pUserData);
        for (CRowFiles* pRow : other.m_pPending->m_vecRows)
            m_pPending->m_vecRows.push_back(static_cast<CRowFiles*>(pRow->Clone()));
    }
}

CVJobArchiveGetContent::~CVJobArchiveGetContent()
{
    // Rows still pending here were not handed over, so the job has to free them itself.
    if (m_pPending)
        m_pPending->ClearRows();
}

void CVJobArchiveGetContent::Run()
{
    if (!m_pOwner || m_pOwner->ShouldStopJob())
        return;
    IArchiveJobHandle* handle = m_pOwner->GetArchiveHandle();
    if (!handle)
        return;
    bool headerOnly = false;
    if (!handle->LoadToLevel(kLevelContent, false)) {
        // The fallback still gives the receiver the header of an archive whose content cannot be
        // loaded. Without m_bWithHeader there is nothing left to deliver, and the job ends
        // silently.
        if (m_pOwner->ShouldStopJob() || !m_bWithHeader || !handle->LoadToLevel(kLevelHeader, false))
            return;
        headerOnly = true;
    }
    if (m_pOwner->ShouldStopJob())
        return;
    if (m_bWithHeader)
        KezArchiveJobs::PostHeader(m_pOwner);
    // A header-only run ends here, without start or finish messages.
    if (headerOnly)
        return;
    if (m_bWithFileTypes)
        KezArchiveJobs::PostFileTypeMap(m_pOwner);
    if (m_pOwner->ShouldStopJob())
        return;
    // The entry count fits just the request for the whole content; the other requests announce the
    // fixed 5000, whatever they find.
    const std::uint32_t expected = m_uiJobType == eModeAll ? handle->GetArchive().GetNumberEntries() : kExpectedDefault;
    PostMessage(m_pOwner->GetMessageId(),
                new CVJobMessageArchiveGetContentStarted(m_uiJobType, m_Archive, m_pUserData, expected));
    VisitEntries();
    // Sends the last, partly filled batch before the finish message: 250 rows go out as 100 and
    // 100 during the walk and 50 here. It also runs after a stop, so rows already built are still
    // delivered.
    SendPending();
    if (m_pOwner->ShouldStopJob())
        return;
    PostMessage(m_pOwner->GetMessageId(),
                new CVJobMessageArchiveGetContentFinished(m_uiJobType, m_Archive, m_pUserData));
}

void CVJobArchiveGetContent::VisitEntries()
{
    CVDBArchive& archive = m_pOwner->GetArchiveHandle()->GetArchive();
    CContext context(this);
    switch (m_uiJobType) {
    case eModeAll:
        for (CAFileHeader* header : archive.GetContent()) {
            if (m_pOwner->ShouldStopJob())
                return;
            // Files are listed through their first path name; a header without one is skipped.
            CAFileName* entry = header->GetPathNameEntry(0);
            if (!entry || !IsAccepted(m_usTypeFilter, header->GetType()))
                continue;
            if (!OnEntry(entry, &context))
                return;
        }
        break;
    case eModeEntryPoints:
        for (CAFileNameBase* entry : archive.GetEntryPoints()) {
            if (m_pOwner->ShouldStopJob())
                return;
            if (!entry || !IsAccepted(m_usTypeFilter, entry->GetType()))
                continue;
            if (!OnEntry(entry, &context))
                return;
        }
        break;
    case eModeTree:
        for (const CUUID& folder : m_vecUuids) {
            // The last level argument is -1 for a recursive request and 0 otherwise. The type
            // filter goes to the library here, while the two loops above test it themselves.
            archive.EnumTree(folder.GetGUID(), &OnEntry, &context, m_usTypeFilter, m_bRecursive ? -1 : 0, nullptr);
            if (m_pOwner->ShouldStopJob())
                return;
        }
        break;
    case eModeSearch:
        // The search is given no type filter; the library takes the text as UTF-8.
        archive.FreeTextSearch(kez::utils::ToUtf8(m_strSearchText).c_str(), &OnEntry, &context);
        break;
    default:
        break;
    }
}

bool CVJobArchiveGetContent::OnEntry(CAFileNameBase* entry, void* context)
{
    // The library passes the context back as an untyped pointer, so it must be the address of a
    // CContext, as VisitEntries supplies. The answer false ends the loops there.
    return static_cast<CContext*>(context)->m_pJob->AddEntry(entry);
}

bool CVJobArchiveGetContent::AddEntry(CAFileNameBase* entry)
{
    std::unique_ptr<CRowFilesForVListCtrlIIS> row;
    // Two different outcomes: false ends the walk, while true without a row skips this entry and
    // goes on.
    if (!BuildRow(*m_pOwner, entry, nullptr, row))
        return false;
    if (!row)
        return true;
    // Created with the first row, so a listing without rows posts no row message.
    if (!m_pPending)
        m_pPending = std::make_unique<CVJobMessageArchiveGotContent>(m_uiJobType, m_Archive, m_pUserData);
    row->SetName(kez::utils::FromUtf8(entry->Name()));
    // Keywords are added only for requests that also asked for the header.
    if (m_bWithHeader)
        AddKeywords(*entry, *row);
    // From here the message owns the row.
    m_pPending->m_vecRows.push_back(row.release());
    if (m_pPending->m_vecRows.size() >= CVJobMessageArchiveRowFiles::kBatchSize)
        SendPending();
    return true;
}

void CVJobArchiveGetContent::AddKeywords(CAFileNameBase& entry, CRowFilesForVListCtrlIIS& row) const
{
    const CVDBArchive& archive = m_pOwner->GetArchiveHandle()->GetArchive();
    // Folders carry their keywords on the path entry, files on their header. An entry that offers
    // neither gets no keywords.
    const CAPathName* path = entry.IsFolder() ? dynamic_cast<const CAPathName*>(&entry) : nullptr;
    const CAFileHeader* header = entry.IsFolder() ? nullptr : entry.GetHeader();
    if (!path && !header)
        return;
    CArchiveKeywordList keywords;
    for (std::size_t index = 0;; ++index) {
        const std::uint32_t id = path ? path->GetKeyword(index) : header->GetKeyword(index);
        // Id 0 ends the list. With ids 4, 9, 0 the loop looks up 4 and 9 and stops at index 2; an
        // id the keyword table does not know is skipped without ending it.
        if (id < 1)
            break;
        if (const CAKeyword* keyword = archive.GetKeywordTable().GetKeyword(id))
            keywords.push_back(KezAD::GetSharedArchiveKeyword(kez::utils::FromUtf8(keyword->Name())));
    }
    // An entry without keywords gets no column at all, rather than an empty one.
    if (!keywords.empty())
        row.SetOrAddColumn(CRowFiles::eColKeywords, keywords);
}

void CVJobArchiveGetContent::SendPending()
{
    // release() leaves m_pPending null, so the next row starts a new batch and the destructor does
    // not clear rows that were handed over. With nothing pending the call does nothing.
    if (m_pPending)
        PostRows(*this, m_pOwner->GetMessageId(), m_pPending.release());
}
