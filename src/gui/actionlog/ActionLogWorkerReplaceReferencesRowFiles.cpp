/*
 * Replaces references in two preparation stages around a modeless wizard, followed by one server
 * call per file and pair. The first stage turns the given rows into entry rows held in
 * m_vecPreparedItems and lets the wizard work directly on that vector and on m_Replacements. The
 * second stage, run when the wizard is done, puts the map into each entry, empties both members
 * and passes the entries to the window. Processing then reads the entry's own map and not the
 * members, which are free for the next preparation by then.
 */
#include "gui/actionlog/ActionLogWorkerReplaceReferencesRowFiles.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADRowFilesReplacementMap.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/ActionLogEntries.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/platform/ui/DialogStyles.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardSheet.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>
#include <new>

namespace {

constexpr const wchar_t* kReplaceReferencesWorkerName = L"ReplaceReferencesInFiles";
constexpr std::uint32_t kIconId = 342;

// Compared with the session's GetLastError after a refused ReplaceReference. These three codes get
// a text of their own in ProcessItem; other codes fall back to the text of the server's error
// detail.
constexpr int kErrSameAsOriginal = -32765;
constexpr int kErrReplacementAlreadyThere = -32755;
constexpr int kErrOriginalNotThere = -32754;

// The local static is built on the first call, so a factory can be installed even while other
// static objects are still being initialized. While it is empty, the first stage uses
// CreateWizardSheet.
CActionLogWorkerReplaceReferencesRowFiles::FCreateWizard& WizardFactory()
{
    static CActionLogWorkerReplaceReferencesRowFiles::FCreateWizard factory;
    return factory;
}

// Not visible: the first page shows the sheet once it knows there is something to work on.
constexpr DWORD kWizardStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;

// The sheet receives the pointers and no copies, so the worker that owns the items and the map has
// to outlive it.
bool CreateWizardSheet(CDlgActionLog& window, UINT completionMessage, const std::wstring& name, std::uint16_t serverId,
                       std::vector<CRow*>* items, CRowFilesReplacementMap* replacements)
{
    auto* sheet = new (std::nothrow)
        CReplaceReferencesWizardSheet(&window, completionMessage, name, serverId, items, replacements);
    // std::nothrow turns a failed allocation into null, which ends like a window that could not be
    // created: false here, eNotPrepared from the first stage.
    if (!sheet)
        return false;
    // A sheet that got its window deletes itself once the window is gone; one that got none
    // is still ours.
    if (!sheet->Create(&window, kWizardStyle, 0)) {
        delete sheet;
        return false;
    }
    return true;
}

// The limit is applied before the cast. With a 64-bit size_t, 4294967296 would otherwise be cut to
// 0 and give an empty progress range; this way it becomes 4294967295.
unsigned Clamped(std::size_t value)
{
    return static_cast<unsigned>(std::min<std::size_t>(value, UINT_MAX));
}

} // namespace

// Windows gives the same number to everyone who registers the same text, so a receiver needs only
// the text. Changing a text cuts off the receivers that register it themselves.
const UINT CActionLogWorkerReplaceReferencesRowFiles::m_stcuiMessageIdModelessPreparationStarting =
    ::RegisterWindowMessageW(L"CActionLogWorkerReplaceReferencesRowFiles::m_stcuiMessageIdModelessPreparationStarting");
const UINT CActionLogWorkerReplaceReferencesRowFiles::m_stcuiMessageIdModelessPreparationFinished =
    ::RegisterWindowMessageW(L"CActionLogWorkerReplaceReferencesRowFiles::m_stcuiMessageIdModelessPreparationFinished");
// This text does not follow the member's name as the two above do. A receiver has to register
// exactly this one.
const UINT CActionLogWorkerReplaceReferencesRowFiles::m_stcuiMessageIdReferencesReplaced =
    ::RegisterWindowMessageW(L"KezDbManagerCActionLogWorkerReplaceReferencesRowFilesReferencesReplaced");

CActionLogWorkerReplaceReferencesRowFiles::FCreateWizard
CActionLogWorkerReplaceReferencesRowFiles::SetWizardFactory(FCreateWizard factory)
{
    // The old factory is moved out before the new one is assigned. The caller gets it back and can
    // install it again later.
    FCreateWizard previous = std::move(WizardFactory());
    WizardFactory() = std::move(factory);
    return previous;
}

CActionLogWorkerReplaceReferencesRowFiles::CActionLogWorkerReplaceReferencesRowFiles(std::uint16_t serverId)
    : CActionLogWorkerBaseRowFiles(kReplaceReferencesWorkerName, serverId)
{
}

// m_vecPreparedItems is left out on purpose of the initializers: it holds owning pointers, and two
// workers with the same pointers would both delete the rows. The notify windows start empty too,
// since BeginProcessing fills them for each run.
CActionLogWorkerReplaceReferencesRowFiles::CActionLogWorkerReplaceReferencesRowFiles(
    const CActionLogWorkerReplaceReferencesRowFiles& other)
    : CActionLogWorkerBaseRowFiles(other), m_Replacements(other.m_Replacements)
{
    if (!other.m_vecPreparedItems.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A worker with prepared items is copied!", true);
}

CActionLogWorkerReplaceReferencesRowFiles::~CActionLogWorkerReplaceReferencesRowFiles()
{
    // Deletes the rows of a preparation that never reached its hand-over. After a hand-over the
    // vector is empty, so rows that belong to the window are not touched.
    DestroyPreparedItems();
}

CActionLogWorkerBase* CActionLogWorkerReplaceReferencesRowFiles::Clone() const
{
    return new CActionLogWorkerReplaceReferencesRowFiles(*this);
}

SActionLogParams CActionLogWorkerReplaceReferencesRowFiles::MakeParams(std::uint16_t serverId)
{
    return MakeServerWindowParams(L"Replace references...", L"Replace references... (on server '", L"&Replace", kIconId,
                                  serverId);
}

void CActionLogWorkerReplaceReferencesRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFiles::DefineColumns(columns);
    SVListCtrlColumn column;
    // The same key under which PrepareAddToActionLog stores the map in an entry. The column finds
    // its value by it, so the two have to stay equal.
    column.m_iId = static_cast<std::int32_t>(kColReplacements);
    column.m_strName = L"Replacements";
    column.m_uiWidth = 100;
    column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
    column.m_ValueText = SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), KezAD::ADTexterNullGlobalDefault(), L"N/A");
    column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), KezAD::ADLesserNullGlobalDefault());
    columns.emplace_back(column.m_iId, column);
}

bool CActionLogWorkerReplaceReferencesRowFiles::CanAddItems()
{
    // Prepared items exist from the first stage until the hand-over or the clearing. During that
    // time the wizard holds a pointer to the vector, and further rows would change it under the
    // wizard.
    return !IsPreparing() && m_vecPreparedItems.empty() && CActionLogWorkerBaseRowFiles::CanAddItems();
}

bool CActionLogWorkerReplaceReferencesRowFiles::IsSameSource(const CActionLogWorkerBase* other) const
{
    return m_vecPreparedItems.empty() && CActionLogWorkerBaseRowFiles::IsSameSource(other);
}

void CActionLogWorkerReplaceReferencesRowFiles::DestroyPreparedItems()
{
    for (CRow* item : m_vecPreparedItems)
        delete item;
    // Emptying the vector makes a second call harmless, as when the destructor runs after
    // ClearModelessPreparation. The vector itself stays in place, so a pointer to it remains
    // valid.
    m_vecPreparedItems.clear();
}

// Brings the worker back to the state the first stage expects: no items and no replacements. What
// remained of either would be reported there as a failed precondition.
void CActionLogWorkerReplaceReferencesRowFiles::ClearModelessPreparation()
{
    DestroyPreparedItems();
    m_Replacements.clear();
}

// Works on new rows made from the given ones, which are neither changed nor taken over. On success
// the window still has no entries.
int CActionLogWorkerReplaceReferencesRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window or no server!", true);
    if (!m_vecPreparedItems.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Prepared items are left over!", true);
    if (!m_Replacements.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The replacement map is not empty!", true);
    if (items.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No rows to replace the references of!", true);
    // The wizard needs its owner window.
    if (!window)
        return eNotPrepared;

    const std::size_t total = items.size();
    std::wstring singleName;
    ShowProgress(L"Preparing items for adding to the Options window...", Clamped(total));
    for (std::size_t i = 0; i < total; ++i) {
        UpdatePreparingItemLine(i + 1, total, 100);
        const auto* file = dynamic_cast<const CRowFiles*>(items[i]);
        CRowFiles* entry = file ? CreateEntryRow(file) : nullptr;
        // Reached for a row that is no CRowFiles as well as for a failed copy. Entries made before
        // it stay owned by the vector until ClearModelessPreparation or the destructor deletes
        // them.
        if (!entry) {
            HideProgress();
            return eNotPrepared;
        }
        m_vecPreparedItems.push_back(entry);
        // Only a single row gives its name to the wizard. For two or more rows singleName stays
        // empty.
        if (total == 1)
            singleName = NameOf(*file);
        // The position counts finished rows, so 3 rows give 1, 2 and 3 against the total of 3 set
        // above. The cap is INT_MAX here because the position is an int, while the total is
        // unsigned.
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    HideProgress();

    // Sent, so every notify window has taken its note before the wizard shows.
    const std::vector<HWND> notify = window->GetNotifyWindows();
    // This goes out before it is known whether the wizard can be made, so a receiver must be ready
    // for a start that no wizard follows.
    for (HWND target : notify)
        ::SendMessageW(target, m_stcuiMessageIdModelessPreparationStarting, 0, 0);

    const FCreateWizard& factory = WizardFactory();
    // Both makers get the completion message of CDlgActionLog, which goes to the window, and not
    // this class's own finished message, which is for the notify windows. The last two arguments
    // point into this worker.
    const bool created = factory ? factory(*window, CDlgActionLog::GetMessageIdModelessPreparationFinished(),
                                           singleName, serverId, &m_vecPreparedItems, &m_Replacements)
                                 : CreateWizardSheet(*window, CDlgActionLog::GetMessageIdModelessPreparationFinished(),
                                                     singleName, serverId, &m_vecPreparedItems, &m_Replacements);
    return created ? eAdded : eNotPrepared;
}

// The rows come from m_vecPreparedItems and not from the parameter, which is expected to be empty.
int CActionLogWorkerReplaceReferencesRowFiles::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!items.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Rows given to the prepared replacements!", true);
    if (!window || serverId == 0 || serverId == kNoServer || m_Replacements.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window, no server or no replacements!", true);
    if (m_vecPreparedItems.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No prepared items to add!", true);
    // Without a window nothing takes the entries; without replacements they would have
    // nothing to do and still report success; without items a hidden window would stay.
    if (!window || m_Replacements.empty() || m_vecPreparedItems.empty()) {
        ClearModelessPreparation();
        return eNotPrepared;
    }

    // Counted afresh, since the wizard may have removed rows: of 10 prepared items with 3 dropped,
    // 7 are left here.
    const std::size_t total = m_vecPreparedItems.size();
    ShowProgress(L"Preparing items for adding to the Action Log...", Clamped(total));
    for (std::size_t i = 0; i < total; ++i) {
        UpdatePreparingItemLine(i + 1, total, 100);
        auto* entry = dynamic_cast<CRowFiles*>(m_vecPreparedItems[i]);
        if (!entry) {
            // One bad item ends the whole hand-over. Entries that already got their map are
            // deleted with the rest, so the window never receives a part of the selection.
            HideProgress();
            ClearModelessPreparation();
            return eNotPrepared;
        }
        // An entry keeps a value it has already.
        if (!entry->HasColumn(kColReplacements))
            entry->AddColumn<CRowFilesReplacementMap>(kColReplacements, m_Replacements);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    HideProgress();
    // The members are emptied before AddEntries, so a call back into the worker from there finds
    // no prepared items. It also keeps the destructor from deleting rows the window owns.
    std::vector<CRow*> entries = std::move(m_vecPreparedItems);
    // The window owns them now.
    m_vecPreparedItems.clear();
    m_Replacements.clear();
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerReplaceReferencesRowFiles::BeginProcessing()
{
    if (!CActionLogWorkerBaseRowFiles::BeginProcessing())
        return false;
    CDlgActionLog* window = GetWindow();
    // Taken once per run. A window that registers while the run is going on is not told about its
    // entries until the next run.
    m_vecNotifyWindows = window ? window->GetNotifyWindows() : std::vector<HWND>();
    return true;
}

void CActionLogWorkerReplaceReferencesRowFiles::AppendErrorCode(CDlgActionLog* window, const std::wstring& text,
                                                                const std::wstring& separator)
{
    if (!window)
        return;
    // Held from the lookup to the SetText, so the text cannot change between reading the old value
    // and writing the longer one.
    std::lock_guard lock(window->GetList().GetRowLock());
    CDlgActionLog::CRowForActionLog* entry = window->GetCurrentEntry();
    const KezAD::ADBase* value =
        entry ? entry->FindValue(static_cast<unsigned>(CDlgActionLog::eColErrorCode)) : nullptr;
    if (!value)
        return;
    std::wstring current;
    if (!value->IsNull())
        value->GetText(current);
    // For two refused pairs the text grows from "P1" to "P1: reason", then "P1: reason; P2" and
    // "P1: reason; P2: reason". The separator is dropped while the text is still empty.
    entry->SetText(CDlgActionLog::eColErrorCode, current.empty() ? text : current + separator + text);
}

// The result and ok say different things. False is returned only when the session or the entry's
// map value is missing; a refused replacement sets ok to false and still returns true.
bool CActionLogWorkerReplaceReferencesRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(L"Critcal internal error concerning the worker session!!");
        return false;
    }
    const auto* file = dynamic_cast<const CRowFiles*>(item);
    const AD<CRowFilesReplacementMap>* value =
        file ? KezAD::ADCast<CRowFilesReplacementMap>(file->FindValue(kColReplacements)) : nullptr;
    if (!value) {
        ok = false;
        window->SetInfo(L"Critcal internal error with internal structure!!");
        return false;
    }
    // A retried entry starts without the reasons of its last attempt.
    window->SetErrorCode(std::wstring());
    const CUUID uuid = file->GetUUID();
    // A static object, so the reference below can bind to it or to the entry's map without copying
    // either.
    static const CRowFilesReplacementMap kEmpty;
    const CRowFilesReplacementMap& replacements = value->Get() ? *value->Get() : kEmpty;
    const std::size_t pairs = replacements.size();
    std::size_t failures = 0;
    for (const auto& [original, replacement] : replacements) {
        // The replacement goes before the original here, the reverse of the order in the map's
        // pairs. Swapped arguments would replace in the wrong direction. A refused pair does not
        // stop the loop, so the remaining ones are still tried.
        if (session->ReplaceReference(uuid, replacement.GetUUID(), original.GetUUID()))
            continue;
        ++failures;
        // With a single pair the reason stands alone, as there is nothing to tell apart.
        if (pairs > 1)
            AppendErrorCode(window, KezAD::ADValueTraits<CRowFilesReplacementMap>::GetPairText(original, replacement),
                            L"; ");
        std::wstring reason;
        switch (session->GetLastError()) {
        case kErrSameAsOriginal:
            reason = L"Replacement is same as original!";
            break;
        case kErrReplacementAlreadyThere:
            reason = NameOf(replacement) + L" already exists!";
            break;
        case kErrOriginalNotThere:
            reason = NameOf(original) + L" does not exist!";
            break;
        default:
            reason = CKezDbServerBase::GetErrorString(session->GetLastErrorDetail(), true, false);
            break;
        }
        AppendErrorCode(window, reason, L": ");
        ok = false;
    }
    // ok is only ever set to false above, so the success text depends on the caller passing it in
    // as true.
    if (ok) {
        window->SetInfo(pairs == 1 ? L"The reference has been replaced successfully!"
                                   : L"The references have been replaced successfully!");
    } else if (pairs == 1) {
        window->SetInfo(L"The reference could not be replaced!");
    } else {
        // Large enough: two ints of 10 digits and the 38 fixed characters make 58 at most.
        wchar_t text[128];
        std::swprintf(text, sizeof text / sizeof text[0], L"%d of %d references could not be replaced!",
                      static_cast<int>(std::min<std::size_t>(failures, INT_MAX)),
                      static_cast<int>(std::min<std::size_t>(pairs, INT_MAX)));
        window->SetInfo(text);
    }
    // With 3 pairs and 2 failures one reference did change, so the windows are told; with 3
    // failures nothing changed and they are not. Posting keeps the run from waiting for them.
    if (ok || failures != pairs) {
        for (HWND target : m_vecNotifyWindows)
            ::PostMessageW(target, m_stcuiMessageIdReferencesReplaced, 0, 0);
    }
    return true;
}

CDlgActionLog* CActionLogWorkerReplaceReferencesRowFiles::OpenActionLog(std::uint16_t serverId,
                                                                        const std::vector<CRow*>& rows, CWnd* parent,
                                                                        bool reuse, HWND notifyWindow)
{
    using Worker = CActionLogWorkerReplaceReferencesRowFiles;
    // Checked before a window is opened, so an empty selection leaves no empty window behind.
    if (rows.empty())
        return nullptr;
    CDlgActionLog* window = nullptr;
    Worker* worker = OpenWindowFor(MakeParams(serverId), Worker(serverId), parent, reuse, notifyWindow,
                                   L"Failed to open the action log window for replacing references!", window);
    if (!worker)
        return nullptr;
    // The window stays while the wizard runs: its entries come when the wizard is done.
    return AddRowsToWindow(*worker, *window, rows, /*keepWhenAdded=*/true);
}

CDlgActionLog* CActionLogWorkerReplaceReferencesRowFiles::OpenActionLog(std::uint16_t serverId, CVListCtrl* list,
                                                                        int startIndex, CWnd* parent, bool reuse,
                                                                        HWND notifyWindow)
{
    // Only the pointers are collected; the rows still belong to the list.
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, startIndex, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, parent, reuse, notifyWindow);
}
