/*
 * Routes requests to open an object's properties or select it in the explorer through one
 * replaceable navigation object, and supplies the context menu that offers both. Callers get the
 * object from GetPropPageObjectNavigation, which falls back to the default going through the main
 * frame.
 */
#include "gui/properties/PropPageObjectNavigation.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/Messages.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/TreeCtrl.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/WindowDefs.h"
#include "gui/platform/ui/Wnd.h"

#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"
#include <QCursor>

#include <vector>

namespace kez::properties {

namespace {

IPropPageObjectNavigation g_default;
IPropPageObjectNavigation* g_installedNavigation = nullptr;

} // namespace

HWND IPropPageObjectNavigation::ShowProperties(CWnd* pParent, unsigned short serverId, const CUUID& uuid,
                                               const std::wstring& name, unsigned short type, std::uint64_t size)
{
    // The cast gives null when there is no main window or it is of another class, and the request
    // then ends quietly.
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return nullptr;
    IPropertySheetWindow* sheet = frame->ShowProperties(pParent, uuid, name, type, serverId, size);
    CWnd* window = sheet ? sheet->GetWnd() : nullptr;
    return window ? window->GetSafeHwnd() : nullptr;
}

bool IPropPageObjectNavigation::SelectInExplorer(unsigned short serverId, const CUUID& folder, const CUUID& object)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* view = frame ? dynamic_cast<CVExploreViewServersAndFolders*>(
                             CVExploreFrame::GetViewServersAndFolders(frame->GetExploreFrame()))
                       : nullptr;
    return view && view->SelectFolderOrProject(serverId, folder, nullptr, object);
}

// Answers null when the default was in use. Passing the answer back in later restores the earlier
// state in either case.
IPropPageObjectNavigation* SetPropPageObjectNavigation(IPropPageObjectNavigation* p)
{
    IPropPageObjectNavigation* previous = g_installedNavigation;
    g_installedNavigation = p;
    return previous;
}

IPropPageObjectNavigation& GetPropPageObjectNavigation()
{
    return g_installedNavigation ? *g_installedNavigation : g_default;
}

void RegisterObjectLinksMenu()
{
    // The initialiser of a local static runs on the first call only, so callers may call this
    // before every use of the menu.
    static const bool registered = kez::ui::RegisterMenuTemplate(
        kIdrMenuObjectLinks,
        {kez::ui::MenuPopup(L"Object",
                            {kez::ui::MenuItem(kIdPopupOpenInExplorer, L"Open in &explorer"), kez::ui::MenuSeparator(),
                             kez::ui::MenuItem(kIdPopupProperties, L"&Properties...")})});
    (void)registered;
}

bool OpenObjectInExplorer(unsigned short serverId, const CUUID& object)
{
    std::vector<CRowFiles> folders;
    CRowFiles::SFolderLinksOptions options;
    options.firstOnly = true;
    // front() below relies on a count other than 0 coming with at least one row.
    if (CRowFiles::GetFolderLinks(serverId, object, folders, options) == 0)
        return false;
    return GetPropPageObjectNavigation().SelectInExplorer(serverId, folders.front().GetUUID(), object);
}

void BringSheetToTop(HWND hWnd)
{
    // The two flags make the zero position and size ignored, so only the stacking order changes
    // and the window is activated.
    if (hWnd && ::IsWindow(hWnd))
        ::SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TrackTreeContextMenu(CTreeCtrl& tree, CWnd& owner, const std::function<bool(CMenu&, HTREEITEM)>& build)
{
    // During a right click the tree view marks the item under the mouse as drop highlight while
    // the selection is still the old one. Build receives null when nothing is highlighted or
    // selected.
    HTREEITEM item = tree.GetDropHilightItem();
    if (item)
        tree.SelectItem(item);
    else
        item = tree.GetSelectedItem();
    CMenu menu;
    if (build(menu, item)) {
        const QPoint cursor = QCursor::pos();
        menu.GetSubMenu(0)->TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x(), cursor.y(), &owner);
    }
}

} // namespace kez::properties
