#include "gui/users/GroupsToolBar.h"

#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/LoadStringWithDefault.h"
#include "gui/controls/WindowsManager.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/users/GroupsFrame.h"
#include "gui/users/GroupsView.h"
#include "gui/users/ToolBarTextButton.h"

IMPLEMENT_SERIAL(CVGroupsToolBar, "CVGroupsToolBar", CFMFCToolBarNonFloatable, 1)

namespace {

constexpr UINT kStringNewButton = 153;
constexpr UINT kStringEditButton = 154;
constexpr UINT kStringDeleteButton = 155;

const kez::ui::CToolBarTemplateRegistrar g_toolBarGroups(CVGroupsToolBar::kToolBarResourceId,
                                                         {{CVGroupsToolBar::kIdServer, 0, CVGroupsToolBar::kIdNew, 0,
                                                           CVGroupsToolBar::kIdEdit, 0, CVGroupsToolBar::kIdDelete}});

// The live groups frame's view; reports and answers null when the window, its frame or
// its view is missing. Null without a report while the frame is not live.
CGroupsView* LiveGroupsView()
{
    const unsigned id = IDW_MANAGED_GROUPS;
    auto* frame = dynamic_cast<CGroupsFrame*>(CVWindowsManager::GetManagedWnd(&id));
    if (!frame || !frame->GetSafeHwnd()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    if (!frame->IsLive())
        return nullptr;
    CGroupsView* view = frame->GetViewTyped();
    if (!view) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    return view;
}

} // namespace

BEGIN_MESSAGE_MAP(CVGroupsToolBar, CFMFCToolBarNonFloatable)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVGroupsToolBar::OnMsgAttachServer)
END_MESSAGE_MAP()

CVGroupsToolBar::CVGroupsToolBar()
    : CKezDbServerListForCbServer(nullptr, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/true,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/true)
{
}

CVGroupsToolBar::~CVGroupsToolBar() = default;

CCbServerInToolBar* CVGroupsToolBar::GetServerComboButton() const
{
    return kez::explore::FindToolBarButton<CCbServerInToolBar>(this, kIdServer);
}

void CVGroupsToolBar::OnReset()
{
    if (!GetSafeHwnd())
        return;
    ReplaceButton(kIdServer, CCbServerInToolBar(kIdServer, -1, CBS_DROPDOWNLIST, kServerComboWidth));
    kez::users::ReplaceByTextButton(*this, kIdNew, LoadStringWithDefault(kStringNewButton, L"???"));
    kez::users::ReplaceByTextButton(*this, kIdEdit, LoadStringWithDefault(kStringEditButton, L"???"));
    kez::users::ReplaceByTextButton(*this, kIdDelete, LoadStringWithDefault(kStringDeleteButton, L"???"));
    SetComboBox(GetServerComboButton());
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }
}

void CVGroupsToolBar::OnAfterChangingServer()
{
    if (CGroupsView* view = LiveGroupsView())
        view->DoSearch();
}

bool CVGroupsToolBar::OnPreDetachServer(CKezDbServer* server)
{
    if (!server) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return true;
    }
    if (CGroupsView* view = LiveGroupsView())
        view->HandlePreDetachServer(server);
    return true;
}

LRESULT CVGroupsToolBar::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    const auto serverId = static_cast<std::uint16_t>(wParam);
    if (serverId == 0 || wParam > 0xFFFF)
        return 1;
    return AttachServer(serverId, lParam != 0) ? 0 : 1;
}

void CVGroupsToolBar::OnDestroy()
{
    DetachAllServers();
    CFMFCToolBarNonFloatable::OnDestroy();
}
