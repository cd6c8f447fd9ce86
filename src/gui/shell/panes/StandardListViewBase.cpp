#include "gui/shell/panes/StandardListViewBase.h"

#include "base/utilities/RegistryAccess.h"

#include <QCursor>

namespace kez::shell {

bool ResolveListContextMenuPoint(CWnd& list, CPoint& point)
{
    if (point.x == -1 && point.y == -1) {
        const QPoint cursor = QCursor::pos();
        point = CPoint(cursor.x(), cursor.y());
    }
    CRect window;
    list.GetWindowRect(&window);
    return window.PtInRect(point) != FALSE;
}

CMenu* BuildStandardListContextMenu(CMenu& menu, UINT menuId, CVFrameWndExInnerStandardBase* innerFrame)
{
    CMenu* popup = nullptr;
    if (menuId != 0 && menu.LoadMenu(menuId))
        popup = menu.GetSubMenu(0);
    if (!popup) {
        menu.DestroyMenu();
        if (!menu.CreatePopupMenu())
            return nullptr;
        popup = &menu;
    }
    if (innerFrame)
        innerFrame->AppendToggleItems(*popup);
    return popup;
}

std::wstring ListSettingsKey(const std::wstring& layoutKey)
{
    if (layoutKey.empty())
        return {};
    // Every part between backslashes must name a key below the root.
    std::size_t start = 0;
    while (start <= layoutKey.size()) {
        const std::size_t end = std::min(layoutKey.find(L'\\', start), layoutKey.size());
        const std::wstring part = layoutKey.substr(start, end - start);
        if (part.empty() || part == L"." || part == L"..")
            return {};
        start = end + 1;
    }
    return GetRegistryRootKeyPath() + L"\\" + layoutKey;
}

} // namespace kez::shell
