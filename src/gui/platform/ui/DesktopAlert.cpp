#include "gui/platform/ui/DesktopAlert.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/MenuDefs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMargin = 8;
constexpr int kWidth = 300;

QString ToQString(const std::wstring& text)
{
    return QString::fromWCharArray(text.c_str(), static_cast<qsizetype>(text.size()));
}

} // namespace

CMFCDesktopAlertWnd::CMFCDesktopAlertWnd() = default;

CMFCDesktopAlertWnd::~CMFCDesktopAlertWnd()
{
    // The widget goes later; its timer and buttons must not reach this object then.
    *m_alive = false;
    if (m_autoClose)
        m_autoClose->stop();
}

void CMFCDesktopAlertWnd::SetAnimationSpeed(UINT nSpeed)
{
    m_nAnimationSpeed = std::clamp<UINT>(nSpeed, 10, 5000);
}

void CMFCDesktopAlertWnd::SetTransparency(BYTE nTransparency)
{
    m_nTransparency = nTransparency;
    if (QWidget* widget = GetWidget(); widget && !m_fade)
        widget->setWindowOpacity(m_nTransparency / 255.0);
}

void CMFCDesktopAlertWnd::SetAutoCloseTime(int nTime)
{
    m_nAutoCloseTime = std::max(nTime, 0);
    if (m_hWnd)
        StartAutoClose();
}

QWidget* CMFCDesktopAlertWnd::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* widget = new QWidget(parentWidget, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setObjectName(QStringLiteral("DesktopAlert"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* icon = new QLabel(widget);
    icon->setObjectName(QStringLiteral("AlertIcon"));
    const QIcon qicon = kez::ui::IconFromHandle(m_info.m_hIcon);
    if (!qicon.isNull())
        icon->setPixmap(qicon.pixmap(32, 32));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* text = new QLabel(ToQString(m_info.m_strText), widget);
    text->setObjectName(QStringLiteral("AlertText"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    texts->addWidget(text);
    if (!m_info.m_strURL.empty()) {
        auto* link = new QToolButton(widget);
        link->setObjectName(QStringLiteral("AlertLink"));
        link->setAutoRaise(true);
        link->setText(ToQString(m_info.m_strURL));
        link->setCursor(Qt::PointingHandCursor);
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        QObject::connect(link, &QToolButton::clicked, widget, [this, alive = m_alive] {
            if (*alive)
                ClickLink();
        });
        texts->addWidget(link, 0, Qt::AlignLeft);
    }
    layout->addLayout(texts, 1);
    auto* close = new QToolButton(widget);
    close->setObjectName(QStringLiteral("AlertClose"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("\u00D7"));
    QObject::connect(close, &QToolButton::clicked, widget, [this, alive = m_alive] {
        if (*alive)
            CloseAlert();
    });
    layout->addWidget(close, 0, Qt::AlignTop);
    widget->setFixedWidth(kWidth);
    widget->adjustSize();
    return widget;
}

BOOL CMFCDesktopAlertWnd::Create(CWnd* pWndOwner, CMFCDesktopAlertWndInfo& params, HMENU hMenu, CPoint ptPos)
{
    if (m_hWnd)
        return FALSE;
    m_info = params;
    m_hWndOwner = pWndOwner ? pWndOwner->m_hWnd : nullptr;
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED, nullptr, nullptr, WS_POPUP, CRect(0, 0, 0, 0),
                  pWndOwner, 0))
        return FALSE;
    QWidget* widget = GetWidget();
    widget->adjustSize();
    const QSize size = widget->size();
    QPoint where(ptPos.x, ptPos.y);
    if (ptPos.x == -1 && ptPos.y == -1) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        where = QPoint(area.right() + 1 - size.width() - kMargin, area.bottom() + 1 - size.height() - kMargin);
    }
    widget->move(where);
    m_ptLastPos = CPoint(where.x(), where.y());
    const qreal target = m_nTransparency / 255.0;
    if (m_nAnimationType == FADE) {
        widget->setWindowOpacity(0.0);
        auto* fade = new QPropertyAnimation(widget, "windowOpacity", widget);
        fade->setDuration(static_cast<int>(m_nAnimationSpeed));
        fade->setStartValue(0.0);
        fade->setEndValue(target);
        m_fade = fade;
        widget->show();
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        widget->setWindowOpacity(target);
        widget->show();
    }
    StartAutoClose();
    return TRUE;
}

void CMFCDesktopAlertWnd::StartAutoClose()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    if (m_autoClose)
        m_autoClose->stop();
    if (m_nAutoCloseTime <= 0)
        return;
    if (!m_autoClose) {
        auto* timer = new QTimer(widget);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, widget, [this, alive = m_alive] {
            if (*alive)
                CloseAlert();
        });
        m_autoClose = timer;
    }
    m_autoClose->start(m_nAutoCloseTime);
}

void CMFCDesktopAlertWnd::CloseAlert()
{
    QWidget* widget = GetWidget();
    if (!widget || m_closing)
        return;
    m_closing = true;
    if (m_autoClose)
        m_autoClose->stop();
    if (m_nAnimationType != FADE) {
        DestroyWindow();
        return;
    }
    if (m_fade)
        m_fade->stop();
    auto* fade = new QPropertyAnimation(widget, "windowOpacity", widget);
    fade->setDuration(static_cast<int>(m_nAnimationSpeed));
    fade->setStartValue(widget->windowOpacity());
    fade->setEndValue(0.0);
    const HWND self = m_hWnd;
    // The window may be destroyed meanwhile; the handle tells.
    QObject::connect(fade, &QPropertyAnimation::finished, widget, [self] { ::DestroyWindow(self); });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CMFCDesktopAlertWnd::ClickLink()
{
    if (!m_hWnd)
        return;
    const UINT command = m_info.m_nURLCmdID;
    const HWND owner = m_hWndOwner;
    if (OnClickLinkButton(command))
        return;
    if (owner && command)
        ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}
