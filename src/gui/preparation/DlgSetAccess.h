#pragma once

// "Set access": the write right of the user, the group and the world for the selected files,
// folders and projects of one server. Each class has a "Write" box that starts at the value
// all selected rows share; a class where they differ gets a three-state box that starts
// undecided (leave unchanged). Every click writes the box's state into the worker's table of
// rights to set. The walk leaves out objects whose write rights already are exactly the ones
// to set, which never happens while a class is left unchanged.

#include "gui/actionlog/AccessRightsTable.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Static.h"
#include "gui/preparation/DlgPreparationBase.h"

#include <string>
#include <vector>

class CDlgSetAccess : public CDlgPreparationBase
{
public:
    static constexpr UINT IDD = 303;
    static constexpr int IDC_ST_USER = 1502;
    static constexpr int IDC_CB_USER_WRITE = 1503;
    static constexpr int IDC_ST_GROUP = 1504;
    static constexpr int IDC_CB_GROUP_WRITE = 1505;
    static constexpr int IDC_ST_WORLD = 1506;
    static constexpr int IDC_CB_WORLD_WRITE = 1507;
    static constexpr int IDC_CB_EXCLUSIVE_OBJECTS = 3071;
    static constexpr int IDC_CB_APPLY_TO_SUBFOLDERS = 3072;
    static constexpr int IDC_GB_PROGRESS = 3073;
    static constexpr int IDC_PC_PROGRESS = 3074;
    static constexpr int IDC_CB_AUTO_CONTINUE = 3075;
    static constexpr int IDC_ST_PROGRESS = 3076;
    static constexpr int IDC_PB_SET = 1500;
    static constexpr int IDC_PB_CANCEL = 1501;

    // current is copied; rightsToSet is kept and written on every click of a "Write" box.
    CDlgSetAccess(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                  const CAccessRightsTable& current, CAccessRightsTable* rightsToSet, std::vector<CRowFiles*>* prepared,
                  bool suppress);
    ~CDlgSetAccess() override;

    void OnUW() { OnWrite(CAccessRightsTable::eUser); }
    void OnGW() { OnWrite(CAccessRightsTable::eGroup); }
    void OnWW() { OnWrite(CAccessRightsTable::eWorld); }
    // Off when every class is left unchanged; with values to set equal to the current ones
    // only while the walk option is on; otherwise on.
    void EnDisablePbSet();

    UINT GetThreadMessageId() const override;
    std::wstring GetOutOfMemoryText() const override;
    std::wstring GetNotLoggedInText(const std::wstring& serverName) const override;
    std::wstring GetNoSessionText() const override;
    // An object whose write rights equal the rights to set is left out.
    bool IsWalkedItemSkipped(const VDBFD& item) const override;
    bool AddWalkedValueColumns(CRowFiles& row, const VDBFD& item) const override;

    const CAccessRightsTable& GetCurrentRights() const { return m_CurrentRights; }
    // The "Write" box of a class (CAccessRightsTable::EClass).
    CCheckButton& GetWriteCheck(int row) { return m_chkWrite[ClassIndex(row)]; }

protected:
    const SPreparationLayout& GetLayout() const override;
    void CreateOptionControls() override;
    std::wstring GetDialogCaption() const override;
    std::wstring GetFirstPassCaption() const override { return L"Set access - Preparing items..."; }
    CVThreadDlgPreparationBase* CreatePreparationThread() override;
    void FillOptionControls() override;
    void UpdateStartButton() override { EnDisablePbSet(); }
    void EnableOptionControls(bool enable) override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    static std::size_t ClassIndex(int row);
    void OnWrite(int row);

    CAccessRightsTable m_CurrentRights;
    CAccessRightsTable* m_pRightsToSet;
    CStatic m_stClass[CAccessRightsTable::kClassCount];
    CCheckButton m_chkWrite[CAccessRightsTable::kClassCount];
};
