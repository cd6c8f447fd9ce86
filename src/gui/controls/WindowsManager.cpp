/*
 * Keeps a process-wide registry of the windows that may exist only once, and a second map from
 * command ids to window ids. A window enters the first map in the IVWindowManaged constructor and
 * leaves it in the destructor; the command table is handed over by SetCommandTable and loaded at
 * the first command lookup. Other calls find a window by id or command to notify, question or
 * activate it. GetDefaultFrameRect uses the same registry to cascade a new window past the open
 * ones.
 */
#include "gui/controls/WindowsManager.h"

#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

struct SRegistry
{
    std::map<unsigned, IVWindowManaged*> windows;
    // Command id to window id, so several commands may lead to one window, but a command to no
    // more than one.
    std::map<unsigned, unsigned> commands;
    // Only a view: the table behind it must live until InitIdTable has read it; afterwards its
    // address and size serve just for comparison.
    std::span<const SManagedWindowCommand> source;
    bool tableFilled = false;
};

SRegistry& Registry()
{
    static SRegistry registry;
    return registry;
}

// Every window that exists at most once.
constexpr unsigned kManagedWindowIds[] = {
    IDW_MANAGED_KEYWORDS,    IDW_MANAGED_OBJECT_TYPES,     IDW_MANAGED_DUPLICATES,     IDW_MANAGED_ONLINE_USERS,
    IDW_MANAGED_PREFERENCES, IDW_MANAGED_TERMINALS,        IDW_MANAGED_SEARCH_BY_UUID, IDW_MANAGED_CHECK_SERVER,
    IDW_MANAGED_ALERTS,      IDW_MANAGED_VR_STUDIO_SETUPS, IDW_MANAGED_USERS,          IDW_MANAGED_GROUPS,
    IDW_MANAGED_SERVER_DIFF, IDW_MANAGED_USER_TABLES,      IDW_MANAGED_ADDONS,         IDW_MANAGED_TAVIK_DIFF,
};

bool IsManagedWindowId(unsigned windowId)
{
    for (unsigned id : kManagedWindowIds) {
        if (id == windowId)
            return true;
    }
    return false;
}

constexpr int kSmCyCaption = 4;
constexpr int kSmCySizeFrame = 33;

// A caption and a sizing frame: the system metrics where the layer has them, else the
// style's title bar and frame.
int CaptionAndFrameHeight()
{
    int offset = GetSystemMetrics(kSmCyCaption) + GetSystemMetrics(kSmCySizeFrame);
    if (offset > 0)
        return offset;
    if (QStyle* style = QApplication::style())
        offset = style->pixelMetric(QStyle::PM_TitleBarHeight) + style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Falling back to 24 keeps the result positive, which the cascade in GetDefaultFrameRect
    // relies on to reach a new place with every step.
    return offset > 0 ? offset : 24;
}

} // namespace

IVWindowManaged::IVWindowManaged(const unsigned* windowId, HWND* windowHandleLocation)
    : m_uiWindowId(windowId ? *windowId : 0), m_phWnd(windowHandleLocation)
{
    if (!CVWindowsManager::Register(&m_uiWindowId, this))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

IVWindowManaged::~IVWindowManaged()
{
    // A refused registration left another window under the id; that one stays.
    if (CVWindowsManager::FindManagedWindow(&m_uiWindowId) != this) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (!CVWindowsManager::Unregister(&m_uiWindowId))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

bool IVWindowManaged::OnServerAttached(const HWND*, const unsigned short*, bool)
{
    return false;
}

bool IVWindowManaged::OnServerDetached(const unsigned short*, bool)
{
    return false;
}

bool IVWindowManaged::IsOpenForCommand(const unsigned*)
{
    return true;
}

void CVWindowsManager::SetCommandTable(std::span<const SManagedWindowCommand> table)
{
    SRegistry& registry = Registry();
    if (registry.tableFilled) {
        // Compared by address and length, not by content: handing over the same table again is
        // accepted, while an equal copy elsewhere is reported. Either way the loaded pairs stay.
        if (table.data() != registry.source.data() || table.size() != registry.source.size())
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return;
    }
    registry.source = table;
}

void CVWindowsManager::InitIdTable()
{
    SRegistry& registry = Registry();
    // An empty source leaves the flag clear, so a table set later is still loaded.
    if (registry.tableFilled || registry.source.empty())
        return;
    for (const SManagedWindowCommand& pair : registry.source)
        AddIdPair(&pair.windowId, &pair.commandId);
    // Set only after the loop, because AddIdPair reports an error once the table counts as filled.
    registry.tableFilled = true;
}

bool CVWindowsManager::IsIdTableFilled()
{
    return Registry().tableFilled;
}

void CVWindowsManager::AddIdPair(const unsigned* windowId, const unsigned* commandId)
{
    SRegistry& registry = Registry();
    if (registry.tableFilled)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    if (!windowId || !commandId || !IsManagedWindowId(*windowId)) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    // emplace keeps the first pair: if command 10 already leads to window 5, a second pair for 10
    // is reported and 10 still leads to 5.
    if (!registry.commands.emplace(*commandId, *windowId).second)
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
}

bool CVWindowsManager::IsKnownWindowId(const unsigned* windowId)
{
    if (windowId && IsManagedWindowId(*windowId))
        return true;
    KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    return false;
}

bool CVWindowsManager::GetWindowIdOfCommand(const unsigned* commandId, unsigned* windowId)
{
    InitIdTable();
    const SRegistry& registry = Registry();
    const auto found = commandId ? registry.commands.find(*commandId) : registry.commands.end();
    if (found == registry.commands.end()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    if (windowId)
        *windowId = found->second;
    return true;
}

bool CVWindowsManager::Register(const unsigned* windowId, IVWindowManaged* window)
{
    if (!IsKnownWindowId(windowId))
        return false;
    // An occupied id is refused, not replaced: the first window stays registered.
    if (!Registry().windows.emplace(*windowId, window).second) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    return true;
}

bool CVWindowsManager::Unregister(const unsigned* windowId)
{
    if (!IsKnownWindowId(windowId))
        return false;
    SRegistry& registry = Registry();
    const auto found = registry.windows.find(*windowId);
    if (found == registry.windows.end()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    // Read before the erase, which invalidates the iterator. A handle that is still set makes the
    // answer false, but the entry is removed all the same, so false does not mean that the window
    // is still registered.
    const bool stillCreated = found->second && found->second->GetManagedWindowHandle() != nullptr;
    registry.windows.erase(found);
    if (stillCreated) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    return true;
}

// Unlike IsKnownWindowId, an unknown id gives null without a report, so the notifications below
// treat an absent window as an ordinary case.
IVWindowManaged* CVWindowsManager::FindManagedWindow(const unsigned* windowId)
{
    if (!windowId || !IsManagedWindowId(*windowId))
        return nullptr;
    const SRegistry& registry = Registry();
    const auto found = registry.windows.find(*windowId);
    return found == registry.windows.end() ? nullptr : found->second;
}

HWND* CVWindowsManager::GetWindowHandlePtr(const unsigned* windowId)
{
    IVWindowManaged* window = FindManagedWindow(windowId);
    return window ? window->GetWindowHandleLocation() : nullptr;
}

bool CVWindowsManager::NotifyServerAttached(const unsigned* windowId, const unsigned short* serverHandle, bool flag)
{
    IVWindowManaged* window = FindManagedWindow(windowId);
    return window ? window->OnServerAttached(window->GetWindowHandleLocation(), serverHandle, flag) : false;
}

bool CVWindowsManager::NotifyServerDetached(const unsigned* windowId, const unsigned short* serverHandle, bool flag)
{
    IVWindowManaged* window = FindManagedWindow(windowId);
    return window ? window->OnServerDetached(serverHandle, flag) : false;
}

void CVWindowsManager::NotifyMainFrameActivated(const unsigned* windowId)
{
    if (IVWindowManaged* window = FindManagedWindow(windowId))
        window->OnMainFrameActivated();
}

bool CVWindowsManager::CanCloseOnExit(const unsigned* windowId)
{
    IVWindowManaged* window = FindManagedWindow(windowId);
    return window ? window->CanCloseOnExit() : true;
}

bool CVWindowsManager::IsOpenForCommand(const unsigned* commandId, HWND* windowHandle, IVWindowManaged** window)
{
    if (windowHandle)
        *windowHandle = nullptr;
    if (window)
        *window = nullptr;
    unsigned windowId = 0;
    if (!GetWindowIdOfCommand(commandId, &windowId))
        return false;
    IVWindowManaged* managed = FindManagedWindow(&windowId);
    if (!managed)
        return false;
    const HWND handle = managed->GetManagedWindowHandle();
    // A registered window without a handle is reported as an error, whereas an id with no window
    // is simply not open.
    if (!handle) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    if (windowHandle)
        *windowHandle = handle;
    if (window)
        *window = managed;
    // The outputs are filled by now, so false together with a non-null handle means that the
    // window exists but is not open for this command.
    return managed->IsOpenForCommand(commandId);
}

bool CVWindowsManager::HasNoManagedWindows()
{
    return Registry().windows.empty();
}

std::map<unsigned, IVWindowManaged*> CVWindowsManager::GetManagedWindows()
{
    // A copy, so a caller can walk it while windows register or leave; the pointers in it are not
    // kept up to date.
    return Registry().windows;
}

CWnd* CVWindowsManager::GetManagedWnd(const unsigned* windowId)
{
    IVWindowManaged* window = FindManagedWindow(windowId);
    if (!window)
        return nullptr;
    const HWND handle = window->GetManagedWindowHandle();
    return handle ? CWnd::FromHandlePermanent(handle) : nullptr;
}

bool CVWindowsManager::ActivateManagedWindow(const unsigned* windowId)
{
    if (!FindManagedWindow(windowId))
        return false;
    CWnd* pWnd = GetManagedWnd(windowId);
    QWidget* widget = pWnd ? pWnd->GetWidget() : nullptr;
    // True tells that the window is registered, even when there is no widget to bring forward.
    if (!widget)
        return true;
    if (widget->isMinimized()) {
        pWnd->ShowWindow(SW_RESTORE);
        return true;
    }
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

RECT CVWindowsManager::GetDefaultFrameRect(const CWnd* pParent, int width, int height)
{
    RECT parent{0, 0, 0, 0};
    // Without a created parent the rectangle stays at the origin, so the place starts one offset
    // from (0, 0).
    if (pParent && pParent->GetSafeHwnd())
        pParent->GetWindowRect(&parent);
    const int offset = CaptionAndFrameHeight();
    // The place is that of the new window's inside, where SetWindowPos puts a top-level
    // widget: its frame, taken to be the parent's, then has its corner at the parent's
    // corner moved by the offset.
    QMargins decoration;
    if (const QWidget* widget = pParent ? pParent->GetWidget() : nullptr; widget && widget->isWindow()) {
        const QRect frame = widget->frameGeometry();
        const QRect inner = widget->geometry();
        decoration = QMargins(std::max(0, inner.left() - frame.left()), std::max(0, inner.top() - frame.top()),
                              std::max(0, frame.right() - inner.right()), std::max(0, frame.bottom() - inner.bottom()));
    }
    // With the parent at (100, 100), an offset of 30 and a decoration of 8 left and 31 top, the
    // inside starts at (138, 161); if that corner is taken, the next place is (168, 191).
    int left = parent.left + offset + decoration.left();
    int top = parent.top + offset + decoration.top();
    // Cascaded past the open managed windows whose corner (of the frame, or of the inside
    // where the window manager keeps the asked place there) sits at the place.
    std::vector<QPoint> taken;
    for (const auto& [id, window] : Registry().windows) {
        const CWnd* open = GetManagedWnd(&id);
        // Windows registered but not yet created, hidden ones and the parent itself do not block a
        // place.
        if (!open || open == pParent || !open->IsWindowVisible())
            continue;
        RECT rect{};
        open->GetWindowRect(&rect);
        taken.emplace_back(rect.left, rect.top);
        if (const QWidget* widget = open->GetWidget(); widget && widget->isWindow())
            taken.push_back(widget->geometry().topLeft());
    }
    // As many steps as taken corners are enough: each step reaches a new place, and n corners
    // cannot block n + 1 different places. Only an exact match counts as taken, so a window one
    // pixel off does not push the new one on.
    for (std::size_t step = 0; step < taken.size(); ++step) {
        if (std::find(taken.begin(), taken.end(), QPoint(left, top)) == taken.end())
            break;
        left += offset;
        top += offset;
    }
    // On the work area of the parent's screen with its decoration (taken to be the parent's):
    // no larger than the area, and moved back inside it.
    const QPoint centre((parent.left + parent.right) / 2, (parent.top + parent.bottom) / 2);
    const QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect room = area.marginsRemoved(decoration);
    if (room.width() > 0 && room.height() > 0) {
        // The size is cut first, since std::clamp needs an upper bound no lower than the lower
        // one. With an area 1920 wide from x = 0 and 8 of decoration on each side, the room is
        // 1904 wide from x = 8; a width of 800 lets left go up to 1112, so the frame ends at 1920.
        width = std::min(width, room.width());
        height = std::min(height, room.height());
        left = std::clamp(left, room.x(), room.x() + room.width() - width);
        top = std::clamp(top, room.y(), room.y() + room.height() - height);
    }
    return RECT{left, top, left + width, top + height};
}
