#pragma once

#include "base/utilities/LightLock.h"
#include "gui/shell/frame/MainWindowTitle.h"
#include "gui/shell/layouts/LayoutManagerAccess.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

class CWnd;

namespace kez::shell {

// Below the application's registry key: one subkey per layout, and the current layout of
// each running instance in the value "DefaultLayout_" + the instance number.
inline constexpr wchar_t kLayoutsKeyName[] = L"layouts";
inline constexpr wchar_t kCurrentLayoutValuePrefix[] = L"DefaultLayout_";
inline constexpr wchar_t kIsLockedValueName[] = L"IsLocked";
// The number of layouts the application keeps.
inline constexpr std::uint64_t kMaxLayouts = 20;
// Marks in lists of layouts.
inline constexpr wchar_t kLockedLayoutSuffix[] = L" (locked)";
inline constexpr wchar_t kAsLastSavedLayoutSuffix[] = L" (as last saved)";
// What the callers of LoadLayout show when it fails.
inline constexpr wchar_t kLayoutNotLoadedMessage[] = L"Layout could not be loaded!";
// A layout's name is a registry key name; longer names are refused.
inline constexpr std::size_t kMaxLayoutNameLength = 200;

// What the layout manager uses of the application and its main frame. UI thread only.
class ILayoutManagerHost
{
public:
    virtual ~ILayoutManagerHost() = default;
    // The application's key below HKEY_CURRENT_USER ("SOFTWARE\talmo\kez|db\manager").
    virtual std::wstring GetAppRegistryPath() = 0;
    // This running copy's instance number as text ("1", "2", ...).
    virtual std::wstring GetInstanceNumber() = 0;
    // The framework's save-state switch: while it is off, saving window state stores nothing.
    virtual bool GetSaveState() = 0;
    virtual void SetSaveState(bool on) = 0;
    // Deletes the section (relative to the application's key) with its whole subtree.
    virtual bool CleanState(const std::wstring& section) = 0;
    virtual bool HasMainWindow() = 0;
    // SW_HIDE or SW_SHOW for the main window; nothing without one.
    virtual void ShowMainWindow(int showCommand) = 0;
    // The main frame writes its whole window state under the current layout (nothing
    // while the save-state switch is off).
    virtual void SaveWindowStates() = 0;
    // The main frame reads its whole window state from the current layout, all panes
    // forced.
    virtual void LoadWindowStates() = 0;
    // Rebuilds the main window's title (it asks IsLayoutLocked: never called under the
    // cache lock).
    virtual void RebuildMainWindowTitle() = 0;
    // The explore frame's layout toolbar of the frame (null: the main window) shows the
    // name; nothing when there is no such toolbar.
    virtual void SelectLayoutInToolbar(CWnd* frame, const std::wstring& name) = 0;
};

// The main frame's saving of its whole window state under the current layout (nothing
// while the save-state switch is off). The main frame implements it beside
// IMainFrameForApp; a frame without it has its own state saved under "\main" only.
class ILayoutStateSaving
{
public:
    virtual ~ILayoutStateSaving() = default;
    virtual void SavePaneStates() = 0;
};

// The named window layouts: the list of layouts with their lock flags, the current layout
// of this running instance, and load, save-as, lock, remove and initialise. Every window
// that keeps state under the current layout builds its section from
// GetCurrentLayoutName. UI thread only. The cache is guarded by a light lock, held
// across the host's saving and loading inside SaveLayoutAs and InitializeLayouts; what the
// host calls back meanwhile finds the cache without taking the lock again. Layout names
// compare without regard to letter case.
class CVLayoutManager
{
public:
    struct SLayout
    {
        std::wstring name;
        bool locked = false;
    };

    // "System-Clean" first, then "System-Default", then the others in case-insensitive
    // order; equal names (in any letter case) are not less.
    struct LayoutNameLess
    {
        using is_transparent = void;
        static bool Less(const std::wstring& a, const std::wstring& b);
        bool operator()(const SLayout& a, const SLayout& b) const { return Less(a.name, b.name); }
        bool operator()(const SLayout& a, const std::wstring& b) const { return Less(a.name, b); }
        bool operator()(const std::wstring& a, const SLayout& b) const { return Less(a, b.name); }
    };
    using LayoutSet = std::set<SLayout, LayoutNameLess>;

    // Builds the cache from the registry: at most maxLayouts subkeys of "layouts", in the
    // order the registry lists them. The host must outlive the manager.
    CVLayoutManager(std::uint64_t maxLayouts, ILayoutManagerHost& host);
    ~CVLayoutManager();
    CVLayoutManager(const CVLayoutManager&) = delete;
    CVLayoutManager& operator=(const CVLayoutManager&) = delete;

    ILayoutManagerHost& GetHost() const { return m_host; }
    std::uint64_t GetMaxLayouts() const { return m_maxLayouts; }
    // The number of layouts in the cache.
    std::size_t GetLayoutCount();

    // The current layout's name, read from the registry and repaired on first use: a
    // missing or empty value, or a layout that no longer exists, gives "System-Default".
    std::wstring GetCurrentLayoutName();
    // Makes the name current in the registry value and the cache; nothing for an empty
    // name, the current name or a name that is not safe; the current layout stays when
    // the write fails.
    void SetCurrentLayoutName(const std::wstring& name);
    // Writes the current layout's name to the instance's value again (settings export).
    bool RewriteCurrentLayoutName();
    bool IsCurrentLayout(const std::wstring& name);

    // The lock flag from the cache, else from the registry; an empty name asks for the
    // current layout.
    bool IsLayoutLocked(const std::wstring& name);
    // A copy of the cache, without what the flags exclude.
    void GetLayouts(LayoutSet& layouts, bool includeDefault, bool includeClean, bool includeCurrent);
    // The same as the texts lists show: the marks of GetLayoutDisplayName, in order.
    std::vector<std::wstring> GetLayoutDisplayNames(bool includeDefault, bool includeClean, bool includeCurrent);
    // The name with " (locked)" for a locked layout, " (as last saved)" for the current
    // unlocked one.
    std::wstring GetLayoutDisplayName(const SLayout& layout);
    // The layout's name in a list text (its mark taken off).
    static std::wstring GetLayoutNameFromDisplayName(const std::wstring& text);
    // Whether the cache holds the name; the entry (with its stored letter case) when it does.
    bool FindLayout(const std::wstring& name, SLayout* entry = nullptr);
    // Whether the layout's subkey exists (false for an empty or unsafe name).
    bool LayoutExists(const std::wstring& name);
    // "IsLocked": "1", "true", "yes" and "0", "false", "no" in any letter case; anything
    // else, a missing value or an empty name reads as false. Writes "true" or "false".
    bool ReadIsLocked(const std::wstring& name);
    bool WriteIsLocked(const std::wstring& name, bool locked);

    // False for an empty name; "System-Clean" only when allowed.
    static bool IsValidNameForSave(const std::wstring& name, bool allowClean);
    // Whether the name can be a layout's registry key: not empty, at most
    // kMaxLayoutNameLength characters, no "\" or "/", no control characters, not "." or
    // "..", no leading or trailing blank and no list mark at its end. The message says why
    // when it cannot.
    static bool IsSafeLayoutName(const std::wstring& name, std::wstring* message = nullptr);
    // "layouts\" + the name: the layout's section relative to the application's key.
    static std::wstring GetLayoutSection(const std::wstring& name);
    static bool IsSameLayoutName(const std::wstring& a, const std::wstring& b);

    // Switches the windows to the layout; false when the cache does not hold it.
    bool LoadLayout(const std::wstring& name);
    // Stores the present window state as the layout and makes it current. A capture
    // ("System-Clean" allowed and named) keeps the current layout current. False for an
    // empty, unsafe or refused name, for a new name when the cache is full, and when the
    // registry cannot keep it: the layout is written as one transaction, whole or not at
    // all, and a failed one leaves the cache and the current layout as they were.
    bool SaveLayoutAs(const std::wstring& name, bool locked, bool allowClean);
    // Locks or unlocks one layout; false for a protected name or when the write fails.
    bool SetLayoutLocked(const std::wstring& name, bool locked);
    // Deletes the layout's subtree; false for a protected name or one the cache lacks.
    // Removing the current layout makes "System-Default" current and loads it.
    bool RemoveLayout(const std::wstring& name);
    // Overwrites the layouts with the window state of "System-Clean", keeping their lock
    // flags; true for an empty list, false when a protected name was refused (the others
    // are still initialised).
    bool InitializeLayouts(const std::vector<std::wstring>& names);
    // Rebuilds the main window's title and selects the name (empty: the current one) in
    // the layout toolbar of the frame (null: the main window).
    void RefreshLayoutDisplay(const std::wstring& name = std::wstring(), CWnd* frame = nullptr);

    // The protection rules of a non-empty name (an empty one is a failed assertion):
    // "System-Clean" allows nothing, "System-Default" everything but removal.
    static bool GetLayoutPermissions(const std::wstring& name, bool* lockMayChange, bool* mayBeRemoved,
                                     bool* mayBeInitialized);
    static bool CanToggleLayoutLock(const std::wstring& name);
    static bool CanLayoutBeRemoved(const std::wstring& name);
    static bool CanLayoutBeInitialized(const std::wstring& name);

private:
    class CCacheGuard;

    bool IsLayoutLockedNoLock(const std::wstring& name);
    bool WriteLayoutAs(const std::wstring& name, bool locked, bool allowClean);
    bool FindLayoutNoLock(const std::wstring& name, SLayout* entry) const;
    bool InsertNoLock(const std::wstring& name, bool locked);
    bool EraseNoLock(const std::wstring& name);
    bool IsFullNoLock() const;
    bool CleanLayoutState(const std::wstring& name);
    bool WriteCurrentLayoutValue(const std::wstring& name);
    std::wstring ReadCurrentLayoutValue();
    std::wstring GetLayoutsKeyPath() const;
    std::wstring GetCurrentLayoutValueName() const;

    ILayoutManagerHost& m_host;
    std::wstring m_currentLayoutName;
    std::uint64_t m_maxLayouts;
    LayoutSet m_layouts;
    CVLightLock m_lock;
    // The thread inside the cache lock: what the host calls while it is held finds the
    // cache without waiting for itself.
    std::atomic<std::thread::id> m_lockOwner{};
};

// The application's layout manager; null before the application made it and after its
// end. Not owned; returns the one it replaced.
CVLayoutManager* SetLayoutManager(CVLayoutManager* manager);
CVLayoutManager* GetLayoutManager();

// Installs the layout access of the application object: it answers through the
// application's layout manager, and as the default does while there is none.
void InstallLayoutManagerAccess();

} // namespace kez::shell
