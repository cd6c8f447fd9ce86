/*
 * Helpers for list pages: one sets the move buttons from the selection, the other settles what
 * happens to login profiles before selected rows are removed. The latter doesn't remove rows
 * itself; it changes the profiles and trims the selection, and on true the caller goes on with the
 * rows still selected.
 */
#include "gui/preferences/ListButtons.h"

#include "base/platform/win/MessageBox.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <cstdint>
#include <set>
#include <vector>

namespace kez::preferences {

void EnableMoveButtons(const CVListCtrl& list, CWnd& top, CWnd& up, CWnd& down, CWnd& bottom)
{
    const bool canUp = list.CanMoveSelectionUp(true);
    const bool canDown = list.CanMoveSelectionDown(true);
    up.EnableWindow(canUp ? TRUE : FALSE);
    top.EnableWindow(canUp ? TRUE : FALSE);
    down.EnableWindow(canDown ? TRUE : FALSE);
    bottom.EnableWindow(canDown ? TRUE : FALSE);
}

bool ConfirmRemovalFromProfiles(CWnd& owner, CVListCtrl& list, COptionsLoginProfiles& profiles,
                                const SProfileEntryKind& kind,
                                const std::function<const std::wstring*(const CRowForVListCtrl*)>& entryOf)
{
    // The indexes are gathered before the first question, because the number of selected rows
    // decides which buttons the box offers and what a no means.
    std::vector<std::uint64_t> selected;
    for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
        if (list.GetItemState(static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED)
            selected.push_back(i);
    }
    const bool several = selected.size() > 1;
    int toAll = 0;
    std::set<const CRowForVListCtrl*> keep;
    for (std::uint64_t index : selected) {
        const CRowForVListCtrl* row = list.GetRowAt(index);
        const std::wstring* entry = entryOf(row);
        if (!entry)
            return false;
        bool used = false;
        for (const auto& [name, profile] : profiles.GetProfiles())
            used = used || (profile.*kind.set).count(*entry) > 0;
        if (!used)
            continue;
        // 0 means that no answer for all has been given yet; otherwise the stored IDYES or IDNO
        // answers for this row without a box.
        int answer = toAll;
        if (answer == 0) {
            const std::wstring text = std::wstring(L"The ") + kind.what + L" '" + *entry +
                                      L"' is used in a login profile.\n\nNote: Removing it here will make it "
                                      L"unavailable in all login profiles.\n\nRemove it anyway?";
            const UINT style =
                several ? MB_YESNOCANCEL | XMB_YESTOALL | XMB_NOTOALL | MB_ICONQUESTION | MB_TASKMODAL | MB_DEFBUTTON3
                        : MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL | MB_DEFBUTTON3;
            answer = XMessageBox(owner.GetSafeHwnd(), text.c_str(), kez::win::GetApplicationCaption().c_str(), style);
            if (answer == IDYESTOALL) {
                toAll = IDYES;
                answer = IDYES;
            } else if (answer == IDNOTOALL) {
                toAll = IDNO;
                answer = IDNO;
            }
        }
        // With several rows a no spares just that row. With rows A, B and C all in use, the
        // answers yes, no, yes take A and C out of the profiles and leave B for deselection. An
        // answer of 0 or less is no valid choice and counts as cancel.
        if (answer == IDCANCEL || (answer == IDNO && !several) || answer <= 0)
            return false;
        if (answer == IDYES)
            (profiles.*kind.remove)(*entry, nullptr);
        else
            keep.insert(row);
    }
    // Deselection waits until all questions are answered, so a cancel halfway leaves the selection
    // as it was. The rows were kept by pointer, so each index is looked up here.
    for (const CRowForVListCtrl* row : keep) {
        std::uint64_t index = 0;
        if (list.FindRowIndexByPointer(row, index))
            list.SetItemState(static_cast<int>(index), 0, LVIS_SELECTED);
    }
    return true;
}

} // namespace kez::preferences
