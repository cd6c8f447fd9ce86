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

class CVTavikImportThread;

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
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()
};
