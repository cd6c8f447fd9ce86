// The input box: its checks of each change, Enter, pasted line breaks, and the copy of the
// history.

#include "ChatFixture.h"

#include "gui/platform/ui/Accelerators.h"
#include "support/PopupTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include <functional>

namespace {

// Adds an attached server to the chat fixture, so that the tree has an item to select as the
// receiver.
class ChatInputTest : public kez::chat::test::ChatTest
{
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        // A fatal assertion in the base SetUp returns from there alone. Without this check Attach
        // would go on to use a chat frame or view that may be null.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Attach(serverId));
    }

    std::wstring Box() const
    {
        std::wstring text;
        view->GetInput().GetWindowText(text);
        return text;
    }
    // Gives -1 while text is selected, so a case that expects a position also fails if the box is
    // left with a selection.
    long Caret() const
    {
        long start = 0;
        long end = 0;
        view->GetInput().GetSel(start, end);
        return start == end ? start : -1;
    }
};

TEST_F(ChatInputTest, EachChangeOfTheBoxIsCheckedAndEnterSends)
{
    const std::wstring warning = L"The message contained 2 characters that are not allowed!\nThey will be "
                                 L"automatically replaced by '_'!\nSend the automatically corrected message now "
                                 L"or\ncorrect it yourself before sending it.\nThe invalid characters were: '$' "
                                 L"';'!";
    struct Case
    {
        const char* name;
        std::vector<std::wstring> changes; // what the user leaves in the box, one change each
        std::wstring box;
        long caret; // -1: not checked
        std::size_t beeps;
        std::wstring warning;
        std::vector<std::wstring> history;
        std::function<void()> before;
    };
    // A line break counts as Enter when it is the one thing added: "ab" to "a\nb" sends "ab".
    // Going from the empty box to "one\ntwo" adds text as well, so the break is dropped and
    // "onetwo" stays. For "x$$$" the first change leaves "x$$" with one beep; setting "x$$" again
    // leaves "x$" with the second.
    const Case cases[] = {
        {"one dollar is taken out", {L"ab$c"}, L"abc", 2, 1, {}, {}, nullptr},
        {"two kinds are replaced", {L"a$b;c"}, L"a_b_c", 1, 0, warning, {}, nullptr},
        {"three dollars go one per change", {L"x$$$", L"x$$"}, L"x$", 1, 2, {}, {}, nullptr},
        {"enter in an empty box", {L"\n"}, L"", -1, 0, {}, {}, nullptr},
        {"enter after hi", {L"h", L"hi", L"hi\n"}, L"", -1, 0, {}, {L"hi"}, nullptr},
        {"a pasted line break is dropped", {L"one\ntwo"}, L"onetwo", 3, 0, {}, {}, nullptr},
        {"enter after the pasted text", {L"one\ntwo", L"onetwo\n"}, L"", -1, 0, {}, {L"onetwo"}, nullptr},
        {"enter inside the text sends too", {L"ab", L"a\nb"}, L"", -1, 0, {}, {L"ab"}, nullptr},
        {"a failed send keeps the text",
         {L"hi", L"hi\n"},
         L"hi",
         -1,
         0,
         {},
         {},
         [&] { users->GetTree().SelectItem(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->GetHistory().ResetContent();
        view->GetInput().SetWindowText(L"");
        // Sending needs a receiver, so the root item is selected for every case. The failing case
        // clears the selection again in its before step, which therefore has to run after this
        // line.
        users->GetTree().SelectItem(users->GetTree().GetRootItem());
        view->GetInput().EnableWindow(TRUE);
        if (c.before)
            c.before();
        // Cleared after the preparation, since emptying the box is itself a change, and just
        // before the changes under test, so that the counts belong to them.
        beeps.clear();
        boxes.Clear();
        for (const std::wstring& change : c.changes)
            view->GetInput().SetWindowText(change.c_str());
        EXPECT_EQ(Box(), c.box);
        if (c.caret >= 0) {
            EXPECT_EQ(Caret(), c.caret);
        }
        EXPECT_EQ(beeps.size(), c.beeps);
        const std::vector<std::wstring> history = History();
        // Compares as many lines as the case expects and ignores later ones, such as the server's
        // echo, whose arrival is not timed. With {"hi", echo} against {"hi"} the first line
        // decides. The minimum keeps the range inside a shorter history, which then fails by its
        // size.
        EXPECT_EQ(std::vector<std::wstring>(
                      history.begin(), history.begin() + static_cast<long>(std::min(history.size(), c.history.size()))),
                  c.history);
        if (!c.warning.empty()) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.warning);
            EXPECT_EQ(boxes.Last().caption, L"Warning");
        } else if (c.before) {
            // A before step is taken as the sign of the missing receiver. A new case that uses
            // before for something else would need its own branch here.
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, L"Select a Receiver for your message !");
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
    }
}

TEST_F(ChatInputTest, EnterOnTheKeyboardSendsAndTheEchoFollows)
{
    QWidget* window = host.GetWidget();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QWidget* input = view->GetInput().GetWidget();
    input->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(input, "hello");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(Box(), L"");
    ASSERT_FALSE(History().empty());
    // The typed text is shown first as it is; the echo from the server follows later with sender
    // and receiver, so it is waited for by its ending.
    EXPECT_EQ(History().front(), L"hello");
    EXPECT_TRUE(WaitForLineEnding(L"[Administrator->" + DisplayName() + L"]: hello"));
}

TEST_F(ChatInputTest, TheWholeHistoryIsCopiedAlsoByCtrlCInTheInput)
{
    struct Case
    {
        const char* name;
        std::vector<std::wstring> lines;
        QString copied;
    };
    // Every line is copied with one closing break, and a line that already ends in one gets no
    // second: "a\n" and "b" give "a\nb\n".
    const Case cases[] = {
        {"empty", {}, ""},
        {"two lines", {L"a", L"b"}, "a\nb\n"},
        {"a line with its own break", {L"a\n", L"b"}, "a\nb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->GetHistory().ResetContent();
        for (const std::wstring& line : c.lines)
            view->DisplayChatMessage(line);
        // A known old content shows that the copy really wrote, above all in the empty case, where
        // "before" must give way to an empty text.
        QApplication::clipboard()->setText("before");
        EXPECT_TRUE(view->CopyAllToClipboard());
        EXPECT_EQ(QApplication::clipboard()->text(), c.copied);
    }

    kez::ui::InstallPreTranslateWalk();
    QWidget* window = host.GetWidget();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QWidget* input = view->GetInput().GetWidget();
    input->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Until([&] { return view->HasInputFocus(); }));
    QTest::keyClicks(input, "typed");
    // With the whole input selected, an ordinary copy would yield "typed". The expected text is
    // what the last case of the loop left in the history, so changing that case changes the result
    // below.
    view->GetInput().SetSel(0, -1);
    QApplication::clipboard()->setText("before");
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "a\nb\n") << "the history, not the selected input";
    EXPECT_EQ(Box(), L"typed");
}

} // namespace

namespace {

TEST_F(ChatInputTest, OnlyTheHistorysContextMenuOffersTheCopy)
{
    view->DisplayChatMessage(L"kept");
    QApplication::clipboard()->setText("before");
    // From elsewhere in the view no menu opens.
    view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->GetInput().GetSafeHwnd()), MAKELPARAM(-1, -1));
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    std::vector<std::wstring> entries;
    // Set up before the message is sent, because the menu opens while that message is handled and
    // has to be operated from within.
    kez::ui::test::WhenPopupShows([&](QMenu* popup) {
        QAction* copy = nullptr;
        for (QAction* action : popup->actions()) {
            entries.push_back(action->text().toStdWString());
            if (action->text().startsWith("&Copy"))
                copy = action;
        }
        // Without a copy entry the menu is closed, so that the test ends in a failed expectation
        // instead of an open popup.
        if (!copy) {
            popup->close();
            return;
        }
        popup->setActiveAction(copy);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->GetHistory().GetSafeHwnd()), MAKELPARAM(-1, -1));
    ASSERT_EQ(entries.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this tests the
    // beginning and allows a shortcut text after it.
    EXPECT_EQ(entries.front().rfind(L"&Copy", 0), 0u);
    // The command may run after the menu has closed, so the clipboard is polled for up to two
    // seconds.
    EXPECT_TRUE(Until([] { return QApplication::clipboard()->text() == "kept\n"; }, 2000));
}

} // namespace
