#include "gui/platform/ui/ToolTipCtrl.h"

#include "base/platform/win/Messages.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {

// Answers the tool-tip requests of the tools' widgets for the control.
class ToolTipFilter : public QObject
{
public:
    explicit ToolTipFilter(CToolTipCtrl* owner) : m_owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::wstring text = m_owner->IsActive() ? m_owner->TextAt(widget, help->x(), help->y()) : std::wstring();
        if (text.empty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), m_owner->FormatTip(text), widget);
        return true;
    }

private:
    CToolTipCtrl* m_owner;
};

bool Contains(const RECT& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

} // namespace

CToolTipCtrl::CToolTipCtrl() : m_filter(std::make_unique<ToolTipFilter>(this)) {}

CToolTipCtrl::~CToolTipCtrl()
{
    for (const Tool& tool : m_tools) {
        if (tool.widget)
            tool.widget->removeEventFilter(m_filter.get());
    }
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CreateEx(0, L"tooltips_class32", nullptr, (dwStyle & ~WS_VISIBLE) | WS_POPUP, RECT{}, pParentWnd, 0);
}

CToolTipCtrl::Tool* CToolTipCtrl::Find(CWnd* pWnd, UINT_PTR nIDTool)
{
    const HWND hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    const auto it = std::find_if(m_tools.begin(), m_tools.end(),
                                 [&](const Tool& tool) { return tool.hwnd == hwnd && tool.id == nIDTool; });
    return it == m_tools.end() ? nullptr : &*it;
}

const CToolTipCtrl::Tool* CToolTipCtrl::Find(CWnd* pWnd, UINT_PTR nIDTool) const
{
    return const_cast<CToolTipCtrl*>(this)->Find(pWnd, nIDTool);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || !pWnd->GetWidget() || !::IsWindow(pWnd->GetSafeHwnd()) || !lpszText || Find(pWnd, nIDTool))
        return FALSE;
    Tool tool;
    tool.widget = pWnd->GetWidget();
    tool.hwnd = pWnd->GetSafeHwnd();
    tool.id = nIDTool;
    tool.hasRect = lpRectTool != nullptr;
    if (lpRectTool)
        tool.rect = *lpRectTool;
    tool.text = lpszText;
    const bool watched =
        std::any_of(m_tools.begin(), m_tools.end(), [&](const Tool& other) { return other.widget == tool.widget; });
    if (!watched)
        tool.widget->installEventFilter(m_filter.get());
    m_tools.push_back(std::move(tool));
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    Tool* tool = Find(pWnd, nIDTool);
    if (!tool)
        return;
    const QPointer<QWidget> widget = tool->widget;
    m_tools.erase(m_tools.begin() + (tool - m_tools.data()));
    const bool stillWatched =
        std::any_of(m_tools.begin(), m_tools.end(), [&](const Tool& other) { return other.widget == widget; });
    if (widget && !stillWatched)
        widget->removeEventFilter(m_filter.get());
}

void CToolTipCtrl::UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    if (Tool* tool = Find(pWnd, nIDTool); tool && lpszText)
        tool->text = lpszText;
}

void CToolTipCtrl::GetText(std::wstring& text, CWnd* pWnd, UINT_PTR nIDTool) const
{
    const Tool* tool = Find(pWnd, nIDTool);
    text = tool ? tool->text : std::wstring();
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(m_tools.size());
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    m_active = bActivate != FALSE;
    if (!m_active)
        QToolTip::hideText();
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    const int previous = m_maxTipWidth;
    m_maxTipWidth = iWidth;
    return previous;
}

BOOL CToolTipCtrl::SetTitle(UINT uIcon, LPCWSTR lpstrTitle)
{
    m_title = lpstrTitle ? lpstrTitle : L"";
    m_titleIcon = uIcon;
    return TRUE;
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime)
{
    m_delays[dwDuration] = iTime;
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const
{
    const auto it = m_delays.find(dwDuration);
    return it == m_delays.end() ? -1 : it->second;
}

QString CToolTipCtrl::FormatTip(const std::wstring& text) const
{
    const QString body = QString::fromStdWString(text);
    if (m_title.empty())
        return body;
    // Rich text for the bold title, so the tool's text is escaped to show as it stands.
    return QStringLiteral("<b>%1</b><br/>%2")
        .arg(QString::fromStdWString(m_title).toHtmlEscaped(), body.toHtmlEscaped().replace('\n', "<br/>"));
}

std::wstring CToolTipCtrl::TextAt(QWidget* widget, int x, int y) const
{
    // Tools with a rectangle are more specific than a tool that is the whole window.
    const Tool* whole = nullptr;
    for (const Tool& tool : m_tools) {
        if (tool.widget != widget || !::IsWindow(tool.hwnd))
            continue;
        if (!tool.hasRect) {
            if (!whole)
                whole = &tool;
        } else if (Contains(tool.rect, x, y)) {
            return tool.text;
        }
    }
    return whole ? whole->text : std::wstring();
}
