#pragma once

#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/RadioButton.h"
#include "gui/platform/ui/Static.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <cstdint>
#include <string>

class CCmdUI;
class CVDeployTasksFinishedFrame;
class CVDeployTasksFinishedView;

// The filter pane of the finished-deploy-tasks window (form 528): the server (one connected
// server or all), a date range, texts the journal entry's data must or must not match and
// the outcome. Its server combo follows the attached servers; choosing another server
// starts a search. UI thread only.
class CVDeployTasksFinishedViewFilter
    : public CVViewWithMasterFrameBase<CVDeployTasksFinishedFrame, CVDeployTasksFinishedView>,
      public CKezDbServerListForCbServer,
      public ClipboardUtility::CKezDropable
{
    DECLARE_DYNCREATE(CVDeployTasksFinishedViewFilter)

public:
    static constexpr UINT kTemplateId = 528;
    static constexpr int kTemplateWidth = 140;
    static constexpr int kTemplateHeight = 190;

    enum EControlId : UINT
    {
        kIdStServer = 2607,
        kIdCbServer = 2608,
        kIdStDate = 2695,
        kIdCbDate = 2696,
        kIdDpDateFrom = 2698,
        kIdStDateAnd = 2697,
        kIdDpDateTo = 2699,
        kIdStDetails = 2700,
        kIdStDataLike = 2701,
        kIdEdDataLike = 2705,
        kIdStDataAnd = 2702,
        kIdStDataNotLike = 2703,
        kIdEdDataNotLike = 2704,
        kIdStStatus = 2706,
        kIdRbOnlyNotSuccessfully = 2708,
        kIdRbOnlySuccessfully = 2707,
        kIdRbBoth = 2709,
        kIdStHint = 2710,
    };

    // Date modes (item data of the date combo).
    enum EDateMode : std::uint32_t
    {
        eDateAnytime = 0,
        eDateFrom = 1,
        eDateUntil = 2,
        eDateBetween = 3,
    };

    // The label colour of a criterion in use, and the default colour.
    static constexpr COLORREF kInUseColor = 0x0083E9;
    static constexpr COLORREF kDefaultColor = 0xFF000000;

    using CLabel = CColorCtrl<CStatic>;

    CVDeployTasksFinishedViewFilter();
    ~CVDeployTasksFinishedViewFilter() override;

    // The server chosen (0 none, 255 all servers).
    std::uint16_t GetServerId() const { return m_usServerId; }
    // 0 for "Both", 20 for "Only unsuccessfully", 10 for "Only successfully".
    int GetStatusFilter() const;
    std::wstring GetDataLike() const;
    std::wstring GetDataNotLike() const;
    // The date range of the date controls in seconds since 1970 (0: no bound).
    void GetDateRange(std::int64_t& from, std::int64_t& until) const;

    CCbServer& GetServerCombo() { return m_cbServer; }
    CComboBox& GetDateCombo() { return m_cbDate; }
    CDateTimeCtrl& GetDateFrom() { return m_dpDateFrom; }
    CDateTimeCtrl& GetDateTo() { return m_dpDateTo; }
    CEdit& GetEdDataLike() { return m_edDataLike; }
    CEdit& GetEdDataNotLike() { return m_edDataNotLike; }
    CRadioButton& GetRbOnlyNotSuccessfully() { return m_rbOnlyNotSuccessfully; }
    CRadioButton& GetRbOnlySuccessfully() { return m_rbOnlySuccessfully; }
    CRadioButton& GetRbBoth() { return m_rbBoth; }
    CLabel* GetLabel(UINT id);

    // The control handlers, public for the window and its toolbar.
    void OnSelchangeCbServer();
    void OnSelchangeCbDate();
    void OnChangeEdDataLike();
    void OnChangeEdDataNotLike();
    void OnBnClickedRbOnlyNotSuccessfully();
    void OnBnClickedRbOnlySuccessfully();
    void OnBnClickedRbBoth();
    void OnUpdateCbServer(CCmdUI* pCmdUI);
    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnDatetimechangeDpDateFrom(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDatetimechangeDpDateTo(NMHDR* pNMHDR, LRESULT* pResult);

    void OnAfterChangingServer() override;
    bool OnPreDetachServer(CKezDbServer* server) override;

    // The window's main view and the toolbar's server combo; null without them.
    virtual CVDeployTasksFinishedView* GetMainView();
    virtual CCbServerBase* GetToolBarServerCombo();

    DECLARE_MESSAGE_MAP()

private:
    bool CreateControls();
    void Highlight(CLabel& label, bool inUse);
    void UpdateDataLabels();

    std::uint16_t m_usServerId = 0;
    bool m_bDestroying = false;
    CLabel m_stServer;
    CCbServer m_cbServer;
    CLabel m_stDate;
    CComboBox m_cbDate;
    CDateTimeCtrl m_dpDateFrom;
    CStatic m_stDateAnd;
    CDateTimeCtrl m_dpDateTo;
    CLabel m_stDetails;
    CLabel m_stDataLike;
    CEdit m_edDataLike;
    CLabel m_stDataAnd;
    CLabel m_stDataNotLike;
    CEdit m_edDataNotLike;
    CLabel m_stStatus;
    CRadioButton m_rbOnlyNotSuccessfully;
    CRadioButton m_rbOnlySuccessfully;
    CRadioButton m_rbBoth;
    CStatic m_stHint;
};
