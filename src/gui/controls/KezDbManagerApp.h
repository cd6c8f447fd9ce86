#pragma once

#include "base/platform/singles/ApplicationName.h"
#include "base/platform/win/Registry.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinAppEx.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

class CRowLog;
class CTavikImportSheet;
class CWnd;

// Asks a window for the address of its help-prompt context (a DWORD*); 0 when it keeps
// none.
constexpr UINT WM_HELPPROMPTADDR = 0x0376;
// Added to a help id to make the help context of a message box.
constexpr DWORD HID_BASE_PROMPT = 0x30000;

// The main window's icon (large and small).
constexpr UINT IDR_MAINFRAME = 128;

// The application object's services that windows everywhere use through
// GetKezDbManagerApp: the message box with help context and automatic icon, the shared
// tree-icon image list, registry texts whose value names stay unique although the
// registry ignores case, the log row handed to the main window, the main window's icons
// and the window-placement switches. Start-up, shutdown and the rest belong to the shell.
class CKezDbManagerApp : public CWinAppEx
{
public:
    CKezDbManagerApp();
    ~CKezDbManagerApp() override;

    // The box of AfxMessageBox with the completed type, captioned with lpszCaption, or with
    // the application's name when that is null or empty. helpId 0 is none. Answers the button.
    int AppMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType, UINT nIDHelp);

    // Built on first use: 16 x 16, mask, 24 or 32 bits after the desktop's depth.
    CImageList* GetCImageListOfTreeIcons();

    // Reads entry + suffix + "_" + case symbols (just entry without a suffix) from the
    // key <registry root>\section below hRoot; the default for every failure.
    std::wstring& GetStringFromRegistry(std::wstring& strOut, const std::wstring& strSection,
                                        const std::wstring& strEntry, const std::wstring& strDefault,
                                        const std::wstring& strSuffix, HKEY hRoot = HKEY_CURRENT_USER);
    void WriteStringToRegistry(const std::wstring& strSection, const std::wstring& strEntry,
                               const std::wstring& strValue, const std::wstring& strSuffix,
                               HKEY hRoot = HKEY_CURRENT_USER);
    // The same value names in a profile (INI) file; an empty file name is a fatal failed
    // check (the call then goes on with it). Reads take at most 2,047 characters.
    std::wstring& GetStringFromIniFile(std::wstring& strOut, const std::wstring& strIniFile,
                                       const std::wstring& strSection, const std::wstring& strEntry,
                                       const std::wstring& strDefault, const std::wstring& strSuffix);
    bool WriteStringToIniFile(const std::wstring& strIniFile, const std::wstring& strSection,
                              const std::wstring& strEntry, const std::wstring& strValue,
                              const std::wstring& strSuffix);

    // The 2.x import's memory per naming service and server: the last run's Backup.bak (in
    // the registry) and the last run's result (0 to 4; in the registry, or with strIniFile
    // in that file's section named after the naming service).
    std::wstring& GetLastImportBackupFile(std::wstring& strOut, const std::wstring& strNamingService,
                                          const std::wstring& strServer);
    void SetLastImportBackupFile(const std::wstring& strNamingService, const std::wstring& strServer,
                                 const std::wstring& strFile);
    unsigned GetLastImportResult(const std::wstring& strNamingService, const std::wstring& strServer,
                                 const std::wstring* strIniFile = nullptr);
    void SetLastImportResult(const std::wstring& strNamingService, const std::wstring& strServer, unsigned uiResult,
                             const std::wstring* strIniFile = nullptr);
    // The texts of the results 0 to 4 ("Crashed" for any other code), and back (0 for any
    // other text).
    static std::wstring GetImportResultText(unsigned uiResult);
    static unsigned GetImportResultFromText(const std::wstring& strText);
    // "Import not possible!\nReason: You are not connected to any server where import is
    // allowed." in the framework's box.
    int MessageImportNotPossible();

    // One character per character of the text: "0" for a lower-case letter, "1" for any
    // other. strSymbols must be empty (a fatal failed check otherwise; it is then
    // cleared first).
    static void GetStringAsCaseSymbols(const std::wstring& strText, std::wstring& strSymbols);
    static std::wstring GetRegistryValueName(const std::wstring& strEntry, const std::wstring& strSuffix);

    // Hands the row to the main window ("CMainFrame::gm_LogMessage", the row as WPARAM),
    // which then owns it. Without a main window, or when the message cannot be sent, the
    // row is deleted and the answer is false. Any thread.
    bool SendLogRowToMainFrame(CRowLog* pRow);

    // The framework's placement calls run only while the matching switch is on;
    // otherwise they do nothing and answer TRUE.
    virtual BOOL LoadWindowPlacement(RECT& rectNormalPosition, int& nFlags, int& nShowCmd);
    virtual BOOL StoreWindowPlacement(const RECT& rectNormalPosition, int nFlags, int nShowCmd);
    // The state store's placement calls, through the switches above.
    BOOL LoadWindowPlacement(CRect& rectNormalPosition, int& nFlags, int& nShowCmd) override;
    BOOL StoreWindowPlacement(const CRect& rectNormalPosition, int nFlags, int nShowCmd) override;
    void SetLoadWindowPlacement(bool bLoad) { m_bLoadWindowPlacement = bLoad; }
    void SetStoreWindowPlacement(bool bStore) { m_bStoreWindowPlacement = bStore; }
    bool IsLoadWindowPlacement() const { return m_bLoadWindowPlacement; }
    bool IsStoreWindowPlacement() const { return m_bStoreWindowPlacement; }

    // The main window's icons, which dialogs and sheets take as their own.
    HICON GetMainFrameIcon(BOOL bBigIcon) const;
    // Gives the window the main window's large and small icons.
    void ApplyMainFrameIcons(CWnd* pWnd) const;

    // The renderer program that a re-save started in this run; empty until one did. It then
    // stands for the option for every later re-save. Any thread.
    std::wstring GetStartedKezExe() const;
    void SetStartedKezExe(const std::wstring& path);

    // The one modeless Tavik import wizard: brings the open one to the top, or makes it with
    // the main window as parent; false when none could be made. Defined by the import.
    bool OpenTavikImportWizard();
    CTavikImportSheet* GetTavikImportWizard() const { return m_pTavikImportWizard; }
    // The wizard's window is gone.
    void ClearTavikImportWizard() { m_pTavikImportWizard = nullptr; }

    // The application's own help-prompt context, used when the box's owner keeps none.
    DWORD m_dwPromptContext = 0;

protected:
    // Disables (FALSE) or enables the application's modeless windows around a box.
    virtual void DoEnableModeless(BOOL bEnable) {}
    // The state store's placement behaviour behind the switches.
    virtual BOOL DoLoadWindowPlacement(RECT& rectNormalPosition, int& nFlags, int& nShowCmd);
    virtual BOOL DoStoreWindowPlacement(const RECT& rectNormalPosition, int nFlags, int nShowCmd);

    // Between attempts of a log row the main window's thread could not take yet.
    DWORD m_dwLogRowRetryWaitMs = 1000;

private:
    std::unique_ptr<CImageList> m_pTreeIcons;
    bool m_bLoadWindowPlacement = false;
    bool m_bStoreWindowPlacement = false;
    mutable std::mutex m_startedKezExeLock;
    std::wstring m_strStartedKezExe;
    CTavikImportSheet* m_pTavikImportWizard = nullptr;
};

// The running application object; a fatal failed check without one.
CKezDbManagerApp* GetKezDbManagerApp();
// The application's message box (CKezDbManagerApp::AppMessageBox) of the running
// application; without one the platform's box with the same text, caption and type.
int ShowAppMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType, UINT nIDHelp);
// The program file's name.
std::wstring GetProgramFileName();
