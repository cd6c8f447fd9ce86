/*
 * Holds the controls and state for two separate jobs on one page. The first turns an age and a
 * unit into seconds, keeps the number of outdated elements in m_uiOutdated and follows a running
 * deletion through OnDeleteProgress. The second edits two server tasks, one STaskBlock for each,
 * and ReadTask, AddTask and the control setters reach a block by its index, 0 or 1. The static
 * functions convert between stored interval values and the number plus unit that the controls
 * display.
 */
#pragma once

// The last page of the Tavik import wizard: counts and deletes old Tavik data elements, and
// schedules the server's two Tavik clean-up tasks.

#include "base/abstractdata/DBTask.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/platform/tavik/TavikImporter.h"
#include "gui/controls/TextProgressCtrl.h"
#include "gui/import/TavikImportPgBase.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/SpinButtonCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <optional>
#include <string>

class CTavikImportPgDelete : public CTavikImportPgBase
{
public:
    static constexpr UINT IDD = 243;

    CTavikImportPgDelete();
    ~CTavikImportPgDelete() override;

    void RecountOutdatedElements();
    // Takes the record and deletes it.
    void OnDeleteProgress(int kind, TalmoQZImporterWrapper::IImporter::SProgressData* data);

    // The ids must stay unique within the dialog, because data exchange, anchors and the message
    // map find a control by its number. The values follow no order, so a new id has to be checked
    // against the whole list.
    enum : int
    {
        IDC_ED_TOTAL_YEAR = 1385,
        IDC_ED_TOTAL_MONTH = 1386,
        IDC_ED_TOTAL_WEEK = 1387,
        IDC_ED_LIBRARY_YEAR = 1388,
        IDC_ED_LIBRARY_MONTH = 1389,
        IDC_ED_LIBRARY_WEEK = 1390,
        IDC_ED_DELETE_AGE = 3760,
        IDC_SP_DELETE_AGE = 5107,
        IDC_CB_DELETE_UNIT = 3582,
        IDC_CH_DELETE_LIBRARY = 3587,
        IDC_CH_DELETE_INTEGRITY = 3588,
        IDC_PB_DELETE_NOW = 5108,
        IDC_ST_OUTDATED = 3763,
        IDC_ST_PROGRESS_TEXT = 3765,
        IDC_PR_DELETE = 5110,
        IDC_GB_DATA_TASK = 1367,
        IDC_CH_SCHEDULE_DATA = 5111,
        IDC_ST_SCHEDULE_DATA = 3098,
        IDC_ST_DATA_START = 1363,
        IDC_DP_DATA_START = 5115,
        IDC_ST_DATA_EACH = 1366,
        IDC_ED_DATA_EACH = 3764,
        IDC_SP_DATA_EACH = 5112,
        IDC_CB_DATA_EACH_UNIT = 5114,
        IDC_ST_DATA_EXPIRATION = 5128,
        IDC_ED_DATA_EXPIRATION = 3762,
        IDC_SP_DATA_EXPIRATION = 5129,
        IDC_CB_DATA_EXPIRATION_UNIT = 3583,
        IDC_CH_DATA_LIBRARY = 3589,
        IDC_CH_DATA_INTEGRITY = 3590,
        IDC_ST_DATA_INFO = 1382,
        IDC_ST_DATA_TRIGGER = 5116,
        IDC_GB_LOG_TASK = 1368,
        IDC_CH_SCHEDULE_LOG = 5123,
        IDC_ST_SCHEDULE_LOG = 5119,
        IDC_ST_LOG_START = 5120,
        IDC_DP_LOG_START = 5124,
        IDC_ST_LOG_EACH = 5121,
        IDC_ED_LOG_EACH = 1004,
        IDC_SP_LOG_EACH = 5125,
        IDC_CB_LOG_EACH_UNIT = 5126,
        IDC_ST_LOG_EXPIRATION = 5117,
        IDC_ED_LOG_EXPIRATION = 3761,
        IDC_SP_LOG_EXPIRATION = 5118,
        IDC_CB_LOG_EXPIRATION_UNIT = 3796,
        IDC_ST_LOG_INFO = 5122,
        IDC_ST_LOG_TRIGGER = 5127,
    };
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr COLORREF kColorOutdated = RGB(255, 0, 0);
    static constexpr COLORREF kColorTrigger = RGB(45, 141, 0);
    static constexpr COLORREF kColorExpired = RGB(233, 131, 0);

    static constexpr const wchar_t* kDataTaskId = L"{9F7428B4-13E6-48A5-8960841D712E05D3}";
    static constexpr const wchar_t* kChangelogTaskId = L"{852540A6-F024-4C2D-A146B74088EBA6AA}";
    static constexpr const wchar_t* kApplicationId = L"2E79C5CD-D4BE-47F9-B479E38C2C529587";
    static constexpr const wchar_t* kHost = L"localhost";

    // The interval of a unit code (1 to 11) and "Each"; none for another code.
    static std::optional<std::int32_t> IntervalOfUnitCode(std::uint32_t code, std::uint32_t each);
    // Expiration seconds into number and unit seconds (0 = no unit): block 0 knows years,
    // months (4 weeks) and weeks, block 1 days and hours.
    static void SplitExpirationInterval(int index, std::uint32_t seconds, std::uint32_t& number,
                                        std::uint32_t& unitSeconds);
    // A stored interval into the unit combo's position (-1 none) and "Each".
    static void SplitTaskInterval(std::int32_t interval, int& position, std::uint32_t& each);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnQueryCancel() override;
    void OnCancel() override;

    void OnAfterChangingServer();
    bool OnPreDetachServer(std::uint16_t serverId);

    // The index selects the entry in m_blocks and must be 0 or 1, since the array has two
    // elements.
    bool ReadTask(int index);
    bool AddTask(int index);

    // For tests and the sheet.
    const CDBTask& GetTask(int index) const { return m_blocks[index].task; }
    std::uint64_t GetOutdatedCount() const { return m_uiOutdated; }
    // Zero stands for no timer, which fits SetTimer, whose return value is zero when it fails.
    bool IsTriggerTimerRunning() const { return m_timerId != 0; }
    void OnTimer(UINT_PTR nIDEvent);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;

    void OnClose();
    void OnDestroy();
    LRESULT OnUpdateDataMessage(WPARAM wParam, LPARAM lParam);
    void OnRecount();
    void OnIntervalUnitChanged();
    void OnScheduleDataClicked();
    void OnDeleteNow();
    void OnUpdateDeleteNow(CCmdUI* pCmdUI);
    void OnUpdateDataTaskControls(CCmdUI* pCmdUI);
    void OnUpdateIntervalControls(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    using CColorStatic = CColorCtrl<CStatic>;

    // Everything one scheduled task needs: the task itself, the row that belongs to it, and the
    // values and controls of its input fields. Keeping both tasks in the same shape lets one
    // function serve either of them through an index.
    struct STaskBlock
    {
        CDBTask task;
        CFontCtrl<CDateTimeCtrl> dpStart;
        CVDBRow row;
        unsigned int expiration = 0;
        CComboBox cbExpirationUnit;
        CSpinButtonCtrl spExpiration;
        // Starts at 1, while the expiration above starts at 0.
        unsigned int each = 1;
        CComboBox cbEachUnit;
        CSpinButtonCtrl spEach;
        CColorStatic stTrigger;
        // These two are int and not bool, the type that MFC check box exchange works with. Control
        // ids for them exist for the data task alone; the log task has no library or integrity
        // check box.
        int library = 0;
        int integrity = 0;
    };

    void CreateControls();
    void FillSummary();
    void InitDeleteControls();
    void InitScheduleControls();
    void AddAnchors();
    void RefreshCommandStates();
    // The selected item data of a combo; none without a selection.
    static std::optional<DWORD_PTR> SelectedData(const CComboBox& combo);
    // The result is a 32-bit count of seconds, which can hold about 136 years; a larger age would
    // wrap around.
    std::uint32_t DeleteAgeSeconds() const;
    // The way back from SplitExpirationInterval: number times unit seconds. As a month counts as 4
    // weeks, or 2,419,200 seconds, 12 months come to 336 days and not to a year.
    std::uint32_t ExpirationSeconds(const STaskBlock& block) const;
    // Takes seconds, whereas SetIntervalControls below takes a signed interval as stored in the
    // task; the two values are split by different functions and must not be exchanged.
    void SetExpirationControls(int index, std::uint32_t seconds);
    void SetIntervalControls(int index, std::int32_t interval);
    // Reads the int behind the check box, so it reflects the last data exchange and not
    // necessarily what the user has just clicked.
    bool IsDataScheduled() const { return m_scheduleData != 0; }
    void ShowWriteFailure(int index, const std::wstring& reason, bool update);

    // Summary: total and library elements older than one year, one month, one week.
    unsigned int m_summary[6] = {};
    unsigned int m_deleteAge = 2;
    int m_deleteLibrary = 0;
    int m_deleteIntegrity = 0;
    std::uint64_t m_uiOutdated = 0;
    // Both tasks start out selected for scheduling.
    int m_scheduleData = 1;
    int m_scheduleLog = 1;
    // Two entries, matching the index that the task functions take; the edit fields m_edEach and
    // m_edExpiration have two entries as well.
    STaskBlock m_blocks[2];
    std::wstring m_strProgressText;
    // Holds zero while no timer runs; IsTriggerTimerRunning depends on that.
    UINT_PTR m_timerId = 0;
    std::uint32_t m_uiProgressPos = 0;
    std::uint64_t m_uiProgressTotal = 0;

    kez::preferences::CGroupBox m_gbSummary;
    CStatic m_stSummary[9];
    // Six fields for the six numbers in m_summary: three ages, once for the total and once for the
    // library elements.
    CEdit m_edSummary[6];
    CStatic m_stSummaryUnits[6];
    kez::preferences::CGroupBox m_gbDelete;
    CStatic m_stDeleteOlder;
    CEdit m_edDeleteAge;
    CSpinButtonCtrl m_spDeleteAge;
    CComboBox m_cbDeleteUnit;
    CCheckButton m_chDeleteLibrary;
    CCheckButton m_chDeleteIntegrity;
    CButton m_pbDeleteNow;
    CColorStatic m_stOutdated;
    CStatic m_stProgressText;
    CTextProgressCtrl m_prDelete;
    kez::preferences::CGroupBox m_gbDataTask;
    kez::preferences::CGroupBox m_gbLogTask;
    CCheckButton m_chScheduleData;
    CCheckButton m_chScheduleLog;
    CStatic m_stLabels[12];
    CEdit m_edEach[2];
    CEdit m_edExpiration[2];
    CCheckButton m_chDataLibrary;
    CCheckButton m_chDataIntegrity;
};
