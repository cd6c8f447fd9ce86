#pragma once

// The second page of the Tavik import wizard: starts, shows and stops the import.

#include "base/platform/tavik/TavikImporter.h"
#include "gui/controls/TextProgressCtrl.h"
#include "gui/controls/VListCtrl.h"
#include "gui/import/TavikImportGroupSwitcher.h"
#include "gui/import/TavikImportPgBase.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CRowImportLog;
class CRowTables;

class CTavikImportPgWork : public CTavikImportPgBase
{
public:
    static constexpr UINT IDD = 241;
    enum EControlId : UINT
    {
        IDC_ST_IMPORT_TO = 3094,
        IDC_GB_PROGRESS = 3951,
        IDC_PB_TOTAL = 3948,
        IDC_ST_TOTAL = 1691,
        IDC_ST_TIME = 3938,
        IDC_PB_STEP = 3950,
        IDC_ST_STEP = 3949,
        IDC_GB_CLEANUP = 1634,
        IDC_LC_CLEANUP = 3925,
        IDC_GB_SOURCE = 1568,
        IDC_LC_SOURCE = 3926,
        IDC_GB_LOG = 1671,
        IDC_LC_LOG = 3927,
        IDC_PB_OPEN_LOG_DIRECTORY = 3939,
    };
    // The page's size in dialog units.
    static constexpr int kPageWidth = 480;
    static constexpr int kPageHeight = 254;
    // The colour of both bars during a rollback.
    static constexpr COLORREF kRollbackBarColor = 0x0000FF;

    CTavikImportPgWork();
    ~CTavikImportPgWork() override;

    void AddLogRow(const std::wstring& text, int level);
    void OnProgress(int kind, const TalmoQZImporterWrapper::IImporter::SProgressData& data);
    void OnStatus(int status);
    void OnTargetInfo(const TalmoQZImporterWrapper::TableList& tables);
    void OnTotalCount(std::int64_t total);
    void OnImportDone();
    void StopImport();
    void OnDetachServer(std::uint16_t serverId);
    void SetDestination(std::uint16_t serverId);
    void ClearAborted();
    // Both table lists anew, one row per pair; SetDestination takes the sheet's tables.
    void SetTables(const TalmoQZImporterWrapper::TableList& source, const TalmoQZImporterWrapper::TableList& target);

    bool IsAborted() const { return m_bAborted; }
    bool IsFailed() const { return m_bFailed; }
    std::vector<std::wstring>& GetWarnings() { return m_listWarnings; }

    // Seconds since the epoch; tests set their own clock (null restores the system's).
    using Clock = std::function<std::int64_t()>;
    static void SetClock(Clock clock);

    // The displays, as the user sees them.
    const CVListCtrl& GetLogList() const { return m_lcLog; }
    const CVListCtrl& GetSourceList() const { return m_lcSource; }
    const CVListCtrl& GetCleanupList() const { return m_lcCleanup; }
    const CTextProgressCtrl& GetTotalBar() const { return m_pbTotal; }
    const CTextProgressCtrl& GetStepBar() const { return m_pbStep; }
    COLORREF GetBarColor() const { return m_crBar; }
    const std::wstring& GetStepLabel() const { return m_strStepLabel; }
    const std::wstring& GetTimeLabel() const { return m_strTimeLabel; }
    const std::wstring& GetDestinationLabel() const { return m_strDestination; }
    const std::wstring& GetStepPrefix() const { return m_strStepPrefix; }
    std::size_t GetPendingLogCount() const { return m_listPendingLogRows.size(); }
    std::int64_t GetStartTime() const { return m_iStartTime; }
    std::int64_t GetTotalCount() const { return m_iTotalCount; }
    std::uint64_t GetProcessedCount() const { return m_uiProcessedCount; }
    bool IsRollback() const { return m_bRollback; }
    const CImageList& GetStateImages() const { return m_imageList; }
    // The status table's text, prefix and final flag; false for a status not in it.
    static bool GetStatusInfo(int status, std::wstring& text, std::wstring& prefix, bool& final);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    void OnCancel() override;
    BOOL OnQueryCancel() override;
    void PostNcDestroy() override;
    void OnSize(UINT nType, int cx, int cy);
    void OnClose();
    void OnOpenLogDirectory();
    // "TAVIK_IMPORTER::UpdateData": wParam != 0 controls to members, 0 members to controls.
    LRESULT OnUpdateData(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

    bool m_bAborted = false;
    bool m_bFailed = false;
    std::vector<std::wstring> m_listWarnings;

private:
    // The table being worked on: its progress kind, list and row.
    struct SStep
    {
        int iKind = -1;
        CVListCtrl* pList = nullptr;
        CRowTables* pRow = nullptr;
    };

    void CreateControls();
    void DefineColumns();
    void CreateStateImages();
    void doImport();
    void SetCurrentRowState(std::uint16_t state, const SStep* step = nullptr);
    void StartRollbackDisplay();
    void SetBarColor(COLORREF color);
    void SetTimeLabelStart(std::int64_t now);
    void SetTimeLabelEstimate(std::int64_t estimate, std::int64_t now);
    void SetTimeLabelEnd(std::int64_t now);
    void RebuildTableList(CVListCtrl& list, const TalmoQZImporterWrapper::TableList& tables);
    void RemoveAllListRows();
    // Hides the sheet, clears the application's pointer and destroys the sheet afterwards.
    void CloseWizard();
    // Cancel before any import asks whether to close.
    bool AsksBeforeClosing() const;
    void RedrawRow(CVListCtrl& list, const CRowTables* row);
    static CRowTables* FindTableRow(const CVListCtrl& list, const std::wstring& name);
    static std::int64_t Now();
    static void SizeTableColumns(CVListCtrl& list);
    static void SizeLogColumns(CVListCtrl& list);

    CTavikImportGroupSwitcher m_groupSwitcher;
    std::wstring m_strStepPrefix;
    std::int64_t m_iStartTime = 0;
    std::int64_t m_iTotalCount = 0;
    std::uint64_t m_uiProcessedCount = 0;
    CImageList m_imageList;
    std::vector<std::unique_ptr<CRowImportLog>> m_listPendingLogRows;
    CVListCtrl m_lcLog;
    CVListCtrl m_lcSource;
    CVListCtrl m_lcCleanup;
    SStep m_currentStep;
    std::int32_t m_iLastStatus = -1;
    bool m_bRollback = false;
    CTextProgressCtrl m_pbTotal;
    CTextProgressCtrl m_pbStep;
    std::wstring m_strStepLabel;
    std::int64_t m_iNextEstimateTime = 0;
    std::int64_t m_iNextUpdateTime = 0;
    std::wstring m_strTimeLabelStart;
    std::wstring m_strTimeLabel;
    std::wstring m_strDestination;
    COLORREF m_crBar = CLR_DEFAULT;
    // The user answered the close question with Yes: the reset after it asks no more.
    bool m_bCloseConfirmed = false;

    CStatic m_stImportTo;
    CStatic m_stTotal;
    CStatic m_stTime;
    CStatic m_stStep;
    kez::preferences::CGroupBox m_gbProgress;
    kez::preferences::CGroupBox m_gbCleanup;
    kez::preferences::CGroupBox m_gbSource;
    kez::preferences::CGroupBox m_gbLog;
    CButton m_pbOpenLogDirectory;
};
