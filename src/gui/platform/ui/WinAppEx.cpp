/*
 * Keeps the application's settings in the registry, above all the main window's placement and the
 * frame's state, and looks up context menus and accelerators. Paths grow in layers: the
 * application's key, the section in m_strRegSection, then a subsection. Saving, loading and the
 * Section methods share GetRegSectionPath, so the names have to be set before the first of them
 * runs. Stored data counts as possibly damaged: type and size are checked before a value is handed
 * out, and a placement's ranges as well.
 */
#include "gui/platform/ui/WinAppEx.h"

#include "base/platform/win/Registry.h"
#include "base/platform/win/ScopedRegKey.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/VisualManager.h"

#include <QMainWindow>

#include <cstring>
#include <cwctype>

namespace {

constexpr LPCWSTR kDefaultRegistryBase = L"Workspace";
constexpr LPCWSTR kPlacementKey = L"WindowPlacement";
constexpr LPCWSTR kPlacementRect = L"MainWindowRect";
constexpr LPCWSTR kPlacementFlags = L"Flags";
constexpr LPCWSTR kPlacementShowCmd = L"ShowCmd";
// Coordinates beyond this are no screen's: a placement with them does not read.
constexpr LONG kMaxCoordinate = 1 << 20;

using RegKey = kez::win::CScopedRegKey;

// Building a std::wstring from a null pointer is undefined, so null becomes an empty text here.
std::wstring Text(LPCWSTR text)
{
    return text ? text : L"";
}

bool WriteValue(const std::wstring& keyPath, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size)
{
    RegKey key;
    return key.Create(keyPath) && ::RegSetValueExW(key.Get(), valueName, 0, type, data, size) == ERROR_SUCCESS;
}

// Asks for the type and size first, so a value of the wrong kind or above maxSize is refused
// before memory is allocated. A value of no bytes gives an empty vector; nullopt means missing,
// unreadable or unfit.
std::optional<std::vector<BYTE>> ReadValue(const std::wstring& keyPath, LPCWSTR valueName, DWORD wantedType,
                                           DWORD maxSize)
{
    RegKey key;
    if (!key.Open(keyPath, KEY_QUERY_VALUE))
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key.Get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != wantedType || size > maxSize)
        return std::nullopt;
    std::vector<BYTE> data(size);
    DWORD read = size;
    // The value may have changed between the two calls, so type and size are checked again.
    if (::RegQueryValueExW(key.Get(), valueName, nullptr, &type, data.data(), &read) != ERROR_SUCCESS ||
        type != wantedType || read != size)
        return std::nullopt;
    return data;
}

bool ReadRect(const std::vector<BYTE>& data, CRect& rect)
{
    // Expects exactly four 32-bit numbers, 16 bytes, in the order left, top, right, bottom. On any
    // failure rect stays as it was.
    if (data.size() != 4 * sizeof(std::int32_t))
        return false;
    std::int32_t values[4];
    std::memcpy(values, data.data(), sizeof(values));
    for (const std::int32_t value : values)
        if (value < -kMaxCoordinate || value > kMaxCoordinate)
            return false;
    // Reversed edges are refused, while equal ones pass; LoadState skips such an empty rectangle
    // itself.
    if (values[2] < values[0] || values[3] < values[1])
        return false;
    rect = CRect(values[0], values[1], values[2], values[3]);
    return true;
}

} // namespace

namespace kez::ui {

// Puts exactly one backslash at the seam, whatever the parts bring: "A\" and "\B" give "A\B". A
// right part that is empty or only backslashes adds nothing, a rule CleanState's check relies on.
std::wstring JoinRegistryPath(const std::wstring& left, const std::wstring& right)
{
    std::wstring out = left;
    while (!out.empty() && out.back() == L'\\')
        out.pop_back();
    std::size_t start = 0;
    while (start < right.size() && right[start] == L'\\')
        ++start;
    if (start == right.size())
        return out;
    if (!out.empty())
        out += L'\\';
    out.append(right, start, std::wstring::npos);
    return out;
}

bool WriteRegistryBinary(const std::wstring& keyPath, LPCWSTR valueName, const BYTE* data, DWORD size)
{
    return WriteValue(keyPath, valueName, REG_BINARY, data, size);
}

bool WriteRegistryDword(const std::wstring& keyPath, LPCWSTR valueName, DWORD value)
{
    return WriteValue(keyPath, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

std::optional<std::vector<BYTE>> ReadRegistryBinary(const std::wstring& keyPath, LPCWSTR valueName, DWORD maxSize)
{
    return ReadValue(keyPath, valueName, REG_BINARY, maxSize);
}

std::optional<DWORD> ReadRegistryDword(const std::wstring& keyPath, LPCWSTR valueName)
{
    auto data = ReadValue(keyPath, valueName, REG_DWORD, sizeof(DWORD));
    // The limit passed to ReadValue is only an upper bound; a shorter value is caught here.
    if (!data || data->size() != sizeof(DWORD))
        return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, data->data(), sizeof(value));
    return value;
}

} // namespace kez::ui

BOOL CContextMenuManager::AddMenu(LPCWSTR lpszName, UINT uiMenuResId)
{
    if (!lpszName || !*lpszName || !kez::ui::FindMenuTemplate(uiMenuResId))
        return FALSE;
    // Adding an id again replaces its name. Names are not compared, so two ids may share one.
    m_menus[uiMenuResId] = lpszName;
    return TRUE;
}

// Ignores case and answers the first match in the order of m_menus, or 0 when there is none.
UINT CContextMenuManager::GetMenuByName(LPCWSTR lpszName) const
{
    if (!lpszName)
        return 0;
    const auto fold = [](std::wstring text) {
        for (wchar_t& c : text)
            c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        return text;
    };
    const std::wstring wanted = fold(lpszName);
    for (const auto& [id, name] : m_menus)
        if (fold(name) == wanted)
            return id;
    return 0;
}

std::vector<std::wstring> CContextMenuManager::GetMenuNames() const
{
    std::vector<std::wstring> names;
    for (const auto& [id, name] : m_menus)
        names.push_back(name);
    return names;
}

// Shows the menu and returns the chosen command to the caller instead of sending it to the owner,
// because of TPM_RETURNCMD. Zero means that nothing was chosen or that the menu could not be
// shown.
UINT CContextMenuManager::TrackPopupMenu(UINT uiMenuResId, int x, int y, CWnd* pWndOwner, BOOL bRightAlign)
{
    if (!pWndOwner)
        return 0;
    CMenu menu;
    if (!menu.LoadMenu(uiMenuResId))
        return 0;
    // The entries to show sit in the first submenu of the loaded menu. The menu object has to
    // outlive the tracking, since the popup is part of it.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return 0;
    const UINT align = bRightAlign ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    return static_cast<UINT>(popup->TrackPopupMenu(align | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, pWndOwner));
}

// Unlike TrackPopupMenu above, this passes no TPM_RETURNCMD, so the choice goes to pWndOwner as a
// command message and the result only tells whether the menu was shown.
BOOL CContextMenuManager::ShowPopupMenu(UINT uiMenuResId, int x, int y, CWnd* pWndOwner, BOOL bOwnMessage,
                                        BOOL bRightAlign)
{
    if (!pWndOwner || !kez::ui::FindMenuTemplate(uiMenuResId))
        return FALSE;
    CMenu menu;
    if (!menu.LoadMenu(uiMenuResId))
        return FALSE;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return FALSE;
    const UINT align = bRightAlign ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    return popup->TrackPopupMenu(align | TPM_RIGHTBUTTON, x, y, pWndOwner);
}

// Takes the first entry of the frame's table that carries the command; when several keys share it,
// the later ones are not reported. On FALSE str is left as it was.
BOOL CKeyboardManager::FindDefaultAccelerator(UINT uiCmd, std::wstring& str, CFrameWnd* pWndFrame, BOOL bIsDefaultFrame)
{
    if (!pWndFrame)
        return FALSE;
    HACCEL accel = pWndFrame->GetDefaultAccelerator();
    // With a null buffer the call only counts the entries.
    const int count = ::CopyAcceleratorTableW(accel, nullptr, 0);
    if (count <= 0)
        return FALSE;
    std::vector<ACCEL> entries(static_cast<std::size_t>(count));
    const int copied = ::CopyAcceleratorTableW(accel, entries.data(), count);
    // The second call may deliver fewer entries than were counted; the rest must not be read as
    // keys. The lower bound keeps a negative result from becoming a huge size.
    entries.resize(static_cast<std::size_t>(std::max(copied, 0)));
    for (const ACCEL& entry : entries) {
        if (entry.cmd != uiCmd)
            continue;
        str = kez::ui::AcceleratorText(entry);
        return TRUE;
    }
    return FALSE;
}

BOOL CKeyboardManager::IsKeyPrintable(const UINT nChar)
{
    // Accepts 0x20 to 0xD7FF except DEL. The upper limit shuts out the surrogate halves, which are
    // no characters alone, and everything above them.
    return (nChar >= 0x20 && nChar != 0x7F && nChar < 0xD800) ? TRUE : FALSE;
}

CWinAppEx::CWinAppEx(BOOL bResourceSmartUpdate) : m_strRegSection(kDefaultRegistryBase) {}

CWinAppEx::~CWinAppEx() = default;

LPCWSTR CWinAppEx::SetRegistryBase(LPCWSTR lpszSectionName)
{
    // Null or an empty name brings back the default section. The returned pointer looks into
    // m_strRegSection and holds only until the next change.
    m_strRegSection = lpszSectionName && *lpszSectionName ? lpszSectionName : kDefaultRegistryBase;
    return m_strRegSection.c_str();
}

std::wstring CWinAppEx::GetAppRegistryPath() const
{
    const std::wstring key = Text(m_pszRegistryKey);
    const std::wstring profile = Text(m_pszProfileName);
    // With the key "Vendor" and the profile "Tool" this gives SOFTWARE\Vendor\Tool; without a key
    // it gives SOFTWARE\Tool, as an empty part adds no level.
    return kez::ui::JoinRegistryPath(kez::ui::JoinRegistryPath(L"SOFTWARE", key), profile);
}

std::wstring CWinAppEx::GetSectionPath(LPCWSTR lpszSectionName) const
{
    return kez::ui::JoinRegistryPath(GetAppRegistryPath(), Text(lpszSectionName));
}

std::wstring CWinAppEx::GetRegSectionPath(LPCWSTR szSectionAdd) const
{
    // In the default section the addition "WindowPlacement" ends up as Workspace\WindowPlacement
    // below the application's path; without an addition it is the section itself.
    return kez::ui::JoinRegistryPath(GetSectionPath(m_strRegSection.c_str()), Text(szSectionAdd));
}

BOOL CWinAppEx::SaveState(LPCWSTR lpszSectionName, CFrameWnd* pFrame)
{
    if (!m_bSaveState)
        return FALSE;
    // The name sticks: later Section calls without a name of their own use this section too.
    if (lpszSectionName)
        SetRegistryBase(lpszSectionName);
    // The main window serves only if it is a frame; otherwise the cast gives null and nothing is
    // saved.
    if (!pFrame)
        pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    if (!pFrame || !pFrame->GetSafeHwnd())
        return FALSE;
    CRect normal;
    int flags = 0;
    int showCmd = SW_SHOWNORMAL;
    if (QMainWindow* widget = pFrame->GetMainWindowWidget()) {
        // A maximized or minimized window must save the rectangle it returns to, not the one it
        // fills now. Only a top-level widget has such a normal geometry; an embedded one saves its
        // present place.
        const QRect geometry = widget->isWindow() ? widget->normalGeometry() : widget->geometry();
        const QRect rect = geometry.isValid() ? geometry : widget->geometry();
        normal = CRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
        if (widget->isMaximized())
            showCmd = SW_SHOWMAXIMIZED;
        else if (widget->isMinimized())
            showCmd = SW_SHOWMINIMIZED;
        // Minimized from the maximized state: the flag records that restoring leads back to
        // maximized, which showCmd alone cannot say.
        if (widget->isMinimized() && (widget->windowState() & Qt::WindowMaximized))
            flags |= WPF_RESTORETOMAXIMIZED;
    }
    // The placement is written first; if that fails, the frame's state is not written either.
    if (!StoreWindowPlacement(normal, flags, showCmd))
        return FALSE;
    return pFrame->SaveFrameState(GetRegSectionPath());
}

BOOL CWinAppEx::LoadState(LPCWSTR lpszSectionName, CFrameWnd* pFrame)
{
    if (lpszSectionName)
        SetRegistryBase(lpszSectionName);
    if (!pFrame)
        pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    if (!pFrame || !pFrame->GetSafeHwnd())
        return FALSE;
    // Nothing was saved under this section, so the frame is left exactly as it is.
    if (!IsStateExists(m_strRegSection.c_str()))
        return FALSE;
    // Untouched by an override that reads nothing, the frame's own rectangle applies.
    CRect normal;
    pFrame->GetWindowRect(&normal);
    const CRect current = normal;
    int flags = 0;
    int showCmd = SW_SHOWNORMAL;
    const BOOL placement = LoadWindowPlacement(normal, flags, showCmd);
    // A failed load has two meanings, told apart by whether the key opens. No key means that no
    // placement was stored, and the frame's state may still load; an existing key means unusable
    // data.
    RegKey stored;
    if (!placement && stored.Open(GetRegSectionPath(kPlacementKey), KEY_READ))
        return FALSE; // saved, but it does not read
    const bool untouched = normal.left == current.left && normal.top == current.top && normal.right == current.right &&
                           normal.bottom == current.bottom;
    QMainWindow* widget = pFrame->GetMainWindowWidget();
    // Only a top-level window is placed; an embedded frame keeps the position its parent gave it.
    const bool place = placement && widget && widget->isWindow();
    // The saved rectangle before the panes: a resize after them would change their saved sizes.
    const QRect before = widget ? widget->geometry() : QRect();
    if (place && !untouched && !normal.IsRectEmpty())
        widget->setGeometry(normal.left, normal.top, normal.Width(), normal.Height());
    // Refused, nothing of the saved state applies.
    if (!pFrame->LoadFrameState(GetRegSectionPath())) {
        // Takes back the move made above, so a refused load leaves the window where it was.
        if (widget && widget->geometry() != before)
            widget->setGeometry(before);
        return FALSE;
    }
    // Maximizing comes last, so the rectangle set above remains the one to return to. A window
    // saved as minimized opens in its normal size, or maximized when the flag says so.
    if (place && (showCmd == SW_SHOWMAXIMIZED || (flags & WPF_RESTORETOMAXIMIZED)))
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
    return TRUE;
}

BOOL CWinAppEx::CleanState(LPCWSTR lpszSectionName)
{
    // An empty section name, or one of backslashes only, resolves to the application's own path,
    // which the test below refuses to delete.
    const std::wstring path = GetSectionPath(lpszSectionName ? lpszSectionName : m_strRegSection.c_str());
    if (path == GetAppRegistryPath())
        return FALSE; // never the application's whole key
    const LSTATUS status = ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    // A section that was never there counts as cleaned.
    return status == ERROR_SUCCESS || status == static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND) ? TRUE : FALSE;
}

// Looks directly below the application's path, not below the current section. The key alone
// decides; it need not hold any values.
BOOL CWinAppEx::IsStateExists(LPCWSTR lpszSectionName)
{
    RegKey key;
    return key.Open(GetSectionPath(lpszSectionName), KEY_READ) ? TRUE : FALSE;
}

// All three values have to be present and in range before any output is written, so a FALSE leaves
// the caller's variables untouched.
BOOL CWinAppEx::LoadWindowPlacement(CRect& rectNormalPosition, int& nFlags, int& nShowCmd)
{
    const std::wstring path = GetRegSectionPath(kPlacementKey);
    const auto rectData = kez::ui::ReadRegistryBinary(path, kPlacementRect, 64);
    const auto flags = kez::ui::ReadRegistryDword(path, kPlacementFlags);
    const auto showCmd = kez::ui::ReadRegistryDword(path, kPlacementShowCmd);
    CRect rect;
    if (!rectData || !flags || !showCmd || !ReadRect(*rectData, rect))
        return FALSE;
    // Only the two known flag bits may be set, so 0x4 is refused, and the show command must not
    // exceed SW_SHOWDEFAULT.
    if ((*flags & ~static_cast<DWORD>(WPF_SETMINPOSITION | WPF_RESTORETOMAXIMIZED)) != 0 ||
        *showCmd > static_cast<DWORD>(SW_SHOWDEFAULT))
        return FALSE;
    rectNormalPosition = rect;
    nFlags = static_cast<int>(*flags);
    nShowCmd = static_cast<int>(*showCmd);
    return TRUE;
}

BOOL CWinAppEx::StoreWindowPlacement(const CRect& rectNormalPosition, int nFlags, int nShowCmd)
{
    const std::wstring path = GetRegSectionPath(kPlacementKey);
    // Fixed 32-bit numbers give the 16 bytes that ReadRect insists on, whatever the width of LONG.
    const std::int32_t values[4] = {
        static_cast<std::int32_t>(rectNormalPosition.left), static_cast<std::int32_t>(rectNormalPosition.top),
        static_cast<std::int32_t>(rectNormalPosition.right), static_cast<std::int32_t>(rectNormalPosition.bottom)};
    // Stops at the first value that fails. Those already written stay, and a value still missing
    // makes LoadWindowPlacement refuse the set.
    return kez::ui::WriteRegistryBinary(path, kPlacementRect, reinterpret_cast<const BYTE*>(values), sizeof(values)) &&
                   kez::ui::WriteRegistryDword(path, kPlacementFlags, static_cast<DWORD>(nFlags)) &&
                   kez::ui::WriteRegistryDword(path, kPlacementShowCmd, static_cast<DWORD>(nShowCmd))
               ? TRUE
               : FALSE;
}

BOOL CWinAppEx::InitContextMenuManager()
{
    // A second call keeps the existing manager and the menus registered with it.
    if (!m_contextMenuManager)
        m_contextMenuManager = std::make_unique<CContextMenuManager>();
    return TRUE;
}

BOOL CWinAppEx::InitKeyboardManager()
{
    if (!m_keyboardManager)
        m_keyboardManager = std::make_unique<CKeyboardManager>();
    return TRUE;
}

BOOL CWinAppEx::InitTooltipManager()
{
    // Only sets the flag; until then GetTooltipManager answers null.
    m_bTooltipManager = TRUE;
    return TRUE;
}

CTooltipManager* CWinAppEx::GetTooltipManager() const
{
    // The tooltip parameters are process-wide; one object stands for them.
    static CTooltipManager manager;
    return m_bTooltipManager ? &manager : nullptr;
}

int CWinAppEx::GetSectionInt(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, int nDefault)
{
    // A missing value and one of another type both yield the default. Negative numbers survive the
    // trip through DWORD: -1 is stored as 0xFFFFFFFF and read back as -1.
    const auto value = kez::ui::ReadRegistryDword(GetRegSectionPath(lpszSubSection), lpszEntry);
    return value ? static_cast<int>(*value) : nDefault;
}

BOOL CWinAppEx::WriteSectionInt(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, int nValue)
{
    return kez::ui::WriteRegistryDword(GetRegSectionPath(lpszSubSection), lpszEntry, static_cast<DWORD>(nValue))
               ? TRUE
               : FALSE;
}

std::wstring CWinAppEx::GetSectionString(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault)
{
    const auto data = ReadValue(GetRegSectionPath(lpszSubSection), lpszEntry, REG_SZ, kMaxBinaryValue);
    if (!data)
        return Text(lpszDefault);
    // The division drops a trailing partial character, so the copy never reads beyond the stored
    // bytes.
    std::wstring text(data->size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data->data(), text.size() * sizeof(wchar_t));
    // Stored text normally includes its terminator, and the registry does not guarantee one.
    // Cutting at the first null handles both cases.
    if (const auto end = text.find(L'\0'); end != std::wstring::npos)
        text.resize(end);
    return text;
}

BOOL CWinAppEx::WriteSectionString(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, LPCWSTR lpszValue)
{
    const std::wstring text = Text(lpszValue);
    // The size in bytes includes the terminator: "abc" is stored as four characters. A null value
    // is written as an empty text.
    const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return WriteValue(GetRegSectionPath(lpszSubSection), lpszEntry, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      size)
               ? TRUE
               : FALSE;
}

std::optional<std::vector<BYTE>> CWinAppEx::GetSectionBinary(LPCWSTR lpszSubSection, LPCWSTR lpszEntry)
{
    return kez::ui::ReadRegistryBinary(GetRegSectionPath(lpszSubSection), lpszEntry);
}

// On TRUE the caller owns the array and releases it with delete[]. An empty value still gets a
// one-byte array, so the pointer is not null while *pBytes is 0. On failure both outputs are null
// and zero, provided that both pointers were given.
BOOL CWinAppEx::GetSectionBinary(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    auto data = GetSectionBinary(lpszSubSection, lpszEntry);
    if (!data)
        return FALSE;
    *ppData = new BYTE[data->empty() ? 1 : data->size()];
    std::copy(data->begin(), data->end(), *ppData);
    *pBytes = static_cast<UINT>(data->size());
    return TRUE;
}

BOOL CWinAppEx::WriteSectionBinary(LPCWSTR lpszSubSection, LPCWSTR lpszEntry, const BYTE* pData, UINT nBytes)
{
    // A null pointer is accepted only for an empty value. The upper limit is the one
    // GetSectionString reads with.
    if ((!pData && nBytes) || nBytes > kMaxBinaryValue)
        return FALSE;
    return kez::ui::WriteRegistryBinary(GetRegSectionPath(lpszSubSection), lpszEntry, pData, nBytes) ? TRUE : FALSE;
}

CWinAppEx* AfxGetAppEx()
{
    // Null when there is no application object, and also when it is a plain CWinApp.
    return dynamic_cast<CWinAppEx*>(AfxGetApp());
}
