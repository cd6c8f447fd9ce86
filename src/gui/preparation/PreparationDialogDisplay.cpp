/*
 * Carries the output of a running analysis into a dialog's controls and serves the commands of the
 * dialog's tree. The display methods pass their work to Run, which drops it once the display is
 * disconnected or the window is gone. Control resolves logical ids for text and visibility, while
 * Bar knows the two progress bars directly. InsertTreeItem stores an entry pointer in each item,
 * and the free functions read it back through TreeEntryOf for the leaf test, the menu and the
 * properties.
 */
#include "gui/preparation/PreparationDialogDisplay.h"

#include "base/servers/KezDbServers.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/PropPageObjectNavigation.h"

#include <algorithm>
#include <climits>

namespace kez::preparation {

// The controls are held as references, so they must outlive this object, or Disconnect must be
// called before they go.
CDialogAnalysisDisplay::CDialogAnalysisDisplay(const SControls& controls, std::vector<std::pair<int, int>> ids)
    : m_controls(controls), m_ids(std::move(ids))
{
}

// An id without a pair in m_ids is ignored. Capturing the arguments by reference works because the
// caller waits until the UI thread has run the call.
void CDialogAnalysisDisplay::SetItemText(int id, const std::wstring& text)
{
    Run([&] {
        if (CWnd* control = Control(id))
            control->SetWindowTextW(text.c_str());
    });
}

void CDialogAnalysisDisplay::ShowItem(int id, bool show)
{
    Run([&] {
        if (CWnd* control = Control(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    });
}

void CDialogAnalysisDisplay::SetProgressRange(int id, std::uint64_t upper)
{
    Run([&] {
        if (CProgressCtrl* bar = Bar(id))
            bar->SetRange32(0, static_cast<int>(std::min<std::uint64_t>(upper, INT_MAX)));
    });
}

void CDialogAnalysisDisplay::SetProgressPos(int id, std::uint64_t position)
{
    Run([&] {
        if (CProgressCtrl* bar = Bar(id)) {
            bar->ShowWindow(SW_SHOW);
            // Limited like the range, so a position beyond INT_MAX shows a full bar instead of a
            // negative value.
            bar->SetPos(static_cast<int>(std::min<std::uint64_t>(position, INT_MAX)));
        }
    });
}

void CDialogAnalysisDisplay::StepProgress(int id)
{
    Run([&] {
        if (CProgressCtrl* bar = Bar(id)) {
            bar->ShowWindow(SW_SHOW);
            bar->StepIt();
        }
    });
}

void CDialogAnalysisDisplay::EnableOk(bool enable)
{
    Run([&] { m_controls.ok.EnableWindow(enable ? TRUE : FALSE); });
}

void CDialogAnalysisDisplay::SetOkText(const std::wstring& text)
{
    Run([&] { m_controls.ok.SetWindowTextW(text.c_str()); });
}

// Gives null when the call was dropped, so a caller must expect that as well as a failed
// insertion. The tree stores the entry's address and does not own it: the entry has to live as
// long as the item can be asked for it.
HTREEITEM CDialogAnalysisDisplay::InsertTreeItem(HTREEITEM parent, const std::wstring& text, int image,
                                                 NVServerCopyEtcAnalysis::CTreeEntrySource* entry)
{
    HTREEITEM inserted = nullptr;
    Run([&] {
        TVINSERTSTRUCTW item{};
        item.hParent = parent;
        item.hInsertAfter = TVI_LAST;
        item.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        item.item.pszText = const_cast<LPWSTR>(text.c_str());
        item.item.iImage = image;
        // The same image for both states keeps the icon from changing when the item is selected.
        item.item.iSelectedImage = image;
        item.item.lParam = reinterpret_cast<LPARAM>(entry);
        inserted = m_controls.tree.InsertItem(&item);
    });
    return inserted;
}

void CDialogAnalysisDisplay::SetTreeItemColor(HTREEITEM item, unsigned long color)
{
    Run([&] { m_controls.tree.SetItemColor(item, color); });
}

void CDialogAnalysisDisplay::RedrawTree()
{
    Run([&] { m_controls.tree.Invalidate(); });
}

void CDialogAnalysisDisplay::AddWarningRow(std::unique_ptr<NVServerCopyEtcAnalysis::CRowWarning> row)
{
    Run([&] {
        // Ownership passes only after the list has accepted the row. If it refuses, or the call is
        // dropped, the unique_ptr still deletes the row.
        if (row && m_controls.warnings.AddRow(row.get(), true))
            static_cast<void>(row.release());
    });
}

void CDialogAnalysisDisplay::EnsureLastWarningVisible()
{
    Run([&] {
        CVListCtrl& list = m_controls.warnings;
        // An empty list has no last row; the count minus 1 would not be a valid index.
        if (list.GetRowCount() > 0)
            list.EnsureVisible(static_cast<int>(list.GetRowCount() - 1), FALSE);
    });
}

void CDialogAnalysisDisplay::Beep()
{
    Run([] { ::MessageBeep(MB_ICONEXCLAMATION); });
}

// The first pair with the id wins; null if there is none.
CWnd* CDialogAnalysisDisplay::Control(int id)
{
    for (const auto& [from, to] : m_ids)
        if (from == id)
            return m_controls.window.GetDlgItem(to);
    return nullptr;
}

CProgressCtrl* CDialogAnalysisDisplay::Bar(int id)
{
    if (id == kIdStepProgress)
        return &m_controls.step;
    if (id == kIdDetailProgress)
        return &m_controls.detail;
    return nullptr;
}

// The low word of wParam is the id and the high word the code: 0x000105DC is id 1500 with code 1.
// A button click also has code 0, so a menu entry additionally requires lParam to be 0, which
// means no control sent it.
bool RunDialogCommand(WPARAM wParam, LPARAM lParam, std::initializer_list<SDialogCommand> commands)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const UINT code = HIWORD(wParam);
    for (const SDialogCommand& command : commands) {
        const bool matches = command.menu ? lParam == 0 && code == 0 : code == command.code;
        if (matches && command.id == id) {
            command.run();
            return true;
        }
    }
    return false;
}

// The positions 0, 1 and 2 carry the modes 2, 3 and 1, so mode 3 selects position 1. This relies
// on a box that is empty at the start and does not sort. Without a target folder the answer is 2
// whatever was passed in; an unknown mode clears the selection and is returned unchanged.
int FillStructureModes(CComboBox& combo, int mode, bool hasTargetFolder)
{
    combo.SetItemData(combo.AddString(L"Rebuild original structure"), 2);
    if (!hasTargetFolder) {
        combo.EnableWindow(FALSE);
        combo.SetCurSel(0);
        return 2;
    }
    combo.SetItemData(combo.AddString(L"Rebuild structure under target folder"), 3);
    combo.SetItemData(combo.AddString(L"Copy to target folder only"), 1);
    switch (mode) {
    case 2:
        combo.SetCurSel(0);
        break;
    case 3:
        combo.SetCurSel(1);
        break;
    case 1:
        combo.SetCurSel(2);
        break;
    default:
        combo.SetCurSel(-1);
        break;
    }
    return mode;
}

const NVServerCopyEtcAnalysis::CTreeEntrySource* TreeEntryOf(const CVTreeCtrlEx& tree, HTREEITEM item)
{
    return item ? reinterpret_cast<const NVServerCopyEtcAnalysis::CTreeEntrySource*>(tree.GetItemData(item)) : nullptr;
}

// A childless item without an entry does not count as a leaf.
bool IsLeafEntry(const CVTreeCtrlEx& tree, HTREEITEM item)
{
    return item && !tree.ItemHasChildren(item) && TreeEntryOf(tree, item);
}

void TrackEntryMenu(CVTreeCtrlEx& tree, CWnd& owner, const std::function<void(CMenu&)>& adjust)
{
    kez::properties::RegisterObjectLinksMenu();
    kez::properties::TrackTreeContextMenu(tree, owner, [&](CMenu& menu, HTREEITEM item) {
        if (!TreeEntryOf(tree, item))
            return false;
        CMenu* popup = menu.LoadMenu(kez::properties::kIdrMenuObjectLinks) ? menu.GetSubMenu(0) : nullptr;
        if (!popup)
            return false;
        // The adjustment runs before the default is set, so on a leaf Properties stays the default
        // whatever `adjust` did.
        if (adjust)
            adjust(*popup);
        if (!tree.ItemHasChildren(item))
            popup->SetDefaultItem(kez::properties::kIdPopupProperties);
        return true;
    });
}

// A missing server list counts as not connected.
bool IsServerConnected(std::uint16_t serverId)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers && servers->GetServer(serverId) != nullptr;
}

void ShowServerGone()
{
    ShowAppMessageBox(L"The server is not available anymore!", L"Error", MB_ICONEXCLAMATION, 0);
}

void ShowSelectedEntryProperties(CWnd& dialog, const CVTreeCtrlEx& tree, std::uint16_t serverId)
{
    const NVServerCopyEtcAnalysis::CTreeEntrySource* entry = TreeEntryOf(tree, tree.GetSelectedItem());
    // Checked before the server, so no message appears when nothing is selected.
    if (!entry)
        return;
    if (!IsServerConnected(serverId)) {
        ShowServerGone();
        return;
    }
    // Falls back to the main window when the dialog has no parent or grandparent.
    CWnd* owner = dialog.GetParent() ? dialog.GetParent()->GetParent() : nullptr;
    kez::properties::GetPropPageObjectNavigation().ShowProperties(
        owner ? owner : AfxGetMainWnd(), serverId, entry->m_uuid, entry->m_name, entry->m_type, entry->m_size);
}

} // namespace kez::preparation
