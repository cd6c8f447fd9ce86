#pragma once

#include "base/platform/win/MessageWindowTarget.h"
#include "gui/platform/ui/FrameDefs.h"

#include <string>
#include <vector>

class CWnd;

// One accelerator: a key (a virtual key with FVIRTKEY, else a character code), the
// modifiers that must be held (FSHIFT, FCONTROL, FALT) and the command it gives.
struct ACCEL
{
    BYTE fVirt = FVIRTKEY;
    WORD key = 0;
    WORD cmd = 0;
};
using LPACCEL = ACCEL*;

struct HACCEL__;
using HACCEL = HACCEL__*;

namespace kez::ui {

using AcceleratorTable = std::vector<ACCEL>;

// Makes the table known under the resource id. FALSE for id 0, an id that already has
// one (the first stays), or an empty table.
bool RegisterAcceleratorTable(UINT nIDResource, AcceleratorTable table);
bool UnregisterAcceleratorTable(UINT nIDResource);

// Registers a table while static objects are constructed, and withdraws it again.
class CAcceleratorTableRegistrar
{
public:
    CAcceleratorTableRegistrar(UINT nIDResource, AcceleratorTable table);
    ~CAcceleratorTableRegistrar();
    CAcceleratorTableRegistrar(const CAcceleratorTableRegistrar&) = delete;
    CAcceleratorTableRegistrar& operator=(const CAcceleratorTableRegistrar&) = delete;

private:
    UINT m_nIDResource;
    bool m_bRegistered;
};

// The entry's keys as a menu shows them: "Ctrl+Shift+K", "F5", "Alt+Del".
std::wstring AcceleratorText(const ACCEL& accel);

// Key presses of the GUI thread go through the pre-translate walk before their widget
// sees them: a MSG (WM_KEYDOWN, or WM_SYSKEYDOWN with Alt held or for F10; WM_KEYUP and
// WM_SYSKEYUP likewise; then WM_CHAR or WM_SYSCHAR for each printable character that a
// press without Ctrl types) goes to PreTranslateMessage of the focus window, then of each
// parent up to its top-level window (frames inside views and panes included), then of
// the main window when it was not on that way, and last of the thread. TRUE anywhere
// consumes the key. Keys in an open popup (a menu, a drop-down list) are not walked;
// Enter and Escape in a dialog are left to the dialog, which translates them itself.
// Installed once; frames install it when they are created.
void InstallPreTranslateWalk();
bool IsPreTranslateWalkInstalled();
// The walk for one message, from msg.hwnd up; TRUE when a window or the thread took it.
BOOL WalkPreTranslateTree(MSG* pMsg);

} // namespace kez::ui

// The table registered under the id; the handle is shared and lives while the table is
// registered. Null for an unknown id.
HACCEL LoadAccelerators(UINT nIDResource);
// A table of the caller's own; null for no entries or a count out of range (1..32767).
HACCEL CreateAcceleratorTableW(const ACCEL* paccel, int cAccel);
// Frees a table made by CreateAcceleratorTableW; registered tables stay.
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// Copies at most cAccelEntries entries; with a null buffer answers the table's count.
int CopyAcceleratorTableW(HACCEL hAccelSrc, ACCEL* lpAccelDst, int cAccelEntries);
// A WM_KEYDOWN or WM_SYSKEYDOWN (or WM_CHAR/WM_SYSCHAR for character entries) matching
// an entry with exactly its modifiers sends WM_COMMAND (MAKEWPARAM(cmd, 1), 0) to the
// window and answers TRUE; any other message FALSE.
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, const MSG* lpMsg);
inline int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, const MSG* lpMsg)
{
    return TranslateAcceleratorW(hWnd, hAccTable, lpMsg);
}
// The state of a key now: the high bit set while it is held (Shift, Control, Alt and the
// mouse buttons are known; other keys read as up).
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
