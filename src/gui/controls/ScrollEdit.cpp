#include "gui/controls/ScrollEdit.h"

#include "gui/controls/SharedControlsGlobals.h"
#include "gui/platform/ui/Gdi.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

BOOL CScrollEdit::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= static_cast<LONG>(kAddedStyle);
    return CEdit::PreCreateWindow(cs);
}

void CScrollEdit::SetText(const std::wstring& text)
{
    SetWindowText(text.c_str());
    CheckScrollBars(text);
}

const QFont* CScrollEdit::GetMeasureFont() const
{
    if (const CFont* font = GetFont())
        return &font->ToQFont();
    // Without a font of its own the edit draws with the widget's, so that one measures.
    const QWidget* widget = GetWidget();
    return widget ? &widget->font() : nullptr;
}

void CScrollEdit::ShowBar(bool horizontal, bool show)
{
    QPlainTextEdit* plain = PlainTextEdit();
    if (!plain)
        return;
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontal)
        plain->setHorizontalScrollBarPolicy(policy);
    else
        plain->setVerticalScrollBarPolicy(policy);
}

void CScrollEdit::CheckScrollBars(const std::wstring& text)
{
    QPlainTextEdit* plain = PlainTextEdit();
    if (!plain)
        return;
    const QSize client = plain->viewport()->size();
    bool horzNeeded = false;
    long long textHeight = 0;
    if (const QFont* font = GetMeasureFont()) {
        const QFontMetrics metrics(*font);
        // The height of a text of one space.
        const int lineHeight = metrics.height();
        long long lines = 1;
        int widest = 0;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find(L'\n', start);
            if (!horzNeeded) {
                std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
                if (!line.empty() && line.back() == L'\r')
                    line.pop_back();
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdWString(line)));
                horzNeeded = widest >= client.width();
            }
            if (end == std::wstring::npos)
                break;
            ++lines;
            start = end + 1;
        }
        textHeight = static_cast<long long>(lineHeight) * lines;
    }
    if (horzNeeded != m_bHorzShown) {
        ShowBar(true, horzNeeded);
        m_bHorzShown = horzNeeded;
    }
    if (horzNeeded)
        textHeight += plain->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, plain);
    const bool vertNeeded = textHeight >= client.height();
    if (vertNeeded != m_bVertShown) {
        ShowBar(false, vertNeeded);
        m_bVertShown = vertNeeded;
    }
}

LRESULT CScrollEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR) {
        PostMessage(g_uiMessageCheckText);
    } else if (message == g_uiMessageCheckText && g_uiMessageCheckText != 0) {
        std::wstring text;
        GetWindowText(text);
        CheckScrollBars(text);
        return 0;
    } else if (message == WM_CREATE) {
        // Made with both bars.
        ShowBar(true, true);
        ShowBar(false, true);
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
