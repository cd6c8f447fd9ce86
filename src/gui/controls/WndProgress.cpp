/*
 * Builds the progress dialog's text line, bar and Close button, and keeps the window hidden until
 * its show delay has passed. OnInitDialog starts the delay through StartShowTimer; OnTimer,
 * reached from the timer or directly from ShowIfDueAndRepaint, turns the pending state into shown.
 * Hide cancels a pending show or hides a shown window, and Restart makes a hidden one pending
 * again. m_state is read and changed under m_lock, while Hide and Restart move themselves to the
 * GUI thread before they touch timer or controls.
 */
#include "gui/controls/WndProgress.h"

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/SystemMenu.h"

#include "gui/platform/ui/UiThread.h"

#include <QLabel>

namespace {

constexpr WPARAM VK_CANCEL = 0x03;

QString ToQString(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

// The static text line of the window.
class CProgressTextLine : public CWnd
{
public:
    void SetWindowTextW(LPCWSTR lpszString) override
    {
        // The base gets the text even before the label exists; CreateWidget then fills the label
        // from the creation name.
        CWnd::SetWindowTextW(lpszString);
        if (m_label)
            m_label->setText(ToQString(lpszString ? lpszString : L""));
    }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override
    {
        m_label = new QLabel(parentWidget);
        // Plain text keeps characters such as < and & in a message from being read as markup.
        m_label->setTextFormat(Qt::PlainText);
        if (cs.lpszName)
            m_label->setText(ToQString(cs.lpszName));
        return m_label;
    }

private:
    // Owned by its Qt parent, so it is not deleted here.
    QLabel* m_label = nullptr;
};

} // namespace

BEGIN_MESSAGE_MAP(CWndProgress, CDialog)
ON_WM_CLOSE()
ON_WM_TIMER()
END_MESSAGE_MAP()

CWndProgress::CWndProgress(const std::wstring& caption, const QIcon& icon, POINT centre, UINT total, bool allowClose,
                           int delayMs)
    : CDialog(IDD, nullptr), m_caption(caption), m_icon(icon), m_centre(centre), m_total(total),
      m_allowClose(allowClose), m_delayMs(delayMs < 0 ? 0 : delayMs)
{
    m_strCaption = L"Please wait....";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    m_rcInitial = DialogUnitsToPixels(0, 0, 270, 54);
}

// A window that still exists is destroyed by CDialog's destructor, where PostNcDestroy is
// no longer this class's and so does not delete the object twice.
CWndProgress::~CWndProgress() = default;

void CWndProgress::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CWndProgress::OnInitDialog()
{
    m_textLine = std::make_unique<CProgressTextLine>();
    m_textLine->CreateEx(0, L"Static", L"Counting...", WS_CHILD | WS_VISIBLE, DialogUnitsToPixels(6, 6, 258, 8), this,
                         kIdText);
    m_bar = std::make_unique<CXPStyleTextProgressCtrl>();
    m_bar->CreateEx(0, L"msctls_progress32", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER,
                    DialogUnitsToPixels(6, 16, 258, 12), this, kIdBar);
    m_closeButton = std::make_unique<CButton>();
    m_closeButton->CreateEx(0, L"Button", L"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                            DialogUnitsToPixels(216, 34, 48, 14), this, IDCANCEL);

    CDialog::OnInitDialog();

    // The flags are set while the window is still hidden, since Qt hides a widget whose window
    // flags change.
    QWidget* widget = GetWidget();
    // Top-most, and without the title bar's close button unless closing is allowed.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;
    if (m_allowClose)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    widget->setWindowFlags(flags);
    // Together with SW_SHOWNOACTIVATE in OnTimer this lets the window appear without taking the
    // focus from the window the user works in.
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setWindowIcon(m_icon);

    // An empty caption keeps the one from the constructor and only puts it in the title bar.
    SetCaption(std::wstring());
    SetTotal(m_total);
    m_textLine->SetWindowTextW(L"");

    // Closing is barred at each entry: the button, the system menu item and, for a WM_CLOSE that
    // still arrives, the test in OnClose.
    if (!m_allowClose) {
        m_closeButton->EnableWindow(FALSE);
        m_closeButton->ShowWindow(SW_HIDE);
        kez::ui::EnableSystemMenuItem(*this, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    PositionOnCentre();
    {
        CVLightLockGuard lock(m_lock);
        StartShowTimer(m_delayMs);
    }
    return TRUE;
}

void CWndProgress::PositionOnCentre()
{
    // The centre becomes a top left corner: for centre (800, 450) and a 400 by 100 window the move
    // goes to (600, 400).
    QWidget* widget = GetWidget();
    const int width = widget->width();
    const int height = widget->height();
    widget->move(m_centre.x - width / 2, m_centre.y - height / 2);
}

void CWndProgress::StartShowTimer(int delayMs)
{
    // The start time and delay are kept beside the timer so that ShowIfDueAndRepaint can judge the
    // same delay when timer messages are not being processed.
    m_pendingSince = std::chrono::steady_clock::now();
    m_pendingDelayMs = delayMs;
    SetTimer(kTimerShow, static_cast<UINT>(delayMs));
}

void CWndProgress::SetTotal(UINT total)
{
    // The total is stored even without a bar; OnInitDialog passes it in again once the bar exists.
    m_total = total;
    if (!m_bar || !m_bar->GetSafeHwnd())
        return;
    m_bar->SetPos(0);
    // An unknown total (0) runs a marquee block 30 percent wide, moving every 30 ms; a known one
    // stops the marquee and counts from 0 to the total in steps of 1.
    if (total == 0) {
        m_bar->SetMarqueeOptions(30);
        m_bar->SetMarquee(TRUE, 30);
    } else {
        m_bar->SetMarquee(FALSE, 30);
        m_bar->SetRange32(0, static_cast<int>(total));
        m_bar->SetStep(1);
    }
}

void CWndProgress::SetCaption(const std::wstring& caption)
{
    if (!caption.empty())
        m_caption = caption;
    SetWindowTextW(m_caption.empty() ? L"Progress" : m_caption.c_str());
}

bool CWndProgress::IsShown()
{
    CVLightLockGuard lock(m_lock);
    return m_state == StateShown;
}

CWndProgress::EState CWndProgress::GetState()
{
    CVLightLockGuard lock(m_lock);
    return m_state;
}

void CWndProgress::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerShow)
        return;
    // The timer repeats until killed, and the show must happen once. This also stops it when
    // ShowIfDueAndRepaint got here first.
    KillTimer(kTimerShow);
    CVLightLockGuard lock(m_lock);
    // A Hide that came before this call wins: the window stays hidden.
    if (m_state == StateHidden)
        return;
    m_state = StateShown;
    // The state is settled, so the lock is released before the window is shown.
    lock.Leave();
    if (m_total == 0 && m_bar)
        m_bar->SetPos(0);
    ShowWindow(SW_SHOWNOACTIVATE);
}

void CWndProgress::Hide()
{
    if (!kez::ui::IsUiThread()) {
        kez::ui::RunOnUiThread([this] { Hide(); });
        return;
    }
    CVLightLockGuard lock(m_lock);
    // A pending window was never made visible, so stopping its timer is enough; a shown one has to
    // be hidden as well.
    if (m_state == StateShowPending) {
        KillTimer(kTimerShow);
        m_state = StateHidden;
    } else if (m_state == StateShown) {
        m_state = StateHidden;
        ShowWindow(SW_HIDE);
    }
}

void CWndProgress::Restart(const std::wstring& caption, UINT total, int delayMs)
{
    if (!kez::ui::IsUiThread()) {
        // The arguments are captured by reference, so the call on the GUI thread must finish
        // before this one returns.
        kez::ui::RunOnUiThread([&] { Restart(caption, total, delayMs); });
        return;
    }
    CVLightLockGuard lock(m_lock);
    // Caption and total are renewed in every state, which puts the bar back to 0; only a hidden
    // window gets a new show delay.
    SetCaption(caption);
    SetTotal(total);
    if (m_state == StateHidden) {
        m_state = StateShowPending;
        StartShowTimer(delayMs < 0 ? m_delayMs : delayMs);
    }
}

void CWndProgress::ApplyText(const std::wstring& text)
{
    if (m_hWnd && m_textLine && m_textLine->GetSafeHwnd())
        m_textLine->SetWindowTextW(text.c_str());
}

void CWndProgress::ApplyStep()
{
    // With total 0 the marquee runs and there is no position to advance.
    if (m_hWnd && m_bar && m_bar->GetSafeHwnd() && m_total != 0)
        m_bar->StepIt();
}

void CWndProgress::ApplyPos(int pos)
{
    if (m_hWnd && m_bar && m_bar->GetSafeHwnd() && m_total != 0)
        m_bar->SetPos(pos);
}

void CWndProgress::ShowIfDueAndRepaint()
{
    if (!m_hWnd)
        return;
    bool due = false;
    {
        // The lock covers only the test, because OnTimer takes it itself. With a delay of 500 ms,
        // a call 520 ms after the start finds the show due, one at 480 ms does not.
        CVLightLockGuard lock(m_lock);
        due = m_state == StateShowPending &&
              std::chrono::steady_clock::now() - m_pendingSince >= std::chrono::milliseconds(m_pendingDelayMs);
    }
    if (due)
        OnTimer(kTimerShow);
    // repaint draws at once, where update would wait for an event loop the caller may be keeping
    // busy.
    if (QWidget* widget = GetWidget(); widget && widget->isVisible())
        widget->repaint();
}

BOOL CWndProgress::PreTranslateMessage(MSG* pMsg)
{
    // TRUE marks the key as handled, so Enter, Escape and Cancel never reach the dialog's default
    // handling, even when closing is allowed.
    if (pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_CANCEL || pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CWndProgress::OnClose()
{
    if (m_allowClose)
        OnCancel();
}

void CWndProgress::OnCancel()
{
    // The window is only hidden, not destroyed, so the controls remain for later progress calls.
    ShowWindow(SW_HIDE);
}

void CWndProgress::PostNcDestroy()
{
    // The hook runs while the object is still whole. The object must have been made with new, and
    // nothing may use a member after the delete.
    if (m_onDeleted)
        m_onDeleted();
    delete this;
}
