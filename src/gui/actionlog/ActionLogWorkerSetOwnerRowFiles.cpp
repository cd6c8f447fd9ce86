#include "gui/actionlog/ActionLogWorkerSetOwnerRowFiles.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const wchar_t* kSetOwnerWorkerName = L"SetOwnerOfFiles";

const bool s_setOwnerRegistered = [] {
    CActionLogWorkerSetOwnerRowFiles::GetMessageIdOwnerSet();
    return true;
}();

// The user's name on the server; empty for user 0.
std::wstring UserName(std::uint16_t serverId, std::uint16_t userId)
{
    return userId == 0 ? std::wstring() : CVQZServersData::GetUserName(serverId, userId);
}

} // namespace

CActionLogWorkerSetOwnerRowFiles::CActionLogWorkerSetOwnerRowFiles(std::uint16_t serverId)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(kSetOwnerWorkerName, serverId)
{
}

CActionLogWorkerBase* CActionLogWorkerSetOwnerRowFiles::Clone() const
{
    return new CActionLogWorkerSetOwnerRowFiles(*this);
}

UINT CActionLogWorkerSetOwnerRowFiles::GetMessageIdOwnerSet()
{
    static const UINT id = ::RegisterWindowMessageW(kMessageOwnerSet);
    return id;
}

SActionLogParams CActionLogWorkerSetOwnerRowFiles::MakeParams(std::uint16_t serverId)
{
    return MakeServerWindowParams(L"Setting owner...", L"Setting owner... (on server '", L"&Set owner", 343, serverId);
}

void CActionLogWorkerSetOwnerRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFilesWithModelessPreparation::DefineColumns(columns);
    const std::uint16_t serverId = GetSourceServerId();
    SVListCtrlColumn column;
    column.m_iId = static_cast<std::int32_t>(kColOwnerToSet);
    column.m_strName = L"Owner to set";
    column.m_uiWidth = 100;
    column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
    column.m_bRemovable = false;
    column.m_ValueText = SVListCtrlColumnADInfo(
        ADTexter<unsigned short, ADTexterDataUserNameFromId>(ADTexterDataUserNameFromId(serverId)),
        KezAD::ADTexterNullGlobalDefault(), L"N/A");
    column.m_ValueOrder = SVListCtrlColumnNullInfo(
        ADLesser<unsigned short, ADLesserDataUserNameFromId>(ADLesserDataUserNameFromId(serverId)),
        KezAD::ADLesserNullGlobalDefault());
    columns.emplace_back(column.m_iId, column);
}

bool CActionLogWorkerSetOwnerRowFiles::BeginProcessing()
{
    if (!CActionLogWorkerBaseRowFilesWithModelessPreparation::BeginProcessing())
        return false;
    CDlgActionLog* window = GetWindow();
    m_vecNotifyWindows = window ? window->GetNotifyWindows() : std::vector<HWND>();
    return true;
}

CRowFiles* CActionLogWorkerSetOwnerRowFiles::CreatePreparedItem(const CRow* row)
{
    CRowFiles* item = CreateEntryRow(row);
    const auto* file = dynamic_cast<const CRowFiles*>(row);
    if (!item || !file)
        return item;
    if (const AD<unsigned short>* owner = KezAD::ADCast<unsigned short>(file->FindValue(CRowFiles::eColOwner))) {
        if (const unsigned short* value = owner->Get())
            item->AddColumn<unsigned short>(CRowFiles::eColOwner, *value);
    }
    if (const AD<unsigned int>* links = KezAD::ADCast<unsigned int>(file->FindValue(CRowFiles::eColFolderLinks))) {
        if (const unsigned int* value = links->Get())
            item->AddFolderLinks(*value);
        else
            item->AddFolderLinks();
    }
    return item;
}

bool CActionLogWorkerSetOwnerRowFiles::CreateModelessPreparationDialog(
    CDlgActionLog* window, UINT, CActionLogWorkerBaseRowFilesWithModelessPreparation*, std::uint16_t)
{
    kez::actionlog::IPreparationDialogs& dialogs = kez::actionlog::GetPreparationDialogs();
    if (!dialogs.IsAvailable()) {
        AfxMessageBox(kNotAvailable, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    std::vector<CRowFiles*>& prepared = GetPreparedItems();
    std::wstring name;
    if (prepared.size() == 1 && prepared.front())
        name = prepared.front()->GetName().GetText();
    return dialogs.CreateOwner(window, &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished, name,
                               &m_usCurrentOwner, &m_usOwner, &prepared, m_bNoRecursion);
}

int CActionLogWorkerSetOwnerRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window or no server!", true);
        return eNotPrepared;
    }
    if (m_usOwner != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"An owner to set is left from before!", true);
    if (items.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No rows to prepare!", true);
        return eNothingToAdd;
    }
    std::vector<CRowFiles*>& prepared = GetPreparedItems();
    // The dialog of an earlier preparation may still work on them.
    if (!prepared.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A preparation is still under way!", true);
        return eNotPrepared;
    }
    static constexpr SPreparationReading kReading{
        L"CActionLogWorkerSetOwnerRowFiles::PrepareAddToActionLogSpecialized",
        L"Sorry,\nsetting owner cannot be done!\n\nReason:\nThe Kez QZ server is not available anymore!",
        L"Sorry,\nsetting owner cannot be done right now!\n\nReason:\nNo worker session could be "
        L"acquired.\nPlease wait until another job is done and then try again.",
        L"Retrieving current owners...",
        L"Owner for item ",
        /*clearOnFailure=*/false};
    bool comparing = true;
    m_usCurrentOwner = 0;
    const int read =
        ReadPreparedItems(kReading, items, m_bNoRecursion,
                          [&](CKezDbServerBase& session, CRow* row, std::size_t index, const wchar_t*& message) -> int {
                              const auto* file = dynamic_cast<const CRowFiles*>(row);
                              CRowFiles* item = file ? CreatePreparedItem(file) : nullptr;
                              if (!item)
                                  return eNotPrepared;
                              prepared.push_back(item);
                              // Only what the row lacks is read.
                              bool found = false;
                              item->FillColumns(&session, CRowFiles::eWantOwner | CRowFiles::eWantFolderLinks,
                                                /*onlyMissing=*/true, &found);
                              const AD<unsigned short>* owner =
                                  KezAD::ADCast<unsigned short>(item->FindValue(CRowFiles::eColOwner));
                              if (!owner || !owner->Get()) {
                                  message = kSeriousError;
                                  return eNothingToAdd;
                              }
                              if (comparing) {
                                  if (index == 0) {
                                      m_usCurrentOwner = *owner->Get();
                                  } else if (*owner->Get() != m_usCurrentOwner) {
                                      m_usCurrentOwner = 0;
                                      comparing = false;
                                  }
                              }
                              return eAdded;
                          });
    if (read != eAdded)
        return read;
    return CreateModelessPreparationDialog(window, CDlgActionLog::GetMessageIdModelessPreparationFinished(), this,
                                           serverId)
               ? eAdded
               : eNotPrepared;
}

int CActionLogWorkerSetOwnerRowFiles::PrepareAddToActionLog(const std::vector<CRow*>& items)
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
        for (const CRow* row : items) {
            CRowFiles* item = row ? CreatePreparedItem(row) : nullptr;
            if (!item) {
                ClearModelessPreparation();
                m_usOwner = 0;
                return eNotPrepared;
            }
            prepared.push_back(item);
        }
    }
    if (!IsServerConnected(serverId)) {
        ClearModelessPreparation();
        m_usOwner = 0;
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    const unsigned total = static_cast<unsigned>(std::min<std::size_t>(prepared.size(), UINT_MAX));
    ShowProgress(L"Preparing items for adding to the Action Log...", total);
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        if (IsProgressShown() && IsProgressUpdateDue(static_cast<unsigned>(i + 1), 100, 1))
            SetProgressLine(L"Preparing item " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(i + 1)) +
                            L" of " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(prepared.size())));
        if (!prepared[i]) {
            HideProgress();
            ClearModelessPreparation();
            m_usOwner = 0;
            return eNotPrepared;
        }
        if (!prepared[i]->HasColumn(kColOwnerToSet))
            prepared[i]->AddColumn<unsigned short>(kColOwnerToSet, m_usOwner);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    HideProgress();
    std::vector<CRow*> entries(prepared.begin(), prepared.end());
    // The window owns them now.
    prepared.clear();
    m_usOwner = 0;
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerSetOwnerRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    bool goOn = true;
    const CRowFiles* file =
        CheckPreparedEntry(window, item, ok, goOn, L"Owner was NOT set! (Reason: Critcal internal error!)",
                           L"Owner was NOT set! (Reason: External folder link found!)");
    if (!file)
        return goOn;
    CKezDbServerBase* session = GetWorkerSession();
    const AD<unsigned short>* toSet = KezAD::ADCast<unsigned short>(file->FindValue(kColOwnerToSet));
    if (!toSet || !toSet->Get()) {
        ok = false;
        window->SetInfo(L"Owner NOT set successfully! (new owner could not be retrieved!)");
        return true;
    }
    const AD<unsigned short>* current = KezAD::ADCast<unsigned short>(file->FindValue(CRowFiles::eColOwner));
    if (!current || !current->Get()) {
        ok = false;
        window->SetInfo(L"Owner was NOT set! (Reason: Critcal internal error!)");
        return true;
    }
    const std::uint16_t newOwner = *toSet->Get();
    const std::uint16_t oldOwner = *current->Get();
    if (newOwner == oldOwner) {
        window->SetInfo(L"Owner set successfully! (the owner was already as desired!)");
        return true;
    }
    const CUUID uuid = file->GetUUID();
    CVDBFile dbFile(session);
    if (!dbFile.SetOwner(newOwner, uuid)) {
        ok = false;
        const CVDBConstants::DBERROR& error = dbFile.GetLastErrorDetail();
        window->SetInfo(L"Owner could not be set! (Reason: " + kez::utils::FromUtf8(error.GetText()) + L")");
        window->SetErrorCode(CKezDbServerBase::GetErrorCodeAsString(error));
        return true;
    }
    const std::uint16_t serverId = GetSourceServerId();
    const std::wstring newName = UserName(serverId, newOwner);
    window->SetInfo(L"Owner set successfully! (from " + UserName(serverId, oldOwner) + L" to " + newName + L")");
    for (HWND target : m_vecNotifyWindows) {
        auto* copy = new CUUID(uuid);
        auto* owner = new SActionLogOwnerSet{newOwner, newName};
        if (!::PostMessageW(target, GetMessageIdOwnerSet(), reinterpret_cast<WPARAM>(copy),
                            reinterpret_cast<LPARAM>(owner))) {
            delete copy;
            delete owner;
        }
    }
    return true;
}

CDlgActionLog* CActionLogWorkerSetOwnerRowFiles::OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                                               CWnd* parent, const std::uint16_t* owner, bool reuse,
                                                               HWND notifyWindow, bool noRecursion)
{
    return OpenForRows<CActionLogWorkerSetOwnerRowFiles>(serverId, rows, parent, reuse, notifyWindow,
                                                         L"Failed to open the action log window for setting the owner!",
                                                         [&](CActionLogWorkerSetOwnerRowFiles& worker) {
                                                             worker.SetNoRecursion(noRecursion);
                                                             if (owner) {
                                                                 worker.SetOwnerToSet(*owner);
                                                                 worker.SetPrepared(true);
                                                             }
                                                         });
}

CDlgActionLog* CActionLogWorkerSetOwnerRowFiles::OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list,
                                                                           int startIndex, CWnd* parent,
                                                                           const std::uint16_t* owner, bool reuse,
                                                                           HWND notifyWindow, bool noRecursion)
{
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, startIndex, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, parent, owner, reuse, notifyWindow, noRecursion);
}
