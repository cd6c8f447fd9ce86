/*
 * Creates, renames and deletes keywords directly in the keyword list. New and Rename open the
 * list's label edit; when it ends, OnLvnEndLabelEdit drops the text or hands it to EndRename or
 * EndCreate, which check it and write it to the server's keyword table. A rejected name reopens
 * the edit through a posted message, with m_bReEditPending set until that chain of edits ends. A
 * row with id 0 is a placeholder that exists in the list alone. New, Rename and Delete call
 * FinishLoad first, so that no running read brings rows in later.
 */
#include "gui/users/DlgKeyWords.h"

#include "base/abstractdata/RowKeyword.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/TextValidators.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <set>

namespace {

constexpr const wchar_t* kNewKeywordBase = L"New_Keyword";
// Candidates tried for a new keyword's name: a server that answers every name as taken must
// not hang the window.
constexpr int kMaxNameProposals = 32767;

constexpr const wchar_t* kEmptyName = L"The name must not be empty!";
constexpr const wchar_t* kInvalidName =
    L"This is not a valid name for the Database!\nA corrected version of the name you entered will be proposed "
    L"now!\n(All invalid characters will be replaced by '_'!)";
constexpr const wchar_t* kNameTaken = L"Sorry!\nThere already exists a keyword with this name!";
constexpr const wchar_t* kServerGoneRename =
    L"Sorry!\nThe server is not available anymore!\nRenaming is not possible therefore.";
constexpr const wchar_t* kServerGoneCreate =
    L"Sorry!\nThe server is not available anymore!\nCreating a new project/folder is not possible therefore.";
constexpr const wchar_t* kRenameFailed = L"Sorry!\nSomething went wrong with renaming the keyword!";
constexpr const wchar_t* kCreateFailed = L"Sorry!\nSomething went wrong with creating a new keyword!";
constexpr const wchar_t* kDeleteQuestion = L"Do you really want to delete the selected keyword(s)?";
constexpr const wchar_t* kSomeInUse = L"At least one keyword could not be deleted, because it is used in files!";

// Gives null for a negative index, such as the -1 OnLvnEndLabelEdit uses without notification
// data, and for a row of another type.
CRowKeyword* MutableKeywordAt(CVListCtrl& list, int index)
{
    if (index < 0)
        return nullptr;
    return dynamic_cast<CRowKeyword*>(list.GetRowAt(static_cast<std::uint64_t>(index)));
}

// Id 0 makes a placeholder, and OnLvnEndLabelEdit tells it from a stored keyword by that id alone.
CRowKeyword* NewKeywordRow(std::int16_t id, const std::wstring& text)
{
    auto* row = new CRowKeyword(static_cast<unsigned short>(id));
    row->InsertKeyword(text);
    row->InsertObjectCount(0);
    return row;
}

// The fixed text, followed by the server's reason when it gave one.
std::wstring WithServerReason(const wchar_t* text, const CKezDbServer& server)
{
    const std::wstring reason = CKezDbServerBase::GetErrorStringFromLastDBERROR(&server, false);
    return reason.empty() ? std::wstring(text) : std::wstring(text) + L"\n\n" + reason;
}

} // namespace

// ---- New and rename ----

void CDlgKeyWords::OnPbNew()
{
    FinishLoad();
    CKezDbServer* server = GetServer();
    if (!server)
        return;
    m_lcKeywords.SetFocus();
    m_lcKeywords.DeselectAllRows();
    UpdateControls();

    const CVDBKeywordTable table(server);
    std::wstring name = kNewKeywordBase;
    // Each round tests the current name and, if it is taken, builds the next. With New_Keyword and
    // New_Keyword(1) taken, round 1 moves on to (1), round 2 to (2), and round 3 finds that free
    // and stops. If the limit ends the loop, the last name goes untested, but EndCreate looks it
    // up again before adding.
    for (int n = 1; n <= kMaxNameProposals && table.Get(kez::utils::WideToUtf8(name).c_str()).IsValid(); ++n)
        name = std::wstring(kNewKeywordBase) + L"(" + std::to_wstring(n) + L")";

    // Nothing is written to the server yet: the placeholder only gives the label edit a row to
    // work on, and EndCreate stores the keyword once a name is confirmed.
    if (!m_lcKeywords.AddRow(NewKeywordRow(0, name), true, false, false))
        return;
    // The edit opens on the last row, so this relies on AddRow having appended the placeholder.
    StartLabelEdit(static_cast<int>(m_lcKeywords.GetRowCount()) - 1);
}

void CDlgKeyWords::OnPbRename()
{
    FinishLoad();
    if (!GetServer())
        return;
    // A list view must have the focus before EditLabel can open an edit, so this comes before
    // StartLabelEdit.
    m_lcKeywords.SetFocus();
    if (m_lcKeywords.GetSelectedCount() == 1)
        StartLabelEdit(m_lcKeywords.GetNextItem(-1, LVNI_SELECTED));
}

// Returns false when no edit opened, which lets OnMsgEditLabel end a pending chain of edits.
bool CDlgKeyWords::StartLabelEdit(int item)
{
    if (item < 0)
        return false;
    m_lcKeywords.EnsureVisible(item, FALSE);
    return m_lcKeywords.EditLabel(item) != nullptr;
}

// The message is posted, not sent, because the caller is still inside the end notification of the
// old edit; the new one can open only after that has returned. The flag is set first so that
// OnLvnBeginLabelEdit keeps the name from before the first attempt.
void CDlgKeyWords::ReopenLabelEdit(int item)
{
    m_bReEditPending = true;
    PostMessage(CLabelEdit::m_stcuiMessageIdEditLabel, static_cast<WPARAM>(item), 0);
}

LRESULT CDlgKeyWords::OnMsgEditLabel(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    m_lcKeywords.SetFocus();
    const int item = static_cast<int>(wParam);
    // The list may have changed between posting and arrival, so the item is checked against the
    // current row count. If no edit opens, no end notification will follow to clear the flag, so
    // it is cleared here; left set, it would make the next edit keep a stale name.
    if (item < 0 || static_cast<std::size_t>(item) >= m_lcKeywords.GetRowCount() || !StartLabelEdit(item))
        m_bReEditPending = false;
    return 0;
}

// Changes the row's text only, never the database, so it also serves to show rejected or corrected
// names. InsertKeyword steps in when SetColumn reports that it could not set the column.
void CDlgKeyWords::ShowKeywordText(int item, const std::wstring& text)
{
    CRowKeyword* row = MutableKeywordAt(m_lcKeywords, item);
    if (!row)
        return;
    if (!row->SetColumn<std::wstring>(CRowKeyword::eColKeyword, text))
        row->InsertKeyword(text);
    m_lcKeywords.RedrawItem(static_cast<std::uint64_t>(item), false);
}

void CDlgKeyWords::DeletePlaceholder(int item)
{
    m_lcKeywords.DeleteRowAt(static_cast<std::uint64_t>(item), true, false);
    // Scrolls to the row before the removed one; item 0 has no such row.
    if (item > 0)
        m_lcKeywords.EnsureVisible(item - 1, FALSE);
    SetKeywordCountText();
}

void CDlgKeyWords::OnLvnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    // Every edit may begin; the name is checked when it ends.
    if (pResult)
        *pResult = FALSE;
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
    const CRowKeyword* row = info ? MutableKeywordAt(m_lcKeywords, info->item.iItem) : nullptr;
    // In a reopened edit the row already shows the rejected or corrected text, so the name is
    // recorded only at the first attempt. If "Red" is changed to an invalid name and the second
    // edit ends with Escape, "Red" comes back.
    if (!m_bReEditPending)
        m_strNameBeforeEdit = row && row->HasColumn(CRowKeyword::eColKeyword) ? row->GetKeyword() : std::wstring();
    // The subclassed edit control is what later tells Enter from a loss of focus. m_editLabel
    // serves one edit at a time, so it must have been released by the previous end notification.
    CEdit* edit = m_lcKeywords.GetEditControl();
    if (!edit || m_editLabel.GetSubclassedWindow() || !m_editLabel.SubclassEdit(edit))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

void CDlgKeyWords::OnLvnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The row's text is set here, never by the list.
    if (pResult)
        *pResult = FALSE;
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
    const int item = info ? info->item.iItem : -1;
    const bool attached = m_editLabel.GetSubclassedWindow() != nullptr;
    // Read before the control is detached in the next step. Detaching happens on every path, or
    // the next edit could not be subclassed.
    const bool enter = attached && m_editLabel.EndedWithEnter();
    m_editLabel.UnsubclassWindow();
    CRowKeyword* row = MutableKeywordAt(m_lcKeywords, item);
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        m_bReEditPending = false;
        return;
    }
    const auto id = static_cast<std::int16_t>(row->GetKeywordID());
    // The list view passes a null text when the edit was cancelled. A loss of focus can still
    // deliver text, which is why Enter is asked for separately.
    if (!enter || !info->item.pszText) {
        // Escape, or the focus went elsewhere: what was typed is dropped.
        if (id != 0) {
            ShowKeywordText(item, m_strNameBeforeEdit);
            m_lcKeywords.RedrawItem(static_cast<std::uint64_t>(item), true);
        } else {
            DeletePlaceholder(item);
        }
        m_bReEditPending = false;
        return;
    }
    // Copied because the pointer belongs to the notification, while the steps below open message
    // boxes and change rows.
    const std::wstring text(info->item.pszText);
    const bool reEdit = id != 0 ? EndRename(item, id, text) : EndCreate(item, text);
    if (reEdit)
        ReopenLabelEdit(item);
    else
        m_bReEditPending = false;
}

namespace {

// The checks both a rename and a creation make first; true when the edit opens again.
enum class ENameCheck
{
    eValid,
    eEmpty,
    eInvalid,
};

// Fills corrected for eInvalid, where the callers show it as the proposal; after eEmpty it is
// untouched and must not be used.
ENameCheck CheckName(const std::wstring& text, std::wstring& corrected)
{
    if (text.empty())
        return ENameCheck::eEmpty;
    if (!kez::utils::IsValidDbName(text, CVDBConstants::eValidateName, &corrected, nullptr, nullptr, L'_'))
        return ENameCheck::eInvalid;
    return ENameCheck::eValid;
}

} // namespace

bool CDlgKeyWords::EndRename(int item, std::int16_t id, const std::wstring& text)
{
    // An unchanged name needs neither check nor server. After a rejected attempt the row may still
    // show other text, so the name is put back.
    if (text == m_strNameBeforeEdit) {
        if (m_bReEditPending)
            ShowKeywordText(item, text);
        return false;
    }
    std::wstring corrected;
    switch (CheckName(text, corrected)) {
    case ENameCheck::eEmpty:
        ShowKeywordText(item, text);
        ShowMessage(kEmptyName);
        return true;
    case ENameCheck::eInvalid:
        // The typed name stays visible behind the message box; afterwards the row gets the
        // corrected one, which the reopened edit then starts with.
        ShowKeywordText(item, text);
        ShowMessage(kInvalidName);
        ShowKeywordText(item, corrected);
        return true;
    case ENameCheck::eValid:
        break;
    }
    CKezDbServer* server = GetServer();
    if (!server) {
        ShowKeywordText(item, m_strNameBeforeEdit);
        ShowMessage(kServerGoneRename);
        return false;
    }
    CVDBKeywordTable table(server);
    const std::string name = kez::utils::WideToUtf8(text);
    const CVKeyword holder = table.Get(name.c_str());
    // The keyword's own name in another spelling is no conflict.
    if (holder.IsValid() && holder.GetId() != id) {
        ShowKeywordText(item, text);
        ShowMessage(kNameTaken);
        return true;
    }
    // The row takes the new name only after the server has stored it; on failure it returns to the
    // old one.
    if (!table.Set(id, name.c_str())) {
        ShowKeywordText(item, m_strNameBeforeEdit);
        ShowMessage(WithServerReason(kRenameFailed, *server));
        return false;
    }
    ShowKeywordText(item, text);
    return false;
}

// Works like EndRename, but there is no old name to return to: when the server is gone or the
// creation fails, the placeholder is removed.
bool CDlgKeyWords::EndCreate(int item, const std::wstring& text)
{
    std::wstring corrected;
    switch (CheckName(text, corrected)) {
    case ENameCheck::eEmpty:
        ShowKeywordText(item, text);
        ShowMessage(kEmptyName);
        return true;
    case ENameCheck::eInvalid:
        ShowKeywordText(item, text);
        ShowMessage(kInvalidName);
        ShowKeywordText(item, corrected);
        return true;
    case ENameCheck::eValid:
        break;
    }
    CKezDbServer* server = GetServer();
    if (!server) {
        ShowMessage(kServerGoneCreate);
        DeletePlaceholder(item);
        return false;
    }
    CVDBKeywordTable table(server);
    const std::string name = kez::utils::WideToUtf8(text);
    // Any holder of the name is a conflict here, since the placeholder has no stored keyword of
    // its own.
    if (table.Get(name.c_str()).IsValid()) {
        ShowKeywordText(item, text);
        ShowMessage(kNameTaken);
        return true;
    }
    const std::int16_t id = table.Add(name.c_str());
    // Add reports failure with id 0, the same value that marks a placeholder, so such a row must
    // not stay as a keyword.
    if (id == 0) {
        ShowMessage(WithServerReason(kCreateFailed, *server));
        DeletePlaceholder(item);
        return false;
    }
    // The id is given to a row at construction, so the placeholder is replaced by a new row with
    // the stored id. That row is expected at the end of the list, where it is selected.
    m_lcKeywords.DeleteRowAt(static_cast<std::uint64_t>(item), true, false);
    m_lcKeywords.AddRow(NewKeywordRow(id, text), true, false, false);
    const int added = static_cast<int>(m_lcKeywords.GetRowCount()) - 1;
    m_lcKeywords.SelectRowAt(static_cast<std::uint64_t>(added), true, true);
    SetKeywordCountText();
    UpdateControls();
    return false;
}

// ---- Delete ----

void CDlgKeyWords::OnPbDelete()
{
    if (!GetServer())
        return;
    m_lcKeywords.SetFocus();
    DeleteSelectedKeywords();
}

void CDlgKeyWords::OnDeleteKeyKeywords(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    DeleteSelectedKeywords();
}

void CDlgKeyWords::DeleteSelectedKeywords()
{
    // Taking the rows of a running read can change the list and its selection, so this comes
    // before the selection is examined.
    FinishLoad();
    CKezDbServer* server = GetServer();
    if (!server)
        return;
    // Stops only when every selected keyword is in use. A mixed selection goes on, and the loop
    // below leaves the used ones alone.
    if (m_lcKeywords.GetSelectedCount() == 0 || AreAllSelectedKeywordsUsed())
        return;
    if (ShowAppMessageBox(kDeleteQuestion, nullptr, MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
        return;

    m_lcKeywords.SetRedraw(FALSE);
    CVDBKeywordTable table(server);
    // Turned off again after the loop, as is the redraw lock above. The loop has no early return,
    // and one added there would leave both in force.
    server->SetNotifyDelayed(true);
    bool kept = false;
    bool failed = false;
    // Runs from the end so that deleting a row does not shift those still to be visited: with rows
    // 2 and 5 selected, 5 goes first and 2 keeps its index.
    for (int i = static_cast<int>(m_lcKeywords.GetRowCount()) - 1; i >= 0; --i) {
        if ((m_lcKeywords.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) == 0)
            continue;
        CRowKeyword* row = MutableKeywordAt(m_lcKeywords, i);
        if (!row)
            continue;
        // The count of the last fill may be old: another session may have given the keyword to
        // files since, and a delete would take it off them.
        const auto id = static_cast<std::int16_t>(row->GetKeywordID());
        std::uint32_t count = 0;
        if (!table.GetObjectCount(id, count)) {
            failed = true;
            continue;
        }
        if (count != 0) {
            // Brings the shown count up to date, so a row that said 0 now explains why its keyword
            // was kept.
            row->SetOrAddColumn<unsigned long>(CRowKeyword::eColObjectCount, count);
            m_lcKeywords.RedrawRow(row, false);
            kept = true;
            continue;
        }
        if (table.Delete(id)) {
            m_lcKeywords.DeleteRowAt(static_cast<std::uint64_t>(i), true, false);
            SetKeywordCountText();
        } else {
            failed = true;
            ShowMessage(CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false));
        }
    }
    m_lcKeywords.SetRedraw(TRUE);
    m_lcKeywords.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    server->SetNotifyDelayed(false);

    if (failed)
        ShowMessage(CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false));
    else if (kept)
        ShowMessage(kSomeInUse);
    UpdateControls();
}
