/*
 * Lists the files that carry the selected keywords and runs the commands of that list.
 * GetFilesOfSelectedKeywords lets the server enumerate each selected keyword; EnumFilesCB gathers
 * the rows in one map keyed by object, which is then merged into the list. m_nFilesKeywordId
 * remembers which keyword the list shows, so that a double-click need not read it again.
 * RemoveKeywordsFromSelectedFiles writes the remaining keywords of each file back, then adjusts
 * the object counts in the keyword list and drops files that no longer belong.
 */
#include "gui/users/DlgKeyWords.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgAssignKeywords.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"

#include <QCursor>

#include <map>
#include <set>
#include <vector>

namespace {

// Every file row shows its name and type; the size goes into the row as well.
constexpr std::uint32_t kFileRequest = eRequestName | eRequestType | eRequestSize;
// Room for an object's keyword ids; an object carries at most this many.
constexpr std::size_t kKeywordRoom = 20;

// Gives the indices in ascending order as a snapshot; they hold only as long as no row is added,
// removed or moved.
std::vector<std::uint64_t> SelectedIndices(const CVListCtrl& list)
{
    std::vector<std::uint64_t> indices;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED))
        indices.push_back(static_cast<std::uint64_t>(i));
    return indices;
}

// The server id is fixed inside the texter, so a change of server needs a new one;
// ApplyServerToFileList puts it in. TypeOrder works the same way.
SVListCtrlColumnADInfo TypeText(std::uint16_t serverId)
{
    return SVListCtrlColumnADInfo(
        ADTexter<unsigned short, ADTexterDataTypeNameFromId>(ADTexterDataTypeNameFromId(serverId)),
        KezAD::ADTexterNull(L"N/A"), L"N/A");
}

SVListCtrlColumnNullInfo TypeOrder(std::uint16_t serverId)
{
    return SVListCtrlColumnNullInfo(
        ADLesser<unsigned short, ADLesserDataTypeNameFromId>(ADLesserDataTypeNameFromId(serverId)),
        KezAD::GetGlobalDefaultNullLesser());
}

} // namespace

void CDlgKeyWords::SetUpFileList()
{
    m_lcFiles.SetExtendedStyle(m_lcFiles.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const SVListCtrlColumn common;
    const SVListCtrlColumnADInfo nameText(KezAD::GetPlainTexter(), KezAD::ADTexterNull(L"N/A"), L"N/A");
    const SVListCtrlColumnNullInfo nameOrder(
        ADLesser<CTextWithUShort, ADLesserDataCaseRegarding>(ADLesserDataCaseRegarding(true)),
        KezAD::GetGlobalDefaultNullLesser());
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowFiles::eColName,
                         SVListCtrlColumn(CRowFiles::eColName, L"Name", 275, SVListCtrlColumn::kAlignLeft, false,
                                          nameText, nameOrder, false, 0, false, common.m_uiBackgroundColor, true, true,
                                          true));
    // The column starts with server id 0 and is given the real one through ApplyServerToFileList.
    columns.emplace_back(CRowFiles::eColType,
                         SVListCtrlColumn(CRowFiles::eColType, L"Type", SVListCtrlColumn::kWidthFill,
                                          SVListCtrlColumn::kAlignLeft, true, TypeText(0), TypeOrder(0), false, 0,
                                          false, common.m_uiBackgroundColor, true, true, true));
    m_lcFiles.SetColumns(columns);
    m_lcFiles.DisplayColumns({CRowFiles::eColName, CRowFiles::eColType}, false);
}

// Replaces text and order together, so that sorting by type follows the names shown. Without the
// type column, before SetUpFileList has run, it does nothing. Rows already listed are neither
// redrawn nor sorted here.
void CDlgKeyWords::ApplyServerToFileList(std::uint16_t serverId)
{
    if (SVListCtrlColumn* column = m_lcFiles.GetColumn(CRowFiles::eColType)) {
        column->m_ValueText = TypeText(serverId);
        column->m_ValueOrder = TypeOrder(serverId);
    }
}

// ---- Listing ----

bool CDlgKeyWords::EnumFilesCB(const char*, const VDBFD* record, void* userData)
{
    auto* context = static_cast<SEnumFilesContext*>(userData);
    if (!context || !context->window || !context->rows) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    // Asked on every call, since the connection may go while the enumeration runs.
    if (!context->window->GetServer())
        return false;
    // A call without a record adds no row but, unlike the cases above, does not answer false.
    if (!record)
        return true;
    // The pointer owns the row until the map has accepted it. For a duplicate key emplace fails,
    // release is not called, and the new row is deleted on return.
    auto row = std::make_unique<CRowFiles>(context->serverId, record->uuid, kez::utils::FromUtf8(record->name),
                                           record->type, record->size, false);
    const std::wstring key = row->GetKeyText();
    // An object met before (it carries another selected keyword) keeps its first row.
    if (context->rows->emplace(key, row.get()).second)
        row.release();
    return true;
}

void CDlgKeyWords::GetFilesOfSelectedKeywords()
{
    CKezDbServer* server = GetServer();
    if (!server || m_lcKeywords.GetSelectedCount() == 0)
        return;
    CPersistentWaitCursor wait;
    m_lcFiles.DeleteAllRows(false, true);
    m_eFilePoolRequest = kFileRequest;
    // Stays 0 if none of the selected rows turns out to be a keyword row.
    m_nFilesKeywordId = 0;

    CVListCtrl::SyncRows rows;
    SEnumFilesContext context{this, &rows, GetServerIdOfCurrent()};
    bool first = true;
    for (const std::uint64_t index : SelectedIndices(m_lcKeywords)) {
        const auto* keyword = dynamic_cast<const CRowKeyword*>(m_lcKeywords.GetRowAt(index));
        if (!keyword)
            continue;
        // Holds the id when one keyword is listed and -1 for several: with 4 and 9 selected it
        // becomes 4, then -1. As -1 matches no keyword id, a later double-click on 4 reads its
        // files anew.
        m_nFilesKeywordId = first ? keyword->GetKeywordID() : -1;
        first = false;
        server->EnumTree(static_cast<int>(keyword->GetKeywordID()), &CDlgKeyWords::EnumFilesCB, &context,
                         m_eFilePoolRequest, 0);
    }
    // One pass over the list for all keywords: rows already listed keep their place.
    m_lcFiles.SyncRowsByKey(rows, /*deleteMissing=*/false, /*updateValues=*/false, /*forceResort=*/false);
    // Every pointer still in the map after the merge is deleted here, so a row the list has taken
    // over must no longer stand in it.
    for (auto& entry : rows)
        delete entry.second;
    m_lcFiles.SetRedraw(TRUE);
    m_lcFiles.Invalidate();
}

void CDlgKeyWords::OnNmDblclkKeywords(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const int first = m_lcKeywords.GetNextItem(-1, LVNI_SELECTED);
    if (first < 0)
        return;
    const auto* row = dynamic_cast<const CRowKeyword*>(m_lcKeywords.GetRowAt(static_cast<std::uint64_t>(first)));
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // Skips the read when the list already shows this keyword's files. A selection that no object
    // carries is skipped too, which leaves the present file list standing instead of emptying it.
    if (static_cast<std::int32_t>(row->GetKeywordID()) != m_nFilesKeywordId && GetObjectCountOfSelection() != 0)
        GetFilesOfSelectedKeywords();
}

// ---- Files' commands ----

void CDlgKeyWords::ShowPropertiesOfFile(int index)
{
    // Accepts -1 from GetNextItem, and then does nothing.
    auto* row = index >= 0 ? dynamic_cast<CRowFiles*>(m_lcFiles.GetRowAt(static_cast<std::uint64_t>(index))) : nullptr;
    if (!row)
        return;
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowPropertiesOfRow(this, row);
}

void CDlgKeyWords::OnNmDblclkFiles(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (GetServer() && m_lcFiles.GetSelectedCount() == 1)
        ShowPropertiesOfFile(m_lcFiles.GetNextItem(-1, LVNI_SELECTED));
}

void CDlgKeyWords::PrepareFileMenu(CMenu& popup) const
{
    const bool one = m_lcFiles.GetSelectedCount() == 1;
    popup.EnableMenuItem(ID_FILE_PROPERTIES, MF_BYCOMMAND | (one ? MF_ENABLED : MF_GRAYED));
    // Passing -1 leaves the menu without a default item; FALSE says the value is a command id and
    // not a position.
    popup.SetDefaultItem(one ? ID_FILE_PROPERTIES : static_cast<UINT>(-1), FALSE);
    popup.EnableMenuItem(ID_FILE_REMOVE_KEYWORDS, MF_BYCOMMAND | MF_ENABLED);
}

void CDlgKeyWords::OnNmRclickFiles(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (m_lcFiles.GetSelectedCount() == 0)
        return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_MENU_FILES))
        return;
    // The submenu belongs to menu, which must therefore live until TrackPopupMenu has returned.
    // The chosen command reaches this window as a message and ends up in OnFileCommand.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    PrepareFileMenu(*popup);
    const QPoint at = QCursor::pos();
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), this);
}

void CDlgKeyWords::OnFileCommand(UINT nID)
{
    // Both commands get the first selected row; removal uses it only for the name of a single file
    // and finds the other rows itself.
    const int first = m_lcFiles.GetNextItem(-1, LVNI_SELECTED);
    if (!GetServer() || first < 0)
        return;
    switch (nID) {
    case ID_FILE_PROPERTIES:
        ShowPropertiesOfFile(first);
        break;
    case ID_FILE_REMOVE_KEYWORDS:
        RemoveKeywordsFromSelectedFiles(first);
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
}

// ---- Removing keywords ----

void CDlgKeyWords::RemoveKeywordsFromSelectedFiles(int index)
{
    if (index < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return;
    }
    CKezDbServer* server = GetServer();
    if (!server)
        return;
    std::wstring name;
    // The dialog is given a file name only when exactly one file is selected.
    if (m_lcFiles.GetSelectedCount() == 1) {
        const auto* row = dynamic_cast<const CRowFiles*>(m_lcFiles.GetRowAt(static_cast<std::uint64_t>(index)));
        if (!row)
            return;
        name = row->GetName().GetText();
    }

    // The selected keywords that objects carry, and where each one's row is.
    std::set<CVKeyword> offered;
    std::map<std::int16_t, const CRowKeyword*> rowOf;
    for (const std::uint64_t i : SelectedIndices(m_lcKeywords)) {
        const auto* row = dynamic_cast<const CRowKeyword*>(m_lcKeywords.GetRowAt(i));
        // Goes by the count shown in the list. A keyword no object carries cannot be removed from
        // a file, so it is not offered.
        if (!row || !row->HasColumn(CRowKeyword::eColObjectCount) ||
            row->GetColumn<unsigned long>(CRowKeyword::eColObjectCount) == 0)
            continue;
        const auto id = static_cast<std::int16_t>(row->GetKeywordID());
        offered.emplace(id, kez::utils::WideToUtf8(row->GetKeyword()));
        rowOf.emplace(id, row);
    }
    // Callers must make sure that at least one selected keyword has a count above 0.
    if (offered.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }

    // The dialog puts the picked keywords here. Cancelling, or confirming without a pick, changes
    // nothing.
    std::vector<CVKeyword> chosen;
    CDlgAssignKeywords dialog(this, name, GetServerIdOfCurrent(), &chosen, &offered, true);
    if (dialog.DoModal() != IDOK || chosen.empty())
        return;
    std::set<int> removing;
    for (const CVKeyword& keyword : chosen)
        removing.insert(keyword.GetId());

    std::vector<int> ids;
    std::vector<int> kept;
    std::vector<int> removed;
    ids.reserve(kKeywordRoom);
    // Runs from the end because rows are deleted on the way, which would shift the indices of
    // those below.
    for (int i = static_cast<int>(m_lcFiles.GetRowCount()) - 1; i >= 0; --i) {
        if ((m_lcFiles.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) == 0)
            continue;
        const auto* file = dynamic_cast<const CRowFiles*>(m_lcFiles.GetRowAt(static_cast<std::uint64_t>(i)));
        if (!file)
            continue;
        const CUUID uuid = file->GetUUID();
        ids.clear();
        kept.clear();
        removed.clear();
        // A negative result means the keywords could not be read. The file is skipped, since
        // writing a list built from nothing would strip its keywords.
        if (server->GetKeywords(uuid, ids) < 0)
            continue;
        bool carriesSelected = false;
        // Splits the file's keywords into those that go and those that stay. With 3, 7 and 9 on
        // the file and 7 chosen, removed holds 7 and kept holds 9, 3, in reverse order.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            if (removing.count(*it) != 0) {
                removed.push_back(*it);
                continue;
            }
            kept.push_back(*it);
            // The probe is built from the id alone, so this lookup relies on CVKeyword being
            // ordered by id. A hit means the file still carries an offered keyword: with 7 and 9
            // offered and 7 removed, a file with 3, 7 and 9 stays listed, one with 3 and 7 does
            // not.
            if (offered.count(CVKeyword(static_cast<std::int16_t>(*it))) != 0)
                carriesSelected = true;
        }
        // A file that carries none of the chosen keywords needs no write and keeps its row.
        if (removed.empty())
            continue;
        // SetKeywords is given the keywords that stay, not the ones to take away. If it fails,
        // counts and row remain as they were.
        if (!server->SetKeywords(uuid, kept))
            continue;
        // removed was filled backwards, so walking it backwards restores the order the server
        // gave.
        for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
            const auto found = rowOf.find(static_cast<std::int16_t>(*it));
            if (found == rowOf.end()) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
                continue;
            }
            std::uint64_t rowIndex = 0;
            // The row pointers were collected before the modal dialog ran, so each one is looked
            // up in the list before it is used.
            if (!m_lcKeywords.FindRowIndexByPointer(found->second, rowIndex))
                break;
            auto* keyword = const_cast<CRowKeyword*>(found->second);
            const unsigned long count = keyword->GetColumn<unsigned long>(CRowKeyword::eColObjectCount);
            // The shown count may be older than the server's, so it stops at 0: 5 becomes 4, but 0
            // stays 0 instead of wrapping round to a huge unsigned value.
            keyword->SetColumn<unsigned long>(CRowKeyword::eColObjectCount, count > 0 ? count - 1 : 0);
            m_lcKeywords.RedrawItem(rowIndex, false);
        }
        if (!carriesSelected) {
            m_lcFiles.DeleteRowAt(static_cast<std::uint64_t>(i), true, false);
            // The rows below have moved up by one; UpdateWindow paints this at once, so files
            // vanish one by one while the loop runs.
            m_lcFiles.RedrawRowsFrom(i);
            m_lcFiles.UpdateWindow();
        }
    }
    m_lcKeywords.Invalidate();
    m_lcFiles.Invalidate();
    // Counts that reached 0 can change what the buttons allow. UpdateButtons is used because it
    // leaves the files list alone.
    UpdateButtons();
}
