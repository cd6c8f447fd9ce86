#include "gui/tools/vrstudio/KezVRStudioSetupsToolBar.h"

#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/WindowsManager.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsFrame.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsIds.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsView.h"

#include <set>

using namespace kez::vrstudio;

IMPLEMENT_SERIAL(CVKezVRStudioSetupsToolBar, "CVKezVRStudioSetupsToolBar", CFMFCToolBarNonFloatable, 1)

namespace {

constexpr int kServerComboWidth = 274;

const kez::ui::CToolBarTemplateRegistrar
    g_setupsToolBar(kToolBarResource, {{kIdCbServer, 0, kIdPbConfigure, 0, kIdPbImport, 0, kIdPbExport}});

} // namespace

BEGIN_MESSAGE_MAP(CVKezVRStudioSetupsToolBar, CFMFCToolBarNonFloatable)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVKezVRStudioSetupsToolBar::OnMsgAttachServer)
END_MESSAGE_MAP()

CVKezVRStudioSetupsToolBar::CVKezVRStudioSetupsToolBar()
    : CKezDbServerListForCbServer(nullptr, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/false,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/false)
{
}

CVKezVRStudioSetupsToolBar::~CVKezVRStudioSetupsToolBar() = default;

void CVKezVRStudioSetupsToolBar::OnReset()
{
    if (!GetSafeHwnd())
        return;
    ReplaceButton(kIdCbServer, CCbServerInToolBar(kIdCbServer, -1, CBS_DROPDOWNLIST, kServerComboWidth));
    CMFCToolBarButton view(kIdPbConfigure, -1, L"View...");
    view.m_bText = TRUE;
    view.m_bImage = FALSE;
    ReplaceButton(kIdPbConfigure, view);
    SetComboBox(GetServerCombo());
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }
}

CCbServerInToolBar* CVKezVRStudioSetupsToolBar::GetServerCombo() const
{
    return kez::explore::FindToolBarButton<CCbServerInToolBar>(this, kIdCbServer);
}

void CVKezVRStudioSetupsToolBar::OnAfterChangingServer()
{
    const unsigned id = IDW_MANAGED_VR_STUDIO_SETUPS;
    HWND* handle = CVWindowsManager::GetWindowHandlePtr(&id);
    CWnd* wnd = handle && *handle ? CWnd::FromHandlePermanent(*handle) : nullptr;
    auto* frame = dynamic_cast<CKezVRStudioSetupsFrame*>(wnd);
    CKezVRStudioSetupsView* view = frame ? frame->GetViewTyped() : nullptr;
    if (!view) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    // A hidden window loads when it is shown again.
    if (frame->IsLoaded() && frame->GetSetupsStatusBar())
        view->DoSearch();
}

LRESULT CVKezVRStudioSetupsToolBar::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 || wParam > 0xFFFF)
        return 1;
    return AttachServer(static_cast<std::uint16_t>(wParam), lParam != 0) ? 0 : 1;
}

void CVKezVRStudioSetupsToolBar::OnDestroy()
{
    DetachAllServers();
    CFMFCToolBarNonFloatable::OnDestroy();
}

CVKezVRStudioSetupsDockablePanesManagerToolBarAndStatusBar::
    ~CVKezVRStudioSetupsDockablePanesManagerToolBarAndStatusBar() = default;

unsigned CVKezVRStudioSetupsDockablePanesManagerToolBarAndStatusBar::GetToolBarId()
{
    return kIdToolBar;
}

unsigned CVKezVRStudioSetupsDockablePanesManagerToolBarAndStatusBar::GetToolBarResourceId()
{
    return kToolBarResource;
}

unsigned CVKezVRStudioSetupsDockablePanesManagerToolBarAndStatusBar::GetStatusBarId()
{
    return kIdStatusBar;
}
