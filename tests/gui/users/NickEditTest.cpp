/*
 * Exercises the nickname edit control: which characters it accepts, how it explains a refused key,
 * and how it repairs pasted text. Typing is simulated with Qt key events and pasting with WM_PASTE
 * after the clipboard has been filled. Feedback is seen in three places: a beep hook that counts,
 * the balloon and its text, and the mouse pointer, which moves to the caret. The hook is global,
 * so the fixture installs it before the control exists and removes it after each test.
 */
#include "gui/users/NickEdit.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CursorPos.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <string>

namespace {

constexpr UINT IDC_NICK = 3335;

class NickEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook captures this fixture, so TearDown has to replace it with an empty one before
        // the object goes away.
        kez::ui::SetBeepHook([this](UINT) { ++beeps; });
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 400, 200}, nullptr, 0));
        ASSERT_TRUE(edit.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 300, 34}, &parent, IDC_NICK));
        edit.GetWidget()->setFocus();
    }
    void TearDown() override { kez::ui::SetBeepHook({}); }

    std::wstring Text() const
    {
        std::wstring text;
        edit.GetWindowText(text);
        return text;
    }

    CWnd parent;
    // Declared after its parent, so it is destroyed first.
    CNickEdit edit;
    int beeps = 0;
};

TEST(NickEditValidate, AsksTheLibrarysLoginNameRuleThroughTheAnsiCodePage)
{
    struct Case
    {
        wchar_t ch;
        bool valid;
    };
    // é is one byte of the code page, beyond ASCII; € is 0x80 there, which begins no
    // character; 中 is not in the code page and is judged as its '?'.
    const Case cases[] = {
        {L'a', true},      {L'Z', true},       {L'7', true},       {L'_', true},  {L'-', true},
        {L'.', true},      {L' ', false},      {L'/', false},      {L'@', false}, {L'?', false},
        {L'\u00E9', true}, {L'\u20AC', false}, {L'\u4E2D', false},
    };
    const CNickEdit::CValidate validate;
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, validate.IsValidChar(&c.ch)) << static_cast<int>(c.ch);

    // Clone hands over ownership, and the cast checks that the copy keeps its class and with it
    // the rule for nicknames.
    std::unique_ptr<IInputValidator> copy(validate.Clone());
    ASSERT_NE(nullptr, dynamic_cast<CNickEdit::CValidate*>(copy.get()));
    const wchar_t space = L' ';
    EXPECT_FALSE(copy->IsValidChar(&space));
}

TEST_F(NickEditTest, ControlCharactersAlwaysPass)
{
    // Backspace, tab, line feed and carriage return. A filter that refused them would block
    // editing keys and not just text.
    for (const WCHAR ch : {WCHAR(8), WCHAR(9), WCHAR(10), WCHAR(13)})
        EXPECT_TRUE(edit.IsCharAccepted(ch)) << static_cast<int>(ch);
    EXPECT_FALSE(edit.IsCharAccepted(L' '));
}

TEST_F(NickEditTest, ARefusedTypedCharacterBeepsExplainsAndPointsAtTheCaret)
{
    QTest::keyClicks(edit.GetWidget(), "jo");
    ASSERT_EQ(L"jo", Text());
    // Moves the pointer away first, so that finding it at the caret later can only come from the
    // refusal.
    ASSERT_TRUE(SetCursorPos(0, 0));
    // Measured before the refused key. It still holds afterwards, because neither the text nor the
    // caret moves.
    const CRect caret = edit.GetCaretRect();
    POINT expected{caret.left, caret.top};
    edit.ClientToScreen(&expected);

    QTest::keyClicks(edit.GetWidget(), " ");

    EXPECT_EQ(L"jo", Text());
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(2, start);
    EXPECT_EQ(2, end);
    EXPECT_EQ(1, beeps);
    POINT pointer{};
    ASSERT_TRUE(GetCursorPos(&pointer));
    EXPECT_EQ(expected.x, pointer.x);
    EXPECT_EQ(expected.y, pointer.y);
    EXPECT_TRUE(edit.IsBalloonShown());
    EXPECT_EQ(L"Character ' ' is not allowed for nickname.", edit.GetBalloonText());

    // An accepted character takes the balloon of the earlier refusal away.
    QTest::keyClicks(edit.GetWidget(), "e");
    EXPECT_EQ(L"joe", Text());
    EXPECT_FALSE(edit.IsBalloonShown());
}

TEST_F(NickEditTest, PastesValidTextAsItIsAndRepairsTheRest)
{
    struct Case
    {
        QString clipboard;
        std::wstring inserted;
        bool balloon;
    };
    const Case cases[] = {
        {QStringLiteral("doe.j-2"), L"doe.j-2", false},
        {QStringLiteral("j doe/x"), L"j_doe_x", true},
        {QStringLiteral("a?b\u4E2Dc"), L"a_b\u4E2Dc", true}, // the repair keeps what UTF-8 admits
    };
    for (const Case& c : cases) {
        edit.SetWindowText(L"<>");
        // The caret stands between the two marks, so the result shows that the text went in there:
        // "j doe/x" gives "<j_doe_x>". The marks are no nickname characters themselves, but only
        // the pasted part is repaired.
        edit.SetSel(1, 1);
        beeps = 0;
        QGuiApplication::clipboard()->setText(c.clipboard);
        edit.SendMessage(WM_PASTE);
        EXPECT_EQ(L"<" + c.inserted + L">", Text()) << c.clipboard.toStdString();
        EXPECT_EQ(c.balloon, edit.IsBalloonShown());
        EXPECT_EQ(c.balloon ? 1 : 0, beeps);
        if (c.balloon) {
            EXPECT_EQ(L"Replaced invalid characters.\nModified pasted string is '" + c.inserted + L"'.",
                      edit.GetBalloonText());
        }
        QTest::keyClick(edit.GetWidget(), Qt::Key_End);
    }
}

TEST_F(NickEditTest, ARepairedPasteReplacesTheSelection)
{
    edit.SetWindowText(L"old name");
    edit.SetSel(0, 3);
    QGuiApplication::clipboard()->setText(QStringLiteral("new one"));
    edit.SendMessage(WM_PASTE);
    // "old" was selected and is replaced by the repaired text. The space after it was there before
    // the paste and stays.
    EXPECT_EQ(L"new_one name", Text());
}

} // namespace
