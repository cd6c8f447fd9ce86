#pragma once

// "Set file date/time": which date the creation-date worker sets (the creation or the
// modification date) and how each object gets it: one fixed date and time, or a rule that
// takes it from the object's history. The dialog writes the choice into the worker's
// settings when the user starts and stores each object's date in its prepared row (column 9
// or 6); objects whose history yields nothing get none. With "Apply to all subfolders and
// objects" the walk adds the objects inside the selected folders and projects, leaving out
// those that carry the fixed date already. While the picker has a value the history group is
// hidden and the dialog shorter by its height.

#include "gui/actionlog/CreateDateSettings.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/preferences/PageControls.h"
#include "gui/preparation/DlgPreparationBase.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <optional>
#include <string>
#include <vector>

class CDlgCreateDatePrep : public CDlgPreparationBase
{
public:
    static constexpr UINT IDD = 311;
    static constexpr int IDC_CB_DATE_KIND = 5101;
    static constexpr int IDC_DP_DATE = 3093;
    static constexpr int IDC_GB_HISTORY = 5103;
    static constexpr int IDC_CB_HISTORY_SELECTION = 5102;
    static constexpr int IDC_CB_ENTRY_KIND = 5105;
    static constexpr int IDC_ED_PATTERN = 5104;
    static constexpr int IDC_CB_APPLY_TO_SUBFOLDERS = 3072;
    static constexpr int IDC_GB_PROGRESS = 3073;
    static constexpr int IDC_ST_PROGRESS = 3076;
    static constexpr int IDC_PC_PROGRESS = 3074;
    static constexpr int IDC_CB_AUTO_CONTINUE = 3075;
    static constexpr int IDC_PB_SET = 1500;
    static constexpr int IDC_PB_CANCEL = 1501;
    // The picker's display without a value.
    static constexpr const wchar_t* kHistoryBasedFormat = L"'History based'";

    CDlgCreateDatePrep(CWnd* parent, const UINT* finishedMessage, SCreateDateSettings* settings,
                       std::vector<CRowFiles*>* prepared, bool suppress);
    ~CDlgCreateDatePrep() override;

    // Registers the row and stores its date; false for a row registered already, one whose
    // server is not connected, and an object or history that cannot be read.
    bool SetDateOfRow(CRowFiles* row);

    // The list selections changed: reads them and applies the enabling rules.
    void OnSelchangeList();
    // The picker's value changed: shows the history group without a value, hides it with one.
    void OnDateTimeChange(NMHDR* notify, LRESULT* result);
    // The enabling rules of "Set...", the history-selection, entry-kind and pattern controls.
    void UpdateDialogControls();

    UINT GetThreadMessageId() const override;
    std::wstring GetOutOfMemoryText() const override;
    std::wstring GetNotLoggedInText(const std::wstring& serverName) const override;
    std::wstring GetNoSessionText() const override;
    // An object whose current date of the chosen kind is the fixed date is left out.
    bool IsWalkedItemSkipped(const VDBFD& item) const override;
    bool AddWalkedValueColumns(CRowFiles& row, const VDBFD& item) const override;
    bool DoContainersGetRows() const override { return false; }
    bool RegisterWalkedRow(CRowFiles* row, bool exclusive) override;

    const SCreateDateSettings* GetSettings() const { return m_pSettings; }
    bool IsHistoryGroupShown() const { return m_bHistoryGroupShown; }
    CComboBox& GetDateKindList() { return m_cbDateKind; }
    CComboBox& GetHistorySelectionList() { return m_cbHistorySelection; }
    CComboBox& GetEntryKindList() { return m_cbEntryKind; }
    CEdit& GetPatternEdit() { return m_edPattern; }
    CDateTimeCtrl& GetDatePicker() { return m_dpDate; }
    kez::preferences::CGroupBox& GetHistoryGroup() { return m_grpHistory; }
    // The picker's value in seconds since 1970; none without a value.
    std::optional<std::int64_t> GetPickedDate() const;

protected:
    const SPreparationLayout& GetLayout() const override;
    void CreateOptionControls() override;
    std::wstring GetDialogCaption() const override { return L"Set creation/modification date..."; }
    std::wstring GetFirstPassCaption() const override;
    CVThreadDlgPreparationBase* CreatePreparationThread() override;
    void FillOptionControls() override;
    void UpdateStartButton() override { UpdateDialogControls(); }
    bool IsOptionUsable() override { return m_cbDateKind.GetCurSel() >= 0; }
    void WriteChosenValue() override;
    bool RegisterSelectedRow(CRowFiles* row, bool exclusive) override;

    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()

private:
    // Shows or hides the history group, moving the controls below it and resizing the dialog.
    void ShowHistoryGroup(bool show);
    RECT ClientRectOf(CWnd& control) const;

    SCreateDateSettings* m_pSettings;
    bool m_bHistoryGroupShown = true;
    // The group box's rectangle in client pixels, taken when the dialog starts.
    RECT m_rcHistoryGroup{};
    std::vector<CWnd*> m_vecHistoryControls;

    CComboBox m_cbDateKind;
    CFontCtrl<CDateTimeCtrl> m_dpDate;
    kez::preferences::CGroupBox m_grpHistory;
    CComboBox m_cbHistorySelection;
    CComboBox m_cbEntryKind;
    CEdit m_edPattern;
};
