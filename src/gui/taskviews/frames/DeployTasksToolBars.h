#pragma once

// The toolbars of the finished and scheduled deploy-task windows: the buttons of their
// resources with a server combo in front. Choosing a server there selects it in the window's
// filter pane too and starts the main view's search; the main view hears of each server
// before it leaves the list. UI thread only.

#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/KezDbServerListForCbServer.h"

#include <cstdint>

class CCbServerInToolBar;
class CKezDbServer;

// The common part: the server list bound to the combo of command id.
class CVDeployTasksToolBarWithServers : public CFMFCToolBarNonFloatable, public CKezDbServerListForCbServer
{
public:
    explicit CVDeployTasksToolBarWithServers(UINT comboId);
    ~CVDeployTasksToolBarWithServers() override;

    // Puts the server combo in place of its placeholder button and binds it.
    void OnReset() override;
    // The combo button; null before it is in place.
    CCbServerInToolBar* GetServerCombo() const;
    UINT GetComboId() const { return m_comboId; }
    // The server the combo last switched to: 0 none, 255 all servers.
    std::uint16_t GetRememberedServer() const { return GetCurrentServer(); }

protected:
    void OnAfterChangingServer() override {}
    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    // While the bar goes its servers are let go without telling the main view, which may be
    // gone before it.
    bool IsDestroying() const { return m_bDestroying; }

    DECLARE_MESSAGE_MAP()

private:
    UINT m_comboId;
    bool m_bDestroying = false;
};

class CVDeployTasksFinishedToolBar : public CVDeployTasksToolBarWithServers
{
    DECLARE_SERIAL(CVDeployTasksFinishedToolBar)

public:
    CVDeployTasksFinishedToolBar();
    ~CVDeployTasksFinishedToolBar() override;

    // The user picked another entry: the filter pane follows and the main view searches,
    // for a connected server or all servers.
    void ProcessOnSelchangeCbServer();

protected:
    bool OnPreDetachServer(CKezDbServer* server) override;
};

class CVDeployTasksScheduledToolBar : public CVDeployTasksToolBarWithServers
{
    DECLARE_SERIAL(CVDeployTasksScheduledToolBar)

public:
    CVDeployTasksScheduledToolBar();
    ~CVDeployTasksScheduledToolBar() override;

    // The user picked another entry: the filter pane follows and the main view searches.
    void ProcessOnSelchangeCbServer();

protected:
    bool OnPreDetachServer(CKezDbServer* server) override;
};
