/*
 * Implements CMenu, a menu class addressed by handle, on top of QMenu and QAction. MenuTable maps
 * each handle to its QMenu, and CMenu looks the widget up again for each operation, so a menu
 * deleted elsewhere makes calls fail instead of leaving a dangling pointer. Command ids, check
 * marks, disabled states and owner windows are kept as dynamic properties on the Qt objects, so
 * different CMenu wrappers of one handle see the same state. When a menu is about to show, its
 * owner window is told and its items are updated; a chosen command is posted to the owner as
 * WM_COMMAND, or returned by TrackPopupMenu on request.
 */
#include "gui/platform/ui/Menu.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/CmdTarget.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Wnd.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace {

// Stands both for "no such item" and for the id of an item that opens a submenu.
constexpr UINT kNoItem = 0xFFFFFFFF;
constexpr char kIdProperty[] = "kezMenuId";
constexpr char kHandleProperty[] = "kezMenuHandle";
constexpr char kOwnerProperty[] = "kezMenuOwner";
constexpr char kCheckedProperty[] = "kezMenuChecked";
constexpr char kDisabledProperty[] = "kezMenuDisabled";
constexpr char kBarOwnerProperty[] = "kezMenuBarOwner";
// Set on a menu tracked with TPM_NONOTIFY: its owner hears nothing while it shows.
constexpr char kQuietProperty[] = "kezMenuQuiet";

// Handles are numbers, never pointers, so a stale handle is simply not found.
class MenuTable
{
public:
    static MenuTable& Instance()
    {
        static MenuTable table;
        return table;
    }

    HMENU Add(QMenu* menu)
    {
        std::scoped_lock lock(m_mutex);
        // Counting starts at 1 and a number is not given out again after Remove, so a null handle
        // finds nothing and an old handle cannot come to name a newer menu.
        const auto key = ++m_last;
        m_menus[key] = menu;
        return reinterpret_cast<HMENU>(key);
    }
    void Remove(HMENU handle)
    {
        std::scoped_lock lock(m_mutex);
        m_menus.erase(reinterpret_cast<std::uintptr_t>(handle));
    }
    // The lock protects the map, not the menu: the pointer returned is used after the lock is
    // released.
    QMenu* Find(HMENU handle)
    {
        std::scoped_lock lock(m_mutex);
        const auto it = m_menus.find(reinterpret_cast<std::uintptr_t>(handle));
        return it == m_menus.end() ? nullptr : it->second.data();
    }

private:
    std::mutex m_mutex;
    std::uintptr_t m_last = 0;
    // The QPointer turns null when the menu is deleted, so Find gives null even if the entry
    // itself is still there.
    std::map<std::uintptr_t, QPointer<QMenu>> m_menus;
};

HMENU HandleOf(const QMenu* menu)
{
    return reinterpret_cast<HMENU>(menu->property(kHandleProperty).value<quintptr>());
}

QMenu* ParentMenu(const QMenu* menu)
{
    return qobject_cast<QMenu*>(menu->parent());
}

QMenu* SubMenuOf(const QAction* action)
{
    return action ? action->menu<QMenu*>() : nullptr;
}

// A separator has id 0 and a submenu item kNoItem, so callers that want a real command must rule
// out both values.
UINT IdOf(const QAction* action)
{
    if (action->isSeparator())
        return 0;
    if (SubMenuOf(action))
        return kNoItem;
    return action->property(kIdProperty).value<UINT>();
}

bool IsChecked(const QAction* action)
{
    return action->property(kCheckedProperty).toBool();
}

// The property holds the mark the menu's user set, apart from Qt's own checked state, which a
// click on a checkable action toggles. An unchecked item is not checkable at all.
void SetChecked(QAction* action, bool checked)
{
    action->setProperty(kCheckedProperty, checked);
    action->setCheckable(checked);
    action->setChecked(checked);
}

// Qt knows only enabled or not, so the property remembers whether MF_GRAYED or MF_DISABLED was
// asked for. An action disabled without going through SetDisabledState has no such value and
// counts as grayed.
UINT DisabledState(const QAction* action)
{
    if (action->isEnabled())
        return MF_ENABLED;
    const UINT state = action->property(kDisabledProperty).value<UINT>();
    return state == 0 ? MF_GRAYED : state;
}

void SetDisabledState(QAction* action, UINT state)
{
    // The flags arrive mixed with others such as MF_BYPOSITION or MF_CHECKED; with neither
    // disabling bit left, the item is enabled.
    state &= MF_GRAYED | MF_DISABLED;
    action->setProperty(kDisabledProperty, state);
    action->setEnabled(state == MF_ENABLED);
}

// The command item and the menu that holds it, searching submenus depth first.
QAction* FindByCommand(QMenu* menu, UINT nID, QMenu** holder = nullptr)
{
    // When an id occurs more than once, the first in this order wins. An item that opens a submenu
    // is searched through and never matches by its own id.
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = SubMenuOf(action)) {
            if (QAction* found = FindByCommand(sub, nID, holder))
                return found;
        } else if (!action->isSeparator() && IdOf(action) == nID) {
            if (holder)
                *holder = menu;
            return action;
        }
    }
    return nullptr;
}

// The item an operation by command or by position names, and the menu that holds it.
QAction* Locate(QMenu* menu, UINT nItem, UINT nFlags, QMenu** holder)
{
    *holder = menu;
    // By command the item may lie in a submenu, and holder then names that submenu; by position
    // only the items of this menu count.
    if ((nFlags & MF_BYPOSITION) == 0)
        return FindByCommand(menu, nItem, holder);
    const auto actions = menu->actions();
    return nItem < static_cast<UINT>(actions.size()) ? actions[static_cast<qsizetype>(nItem)] : nullptr;
}

// The window a tracked menu, or the tracked menu a submenu belongs to, reports to.
HWND OwnerOf(const QMenu* menu)
{
    // A submenu normally has no owner of its own and takes that of the nearest menu above it that
    // has one.
    for (const QMenu* m = menu; m; m = ParentMenu(m)) {
        const QVariant owner = m->property(kOwnerProperty);
        if (owner.isValid())
            return reinterpret_cast<HWND>(owner.value<quintptr>());
    }
    return nullptr;
}

int PositionInParent(const QMenu* menu)
{
    const QMenu* parent = ParentMenu(menu);
    if (!parent)
        return 0;
    const auto actions = parent->actions();
    const auto it = std::find(actions.begin(), actions.end(), menu->menuAction());
    return it == actions.end() ? 0 : static_cast<int>(it - actions.begin());
}

// One menu item asked for its state; the answers go straight to the item.
class CMenuItemCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        // The item is addressed by position, since its id may also occur elsewhere in the menu or
        // its submenus.
        if (m_pMenu)
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    }
    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        if (m_pMenu)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck != 0 ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetText(LPCWSTR lpszText) override
    {
        CCmdUI::SetText(lpszText);
        if (!m_pMenu || !lpszText)
            return;
        if (QAction* action = m_pMenu->GetItemAction(m_nIndex, MF_BYPOSITION))
            action->setText(QString::fromWCharArray(lpszText));
    }
};

// The flag sits on the tracked menu alone, so submenus find it by climbing to their parents.
bool IsQuiet(const QMenu* menu)
{
    for (const QMenu* m = menu; m; m = ParentMenu(m))
        if (m->property(kQuietProperty).toBool())
            return true;
    return false;
}

void OnAboutToShow(QMenu* menu)
{
    // Without notifications the owner is neither told nor asked for the items' states, so the
    // menu shows them as its maker left them.
    if (IsQuiet(menu))
        return;
    const HWND owner = OwnerOf(menu);
    CWnd* window = CWnd::FromHandlePermanent(owner);
    if (!window)
        return;
    const HMENU handle = HandleOf(menu);
    // Sent, not posted, so the owner can fill or change the menu before it appears. The low word
    // of the second parameter is the menu's position in its parent, 0 for a menu without one.
    window->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle),
                        static_cast<LPARAM>(MAKEWPARAM(static_cast<WORD>(PositionInParent(menu)), 0)));
    // The handler may have destroyed the menu.
    if (!MenuTable::Instance().Find(handle) || !CWnd::FromHandlePermanent(owner))
        return;
    CMenu wrapper;
    wrapper.Attach(handle);
    wrapper.UpdateMenuItems(window, TRUE);
    // The wrapper only borrows the handle. Left attached, its destructor would delete a menu that
    // has no parent menu, just as it is about to show.
    wrapper.Detach();
}

QMenu* NewMenuWidget()
{
    auto* menu = new QMenu;
    const HMENU handle = MenuTable::Instance().Add(menu);
    menu->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(handle)));
    // Captures the handle's number and not the menu, which is already being destroyed when this
    // runs.
    QObject::connect(menu, &QObject::destroyed, [handle] { MenuTable::Instance().Remove(handle); });
    // Submenus are made here too, so each level notifies the owner and updates its items at the
    // moment it opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { OnAboutToShow(menu); });
    return menu;
}

bool OnGuiThread()
{
    // Widgets may be used on the application's thread only; without an application object the
    // answer is false.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

HWND HwndProperty(const QObject* object, const char* name)
{
    return reinterpret_cast<HWND>(object->property(name).value<quintptr>());
}

// A null window removes the property, so isValid tells whether an owner is set.
void SetHwndProperty(QObject* object, const char* name, HWND hWnd)
{
    object->setProperty(name, hWnd ? QVariant::fromValue(reinterpret_cast<quintptr>(hWnd)) : QVariant());
}

// The command of an enabled item that was chosen; 0 for anything else.
UINT ChosenCommand(QAction* chosen)
{
    if (!chosen || chosen->isSeparator() || SubMenuOf(chosen) || !chosen->isEnabled())
        return 0;
    // Choosing an item leaves its check mark as the menu had it.
    SetChecked(chosen, IsChecked(chosen));
    return IdOf(chosen);
}

} // namespace

// A menu placed inside another belongs to that parent and is left alone; only a menu without a
// parent menu is deleted with its wrapper.
CMenu::~CMenu()
{
    m_subMenus.clear();
    QMenu* menu = GetMenuWidget();
    if (menu && !ParentMenu(menu))
        delete menu;
    m_hMenu = nullptr;
}

BOOL CMenu::IsMenu(HMENU hMenu)
{
    return MenuTable::Instance().Find(hMenu) != nullptr ? TRUE : FALSE;
}

// Fails if this object already holds a handle, so a menu is never dropped silently. The new menu
// lives until it is destroyed through its handle or this object goes away, unless Detach gives the
// handle up.
BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu || !OnGuiThread())
        return FALSE;
    m_hMenu = HandleOf(NewMenuWidget());
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    if (m_hMenu)
        return FALSE;
    // The template is looked up before a menu is created, so an unknown id leaves this object
    // without a handle; a menu that could be filled only in part is destroyed again.
    const std::optional<kez::ui::MenuTemplate> entries = kez::ui::FindMenuTemplate(nIDResource);
    if (!entries || !CreatePopupMenu())
        return FALSE;
    if (!kez::ui::AppendMenuTemplate(*this, *entries)) {
        DestroyMenu();
        return FALSE;
    }
    return TRUE;
}

// After this the destructor treats the menu as its own, so code that merely borrows a handle must
// call Detach before the wrapper goes away.
BOOL CMenu::Attach(HMENU hMenu)
{
    if (m_hMenu || !IsMenu(hMenu))
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

// Pointers handed out by GetSubMenu become invalid here, because their wrappers are dropped. The
// menu itself stays alive and the caller now answers for it.
HMENU CMenu::Detach()
{
    m_subMenus.clear();
    const HMENU handle = m_hMenu;
    m_hMenu = nullptr;
    return handle;
}

BOOL CMenu::DestroyMenu()
{
    // Looked up first, since the search needs m_hMenu. Unlike the destructor, this deletes the
    // menu even when it sits in a parent menu.
    QMenu* menu = GetMenuWidget();
    m_subMenus.clear();
    m_hMenu = nullptr;
    if (!menu)
        return FALSE;
    // Deleting the menu deletes its item action, which leaves the parent menu with it.
    delete menu;
    return TRUE;
}

namespace {

// Puts a new item into the menu before `before`, or at the end when that is null.
BOOL InsertItem(QMenu* menu, QAction* before, UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    if (!menu || (nFlags & (MF_OWNERDRAW | MF_BITMAP)) != 0)
        return FALSE;
    if (nFlags & MF_SEPARATOR) {
        menu->insertSeparator(before);
        return TRUE;
    }
    const QString text = lpszNewItem ? QString::fromWCharArray(lpszNewItem) : QString();
    QAction* action = nullptr;
    if (nFlags & MF_POPUP) {
        // With MF_POPUP the id parameter carries the handle of the submenu. A menu that already
        // has a parent menu is refused, since it can be in one place only.
        QMenu* sub = MenuTable::Instance().Find(reinterpret_cast<HMENU>(nIDNewItem));
        if (!sub || ParentMenu(sub))
            return FALSE;
        // Refuses a menu put into itself or into its own descendant. If A holds B, adding A to B
        // climbs from B to A, finds a match and fails.
        for (const QMenu* m = menu; m; m = ParentMenu(m)) {
            if (m == sub)
                return FALSE;
        }
        sub->setTitle(text);
        // A plain setParent would turn the popup into a child widget.
        sub->setParent(menu, sub->windowFlags());
        action = sub->menuAction();
        menu->insertAction(before, action);
    } else {
        // The menu is the action's parent, so items still present are deleted along with it.
        action = new QAction(text, menu);
        action->setProperty(kIdProperty, QVariant::fromValue(static_cast<UINT>(nIDNewItem)));
        menu->insertAction(before, action);
    }
    SetChecked(action, (nFlags & MF_CHECKED) != 0);
    SetDisabledState(action, nFlags);
    return TRUE;
}

} // namespace

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    return InsertItem(GetMenuWidget(), nullptr, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    QMenu* menu = GetMenuWidget();
    if (!menu)
        return FALSE;
    QMenu* holder = nullptr;
    QAction* before = Locate(menu, nPosition, nFlags, &holder);
    // By position, a position past the end appends; by command, the item must exist.
    if (!before && (nFlags & MF_BYPOSITION) == 0)
        return FALSE;
    // When the item was found by command in a submenu, holder is that submenu and the new item
    // goes there.
    return InsertItem(holder, before, nFlags & ~MF_BYPOSITION, nIDNewItem, lpszNewItem);
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    QMenu* menu = GetMenuWidget();
    QMenu* holder = nullptr;
    QAction* action = menu ? Locate(menu, nPosition, nFlags, &holder) : nullptr;
    if (!action)
        return FALSE;
    if (QMenu* sub = SubMenuOf(action)) {
        // The submenu lives on, a popup of no menu, for its handle's holder to reuse or
        // destroy.
        m_subMenus.erase(sub);
        holder->removeAction(action);
        // The cached wrapper was erased while the submenu still had its parent. In the other order
        // the wrapper's destructor would find a menu without a parent and delete it.
        sub->setParent(nullptr, sub->windowFlags());
        return TRUE;
    }
    holder->removeAction(action);
    delete action;
    return TRUE;
}

// Differs from RemoveMenu for a submenu: the submenu is destroyed with everything in it, and its
// handle stops being valid.
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    QMenu* menu = GetMenuWidget();
    QMenu* holder = nullptr;
    QAction* action = menu ? Locate(menu, nPosition, nFlags, &holder) : nullptr;
    if (!action)
        return FALSE;
    if (QMenu* sub = SubMenuOf(action)) {
        m_subMenus.erase(sub);
        // Its item action goes with it.
        delete sub;
        return TRUE;
    }
    holder->removeAction(action);
    delete action;
    return TRUE;
}

QMenu* CMenu::GetMenuWidget() const
{
    return MenuTable::Instance().Find(m_hMenu);
}

void CMenu::SetOwnerWindow(HWND hWnd)
{
    if (QMenu* menu = GetMenuWidget())
        SetHwndProperty(menu, kOwnerProperty, hWnd);
}

QAction* CMenu::GetItemAction(UINT nItem, UINT nFlags) const
{
    QMenu* menu = GetMenuWidget();
    QMenu* holder = nullptr;
    return menu ? Locate(menu, nItem, nFlags, &holder) : nullptr;
}

// nCheck carries both how the item is addressed and the new mark. The result is the mark before
// the call, or kNoItem when there is no such item.
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    QAction* action = GetItemAction(nIDCheckItem, nCheck);
    if (!action)
        return kNoItem;
    const UINT previous = IsChecked(action) ? MF_CHECKED : MF_UNCHECKED;
    SetChecked(action, (nCheck & MF_CHECKED) != 0);
    return previous;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    QAction* action = GetItemAction(nIDEnableItem, nEnable);
    if (!action)
        return kNoItem;
    const UINT previous = DisabledState(action);
    SetDisabledState(action, nEnable);
    return previous;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    const QAction* action = GetItemAction(nID, nFlags);
    if (!action)
        return kNoItem;
    if (action->isSeparator())
        return MF_SEPARATOR;
    UINT state = DisabledState(action);
    if (IsChecked(action))
        state |= MF_CHECKED;
    if (SubMenuOf(action))
        state |= MF_POPUP;
    return state;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    // Only a plain text item can be modified, and only into another one.
    if ((nFlags & (MF_POPUP | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) != 0)
        return FALSE;
    QAction* action = GetItemAction(nPosition, nFlags);
    if (!action || action->isSeparator() || SubMenuOf(action))
        return FALSE;
    action->setText(lpszNewItem ? QString::fromWCharArray(lpszNewItem) : QString());
    action->setProperty(kIdProperty, QVariant::fromValue(static_cast<UINT>(nIDNewItem)));
    // Mark and state are replaced, not kept: flags without MF_CHECKED clear the mark, and flags
    // without a disabling bit enable the item.
    SetChecked(action, (nFlags & MF_CHECKED) != 0);
    SetDisabledState(action, nFlags);
    return TRUE;
}

BOOL CMenu::SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap*)
{
    QAction* action = GetItemAction(nPosition, nFlags);
    if (!action || action->isSeparator())
        return FALSE;
    // A null or uncreated bitmap clears the icon. The second bitmap is not used: one icon serves
    // both check states.
    action->setIcon(pBmpUnchecked && pBmpUnchecked->IsCreated() ? QIcon(pBmpUnchecked->Pixmap()) : QIcon());
    return TRUE;
}

BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos)
{
    QMenu* menu = GetMenuWidget();
    if (!menu)
        return FALSE;
    if (uItem == kNoItem) {
        menu->setDefaultAction(nullptr);
        return TRUE;
    }
    QMenu* holder = nullptr;
    QAction* action = Locate(menu, uItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND, &holder);
    // Searching by command can end in a submenu, but the default must be a direct item of this
    // menu, hence the test of holder.
    if (!action || action->isSeparator() || holder != menu)
        return FALSE;
    menu->setDefaultAction(action);
    return TRUE;
}

UINT CMenu::GetDefaultItem(UINT, BOOL fByPos) const
{
    const QMenu* menu = GetMenuWidget();
    const QAction* action = menu ? menu->defaultAction() : nullptr;
    if (!action)
        return kNoItem;
    if (!fByPos)
        return IdOf(action);
    const auto actions = menu->actions();
    const auto it = std::find(actions.begin(), actions.end(), action);
    return it == actions.end() ? kNoItem : static_cast<UINT>(it - actions.begin());
}

// A handle that names no living menu gives -1, which UpdateMenuItems uses to notice that its menu
// is gone.
int CMenu::GetMenuItemCount() const
{
    const QMenu* menu = GetMenuWidget();
    return menu ? static_cast<int>(menu->actions().size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    if (nPos < 0)
        return kNoItem;
    const QAction* action = GetItemAction(static_cast<UINT>(nPos), MF_BYPOSITION);
    return action ? IdOf(action) : kNoItem;
}

// The wrapper returned is owned by this object and reused on later calls; the caller must not
// delete it or keep it beyond Detach, DestroyMenu or the removal of the submenu.
CMenu* CMenu::GetSubMenu(int nPos) const
{
    if (nPos < 0)
        return nullptr;
    QMenu* sub = SubMenuOf(GetItemAction(static_cast<UINT>(nPos), MF_BYPOSITION));
    if (!sub)
        return nullptr;
    std::unique_ptr<CMenu>& wrapper = m_subMenus[sub];
    // A new submenu can be allocated at the address of a deleted one and so hit the old map entry.
    // The old wrapper's handle no longer finds that menu, and it is replaced.
    if (!wrapper || wrapper->GetMenuWidget() != sub) {
        wrapper = std::make_unique<CMenu>();
        wrapper->Attach(HandleOf(sub));
    }
    return wrapper.get();
}

int CMenu::GetMenuString(UINT nIDItem, LPWSTR lpString, int nMaxCount, UINT nFlags) const
{
    std::wstring text;
    const int length = GetMenuString(nIDItem, text, nFlags);
    // Without a usable buffer only the full length is returned, so a caller can measure first.
    if (!lpString || nMaxCount <= 0)
        return length;
    // One place is kept for the terminator: "Open" with nMaxCount 3 stores "Op" and returns 2.
    const int copied = std::min(length, nMaxCount - 1);
    std::copy_n(text.begin(), copied, lpString);
    lpString[copied] = L'\0';
    return copied;
}

int CMenu::GetMenuString(UINT nIDItem, std::wstring& text, UINT nFlags) const
{
    text.clear();
    const QAction* action = GetItemAction(nIDItem, nFlags);
    if (!action)
        return 0;
    const QMenu* sub = SubMenuOf(action);
    // A submenu's text is kept as its title, where InsertItem put it.
    text = (sub ? sub->title() : action->text()).toStdWString();
    return static_cast<int>(text.size());
}

void CMenu::UpdateMenuItems(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget || !GetMenuWidget())
        return;
    CMenuItemCmdUI state;
    state.m_pMenu = this;
    state.m_nIndexMax = static_cast<UINT>(GetMenuItemCount());
    // Handlers may insert or delete items, so every step reads the live menu.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Separators have no command, and submenus update their own items when they open.
        if (state.m_nID == 0 || state.m_nID == kNoItem)
            continue;
        state.m_pSubMenu = nullptr;
        // Items with ids from AFX_IDM_FIRST_SYSCOMMAND up are not disabled for want of a handler.
        state.DoUpdate(pTarget, bDisableIfNoHndler && state.m_nID < AFX_IDM_FIRST_SYSCOMMAND);
        const int count = GetMenuItemCount();
        // A handler destroyed the menu, so there is nothing left to walk.
        if (count < 0)
            return;
        const auto newMax = static_cast<UINT>(count);
        if (newMax < state.m_nIndexMax) {
            // Items before this one went away: step back so none is skipped.
            const UINT removed = state.m_nIndexMax - newMax;
            state.m_nIndex = state.m_nIndex >= removed ? state.m_nIndex - removed : 0;
            while (state.m_nIndex < newMax && GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = newMax;
    }
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    // The menu runs an event loop of its own below, in which any handler may delete it; the
    // QPointer then turns null.
    QPointer<QMenu> menu = GetMenuWidget();
    if (!menu || !pWnd || !::IsWindow(pWnd->GetSafeHwnd()) || !OnGuiThread())
        return FALSE;
    const HWND owner = pWnd->GetSafeHwnd();
    const HMENU handle = m_hMenu;

    // The size is known only after the update walk, so the point is placed once the menu
    // is about to appear.
    const QSize hint = menu->sizeHint();
    int left = x;
    int top = y;
    if (nFlags & TPM_RIGHTALIGN)
        left -= hint.width();
    else if (nFlags & TPM_CENTERALIGN)
        left -= hint.width() / 2;
    if (nFlags & TPM_BOTTOMALIGN)
        top -= hint.height();
    else if (nFlags & TPM_VCENTERALIGN)
        top -= hint.height() / 2;

    // A menu that is also a bar's keeps that owner after the tracking.
    const QVariant previousOwner = menu->property(kOwnerProperty);
    // Must be set before exec, because OnAboutToShow reads the owner and the quiet flag as the
    // menu opens.
    SetHwndProperty(menu, kOwnerProperty, owner);
    menu->setProperty(kQuietProperty, (nFlags & TPM_NONOTIFY) != 0);
    kez::ui::IdleDriver* idle = kez::ui::IdleDriver::Current();
    if (idle)
        idle->EnterModal();
    QAction* chosen = menu->exec(QPoint(left, top));
    if (idle)
        idle->LeaveModal();
    if (menu)
        menu->setProperty(kQuietProperty, QVariant());

    UINT nID = 0;
    // A handler run while the menu showed may have destroyed it.
    if (menu && MenuTable::Instance().Find(handle) == menu) {
        menu->setProperty(kOwnerProperty, previousOwner);
        // The action is read only while the menu exists, since the menu's items are deleted with
        // it.
        nID = ChosenCommand(chosen);
    }
    // Here the result is the command itself, 0 when nothing was chosen. Without TPM_RETURNCMD the
    // result is TRUE even if the menu was dismissed.
    if (nFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(nID);
    if (nID != 0)
        ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
    return TRUE;
}

BOOL kez::ui::FillMenuBar(QMenuBar* pBar, const CMenu& menu, CWnd* pWnd)
{
    QMenu* root = menu.GetMenuWidget();
    if (!pBar || !root || !pWnd || !::IsWindow(pWnd->GetSafeHwnd()) || !OnGuiThread())
        return FALSE;
    const HWND owner = pWnd->GetSafeHwnd();
    // The menus on the bar are children of root, so OwnerOf climbs to this property when one of
    // them opens.
    SetHwndProperty(root, kOwnerProperty, owner);
    // The bar's choices are connected once; a later fill only changes the window.
    const bool connected = pBar->property(kBarOwnerProperty).isValid();
    // Whether a connection exists was read just above from this same property, so it must not be
    // set any earlier.
    SetHwndProperty(pBar, kBarOwnerProperty, owner);
    if (!connected) {
        QObject::connect(pBar, &QMenuBar::triggered, pBar, [pBar](QAction* chosen) {
            const UINT nID = ChosenCommand(chosen);
            // The window is read at the moment of the choice, so a bar filled again for another
            // window reports to that one.
            if (nID != 0)
                ::PostMessageW(HwndProperty(pBar, kBarOwnerProperty), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0),
                               0);
        });
    }
    pBar->clear();
    // The bar shows the actions but does not own them; they belong to the CMenu's widget, which
    // has to live as long as the bar shows them.
    for (QAction* action : root->actions())
        pBar->addAction(action);
    return TRUE;
}
