/*
 * Drives the search adapter against a live rich edit control and reads the outcome from two sides:
 * the adapter's own result map and current position, and the colours and caret found in the
 * control. A search fills the map, paints the matches and puts the caret on the first one;
 * stepping then moves the current match through that map. Colours are read from the QTextDocument
 * beneath the control, so the tests see what was really applied. The window has to exist before an
 * adapter is built on it, which the fixture takes care of.
 */
#include "gui/controls/VRichEditCtrlTextSearchAdapter.h"

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/RichEditCtrl.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Adapter = CVRichEditCtrlTextSearchAdapter;

class VRichEditCtrlTextSearchAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a control
        // without a window.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, 0, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(rich.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 300, 200}, &parent, 9));
    }

    // The background of the character at the position, as COLORREF; -1 for none set.
    long BackgroundAt(long pos) const
    {
        auto* edit = qobject_cast<QTextEdit*>(rich.GetWidget());
        QTextCursor cursor(edit->document());
        // QTextCursor::charFormat describes the character before the cursor, hence the step to pos
        // + 1: for position 4 the cursor goes to 5 and reads character 4.
        cursor.setPosition(static_cast<int>(pos + 1));
        const QBrush brush = cursor.charFormat().background();
        if (brush.style() == Qt::NoBrush)
            return -1;
        const QColor c = brush.color();
        // COLORREF keeps red in the lowest byte and blue in the third, the reverse of Qt's own
        // packing, so the value is put together by hand.
        return static_cast<long>(c.red() | (c.green() << 8) | (c.blue() << 16));
    }
    long Caret() const
    {
        long start = 0;
        long end = 0;
        rich.GetSel(start, end);
        return start;
    }

    CWnd parent;
    CRichEditCtrl rich;
};

TEST_F(VRichEditCtrlTextSearchAdapterTest, FindsEveryOccurrenceWithTheFlagsAsked)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* what;
        bool matchCase;
        bool wholeWord;
        std::map<long, long> results;
    };
    // Each result maps a start to the position just after the match: "alpha" at 11 gives {11, 16}.
    const std::vector<Case> cases = {
        {L"Alpha beta alpha ALPHA", L"alpha", false, false, {{0, 5}, {11, 16}, {17, 22}}},
        {L"Alpha beta alpha ALPHA", L"alpha", true, false, {{11, 16}}},
        {L"cat concat cat\ncats", L"cat", false, true, {{0, 3}, {11, 14}}},
        {L"cat concat cat\ncats", L"cat", false, false, {{0, 3}, {7, 10}, {11, 14}, {15, 18}}},
        // The next search starts one past the end of a match.
        {L"abab", L"ab", false, false, {{0, 2}}},
        {L"aaaa", L"a", false, false, {{0, 1}, {2, 3}}},
        {L"nothing here", L"xyz", false, false, {}},
        {L"text", L"", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.text) + L" / " + c.what);
        rich.SetWindowText(c.text);
        // The caret starts away from 0, so the expected 0 after a search without results shows
        // that the search moved it.
        rich.SetSel(3, 3);
        Adapter adapter(rich);
        adapter.Search(c.what, c.matchCase, c.wholeWord);
        EXPECT_EQ(adapter.GetResults(), c.results);
        // The map is ordered by start, so its first entry is the match nearest the beginning of
        // the text.
        const long expectedCurrent = c.results.empty() ? -1 : c.results.begin()->first;
        EXPECT_EQ(adapter.GetCurrent(), expectedCurrent);
        EXPECT_EQ(Caret(), c.results.empty() ? 0 : expectedCurrent);
    }
}

TEST_F(VRichEditCtrlTextSearchAdapterTest, MarksAndStepsWithWrapAround)
{
    rich.SetWindowText(L"one x two x three x");
    Adapter adapter(rich);
    adapter.Search(L"x", true, true);
    ASSERT_EQ(adapter.GetResults().size(), 3u);
    EXPECT_EQ(BackgroundAt(4), static_cast<long>(Adapter::kColorFirstCurrent));
    EXPECT_EQ(BackgroundAt(10), static_cast<long>(Adapter::kColorResult));
    EXPECT_EQ(BackgroundAt(18), static_cast<long>(Adapter::kColorResult));
    EXPECT_EQ(BackgroundAt(0), -1);

    struct Step
    {
        bool next;
        long current;
    };
    // The matches start at 4, 10 and 18. Stepping forward from 18 wraps to 4, and stepping back
    // from 4 wraps to 18.
    const std::vector<Step> steps = {{true, 10}, {true, 18}, {true, 4}, {false, 18}, {false, 10}};
    for (const Step& s : steps) {
        adapter.DoSelectNextOrPreviousSearchResult(s.next);
        EXPECT_EQ(adapter.GetCurrent(), s.current);
        EXPECT_EQ(Caret(), s.current);
        for (const auto& [start, end] : adapter.GetResults())
            EXPECT_EQ(BackgroundAt(start),
                      static_cast<long>(start == s.current ? Adapter::kColorSteppedCurrent : Adapter::kColorResult));
    }
}

TEST_F(VRichEditCtrlTextSearchAdapterTest, OneOrNoResultDoesNotMove)
{
    rich.SetWindowText(L"only once");
    Adapter adapter(rich);
    // Stepping before any search finds an empty result map and leaves the current position at -1.
    adapter.DoSelectNextOrPreviousSearchResult(true);
    EXPECT_EQ(adapter.GetCurrent(), -1);
    adapter.Search(L"once", false, false);
    for (bool next : {true, false}) {
        adapter.DoSelectNextOrPreviousSearchResult(next);
        EXPECT_EQ(adapter.GetCurrent(), 5);
        // The colour is still that of a first match, not of a stepped one, so a step with a single
        // result repaints nothing.
        EXPECT_EQ(BackgroundAt(5), static_cast<long>(Adapter::kColorFirstCurrent));
    }
}

TEST_F(VRichEditCtrlTextSearchAdapterTest, NewSearchRestoresEarlierResults)
{
    rich.SetWindowText(L"red green red");
    Adapter adapter(rich);
    adapter.Search(L"red", false, false);
    adapter.Search(L"green", false, false);
    // Restoring writes an explicit background colour, so these characters do not go back to the -1
    // of untouched text.
    EXPECT_EQ(BackgroundAt(0), static_cast<long>(Adapter::kColorResetBack));
    EXPECT_EQ(BackgroundAt(10), static_cast<long>(Adapter::kColorResetBack));
    EXPECT_EQ(BackgroundAt(4), static_cast<long>(Adapter::kColorFirstCurrent));
    auto* edit = qobject_cast<QTextEdit*>(rich.GetWidget());
    QTextCursor cursor(edit->document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 0));
    // A search without results still has to undo the marks of the one before it, here "green" at
    // 4.
    adapter.Search(L"absent", false, false);
    EXPECT_EQ(adapter.GetCurrent(), -1);
    EXPECT_EQ(BackgroundAt(4), static_cast<long>(Adapter::kColorResetBack));
    EXPECT_EQ(Caret(), 0);
}

} // namespace
