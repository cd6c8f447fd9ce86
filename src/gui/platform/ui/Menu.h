#pragma once

#include "gui/platform/ui/MenuDefs.h"
#include "gui/platform/ui/WindowDefs.h"

#include <map>
#include <memory>
#include <string>

class CBitmap;
class CCmdTarget;
class CWnd;
class QAction;
class QMenu;
class QMenuBar;

// A menu over a QMenu, with the platform's position- and command-based operations.
// Items keep their command id; a popup item is its submenu, which the parent menu then
// owns: destroying the parent destroys it. Menus belong to the GUI thread.
class CMenu
{
public:
    CMenu() = default;
    // Destroys a menu this object holds unless it is a popup of another menu, which owns it.
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;

    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    static BOOL IsMenu(HMENU hMenu);

    BOOL CreatePopupMenu();
    // Builds the menu from the template registered under the id (MenuTemplate.h): its
    // entries become the items, its popups submenus. FALSE when the object already holds a
    // menu, the id has no template, the template is malformed, or off the GUI thread.
    BOOL LoadMenu(UINT nIDResource);
    // FALSE when the object already holds a menu or the handle is no menu.
    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    // Destroys the menu and its submenus and removes it from a parent menu.
    BOOL DestroyMenu();

    // MF_STRING (with MF_GRAYED, MF_DISABLED, MF_CHECKED), MF_SEPARATOR, or MF_POPUP with the
    // submenu's HMENU as nIDNewItem. A submenu that is already a popup of some menu, or
    // that would contain this menu, is refused.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
    // The same item put before the one at nPosition: with MF_BYPOSITION its position in
    // this menu (past the end appends), otherwise the item with that command in this menu
    // or a submenu, which must exist.
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
    // Take an item out, by command (searching submenus) or with MF_BYPOSITION by position.
    // DeleteMenu destroys a popup item's submenu; RemoveMenu leaves it, a popup of no menu,
    // for whoever holds its handle. FALSE when there is no such item.
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    // By command (searching submenus too) or with MF_BYPOSITION by position. Answer the
    // previous state (MF_CHECKED/MF_UNCHECKED, MF_ENABLED/MF_GRAYED/MF_DISABLED), or
    // 0xFFFFFFFF when there is no such item.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP combined; 0xFFFFFFFF when
    // there is no such item.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    // Gives a command item, by command (searching submenus) or with MF_BYPOSITION, a new
    // text and id; MF_GRAYED, MF_DISABLED and MF_CHECKED set its state. Only MF_STRING items:
    // FALSE for separators, popups, bitmaps or owner-drawn flags, or when there is no such item.
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
    // The item's picture, shown beside its text in both states (the checked picture is
    // ignored: the item shows its check mark instead); a null or empty bitmap removes it.
    BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked);
    // The menu's default item, shown in bold; 0xFFFFFFFF for none. An item of a submenu
    // cannot be this menu's default. GetDefaultItem answers 0xFFFFFFFF when there is none.
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE) const;
    // -1 without a menu.
    int GetMenuItemCount() const;
    // 0 for a separator, 0xFFFFFFFF for a popup item or a position out of range.
    UINT GetMenuItemID(int nPos) const;
    // The popup at the position, kept by this object; null when the item is no popup.
    CMenu* GetSubMenu(int nPos) const;
    // Copies at most nMaxCount - 1 characters and a terminator; answers the copied count.
    int GetMenuString(UINT nIDItem, LPWSTR lpString, int nMaxCount, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, std::wstring& text, UINT nFlags) const;

    // Shows the menu modally at the screen point (the TPM_* alignment flags say which corner
    // or edge the point is). Before each popup shows, the window gets WM_INITMENUPOPUP and
    // its command route decides the items' state. With TPM_RETURNCMD the chosen id is the
    // answer (0 when none); otherwise the choice is posted to the window as WM_COMMAND
    // (id, 0) and the answer is TRUE. FALSE without a menu, a window, or off the GUI thread.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    // Asks pTarget's route for the state of each item, as before the menu shows; items with
    // no handler at all are disabled with bDisableIfNoHndler.
    void UpdateMenuItems(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // For the layer: the menu's widget and an item's action; null when there is none.
    QMenu* GetMenuWidget() const;
    QAction* GetItemAction(UINT nItem, UINT nFlags) const;
    // For the layer: the window whose route updates the menu's popups wherever they show,
    // and which a choice reaches; null for none. Tracking a menu sets it for the while.
    void SetOwnerWindow(HWND hWnd);

private:
    mutable std::map<QMenu*, std::unique_ptr<CMenu>> m_subMenus;
};

namespace kez::ui {

// Shows the menu's items as the bar's entries, its popups as the bar's menus, and makes
// pWnd the menu's owner: before a popup of the bar opens, pWnd gets WM_INITMENUPOPUP and
// its route enables, checks and retitles the items (items without any handler are
// disabled), and a chosen item reaches pWnd as a posted WM_COMMAND (id, 0). The bar shows
// the menu's own popups, so later edits inside them show at once; edits of the menu's
// top level show after the next fill, which replaces the bar's entries. The menu must
// outlive the bar's use of it; destroying it empties the bar. FALSE without a bar, a menu
// or a window.
BOOL FillMenuBar(QMenuBar* pBar, const CMenu& menu, CWnd* pWnd);

} // namespace kez::ui
