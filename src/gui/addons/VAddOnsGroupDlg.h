#pragma once

// "Create add-on group" / "Modify add-on group": names a new template group or renames one.
// Edits a copy of the caller's group; a name that another group of the server has (exact,
// case-sensitive comparison) shows a blinking error and keeps OK disabled, and so do an empty
// or unchanged name (without error). The caller reads the copy after IDOK and stores it; the
// dialog talks to no server.

#include "base/platform/dbcommon/VQZTemplateGroup.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <memory>
#include <set>
#include <string>

class CVAddOnsGroupDlg : public CResizableDialog
{
public:
    static constexpr UINT IDD = 805;
    static constexpr int IDC_ST_NAME = 3391;
    static constexpr int IDC_ED_NAME = 3392;
    static constexpr int IDC_ST_ERROR = 3395;

    static constexpr COLORREF kErrorColor = RGB(255, 0, 0);
    static constexpr UINT kBlinkPeriod = 1000;

    using CErrorLine = CColorCtrl<CFontCtrl<CStatic>>;

    // group: the group to edit (an empty id makes a new one); null opens no dialog. names: the
    // names of the server's other groups, null for none. Both are copied.
    CVAddOnsGroupDlg(const CVQZTemplateGroup* group, const std::set<std::wstring>* names, CWnd* parent);
    ~CVAddOnsGroupDlg() override;
    CVAddOnsGroupDlg(const CVAddOnsGroupDlg&) = delete;
    CVAddOnsGroupDlg& operator=(const CVAddOnsGroupDlg&) = delete;

    BOOL OnInitDialog() override;

    // The edited copy, which the caller takes after IDOK; null when there was no group.
    const CVQZTemplateGroup* GetEditedGroup() const { return m_pEditedGroup.get(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnEnChangeEdName();
    void OnBnClickedPbOK();
    void UpdateOKButton();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();

    const CVQZTemplateGroup* m_pGivenGroup;
    std::unique_ptr<CVQZTemplateGroup> m_pEditedGroup;
    std::set<std::wstring> m_setExistingNames;

    CStatic m_stName;
    CEdit m_edName;
    CErrorLine m_stError;
    CButton m_pbOK;
    CButton m_pbCancel;
};
