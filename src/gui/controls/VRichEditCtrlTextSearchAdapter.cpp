/*
 * Searches a rich edit and keeps the hits in m_results, a map ordered by start position, with
 * m_current holding the start of the current one. Search clears the old hits and their colours,
 * collects the new ones, paints them and puts the caret at the first. Stepping then only recolours
 * two hits and moves the caret.
 */
#include "gui/controls/VRichEditCtrlTextSearchAdapter.h"

#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/RichEditCtrl.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace {

// Null when the control has no widget or one that is no QTextEdit; the callers then leave out the
// painting.
QTextEdit* EditOf(CRichEditCtrl& ctrl)
{
    return qobject_cast<QTextEdit*>(ctrl.GetWidget());
}

// Repainting waits until the marks are all set, as with redrawing switched off.
class CNoRedraw
{
public:
    // The earlier state is kept so that the destructor does not switch updates on for a widget
    // that was already suspended.
    explicit CNoRedraw(QWidget* widget) : m_widget(widget), m_wasEnabled(widget && widget->updatesEnabled())
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(false);
    }
    ~CNoRedraw()
    {
        if (m_widget && m_wasEnabled) {
            m_widget->setUpdatesEnabled(true);
            m_widget->update();
        }
    }
    CNoRedraw(const CNoRedraw&) = delete;
    CNoRedraw& operator=(const CNoRedraw&) = delete;

private:
    QWidget* m_widget;
    bool m_wasEnabled;
};

} // namespace

void CVRichEditCtrlTextSearchAdapter::Mark(long start, long end, COLORREF background)
{
    QTextEdit* edit = EditOf(m_ctrl);
    if (!edit)
        return;
    QTextCursor cursor(edit->document());
    // characterCount includes the closing paragraph separator, so the last valid cursor position
    // is one less: "abc" counts 4 and gives 3.
    const int last = edit->document()->characterCount() - 1;
    cursor.setPosition(std::clamp<int>(static_cast<int>(start), 0, last));
    cursor.setPosition(std::clamp<int>(static_cast<int>(end), 0, last), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setBackground(ToQColor(background));
    cursor.mergeCharFormat(format);
}

void CVRichEditCtrlTextSearchAdapter::Reset()
{
    QTextEdit* edit = EditOf(m_ctrl);
    if (edit) {
        const int last = edit->document()->characterCount() - 1;
        // The ranges are needed to find the old marks, so the map may be cleared only after this
        // loop. Each range gets the fixed reset colours, not the ones it had before.
        for (const auto& [start, end] : m_results) {
            QTextCursor cursor(edit->document());
            cursor.setPosition(std::clamp<int>(static_cast<int>(start), 0, last));
            cursor.setPosition(std::clamp<int>(static_cast<int>(end), 0, last), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setBackground(ToQColor(kColorResetBack));
            format.setForeground(ToQColor(kColorResetText));
            cursor.mergeCharFormat(format);
        }
    }
    m_results.clear();
    m_current = -1;
}

void CVRichEditCtrlTextSearchAdapter::Search(const std::wstring& strText, bool bMatchCase, bool bWholeWord)
{
    QTextEdit* edit = EditOf(m_ctrl);
    const CNoRedraw noRedraw(edit);
    Reset();

    const DWORD flags = FR_DOWN | (bMatchCase ? FR_MATCHCASE : 0) | (bWholeWord ? FR_WHOLEWORD : 0);
    FINDTEXTEX find;
    find.lpstrText = strText.c_str();
    find.chrg.cpMin = 0;
    find.chrg.cpMax = -1;
    const long length = m_ctrl.GetTextLength();
    while (find.chrg.cpMin <= length && m_ctrl.FindText(flags, &find) >= 0) {
        m_results[find.chrgText.cpMin] = find.chrgText.cpMax;
        find.chrg.cpMin = find.chrgText.cpMax + 1;
    }

    bool first = true;
    for (const auto& [start, end] : m_results) {
        Mark(start, end, first ? kColorFirstCurrent : kColorResult);
        if (first)
            m_current = start;
        first = false;
    }
    // An empty selection moves the caret without selecting the hit; with no hit it goes to the
    // start of the text.
    const long caret = m_current >= 0 ? m_current : 0;
    m_ctrl.SetSel(caret, caret);
}

void CVRichEditCtrlTextSearchAdapter::DoSelectNextOrPreviousSearchResult(bool bNext)
{
    if (m_current < 0)
        return;
    auto it = m_results.find(m_current);
    if (it == m_results.end()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"The current search result is not among the results.", false);
        m_current = -1;
        return;
    }
    auto next = it;
    // Both directions wrap. With hits at 2, 9 and 15, the next after 15 is 2, and the previous of
    // 2 is reached by stepping back from the end to 15.
    if (bNext) {
        ++next;
        if (next == m_results.end())
            next = m_results.begin();
    } else {
        if (next == m_results.begin())
            next = m_results.end();
        --next;
    }
    // A single hit wraps onto itself and keeps the colour it has.
    if (next == it)
        return;
    const CNoRedraw noRedraw(EditOf(m_ctrl));
    Mark(it->first, it->second, kColorResult);
    Mark(next->first, next->second, kColorSteppedCurrent);
    m_current = next->first;
    m_ctrl.SetSel(m_current, m_current);
}
