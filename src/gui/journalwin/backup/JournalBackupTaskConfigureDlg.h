#pragma once

#include "gui/journalwin/backup/JournalBackupTaskTimes.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <string>

// "Configure 'Journal backup task'": the start time and the interval of a server's journal
// backup task. Every change goes into the caller's record at once (also when the dialog ends
// with Cancel); the caller reads the record only after OK. It talks to no server. A value that
// differs from the one the dialog was opened with has an orange label, a double click on the
// label restores it, and OK is enabled only while a value differs.
class CJournalBackupTaskConfigureDlg : public CDialog
{
public:
    static constexpr UINT IDD = 508;
    static constexpr int IDC_ST_START_TIME = 2145;
    static constexpr int IDC_DP_START_TIME = 2144;
    static constexpr int IDC_ST_INTERVAL = 2146;
    static constexpr int IDC_CO_INTERVAL = 2147;
    static constexpr int IDC_ST_NEXT_RUN_LABEL = 2148;
    static constexpr int IDC_ST_NEXT_RUN = 2149;

    static constexpr COLORREF kChangedColor = RGB(233, 131, 0);
    static constexpr COLORREF kUnchangedColor = RGB(0, 0, 0);
    // The interval a stored one that none of the entries has is replaced by: weekly.
    static constexpr std::int32_t kFallbackInterval = 604800;

    using CLabel = CColorCtrl<CStatic>;

    // The entries of the interval combo, in its order; the item data is the seconds.
    struct SIntervalEntry
    {
        const wchar_t* text;
        std::int32_t seconds;
    };
    static constexpr SIntervalEntry kIntervals[] = {
        {L"daily", 86400},         {L"all 2 days", 172800},   {L"weekly", 604800},
        {L"all 2 weeks", 1209600}, {L"all 4 weeks", 2419200},
    };

    // times stays the caller's and must outlive the dialog; its values now are the initial ones.
    CJournalBackupTaskConfigureDlg(SJournalBackupTaskTimes* times, CWnd* parent);
    ~CJournalBackupTaskConfigureDlg() override;

    BOOL OnInitDialog() override;

    const SJournalBackupTaskTimes& GetInitialTimes() const { return m_initial; }

    // When the task runs next, as the server's scheduler computes it (the first run after now
    // that a whole number of intervals after the start gives, or the start itself while it is
    // still ahead); 0 when it cannot tell (no start, an interval it cannot use).
    static std::int64_t GetNextRun(const SJournalBackupTaskTimes& times);
    // The user's long date, a blank and the time without seconds; "N/A" for 0.
    static std::wstring GetNextRunText(std::int64_t nextRun);
    // The picker's display form: the user's short date, a blank and the time, without seconds.
    static std::wstring GetPickerFormat();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    void OnStnDblClickStStartTime();
    void OnDtnDateTimeChangeDpStartTime(NMHDR* pNMHDR, LRESULT* pResult);
    void OnStnDblClickStInterval();
    void OnCbnSelChangeCoInterval();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    // Shows the record's start time in the picker; a time without a local form leaves the
    // picker's own.
    void ShowStartTime();
    // The index of the entry with the seconds; -1 when none has them.
    int FindInterval(std::int32_t seconds) const;
    void MarkLabel(CLabel& label, bool changed);
    // The next run and OK, after any change.
    void EnDisablePbOK();

    SJournalBackupTaskTimes m_own;
    SJournalBackupTaskTimes* m_times;
    SJournalBackupTaskTimes m_initial;

    CLabel m_stStartTime;
    CDateTimeCtrl m_dpStartTime;
    CLabel m_stInterval;
    CComboBox m_coInterval;
    CStatic m_stNextRunLabel;
    CStatic m_stNextRun;
    CButton m_pbOK;
    CButton m_pbCancel;
};
