/*
 * Runs a modal question whose five buttons are addressed by result code: the same number indexes
 * the button table, the stored settings and the live controls, and is what DoModal returns.
 * Settings made before the window exists are stored and applied in OnInitDialog; later ones act at
 * once as well. The Cancel button, Escape and the close command meet in OnPbCancel, which refuses
 * to end the dialog while Cancel is hidden.
 */
#include "gui/controls/DlgAskExtended.h"

#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Resources.h"

#include <QPushButton>

namespace {

// What differs between the buttons; their top edge, width and height are shared and given in
// OnInitDialog.
struct SButton
{
    int id;
    const wchar_t* text;
    // Left edge in dialog units. Each button is 50 wide, so Yes covers 5 to 55 and Yes to all
    // starts at 60.
    int x;
};

// By result code: Cancel, Yes, Yes to all, No, No to all.
constexpr SButton kButtonsByResult[] = {
    {CDlgAskExtended::IDC_PB_CANCEL, L"&Cancel", 235},        {CDlgAskExtended::IDC_PB_YES, L"&Yes", 5},
    {CDlgAskExtended::IDC_PB_YES_TO_ALL, L"Yes &to all", 60}, {CDlgAskExtended::IDC_PB_NO, L"&No", 120},
    {CDlgAskExtended::IDC_PB_NO_TO_ALL, L"No to &all", 175},
};

// The order in which the settings are applied.
constexpr UINT kApplyOrder[] = {CDlgAskExtended::eYes, CDlgAskExtended::eYesToAll, CDlgAskExtended::eNo,
                                CDlgAskExtended::eNoToAll, CDlgAskExtended::eCancel};

// The codes run without a gap from 0 to 4 and the type is unsigned, so one upper bound is enough.
// It guards the array accesses of the public setters and of ButtonId.
bool IsResultCode(UINT uiResult)
{
    return uiResult <= CDlgAskExtended::eNoToAll;
}

// Accepts null, as a parent or its parent may be missing.
void BringToForeground(CWnd* pWnd)
{
    if (QWidget* widget = pWnd ? pWnd->GetWidget() : nullptr) {
        widget->window()->raise();
        widget->window()->activateWindow();
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgAskExtended, CDialog)
ON_COMMAND(CDlgAskExtended::IDC_PB_CANCEL, &CDlgAskExtended::OnPbCancel)
ON_COMMAND(CDlgAskExtended::IDC_PB_YES, &CDlgAskExtended::OnPbYes)
ON_COMMAND(CDlgAskExtended::IDC_PB_YES_TO_ALL, &CDlgAskExtended::OnPbYesToAll)
ON_COMMAND(CDlgAskExtended::IDC_PB_NO, &CDlgAskExtended::OnPbNo)
ON_COMMAND(CDlgAskExtended::IDC_PB_NO_TO_ALL, &CDlgAskExtended::OnPbNoToAll)
END_MESSAGE_MAP()

CDlgAskExtended::CDlgAskExtended(CWnd* pParent, const std::wstring& strQuestion, const std::wstring& strCaption,
                                 UINT uiIconKind, bool bEscapeCancels)
    : CDialog(IDD, pParent), m_strQuestion(strQuestion), m_strTitle(strCaption), m_uiIconKind(uiIconKind),
      m_bEscapeCancels(bEscapeCancels)
{
    m_strCaption = L"Question";
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 292, 79);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CDlgAskExtended::~CDlgAskExtended() = default;

int CDlgAskExtended::ButtonId(UINT uiResult)
{
    return IsResultCode(uiResult) ? kButtonsByResult[uiResult].id : 0;
}

void CDlgAskExtended::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CDlgAskExtended::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);

    kez::controls::CreateDialogStatic(m_stIcon, *this, IDC_ST_ICON, L"", SS_ICON, 15, 10, 20, 20);
    kez::controls::CreateDialogStatic(m_stQuestion, *this, IDC_ST_QUESTION, L"Ask the question here!", SS_LEFT, 60, 10,
                                      225, 40);
    // Creating the buttons in code order keeps m_aButtons[code] and kButtonsByResult[code] in
    // step. Their place on screen comes from x, which is why Cancel is created first but stands
    // rightmost.
    for (UINT code = eCancel; code <= eNoToAll; ++code) {
        const SButton& button = kButtonsByResult[code];
        kez::controls::CreateDialogButton(m_aButtons[code], *this, button.id, button.text, button.x, 60, 50, 14);
    }

    // Zero means no icon: an unknown kind is reported, and the question still appears without one.
    UINT standardIcon = 0;
    switch (m_uiIconKind) {
    case eIconWarning:
        standardIcon = IDI_WARNING;
        break;
    case eIconInformation:
        standardIcon = IDI_INFORMATION;
        break;
    case eIconQuestion:
        standardIcon = IDI_QUESTION;
        break;
    case eIconError:
        standardIcon = IDI_ERROR;
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Invalid icon kind.", false);
        break;
    }
    if (standardIcon != 0)
        m_stIcon.SetIcon(LoadStandardIcon(standardIcon));

    SetWindowText(m_strTitle.c_str());
    m_stQuestion.SetWindowText(m_strQuestion.c_str());

    // Replays what was set before the window existed. This needs the buttons created above, since
    // without them the Apply methods do nothing.
    for (UINT code : kApplyOrder)
        ApplyHide(code);
    for (UINT code : kApplyOrder)
        ApplyText(code);
    // Passes the stored code back in; this time the button exists, so it becomes the default and
    // gets the focus.
    DefaultButton(m_uiDefaultButton);

    // Raised from the outermost window inwards, so that the dialog itself ends up on top and
    // active.
    if (CWnd* pParent = GetParent()) {
        BringToForeground(pParent->GetParent());
        BringToForeground(pParent);
    }
    BringToForeground(this);
    // FALSE keeps the focus that DefaultButton has set; TRUE would let the framework choose the
    // first control.
    return FALSE;
}

// Does not check the code, so callers must pass 0 to 4. Null tells them that the window does not
// exist and the setting can only be stored.
CButton* CDlgAskExtended::LiveButton(UINT uiResult)
{
    CButton& button = m_aButtons[uiResult];
    return button.GetSafeHwnd() ? &button : nullptr;
}

void CDlgAskExtended::ApplyHide(UINT uiResult)
{
    CButton* button = LiveButton(uiResult);
    if (button && m_abHide[uiResult]) {
        button->ShowWindow(SW_HIDE);
        button->EnableWindow(FALSE);
    }
}

// An empty text is skipped, so a live button keeps what it shows, even if that was set by an
// earlier call.
void CDlgAskExtended::ApplyText(UINT uiResult)
{
    CButton* button = LiveButton(uiResult);
    if (button && !m_astrText[uiResult].empty())
        button->SetWindowText(m_astrText[uiResult].c_str());
}

void CDlgAskExtended::ButtonText(UINT uiResult, const std::wstring& strText)
{
    if (!IsResultCode(uiResult))
        return;
    m_astrText[uiResult] = strText;
    ApplyText(uiResult);
}

void CDlgAskExtended::HideButton(UINT uiResult, bool bHide)
{
    if (!IsResultCode(uiResult))
        return;
    // Stored even without a window, because OnPbCancel reads this flag to decide whether
    // cancelling is allowed.
    m_abHide[uiResult] = bHide;
    CButton* button = LiveButton(uiResult);
    if (!button)
        return;
    button->ShowWindow(bHide ? SW_HIDE : SW_SHOW);
    button->EnableWindow(bHide ? FALSE : TRUE);
}

void CDlgAskExtended::DefaultButton(UINT uiResult)
{
    if (!IsResultCode(uiResult))
        return;
    m_uiDefaultButton = uiResult;
    CButton* button = LiveButton(uiResult);
    if (!button)
        return;
    SetDefID(static_cast<UINT>(kButtonsByResult[uiResult].id));
    // Clears the default mark on the other buttons, so exactly the chosen one carries it.
    for (CButton& other : m_aButtons)
        if (QPushButton* push = other.Button())
            push->setDefault(&other == button);
    button->GetWidget()->setFocus(Qt::OtherFocusReason);
}

BOOL CDlgAskExtended::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        // Escape is consumed whether or not it cancels, so the base class never sees it and cannot
        // close the dialog by its own route.
        pMsg->wParam = 0;
        if (m_bEscapeCancels)
            OnPbCancel();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgAskExtended::OnCancel()
{
    // With Close gone from the system menu the window has no close command left.
    if (!m_bCloseRemoved)
        OnPbCancel();
}

// Cancels only when the Cancel button is live and not hidden. Otherwise it explains the refusal
// and turns off both Escape and the close command, so neither leads here again.
void CDlgAskExtended::OnPbCancel()
{
    CButton* cancel = LiveButton(eCancel);
    if (cancel && !m_abHide[eCancel]) {
        EndDialog(eCancel);
        return;
    }
    ::AfxMessageBox(L"Sorry,\nbut it is not possible to just close this window,\nbecause it would be unclear how to "
                    L"continue.\n\nPlease choose one of the offered options.",
                    MB_OK);
    m_bEscapeCancels = false;
    RemoveCloseCommand();
}

void CDlgAskExtended::RemoveCloseCommand()
{
    // Set before the widget check, so OnCancel ignores the close command even if there is no
    // widget to change.
    m_bCloseRemoved = true;
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    const bool visible = widget->isVisible();
    // Qt honours a missing close button only together with CustomizeWindowHint, which in turn
    // drops the default decorations; the title hint keeps the title bar.
    widget->setWindowFlags((widget->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                           ~Qt::WindowCloseButtonHint);
    // Changing the flags hides a window.
    if (visible)
        widget->show();
}
