/*
 * Sets the access rights of files, folders and projects to what a modeless dialog chose. The
 * preparation makes one item per row, reads its current rights and sums them up in m_pRightsToSet,
 * which the dialog starts from and writes the choice back into. The hand-over applies this table
 * to each item's current rights and stores the result in the item, and ProcessItem sends it to the
 * server if it differs. The table has to be all mixed again before the next preparation, so both
 * the hand-over and the clearing reset it.
 */
#include "gui/actionlog/ActionLogWorkerSetAccessRowFiles.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/platform/ui/WaitCursor.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const wchar_t* kSetAccessWorkerName = L"SetAccessToFiles";

// The variable exists for its initializer, which registers the message at program start and not at
// the first successful change.
const bool s_setAccessRegistered = [] {
    CActionLogWorkerSetAccessRowFiles::GetMessageIdAccessSet();
    return true;
}();

// The dialog keeps a pointer to the finished message for its whole life.
const UINT& FinishedMessageId()
{
    // Static, because the dialog gets the address of this very variable. The address of a local or
    // a parameter would dangle after the call that opened the dialog.
    static const UINT id = CDlgActionLog::GetMessageIdModelessPreparationFinished();
    return id;
}

// The value of a 16-bit column; null when missing, null or of another type.
const unsigned short* UShortOf(const CRowFiles& row, unsigned column)
{
    const AD<unsigned short>* value = KezAD::ADCast<unsigned short>(row.FindValue(column));
    return value ? value->Get() : nullptr;
}

// Both rights columns come from here, so they show and sort a value in the same way and differ
// only in id, title and whether they can be removed.
SVListCtrlColumn AccessColumn(unsigned id, const wchar_t* title, bool removable)
{
    SVListCtrlColumn column;
    column.m_iId = static_cast<std::int32_t>(id);
    column.m_strName = title;
    column.m_uiWidth = 130;
    column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
    column.m_bRemovable = removable;
    column.m_ValueText = SVListCtrlColumnADInfo(ADTexter<unsigned short, ADTexterDataAccess>(),
                                                KezAD::ADTexterNullGlobalDefault(), L"N/A");
    column.m_ValueOrder =
        SVListCtrlColumnNullInfo(ADLesser<unsigned short, ADLesserDataAccess>(), KezAD::ADLesserNullGlobalDefault());
    return column;
}

} // namespace

// The table lives on the heap and the dialog gets its raw address. While a dialog works, the table
// may be changed in place but the pointer must not be given another object.
CActionLogWorkerSetAccessRowFiles::CActionLogWorkerSetAccessRowFiles(std::uint16_t serverId)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(kSetAccessWorkerName, serverId),
      m_pRightsToSet(std::make_unique<CAccessRightsTable>())
{
}

// Each worker gets a table of its own, so a choice written for one cannot change the other. The
// notify windows are not copied, as BeginProcessing fills them for each run.
CActionLogWorkerSetAccessRowFiles::CActionLogWorkerSetAccessRowFiles(const CActionLogWorkerSetAccessRowFiles& other)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(other),
      m_pRightsToSet(other.m_pRightsToSet ? std::make_unique<CAccessRightsTable>(*other.m_pRightsToSet) : nullptr),
      m_strSingleItemName(other.m_strSingleItemName), m_bNoRecursion(other.m_bNoRecursion)
{
    // make_unique throws when memory runs out and does not return null, so the table is missing
    // here only if the source had none.
    if (!m_pRightsToSet)
        KEZ_REPORT_ERROR(KezDebug::eFailedPostcondition, L"The access rights to set could not be made!", true);
}

CActionLogWorkerSetAccessRowFiles::~CActionLogWorkerSetAccessRowFiles() = default;

CActionLogWorkerBase* CActionLogWorkerSetAccessRowFiles::Clone() const
{
    return new CActionLogWorkerSetAccessRowFiles(*this);
}

UINT CActionLogWorkerSetAccessRowFiles::GetMessageIdAccessSet()
{
    // Registered on the first call, whoever makes it. This lets s_setAccessRegistered call it
    // during static initialization without depending on any order.
    static const UINT id = ::RegisterWindowMessageW(kMessageAccessSet);
    return id;
}

SActionLogParams CActionLogWorkerSetAccessRowFiles::MakeParams(std::uint16_t serverId)
{
    return MakeServerWindowParams(L"Setting access...", L"Setting access... (on server '", L"&Set access", 336,
                                  serverId);
}

void CActionLogWorkerSetAccessRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFilesWithModelessPreparation::DefineColumns(columns);
    // Shows the rights read during the preparation. ProcessItem compares this value with the one
    // to set but does not update it after a successful change.
    const SVListCtrlColumn current = AccessColumn(CRowFiles::eColAccessRights, L"Current access rights", true);
    columns.emplace_back(current.m_iId, current);
    const SVListCtrlColumn toSet = AccessColumn(kColAccessRightsToSet, L"Access rights to set", false);
    columns.emplace_back(toSet.m_iId, toSet);
}

bool CActionLogWorkerSetAccessRowFiles::BeginProcessing()
{
    if (!CActionLogWorkerBaseRowFilesWithModelessPreparation::BeginProcessing())
        return false;
    CDlgActionLog* window = GetWindow();
    // Taken once per run, so ProcessItem sends every success of the run to the same set of
    // windows.
    m_vecNotifyWindows = window ? window->GetNotifyWindows() : std::vector<HWND>();
    return true;
}

// Resets the object in place, which keeps the address the dialog may hold. The next preparation
// refuses a table that is not all mixed.
void CActionLogWorkerSetAccessRowFiles::ResetRightsToSet()
{
    if (m_pRightsToSet)
        m_pRightsToSet->Reset();
}

// m_bNoRecursion stays as it is: it is set when the window is opened and applies to later
// preparations too.
void CActionLogWorkerSetAccessRowFiles::ClearModelessPreparation()
{
    CActionLogWorkerBaseRowFilesWithModelessPreparation::ClearModelessPreparation();
    ResetRightsToSet();
    m_strSingleItemName.clear();
}

// The way out when the hand-over loop fails, so that neither the progress display nor
// half-finished items remain.
void CActionLogWorkerSetAccessRowFiles::AbandonPreparation()
{
    HideProgress();
    ClearModelessPreparation();
}

int CActionLogWorkerSetAccessRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window or no server!", true);
        return eNotPrepared;
    }
    // Rights left from an earlier choice would otherwise pass for the state of the new rows, so
    // the preparation stops here before any item is made.
    if (!m_pRightsToSet || !m_pRightsToSet->IsAllMixed()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The access rights to set are not in their made state!", true);
        return eNotPrepared;
    }
    if (items.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No rows to set the access rights of!", true);
        return eNothingToAdd;
    }
    std::vector<CRowFiles*>& prepared = GetPreparedItems();
    // The dialog of an earlier preparation may still work on them.
    if (!prepared.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A preparation is still under way!", true);
        return eNotPrepared;
    }
    // The name is written only for a single row. Without this, a preparation of several rows could
    // show the name of an earlier one.
    m_strSingleItemName.clear();
    // The texts ReadPreparedItems needs for this operation. With clearOnFailure set, the failure
    // path below returns the result and clears nothing itself.
    static constexpr SPreparationReading kReading{
        L"CActionLogWorkerSetAccessRowFiles::PrepareAddToActionLogSpecialized",
        L"Sorry,\nsetting access rights cannot be done!\n\nReason:\nThe Kez QZ server is not available anymore!",
        L"Sorry,\nsetting access rights cannot be done right now!\n\nReason:\nNo worker session could be "
        L"acquired.\nPlease wait until another job is done and then try again.",
        L"Retrieving current access rights...",
        L"Access rights for item ",
        /*clearOnFailure=*/true};
    const std::size_t total = items.size();
    bool summing = true;
    const int read =
        ReadPreparedItems(kReading, items, m_bNoRecursion,
                          [&](CKezDbServerBase& session, CRow* row, std::size_t index, const wchar_t*& message) -> int {
                              // The code down to the end of the lambda prepares one row. It
                              // answers eAdded when the item is complete and otherwise the reason
                              // why it is not.
                              const auto* file = dynamic_cast<const CRowFiles*>(row);
                              if (!file)
                                  return eNotPrepared;
                              // The caller's row stays as it is: the item takes what the row has and reads the rest.
                              CRowFiles* item = CreateEntryRow(file);
                              if (!item)
                                  return eNotPrepared;
                              // Stored before its columns are filled, so the worker owns the item
                              // from here on and the early return below does not leak it.
                              prepared.push_back(item);
                              // Rights the row already has are taken over, and since FillColumns
                              // is told onlyMissing, they need not be read from the server again.
                              // A null value is not taken over and counts as missing.
                              if (const unsigned short* rights = UShortOf(*file, CRowFiles::eColAccessRights))
                                  item->AddAccessRights(*rights);
                              if (const AD<unsigned int>* links =
                                      KezAD::ADCast<unsigned int>(file->FindValue(CRowFiles::eColFolderLinks))) {
                                  if (const unsigned int* value = links->Get())
                                      item->AddFolderLinks(*value);
                              }
                              // Needed for the call only; its value is not looked at. Whether the
                              // reading worked is judged by the rights being present afterwards.
                              bool found = false;
                              item->FillColumns(&session, CRowFiles::eWantAccessRights | CRowFiles::eWantFolderLinks,
                                                /*onlyMissing=*/true, &found);
                              const unsigned short* rights = UShortOf(*item, CRowFiles::eColAccessRights);
                              if (!rights) {
                                  // Tells the user why the preparation ended, together with the
                                  // result eCurrentNotRead.
                                  message = kNotRead;
                                  return eCurrentNotRead;
                              }
                              // A folder or project counts no folder links of its own.
                              const unsigned short type = item->HasColumn(CRowFiles::eColType) ? item->GetType() : 0;
                              if (type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject) {
                                  // Adds the column without a value, and only if neither the row
                                  // nor FillColumns supplied one, so an existing count is kept.
                                  if (!item->HasColumn(CRowFiles::eColFolderLinks))
                                      item->AddFolderLinks();
                              }
                              if (summing) {
                                  // The first row replaces the table, because it starts all mixed
                                  // and merging into it would lose that row's rights. Of three
                                  // rows, row 0 is assigned and rows 1 and 2 are merged.
                                  if (index == 0)
                                      *m_pRightsToSet = CAccessRightsTable(*rights);
                                  else
                                      m_pRightsToSet->Merge(*rights);
                                  // Once everything is mixed, further rows cannot make the sum
                                  // more definite, so the merging stops. The loop still prepares
                                  // the remaining items.
                                  summing = !m_pRightsToSet->IsAllMixed();
                              }
                              if (total == 1)
                                  m_strSingleItemName =
                                      item->HasColumn(CRowFiles::eColName) ? item->GetName().GetText() : std::wstring();
                              return eAdded;
                          });
    // Any other result goes straight to the caller, and no dialog opens over an incomplete set of
    // items.
    if (read != eAdded)
        return read;
    return CreateModelessPreparationDialog(window, FinishedMessageId(), this, serverId) ? eAdded : eNotPrepared;
}

// The message id parameter is unnamed because the dialog needs an address that lasts, which a
// parameter passed by value cannot offer; FinishedMessageId supplies it. The prepared items and
// the table are taken from this object.
bool CActionLogWorkerSetAccessRowFiles::CreateModelessPreparationDialog(
    CDlgActionLog* window, UINT, CActionLogWorkerBaseRowFilesWithModelessPreparation*, std::uint16_t)
{
    kez::actionlog::IPreparationDialogs& dialogs = kez::actionlog::GetPreparationDialogs();
    if (!dialogs.IsAvailable()) {
        AfxMessageBox(kNotAvailable, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!window || !m_pRightsToSet)
        return false;
    // The table is both the dialog's current rights (copied) and where it writes the choice.
    return dialogs.CreateSetAccess(window, &FinishedMessageId(), m_strSingleItemName, *m_pRightsToSet,
                                   m_pRightsToSet.get(), &GetPreparedItems(), m_bNoRecursion);
}

int CActionLogWorkerSetAccessRowFiles::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CWaitCursor wait;
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer || !m_pRightsToSet) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window, no server or no access rights!", true);
        return eNotPrepared;
    }
    if (!items.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Rows given to the prepared access rights!", true);
    std::vector<CRowFiles*>& prepared = GetPreparedItems();
    // The server may have gone while the dialog was open. The preparation is cleared before the
    // message box, because the box handles other messages while it shows and these should not find
    // stale items.
    if (!IsServerConnected(serverId)) {
        ClearModelessPreparation();
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    const std::size_t total = prepared.size();
    ShowProgress(L"Preparing items for adding to the Action Log...",
                 static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX)));
    for (std::size_t i = 0; i < total; ++i) {
        // Counted from 1 and in 64 bits for the text; the calls that take narrower types get it
        // capped, so it cannot wrap.
        const std::uint64_t n = i + 1;
        if (IsProgressShown() &&
            IsProgressUpdateDue(static_cast<unsigned>(std::min<std::uint64_t>(n, UINT_MAX)), 50, 1))
            SetProgressLine(L"Preparing item " + KezUtilities::FormatNumber(n) + L" of " +
                            KezUtilities::FormatNumber(static_cast<std::uint64_t>(total)));
        CRowFiles* item = prepared[i];
        if (!item) {
            AbandonPreparation();
            return eNotPrepared;
        }
        // A value that is already there is kept. An item without current rights gets none, and
        // ProcessItem then reports that the new rights could not be retrieved.
        if (!item->HasColumn(kColAccessRightsToSet) && item->HasColumn(CRowFiles::eColAccessRights)) {
            const unsigned short* current = UShortOf(*item, CRowFiles::eColAccessRights);
            // Worked out per item from its own current rights, so two items may end up with
            // different values from the same choice. A null current value counts as 0.
            item->AddColumn<unsigned short>(kColAccessRightsToSet, m_pRightsToSet->Apply(current ? *current : 0));
        }
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::uint64_t>(n, INT_MAX)));
    }
    HideProgress();
    // The pointers are copied because a vector of CRowFiles pointers cannot be moved into one of
    // CRow pointers. No row is duplicated.
    std::vector<CRow*> entries(prepared.begin(), prepared.end());
    // The window owns them now.
    prepared.clear();
    // Every item carries its own result by now, and ProcessItem reads that column and not the
    // table, so resetting does not affect entries still waiting to be processed.
    ResetRightsToSet();
    m_strSingleItemName.clear();
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerSetAccessRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    if (!m_pRightsToSet) {
        ok = false;
        window->SetInfo(L"Critcal internal error with internal structure!!");
        return false;
    }
    bool goOn = true;
    // Null means the check has already settled this entry with one of the two texts, and goOn is
    // then the answer to give. Below this point the entry is a CRowFiles.
    const CRowFiles* file =
        CheckPreparedEntry(window, item, ok, goOn, L"Access rights were NOT set! (Reason: Critcal internal error!)",
                           L"Access rights were NOT set! (Reason: External folder link found!)");
    if (!file)
        return goOn;
    CKezDbServerBase* session = GetWorkerSession();
    const unsigned short* toSet = UShortOf(*file, kColAccessRightsToSet);
    if (!toSet) {
        ok = false;
        window->SetInfo(L"Access rights NOT set successfully! (new access rights could not be retrieved!)");
        return true;
    }
    const unsigned short* current = UShortOf(*file, CRowFiles::eColAccessRights);
    if (!current) {
        ok = false;
        window->SetInfo(L"Access rights were NOT set! (Reason: Critcal internal error!)");
        return true;
    }
    const unsigned short rights = *toSet;
    // With current 6 and wanted 6 the entry ends here as a success, without a server call and
    // without telling the notify windows. With 6 and 4 the server is sent 4.
    if (rights == *current) {
        window->SetInfo(L"Access rights set successfully! (the access rights were already as desired!)");
        return true;
    }
    const CUUID uuid = file->GetUUID();
    // On refusal the readable reason goes into the info and the bare code into the error code. The
    // method still returns true, as only this entry failed.
    if (!session->SetAccessRights(uuid, rights)) {
        ok = false;
        window->SetInfo(L"Access rights could not be set! (Reason: " +
                        kez::utils::FromUtf8(session->GetLastErrorStr()) + L")");
        window->SetErrorCode(CKezDbServerBase::GetErrorCodeAsString(session->GetLastErrorDetail()));
        return true;
    }
    window->SetInfo(L"Access rights set successfully!");
    for (HWND target : m_vecNotifyWindows) {
        // Each window gets a copy of its own, because the message is handled later and the
        // receiver has to delete what it gets; a shared one would be deleted twice. If posting
        // fails nobody receives the copy, so it is deleted here.
        auto* copy = new CUUID(uuid);
        if (!::PostMessageW(target, GetMessageIdAccessSet(), reinterpret_cast<WPARAM>(copy),
                            static_cast<LPARAM>(rights)))
            delete copy;
    }
    return true;
}

CDlgActionLog* CActionLogWorkerSetAccessRowFiles::OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                                                CWnd* parent, bool reuse, HWND notifyWindow,
                                                                bool noRecursion)
{
    return OpenForRows<CActionLogWorkerSetAccessRowFiles>(
        serverId, rows, parent, reuse, notifyWindow, L"Failed to open the action log window for setting the access!",
        [&](CActionLogWorkerSetAccessRowFiles& worker) { worker.SetNoRecursion(noRecursion); });
}

CDlgActionLog* CActionLogWorkerSetAccessRowFiles::OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list,
                                                                            int startIndex, CWnd* parent, bool reuse,
                                                                            HWND notifyWindow, bool noRecursion)
{
    // The vector only borrows the list's rows; the preparation makes items of its own from them.
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, startIndex, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, parent, reuse, notifyWindow, noRecursion);
}
