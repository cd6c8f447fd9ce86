#pragma once

#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/WinApp.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CFrameWnd;
class CTooltipManager;

// The context menus the application shows by name: menu templates registered under
// their resource ids, shown at a screen point for an owner window.
class CContextMenuManager
{
public:
    // FALSE for an empty name or an id without a menu template; a second name for the
    // same id replaces the first.
    BOOL AddMenu(LPCWSTR lpszName, UINT uiMenuResId);
    // The id of the menu added under the name (case-insensitive), 0 when there is none.
    UINT GetMenuByName(LPCWSTR lpszName) const;
    // The names added, in the order of their ids.
    std::vector<std::wstring> GetMenuNames() const;
    // Shows the first popup of the menu modally at the screen point; the choice reaches
    // the owner as a posted WM_COMMAND. FALSE for an unknown id, a menu without a popup
    // or no owner.
    BOOL ShowPopupMenu(UINT uiMenuResId, int x, int y, CWnd* pWndOwner, BOOL bOwnMessage = FALSE,
                       BOOL bRightAlign = FALSE);
    // As ShowPopupMenu, answering the chosen command (0 for none) instead of posting it.
    UINT TrackPopupMenu(UINT uiMenuResId, int x, int y, CWnd* pWndOwner, BOOL bRightAlign = FALSE);

private:
    std::map<UINT, std::wstring> m_menus;
};

// The keyboard shortcuts of the frames: the texts of a command's accelerator.
class CKeyboardManager
{
public:
    // The shortcut text of the command in the frame's accelerator table ("Ctrl+Shift+K");
    // FALSE when the frame has no entry for it.
    BOOL FindDefaultAccelerator(UINT uiCmd, std::wstring& str, CFrameWnd* pWndFrame, BOOL bIsDefaultFrame);
    // Shortcuts are not customised: there is nothing to keep.
    BOOL LoadState(LPCWSTR lpszProfileName = nullptr, CFrameWnd* pDefaultFrame = nullptr) { return TRUE; }
    BOOL SaveState(LPCWSTR lpszProfileName = nullptr, CFrameWnd* pDefaultFrame = nullptr) { return TRUE; }
    void ResetAll() {}
    // Whether the key gives a character when typed (letters, digits, space, punctuation).
    static BOOL IsKeyPrintable(const UINT nChar);
};

// The application with a state store: frames' placement and bar layout saved below named
// sections of the current user's registry, relative to the application's key
// ("SOFTWARE\<registry key>\<profile name>"), and the managers of context menus,
// keyboard and tooltips. Saving and loading a state with a section name makes that
// section the registry base, which is where GetSection* and WriteSection* and the
// placement values go.
class CWinAppEx : public CWinApp
{
public:
    explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE);
    ~CWinAppEx() override;

    // Off: SaveState stores nothing.
    BOOL m_bSaveState = TRUE;

    // The base below the application's key; null or empty sets the default, "Workspace".
    LPCWSTR SetRegistryBase(LPCWSTR lpszSectionName = nullptr);
    LPCWSTR GetRegistryBase() const { return m_strRegSection.c_str(); }
    // The key path below HKEY_CURRENT_USER of the application's own key.
    std::wstring GetAppRegistryPath() const;
    // The key path of a section given relative to the application's key.
    std::wstring GetSectionPath(LPCWSTR lpszSectionName) const;
    // The key path of the registry base, and of a subsection below it.
    std::wstring GetRegSectionPath(LPCWSTR szSectionAdd = nullptr) const;

    // The frame (null: the main window's) under the section (null: the registry base):
    // its window placement (through StoreWindowPlacement) and its own state (the frame's
    // SaveFrameState). FALSE with the save-state switch off, without a frame, or when a
    // write fails.
    virtual BOOL SaveState(LPCWSTR lpszSectionName = nullptr, CFrameWnd* pFrame = nullptr);
    // Reads the state back. A section that does not exist, or whose values do not read
    // (wrong types, sizes or values out of range), is refused: FALSE, and the frame keeps
    // its placement and layout.
    virtual BOOL LoadState(LPCWSTR lpszSectionName = nullptr, CFrameWnd* pFrame = nullptr);
    // The main frame is closing: its state is saved below the registry base (nothing
    // with the save-state switch off).
    virtual void OnClosingMainFrame(CFrameWnd* pFrame) { SaveState(nullptr, pFrame); }
    // Deletes the section (null: the registry base) with everything below it.
    BOOL CleanState(LPCWSTR lpszSectionName = nullptr);
    BOOL IsStateExists(LPCWSTR lpszSectionName);

    // The placement values below the registry base: the normal rectangle, the WPF_*
    // flags and the show command. Load answers FALSE (arguments untouched) when they are
    // missing or do not read.
    virtual BOOL LoadWindowPlacement(CRect& rectNormalPosition, int& nFlags, int& nShowCmd);
    virtual BOOL StoreWindowPlacement(const CRect& rectNormalPosition, int nFlags, int nShowCmd);

    void EnableTaskbarInteraction(BOOL bEnable = TRUE) { m_bTaskbarInteraction = bEnable; }
    BOOL IsTaskbarInteractionEnabled() const { return m_bTaskbarInteraction; }

    BOOL InitContextMenuManager();
    BOOL InitKeyboardManager();
    BOOL InitTooltipManager();
    BOOL InitMouseManager() { return TRUE; }
    BOOL InitShellManager() { return TRUE; }
    BOOL IsContextMenuManagerInitialized() const { return m_contextMenuManager != nullptr; }
    BOOL IsKeyboardManagerInitialized() const { return m_keyboardManager != nullptr; }
    BOOL IsTooltipManagerInitialized() const { return m_bTooltipManager; }
    // Null until the manager's Init ran.
    CContextMenuManager* GetContextMenuManager() const { return m_contextMenuManager.get(); }
    CKeyboardManager* GetKeyboardManager() const { return m_keyboardManager.get(); }
    CTooltipManager* GetTooltipManager() const;

    // Values below the registry base and its subsections (current user).
    int GetSectionInt(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, int nDefault = 0);
    BOOL WriteSectionInt(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, int nValue);
    std::wstring GetSectionString(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault = L"");
    BOOL WriteSectionString(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, LPCWSTR lpszValue);
    // At most kMaxBinaryValue bytes; none for a missing value, another type or a larger one.
    std::optional<std::vector<BYTE>> GetSectionBinary(LPCWSTR lpszSubSection, LPCWSTR lpszEntry);
    // The platform's form: *ppData gets a new[] block the caller deletes with delete[].
    BOOL GetSectionBinary(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, BYTE** ppData, UINT* pBytes);
    BOOL WriteSectionBinary(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, const BYTE* pData, UINT nBytes);
    int GetInt(LPCWSTR lpszEntry, int nDefault = 0) { return GetSectionInt(nullptr, lpszEntry, nDefault); }
    BOOL WriteInt(LPCWSTR lpszEntry, int nValue) { return WriteSectionInt(nullptr, lpszEntry, nValue); }
    std::wstring GetString(LPCWSTR lpszEntry, LPCWSTR lpszDefault = L"")
    {
        return GetSectionString(nullptr, lpszEntry, lpszDefault);
    }
    BOOL WriteString(LPCWSTR lpszEntry, LPCWSTR lpszValue) { return WriteSectionString(nullptr, lpszEntry, lpszValue); }

    // The largest binary value the store reads back (a bar layout is far smaller).
    static constexpr DWORD kMaxBinaryValue = 1024 * 1024;

private:
    std::wstring m_strRegSection;
    BOOL m_bTaskbarInteraction = TRUE;
    BOOL m_bTooltipManager = FALSE;
    std::unique_ptr<CContextMenuManager> m_contextMenuManager;
    std::unique_ptr<CKeyboardManager> m_keyboardManager;
};

// The application object when it is a CWinAppEx; null otherwise.
CWinAppEx* AfxGetAppEx();

namespace kez::ui {

// Registry helpers of the state store, below HKEY_CURRENT_USER.
bool WriteRegistryBinary(const std::wstring& keyPath, LPCWSTR valueName, const BYTE* data, DWORD size);
bool WriteRegistryDword(const std::wstring& keyPath, LPCWSTR valueName, DWORD value);
// None when the key or value is missing, of another type, or larger than maxSize.
std::optional<std::vector<BYTE>> ReadRegistryBinary(const std::wstring& keyPath, LPCWSTR valueName,
                                                    DWORD maxSize = CWinAppEx::kMaxBinaryValue);
std::optional<DWORD> ReadRegistryDword(const std::wstring& keyPath, LPCWSTR valueName);
// Joins key paths with one '\' between non-empty parts.
std::wstring JoinRegistryPath(const std::wstring& left, const std::wstring& right);

} // namespace kez::ui
