#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Static.h"

// A server's session limit and its system default, as the server has them: 0 to 799, or
// -2 the system default, -1 no new connections, -3 none but the deploy agents; -999 when the
// server could not be asked.
struct SSessionLimits
{
    int limit = -999;
    int defaultLimit = -999;
};

// "Session limit for server '...'": shows one server's session limit and lets an
// administrator set it. OK ends the dialog only after the server accepted the new limit,
// which then stands in the caller's record; the default is never changed. The engine
// decides who may set the limit; a refusal keeps the dialog open with the server's reason.
class CDlgSessionLimit : public CDialog
{
public:
    static constexpr UINT IDD = 701;
    static constexpr int IDC_ST_LIMIT = 3221;
    static constexpr int IDC_ED_VALUE = 3222;
    static constexpr int IDC_CB_MODE = 3223;

    // The mode combo's items, in their order.
    static constexpr int kItemSystemDefault = 0;
    static constexpr int kItemUserDefined = 1;
    static constexpr int kItemNoNewConnections = 2;
    static constexpr int kItemNoNewExceptDeploy = 3;

    // The label of a changed limit.
    static constexpr COLORREF kChangedColor = RGB(233, 131, 0);

    // limits stays the caller's and must outlive the dialog.
    CDlgSessionLimit(unsigned short serverId, SSessionLimits* limits, bool readOnly, CWnd* parent);
    ~CDlgSessionLimit() override;

    BOOL OnInitDialog() override;

    // The limit OK would set.
    int GetWorkingLimit() const { return m_working.limit; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    void OnCbnSelchangeCbMode();
    void OnEnChangeEdValue();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    // The edit shows the value, or nothing for a negative one.
    void ShowValue(int value);
    // The label and OK follow the comparison of the working limit with the caller's.
    void MarkChange();
    void MarkLabel(bool changed);

    unsigned short m_serverId;
    bool m_readOnly;
    SSessionLimits* m_limits;
    SSessionLimits m_working;

    CColorCtrl<CFontCtrl<CStatic>> m_stLimit;
    CEdit m_edValue;
    CComboBox m_cbMode;
    CButton m_btnOK;
    CButton m_btnCancel;
};
