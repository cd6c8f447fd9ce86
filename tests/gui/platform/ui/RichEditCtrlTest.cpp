/*
 * Checks the text, selection, search, style and notification behaviour of a rich edit control
 * against tables of cases. The fixture makes a control without the multi-line style, yet texts
 * with breaks are loaded into it and must come back unchanged. Selection and search share one
 * numbering, in which a break counts as one position and -1 stands for an open end. The style and
 * event mask tests make their own windows, because they depend on creation flags or on a parent
 * that records changes.
 */
#include "gui/platform/ui/RichEditCtrl.h"

#include <QTextEdit>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RichEditCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, 0, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(rich.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 300, 200}, &parent, 9));
    }
    std::wstring Text() const
    {
        std::wstring text;
        rich.GetWindowText(text);
        return text;
    }

    CWnd parent;
    CRichEditCtrl rich;
};

TEST_F(RichEditCtrlTest, LengthCountsOnePositionPerParagraphBreak)
{
    struct Case
    {
        const wchar_t* text;
        long length;
    };
    // "a\n\nb\n" has two letters and three breaks, hence 5; a trailing break counts too.
    const std::vector<Case> cases = {{L"", 0}, {L"abc", 3}, {L"ab\ncd", 5}, {L"a\n\nb\n", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rich.SetWindowText(c.text);
        EXPECT_EQ(rich.GetTextLength(), c.length);
        EXPECT_EQ(Text(), c.text);
    }
}

TEST_F(RichEditCtrlTest, SelectionAndReplace)
{
    struct Case
    {
        long start, end;
        long wantStart, wantEnd;
        const wchar_t* replacement;
        const wchar_t* wantText;
    };
    // "one\ntwo" is seven positions long, so an end of -1 or 50 becomes 7. Replacing 3 to 4
    // overwrites the break itself and joins the paragraphs, and an empty replacement deletes the
    // selection.
    const std::vector<Case> cases = {
        {0, 3, 0, 3, L"ONE", L"ONE\ntwo"}, {4, -1, 4, 7, L"2", L"one\n2"}, {0, -1, 0, 7, L"all", L"all"},
        {3, 4, 3, 4, L" ", L"one two"},    {2, 50, 2, 7, L"", L"on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantText);
        rich.SetWindowText(L"one\ntwo");
        rich.SetSel(c.start, c.end);
        // The range is read before ReplaceSel, which changes the text it refers to.
        CHARRANGE range;
        rich.GetSel(range);
        EXPECT_EQ(range.cpMin, c.wantStart);
        EXPECT_EQ(range.cpMax, c.wantEnd);
        rich.ReplaceSel(c.replacement);
        EXPECT_EQ(Text(), c.wantText);
    }
}

TEST_F(RichEditCtrlTest, FindTextBothDirectionsWithCaseAndWholeWord)
{
    // Positions:     0    5    10   15   20   25
    rich.SetWindowText(L"Find the find\nfinder; FIND find_x find");
    struct Case
    {
        const char* name;
        DWORD flags;
        LONG cpMin, cpMax;
        const wchar_t* what;
        long want;
    };
    // The search starts at cpMin; FR_DOWN runs it towards the end, its absence towards the start,
    // and cpMax bounds the far side. A match must fit in completely: "find" at 9 ends at 13, so it
    // is found with a limit of 13 but not of 12, and backward from 13 but not from 8. The
    // underscore counts as a word character, so a whole-word search passes over "find_x" at 27 as
    // well as "finder" at 14.
    const std::vector<Case> cases = {
        {"forward any case", FR_DOWN, 0, -1, L"find", 0},
        {"forward from past first", FR_DOWN, 1, -1, L"find", 9},
        {"forward match case", FR_DOWN | FR_MATCHCASE, 1, -1, L"FIND", 22},
        {"forward whole word skips finder", FR_DOWN | FR_WHOLEWORD, 10, -1, L"find", 22},
        {"forward whole word case", FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE, 10, -1, L"find", 34},
        {"forward word char underscore", FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE, 23, -1, L"find", 34},
        {"forward limited by cpMax", FR_DOWN, 1, 12, L"find", -1},
        {"forward ending at cpMax", FR_DOWN, 1, 13, L"find", 9},
        {"backward any case", 0, 38, -1, L"find", 34},
        {"backward match case", FR_MATCHCASE, 38, -1, L"FIND", 22},
        {"backward whole word", FR_WHOLEWORD, 33, -1, L"find", 22},
        {"backward match ends at cpMin", FR_MATCHCASE, 13, -1, L"find", 9},
        {"backward stops at cpMax", 0, 13, 1, L"find", 9},
        {"backward not before cpMax", 0, 8, 1, L"find", -1},
        {"across paragraph break", FR_DOWN, 0, -1, L"find\nfinder", 9},
        {"missing", FR_DOWN, 0, -1, L"absent", -1},
        {"empty", FR_DOWN, 0, -1, L"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FINDTEXTEX find;
        find.chrg = {c.cpMin, c.cpMax};
        find.lpstrText = c.what;
        EXPECT_EQ(rich.FindText(c.flags, &find), c.want);
        if (c.want >= 0) {
            // A hit also reports its own range, start plus length; a miss sets the start to -1.
            EXPECT_EQ(find.chrgText.cpMin, c.want);
            EXPECT_EQ(find.chrgText.cpMax, c.want + static_cast<LONG>(std::wstring(c.what).size()));
        } else {
            EXPECT_EQ(find.chrgText.cpMin, -1);
        }
        // The message runs on the same structure, so it gives the same result only if the first
        // search left the requested range in chrg alone.
        EXPECT_EQ(rich.SendMessage(EM_FINDTEXTEXW, c.flags, reinterpret_cast<LPARAM>(&find)), c.want);
    }
    EXPECT_EQ(rich.FindText(FR_DOWN, nullptr), -1);
}

} // namespace

namespace {

TEST(RichEditCtrlStyleTest, OneLineUnlessMultiLineAndScrollBarsAsTheStyleAsks)
{
    struct Case
    {
        const char* name;
        DWORD style;
        QTextEdit::LineWrapMode wrap;
        Qt::ScrollBarPolicy vertical;
        Qt::ScrollBarPolicy horizontal;
    };
    // Without ES_MULTILINE the text does not wrap and shows no bars, even if the style asks for
    // them. With it, a bar appears as needed only for the axis whose style bit is set, and
    // ES_AUTOHSCROLL turns wrapping off.
    const std::vector<Case> cases = {
        {"single line", ES_READONLY, QTextEdit::NoWrap, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff},
        {"single line asking for bars", WS_VSCROLL | WS_HSCROLL, QTextEdit::NoWrap, Qt::ScrollBarAlwaysOff,
         Qt::ScrollBarAlwaysOff},
        {"multi-line wrapping", ES_MULTILINE | WS_VSCROLL, QTextEdit::WidgetWidth, Qt::ScrollBarAsNeeded,
         Qt::ScrollBarAlwaysOff},
        {"multi-line scrolling sideways", ES_MULTILINE | ES_AUTOHSCROLL | WS_HSCROLL, QTextEdit::NoWrap,
         Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded},
    };
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, 0, RECT{0, 0, 300, 200}, nullptr, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Style is given at creation, so each row makes a new control, which ends before the next
        // one is made.
        CRichEditCtrl rich;
        ASSERT_TRUE(rich.Create(nullptr, nullptr, WS_VISIBLE | c.style, RECT{0, 0, 300, 40}, &parent, 9));
        auto* edit = qobject_cast<QTextEdit*>(rich.GetWidget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->lineWrapMode(), c.wrap);
        EXPECT_EQ(edit->verticalScrollBarPolicy(), c.vertical);
        EXPECT_EQ(edit->horizontalScrollBarPolicy(), c.horizontal);
    }
}

// A parent that records the change notifications of its children.
class ChangeRecordingParent : public CWnd
{
public:
    // Control ids in order of arrival, one entry per change notification.
    std::vector<UINT> changes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The high word carries the notification code, the low word the id of the control that
        // sent it.
        if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
            changes.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(RichEditCtrlEventMask, ChangesReachTheParentOnlyWithTheChangeBit)
{
    ChangeRecordingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, 0, RECT{0, 0, 300, 200}, nullptr, 0));
    CRichEditCtrl rich;
    ASSERT_TRUE(rich.Create(nullptr, L"made", WS_VISIBLE, RECT{0, 0, 300, 200}, &parent, 17));
    // Neither the text given at creation nor a later SetWindowText is reported while the mask is
    // ENM_NONE, the state a new control starts in.
    EXPECT_TRUE(parent.changes.empty());

    rich.SetWindowText(L"quiet");
    EXPECT_TRUE(parent.changes.empty());

    // Setting the mask returns the previous one.
    EXPECT_EQ(rich.SendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE), static_cast<LRESULT>(ENM_NONE));
    EXPECT_EQ(rich.SendMessage(EM_GETEVENTMASK, 0, 0), static_cast<LRESULT>(ENM_CHANGE));
    rich.SetWindowText(L"heard");
    rich.SetSel(0, -1);
    rich.ReplaceSel(L"again");
    // Setting the text and replacing the selection give one notification each, both with id 17;
    // the SetSel between them gives none.
    EXPECT_EQ(parent.changes, (std::vector<UINT>{17, 17}));

    EXPECT_EQ(rich.SetEventMask(ENM_NONE), ENM_CHANGE);
    rich.SetWindowText(L"quiet again");
    EXPECT_EQ(parent.changes.size(), 2u);
    rich.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
