#include "gui/platform/ui/Dialog.h"

#include "base/platform/win/Kernel.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/DialogWidget.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/platform/ui/LabelFit.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"

#include <algorithm>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QThread>

namespace {

// Idle time of a modal loop: each time the loop is about to block, WM_KICKIDLE to the
// dialog with a count from 0 while it answers non-zero; user input starts over.
class ModalIdle : public QObject
{
public:
    explicit ModalIdle(HWND dialog) : m_dialog(dialog), m_threadIdle(kez::ui::IdleDriver::Current())
    {
        if (m_threadIdle)
            m_threadIdle->EnterModal();
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ModalIdle::OnAboutToBlock,
                    Qt::DirectConnection);
        QCoreApplication::instance()->installEventFilter(this);
    }

    ~ModalIdle() override
    {
        if (m_threadIdle)
            m_threadIdle->LeaveModal();
    }
    ModalIdle(const ModalIdle&) = delete;
    ModalIdle& operator=(const ModalIdle&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            m_idle = true;
            m_count = 0;
            break;
        case QEvent::MouseMove: {
            const QPoint position = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (position != m_lastMouse) {
                m_lastMouse = position;
                m_idle = true;
                m_count = 0;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void OnAboutToBlock()
    {
        if (!m_idle || m_inKick)
            return;
        CWnd* dialog = CWnd::FromHandlePermanent(m_dialog);
        if (!dialog) {
            m_idle = false;
            return;
        }
        m_inKick = true;
        const LRESULT more = dialog->SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, static_cast<LPARAM>(m_count++));
        m_inKick = false;
        if (more == 0) {
            m_idle = false;
        } else if (QAbstractEventDispatcher* dispatcher =
                       QAbstractEventDispatcher::instance(QThread::currentThread())) {
            dispatcher->wakeUp();
        }
    }

    HWND m_dialog;
    kez::ui::IdleDriver* m_threadIdle;
    bool m_idle = true;
    bool m_inKick = false;
    long m_count = 0;
    QPoint m_lastMouse{-1, -1};
};

} // namespace

SIZE GetDialogBaseUnits()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return SIZE{6, 13};
    const QFontMetrics metrics(QGuiApplication::font());
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return SIZE{std::max((letters + 26) / 52, 1), std::max(metrics.height(), 1)};
}

RECT DialogUnitsToPixels(LONG x, LONG y, LONG cx, LONG cy)
{
    const SIZE base = GetDialogBaseUnits();
    return RECT{x * base.cx / 4, y * base.cy / 8, (x + cx) * base.cx / 4, (y + cy) * base.cy / 8};
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pDlgParent(pParentWnd) {}

CDialog::~CDialog()
{
    // Destroyed here, while the object is still a dialog, so its own handlers run.
    if (m_hWnd)
        DestroyWindow();
}

QWidget* CDialog::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* widget = new kez::ui::DialogWidget(parentWidget, m_creatingModal);
    if (!(static_cast<DWORD>(cs.style) & WS_CHILD))
        widget->setWindowFlags(kez::ui::CaptionFlagsOfStyle(static_cast<DWORD>(cs.style), widget->windowFlags()));
    return widget;
}

BOOL CDialog::CreateDialogWindow(CWnd* pParentWnd, bool modal)
{
    if (m_hWnd) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m_nModalResult = -1;
    m_ended = false;
    m_creatingModal = modal;
    const BOOL created = CreateEx(m_dwExStyle, L"#32770", m_strCaption.empty() ? nullptr : m_strCaption.c_str(),
                                  m_dwStyle & ~WS_VISIBLE, m_rcInitial, pParentWnd, 0);
    // A window whose creation failed was destroyed, and a dialog that deletes itself when its
    // window goes is gone with it: nothing of the object may be touched then.
    if (!created)
        return FALSE;
    m_creatingModal = false;
    if (auto* widget = dynamic_cast<kez::ui::DialogWidget*>(GetWidget()))
        widget->Attach(m_hWnd);
    const QPoint placed = GetWidget() ? GetWidget()->pos() : QPoint();
    SendMessage(WM_INITDIALOG, 0, 0);
    if (m_hWnd) {
        // The template's labels in this platform's fonts; a resizable layout keeps the fitted sizes.
        auto* layout = dynamic_cast<CResizableLayout*>(this);
        for (CWnd* fitted : kez::ui::FitLabelsToText(*this))
            if (layout)
                layout->UpdateAnchor(fitted->GetSafeHwnd());
        kez::ui::FitWindowToTitle(*this);
    }
    // A dialog its own code did not move opens centred over its owner, else the main window.
    if (m_hWnd && GetWidget() && GetWidget()->isWindow() && GetWidget()->pos() == placed)
        CenterWindow(GetParent() ? nullptr : AfxGetMainWnd());
    // OnInitDialog may have ended or destroyed the dialog already.
    return m_hWnd ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    if (!kez::ui::IsUiThread()) {
        BOOL created = FALSE;
        if (!kez::ui::RunOnUiThread([&] { created = Create(nIDTemplate, pParentWnd); }))
            ::SetLastError(ERROR_INVALID_PARAMETER);
        return created;
    }
    m_nIDTemplate = nIDTemplate;
    if (pParentWnd)
        m_pDlgParent = pParentWnd;
    if (!CreateDialogWindow(m_pDlgParent, false))
        return FALSE;
    if ((m_dwStyle & WS_VISIBLE) && !m_ended)
        ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!kez::ui::IsUiThread()) {
        INT_PTR result = -1;
        kez::ui::RunOnUiThread([&] { result = DoModal(); });
        return result;
    }
    if (!CreateDialogWindow(m_pDlgParent, true)) {
        if (m_hWnd)
            DestroyWindow();
        return -1;
    }
    return RunModal();
}

INT_PTR CDialog::RunModal()
{
    if (!m_ended) {
        ShowWindow(SW_SHOW);
        QEventLoop loop;
        ModalIdle idle(m_hWnd);
        m_modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_modalLoop = nullptr;
    }
    const int result = m_nModalResult;
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    return result;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_ended = true;
    if (m_modalLoop)
        m_modalLoop->exit(0);
    else if (m_hWnd)
        ShowWindow(SW_HIDE);
}

LRESULT CDialog::HandleInitDialog(WPARAM wParam, LPARAM lParam)
{
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnClose()
{
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
}

void CDialog::OnDestroy()
{
    // A modal dialog destroyed from its own handlers still ends its loop.
    if (m_modalLoop)
        m_modalLoop->exit(0);
}

void CDialog::DoDataExchange(CDataExchange* pDX) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    if (!kez::ui::IsUiThread()) {
        BOOL done = FALSE;
        kez::ui::RunOnUiThread([&] { done = UpdateData(bSaveAndValidate); });
        return done;
    }
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}
