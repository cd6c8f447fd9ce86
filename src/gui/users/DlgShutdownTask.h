#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/users/ShutdownTaskSettings.h"

#include <cstdint>
#include <string>

// "Shutdown task for server '...'": whether, when and how often one server shuts down and
// how its users are warned. Edits the caller's record only on OK, after the interval check;
// it talks to no server. Each field that differs from the record is marked by an orange
// label, and OK is enabled while any field differs. Counts down to the next shutdown once a
// second while the task is scheduled.
class CDlgShutdownTask : public CDialog
{
public:
    static constexpr UINT IDD = 710;
    static constexpr int IDC_GB_SCHEDULE = 3231;
    static constexpr int IDC_CB_USE = 3232;
    static constexpr int IDC_ST_USE = 3233;
    static constexpr int IDC_ST_MODE = 3234;
    static constexpr int IDC_CB_TRIGGER_MODE = 3235;
    static constexpr int IDC_ST_START = 3236;
    static constexpr int IDC_DP_TIME_START = 3237;
    static constexpr int IDC_ST_END = 3238;
    static constexpr int IDC_DP_TIME_END = 3239;
    static constexpr int IDC_ST_EACH = 3240;
    static constexpr int IDC_ED_INTERVAL_EACH = 3241;
    static constexpr int IDC_CB_INTERVAL_EACH_UNIT = 3242;
    static constexpr int IDC_ST_MESSAGE_MODE = 3243;
    static constexpr int IDC_CB_MESSAGE_MODE = 3244;
    static constexpr int IDC_ST_INFO = 3245;
    static constexpr int IDC_ST_COUNTDOWN = 3246;

    static constexpr UINT_PTR kTimerId = 1;
    static constexpr COLORREF kChangedColor = RGB(233, 131, 0);
    static constexpr COLORREF kRunningColor = RGB(45, 141, 0);

    using CLabel = CColorCtrl<CFontCtrl<CStatic>>;

    // settings stays the caller's and must outlive the dialog.
    CDlgShutdownTask(unsigned short serverId, SShutdownTaskSettings* settings, bool readOnly, CWnd* parent);
    ~CDlgShutdownTask() override;

    BOOL OnInitDialog() override;

    // The record OK would hand back.
    const SShutdownTaskSettings& GetWorkingSettings() const { return m_working; }
    bool IsTimerRunning() const { return m_timerId != 0; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    void OnBnClickedCbUse();
    void OnCbnSelchangeCbTriggerMode();
    void OnCbnSelchangeCbIntervalEachUnit();
    void OnCbnSelchangeCbMessageMode();
    void OnDatetimechangeDpTimeStart(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDatetimechangeDpTimeEnd(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEnChangeEdIntervalEach();
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void FillCombos();
    bool SelectMessageModeInCbMessageMode();
    // The unit of the working copy in the unit combo, with minutes or seconds added as first
    // entries when an existing task needs them; false when none fits.
    bool SelectWorkingUnitForOpening();
    // Starts or stops the countdown for the paused flag; true while scheduled.
    bool CheckTimer();
    // The eleven schedule controls together; enabling lets the mode's rules apply again.
    void EnDisableStuff(bool enable);
    void EnableEach(bool enable);
    void ShowCountdown(const std::wstring& text, COLORREF color);
    // The label of a field and OK after a change of it.
    void MarkChange(CLabel& label, bool changed);
    bool AnyFieldDiffers() const;
    bool IsScheduled() const { return !m_working.paused; }
    // The start picker's latest time back to the pickers' limit.
    void ResetStartMaximum();
    // The interval handed to the countdown for the working unit and count.
    std::int32_t CountdownInterval() const;

    unsigned short m_serverId;
    bool m_readOnly;
    SShutdownTaskSettings* m_settings;
    SShutdownTaskSettings m_working;
    UINT_PTR m_timerId = 0;

    kez::preferences::CGroupBox m_gbSchedule;
    CCheckButton m_chkUse;
    CLabel m_stUse;
    CLabel m_stMode;
    CComboBox m_cbTriggerMode;
    CLabel m_stStart;
    CDateTimeCtrl m_dpStart;
    CLabel m_stEnd;
    CDateTimeCtrl m_dpEnd;
    CLabel m_stEach;
    CEdit m_edEach;
    CComboBox m_cbUnit;
    CLabel m_stMessageMode;
    CComboBox m_cbMessageMode;
    CStatic m_stInfo;
    CLabel m_stCountdown;
    CButton m_btnOK;
    CButton m_btnCancel;
};
