#include "gui/addons/VAddOnsToolBar.h"

#include "base/utilities/KezDebug.h"
#include "gui/addons/VAddOnsFrame.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <set>

IMPLEMENT_SERIAL(CVAddOnsToolBar, "CVAddOnsToolBar", CFMFCToolBarNonFloatable, 1)

using namespace kez::addons;

namespace {

const kez::ui::CToolBarTemplateRegistrar
    g_toolBar(kToolBarResource, {{kIdCbServer, 0, kIdShowHideAddOns, kIdShowHideProperties, kIdShowHideXML}});

void ReplaceBySwitch(CMFCToolBar& toolBar, UINT id, const wchar_t* text)
{
    CMFCToolBarButton button(id, -1, text);
    button.m_bText = TRUE;
    button.m_bImage = FALSE;
    toolBar.ReplaceButton(id, button);
    const int index = toolBar.CommandToIndex(id);
    if (index >= 0)
        toolBar.SetButtonStyle(index, toolBar.GetButtonStyle(index) | TBBS_CHECKBOX | TBBS_CHECKED);
}

} // namespace

BEGIN_MESSAGE_MAP(CVAddOnsToolBar, CFMFCToolBarNonFloatable)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVAddOnsToolBar::OnMsgAttachServer)
END_MESSAGE_MAP()

CVAddOnsToolBar::CVAddOnsToolBar()
    : CKezDbServerListForCbServer(nullptr, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/false,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/false)
{
}

CVAddOnsToolBar::~CVAddOnsToolBar() = default;

void CVAddOnsToolBar::OnReset()
{
    if (!GetSafeHwnd())
        return;
    ReplaceButton(kIdCbServer, CCbServerInToolBar(kIdCbServer, -1, CBS_DROPDOWNLIST, kServerComboWidth));
    ReplaceBySwitch(*this, kIdShowHideAddOns, L"Add-ons");
    ReplaceBySwitch(*this, kIdShowHideProperties, L"Properties");
    ReplaceBySwitch(*this, kIdShowHideXML, L"XML");
    SetComboBox(GetServerCombo());
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }
}

CCbServerInToolBar* CVAddOnsToolBar::GetServerCombo() const
{
    const int index = CommandToIndex(kIdCbServer);
    return index < 0 ? nullptr : dynamic_cast<CCbServerInToolBar*>(GetButton(index));
}

bool CVAddOnsToolBar::IsButtonChecked(UINT id) const
{
    const int index = CommandToIndex(id);
    return index >= 0 && (GetButtonStyle(index) & TBBS_CHECKED) != 0;
}

void CVAddOnsToolBar::SetButtonChecked(UINT id, bool checked)
{
    const int index = CommandToIndex(id);
    if (index < 0)
        return;
    const UINT style = GetButtonStyle(index);
    SetButtonStyle(index, checked ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED));
}

void CVAddOnsToolBar::OnAfterChangingServer()
{
    CVAddOnsFrame* frame = CVAddOnsFrame::FindOpen();
    if (!frame) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    if (IAddOnsInfoView* info = frame->GetInfoView())
        info->SetServer(GetCurrentServer());
}

LRESULT CVAddOnsToolBar::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 || wParam > 0xFFFF)
        return 1;
    return AttachServer(static_cast<std::uint16_t>(wParam), lParam != 0) ? 0 : 1;
}

void CVAddOnsToolBar::OnDestroy()
{
    DetachAllServers();
    CFMFCToolBarNonFloatable::OnDestroy();
}

CVAddOnsDockablePanesManagerToolBarAndStatusBar::~CVAddOnsDockablePanesManagerToolBarAndStatusBar() = default;
