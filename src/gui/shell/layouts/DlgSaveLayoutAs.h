#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <string>

namespace kez::shell {
class CVLayoutManager;
}

// "Save layout as": the name under which a layout's window state is saved, and whether it
// is saved locked. DoModal answers IDOK when the layout was saved.
class CVDlgSaveLayoutAs : public CResizableDialog
{
public:
    static constexpr UINT IDD = 633;
    static constexpr int IDC_CB_LAYOUT_NAME = 2771;
    static constexpr int IDC_ST_LAYOUT_NAME = 2772;
    static constexpr int IDC_CB_SAVE_LOCKED = 2773;

    // An empty name saves the current layout.
    explicit CVDlgSaveLayoutAs(const std::wstring& layoutName, CWnd* pParent = nullptr);
    ~CVDlgSaveLayoutAs() override;

    BOOL OnInitDialog() override;

    void OnSelchangeCbLayoutName();
    void OnEditchangeCbLayoutName();
    void OnBnClickedPbSave();

    const std::wstring& GetSourceLayoutName() const { return m_strLayoutName; }

protected:
    void OnOK() override { OnBnClickedPbSave(); }

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    int Ask(const std::wstring& text, UINT type) const;

    std::wstring m_strLayoutName;
    CComboBox m_cbLayoutName;
    CCheckButton m_cbSaveLocked;
    CStatic m_stLayoutName;
    CButton m_pbSave;
    CButton m_pbCancel;
};
