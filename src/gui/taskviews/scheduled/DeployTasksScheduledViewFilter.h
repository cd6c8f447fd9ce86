#pragma once

#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Static.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <array>
#include <cstdint>
#include <string>

class CVDeployTasksScheduledFrame;
class CVDeployTasksScheduledView;

// The filter pane of the scheduled deploy-tasks window (form 526): the server to search (or
// all servers) and a text that a task's name, description or command must contain. The
// frame attaches and detaches the connected servers through the pane's server list
// (CKezDbServerList::m_msgAttachServer, DetachServer). UI thread only.
class CVDeployTasksScheduledViewFilter
    : public CVViewWithMasterFrameBase<CVDeployTasksScheduledFrame, CVDeployTasksScheduledView>,
      public CKezDbServerListForCbServer,
      public ClipboardUtility::CKezDropable
{
    DECLARE_DYNCREATE(CVDeployTasksScheduledViewFilter)

public:
    static constexpr UINT kTemplateId = 526;
    static constexpr int kTemplateWidth = 150;
    static constexpr int kTemplateHeight = 80;

    enum EControlId : UINT
    {
        kIdCbServer = 2602,
        kIdStDetails = 2709,
        kIdStLike = 2710,
        kIdEdDataLike = 2711,
        kIdStServer = 2770,
    };

    // The text colour of a label whose criterion is in use.
    static constexpr COLORREF kColorInUse = 0x0083E9;

    CVDeployTasksScheduledViewFilter();
    ~CVDeployTasksScheduledViewFilter() override;

    std::wstring GetDataLike();
    void SetDataLike(const std::wstring& text);
    // 0 none chosen yet, 255 all servers.
    std::uint16_t GetSelectedServerId() const { return m_usSelectedServerId; }

    CCbServer& GetServerCombo() { return m_cbServer; }
    CEdit& GetDataLikeEdit() { return m_EdDataLike; }
    // Whether the "Like:" edit has a drop target.
    bool HasDataLikeDropTarget() const { return m_bDropTargetRegistered; }

    void OnSelchangeCbServer();
    LRESULT OnAttachServer(WPARAM wParam, LPARAM lParam);

protected:
    void OnAfterChangingServer() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnChangeDataLike();
    bool IsLabelInUse(UINT id);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()

private:
    bool CreateControls();

    std::array<CStatic, 3> m_labels;
    CCbServer m_cbServer;
    CEdit m_EdDataLike;
    std::uint16_t m_usSelectedServerId = 0;
    bool m_bDropTargetRegistered = false;
    CBrush m_brushLabel;
};
