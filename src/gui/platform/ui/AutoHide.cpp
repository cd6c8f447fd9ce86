#include "gui/platform/ui/AutoHide.h"

#include "gui/platform/ui/DockablePane.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// When the bar moves or changes size with its frame, the pane slid out from it follows.
class BarGeometryWatcher : public QObject
{
public:
    BarGeometryWatcher(CMFCAutoHideBar* bar, QObject* parent) : QObject(parent), m_bar(bar) {}
    void Detach() { m_bar = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_bar && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            m_bar->FollowBarGeometry();
        return QObject::eventFilter(watched, event);
    }

private:
    CMFCAutoHideBar* m_bar;
};

} // namespace

IMPLEMENT_DYNAMIC(CMFCAutoHideButton, "CMFCAutoHideButton", CObject)
IMPLEMENT_SERIAL(CMFCAutoHideBar, "CMFCAutoHideBar", CPane, 1)

const CRuntimeClass* CMFCAutoHideBar::m_pAutoHideBarRTC = nullptr;

// CMFCAutoHideButton

CMFCAutoHideButton::CMFCAutoHideButton() = default;

CMFCAutoHideButton::~CMFCAutoHideButton()
{
    if (m_button) {
        m_button->disconnect();
        m_button->hide();
        m_button->deleteLater();
    }
}

BOOL CMFCAutoHideButton::Create(CMFCAutoHideBar* pParentBar, CDockablePane* pAutoHideWnd, DWORD dwAlignment)
{
    auto* bar = pParentBar ? qobject_cast<QToolBar*>(pParentBar->GetDockingWidget()) : nullptr;
    if (!bar || !pAutoHideWnd)
        return FALSE;
    m_pParentBar = pParentBar;
    m_pAutoHideWindow = pAutoHideWnd;
    m_dwAlignment = dwAlignment;
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("AutoHideButton-%1").arg(pAutoHideWnd->GetDlgCtrlID()));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (QDockWidget* dock = pAutoHideWnd->GetDockWidget())
        button->setIcon(dock->windowIcon());
    QObject::connect(button, &QToolButton::clicked, button, [this] { ShowAttachedWindow(!IsActive()); });
    bar->addWidget(button);
    m_button = button;
    UpdateText();
    return TRUE;
}

void CMFCAutoHideButton::UpdateText()
{
    if (!m_button || !m_pAutoHideWindow)
        return;
    std::wstring text;
    m_pAutoHideWindow->GetWindowText(text);
    m_button->setText(QString::fromStdWString(text));
}

void CMFCAutoHideButton::ShowAttachedWindow(BOOL bShow)
{
    if (m_pAutoHideWindow)
        m_pAutoHideWindow->Slide(bShow, TRUE);
}

BOOL CMFCAutoHideButton::IsVisible() const
{
    if (!m_button || !m_pParentBar || !m_pParentBar->GetDockingWidget())
        return FALSE;
    QAction* action = ActionOf();
    return action && action->isVisible() && !m_pParentBar->GetDockingWidget()->isHidden() ? TRUE : FALSE;
}

BOOL CMFCAutoHideButton::IsActive() const
{
    return m_pAutoHideWindow && m_pAutoHideWindow->IsSlidOut() ? TRUE : FALSE;
}

QAction* CMFCAutoHideButton::ActionOf() const
{
    auto* bar = m_pParentBar ? qobject_cast<QToolBar*>(m_pParentBar->GetDockingWidget()) : nullptr;
    if (!bar || !m_button)
        return nullptr;
    for (QAction* action : bar->actions()) {
        if (bar->widgetForAction(action) == m_button)
            return action;
    }
    return nullptr;
}

void CMFCAutoHideButton::ShowButton(BOOL bShow)
{
    if (QAction* action = ActionOf())
        action->setVisible(bShow != FALSE);
    if (m_pParentBar)
        m_pParentBar->UpdateBarVisibility();
}

CRect CMFCAutoHideButton::GetRect() const
{
    if (!m_button)
        return CRect();
    const QPoint origin = m_button->mapToGlobal(QPoint(0, 0));
    return CRect(origin.x(), origin.y(), origin.x() + m_button->width(), origin.y() + m_button->height());
}

// CMFCAutoHideBar

CMFCAutoHideBar::CMFCAutoHideBar() = default;

CMFCAutoHideBar::~CMFCAutoHideBar()
{
    if (auto* watcher = static_cast<BarGeometryWatcher*>(m_watcher.data())) {
        watcher->Detach();
        delete watcher;
    }
    for (CMFCAutoHideButton* button : m_buttons)
        delete button;
    m_buttons.clear();
}

BOOL CMFCAutoHideBar::CreateBar(CWnd* pParentFrame, DWORD dwAlignment, UINT nID)
{
    m_dwAlignment = dwAlignment & CBRS_ALIGN_ANY;
    return CBasePane::CreateEx(0, nullptr, L"", WS_CHILD | m_dwAlignment, CRect(0, 0, 0, 0), pParentFrame, nID);
}

QWidget* CMFCAutoHideBar::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* bar = new QToolBar(parentWidget);
    bar->setObjectName(QStringLiteral("AutoHideBar-%1").arg(static_cast<qulonglong>(cs.hMenu)));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setOrientation((m_dwAlignment & CBRS_ORIENT_VERT) ? Qt::Vertical : Qt::Horizontal);
    bar->toggleViewAction()->setVisible(false);
    bar->hide();
    auto* watcher = new BarGeometryWatcher(this, bar);
    bar->installEventFilter(watcher);
    m_watcher = watcher;
    return bar;
}

CMFCAutoHideButton* CMFCAutoHideBar::AddAutoHideWindow(CDockablePane* pAutoHideWnd, DWORD dwAlignment)
{
    if (CMFCAutoHideButton* existing = FindButton(pAutoHideWnd))
        return existing;
    auto* button = new CMFCAutoHideButton;
    if (!button->Create(this, pAutoHideWnd, dwAlignment)) {
        delete button;
        return nullptr;
    }
    m_buttons.push_back(button);
    UpdateBarVisibility();
    return button;
}

BOOL CMFCAutoHideBar::RemoveAutoHideWindow(CDockablePane* pAutoHideWnd)
{
    auto it = std::find_if(m_buttons.begin(), m_buttons.end(), [pAutoHideWnd](CMFCAutoHideButton* button) {
        return button->GetAutoHideWindow() == pAutoHideWnd;
    });
    if (it == m_buttons.end())
        return FALSE;
    CMFCAutoHideButton* button = *it;
    m_buttons.erase(it);
    if (m_pActivePane == pAutoHideWnd)
        m_pActivePane = nullptr;
    delete button;
    UpdateBarVisibility();
    return TRUE;
}

CMFCAutoHideButton* CMFCAutoHideBar::FindButton(const CDockablePane* pAutoHideWnd) const
{
    for (CMFCAutoHideButton* button : m_buttons) {
        if (button->GetAutoHideWindow() == pAutoHideWnd)
            return button;
    }
    return nullptr;
}

int CMFCAutoHideBar::GetVisibleCount() const
{
    return static_cast<int>(std::count_if(m_buttons.begin(), m_buttons.end(), [](CMFCAutoHideButton* button) {
        QAction* action = button->ActionOf();
        return action && action->isVisible();
    }));
}

void CMFCAutoHideBar::UpdateBarVisibility()
{
    if (QWidget* bar = GetDockingWidget())
        bar->setVisible(GetVisibleCount() > 0);
}

void CMFCAutoHideBar::FollowBarGeometry()
{
    if (m_pActivePane && m_pActivePane->IsSlidOut() && !m_pActivePane->IsSliding())
        m_pActivePane->PlaceSlidePanel(true);
}

CDockablePane* CMFCAutoHideBar::GetActivePane() const
{
    return m_pActivePane;
}

CRect CMFCAutoHideBar::GetBarRectInFrame() const
{
    QWidget* bar = GetDockingWidget();
    QWidget* frame = bar ? bar->parentWidget() : nullptr;
    if (!bar || !frame)
        return CRect();
    const QPoint origin = bar->mapTo(frame, QPoint(0, 0));
    return CRect(origin.x(), origin.y(), origin.x() + bar->width(), origin.y() + bar->height());
}
