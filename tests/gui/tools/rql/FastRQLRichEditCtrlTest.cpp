/*
 * Checks an edit control that colours query text by brackets, strings and comments. For each line
 * the control keeps the state in which the line ends, together with a flag telling whether the
 * line has been formatted, and the next line starts from that state. Typing, deleting, scrolling,
 * resizing and a background timer all lead to further formatting. The tests load or type text into
 * a real window and then compare one letter per character, read from the Qt document behind the
 * control, as well as the line states.
 */
#include "gui/tools/rql/FastRQLRichEditCtrl.h"

#include "gui/platform/ui/ScrollDefs.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Rql = CFastRQLRichEditCtrl;

// A parent that counts its children's change notifications (the control still gets them
// reflected).
class CCountingParent : public CWnd
{
public:
    int changes = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
            ++changes;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class FastRQLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_VISIBLE, RECT{0, 0, 500, 300}, nullptr, 0));
        ASSERT_TRUE(rich.Create(nullptr, nullptr, WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL,
                                RECT{0, 0, 500, 300}, &parent, 7));
        // A rich edit sends change and scroll notifications only when its event mask asks for
        // them. The tests on counted changes and on scrolling depend on these two bits.
        rich.SetEventMask(ENM_CHANGE | ENM_SCROLL);
        // Focus can be set only in an active window, and the timer test needs the focus, so the
        // setup waits until the window is both shown and active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
        parent.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(parent.GetWidget()));
    }
    void TearDown() override
    {
        rich.DestroyWindow();
        parent.DestroyWindow();
    }

    QTextDocument* Document() const { return static_cast<QTextEdit*>(rich.GetWidget())->document(); }

    // One letter per position: B bracket, S string, C comment, N normal; '\n' for a break.
    std::string Colors() const
    {
        // Each break adds one character to the result, so an index in it equals the position used
        // with SetSel. In "CCCC\nC" the letter of the second line is at 5.
        std::string out;
        for (QTextBlock block = Document()->begin(); block.isValid(); block = block.next()) {
            if (block != Document()->begin())
                out += '\n';
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QColor color = fragment.charFormat().foreground().color();
                char letter = 'N';
                // A fragment without a foreground brush has no colour of its own and counts as
                // normal. A brush in a colour other than the four known ones gives '?', which the
                // font test uses to recognise a changed format.
                if (fragment.charFormat().hasProperty(QTextFormat::ForegroundBrush)) {
                    if (color == QColor(128, 0, 0))
                        letter = 'B';
                    else if (color == QColor(0, 128, 128))
                        letter = 'S';
                    else if (color == QColor(0, 128, 0))
                        letter = 'C';
                    else if (color != QColor(0, 0, 0))
                        letter = '?';
                }
                out.append(static_cast<std::size_t>(fragment.length()), letter);
            }
        }
        return out;
    }
    void Type(const std::wstring& text)
    {
        // One WM_CHAR per character, so the control handles every keystroke by itself, as it does
        // with real typing.
        for (const wchar_t c : text)
            rich.SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
    }
    void Load(const wchar_t* text)
    {
        // Setting the text and colouring it are separate steps. Tests that need uncoloured text
        // call SetWindowText alone.
        rich.SetWindowText(text);
        rich.ColorizeAll();
    }
    int FormattedLines() const
    {
        int count = 0;
        // The flag shares one number with the line's state. For the same reason the tests mask
        // with kStateMask before they compare a state.
        for (int line = 0; line < rich.GetStateLineCount(); ++line)
            count += (rich.GetLineState(line) & Rql::kFormatted) ? 1 : 0;
        return count;
    }
    static std::wstring Lines(int count)
    {
        // Each row ends with a break, so the text has one line more than `count`, the last one
        // empty: 200 rows make 201 lines.
        std::wstring text;
        for (int i = 0; i < count; ++i)
            text += L"SELECT [c" + std::to_wstring(i) + L"] FROM t WHERE v = 'x'\n";
        return text;
    }

    CCountingParent parent;
    Rql rich;
};

TEST_F(FastRQLTest, StartsWithTheFormatsAndOneNormalLine)
{
    const CHARFORMAT2W& normal = rich.GetNormalFormat();
    EXPECT_EQ(normal.dwMask, CFM_SIZE | CFM_COLOR | CFM_FACE);
    // Heights are in twips, twenty to a point, so 160 is a size of 8 points.
    EXPECT_EQ(normal.yHeight, 160);
    EXPECT_EQ(std::wstring(normal.szFaceName), L"Courier New");
    EXPECT_EQ(rich.GetBracketFormat().crTextColor, RGB(128, 0, 0));
    EXPECT_EQ(rich.GetStringFormat().crTextColor, RGB(0, 128, 128));
    EXPECT_EQ(rich.GetCommentFormat().crTextColor, RGB(0, 128, 0));
    EXPECT_EQ(rich.GetStateLineCount(), 1);
    EXPECT_EQ(rich.GetLineState(0), Rql::eStateNormal);
    // With this answer a dialog leaves keys such as Tab and Enter to the control.
    EXPECT_EQ(rich.SendMessage(WM_GETDLGCODE), DLGC_WANTALLKEYS);
}

TEST_F(FastRQLTest, ColorizeAllColoursEachKindOfPart)
{
    struct Case
    {
        const wchar_t* text;
        const char* colors;
    };
    const std::vector<Case> cases = {
        {L"SELECT [a] FROM [b] WHERE c = 'x'", "NNNNNNNBBBNNNNNNBBBNNNNNNNNNNNSSS"},
        {L"a /* b\nc\nd\ne */ f", "NNCCCC\nC\nC\nCCCCNN"},
        {L"x // y\nz", "NNCCCC\nN"},
        {L"'it''s' x", "SSSSSSSNN"},
        {L"/*x*\n/ y\nz*/ w", "CCCC\nCCC\nCCCNN"},
        {L"/*/ x", "CCCCC"},
        {L"'[a] // x' b", "SSSSSSSSSSNN"},
        {L"[a\nb] c", "BB\nBBNN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.colors));
        Load(c.text);
        EXPECT_EQ(Colors(), c.colors);
    }
}

TEST_F(FastRQLTest, LineEndStatesFollowTheText)
{
    Load(L"a [b\nc] '\n'/*\nx\n*/ // y\nz");
    // The state is the one at the end of each line. The second line closes the bracket and opens a
    // string, so it ends as String. The fifth closes the block comment and ends in a line comment,
    // which does not carry over: the last line is Normal.
    const std::vector<int> states = {Rql::eStateBracket,      Rql::eStateString,      Rql::eStateBlockComment,
                                     Rql::eStateBlockComment, Rql::eStateLineComment, Rql::eStateNormal};
    ASSERT_EQ(rich.GetStateLineCount(), static_cast<int>(states.size()));
    for (int line = 0; line < static_cast<int>(states.size()); ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(rich.GetLineState(line) & Rql::kStateMask, states[static_cast<std::size_t>(line)]);
        EXPECT_TRUE(rich.GetLineState(line) & Rql::kFormatted);
    }
}

TEST_F(FastRQLTest, TypingColoursAsItGoesAndContinuesNormalAfterClosers)
{
    rich.ColorizeAll();
    Type(L"SELECT [a] FROM t WHERE c = 'x' AND d");
    EXPECT_EQ(Colors(), "NNNNNNNBBBNNNNNNNNNNNNNNNNNNSSSNNNNNN");
    // A literal left open colours to the line's end; closing it returns to normal typing.
    Type(L" 'y");
    // The first text is 37 characters long, so the part from index 37 on is just what was typed
    // after it.
    EXPECT_EQ(Colors().substr(37), "NSS");
    Type(L"' e");
    EXPECT_EQ(Colors().substr(37), "NSSSNN");
}

TEST_F(FastRQLTest, BlockCommentMarkersRecolourTheLinesBelow)
{
    // The comment opens on the first line and closes on the fourth. An edit to either marker
    // therefore has to change lines that were not touched themselves.
    Load(L"/* a\nb\nc\nd */ e");
    EXPECT_EQ(Colors(), "CCCC\nC\nC\nCCCCNN");
    // Deleting the opening slash turns the four lines normal again.
    rich.SetSel(1, 1);
    rich.SendMessage(WM_KEYDOWN, VK_BACK, 1);
    EXPECT_EQ(Colors(), "NNN\nN\nN\nNNNNNN");
    // Typing it again opens the comment over the lines that follow.
    rich.SetSel(0, 0);
    Type(L"/");
    EXPECT_EQ(Colors(), "CCCC\nC\nC\nCCCCNN");
    // Breaking the closer lets the comment run to the end.
    rich.SetSel(12, 12);
    // Position 12 lies between the star and the slash of the closer. The x separates them, the
    // comment stays open, and the last line is coloured to its end.
    Type(L"x");
    EXPECT_EQ(Colors(), "CCCC\nC\nC\nCCCCCCC");
}

TEST_F(FastRQLTest, LineCommentTypedEndsWithItsLine)
{
    Load(L"a b\nc");
    rich.SetSel(1, 1);
    // The first slash alone opens nothing. The second completes the marker, and the rest of the
    // existing line, " b", must turn into a comment as well.
    Type(L"/");
    Type(L"/");
    EXPECT_EQ(Colors(), "NCCCC\nN");
    // Position 6 is the start of the second line. Text typed there must be normal, although the
    // character before the break belongs to the comment.
    rich.SetSel(6, 6);
    Type(L"d");
    EXPECT_EQ(Colors(), "NCCCC\nNN");
}

TEST_F(FastRQLTest, LinesAddedInsideACommentKeepTheStatesInStep)
{
    Load(L"/*\na\nb*/\nc");
    rich.SetSel(4, 4); // end of "a"
    Type(L"\r");
    ASSERT_EQ(rich.GetStateLineCount(), 5);
    const std::vector<int> states = {Rql::eStateBlockComment, Rql::eStateBlockComment, Rql::eStateBlockComment,
                                     Rql::eStateNormal, Rql::eStateNormal};
    for (int line = 0; line < 5; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(rich.GetLineState(line) & Rql::kStateMask, states[static_cast<std::size_t>(line)]);
    }
    // The new line types in the comment's format.
    Type(L"q");
    EXPECT_EQ(Colors(), "CC\nC\nC\nCCC\nN");
    // Removing the break again.
    rich.SetSel(5, 5);
    rich.SendMessage(WM_KEYDOWN, VK_BACK, 1);
    ASSERT_EQ(rich.GetStateLineCount(), 4);
    EXPECT_EQ(rich.GetLineState(2) & Rql::kStateMask, Rql::eStateNormal);
    EXPECT_EQ(rich.GetLineState(3) & Rql::kStateMask, Rql::eStateNormal);
}

TEST_F(FastRQLTest, DeletingASelectionWithAQuoteRecoloursOnTheChange)
{
    Load(L"a 'b' c");
    // Selects only the opening quote. After the deletion the text is "a b' c", where the former
    // closing quote opens a string that runs to the end.
    rich.SetSel(2, 3);
    rich.SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(Colors(), "NNNSSS");
}

TEST_F(FastRQLTest, OnlyVisibleLinesAreFormattedAndTheTimerDoesTheRest)
{
    // Interval and lines per tick: from here on each timer message may format ten lines.
    rich.SetBackgroundColoring(100, 10);
    Load(Lines(200).c_str());
    const int visible = FormattedLines();
    EXPECT_GT(visible, 0);
    EXPECT_LT(visible, 60);
    EXPECT_TRUE(rich.IsTimerRunning());
    // The timer carries on directly below the view, since the visible lines were formatted by the
    // load.
    EXPECT_EQ(static_cast<int>(rich.GetTimerLine()), rich.GetLastVisibleLine() + 1);

    rich.SetFocus();
    // The wait is far shorter than the interval of 100, so the ticks that count are those the test
    // sends itself.
    QTest::qWait(10);
    ASSERT_EQ(CWnd::GetFocus(), &rich);
    // Focus and a fully visible control are what make the position of the caret matter in the next
    // steps. If either were missing, the mid-line check could fail.
    ASSERT_FALSE(rich.IsObscured());
    // In mid-line the ticks format nothing.
    rich.SetSel(3, 3);
    rich.SendMessage(WM_TIMER, Rql::kTimerId);
    EXPECT_EQ(FormattedLines(), visible);
    // At a line start each tick formats ten lines.
    rich.SetSel(0, 0);
    rich.SendMessage(WM_TIMER, Rql::kTimerId);
    EXPECT_EQ(FormattedLines(), visible + 10);
    // Covered, the ticks format while the caret is in mid-line.
    rich.SetSel(3, 3);
    // Moved down by 200, the control of height 300 reaches beyond its parent of the same height,
    // and so counts as covered.
    rich.GetWidget()->move(0, 200);
    ASSERT_TRUE(rich.IsObscured());
    rich.SendMessage(WM_TIMER, Rql::kTimerId);
    EXPECT_EQ(FormattedLines(), visible + 20);
    // Until the end, where the timer stops.
    for (int tick = 0; tick < 30 && rich.IsTimerRunning(); ++tick)
        rich.SendMessage(WM_TIMER, Rql::kTimerId);
    // Thirty ticks of ten lines would cover more than the 201 lines, so the loop's limit is not
    // what ends a correct run.
    EXPECT_FALSE(rich.IsTimerRunning());
    EXPECT_EQ(rich.GetTimerLine(), 0u);
    EXPECT_EQ(FormattedLines(), rich.GetStateLineCount());
    // Formatting works on ranges all over the text, yet the caret set at 3 must stay where it was.
    long start = 0;
    long end = 0;
    rich.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
}

TEST_F(FastRQLTest, BackgroundColoringSettings)
{
    struct Case
    {
        UINT interval;
        int lines;
        bool running;
    };
    // A zero for either the interval or the number of lines switches background colouring off, and
    // this also stops a timer that is already running.
    const std::vector<Case> cases = {{50, 5, true}, {0, 10, false}, {100, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        rich.SetBackgroundColoring(100, 10);
        Load(Lines(200).c_str());
        ASSERT_TRUE(rich.IsTimerRunning());
        rich.SetBackgroundColoring(c.interval, c.lines);
        EXPECT_EQ(rich.IsTimerRunning(), c.running);
    }
    // Switched off, a recolouring starts no timer.
    Load(Lines(200).c_str());
    // The last case left the number of lines at 0. That setting stays in force for later loads, so
    // the long text alone must not start the timer.
    EXPECT_FALSE(rich.IsTimerRunning());
}

TEST_F(FastRQLTest, PastedLinesKeepTheTypingFormatUntilTheViewIsFormattedAgain)
{
    Load(L"a\n[b]");
    QApplication::clipboard()->setText(QStringLiteral("x\n'q'"));
    rich.SetSel(1, 1);
    QTest::keyClick(rich.GetWidget(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(rich.GetLineCount(), 3);
    // The pasted string 'q' takes the plain format of the insertion point at first, while "[b]",
    // pushed down to the third line, keeps its colours.
    EXPECT_EQ(Colors(), "NN\nNNN\nBBB");
    // Resizing formats the visible lines that wait.
    rich.MoveWindow(0, 0, 480, 280);
    EXPECT_EQ(Colors(), "NN\nSSS\nBBB");
}

TEST_F(FastRQLTest, LoadFromFileStreamsPlainTextWithoutColouring)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "fastrql-load.rql";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("SELECT [a]\r\nFROM 't'", file);
        std::fclose(file);
    }
    EXPECT_TRUE(rich.LoadFromFile(path.wstring().c_str()));
    std::wstring text;
    rich.GetWindowText(text);
    // The file's CR LF pair comes back as a single line feed.
    EXPECT_EQ(text, L"SELECT [a]\nFROM 't'");
    // The loaded text contains a bracket and a string, yet everything is normal: loading does not
    // colour, so a caller who wants colours must ask for them.
    EXPECT_EQ(Colors(), "NNNNNNNNNN\nNNNNNNNN");
    // An empty name and a missing file are both reported by the return value.
    EXPECT_FALSE(rich.LoadFromFile(L""));
    EXPECT_FALSE(rich.LoadFromFile((path.wstring() + L".missing").c_str()));
    std::filesystem::remove(path);
}

TEST_F(FastRQLTest, TrimmedLinesLoseTheirBreak)
{
    rich.SetWindowText(L"abc\n\nlast");
    struct Case
    {
        int line;
        int length;
        const wchar_t* want;
    };
    const std::vector<Case> cases = {{0, -1, L"abc"}, {1, -1, L""}, {2, -1, L"last"}, {0, 2, L"ab"}, {0, 4, L"abc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::wstring text;
        EXPECT_EQ(rich.GetTrimmedLine(c.line, text, c.length), static_cast<int>(std::wstring(c.want).size()));
        EXPECT_EQ(text, c.want);
    }
}

TEST_F(FastRQLTest, FontSettersChangeOnlySizeColourAndFace)
{
    Load(L"[a] b");
    rich.SetBracketFont(10, RGB(0, 0, 255), L"A face name that is much longer than thirty-one", true);
    const CHARFORMAT2W& bracket = rich.GetBracketFormat();
    // The size is passed in points and stored in twips: 10 becomes 200.
    EXPECT_EQ(bracket.yHeight, 200);
    EXPECT_EQ(bracket.crTextColor, RGB(0, 0, 255));
    // The face name field has room for 32 characters including the terminating null, so a longer
    // name is cut to 31.
    EXPECT_EQ(std::wstring(bracket.szFaceName).size(), 31u);
    EXPECT_EQ(bracket.dwMask, CFM_SIZE | CFM_COLOR | CFM_FACE);
    // Blue is none of the colours known to Colors(), hence the question marks. They appear without
    // another ColorizeAll, so the call itself has recoloured the text.
    EXPECT_EQ(Colors(), "???NN");
}

TEST_F(FastRQLTest, ScrollingFormatsTheLinesThatComeIntoView)
{
    // Without the timer, lines below the first view can be formatted only by scrolling to them.
    rich.SetBackgroundColoring(0, 0);
    Load(Lines(200).c_str());
    ASSERT_FALSE(rich.GetLineState(120) & Rql::kFormatted);
    // The scroll notification formats what is visible now.
    rich.LineScroll(110);
    EXPECT_TRUE(rich.GetLineState(120) & Rql::kFormatted);
    EXPECT_FALSE(rich.GetLineState(180) & Rql::kFormatted);
    // Dragging the thumb does as well, and takes the focus.
    rich.LineScroll(60);
    rich.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    EXPECT_TRUE(rich.GetLineState(180) & Rql::kFormatted);
}

TEST_F(FastRQLTest, QuietFormattingTellsTheParentNothing)
{
    rich.SetWindowText(L"a 'b' [c]");
    rich.ColorizeAll();
    struct Case
    {
        bool quiet;
        bool changes;
    };
    for (const Case& c : std::vector<Case>{{true, false}, {false, true}}) {
        SCOPED_TRACE(c.quiet);
        // Paints all nine characters as a comment, so that each round starts with wrong colours
        // and the result can come only from the call under test. The counter is reset after this,
        // because the painting may itself notify the parent.
        rich.SetRangeCharFormat(0, 9, rich.GetCommentFormat());
        parent.changes = 0;
        // The return value is the state at the end of the line: both the string and the bracket
        // are closed, so it is Normal.
        EXPECT_EQ(rich.ColorizeLineQuiet(L"a 'b' [c]", -1, true, 0, c.quiet), Rql::eStateNormal);
        EXPECT_EQ(parent.changes > 0, c.changes);
        EXPECT_EQ(Colors(), "NNSSSNBBB");
    }
    // Only from the minimum start on.
    EXPECT_EQ(rich.SetFormatRange(0, 4, rich.GetCommentFormat(), 2), 4);
    EXPECT_EQ(Colors(), "NNCCSNBBB");
    // A start behind the end formats nothing and still returns the end.
    EXPECT_EQ(rich.SetFormatRange(5, 4, rich.GetCommentFormat(), -1), 4);
    EXPECT_EQ(Colors(), "NNCCSNBBB");
}

TEST_F(FastRQLTest, ASubclassedRichEditStartsWithOneNormalLine)
{
    // A rich edit of a form that no window object made.
    auto* edit = new QTextEdit(parent.GetWidget());
    edit->setAcceptRichText(false);
    // The widget exists before any control object does, so creation cannot set up the control. The
    // line state and the default format must be put in place when the window is subclassed.
    const HWND handle = kez::ui::RegisterWidgetHandle(edit, L"RichEdit20W", parent.m_hWnd);
    ASSERT_NE(handle, nullptr);
    Rql taken;
    ASSERT_TRUE(taken.SubclassWindow(handle));
    EXPECT_EQ(taken.GetStateLineCount(), 1);
    EXPECT_EQ(taken.GetLineState(0), Rql::eStateNormal);
    CHARFORMAT2W cf;
    taken.GetDefaultCharFormat(cf);
    EXPECT_EQ(std::wstring(cf.szFaceName), L"Courier New");
    EXPECT_EQ(cf.yHeight, 160);
    // Typing must work on the taken window too: the bracket is closed again, so the line ends
    // Normal.
    for (const wchar_t c : std::wstring(L"[a] b"))
        taken.SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
    EXPECT_EQ(taken.GetLineState(0) & Rql::kStateMask, Rql::eStateNormal);
    std::wstring text;
    taken.GetWindowText(text);
    EXPECT_EQ(text, L"[a] b");
    taken.DestroyWindow();
}

} // namespace
