#include "gui/actionlog/ActionLogWorkerBaseRowFilesWithModelessPreparation.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/platform/ui/WaitCursor.h"

#include <algorithm>
#include <climits>

CActionLogWorkerBaseRowFilesWithModelessPreparation::CActionLogWorkerBaseRowFilesWithModelessPreparation(
    const CActionLogWorkerBaseRowFilesWithModelessPreparation& other)
    : CActionLogWorkerBaseRowFiles(other)
{
    m_vecPreparedItems.reserve(other.m_vecPreparedItems.size());
    for (const CRowFiles* item : other.m_vecPreparedItems)
        if (auto* copy = item ? dynamic_cast<CRowFiles*>(item->Clone()) : nullptr)
            m_vecPreparedItems.push_back(copy);
}

CActionLogWorkerBaseRowFilesWithModelessPreparation::~CActionLogWorkerBaseRowFilesWithModelessPreparation()
{
    ClearModelessPreparation();
}

CActionLogWorkerBaseRowFilesWithModelessPreparation::EFolderLinkCounter
CActionLogWorkerBaseRowFilesWithModelessPreparation::GetFolderLinkCounter(const CRowFiles& entry)
{
    const KezAD::ADBase* value = entry.FindValue(kColFolderLinkDecrementCounter);
    if (!value)
        return EFolderLinkCounter::eNone;
    if (const AD<int>* counter = KezAD::ADCast<int>(value))
        return counter->Get() && *counter->Get() != 0 ? EFolderLinkCounter::eNotZero : EFolderLinkCounter::eZero;
    if (const AD<unsigned int>* count = KezAD::ADCast<unsigned int>(value))
        return count->Get() && *count->Get() != 0 ? EFolderLinkCounter::eNotZero : EFolderLinkCounter::eZero;
    return EFolderLinkCounter::eBadValue;
}

const CRowFiles*
CActionLogWorkerBaseRowFilesWithModelessPreparation::CheckPreparedEntry(CDlgActionLog* window, CRow* item, bool& ok,
                                                                        bool& goOn, const wchar_t* internalText,
                                                                        const wchar_t* externalLinkText) const
{
    ok = false;
    goOn = true;
    if (!GetWorkerSession()) {
        window->SetInfo(L"Critcal internal error concerning the worker session!!");
        goOn = false;
        return nullptr;
    }
    const auto* file = dynamic_cast<const CRowFiles*>(item);
    if (!file) {
        window->SetInfo(internalText);
        return nullptr;
    }
    switch (GetFolderLinkCounter(*file)) {
    case EFolderLinkCounter::eBadValue:
        window->SetInfo(internalText);
        return nullptr;
    case EFolderLinkCounter::eNotZero:
        window->SetInfo(externalLinkText);
        return nullptr;
    default:
        ok = true;
        return file;
    }
}

CRowFiles* CActionLogWorkerBaseRowFilesWithModelessPreparation::CreatePreparedItem(const CRow* row)
{
    return CreateEntryRow(row);
}

bool CActionLogWorkerBaseRowFilesWithModelessPreparation::CreateModelessPreparationDialog(
    CDlgActionLog*, UINT, CActionLogWorkerBaseRowFilesWithModelessPreparation*, std::uint16_t)
{
    KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    return false;
}

int CActionLogWorkerBaseRowFilesWithModelessPreparation::BeginPreparation(const std::vector<CRow*>& items,
                                                                          const wchar_t* noRowsText,
                                                                          const wchar_t* notAvailableText)
{
    const std::uint16_t serverId = GetSourceServerId();
    if (!GetWindow() || serverId == 0 || serverId == kNoServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window or no server!", true);
        return eNotPrepared;
    }
    if (items.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, noRowsText, true);
        return eNotPrepared;
    }
    // The dialog of an earlier preparation may still work on them.
    if (!m_vecPreparedItems.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A preparation is still under way!", true);
        return eNotPrepared;
    }
    if (!kez::actionlog::GetPreparationDialogs().IsAvailable()) {
        AfxMessageBox(notAvailableText, MB_OK | MB_ICONINFORMATION);
        return eNotPrepared;
    }
    return eAdded;
}

bool CActionLogWorkerBaseRowFilesWithModelessPreparation::IsSingleContainer(const std::vector<CRow*>& items)
{
    const auto* only = items.size() == 1 ? dynamic_cast<const CRowFiles*>(items.front()) : nullptr;
    const unsigned short type = only && only->HasColumn(CRowFiles::eColType) ? only->GetType() : CRowFiles::kTypeNone;
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

int CActionLogWorkerBaseRowFilesWithModelessPreparation::ReadPreparedItems(const SPreparationReading& reading,
                                                                           const std::vector<CRow*>& items,
                                                                           bool& hideRecursion,
                                                                           const FReadPreparedItem& readItem)
{
    CVAcquireWorkerSession borrow(reading.purpose, GetSourceServerId(), nullptr, reading.serverGoneText,
                                  reading.noSessionText);
    CKezDbServerBase* session = borrow.GetSession();
    if (!session)
        return eCancelled;
    const std::size_t total = items.size();
    ShowProgress(reading.progressText, static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX)));
    if (hideRecursion && IsSingleContainer(items))
        hideRecursion = false;
    for (std::size_t i = 0; i < total; ++i) {
        const std::uint64_t n = i + 1;
        if (IsProgressShown() &&
            IsProgressUpdateDue(static_cast<unsigned>(std::min<std::uint64_t>(n, UINT_MAX)), 20, 1))
            SetProgressLine(reading.itemText + KezUtilities::FormatNumber(n) + L" of " +
                            KezUtilities::FormatNumber(static_cast<std::uint64_t>(total)));
        const wchar_t* message = nullptr;
        if (const int result = readItem(*session, items[i], i, message); result != eAdded) {
            HideProgress();
            if (reading.clearOnFailure)
                ClearModelessPreparation();
            if (message)
                AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
            return result;
        }
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::uint64_t>(n, INT_MAX)));
    }
    HideProgress();
    return eAdded;
}

bool CActionLogWorkerBaseRowFilesWithModelessPreparation::CanAddItems()
{
    return !IsPreparing() && m_vecPreparedItems.empty() && CActionLogWorkerBaseRowFiles::CanAddItems();
}

int CActionLogWorkerBaseRowFilesWithModelessPreparation::PrepareAddToActionLogSpecialized(
    const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer || items.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Nothing to prepare for the action log!", true);
    // The dialog of an earlier preparation may still work on them.
    if (!m_vecPreparedItems.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A preparation is still under way!", true);
        return eNotPrepared;
    }
    const unsigned total = static_cast<unsigned>(std::min<std::size_t>(items.size(), UINT_MAX));
    ShowProgress(L"Preparing items for adding to the Action Log...", total);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (IsProgressUpdateDue(static_cast<unsigned>(std::min<std::size_t>(i + 1, UINT_MAX)), 100, 1))
            SetProgressLine(L"Preparing item " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(i + 1)) +
                            L" of " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(items.size())));
        CRowFiles* item = items[i] ? CreatePreparedItem(items[i]) : nullptr;
        if (!item) {
            HideProgress();
            return eNotPrepared;
        }
        m_vecPreparedItems.push_back(item);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    HideProgress();
    if (!window)
        return eNotPrepared;
    return CreateModelessPreparationDialog(window, CDlgActionLog::GetMessageIdModelessPreparationFinished(), this,
                                           serverId)
               ? eAdded
               : eNotPrepared;
}

int CActionLogWorkerBaseRowFilesWithModelessPreparation::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CWaitCursor wait;
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer || !items.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The prepared items cannot be handed over!", true);
    if (!window)
        return eNothingToAdd;
    if (!IsServerConnected(serverId)) {
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    std::vector<CRow*> entries(m_vecPreparedItems.begin(), m_vecPreparedItems.end());
    // The window owns them now.
    m_vecPreparedItems.clear();
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerBaseRowFilesWithModelessPreparation::IsSameSource(const CActionLogWorkerBase* other) const
{
    return m_vecPreparedItems.empty() && CActionLogWorkerBaseRowFiles::IsSameSource(other);
}

void CActionLogWorkerBaseRowFilesWithModelessPreparation::ClearModelessPreparation()
{
    for (CRowFiles* item : m_vecPreparedItems)
        delete item;
    m_vecPreparedItems.clear();
}

CRowFiles* CActionLogWorkerBaseRowFilesWithModelessPreparation::CreateReducedRow(const CRowFiles& row)
{
    CRowFiles* reduced = CreateEntryRow(&row);
    if (!reduced)
        return nullptr;
    const unsigned short type = row.HasColumn(CRowFiles::eColType) ? row.GetType() : CRowFiles::kTypeNone;
    const AD<unsigned int>* links = KezAD::ADCast<unsigned int>(row.FindValue(CRowFiles::eColFolderLinks));
    const unsigned int* count = links ? links->Get() : nullptr;
    if (type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject || !count)
        reduced->AddFolderLinks();
    else
        reduced->AddFolderLinks(*count);
    return reduced;
}

int CActionLogWorkerBaseRowFilesWithModelessPreparation::PrepareReducedRows(const SPreparationReading& reading,
                                                                            const std::vector<CRow*>& items,
                                                                            bool& hideRecursion)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer || items.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Nothing to prepare for the action log!", true);
        return eNotPrepared;
    }
    std::vector<CRowFiles*>& prepared = GetPreparedItems();
    // The dialog of an earlier preparation may still work on them.
    if (!prepared.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A preparation is still under way!", true);
        return eNotPrepared;
    }
    const int read = ReadPreparedItems(reading, items, hideRecursion,
                                       [&](CKezDbServerBase& session, CRow* row, std::size_t, const wchar_t*&) -> int {
                                           auto* file = dynamic_cast<CRowFiles*>(row);
                                           if (!file)
                                               return eNotPrepared;
                                           if (!file->HasColumn(CRowFiles::eColFolderLinks))
                                               file->FillColumns(&session, CRowFiles::eWantFolderLinks,
                                                                 /*onlyMissing=*/true, nullptr);
                                           CRowFiles* reduced = CreateReducedRow(*file);
                                           if (!reduced)
                                               return eNotPrepared;
                                           prepared.push_back(reduced);
                                           return eAdded;
                                       });
    if (read != eAdded)
        return read;
    if (!CreateModelessPreparationDialog(window, CDlgActionLog::GetMessageIdModelessPreparationFinished(), this,
                                         serverId)) {
        ClearModelessPreparation();
        return eNotPrepared;
    }
    return eAdded;
}

int CActionLogWorkerBaseRowFilesWithModelessPreparation::AddReducedRows(
    const std::vector<CRow*>& items, const std::function<std::wstring(std::uint16_t serverId)>& serverGoneText)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window or no server!", true);
        return eNotPrepared;
    }
    std::vector<CRowFiles*>& prepared = GetPreparedItems();
    if (!items.empty()) {
        if (!prepared.empty()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Rows given while items are prepared!", true);
            return eNotPrepared;
        }
        // The given rows stay the caller's; one that is no file row leaves an empty place.
        for (const CRow* row : items) {
            const auto* file = dynamic_cast<const CRowFiles*>(row);
            prepared.push_back(file ? CreateReducedRow(*file) : nullptr);
        }
    }
    if (!IsServerConnected(serverId)) {
        ClearModelessPreparation();
        AfxMessageBox(serverGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    const std::size_t total = prepared.size();
    const auto count = [](std::size_t value) { return KezUtilities::FormatNumber(static_cast<std::uint64_t>(value)); };
    ShowProgress(L"Preparing items for adding to the Action Log...",
                 static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX)));
    for (std::size_t i = 0; i < total; ++i) {
        if (IsProgressUpdateDue(static_cast<unsigned>(std::min<std::size_t>(i + 1, UINT_MAX)), 100, 1)) {
            if (IsProgressShown())
                SetProgressLine(L"Preparing item " + count(i + 1) + L" of " + count(total));
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
        }
        if (!prepared[i]) {
            HideProgress();
            ClearModelessPreparation();
            return eNotPrepared;
        }
    }
    HideProgress();
    std::vector<CRow*> entries(prepared.begin(), prepared.end());
    // The window owns them now.
    prepared.clear();
    window->AddEntries(std::move(entries));
    return eAdded;
}
