/*
 * Serves the program as its application object: message boxes, the shared tree icons, saved
 * settings, log rows for the main window, window placement and icons. Settings go to the registry
 * or to a profile file; both ways build the value name with GetRegistryValueName, so reader and
 * writer must pass the same entry and suffix. Import results are numbers in the program and texts
 * in storage. The free functions that need the object reach it through AfxGetApp and handle its
 * absence.
 */
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/ObjectIcon.h"

#include "base/abstractdata/RowLog.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/ProfileStrings.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/platform/ui/DeferredIcon.h"
#include "gui/platform/ui/Wnd.h"

#include <QChar>
#include <QGuiApplication>
#include <QScreen>

#include <iterator>
#include <vector>

namespace {

constexpr int kFirstOverlayImage = 3;

// The first result is kept for the whole run, including 0, which SendLogRowToMainFrame treats as a
// failure.
UINT LogMessageId()
{
    static const UINT id =
        kez::win::RegisterWindowMessageOwned<CRowLog>(L"CMainFrame::gm_LogMessage", kez::win::EParamOwner::WParam);
    return id;
}

std::wstring RegistryKeyOf(const std::wstring& strSection)
{
    return GetRegistryRootKeyPath() + L"\\" + strSection;
}

} // namespace

CKezDbManagerApp::CKezDbManagerApp()
{
    SetAppName(L"Kez QZ Manager");
}

CKezDbManagerApp::~CKezDbManagerApp() = default;

int CKezDbManagerApp::AppMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType, UINT nIDHelp)
{
    DoEnableModeless(FALSE);

    // The safe owner is the main window, which is also the top-level window.
    CWnd* pTop = AfxGetMainWnd();
    const HWND hOwner = pTop ? pTop->GetSafeHwnd() : nullptr;

    // The help context is set for the time of the box and then put back. It lives in this object
    // unless the main window answers WM_HELPPROMPTADDR with the address of its own variable.
    DWORD* pdwContext = &m_dwPromptContext;
    if (hOwner) {
        DWORD processId = 0;
        // The answer is used as a pointer, which has meaning only inside this process, so a window
        // of another process is not asked.
        if (::GetWindowThreadProcessId(hOwner, &processId) != 0 && processId == ::GetCurrentProcessId()) {
            const LRESULT address = ::SendMessageW(hOwner, WM_HELPPROMPTADDR, 0, 0);
            if (address != 0)
                pdwContext = reinterpret_cast<DWORD*>(address);
        }
    }
    const DWORD dwOldContext = *pdwContext;
    if (nIDHelp != 0)
        *pdwContext = HID_BASE_PROMPT + nIDHelp;

    // Only a type without an icon gets one: MB_YESNO gains the question mark and MB_OK the
    // exclamation mark, while types such as MB_RETRYCANCEL stay without.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            nType |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }

    // A box without a caption of its own is captioned with the application's name.
    int nResult = 0;
    if (lpszCaption != nullptr && *lpszCaption != L'\0') {
        XMSGBOXPARAMS params;
        params.helpId = nIDHelp;
        nResult = ::XMessageBox(nullptr, lpszText, lpszCaption, nType, &params);
    } else {
        nResult = ::AfxMessageBox(lpszText, nType, nIDHelp);
    }

    *pdwContext = dwOldContext;
    // The handle is read again because the window may have been destroyed while the box was open.
    if (pTop && pTop->GetSafeHwnd())
        pTop->EnableWindow(TRUE);
    DoEnableModeless(TRUE);
    return nResult;
}

CImageList* CKezDbManagerApp::GetCImageListOfTreeIcons()
{
    // Built on the first call and kept by this object, so callers must not delete the pointer. A
    // failed creation leaves the member empty: the caller gets null and the next call tries again.
    if (!m_pTreeIcons) {
        int depth = 32;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            depth = screen->depth();
        const UINT colour = depth < 17 ? ILC_COLOR24 : ILC_COLOR32;
        auto list = std::make_unique<CImageList>();
        if (list->Create(16, 16, colour | ILC_MASK, 56, 1)) {
            // Each picture is drawn when a tree or list first shows it.
            for (UINT id : KezObjectIcon::TreeIconIds())
                list->AddDeferred([id] { return kez::ui::LoadIconPixmap(id, 16, 16); });
            // Overlays 1, 2 and 3 use the images 3, 4 and 5, so the order of TreeIconIds matters
            // to them.
            for (int overlay = 1; overlay <= 3; ++overlay)
                list->SetOverlayImage(kFirstOverlayImage + overlay - 1, overlay);
            m_pTreeIcons = std::move(list);
        }
    }
    if (!m_pTreeIcons)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The image list of the tree icons could not be created.", false);
    return m_pTreeIcons.get();
}

// Writes one digit per character, 0 for a lower-case letter and 1 for everything else, digits and
// punctuation included: Srv1 becomes 1001.
void CKezDbManagerApp::GetStringAsCaseSymbols(const std::wstring& strText, std::wstring& strSymbols)
{
    if (!strSymbols.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The output text must be empty.", false);
        strSymbols.clear();
    }
    strSymbols.reserve(strText.size());
    for (wchar_t c : strText)
        strSymbols += QChar::isLower(static_cast<char32_t>(c)) ? L'0' : L'1';
}

// Registry and profile names ignore case, so the case pattern keeps suffixes apart that differ in
// case alone. With the entry LRU-ImportResult_, Srv1 gives LRU-ImportResult_Srv1_1001 and srv1
// gives LRU-ImportResult_srv1_0001. Changing this form would make values already stored
// unreachable.
std::wstring CKezDbManagerApp::GetRegistryValueName(const std::wstring& strEntry, const std::wstring& strSuffix)
{
    if (strSuffix.empty())
        return strEntry;
    std::wstring symbols;
    GetStringAsCaseSymbols(strSuffix, symbols);
    return strEntry + strSuffix + L"_" + symbols;
}

std::wstring& CKezDbManagerApp::GetStringFromRegistry(std::wstring& strOut, const std::wstring& strSection,
                                                      const std::wstring& strEntry, const std::wstring& strDefault,
                                                      const std::wstring& strSuffix, HKEY hRoot)
{
    // Set first, so every failure below simply returns the default: a missing key or value,
    // another type, or a failed read.
    strOut = strDefault;
    const std::wstring valueName = GetRegistryValueName(strEntry, strSuffix);
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(hRoot, RegistryKeyOf(strSection).c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return strOut;
    DWORD type = 0;
    DWORD size = 0;
    // The first query gets the type and the size in bytes, the second the text. REG_EXPAND_SZ is
    // returned with its variables unexpanded.
    if (::RegQueryValueExW(hKey, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One element more than the data needs, filled with zero, ends the text even when the
        // stored value has no terminating null.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD read = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (::RegQueryValueExW(hKey, valueName.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()),
                               &read) == ERROR_SUCCESS)
            strOut.assign(buffer.data());
    }
    ::RegCloseKey(hKey);
    return strOut;
}

// Creates the key when it is missing. The size passed counts bytes and includes the terminating
// null, as REG_SZ expects. The caller is not told of a failure.
void CKezDbManagerApp::WriteStringToRegistry(const std::wstring& strSection, const std::wstring& strEntry,
                                             const std::wstring& strValue, const std::wstring& strSuffix, HKEY hRoot)
{
    const std::wstring valueName = GetRegistryValueName(strEntry, strSuffix);
    HKEY hKey = nullptr;
    if (::RegCreateKeyExW(hRoot, RegistryKeyOf(strSection).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                          nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return;
    ::RegSetValueExW(hKey, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                     static_cast<DWORD>((strValue.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(hKey);
}

std::wstring& CKezDbManagerApp::GetStringFromIniFile(std::wstring& strOut, const std::wstring& strIniFile,
                                                     const std::wstring& strSection, const std::wstring& strEntry,
                                                     const std::wstring& strDefault, const std::wstring& strSuffix)
{
    if (strIniFile.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No profile file was given.", false);
    constexpr DWORD kBuffer = 2048;
    std::vector<wchar_t> buffer(kBuffer, L'\0');
    const std::wstring valueName = GetRegistryValueName(strEntry, strSuffix);
    // The system supplies the default when the section or entry is missing. The buffer bounds the
    // text: with 2048 characters including the null, longer values are cut to 2047.
    const DWORD read = ::GetPrivateProfileStringW(strSection.c_str(), valueName.c_str(), strDefault.c_str(),
                                                  buffer.data(), kBuffer, strIniFile.c_str());
    strOut.assign(buffer.data(), read);
    return strOut;
}

bool CKezDbManagerApp::WriteStringToIniFile(const std::wstring& strIniFile, const std::wstring& strSection,
                                            const std::wstring& strEntry, const std::wstring& strValue,
                                            const std::wstring& strSuffix)
{
    if (strIniFile.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No profile file was given.", false);
    const std::wstring valueName = GetRegistryValueName(strEntry, strSuffix);
    return ::WritePrivateProfileStringW(strSection.c_str(), valueName.c_str(), strValue.c_str(), strIniFile.c_str()) !=
           FALSE;
}

namespace {

// The position is the result number and the text is what gets stored, so reordering changes the
// numbers and rewording makes stored results unknown.
const wchar_t* const kImportResultTexts[] = {L"Crashed", L"CanceledWithErrors", L"CanceledWithoutErrors",
                                             L"FinishedWithErrors", L"FinishedWithoutErrors"};

std::wstring ImportSection(const std::wstring& strNamingService)
{
    return L"settings\\import\\ns\\" + strNamingService;
}

} // namespace

std::wstring CKezDbManagerApp::GetImportResultText(unsigned uiResult)
{
    return uiResult < std::size(kImportResultTexts) ? kImportResultTexts[uiResult] : kImportResultTexts[0];
}

unsigned CKezDbManagerApp::GetImportResultFromText(const std::wstring& strText)
{
    // Starts at 1 because 0 is also the answer for unknown or empty text. A server whose result
    // was never stored thus reads the same as Crashed.
    for (unsigned i = 1; i < std::size(kImportResultTexts); ++i)
        if (strText == kImportResultTexts[i])
            return i;
    return 0;
}

std::wstring& CKezDbManagerApp::GetLastImportBackupFile(std::wstring& strOut, const std::wstring& strNamingService,
                                                        const std::wstring& strServer)
{
    return GetStringFromRegistry(strOut, ImportSection(strNamingService), L"LRU-BackupFile_", std::wstring(),
                                 strServer);
}

void CKezDbManagerApp::SetLastImportBackupFile(const std::wstring& strNamingService, const std::wstring& strServer,
                                               const std::wstring& strFile)
{
    WriteStringToRegistry(ImportSection(strNamingService), L"LRU-BackupFile_", strFile, strServer);
}

unsigned CKezDbManagerApp::GetLastImportResult(const std::wstring& strNamingService, const std::wstring& strServer,
                                               const std::wstring* strIniFile)
{
    // The two stores use different sections: the profile file has the naming service itself, the
    // registry the path from ImportSection. Pass the same kind of store here as to
    // SetLastImportResult.
    std::wstring text;
    if (strIniFile)
        GetStringFromIniFile(text, *strIniFile, strNamingService, L"LRU-ImportResult_", std::wstring(), strServer);
    else
        GetStringFromRegistry(text, ImportSection(strNamingService), L"LRU-ImportResult_", std::wstring(), strServer);
    return GetImportResultFromText(text);
}

void CKezDbManagerApp::SetLastImportResult(const std::wstring& strNamingService, const std::wstring& strServer,
                                           unsigned uiResult, const std::wstring* strIniFile)
{
    const std::wstring text = GetImportResultText(uiResult);
    if (strIniFile)
        WriteStringToIniFile(*strIniFile, strNamingService, L"LRU-ImportResult_", text, strServer);
    else
        WriteStringToRegistry(ImportSection(strNamingService), L"LRU-ImportResult_", text, strServer);
}

int CKezDbManagerApp::MessageImportNotPossible()
{
    return ::AfxMessageBox(
        L"Import not possible!\nReason: You are not connected to any server where import is allowed.", MB_OK, 0);
}

// Takes over the row whatever the result: on success the receiver of the message owns it, on
// failure it is deleted here. The caller must not touch or delete it after the call.
bool CKezDbManagerApp::SendLogRowToMainFrame(CRowLog* pRow)
{
    if (!pRow)
        return false;
    const CWnd* pMain = m_pMainWnd;
    const HWND hMain = pMain ? pMain->GetSafeHwnd() : nullptr;
    const UINT message = LogMessageId();
    if (!hMain || message == 0) {
        delete pRow;
        return false;
    }
    constexpr int kAttempts = 3;
    if (kez::win::SendNotifyMessageRetrying(hMain, message, reinterpret_cast<WPARAM>(pRow), 0, kAttempts,
                                            m_dwLogRowRetryWaitMs))
        return true;
    delete pRow;
    return false;
}

BOOL CKezDbManagerApp::LoadWindowPlacement(RECT& rectNormalPosition, int& nFlags, int& nShowCmd)
{
    // With loading switched off, TRUE leaves the rectangle, flags and show command as the caller
    // passed them.
    if (!m_bLoadWindowPlacement)
        return TRUE;
    return DoLoadWindowPlacement(rectNormalPosition, nFlags, nShowCmd);
}

BOOL CKezDbManagerApp::StoreWindowPlacement(const RECT& rectNormalPosition, int nFlags, int nShowCmd)
{
    if (!m_bStoreWindowPlacement)
        return TRUE;
    return DoStoreWindowPlacement(rectNormalPosition, nFlags, nShowCmd);
}

BOOL CKezDbManagerApp::LoadWindowPlacement(CRect& rectNormalPosition, int& nFlags, int& nShowCmd)
{
    // The cast picks the RECT overload; without it this method would call itself without end.
    return LoadWindowPlacement(static_cast<RECT&>(rectNormalPosition), nFlags, nShowCmd);
}

BOOL CKezDbManagerApp::StoreWindowPlacement(const CRect& rectNormalPosition, int nFlags, int nShowCmd)
{
    return StoreWindowPlacement(static_cast<const RECT&>(rectNormalPosition), nFlags, nShowCmd);
}

BOOL CKezDbManagerApp::DoLoadWindowPlacement(RECT& rectNormalPosition, int& nFlags, int& nShowCmd)
{
    CRect rect(rectNormalPosition);
    // Naming CWinAppEx skips this class's own overloads, which would lead back here. The local
    // copy keeps the caller's rectangle unchanged when loading fails.
    const BOOL loaded = CWinAppEx::LoadWindowPlacement(rect, nFlags, nShowCmd);
    if (loaded)
        rectNormalPosition = rect;
    return loaded;
}

BOOL CKezDbManagerApp::DoStoreWindowPlacement(const RECT& rectNormalPosition, int nFlags, int nShowCmd)
{
    return CWinAppEx::StoreWindowPlacement(CRect(rectNormalPosition), nFlags, nShowCmd);
}

HICON CKezDbManagerApp::GetMainFrameIcon(BOOL bBigIcon) const
{
    return bBigIcon ? LoadImageIcon(IDR_MAINFRAME, 32, 32) : LoadImageIcon(IDR_MAINFRAME, 16, 16);
}

void CKezDbManagerApp::ApplyMainFrameIcons(CWnd* pWnd) const
{
    QWidget* widget = pWnd ? pWnd->GetWidget() : nullptr;
    if (!widget)
        return;
    const QIcon large = kez::ui::IconFromHandle(GetMainFrameIcon(TRUE));
    const QIcon small = kez::ui::IconFromHandle(GetMainFrameIcon(FALSE));
    // The sizes are told at once while the drawing waits. The lambda holds its icons by value,
    // because it may run after this method has returned.
    QList<QSize> sizes = large.availableSizes();
    sizes += small.availableSizes();
    // Drawn when the platform first asks for the window's icon.
    widget->setWindowIcon(kez::ui::DeferredIcon(sizes, [large, small] {
        QIcon icon = large;
        for (const QSize& size : small.availableSizes())
            icon.addPixmap(small.pixmap(size));
        return icon;
    }));
}

int ShowAppMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType, UINT nIDHelp)
{
    // A cast of null gives null, so this also covers calls without any application object; the
    // plain boxes below then serve.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        return app->AppMessageBox(lpszText, lpszCaption, nType, nIDHelp);
    if (lpszCaption != nullptr && *lpszCaption != L'\0') {
        CWnd* main = AfxGetMainWnd();
        return ::MessageBoxW(main ? main->GetSafeHwnd() : nullptr, lpszText, lpszCaption, nType);
    }
    return ::AfxMessageBox(lpszText, nType, nIDHelp);
}

std::wstring CKezDbManagerApp::GetStartedKezExe() const
{
    // Returns a copy made under the lock, so the caller's text does not change when
    // SetStartedKezExe runs on another thread.
    std::lock_guard lock(m_startedKezExeLock);
    return m_strStartedKezExe;
}

void CKezDbManagerApp::SetStartedKezExe(const std::wstring& path)
{
    std::lock_guard lock(m_startedKezExeLock);
    m_strStartedKezExe = path;
}

CKezDbManagerApp* GetKezDbManagerApp()
{
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    if (!app)
        KezDebug::ReportError(CVSourceLoc(L"KezDbManagerGlobals", KEZ_WFILE, __LINE__), 1, KezDebug::eFailedAssertion,
                              L"There is no application object.", false);
    // Null is still returned after the report, so callers must test the result.
    return app;
}

std::wstring GetProgramFileName()
{
    return L"kez-qz-manager";
}
