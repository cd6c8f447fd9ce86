#pragma once

// The monitor window's left column: the servers the console is logged in to, each with a
// ball in the colour of its last poll's state, red above orange above green, each colour in
// alphabetical order. Every attached server has a poller; a server is listed from its first
// poll result on, and a result that is not OK opens its overview at once.

#include "base/monitor/MonitorServerCheckInfo.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/monitor/pollers/MonitorServerCheckThread.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ResizableFormView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class CCmdUI;
class CMenu;
class CMonitorOverviewsFrame;
class CMonitorServersFrame;

class CMonitorServersTreeView : public CResizableFormView,
                                public CKezDbServerList,
                                public IMonitorServerCheckThreadOwner
{
    DECLARE_DYNCREATE(CMonitorServersTreeView)

public:
    enum : UINT
    {
        IDD = 409,
        IDC_TC_SERVERS = 1618,
        IDR_MENU_MONITOR_SERVERS = 424,
        ID_POPUP_OVERVIEW = 32983,
        ID_POPUP_OPEN_ALL_OVERVIEWS = 32984,
        ID_POPUP_CLOSE_ALL_OVERVIEWS = 32985,
        ID_POPUP_EDIT_PREFERENCES = 32986,
        IDI_STATE_OK = 431,
        IDI_STATE_WARNING = 438,
        IDI_STATE_EMERGENCY = 439,
    };
    static constexpr int kTemplateWidth = 143;
    static constexpr int kTemplateHeight = 135;

    // Makes a server's poller, not started. The default builds the CMonitorServerCheckThread.
    using PollerFactory = std::function<std::unique_ptr<CMonitorServerCheckThread>(
        const SServerMonitorData& head, IMonitorServerCheckThreadOwner* owner, HWND target, ULONGLONG intervalMs)>;
    static PollerFactory SetPollerFactory(PollerFactory factory);

    CMonitorServersTreeView();
    ~CMonitorServersTreeView() override;

    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    bool StopMonitorServerCheckThread(std::uint16_t serverId) override;
    bool RemoveMonitoredServer(std::uint16_t serverId) override;

    LRESULT OnMonitorServerCheckThreadCheckDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);

    void DoSortTcMonitoredServers();
    // The context menu at a point of the tree's client area.
    void DisplayContextMenu(CPoint point);
    // The menu as DisplayContextMenu shows it for the context item (null: none).
    bool PrepareContextMenu(CMenu& menu, HTREEITEM contextItem);
    void OnPopupTcServers(UINT nID);

    CVTreeCtrlEx& GetTree() { return m_tcServers; }
    CMonitorServersFrame* GetMonitorFrame() const { return m_pFrame; }
    HTREEITEM FindItem(std::uint16_t serverId) const;
    bool HasPoller(std::uint16_t serverId) const { return m_pollers.contains(serverId); }
    HTREEITEM GetContextItem() const { return m_hContextItem; }

    // The three balls, for a look at the list's pictures.
    static QPixmap StatePixmap(int state);

protected:
    bool PostAttachServer(CKezDbServer* server, bool select) override;
    bool PreDetachServer(CKezDbServer* server, bool selectOther, bool detachingAll) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnUpdatePopupOverview(CCmdUI* pCmdUI);
    void OnRclickTcServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkTcServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteitemTcServers(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    CMonitorOverviewsFrame* GetOverviews() const;
    static SServerMonitorData* RecordOf(const CTreeCtrl& tree, HTREEITEM item);
    void BuildImageList();

    CVTreeCtrlEx m_tcServers;
    CImageList m_images;
    CMonitorServersFrame* m_pFrame = nullptr;
    HTREEITEM m_hContextItem = nullptr;
    std::map<std::uint16_t, std::unique_ptr<CMonitorServerCheckThread>> m_pollers;
    // The items by server id; each item owns its record.
    std::map<std::uint16_t, HTREEITEM> m_items;
};
