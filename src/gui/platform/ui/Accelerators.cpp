/*
 * Keeps accelerator tables, matches key messages against them and passes Qt key events through the
 * windows' PreTranslateMessage. Registered tables belong to a map by resource id, tables created
 * at run time to a set; g_accelMutex guards both. An application-wide event filter turns each key
 * event into a MSG, and WalkPreTranslateTree offers it to the window, its parents, the main window
 * and the thread. Code that calls TranslateAcceleratorW on the way has a match sent as WM_COMMAND.
 * InstallPreTranslateWalk needs the application object and the UI thread.
 */
#include "gui/platform/ui/Accelerators.h"

#include "gui/platform/ui/ListCtrlBridge.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinThread.h"
#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

struct HACCEL__
{
    kez::ui::AcceleratorTable entries;
    bool registered = false;
};

namespace {

constexpr int kMaxAccelEntries = 32767;

std::mutex g_accelMutex;

// Built on first use, so a registrar with static storage in another file finds the map ready and
// can still use it in its own destructor.
std::map<UINT, std::unique_ptr<HACCEL__>>& RegisteredTables()
{
    static std::map<UINT, std::unique_ptr<HACCEL__>> tables;
    return tables;
}

std::set<HACCEL__*>& OwnTables()
{
    static std::set<HACCEL__*> tables;
    return tables;
}

// The caller holds g_accelMutex. The handle is only compared, not dereferenced, so an unknown
// pointer is turned away without being read.
bool IsKnownTable(HACCEL hAccel)
{
    if (!hAccel)
        return false;
    if (OwnTables().count(hAccel))
        return true;
    for (const auto& [id, table] : RegisteredTables())
        if (table.get() == hAccel)
            return true;
    return false;
}

// GetKeyState sets the top bit of a SHORT for a key that is down, which makes the value negative.
BYTE HeldModifiers()
{
    BYTE held = 0;
    if (::GetKeyState(static_cast<int>(VK_SHIFT)) < 0)
        held |= FSHIFT;
    if (::GetKeyState(static_cast<int>(VK_CONTROL)) < 0)
        held |= FCONTROL;
    if (::GetKeyState(static_cast<int>(VK_MENU)) < 0)
        held |= FALT;
    return held;
}

} // namespace

namespace kez::ui {

// A second table for the same id is refused and the first stays, so handles already loaded remain
// valid.
bool RegisterAcceleratorTable(UINT nIDResource, AcceleratorTable table)
{
    if (nIDResource == 0 || table.empty() || table.size() > static_cast<std::size_t>(kMaxAccelEntries))
        return false;
    std::lock_guard lock(g_accelMutex);
    auto& tables = RegisteredTables();
    if (tables.count(nIDResource))
        return false;
    auto entry = std::make_unique<HACCEL__>();
    entry->entries = std::move(table);
    entry->registered = true;
    tables.emplace(nIDResource, std::move(entry));
    return true;
}

// Destroys the table, so handles that LoadAccelerators gave out for this id end here.
bool UnregisterAcceleratorTable(UINT nIDResource)
{
    std::lock_guard lock(g_accelMutex);
    return RegisteredTables().erase(nIDResource) > 0;
}

CAcceleratorTableRegistrar::CAcceleratorTableRegistrar(UINT nIDResource, AcceleratorTable table)
    : m_nIDResource(nIDResource), m_bRegistered(RegisterAcceleratorTable(nIDResource, std::move(table)))
{
}

CAcceleratorTableRegistrar::~CAcceleratorTableRegistrar()
{
    // A registrar whose id was already taken must not remove the table of the one that came first.
    if (m_bRegistered)
        UnregisterAcceleratorTable(m_nIDResource);
}

std::wstring AcceleratorText(const ACCEL& accel)
{
    std::wstring text;
    if (accel.fVirt & FCONTROL)
        text += L"Ctrl+";
    if (accel.fVirt & FSHIFT)
        text += L"Shift+";
    if (accel.fVirt & FALT)
        text += L"Alt+";
    const WORD key = accel.key;
    if (!(accel.fVirt & FVIRTKEY)) {
        text += static_cast<wchar_t>(key);
        return text;
    }
    // Virtual codes of letters and digits equal their characters, and function keys count up from
    // VK_F1: VK_F1 + 4 with FCONTROL gives "Ctrl+F5". A key without a name shows as "?".
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        text += static_cast<wchar_t>(key);
    else if (key >= VK_F1 && key < VK_F1 + 24)
        text += L"F" + std::to_wstring(key - VK_F1 + 1);
    else {
        static const std::map<WORD, std::wstring> names = {
            {VK_BACK, L"Backspace"}, {VK_TAB, L"Tab"},    {VK_RETURN, L"Enter"}, {VK_ESCAPE, L"Esc"},
            {VK_SPACE, L"Space"},    {VK_PRIOR, L"PgUp"}, {VK_NEXT, L"PgDn"},    {VK_END, L"End"},
            {VK_HOME, L"Home"},      {VK_LEFT, L"Left"},  {VK_UP, L"Up"},        {VK_RIGHT, L"Right"},
            {VK_DOWN, L"Down"},      {VK_INSERT, L"Ins"}, {VK_DELETE, L"Del"},
        };
        const auto it = names.find(key);
        text += it != names.end() ? it->second : L"?";
    }
    return text;
}

} // namespace kez::ui

// The map keeps ownership; the handle is valid until the id is unregistered.
HACCEL LoadAccelerators(UINT nIDResource)
{
    std::lock_guard lock(g_accelMutex);
    const auto& tables = RegisteredTables();
    const auto it = tables.find(nIDResource);
    return it == tables.end() ? nullptr : it->second.get();
}

HACCEL CreateAcceleratorTableW(const ACCEL* paccel, int cAccel)
{
    if (!paccel || cAccel <= 0 || cAccel > kMaxAccelEntries)
        return nullptr;
    auto* table = new HACCEL__;
    table->entries.assign(paccel, paccel + cAccel);
    std::lock_guard lock(g_accelMutex);
    OwnTables().insert(table);
    return table;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    std::lock_guard lock(g_accelMutex);
    // Only tables from CreateAcceleratorTableW are in the set, so a registered table, or one
    // already destroyed, gives FALSE and is not deleted.
    if (!hAccel || !OwnTables().erase(hAccel))
        return FALSE;
    delete hAccel;
    return TRUE;
}

int CopyAcceleratorTableW(HACCEL hAccelSrc, ACCEL* lpAccelDst, int cAccelEntries)
{
    std::lock_guard lock(g_accelMutex);
    if (!IsKnownTable(hAccelSrc))
        return 0;
    const int count = static_cast<int>(hAccelSrc->entries.size());
    // Without a destination the call just asks for the number of entries.
    if (!lpAccelDst)
        return count;
    // A table of 5 with room for 3 copies 3; a negative room copies none.
    const int copied = std::max(0, std::min(count, cAccelEntries));
    std::copy_n(hAccelSrc->entries.begin(), copied, lpAccelDst);
    return copied;
}

int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, const MSG* lpMsg)
{
    if (!hWnd || !lpMsg)
        return FALSE;
    const UINT message = lpMsg->message;
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool character = message == WM_CHAR || message == WM_SYSCHAR;
    if (!keyDown && !character)
        return FALSE;
    WORD command = 0;
    bool found = false;
    {
        // The lock covers the search only. It is released before the command is sent, because a
        // handler may load or destroy tables and would block on this non-recursive mutex.
        std::lock_guard lock(g_accelMutex);
        if (!IsKnownTable(hAccTable))
            return FALSE;
        const BYTE held = HeldModifiers();
        for (const ACCEL& entry : hAccTable->entries) {
            const bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
            // Virtual-key entries match key-down messages only, and character entries match
            // character messages only.
            if (virtualKey != keyDown || entry.key != static_cast<WORD>(lpMsg->wParam))
                continue;
            // Character entries carry no modifiers but Alt.
            const BYTE wanted = entry.fVirt & (virtualKey ? (FSHIFT | FCONTROL | FALT) : FALT);
            const BYTE have = held & (virtualKey ? (FSHIFT | FCONTROL | FALT) : FALT);
            // Modifiers must match exactly: an entry for Ctrl+S has wanted FCONTROL, but with
            // Shift also down have is FCONTROL | FSHIFT, so it does not fire. The first entry that
            // matches wins.
            if (wanted != have)
                continue;
            command = entry.cmd;
            found = true;
            break;
        }
    }
    if (!found)
        return FALSE;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return FALSE;
    // The 1 in the high word marks the command as coming from an accelerator. The result is TRUE
    // whatever the handler answers.
    pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return TRUE;
}

// Gives the state at the time of the call, not that of the message being handled. Only the down
// bit is reported, never a toggle state, and a code not listed counts as up.
SHORT GetKeyState(int nVirtKey)
{
    constexpr auto kDown = static_cast<SHORT>(0x8000);
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    switch (nVirtKey) {
    case static_cast<int>(VK_SHIFT):
    case 0xA0:
    case 0xA1:
        return modifiers & Qt::ShiftModifier ? kDown : 0;
    case static_cast<int>(VK_CONTROL):
    case 0xA2:
    case 0xA3:
        return modifiers & Qt::ControlModifier ? kDown : 0;
    case static_cast<int>(VK_MENU):
    case 0xA4:
    case 0xA5:
        return modifiers & Qt::AltModifier ? kDown : 0;
    case 0x01:
        return QGuiApplication::mouseButtons() & Qt::LeftButton ? kDown : 0;
    case 0x02:
        return QGuiApplication::mouseButtons() & Qt::RightButton ? kDown : 0;
    case 0x04:
        return QGuiApplication::mouseButtons() & Qt::MiddleButton ? kDown : 0;
    default:
        return 0;
    }
}

SHORT GetAsyncKeyState(int vKey)
{
    return GetKeyState(vKey);
}

namespace kez::ui {

namespace {

// The application's filter of key presses: one walk per key event, however far Qt
// propagates the event to parent widgets afterwards.
class PreTranslateFilter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The event walked last and where: Qt hands an event nobody took to the parents.
    const QEvent* m_lastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
    quint64 m_lastTimestamp = 0;
    // Becomes null when the widget is deleted, so the ancestor test does not run on a dead one.
    QPointer<QWidget> m_lastReceiver;
    int m_lastKey = 0;
};

QPointer<PreTranslateFilter> g_filter;

// Returning false lets Qt deliver the event as usual; true takes it from the widget and its
// parents.
bool PreTranslateFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    // The event's address alone proves nothing, since a later event may reuse it; type, time, key
    // and an ancestor as receiver must fit too. A key left over by an edit field is walked there
    // and passes here when Qt offers it to the enclosing dialog.
    if (event == m_lastEvent && type == m_lastType && key->timestamp() == m_lastTimestamp && key->key() == m_lastKey &&
        m_lastReceiver && widget != m_lastReceiver && widget->isAncestorOf(m_lastReceiver))
        return false; // propagated to a parent: walked already
    m_lastEvent = event;
    m_lastType = type;
    m_lastTimestamp = key->timestamp();
    m_lastReceiver = widget;
    m_lastKey = key->key();
    const unsigned vkey = ListCtrlBridge::VirtualKeyOf(key->key());
    if (vkey == 0)
        return false;
    const HWND hWnd = WindowFromWidget(widget);
    if (!hWnd)
        return false;
    // Keys in an open popup (a menu, a drop-down list) belong to it alone, as in the
    // platform's menu loop.
    if (widget->window()->windowType() == Qt::Popup)
        return false;
    // A dialog translates its own Enter and Escape.
    const bool dialogKey = (vkey == VK_RETURN || vkey == VK_ESCAPE) && key->modifiers() == Qt::NoModifier;
    if (dialogKey && qobject_cast<QDialog*>(widget->window()))
        return false;
    const bool press = type == QEvent::KeyPress;
    const bool alt = (key->modifiers() & Qt::AltModifier) != 0;
    // As on Windows, keys with Alt held and F10 travel as system key messages.
    const bool sys = alt || vkey == VK_F10;
    MSG msg;
    msg.hwnd = hWnd;
    msg.message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    msg.wParam = vkey;
    // The lParam layout of Windows: repeat count 1 in the low word, scan code in bits 16 to 23,
    // then Alt, previously down and released in bits 29 to 31. Scan code 0x1E gives 0x001E0001 on
    // a first press and 0xC01E0001 on release.
    auto bits = static_cast<DWORD>(1 | ((key->nativeScanCode() & 0xFF) << 16));
    if (alt)
        bits |= 1u << 29;
    if (key->isAutoRepeat() || !press)
        bits |= 1u << 30;
    if (!press)
        bits |= 1u << 31;
    msg.lParam = static_cast<LPARAM>(bits);
    if (WalkPreTranslateTree(&msg)) {
        event->accept();
        return true;
    }
    // The characters the key types, as the platform's translation of the key gives them.
    if (press && !(key->modifiers() & Qt::ControlModifier)) {
        for (const QChar c : key->text()) {
            // Enter, Tab and Backspace yield control characters, which are not walked as character
            // messages.
            if (!c.isPrint())
                continue;
            MSG charMsg = msg;
            charMsg.message = alt ? WM_SYSCHAR : WM_CHAR;
            charMsg.wParam = c.unicode();
            if (WalkPreTranslateTree(&charMsg)) {
                event->accept();
                return true;
            }
        }
    }
    return false;
}

} // namespace

void InstallPreTranslateWalk()
{
    // A repeated call does nothing. The filter is a child of the application object, and g_filter
    // turns null with it, so a new application can get a filter again.
    if (g_filter || !qApp || !IsUiThread())
        return;
    auto* filter = new PreTranslateFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
    g_filter = filter;
}

bool IsPreTranslateWalkInstalled()
{
    return !g_filter.isNull();
}

// The first one to return TRUE ends the walk, so a child window can take a key before its parents
// see it.
BOOL WalkPreTranslateTree(MSG* pMsg)
{
    if (!pMsg)
        return FALSE;
    // By handle: a window's translation may destroy windows of the chain.
    std::vector<HWND> chain;
    // A handle without a window leaves the chain empty; the main window is then passed over as
    // well and only the thread sees the message.
    for (CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd); pWnd; pWnd = pWnd->GetParent())
        chain.push_back(pWnd->m_hWnd);
    for (HWND hWnd : chain) {
        // Looked up afresh, so a window destroyed by an earlier step is skipped.
        CWnd* pWnd = CWnd::FromHandle(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
    }
    CWinThread* thread = AfxGetThread();
    // A window outside the main window's tree gets the main window's shortcuts last.
    if (CWnd* main = thread ? thread->m_pMainWnd : nullptr;
        main && main->m_hWnd && !chain.empty() && std::find(chain.begin(), chain.end(), main->m_hWnd) == chain.end() &&
        main->PreTranslateMessage(pMsg))
        return TRUE;
    if (thread)
        return thread->PreTranslateMessage(pMsg);
    return FALSE;
}

} // namespace kez::ui
