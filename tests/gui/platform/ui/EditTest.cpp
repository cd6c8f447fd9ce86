/*
 * Runs the edit control through the same expectations in its single-line and multi-line forms, by
 * instantiating both fixtures with style 0 and with ES_MULTILINE. A fixture creates the parent
 * window first and the edit inside it, and the tests then drive the control through its methods,
 * through window messages, or through Qt key and input-method events sent to the widget behind it.
 * Results are read back as text and selection, as WM_COMMAND notifications recorded by the parent,
 * or as messages recorded by an edit subclass that may answer them before the control does.
 */
#include "support/UiTestSupport.h"

#include "gui/platform/ui/Edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDC_EDIT = 1001;

// Records the commands its controls send.
class CCommandParent : public CWnd
{
public:
    std::vector<WPARAM> commands;
    std::vector<LPARAM> senders;

    // WM_COMMAND is stored and answered here, so it goes no further; other messages keep their
    // normal handling in the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND) {
            commands.push_back(wParam);
            senders.push_back(lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // The low word of wParam is the control's ID and the high word its notification code, and both
    // must match. For ID 1001 (0x03E9) with EN_CHANGE (0x0300) that is 0x030003E9; other
    // notifications from the same edit are not counted.
    int Changes() const
    {
        int count = 0;
        for (WPARAM w : commands)
            count += (LOWORD(w) == IDC_EDIT && HIWORD(w) == EN_CHANGE) ? 1 : 0;
        return count;
    }
};

class EditTest : public ::testing::TestWithParam<DWORD>
{
protected:
    // The parent has to exist before the edit is created as its child. The edit starts with text,
    // so a test can tell whether creation itself sent a notification.
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", 0, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(edit.Create(nullptr, L"initial", GetParam() | WS_VISIBLE, RECT{0, 0, 200, 60}, &parent, IDC_EDIT));
    }
    std::wstring Text() const
    {
        std::wstring text;
        edit.GetWindowText(text);
        return text;
    }

    // Members are destroyed in reverse order, so the edit goes before the parent it points to.
    // Keep this order.
    CCommandParent parent;
    CEdit edit;
};

TEST_P(EditTest, CreationTextSendsNoChange)
{
    EXPECT_EQ(Text(), L"initial");
    EXPECT_EQ(parent.Changes(), 0);
}

TEST_P(EditTest, SetWindowTextNotifiesParentWithIdAndHandle)
{
    edit.SetWindowText(L"new text");
    EXPECT_EQ(Text(), L"new text");
    // Exactly one: creation sent nothing and a single set sends a single EN_CHANGE.
    ASSERT_EQ(parent.Changes(), 1);
    EXPECT_EQ(parent.senders.back(), reinterpret_cast<LPARAM>(edit.GetSafeHwnd()));
    // Room for three characters and the terminator, so the text is cut to "new" and the returned 3
    // leaves the terminator out. The full length is still reported as 8.
    wchar_t buffer[4];
    EXPECT_EQ(edit.GetWindowTextW(buffer, 4), 3);
    EXPECT_EQ(std::wstring(buffer), L"new");
    EXPECT_EQ(edit.GetWindowTextLength(), 8);
}

// A text set by the program leaves the caret at its start, so a narrow field shows the
// beginning of the text, not its end.
TEST_P(EditTest, SetWindowTextPutsTheCaretAtTheStart)
{
    // Moves the caret away from 0 first; otherwise an untouched caret could pass for one that was
    // reset.
    edit.SetSel(3, 3);
    edit.SetWindowText(L"01A2D9CF-6514-7000-8000-ED02D4AD4669");
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

TEST_P(EditTest, SelectionAndReplace)
{
    struct Case
    {
        int start, end;
        int wantStart, wantEnd;
        const wchar_t* replacement;
        const wchar_t* wantText;
    };
    // The text has 11 characters. An end of -1 or one past the text, such as 100, becomes 11; a
    // start of -1 drops the selection and leaves the caret where it was. Replacing 3 to 11 of
    // "hello world" with "p" gives "hel" + "p".
    const std::vector<Case> cases = {
        {0, 5, 0, 5, L"HELLO", L"HELLO world"},
        {6, -1, 6, 11, L"there", L"hello there"},
        {0, -1, 0, 11, L"", L""},
        {5, 5, 5, 5, L",", L"hello, world"},
        {3, 100, 3, 11, L"p", L"help"},
        {-1, 0, 11, 11, L"!", L"hello world!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantText);
        edit.SetWindowText(L"hello world");
        // Setting the text leaves the caret at 0, so it is moved to 11 here. The case with start
        // -1 depends on it: its "!" is inserted at 11.
        edit.SetSel(11, 11);
        edit.SetSel(c.start, c.end);
        int start = -2, end = -2;
        edit.GetSel(start, end);
        EXPECT_EQ(start, c.wantStart);
        EXPECT_EQ(end, c.wantEnd);
        // The packed form carries the start in the low word and the end in the high word: 6 to 11
        // is 0x000B0006.
        EXPECT_EQ(edit.GetSel(), static_cast<DWORD>(c.wantStart) | (static_cast<DWORD>(c.wantEnd) << 16));
        // Counted after SetWindowText has sent its own notification, so the difference belongs to
        // ReplaceSel alone. Even replacing everything with an empty string must notify once.
        const int before = parent.Changes();
        edit.ReplaceSel(c.replacement);
        EXPECT_EQ(Text(), c.wantText);
        EXPECT_EQ(parent.Changes(), before + 1);
    }
}

TEST_P(EditTest, LimitCutsReplacementButKeepsSetText)
{
    edit.LimitText(5);
    EXPECT_EQ(edit.GetLimitText(), 5u);
    edit.SetWindowText(L"abc");
    edit.SetSel(3, 3);
    // Three characters under a limit of 5 leave room for two, so "de" goes in and "fgh" is
    // dropped.
    edit.ReplaceSel(L"defgh");
    EXPECT_EQ(Text(), L"abcde");
    // The limit binds insertion, not text set by the program: all 16 characters stay.
    edit.SetWindowText(L"longer than five");
    EXPECT_EQ(Text(), L"longer than five");
    edit.SetSel(0, 6);
    // Deleting must work while the text is over the limit, and the ten characters that remain are
    // still above 5.
    edit.ReplaceSel(L"");
    EXPECT_EQ(Text(), L" than five");
    // A limit of 0 means no limit, so eight more characters fit in front of the ten.
    edit.LimitText(0);
    edit.SetSel(-1, -1);
    edit.SetSel(0, 0);
    edit.ReplaceSel(L"no limit");
    EXPECT_EQ(Text(), L"no limit than five");
}

TEST_P(EditTest, ReadOnlyRefusesTyping)
{
    edit.GetWidget()->setFocus();
    EXPECT_TRUE(edit.SetReadOnly(TRUE));
    // Everything is selected, so accepted typing would replace the text. The same selection still
    // holds after read-only is lifted, which is why the result is "typed" and not a mixture with
    // "initial".
    edit.SetSel(0, -1);
    QTest::keyClicks(edit.GetWidget(), "typed");
    EXPECT_EQ(Text(), L"initial");
    EXPECT_TRUE(edit.SetReadOnly(FALSE));
    QTest::keyClicks(edit.GetWidget(), "typed");
    EXPECT_EQ(Text(), L"typed");
    EXPECT_GE(parent.Changes(), 1);
}

TEST_P(EditTest, UserTypingStopsAtLimit)
{
    edit.SetWindowText(L"");
    edit.LimitText(3);
    QTest::keyClicks(edit.GetWidget(), "abcdef");
    EXPECT_EQ(Text(), L"abc");
}

TEST_P(EditTest, MessagesReachTheMembers)
{
    // Positions 1 to 3 of "initial" cover "ni"; replacing them leaves "i" + "XY" + "tial".
    edit.SendMessage(EM_SETSEL, 1, 3);
    DWORD start = 0, end = 0;
    edit.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    edit.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(L"XY"));
    EXPECT_EQ(Text(), L"iXYtial");
}

INSTANTIATE_TEST_SUITE_P(Styles, EditTest, ::testing::Values(DWORD{0}, ES_MULTILINE),
                         [](const auto& info) { return info.param ? "MultiLine" : "SingleLine"; });

TEST(EditWidget, StyleChoosesTheWidget)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, 0, RECT{0, 0, 100, 100}, nullptr, 0));
    CEdit single, multi;
    ASSERT_TRUE(single.Create(nullptr, nullptr, ES_PASSWORD, RECT{}, &parent, 1));
    ASSERT_TRUE(multi.Create(nullptr, nullptr, ES_MULTILINE | ES_READONLY, RECT{}, &parent, 2));
    // qobject_cast gives null for another widget class, so the null check is what proves which
    // widget the style selected.
    auto* line = qobject_cast<QLineEdit*>(single.GetWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    auto* plain = qobject_cast<QPlainTextEdit*>(multi.GetWidget());
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isReadOnly());
}

} // namespace

TEST_P(EditTest, TextThroughTheWindowBaseIsTheControlsText)
{
    // Calls go through a base pointer, so text kept separately by the window base would show up
    // here as a mismatch.
    CWnd* window = &edit;
    window->SetWindowText(L"through the base");
    EXPECT_EQ(Text(), L"through the base");
    std::wstring text;
    window->GetWindowText(text);
    EXPECT_EQ(text, L"through the base");
    wchar_t buffer[8] = {};
    EXPECT_EQ(window->GetWindowTextW(buffer, 8), 7);
    EXPECT_STREQ(buffer, L"through");
}

namespace {

// Refuses digits by answering their WM_CHAR itself and records the clipboard messages.
class CNoDigitsEdit : public CEdit
{
public:
    std::vector<wchar_t> offered;
    std::vector<UINT> clipboard;
    bool refusePaste = false;

    // Characters are recorded before the digit check, so refused ones appear in the list too.
    // Returning 0 without calling the base is what keeps a digit, or a refused paste, out of the
    // text.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAR) {
            offered.push_back(static_cast<wchar_t>(wParam));
            if (wParam >= L'0' && wParam <= L'9')
                return 0;
        }
        if (message == WM_PASTE || message == WM_COPY || message == WM_CUT || message == WM_UNDO) {
            clipboard.push_back(message);
            if (message == WM_PASTE && refusePaste)
                return 0;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    }
};

class EditCharTest : public ::testing::TestWithParam<DWORD>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", 0, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(edit.Create(nullptr, L"", GetParam() | WS_VISIBLE, RECT{0, 0, 200, 60}, &parent, IDC_EDIT));
        // The key tests type into the widget, so it is given the focus once it exists.
        edit.GetWidget()->setFocus();
    }
    std::wstring Text() const
    {
        std::wstring text;
        edit.GetWindowText(text);
        return text;
    }

    CWnd parent;
    CNoDigitsEdit edit;
};

TEST_P(EditCharTest, RefusedCharactersAreNotInserted)
{
    QTest::keyClicks(edit.GetWidget(), "a1b22c");
    EXPECT_EQ(Text(), L"abc");
    EXPECT_EQ(std::wstring(edit.offered.begin(), edit.offered.end()), L"a1b22c");
    // Backspace takes the same path: it is offered as '\b' and, not being refused, deletes the
    // "c".
    QTest::keyClick(edit.GetWidget(), Qt::Key_Backspace);
    EXPECT_EQ(Text(), L"ab");
    EXPECT_EQ(edit.offered.back(), L'\b');
    // Ctrl with a letter is offered as its control code.
    QTest::keyClick(edit.GetWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.offered.back(), wchar_t{1});
}

TEST_P(EditCharTest, CharactersSentByCodeAreTypedByTheDefault)
{
    // A sent WM_CHAR passes the same filter as a key press: "7" is dropped, and code 8 later
    // deletes the "y".
    edit.SendMessage(WM_CHAR, L'x');
    edit.SendMessage(WM_CHAR, L'7');
    edit.SendMessage(WM_CHAR, L'y');
    EXPECT_EQ(Text(), L"xy");
    edit.SendMessage(WM_CHAR, 8);
    EXPECT_EQ(Text(), L"x");
}

TEST_P(EditCharTest, PasteKeysGoThroughThePasteMessage)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    edit.refusePaste = true;
    QTest::keyClick(edit.GetWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit.GetWidget(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Text(), L"");
    // Both key combinations arrive as WM_PASTE, and refusing the message leaves the text empty
    // although the clipboard holds some.
    EXPECT_EQ(edit.clipboard, (std::vector<UINT>{WM_PASTE, WM_PASTE}));
    edit.refusePaste = false;
    QTest::keyClick(edit.GetWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), L"pasted");
    // Selects "pas", so the cut leaves "ted" and the undo below has something to bring back.
    edit.SendMessage(EM_SETSEL, 0, 3);
    QTest::keyClick(edit.GetWidget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(), L"ted");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pas"));
    EXPECT_TRUE(edit.SendMessage(EM_CANUNDO));
    EXPECT_TRUE(edit.SendMessage(EM_UNDO));
    EXPECT_EQ(Text(), L"pasted");
    // Ctrl+Z undoes through WM_UNDO.
    QTest::keyClick(edit.GetWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.clipboard.back(), WM_UNDO);
}

TEST_P(EditCharTest, CueBannerAndGeometry)
{
    EXPECT_TRUE(edit.SendMessage(EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(L"Search")));
    wchar_t buffer[16] = {};
    EXPECT_TRUE(edit.SendMessage(EM_GETCUEBANNER, reinterpret_cast<WPARAM>(buffer), 16));
    EXPECT_STREQ(buffer, L"Search");
    // A short buffer gets a cut, terminated copy and still counts as success; a null buffer fails.
    wchar_t small[4] = {};
    EXPECT_TRUE(edit.SendMessage(EM_GETCUEBANNER, reinterpret_cast<WPARAM>(small), 4));
    EXPECT_STREQ(small, L"Sea");
    EXPECT_FALSE(edit.SendMessage(EM_GETCUEBANNER, 0, 4));

    edit.SetWindowText(L"abcdef");
    RECT area{};
    edit.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    EXPECT_GT(area.right - area.left, 50);
    EXPECT_GT(area.bottom, area.top);
    // Left of the text is its first character, far right its end.
    EXPECT_EQ(LOWORD(edit.SendMessage(EM_CHARFROMPOS, 0,
                                      MAKEWPARAM(static_cast<WORD>(area.left), static_cast<WORD>(area.top + 2)))),
              0);
    // The low word of the answer is the character index. Six short letters end well before the
    // right edge, so a point there maps to 6, the position after the last one.
    EXPECT_EQ(LOWORD(edit.SendMessage(EM_CHARFROMPOS, 0,
                                      MAKEWPARAM(static_cast<WORD>(area.right - 2), static_cast<WORD>(area.top + 2)))),
              6);
    edit.SetSel(6, 6);
    EXPECT_TRUE(edit.SendMessage(EM_SCROLLCARET));
    const CRect caret = edit.GetCaretRect();
    EXPECT_GT(caret.left, area.left);
    // The caret comes into view with its selection kept.
    edit.SetSel(1, 4);
    EXPECT_TRUE(edit.SendMessage(EM_SCROLLCARET));
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
}

INSTANTIATE_TEST_SUITE_P(Styles, EditCharTest, ::testing::Values(DWORD{0}, ES_MULTILINE),
                         [](const auto& info) { return info.param ? "MultiLine" : "SingleLine"; });

} // namespace

namespace {

TEST_P(EditCharTest, InputMethodTextIsOfferedToo)
{
    QInputMethodEvent commit;
    // The commit arrives as one string but is filtered character by character: "1" is refused
    // while "a" and "b" go in.
    commit.setCommitString(QStringLiteral("a1b"));
    QCoreApplication::sendEvent(edit.GetWidget(), &commit);
    EXPECT_EQ(Text(), L"ab");
    QInputMethodEvent clean;
    clean.setCommitString(QStringLiteral("cd"));
    QCoreApplication::sendEvent(edit.GetWidget(), &clean);
    EXPECT_EQ(Text(), L"abcd");
    EXPECT_FALSE(edit.GetWidget()->acceptDrops());
}

} // namespace

namespace {

// Records the key presses that reach a widget.
class KeyRecorder : public QObject
{
public:
    std::vector<int> keys;
    // Watches without consuming: the base filter returns false, so the event goes on to the
    // widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return QObject::eventFilter(watched, event);
    }
};

TEST_P(EditCharTest, KeysTheEditLeavesReachItsParent)
{
    KeyRecorder recorder;
    parent.GetWidget()->installEventFilter(&recorder);
    QTest::keyClick(edit.GetWidget(), Qt::Key_Escape);
    // Letters are used up by the edit, so Escape must remain the only key the parent has seen.
    QTest::keyClicks(edit.GetWidget(), "ab");
    EXPECT_EQ(recorder.keys, std::vector<int>{Qt::Key_Escape});
    // The multi-line form is left out because Enter belongs to its text there, and a line break
    // would spoil the check of "ab" below.
    if (!GetParam()) {
        // A single-line edit leaves Enter to its dialog.
        QTest::keyClick(edit.GetWidget(), Qt::Key_Return);
        EXPECT_EQ(recorder.keys.back(), Qt::Key_Return);
    }
    EXPECT_EQ(Text(), L"ab");
    parent.GetWidget()->removeEventFilter(&recorder);
}

} // namespace
