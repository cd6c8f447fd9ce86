/*
 * Builds the icon and text controls by hand when the window is created, then shows the notice
 * centred on its parent.
 */
#include "gui/users/DlgWaitForActionLog.h"

#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Resources.h"

CDlgWaitForActionLog::CDlgWaitForActionLog(CWnd* pParent) : CDialog(IDD, pParent), m_pParent(pParent)
{
    m_strCaption = GetApplicationName();
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    const RECT size = ::DialogUnitsToPixels(0, 0, 236, 38);
    // Only the size matters here; OnInitDialog places the window by centring it on m_pParent.
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

BOOL CDlgWaitForActionLog::OnInitDialog()
{
    using kez::controls::CreateDialogStatic;
    CreateDialogStatic(m_stIcon, *this, IDC_ST_ICON, L"", SS_ICON | SS_CENTERIMAGE, 7, 7, 21, 20);
    CreateDialogStatic(m_stText, *this, IDC_ST_TEXT, kText, SS_LEFT, 34, 9, 195, 20);
    CDialog::OnInitDialog();
    // Without an application object the notice simply keeps its default icons.
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);
    m_stIcon.SetIcon(LoadStandardIcon(IDI_INFORMATION));
    CenterWindow(m_pParent);
    ShowWindow(SW_SHOW);
    return TRUE;
}
