/*
 * Adds keywords to files and removes them, each entry of an action log window being worked off
 * against the server. An opening first collects rows, then gets a window with a worker, and then a
 * keyword set, either handed in by the caller or picked in a modal dialog. Entry rows are made
 * after that and refer to the newest set in the worker's deque, so a set must be appended before
 * its entries. During the run ProcessItem reads a file's current keywords, merges or subtracts the
 * entry's set, and writes the whole list back. Windows that asked for news then get the resulting
 * ids by posted message.
 */
#include "gui/actionlog/ActionLogWorkersKeywords.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/DlgAssignKeywords.h"

#include <algorithm>
#include <climits>
#include <set>
#include <typeinfo>

// The values stand in the order of the STexts fields, most of them plain strings, so a swap of two
// neighbours would still compile. Workers keep a pointer to this object, which therefore has to be
// static. The title prefix stops after an opening quote, leaving the server name to follow.
const CActionLogWorkerKeywordsBase::STexts CActionLogWorkerAssignKeywordsRowFiles::kTexts = {
    L"AddKeywordsToFiles",
    L"Add keywords...",
    L"Add keywords... (on server '",
    L"&Add",
    337,
    L"Keywords to assign",
    L"Failed to open the action log window for assigning keywords!",
    L"KezDbManagerCActionLogWorkerAssignKeywordsRowFilesKeywordsAssigned",
};

// The last text has to differ from the one used for adding: the registered message is found by its
// string, and equal strings would give receivers one id for both changes.
const CActionLogWorkerKeywordsBase::STexts CActionLogWorkerUnAssignKeywordsRowFiles::kTexts = {
    L"RemoveKeywordsFromFiles",
    L"Remove keywords...",
    L"Remove keywords... (on server '",
    L"&Remove",
    344,
    L"Keywords to remove",
    L"Failed to open the action log window for removing keywords!",
    L"KezDbManagerCActionLogWorkerUnAssignKeywordsRowFilesKeywordsUnAssigned",
};

namespace {

constexpr const wchar_t* kNoSession = L"Critcal internal error concerning the worker session!!";
constexpr const wchar_t* kNoKeywordSet = L"Critcal internal error with internal structure!!";

// Windows returns the same id for the same string throughout a session, so registering again on
// each call is only a lookup and no id has to be stored. A receiver gets this id by registering
// the identical text.
UINT MessageId(const wchar_t* text)
{
    return ::RegisterWindowMessageW(text);
}

// Runs while the module's statics are initialised, so both message ids exist before any worker
// does. The two kTexts objects hold only literals and numbers and are defined above, so they are
// ready by then.
const bool s_keywordsRegistered = [] {
    MessageId(CActionLogWorkerAssignKeywordsRowFiles::kTexts.message);
    MessageId(CActionLogWorkerUnAssignKeywordsRowFiles::kTexts.message);
    return true;
}();

// A library failure's Error code text from the session's last error.
std::wstring ErrorCodeOf(const CKezDbServerBase& session)
{
    return CKezDbServerBase::GetErrorCodeAsString(session.GetLastErrorDetail());
}

} // namespace

// ---- The shared part ----

CActionLogWorkerKeywordsBase::CActionLogWorkerKeywordsBase(const STexts& texts, std::uint16_t serverId)
    : CActionLogWorkerBaseRowFiles(texts.workerName, serverId), m_pTexts(&texts)
{
}

SActionLogParams CActionLogWorkerKeywordsBase::MakeParams(const STexts& texts, std::uint16_t serverId)
{
    return MakeServerWindowParams(texts.progressCaption, texts.titlePrefix, texts.actionButton, texts.iconId, serverId);
}

// Base columns come first and the keyword column is appended behind them. Its cells show the text
// of the referenced set and sort by that same text, through the traits given for
// SActionLogKeywordSet; a row without a value shows "N/A". The title comes from the member's
// texts, so the adding and removing windows name the column differently.
void CActionLogWorkerKeywordsBase::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFiles::DefineColumns(columns);
    SVListCtrlColumn column;
    column.m_iId = static_cast<std::int32_t>(kColKeywordSet);
    column.m_strName = m_pTexts->columnTitle;
    column.m_uiWidth = 100;
    column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
    column.m_bRemovable = false;
    column.m_ValueText = SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), KezAD::ADTexterNullGlobalDefault(), L"N/A");
    column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), KezAD::ADLesserNullGlobalDefault());
    columns.emplace_back(column.m_iId, column);
}

// The text is built from set.keywords because the parameter has already been moved from. Appending
// at the back keeps earlier sets at their addresses, which entries already in the window depend
// on; a vector here could leave them with dangling references.
void CActionLogWorkerKeywordsBase::AppendKeywordSet(std::vector<CVKeyword> keywords)
{
    SActionLogKeywordSet set;
    set.keywords = std::move(keywords);
    CRowFiles::GetKeywordsText(set.keywords, &set.text);
    m_dequeSets.push_back(std::move(set));
}

const SActionLogKeywordSet* CActionLogWorkerKeywordsBase::GetEntryKeywordSet(const CRow* item)
{
    if (!item)
        return nullptr;
    const AD<SActionLogKeywordSet>* holder = KezAD::ADCast<SActionLogKeywordSet>(item->FindValue(kColKeywordSet));
    return holder ? holder->Get() : nullptr;
}

// The list is replaced as a whole at the start of a run, so a window added to the notify set later
// hears nothing until the next run. Without a window the list is empty and Notify does nothing. If
// the base refuses to begin, the list of the previous run stays as it was.
bool CActionLogWorkerKeywordsBase::BeginProcessing()
{
    if (!CActionLogWorkerBaseRowFiles::BeginProcessing())
        return false;
    CDlgActionLog* window = GetWindow();
    m_vecNotifyWindows = window ? window->GetNotifyWindows() : std::vector<HWND>();
    return true;
}

// Makes one entry per row, all or nothing: the window receives the entries in a single call after
// the last one succeeded. A set must already be there, put in by OpenForRows or ChooseKeywordSet.
int CActionLogWorkerKeywordsBase::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    if (!window || !FindServer(GetSourceServerId())) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window or no server!", true);
        return eNotPrepared;
    }
    if (items.empty() || m_dequeSets.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No rows or no keywords for the action log!", true);
        return eNotPrepared;
    }
    // Taken once before the loop, so all entries of this opening share one set. With two earlier
    // openings in a reused window this is the third set, while the older entries go on referring
    // to the first and second.
    const SActionLogKeywordSet* set = &m_dequeSets.back();
    const unsigned total = static_cast<unsigned>(std::min<std::size_t>(items.size(), UINT_MAX));
    ShowProgress(L"Preparing items for adding to the Action Log...", total);
    std::vector<CRow*> entries;
    entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (IsProgressShown() && IsProgressUpdateDue(static_cast<unsigned>(i + 1), 100, 1))
            SetProgressLine(L"Preparing item " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(i + 1)) +
                            L" of " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(items.size())));
        // A null row is treated like a failed creation and ends the whole preparation.
        CRowFiles* entry = items[i] ? CreateEntryRow(items[i]) : nullptr;
        if (!entry) {
            HideProgress();
            // These entries have not reached the window yet, so this method still owns them.
            // Deleting them leaves the keyword set alone, as they only refer to it.
            for (CRow* made : entries)
                delete made;
            return eNotPrepared;
        }
        entry->AddReference(kColKeywordSet, set);
        entries.push_back(entry);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    HideProgress();
    // Ownership of the entries passes on here; the vector must not be used afterwards.
    window->AddEntries(std::move(entries));
    return eAdded;
}

// The returned texts end with a bracket because both callers put "(Reason: " in front. A row that
// is no file row, or has no type column, yields null and so goes on to the later checks as if it
// were a file.
const wchar_t* CActionLogWorkerKeywordsBase::ContainerReason(const CRow* item)
{
    const auto* file = dynamic_cast<const CRowFiles*>(item);
    const unsigned short type = file && file->HasColumn(CRowFiles::eColType) ? file->GetType() : CRowFiles::kTypeNone;
    if (type == CRowFiles::kTypeFolder)
        return L"Folders cannot have keywords!)";
    if (type == CRowFiles::kTypeProject)
        return L"Projects cannot have keywords!)";
    return nullptr;
}

// Posting returns before the receiver has handled the message, so the data has to live on the
// heap. Each window gets its own pair, since each receiver deletes what it gets: three windows
// mean three pairs, and a shared one would be deleted three times. The ids are the file's complete
// list after the change, not just those added or removed.
void CActionLogWorkerKeywordsBase::Notify(const CUUID& uuid, const std::vector<std::int16_t>& ids) const
{
    const UINT message = MessageId(m_pTexts->message);
    for (HWND target : m_vecNotifyWindows) {
        auto* copy = new CUUID(uuid);
        auto* list = new std::vector<std::int16_t>(ids);
        // When the post fails there is no receiver to free the pair, so it is deleted here.
        if (!::PostMessageW(target, message, reinterpret_cast<WPARAM>(copy), reinterpret_cast<LPARAM>(list))) {
            delete copy;
            delete list;
        }
    }
}

// The size test comes first, so front() is never reached for an empty list. A single row without a
// name column gives an empty name, just as several rows do.
std::wstring CActionLogWorkerKeywordsBase::DialogName(const std::vector<CRow*>& items)
{
    if (items.size() != 1)
        return std::wstring();
    const auto* file = dynamic_cast<const CRowFiles*>(items.front());
    return file && file->HasColumn(CRowFiles::eColName) ? file->GetName().GetText() : std::wstring();
}

// The dialog is modal and fills chosen before DoModal returns, so pointers to locals are enough
// for it and for offered. Confirming with nothing chosen counts as cancelling, which keeps empty
// sets out of the deque.
int CActionLogWorkerKeywordsBase::ChooseKeywordSet(CWnd* window, const std::wstring& name,
                                                   const std::set<CVKeyword>* offered)
{
    std::vector<CVKeyword> chosen;
    CDlgAssignKeywords dialog(window, name, GetSourceServerId(), &chosen, offered, false);
    if (dialog.DoModal() != IDOK || chosen.empty())
        return eCancelled;
    AppendKeywordSet(std::move(chosen));
    SetPrepared(true);
    return eAdded;
}

CDlgActionLog* CActionLogWorkerKeywordsBase::OpenForSelection(const CActionLogWorkerKeywordsBase& prototype,
                                                              CVListCtrl* list, int startIndex,
                                                              const std::vector<CVKeyword>* keywords, CWnd* parent,
                                                              bool reuse, HWND notifyWindow)
{
    // The rows are collected before a window is opened, so an empty selection leaves no window
    // behind.
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, startIndex, rows))
        return nullptr;
    return OpenForRows(prototype, rows, keywords, parent, reuse, notifyWindow);
}

CDlgActionLog* CActionLogWorkerKeywordsBase::OpenForRows(const CActionLogWorkerKeywordsBase& prototype,
                                                         const std::vector<CRow*>& rows,
                                                         const std::vector<CVKeyword>* keywords, CWnd* parent,
                                                         bool reuse, HWND notifyWindow)
{
    // Rows first: a window given keywords but no rows would keep them for the next opening.
    if (rows.empty())
        return nullptr;
    const STexts& texts = prototype.GetTexts();
    CDlgActionLog* window = nullptr;
    // The prototype is const and serves as a pattern and source of the server id; the worker
    // returned here is the one that belongs to the window. In a reused window it may already hold
    // sets from earlier openings.
    CActionLogWorkerKeywordsBase* worker = OpenWindowFor(MakeParams(texts, prototype.GetSourceServerId()), prototype,
                                                         parent, reuse, notifyWindow, texts.openFailed, window);
    if (!worker)
        return nullptr;
    // Has to happen before the rows are added, because entries take the last set. The keywords are
    // copied, so the caller's vector may go away after the call. Null or an empty vector leaves
    // the worker unprepared, and the set then has to come from the dialog.
    if (keywords && !keywords->empty()) {
        worker->AppendKeywordSet(*keywords);
        worker->SetPrepared(true);
    }
    return AddRowsToWindow(*worker, *window, rows, /*keepWhenAdded=*/false);
}

// ---- Adding ----

CActionLogWorkerAssignKeywordsRowFiles::CActionLogWorkerAssignKeywordsRowFiles(std::uint16_t serverId)
    : CActionLogWorkerKeywordsBase(kTexts, serverId)
{
}

// The copy brings its own copies of the sets, but entries made earlier still refer to the sets of
// the worker that made them. That worker must therefore outlive its entries, whatever copies
// exist.
CActionLogWorkerBase* CActionLogWorkerAssignKeywordsRowFiles::Clone() const
{
    return new CActionLogWorkerAssignKeywordsRowFiles(*this);
}

CDlgActionLog* CActionLogWorkerAssignKeywordsRowFiles::OpenActionLog(std::uint16_t serverId, CVListCtrl* list,
                                                                     int startIndex,
                                                                     const std::vector<CVKeyword>* keywords,
                                                                     CWnd* parent, bool reuse, HWND notifyWindow)
{
    // The temporary worker lives until the call returns and holds no keyword sets, so nothing from
    // an earlier opening comes in through it.
    return OpenForSelection(CActionLogWorkerAssignKeywordsRowFiles(serverId), list, startIndex, keywords, parent, reuse,
                            notifyWindow);
}

CDlgActionLog* CActionLogWorkerAssignKeywordsRowFiles::OpenActionLog(std::uint16_t serverId,
                                                                     const std::vector<CRow*>& rows,
                                                                     const std::vector<CVKeyword>* keywords,
                                                                     CWnd* parent, bool reuse, HWND notifyWindow)
{
    return OpenForRows(CActionLogWorkerAssignKeywordsRowFiles(serverId), rows, keywords, parent, reuse, notifyWindow);
}

int CActionLogWorkerAssignKeywordsRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    if (!window || !FindServer(GetSourceServerId())) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window or no server!", true);
        return eCancelled;
    }
    if (items.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No rows to add keywords to!", true);
        return eCancelled;
    }
    // Passing null for the offered keywords selects the adding form of the dialog.
    return ChooseKeywordSet(window, DialogName(items), nullptr);
}

// Writes ok only to set it to false, so on success the caller's value stands. A folder, a failed
// read or a failed write still returns true, as the entry is dealt with; false is kept for a
// missing session or an entry without its keyword set.
bool CActionLogWorkerAssignKeywordsRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(kNoSession);
        return false;
    }
    if (const wchar_t* reason = ContainerReason(item)) {
        ok = false;
        window->SetInfo(std::wstring(L"Keywords were not added! (Reason: ") + reason);
        return true;
    }
    const SActionLogKeywordSet* set = GetEntryKeywordSet(item);
    const auto* file = dynamic_cast<const CRowFiles*>(item);
    if (!set || !file) {
        ok = false;
        window->SetInfo(kNoKeywordSet);
        return false;
    }
    const CUUID uuid = file->GetUUID();
    std::vector<CVKeyword> current;
    current.reserve(CDlgAssignKeywords::kMaxKeywords);
    // Read now rather than at preparation, so keywords given to the file in the meantime are kept.
    // The write below sends a full list, and going on after a failed read would drop what the file
    // already has.
    if (session->GetKeywords(uuid, current) < 0) {
        ok = false;
        window->SetInfo(L"Keywords were not added (Reason: The actual keywords could not be retrieved!");
        window->SetErrorCode(CKezDbServerBase::GetErrorCodeAsStringFromLastDBERROR(session));
        return true;
    }
    // The set drops ids that occur on both sides and sorts the rest. A file with 7 and 3 that is
    // given 3 and 12 ends up with 3, 7 and 12.
    std::set<std::int16_t> ids;
    for (const CVKeyword& keyword : current)
        ids.insert(keyword.GetId());
    for (const CVKeyword& keyword : set->keywords)
        ids.insert(keyword.GetId());
    // The limit applies to the merged ids. With a maximum of 20, a file with 18 keywords accepts
    // three more if it already has one of them (20), but is refused if all three are new (21).
    // Nothing is written in that case, not even the part that would fit.
    if (ids.size() > CDlgAssignKeywords::kMaxKeywords) {
        ok = false;
        window->SetInfo(
            L"Keywords were not added (Reason: The maximum number of possible keywords would have been transgressed!");
        return true;
    }
    // The same ids are needed in two widths: int for SetKeywords, 16 bits for the message.
    const std::vector<int> written(ids.begin(), ids.end());
    if (!session->SetKeywords(uuid, written)) {
        ok = false;
        window->SetInfo(L"Keywords were NOT added successfully!");
        window->SetErrorCode(CKezDbServerBase::GetErrorCodeAsStringFromLastDBERROR(session));
        return true;
    }
    window->SetInfo(L"Keywords were added successfully!");
    Notify(uuid, std::vector<std::int16_t>(ids.begin(), ids.end()));
    return true;
}

// ---- Removing ----

CActionLogWorkerUnAssignKeywordsRowFiles::CActionLogWorkerUnAssignKeywordsRowFiles(std::uint16_t serverId)
    : CActionLogWorkerKeywordsBase(kTexts, serverId)
{
}

CActionLogWorkerBase* CActionLogWorkerUnAssignKeywordsRowFiles::Clone() const
{
    return new CActionLogWorkerUnAssignKeywordsRowFiles(*this);
}

CDlgActionLog* CActionLogWorkerUnAssignKeywordsRowFiles::OpenActionLog(std::uint16_t serverId, CVListCtrl* list,
                                                                       int startIndex, CWnd* parent, bool reuse,
                                                                       HWND notifyWindow)
{
    // Null keywords mean that a removal has to get its set from the dialog.
    return OpenForSelection(CActionLogWorkerUnAssignKeywordsRowFiles(serverId), list, startIndex, nullptr, parent,
                            reuse, notifyWindow);
}

CDlgActionLog* CActionLogWorkerUnAssignKeywordsRowFiles::OpenActionLog(std::uint16_t serverId,
                                                                       const std::vector<CRow*>& rows, CWnd* parent,
                                                                       bool reuse, HWND notifyWindow)
{
    return OpenForRows(CActionLogWorkerUnAssignKeywordsRowFiles(serverId), rows, nullptr, parent, reuse, notifyWindow);
}

int CActionLogWorkerUnAssignKeywordsRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    if (!window || !FindServer(GetSourceServerId())) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window or no server!", true);
        return eCancelled;
    }
    if (items.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No rows to remove keywords from!", true);
        return eCancelled;
    }
    // Collects the union over all rows, each keyword once: files with A, B and B, C offer A, B and
    // C. A chosen keyword therefore need not be on every file.
    std::set<CVKeyword> carried;
    {
        // The enclosing block ends the borrow before a message box or the keyword dialog opens, so
        // no worker session is held while the user makes up their mind.
        CVAcquireWorkerSession borrow(
            L"CActionLogWorkerUnAssignKeywordsRowFiles::PrepareAddToActionLogSpecialized", GetSourceServerId(), nullptr,
            L"Sorry,\nremoving keywords cannot be done!\n\nReason:\nThe Kez QZ server is not available anymore!",
            L"Sorry,\nremoving keywords cannot be done right now!\n\nReason:\nNo worker session could be "
            L"acquired.\nPlease wait until another job is done and then try again.");
        CKezDbServerBase* session = borrow.GetSession();
        if (!session)
            return eCancelled;
        const unsigned total = static_cast<unsigned>(std::min<std::size_t>(items.size(), UINT_MAX));
        ShowProgress(L"Retrieving current keywords...", total);
        std::vector<CVKeyword> keywords;
        keywords.reserve(CDlgAssignKeywords::kMaxKeywords);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (IsProgressShown() && IsProgressUpdateDue(static_cast<unsigned>(i + 1), 20, 1))
                SetProgressLine(L"Keywords for item " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(i + 1)) +
                                L" of " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(items.size())));
            const auto* file = dynamic_cast<const CRowFiles*>(items[i]);
            // One unsuitable row is reported and passed over; the remaining rows still contribute
            // their keywords.
            if (!file) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A row that is no file row!", true);
                continue;
            }
            // An object whose keywords cannot be read offers none.
            if (session->GetKeywords(file->GetUUID(), keywords) >= 0)
                carried.insert(keywords.begin(), keywords.end());
            if (IsProgressShown())
                SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
        }
        HideProgress();
    }
    const std::wstring name = DialogName(items);
    // Without this the dialog would open with nothing to pick. The separate result lets the caller
    // tell this case from a user who cancelled.
    if (carried.empty()) {
        const std::wstring text =
            items.size() == 1
                ? L"The selected file '" + name + L"'\ndoes not have any keywords assigned which could be removed!"
                : std::wstring(L"The selected files do not have any keywords assigned which could be removed!");
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
        return eNothingToAdd;
    }
    // The dialog offers just what was collected; carried stays alive until the modal call has
    // returned.
    return ChooseKeywordSet(window, name, &carried);
}

// Follows the same rules for ok and the return value as the adding worker, and needs no check of
// the maximum because the list can only shrink.
bool CActionLogWorkerUnAssignKeywordsRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(kNoSession);
        return false;
    }
    if (const wchar_t* reason = ContainerReason(item)) {
        ok = false;
        window->SetInfo(std::wstring(L"Keywords were not removed! (Reason: ") + reason);
        return true;
    }
    const auto* file = dynamic_cast<const CRowFiles*>(item);
    const SActionLogKeywordSet* set = GetEntryKeywordSet(item);
    if (!file || !set) {
        // Never made by this worker's own entry step.
        ok = false;
        window->SetInfo(kNoKeywordSet);
        return false;
    }
    const CUUID uuid = file->GetUUID();
    std::vector<CVKeyword> current;
    current.reserve(CDlgAssignKeywords::kMaxKeywords);
    // The remaining list is worked out from this fresh read, not from the one made for the dialog,
    // so keywords added since then survive the removal.
    if (session->GetKeywords(uuid, current) < 0) {
        ok = false;
        window->SetInfo(L"Keywords were not removed (Reason: The actual keywords could not be retrieved!");
        window->SetErrorCode(ErrorCodeOf(*session));
        return true;
    }
    std::set<std::int16_t> removed;
    for (const CVKeyword& keyword : set->keywords)
        removed.insert(keyword.GetId());
    // Both lists get the same ids in the same order, the reverse of the order read. With 3, 5, 9
    // on the file and 5 to remove, they hold 9, 3. Ids in the set that the file does not have
    // change nothing.
    std::vector<int> remaining;
    std::vector<std::int16_t> notified;
    for (auto it = current.rbegin(); it != current.rend(); ++it) {
        if (removed.count(it->GetId()) != 0)
            continue;
        remaining.push_back(it->GetId());
        notified.push_back(it->GetId());
    }
    // Removal works by writing what is left, so an empty list is a valid input here: it is what
    // remains when all of the file's keywords were chosen.
    if (!session->SetKeywords(uuid, remaining)) {
        ok = false;
        window->SetInfo(L"Keywords were NOT removed successfully!");
        window->SetErrorCode(ErrorCodeOf(*session));
        return true;
    }
    window->SetInfo(L"Keywords were removed successfully!");
    // Sent only after a successful write, so receivers never show a state the server refused.
    Notify(uuid, notified);
    return true;
}
