/*
 * Drives a rich edit control through its methods and through raw window messages, and checks that
 * both give the same text, lines, formats and notifications. Most tests share a fixture that makes
 * a multi-line control inside a parent which records notification codes, and destroys both
 * afterwards. Character positions run through them all: a paragraph break takes one position,
 * reads as '\n' in the window text and as '\r' in lines and ranges. Small helpers feed streamed
 * text in two-byte pieces and log the keys that reach the parent. The last test makes its own
 * windows, because it destroys and recreates the control.
 */
#include "gui/platform/ui/RichEditCtrl.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A parent that records its children's notification codes.
class NotifiedParent : public CWnd
{
public:
    std::vector<WORD> codes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A nonzero lParam marks a command sent by a control rather than a menu; the high word of
        // wParam is then the notification code.
        if (message == WM_COMMAND && lParam != 0)
            codes.push_back(HIWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class RichEditLinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_VISIBLE, RECT{0, 0, 300, 120}, nullptr, 0));
        ASSERT_TRUE(rich.Create(nullptr, nullptr, WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL,
                                RECT{0, 0, 300, 120}, &parent, 9));
        // The tests on visible lines and points need a window that is really on screen, so set-up
        // waits for it and fails if it does not appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    }
    void TearDown() override
    {
        // The child goes first, while its parent still exists.
        rich.DestroyWindow();
        parent.DestroyWindow();
    }
    std::wstring Text() const
    {
        std::wstring text;
        rich.GetWindowText(text);
        return text;
    }
    // The mask names colour alone, so applying this format leaves face, size and the other
    // attributes as they were.
    static CHARFORMAT2W Colour(COLORREF color)
    {
        CHARFORMAT2W cf;
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = color;
        return cf;
    }

    NotifiedParent parent;
    CRichEditCtrl rich;
};

TEST_F(RichEditLinesTest, LinesArePositionsOfParagraphs)
{
    rich.SetWindowText(L"ab\n\ncde");
    EXPECT_EQ(rich.GetLineCount(), 3);
    EXPECT_EQ(rich.SendMessage(EM_GETLINECOUNT), 3);
    struct Case
    {
        int line;
        int index;
        int lengthAtIndex;
        const wchar_t* line_text;
    };
    const std::vector<Case> cases = {{0, 0, 2, L"ab\r"}, {1, 3, 0, L"\r"}, {2, 4, 3, L"cde"}, {3, -1, 0, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(rich.LineIndex(c.line), c.index);
        if (c.index >= 0) {
            EXPECT_EQ(rich.LineLength(c.index), c.lengthAtIndex);
        }
        wchar_t buffer[16] = {};
        const int copied = rich.GetLine(c.line, buffer, 15);
        EXPECT_EQ(std::wstring(buffer, static_cast<std::size_t>(copied)), c.line_text);
    }
    // The count limits what is copied: two of the three characters of "cde".
    wchar_t shortBuffer[4] = {};
    EXPECT_EQ(rich.GetLine(2, shortBuffer, 2), 2);
    EXPECT_EQ(std::wstring(shortBuffer, 2), L"cd");

    const std::vector<std::pair<long, long>> lineOfChar = {{0, 0}, {2, 0}, {3, 1}, {4, 2}, {7, 2}, {99, 2}};
    for (const auto& [position, line] : lineOfChar) {
        SCOPED_TRACE(position);
        EXPECT_EQ(rich.LineFromChar(position), line);
        EXPECT_EQ(rich.SendMessage(EM_EXLINEFROMCHAR, 0, position), line);
    }
    struct Range
    {
        long first, last;
        const wchar_t* want;
    };
    // An end of -1 means the end of the text. The range 1 to 4 takes "b" and both breaks, and a
    // range whose end lies before its start is empty.
    for (const Range& r : std::vector<Range>{{0, -1, L"ab\r\rcde"}, {1, 4, L"b\r\r"}, {5, 6, L"d"}, {6, 2, L""}}) {
        SCOPED_TRACE(r.first);
        EXPECT_EQ(rich.GetTextRange(r.first, r.last), r.want);
    }
}

TEST_F(RichEditLinesTest, LongTextsReadAsTheShortOnes)
{
    std::wstring text;
    for (int i = 0; i < 100; ++i)
        text += L"line " + std::to_wstring(i) + L"\n";
    rich.SetWindowText(text.c_str());
    std::wstring want = text;
    std::replace(want.begin(), want.end(), L'\n', L'\r');
    EXPECT_EQ(rich.GetTextRange(0, -1), want);
    EXPECT_EQ(rich.GetTextRange(7, 600), want.substr(7, 593));
}

TEST_F(RichEditLinesTest, RangeFormatsLeaveTheSelectionAndReportWhatHoldsOverIt)
{
    rich.SetWindowText(L"abcdef");
    rich.SetSel(5, 5);
    EXPECT_TRUE(rich.SetRangeCharFormat(1, 3, Colour(RGB(200, 0, 0))));
    // An empty range and one that starts beyond the six characters format nothing and report
    // failure. The caret put at 5 must survive all three calls.
    EXPECT_FALSE(rich.SetRangeCharFormat(3, 3, Colour(RGB(200, 0, 0))));
    EXPECT_FALSE(rich.SetRangeCharFormat(9, 12, Colour(RGB(200, 0, 0))));
    long start = 0;
    long end = 0;
    rich.GetSel(start, end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 5);

    CHARFORMAT2W cf;
    rich.SetSel(1, 3);
    // The returned mask holds a bit only if that attribute is the same over the whole selection.
    // Positions 1 to 3 are all red; adding the uncoloured "a" at 0 clears the colour bit.
    EXPECT_TRUE(rich.GetSelectionCharFormat(cf) & CFM_COLOR);
    EXPECT_EQ(cf.crTextColor, RGB(200, 0, 0));
    rich.SetSel(0, 3);
    EXPECT_FALSE(rich.GetSelectionCharFormat(cf) & CFM_COLOR);

    // Without a selection the format is the typing one.
    rich.SetSel(6, 6);
    EXPECT_TRUE(rich.SetWordCharFormat(Colour(RGB(0, 0, 200))));
    // The typed "g" lands at position 6 and takes the colour just set for the caret, which
    // selecting 6 to 7 then reads back.
    rich.SendMessage(WM_CHAR, L'g', 1);
    rich.SetSel(6, 7);
    rich.GetSelectionCharFormat(cf);
    EXPECT_EQ(cf.crTextColor, RGB(0, 0, 200));

    CHARFORMAT2W face;
    face.dwMask = CFM_FACE | CFM_SIZE;
    // Heights are in twips, a twentieth of a point, so 200 is ten points.
    face.yHeight = 200;
    std::wcscpy(face.szFaceName, L"Courier New");
    EXPECT_TRUE(rich.SetDefaultCharFormat(face));
    CHARFORMAT2W back;
    rich.GetDefaultCharFormat(back);
    EXPECT_EQ(back.yHeight, 200);
    EXPECT_EQ(std::wstring(back.szFaceName), L"Courier New");
}

TEST_F(RichEditLinesTest, FormatsWhilePaintingIsOffAreOneUndoStep)
{
    rich.SetWindowText(L"abcdef");
    CHARFORMAT2W cf;
    rich.SetSel(0, 6);
    rich.GetSelectionCharFormat(cf);
    const COLORREF plain = cf.crTextColor;
    // Six separate format calls between switching painting off and on again must collapse into one
    // undo step, so the single undo below restores the colour of all six characters. The greens
    // run from 40 to 240 and so fit a byte.
    rich.SetRedraw(FALSE);
    for (long i = 0; i < 6; ++i)
        rich.SetRangeCharFormat(i, i + 1, Colour(RGB(0, static_cast<BYTE>(40 + i * 40), 0)));
    rich.SetRedraw(TRUE);
    static_cast<QTextEdit*>(rich.GetWidget())->document()->undo();
    for (long i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        rich.SetSel(i, i + 1);
        rich.GetSelectionCharFormat(cf);
        EXPECT_EQ(cf.crTextColor, plain);
    }
    // The undo takes back the formats only, not the text set before them.
    EXPECT_EQ(Text(), L"abcdef");
}

TEST_F(RichEditLinesTest, DefaultKeyHandlingEditsTheText)
{
    struct Case
    {
        const char* name;
        long caret;
        UINT message;
        WPARAM key;
        const wchar_t* want;
    };
    // Enter and tab arrive as characters, delete and backspace as key-down messages. Backspace at
    // 1 removes "a", delete at 1 removes "b", and a control code that stands for no text inserts
    // nothing.
    const std::vector<Case> cases = {
        {"character", 1, WM_CHAR, L'x', L"axbc"},
        {"enter", 2, WM_CHAR, 13, L"ab\nc"},
        {"tab", 0, WM_CHAR, 9, L"\tabc"},
        {"control code", 1, WM_CHAR, 22, L"abc"},
        {"delete", 1, WM_KEYDOWN, VK_DELETE, L"ac"},
        {"backspace", 1, WM_KEYDOWN, VK_BACK, L"bc"},
        {"arrow", 1, WM_KEYDOWN, VK_LEFT, L"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rich.SetWindowText(L"abc");
        rich.SetSel(c.caret, c.caret);
        rich.SendMessage(c.message, c.key, 1);
        EXPECT_EQ(Text(), c.want);
    }
}

// The keys build "ab\nc", the first backspace removes "c", Left steps back before the break and
// the second backspace removes "b", leaving "a\n". A key handled both by the widget and by its
// message would show up as a doubled character or deletion.
TEST_F(RichEditLinesTest, KeyPressesTypeOnceThroughTheMessages)
{
    rich.SetWindowText(L"");
    QTest::keyClicks(rich.GetWidget(), "ab");
    QTest::keyClick(rich.GetWidget(), Qt::Key_Return);
    QTest::keyClick(rich.GetWidget(), Qt::Key_C);
    QTest::keyClick(rich.GetWidget(), Qt::Key_Backspace);
    QTest::keyClick(rich.GetWidget(), Qt::Key_Left);
    QTest::keyClick(rich.GetWidget(), Qt::Key_Backspace);
    EXPECT_EQ(Text(), L"a\n");
}

// Records the keys that reach a widget.
class CKeyRecorder : public QObject
{
public:
    std::vector<int> keys;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        // The base filter lets the event through, so recording does not change what the widget
        // does with it.
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(RichEditLinesTest, KeysThatDoNotEditGoOnToTheParent)
{
    CKeyRecorder recorder;
    // Qt passes a key press that a widget ignores on to its parent widget. The filter there
    // therefore sees Escape and F5, but not the "c" that the text consumed.
    parent.GetWidget()->installEventFilter(&recorder);
    rich.SetWindowText(L"ab");
    rich.SetSel(2, 2);
    QTest::keyClick(rich.GetWidget(), Qt::Key_Escape);
    QTest::keyClick(rich.GetWidget(), Qt::Key_F5);
    QTest::keyClick(rich.GetWidget(), Qt::Key_C);
    EXPECT_EQ(recorder.keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_F5}));
    EXPECT_EQ(Text(), L"abc");
    // Tab moves the focus when the text lets it, and types nothing then.
    auto* next = new QLineEdit(parent.GetWidget());
    // A child added to a parent that is already visible stays hidden until shown, and a hidden
    // widget cannot take the focus.
    next->show();
    parent.GetWidget()->activateWindow();
    // A widget has the focus only in the active window, so the check on the next field needs the
    // window active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.GetWidget()));
    static_cast<QTextEdit*>(rich.GetWidget())->setTabChangesFocus(true);
    rich.SetFocus();
    QTest::keyClick(rich.GetWidget(), Qt::Key_Tab);
    EXPECT_EQ(Text(), L"abc");
    EXPECT_TRUE(next->hasFocus());
    static_cast<QTextEdit*>(rich.GetWidget())->setTabChangesFocus(false);
    QTest::keyClick(rich.GetWidget(), Qt::Key_Tab);
    EXPECT_EQ(Text(), L"abc\t");
    // A read-only text takes no typing, and its keys go their usual way.
    rich.SetReadOnly(TRUE);
    QTest::keyClick(rich.GetWidget(), Qt::Key_D);
    QTest::keyClick(rich.GetWidget(), Qt::Key_Backspace);
    EXPECT_EQ(Text(), L"abc\t");
    parent.GetWidget()->removeEventFilter(&recorder);
}

// Source for the stream callback: the bytes, the read offset, and the number of the call that
// fails. Zero means no call fails, and calls are then not counted.
struct SStream
{
    std::string data;
    std::size_t at = 0;
    DWORD failAt = 0;
    DWORD calls = 0;
};

DWORD ReadTwo(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* read)
{
    auto& s = *reinterpret_cast<SStream*>(cookie);
    if (s.failAt != 0 && ++s.calls == s.failAt)
        return 5;
    // Hands over at most two bytes; at the end of the data this is zero, and a read of zero bytes
    // ends the stream.
    const std::size_t n = std::min<std::size_t>({2, static_cast<std::size_t>(cb), s.data.size() - s.at});
    std::memcpy(buffer, s.data.data() + s.at, n);
    s.at += n;
    *read = static_cast<LONG>(n);
    return 0;
}

TEST_F(RichEditLinesTest, StreamInReadsPlainTextUntilTheEndOrAnError)
{
    struct Case
    {
        const char* data;
        DWORD failAt;
        const wchar_t* want;
        DWORD error;
    };
    // Two-byte reads split the first text inside the "\r\n" pair and inside the two UTF-8 bytes of
    // the last letter, so the reader must carry both over between calls. In the second case the
    // first call delivers "ab" and the second fails with 5: the text read so far stays and the
    // code comes back in dwError.
    const std::vector<Case> cases = {
        {"a\r\nb\rc\n\xc3\xa9", 0, L"a\nb\nc\n\u00e9", 0},
        {"abcdef", 2, L"ab", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        SStream source{c.data, 0, c.failAt, 0};
        EDITSTREAM es;
        es.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
        es.pfnCallback = &ReadTwo;
        rich.SendMessage(EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&es));
        EXPECT_EQ(Text(), c.want);
        EXPECT_EQ(es.dwError, c.error);
    }
}

TEST_F(RichEditLinesTest, ScrollingByLinesTellsTheParentWithTheScrollBit)
{
    std::wstring text;
    for (int i = 0; i < 60; ++i)
        text += L"line\n";
    rich.SetWindowText(text.c_str());
    EXPECT_EQ(rich.GetFirstVisibleLine(), 0);
    // LineScroll moves relative to the current line: 0 + 10 = 10, then 10 - 4 = 6. The parent
    // hears of the second move only, since ENM_SCROLL was not set for the first.
    rich.LineScroll(10);
    EXPECT_EQ(rich.GetFirstVisibleLine(), 10);
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), EN_VSCROLL), 0);

    rich.SetEventMask(ENM_SCROLL);
    rich.LineScroll(-4);
    EXPECT_EQ(rich.GetFirstVisibleLine(), 6);
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), EN_VSCROLL), 1);

    RECT rect;
    rich.GetRect(&rect);
    const POINT topLeft{rect.left + 1, rect.top + 1};
    EXPECT_EQ(rich.LineFromChar(rich.CharFromPos(topLeft)), 6);
}

} // namespace

namespace {

TEST(RichEditLifetimeTest, AnObjectOutlivesItsWindowAndMakesANewOne)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, 0, RECT{0, 0, 300, 200}, nullptr, 0));
    CRichEditCtrl rich;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(rich.Create(nullptr, L"text", WS_VISIBLE | ES_MULTILINE, RECT{0, 0, 300, 200}, &parent, 9));
        rich.SendMessage(WM_CHAR, L'x', 1);
        EXPECT_EQ(rich.GetTextLength(), 5);
        rich.DestroyWindow();
        // Widgets released through deleteLater go only when that event is delivered, and no event
        // loop runs here, so it is flushed by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Gone with its widget: the calls answer as for no window.
        EXPECT_EQ(rich.GetTextLength(), 0);
        EXPECT_EQ(rich.GetTextRange(0, -1), L"");
    }
    parent.DestroyWindow();
}

} // namespace
