#pragma once

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/GdiDefs.h"

#include <map>
#include <span>

class CWnd;

// The ids of the windows that exist at most once each: the resource id of the window's
// dialog template or frame.
constexpr unsigned IDW_MANAGED_KEYWORDS = 157;
constexpr unsigned IDW_MANAGED_OBJECT_TYPES = 171;
constexpr unsigned IDW_MANAGED_DUPLICATES = 212;
constexpr unsigned IDW_MANAGED_ONLINE_USERS = 289;
constexpr unsigned IDW_MANAGED_PREFERENCES = 291;
constexpr unsigned IDW_MANAGED_TERMINALS = 382;
constexpr unsigned IDW_MANAGED_SEARCH_BY_UUID = 446;
constexpr unsigned IDW_MANAGED_CHECK_SERVER = 694;
constexpr unsigned IDW_MANAGED_ALERTS = 714;
constexpr unsigned IDW_MANAGED_VR_STUDIO_SETUPS = 715;
constexpr unsigned IDW_MANAGED_USERS = 716;
constexpr unsigned IDW_MANAGED_GROUPS = 717;
constexpr unsigned IDW_MANAGED_SERVER_DIFF = 718;
constexpr unsigned IDW_MANAGED_USER_TABLES = 719;
constexpr unsigned IDW_MANAGED_ADDONS = 720;
constexpr unsigned IDW_MANAGED_TAVIK_DIFF = 721;

// The mix-in of a window that exists at most once: it registers the window under its id
// for as long as the object lives. A class derives from its window base first and from
// this beside it, so the handle it points at still exists when this part is destroyed.
class IVWindowManaged
{
public:
    // windowHandleLocation is the m_hWnd of the window object this is part of. A failed
    // registration is reported; the object is constructed all the same.
    IVWindowManaged(const unsigned* windowId, HWND* windowHandleLocation);
    // Unregisters the id; a failure (the window still exists) is reported.
    virtual ~IVWindowManaged();
    IVWindowManaged(const IVWindowManaged&) = delete;
    IVWindowManaged& operator=(const IVWindowManaged&) = delete;

    // A window with a server list posts its attach message to the window holding the
    // list; the default does nothing.
    virtual bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag);
    virtual bool OnServerDetached(const unsigned short* serverHandle, bool flag);
    virtual void OnMainFrameActivated() {}
    // False keeps the program from closing now.
    virtual bool CanCloseOnExit() { return true; }
    // Whether the window is open for this command of its window id.
    virtual bool IsOpenForCommand(const unsigned* commandId);

    unsigned GetWindowId() const { return m_uiWindowId; }
    HWND* GetWindowHandleLocation() const { return m_phWnd; }
    // The window's current handle; null before creation and after destruction.
    HWND GetManagedWindowHandle() const { return m_phWnd ? *m_phWnd : nullptr; }

private:
    unsigned m_uiWindowId;
    HWND* m_phWnd;
};

// One entry of the table that ties a menu command to the window it opens.
struct SManagedWindowCommand
{
    unsigned commandId;
    unsigned windowId;
};

// The registry of the windows that exist at most once, and the table that ties each menu
// command to the window it opens. The window ids are fixed here; the commands belong to
// the menus, whose owner installs them at start-up. UI thread only; every command lookup
// fills the table from the installed entries first. Unknown ids are programming faults:
// reported ("Invalid case value") and answered with the failure value.
class CVWindowsManager
{
public:
    CVWindowsManager() = delete;

    // The entries must outlive the manager. Installing again before the table is filled
    // replaces them; once it is filled, a different table is refused and reported, the
    // same one is accepted.
    static void SetCommandTable(std::span<const SManagedWindowCommand> table);
    // Fills the table from the installed entries once; without entries it stays open.
    static void InitIdTable();
    static bool IsIdTableFilled();
    // Only before the table is complete; a second pair for a command adds nothing, nor
    // does a pair with an unknown window id.
    static void AddIdPair(const unsigned* windowId, const unsigned* commandId);

    static bool IsKnownWindowId(const unsigned* windowId);
    static bool GetWindowIdOfCommand(const unsigned* commandId, unsigned* windowId);

    // A second window under a registered id is refused; the first one stays.
    static bool Register(const unsigned* windowId, IVWindowManaged* window);
    // Removes the entry; false (and reported) when the window still has its handle.
    static bool Unregister(const unsigned* windowId);

    static IVWindowManaged* FindManagedWindow(const unsigned* windowId);
    static HWND* GetWindowHandlePtr(const unsigned* windowId);

    static bool NotifyServerAttached(const unsigned* windowId, const unsigned short* serverHandle, bool flag);
    static bool NotifyServerDetached(const unsigned* windowId, const unsigned short* serverHandle, bool flag);
    static void NotifyMainFrameActivated(const unsigned* windowId);
    // True for a window that is not open.
    static bool CanCloseOnExit(const unsigned* windowId);
    // Whether the command's window is open for it; the outputs, when given, get the
    // window's handle and object when it is registered and created.
    static bool IsOpenForCommand(const unsigned* commandId, HWND* windowHandle, IVWindowManaged** window);
    static bool HasNoManagedWindows();

    // Every registered window id, in ascending order.
    static std::map<unsigned, IVWindowManaged*> GetManagedWindows();
    // The window object of a registered window, null when it is not open or not created.
    static CWnd* GetManagedWnd(const unsigned* windowId);

    // Step two of a window's Display: brings the open window of the id to the front
    // (restored when minimised, else focused). False when none is open, so the caller
    // makes one.
    static bool ActivateManagedWindow(const unsigned* windowId);
    // The default rectangle of a new managed frame: the parent's window rectangle's
    // origin moved right and down by a caption and a sizing frame, and by as much again past
    // each open managed window found at the place; the given size; kept on the work area of
    // the parent's screen (no larger than it, moved back inside it).
    static RECT GetDefaultFrameRect(const CWnd* pParent, int width, int height);
};
