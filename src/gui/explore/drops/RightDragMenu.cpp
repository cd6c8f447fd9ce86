/*
 * Builds, adapts and shows the popup menu of a right-button drop. The template is registered under
 * its number at program start, Load fetches it from there, and the setters change the live popup,
 * which is sub-menu 0 of the held menu. Track runs the popup, or asks the installed tracker
 * instead, and restores the adapted states and texts once the owner's updates have run. The
 * tracker is one function shared by all menus of the program.
 */
#include "gui/explore/drops/RightDragMenu.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Wnd.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <utility>

namespace kez::explore {

namespace {

using kez::ui::MenuItem;
using kez::ui::MenuPopup;
using kez::ui::MenuSeparator;

// A function-local static is built on first use, so the registrar below finds it complete during
// static initialization.
const kez::ui::MenuTemplate& RightDragMenu()
{
    static const kez::ui::MenuTemplate menu{
        MenuPopup(L"Popup Right Drag",
                  {
                      MenuItem(ID_RIGHTDRAG_LINK, L"&Link here..."),
                      MenuItem(ID_RIGHTDRAG_MOVE, L"&Move here..."),
                      MenuItem(ID_RIGHTDRAG_DUPLICATE, L"&Duplicate here..."),
                      MenuItem(ID_RIGHTDRAG_DUPLICATE_REFERENCES, L"&Duplicate with references here..."),
                      MenuSeparator(),
                      MenuItem(ID_RIGHTDRAG_CANCEL, L"&Cancel"),
                  }),
    };
    return menu;
}

const kez::ui::CMenuTemplateRegistrar s_registrar(kMenuRightDrag, RightDragMenu());

RightDragMenuTracker& Tracker()
{
    static RightDragMenuTracker tracker;
    return tracker;
}

} // namespace

const kez::ui::MenuTemplate& GetRightDragMenuTemplate()
{
    (void)s_registrar.IsRegistered();
    return RightDragMenu();
}

RightDragMenuTracker SetRightDragMenuTracker(RightDragMenuTracker tracker)
{
    // Handing back the old tracker lets a caller put it back when done.
    return std::exchange(Tracker(), std::move(tracker));
}

POINT GetDropCursorPosition()
{
    const QPoint cursor = QCursor::pos();
    return POINT{cursor.x(), cursor.y()};
}

bool AskRightDragArchiveImport(CWnd& owner, const std::wstring& fileName, UINT trackFlags)
{
    CMenuRightDrag menu;
    if (!menu.LoadAsImportMenu(L"&Import from archive '" + fileName + L"'"))
        return false;
    // The flags must contain TPM_RETURNCMD: otherwise Track answers with a plain nonzero such as
    // 1, which never equals 32930, and a chosen import would read as declined.
    return menu.Track(trackFlags, GetDropCursorPosition(), &owner) == ID_RIGHTDRAG_LINK;
}

} // namespace kez::explore

CMenuRightDrag::CMenuRightDrag(HWND notify) : m_hWndNotify(notify) {}

CMenuRightDrag::~CMenuRightDrag()
{
    // Posted whether or not an entry was chosen. A choice Track posted to the same window earlier
    // is ahead of it in the queue, so the window handles the choice before the cancel.
    if (m_hWndNotify)
        ::PostMessageW(m_hWndNotify, WM_COMMAND, MAKEWPARAM(kez::explore::ID_RIGHTDRAG_CANCEL, 0), 0);
    DestroyMenu();
}

bool CMenuRightDrag::Load()
{
    // Called for its tie to the registration, not for its result: LoadMenu finds the menu only if
    // it was registered.
    kez::explore::GetRightDragMenuTemplate();
    return LoadMenu(kez::explore::kMenuRightDrag) && GetPopup();
}

// Builds the same shape as the loaded resource, an outer menu with the popup as sub-menu 0, so
// that GetPopup and the setters work on both. A failure at any step destroys both menus, which
// leaves the object empty and ready for another attempt.
bool CMenuRightDrag::Create(const std::vector<std::pair<UINT, std::wstring>>& items)
{
    if (GetSafeHmenu() || !CreatePopupMenu())
        return false;
    CMenu popup;
    if (!popup.CreatePopupMenu()) {
        DestroyMenu();
        return false;
    }
    for (const auto& [id, text] : items) {
        if (!(id == 0 ? popup.AppendMenu(MF_SEPARATOR) : popup.AppendMenu(MF_STRING, id, text.c_str()))) {
            popup.DestroyMenu();
            DestroyMenu();
            return false;
        }
    }
    if (!AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()), L"")) {
        popup.DestroyMenu();
        DestroyMenu();
        return false;
    }
    // The menu owns the popup now.
    popup.Detach();
    return GetPopup() != nullptr;
}

CMenu* CMenuRightDrag::GetPopup() const
{
    return GetSafeHmenu() ? GetSubMenu(0) : nullptr;
}

bool CMenuRightDrag::SetItemText(UINT id, const std::wstring& text)
{
    CMenu* popup = GetPopup();
    QAction* action = popup ? popup->GetItemAction(id, MF_BYCOMMAND) : nullptr;
    if (!action)
        return false;
    action->setText(QString::fromStdWString(text));
    // Kept beside the live entry because the owner's update handlers may overwrite the text when
    // the popup shows; Track sets it again from here.
    m_texts[id] = text;
    return true;
}

bool CMenuRightDrag::GrayItem(UINT id)
{
    CMenu* popup = GetPopup();
    // EnableMenuItem answers 0xFFFFFFFF for an id the popup does not have.
    if (!popup || popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED) == 0xFFFFFFFF)
        return false;
    m_grayed[id] = true;
    return true;
}

bool CMenuRightDrag::RemoveItem(UINT id)
{
    CMenu* popup = GetPopup();
    if (!popup || !popup->DeleteMenu(id, MF_BYCOMMAND))
        return false;
    m_grayed.erase(id);
    m_texts.erase(id);
    return true;
}

bool CMenuRightDrag::LoadAsImportMenu(const std::wstring& text)
{
    if (!Load())
        return false;
    // Of the six entries the link, the separator and the cancel remain. The import reuses the
    // link's id, so callers test for ID_RIGHTDRAG_LINK.
    for (UINT id : {kez::explore::ID_RIGHTDRAG_MOVE, kez::explore::ID_RIGHTDRAG_DUPLICATE,
                    kez::explore::ID_RIGHTDRAG_DUPLICATE_REFERENCES})
        RemoveItem(id);
    SetItemText(kez::explore::ID_RIGHTDRAG_LINK, text);
    SetDefaultItem(kez::explore::ID_RIGHTDRAG_LINK);
    return true;
}

bool CMenuRightDrag::SetDefaultItem(UINT id)
{
    CMenu* popup = GetPopup();
    QAction* action = popup ? popup->GetItemAction(id, MF_BYCOMMAND) : nullptr;
    if (!action)
        return false;
    // The default is only a mark on the menu: closing the menu without a choice still gives no
    // command.
    popup->GetMenuWidget()->setDefaultAction(action);
    return true;
}

UINT CMenuRightDrag::GetDefaultItem() const
{
    CMenu* popup = GetPopup();
    const QAction* chosen = popup ? popup->GetMenuWidget()->defaultAction() : nullptr;
    if (!chosen)
        return 0;
    // The widget knows its default only as an action, so the positions are searched for the entry
    // that owns it.
    for (int pos = 0; pos < popup->GetMenuItemCount(); ++pos)
        if (popup->GetItemAction(static_cast<UINT>(pos), MF_BYPOSITION) == chosen)
            return popup->GetMenuItemID(pos);
    return 0;
}

std::vector<std::pair<UINT, std::wstring>> CMenuRightDrag::GetItems() const
{
    std::vector<std::pair<UINT, std::wstring>> items;
    CMenu* popup = GetPopup();
    if (!popup)
        return items;
    for (int pos = 0; pos < popup->GetMenuItemCount(); ++pos) {
        std::wstring text;
        popup->GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
        items.emplace_back(popup->GetMenuItemID(pos), text);
    }
    return items;
}

bool CMenuRightDrag::IsItemGrayed(UINT id) const
{
    CMenu* popup = GetPopup();
    const UINT state = popup ? popup->GetMenuState(id, MF_BYCOMMAND) : 0xFFFFFFFF;
    // The first test is needed because 0xFFFFFFFF has the gray bits set too. A missing id
    // therefore answers false, and a caller who must tell it from an enabled entry has to ask for
    // the state itself.
    return state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED)) != 0;
}

UINT CMenuRightDrag::Track(UINT flags, POINT screen, CWnd* owner)
{
    CMenu* popup = GetPopup();
    if (!popup || !owner)
        return 0;
    // Imitates the real menu's two ways of answering. With TPM_RETURNCMD the id is returned;
    // without it the id is posted as a command and the answer is 1, even when nothing was chosen.
    if (const auto& tracker = kez::explore::Tracker()) {
        const UINT chosen = tracker(*this, flags, owner);
        if (flags & TPM_RETURNCMD)
            return chosen;
        if (chosen)
            ::PostMessageW(owner->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
        return 1;
    }
    // The owner's update walk runs when the popup is about to show; the states and texts
    // set here are put back after it.
    QMenu* widget = popup->GetMenuWidget();
    // Taken before the popup shows, since afterwards the states would be those of the owner's
    // handlers. Separators (0) and sub-menus (0xFFFFFFFF) have no command id and are left out.
    std::map<UINT, bool> enabled;
    for (int pos = 0; pos < popup->GetMenuItemCount(); ++pos)
        if (const UINT id = popup->GetMenuItemID(pos); id != 0 && id != 0xFFFFFFFF)
            enabled[id] = !IsItemGrayed(id);
    const QMetaObject::Connection keep = QObject::connect(widget, &QMenu::aboutToShow, widget, [this, enabled] {
        CMenu* shown = GetPopup();
        if (!shown)
            return;
        for (const auto& [id, on] : enabled)
            shown->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        for (const auto& [id, text] : m_texts)
            if (QAction* action = shown->GetItemAction(id, MF_BYCOMMAND))
                action->setText(QString::fromStdWString(text));
    });
    const UINT result = static_cast<UINT>(popup->TrackPopupMenu(flags, screen.x, screen.y, owner));
    // The handler holds this object and one snapshot of the states. Left connected, it would run
    // again at the next Track and put back old states.
    if (GetPopup())
        QObject::disconnect(keep);
    return result;
}
