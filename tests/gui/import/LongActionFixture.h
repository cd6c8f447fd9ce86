#pragma once

// The import dialog's side of a long step, for tests: a window that owns the long-action
// dialog and the selection tree, records the two result messages posted to it, and frees
// the record of every tree item that goes, as the import dialog does.

#include "gui/controls/VTreeCtrl.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/DlgImportIds.h"
#include "gui/import/TreeFillerBase.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <QTest>

#include <string>
#include <vector>

namespace kez::import::test {

class CLongActionOwner : public CWnd
{
public:
    struct SPosted
    {
        bool canceled = false;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };

    CLongActionOwner()
    {
        CreateEx(0, L"LongActionOwner", L"Long action owner", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 500, 400}, nullptr,
                 0);
        tree.Create(L"SysTreeView32", nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_CHECKBOXES,
                    RECT{0, 0, 480, 380}, this, 1201);
    }
    ~CLongActionOwner() override
    {
        tree.DeleteAllItems();
        tree.DestroyWindow();
        DestroyWindow();
    }

    // Runs the GUI thread's events until a result message has arrived.
    bool WaitForResult(int timeoutMs = 30000)
    {
        return QTest::qWaitFor([this] { return !posted.empty(); }, timeoutMs);
    }

    // An item with its record; checkState 0 sets none, 1 clear, 2 checked, 3 partly.
    HTREEITEM AddItem(HTREEITEM parent, const std::wstring& path, std::uint8_t type, unsigned checkState,
                      bool filled = false)
    {
        const std::size_t slash = path.find_last_of(L'/');
        const HTREEITEM item =
            tree.InsertItem(path.substr(slash == std::wstring::npos ? 0 : slash + 1).c_str(), parent);
        tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(new STreeItemData{path, 0, type, filled}));
        if (checkState != 0)
            tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(checkState), TVIS_STATEIMAGEMASK);
        return item;
    }
    HTREEITEM AddPlaceholder(HTREEITEM parent) { return tree.InsertItem(L"Dummy", parent); }

    std::vector<SPosted> posted;
    CVTreeCtrlEx tree;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == GetLongActionOkMessage() || message == GetLongActionCanceledMessage()) {
            posted.push_back({message == GetLongActionCanceledMessage(), wParam, lParam});
            return 0;
        }
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header && header->code == TVN_DELETEITEM) {
                const auto* notify = reinterpret_cast<const NMTREEVIEW*>(lParam);
                delete reinterpret_cast<STreeItemData*>(notify->itemOld.lParam);
                return 0;
            }
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Every item below parent as "text" lines, children indented by two spaces.
inline void DescribeTree(const CTreeCtrl& tree, HTREEITEM parent, std::wstring& out, int depth = 0)
{
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
        out += std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + tree.GetItemText(item) + L"\n";
        DescribeTree(tree, item, out, depth + 1);
    }
}

} // namespace kez::import::test
