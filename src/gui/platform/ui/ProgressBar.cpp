/*
 * Places a progress bar, with an optional label before it, inside one pane of a status bar.
 * Create, SetText and SetSize store their values and then go through Resize, which computes the
 * whole layout afresh from the pane's current rectangle.
 */
#include "gui/platform/ui/ProgressBar.h"

#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/platform/ui/UiThread.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

CProgressBar::~CProgressBar() = default;

BOOL CProgressBar::Create(LPCWSTR lpszText, CStatusBarCtrl* pStatusBar, int nPane, int nSize, int nMaxValue)
{
    // A second Create on a live bar is refused, as is a status bar without a window.
    if (pStatusBar == nullptr || pStatusBar->GetSafeHwnd() == nullptr || GetSafeHwnd() != nullptr)
        return FALSE;
    m_pStatusBar = pStatusBar;
    m_nPane = nPane;
    m_nSize = std::clamp(nSize, 1, 100);
    m_strText = lpszText ? lpszText : L"";
    // Created with no size; Resize at the end gives the real geometry.
    const RECT none{0, 0, 0, 0};
    if (!CWnd::Create(L"msctls_progress32", nullptr, WS_CHILD | WS_VISIBLE, none, pStatusBar, 1))
        return FALSE;
    SetRange32(0, nMaxValue);
    return Resize();
}

void CProgressBar::SetText(LPCWSTR lpszText)
{
    m_strText = lpszText ? lpszText : L"";
    Resize();
}

void CProgressBar::SetSize(int nSize)
{
    m_nSize = std::clamp(nSize, 1, 100);
    Resize();
}

BOOL CProgressBar::Resize()
{
    BOOL placed = FALSE;
    auto place = [&] {
        RECT pane{};
        if (m_pStatusBar == nullptr || !m_pStatusBar->GetRect(m_nPane, &pane) || GetWidget() == nullptr)
            return;
        QWidget* parent = GetWidget()->parentWidget();
        // The label is made when the first non-empty text is placed and is then kept; an empty
        // text hides it and gives its width back to the bar.
        if (!m_strText.empty() && m_pLabel == nullptr && parent != nullptr) {
            m_pLabel = new QLabel(parent);
            m_pLabel->setTextFormat(Qt::PlainText);
        }
        int textWidth = 0;
        if (m_pLabel != nullptr) {
            m_pLabel->setText(QString::fromStdWString(m_strText));
            textWidth = m_strText.empty() ? 0 : QFontMetrics(m_pLabel->font()).horizontalAdvance(m_pLabel->text()) + 4;
            m_pLabel->setGeometry(pane.left + 2, pane.top, textWidth, pane.bottom - pane.top);
            m_pLabel->setVisible(!m_strText.empty() && IsWindowVisible());
        }
        const int room = std::max(0, static_cast<int>(pane.right - pane.left) - textWidth - 2);
        // A pane 200 wide with a text width of 48 leaves room 150; at 50 percent the bar is 75
        // wide.
        const int width = room * m_nSize / 100;
        MoveWindow(static_cast<int>(pane.left) + textWidth + 1, static_cast<int>(pane.top) + 1, width,
                   std::max(0, static_cast<int>(pane.bottom - pane.top) - 2));
        placed = TRUE;
    };
    // place writes to a local by reference, so it must have run before Resize returns.
    if (kez::ui::IsUiThread())
        place();
    else
        kez::ui::RunOnUiThread(place);
    return placed;
}
