#pragma once

// The Tavik import wizard: a modeless three-page wizard (connect, work, delete) over one
// destination server. All database work runs on its CVTavikImportThread; the sheet starts it in
// one of three modes and turns its messages into the pages' displays.
//
// The application keeps at most one (OpenTavikImportWizard); the sheet deletes itself once its
// window is gone and clears the application's pointer.

#include "base/platform/tavik/TavikImporter.h"
#include "gui/import/TavikImportPgConnect.h"
#include "gui/import/TavikImportPgDelete.h"
#include "gui/import/TavikImportPgWork.h"
#include "gui/platform/ui/Resizable.h"

#include <cstdint>
#include <string>

class CCmdUI;
class CVTavikImportThread;
struct SProgressWindowHandle;

class CTavikImportSheet : public CResizableSheet
{
public:
    static constexpr DWORD kCreateStyle = 0x90CF2080;
    static constexpr DWORD kWaitSeconds = 180;

    explicit CTavikImportSheet(CWnd* parent = nullptr);
    ~CTavikImportSheet() override;

    bool CreateWizard(CWnd* parent);

    std::uint16_t GetDestinationServerId();
    std::wstring GetDestinationConnectionString(std::uint16_t serverId);
    // Connection check (mode 1).
    bool Import(bool destinationOnly);
    // The import (mode 2).
    bool Import();
    bool ExecuteDataElementDeletion(std::int32_t age, TalmoQZImporterWrapper::EVDataElementKind kind, bool flag);
    std::int64_t GetDataElementCountBeforeTime(std::int64_t age, TalmoQZImporterWrapper::EVDataElementKind kind);
    bool ShowProgress(const std::wstring& text, DWORD delayMs, bool show = true);
    bool HideProgress();
    bool WaitForImportThread(DWORD seconds);
    bool CanClose(bool* stopped);
    bool OnDetachServer(std::uint16_t serverId, bool flag);

    // The thread object exists and the running flag is set.
    bool IsRunningByThread() const;
    // The command states of the wizard buttons.
    void UpdateButtons();
    // False once an import was started: the window's close request is refused from then on.
    bool IsCloseEnabled() const { return m_bCloseEnabled; }

    CTavikImportPgConnect m_pgConnect;
    CTavikImportPgWork m_pgWork;
    CTavikImportPgDelete m_pgDelete;
    CVTavikImportThread* m_pImportThread = nullptr;
    HANDLE m_hProgress = nullptr;
    std::wstring m_strLogDirectory;
    std::wstring m_strLastConnectionStrings;
    bool m_bFinished = false;
    bool m_bSettingsChanged = false;
    TalmoQZImporterWrapper::TableList m_listSourceTables;
    TalmoQZImporterWrapper::TableList m_listTargetTables;
    TalmoQZImporterWrapper::SVTavikDataElementBaseCounts m_baseCounts;
    bool m_bStartAllowed = true;
    bool m_bRunning = false;
    bool m_bStarted = false;
    std::uint32_t m_uiMode = 0;

protected:
    LRESULT OnDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnHistoryInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnLog(WPARAM wParam, LPARAM lParam);
    LRESULT OnImportProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnStatus(WPARAM wParam, LPARAM lParam);
    LRESULT OnTargetInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnTotalCount(WPARAM wParam, LPARAM lParam);
    LRESULT OnAttachServer(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    void OnClose();
    void PostNcDestroy() override;
    void OnCancel() override;
    void OnFinishCommand();
    void OnUpdateBack(CCmdUI* pCmdUI);
    void OnUpdateNext(CCmdUI* pCmdUI);
    void OnUpdateFinish(CCmdUI* pCmdUI);
    void OnUpdateCancel(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    SProgressWindowHandle* Progress() const { return reinterpret_cast<SProgressWindowHandle*>(m_hProgress); }
    TalmoQZImporterWrapper::SImporterSettingsNative NewSettings() const;
    // Deletes the thread object, or leaves it to delete itself when its thread still runs.
    void ReleaseThread();
    void CleanUp();
    // Destroys the window after the command that ended the wizard has returned.
    void DestroyLater();

    bool m_bCloseEnabled = true;
    bool m_bCleanedUp = false;
};

namespace kez::shell {
class ITavikImportSheet;
}

namespace kez::import {

// The open wizard's run holds a session of the server (255: of any server).
bool IsTavikImportRunningOnServer(std::uint16_t serverId);
// CKezDbManagerApp::OpenTavikImportWizard of the running application; false without one.
bool OpenTavikImportWizardOfApp();
// The main frame's seam of the application's wizard.
kez::shell::ITavikImportSheet& GetTavikImportSheetSeam();

} // namespace kez::import
