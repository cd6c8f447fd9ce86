/*
 * Runs a status bar whose parts are given by their right edges, with one label per part. m_edges
 * and m_texts hold the parts and their texts with equal lengths, and Relayout brings the labels in
 * line with them after a change or a resize. The public calls on parts and texts do their work
 * through OnUiThread, and WindowProc maps the SB_ messages onto those same calls. Parts and texts
 * can be set before the widget exists, as they are stored apart from it.
 */
#include "gui/platform/ui/StatusBarCtrl.h"

#include "gui/platform/ui/UiThread.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <functional>

namespace kez::ui {

// The bar's widget: one label per part, placed by the part edges whenever the bar is
// resized or the parts change.
class StatusBarWidget : public QWidget
{
public:
    explicit StatusBarWidget(QWidget* parent) : QWidget(parent) {}

    // The index is the part number; the labels are children of this widget.
    std::vector<QLabel*> labels;
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }
};

} // namespace kez::ui

// The widget may outlive this object, and its callback holds this, so a later resize must not
// reach it.
CStatusBarCtrl::~CStatusBarCtrl()
{
    if (m_bar)
        m_bar->onResize = nullptr;
}

// The callers' lambdas capture locals by reference, and the results are read right after this
// returns. So fn must have finished by then, on either path.
template <class F> void CStatusBarCtrl::OnUiThread(F&& fn) const
{
    if (kez::ui::IsUiThread())
        fn();
    else
        kez::ui::RunOnUiThread(fn);
}

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(GetDefaultClassName(), nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CStatusBarCtrl::CreateWidget(const CREATESTRUCT&, QWidget* parentWidget)
{
    auto* bar = new kez::ui::StatusBarWidget(parentWidget);
    m_bar = bar;
    bar->onResize = [this] { Relayout(); };
    // Makes the labels for parts set before the widget existed; a later resize places them anew.
    Relayout();
    return bar;
}

// A part runs from the previous part's edge to its own, and a negative edge means the right end of
// the client area. With a width of 300 and edges 100, 250 and -1, the last part is 250 to 300.
// Clamping keeps widths from going negative: at a width of 80 the second part is 80 to 80, thus
// empty. The index must be below the size of m_edges.
RECT CStatusBarCtrl::PartRect(std::size_t index) const
{
    RECT client{};
    GetClientRect(&client);
    const LONG left =
        index == 0 ? 0 : std::clamp<LONG>(m_edges[index - 1] < 0 ? client.right : m_edges[index - 1], 0, client.right);
    const LONG right = std::clamp<LONG>(m_edges[index] < 0 ? client.right : m_edges[index], left, client.right);
    return RECT{left, 0, right, client.bottom};
}

void CStatusBarCtrl::Relayout()
{
    if (!m_bar)
        return;
    std::vector<QLabel*>& labels = m_bar->labels;
    // Labels are dropped from the end, so those that stay keep their part numbers.
    while (labels.size() > m_edges.size()) {
        delete labels.back();
        labels.pop_back();
    }
    while (labels.size() < m_edges.size()) {
        auto* label = new QLabel(m_bar);
        label->setTextFormat(Qt::PlainText);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // A child made after its parent is on screen stays hidden until shown.
        label->show();
        labels.push_back(label);
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const RECT rect = PartRect(i);
        labels[i]->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        labels[i]->setText(QString::fromStdWString(m_texts[i]));
        // Puts the labels beneath other children of the bar, so a control placed over a part is
        // not covered.
        labels[i]->lower();
    }
}

BOOL CStatusBarCtrl::SetParts(int nParts, const int* pWidths)
{
    if (nParts < 1 || nParts > SB_MAXPARTS || pWidths == nullptr)
        return FALSE;
    OnUiThread([&] {
        m_edges.assign(pWidths, pWidths + nParts);
        // Must follow m_edges in length, as Relayout reads a text for each label. Parts that
        // remain keep their texts, and new ones start empty.
        m_texts.resize(static_cast<std::size_t>(nParts));
        Relayout();
    });
    return TRUE;
}

// Answers the full number of parts even when fewer are copied, so a null pParts serves to ask for
// the count.
int CStatusBarCtrl::GetParts(int nParts, int* pParts) const
{
    int count = 0;
    OnUiThread([&] {
        count = static_cast<int>(m_edges.size());
        if (pParts != nullptr)
            for (int i = 0; i < std::min(nParts, count); ++i)
                pParts[i] = m_edges[static_cast<std::size_t>(i)];
    });
    return count;
}

// A null text clears the part. FALSE means there is no such part, which includes a call before
// SetParts.
BOOL CStatusBarCtrl::SetText(LPCWSTR lpszText, int nPane, int)
{
    BOOL done = FALSE;
    OnUiThread([&] {
        if (nPane < 0 || static_cast<std::size_t>(nPane) >= m_texts.size())
            return;
        m_texts[static_cast<std::size_t>(nPane)] = lpszText ? lpszText : L"";
        Relayout();
        done = TRUE;
    });
    return done;
}

std::wstring CStatusBarCtrl::GetText(int nPane) const
{
    std::wstring text;
    OnUiThread([&] {
        if (nPane >= 0 && static_cast<std::size_t>(nPane) < m_texts.size())
            text = m_texts[static_cast<std::size_t>(nPane)];
    });
    return text;
}

BOOL CStatusBarCtrl::GetRect(int nPane, LPRECT lpRect) const
{
    BOOL done = FALSE;
    OnUiThread([&] {
        if (lpRect == nullptr || nPane < 0 || static_cast<std::size_t>(nPane) >= m_edges.size())
            return;
        *lpRect = PartRect(static_cast<std::size_t>(nPane));
        done = TRUE;
    });
    return done;
}

// The label's size hint includes its frame, so this is more than the bare text width; it is 0
// before the widget exists.
int CStatusBarCtrl::GetTextExtent(int nPane) const
{
    int width = 0;
    OnUiThread([&] {
        if (m_bar && nPane >= 0 && static_cast<std::size_t>(nPane) < m_bar->labels.size())
            width = m_bar->labels[static_cast<std::size_t>(nPane)]->sizeHint().width();
    });
    return width;
}

LRESULT CStatusBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case SB_SETPARTS:
        return SetParts(static_cast<int>(wParam), reinterpret_cast<const int*>(lParam));
    case SB_GETPARTS:
        return GetParts(static_cast<int>(wParam), reinterpret_cast<int*>(lParam));
    case SB_SETTEXTW:
        // The low byte is the part and the next one the drawing type: 0x0102 is part 2 with type
        // 1. SetText makes no use of the type.
        return SetText(reinterpret_cast<LPCWSTR>(lParam), static_cast<int>(wParam & 0xFF),
                       static_cast<int>((wParam >> 8) & 0xFF));
    case SB_GETTEXTLENGTHW:
        return static_cast<LRESULT>(GetText(static_cast<int>(wParam & 0xFF)).size());
    case SB_GETRECT:
        return GetRect(static_cast<int>(wParam), reinterpret_cast<LPRECT>(lParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
