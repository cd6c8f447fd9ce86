/*
 * Drives the modal dialog that edits one table value and checks what ends up in that value. A test
 * passes a list of steps, such as typing, clicking or capturing the dialog's state, to
 * RunModalWithSteps, and compares the captured states after the dialog has closed. The cases cover
 * plain text, Base64 values edited in decoded form, read-only values and line breaks.
 */
#include "gui/addons/UserTablesAutoFormEdit.h"

#include "gui/controls/ModalDriver.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "support/MessageBoxResponder.h"

#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

using kez::test::ButtonOf;
using kez::test::RunModalWithSteps;
using Step = std::function<void(QWidget&)>;

QTextEdit* BoxOf(QWidget& dialog)
{
    return dialog.findChild<QTextEdit*>();
}

// The marker text keeps a missing box apart from an empty one.
std::wstring BoxText(QWidget& dialog)
{
    QTextEdit* box = BoxOf(dialog);
    return box ? box->toPlainText().toStdWString() : L"<no box>";
}

// Moves the cursor first, since typed keys go in where it stands. The keys are captured by value,
// because the step runs after this function has returned.
Step TypeAtEnd(const QString& keys)
{
    return [keys](QWidget& dialog) {
        QTextEdit* box = BoxOf(dialog);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, keys);
    };
}

Step Click(int id)
{
    return [id](QWidget& dialog) {
        QPushButton* button = ButtonOf(dialog, id);
        ASSERT_NE(button, nullptr);
        button->click();
    };
}

// Copied out while the dialog is open, so that a test can compare several moments of one run
// afterwards.
struct SState
{
    std::wstring caption;
    std::wstring box;
    std::wstring base64Text;
    bool base64Enabled = false;
    bool okEnabled = false;
};

// Keeps a reference, so the SState has to outlive the modal run.
Step Capture(SState& state)
{
    return [&state](QWidget& dialog) {
        state.caption = dialog.windowTitle().toStdWString();
        state.box = BoxText(dialog);
        QPushButton* base64 = ButtonOf(dialog, CUserTablesAutoFormEdit::IDC_PB_BASE64);
        QPushButton* ok = ButtonOf(dialog, IDOK);
        ASSERT_NE(base64, nullptr);
        ASSERT_NE(ok, nullptr);
        state.base64Text = base64->text().toStdWString();
        state.base64Enabled = base64->isEnabled();
        state.okEnabled = ok->isEnabled();
    };
}

class UserTablesAutoFormEditTest : public kez::test::AppFixture
{
protected:
    kez::test::MessageBoxResponder responder;
};

TEST_F(UserTablesAutoFormEditTest, OnlyCleanBase64OfUtf8TextCanBeDecoded)
{
    struct Case
    {
        const wchar_t* text;
        bool decodable;
    };
    // A decodable text has to give UTF-8 and come out the same when encoded again. In aGVsbG9= the
    // 9 stands for 61 and in aGVsbG8= the 8 stands for 60; they differ only in the two low bits
    // that padding leaves unused, so both hold "hello" but only the second is what encoding gives.
    const Case cases[] = {
        {L"", false},          {L"aGVsbG8=", true}, // "hello"
        {L"w6lsw6g=", true},                        // "élè"
        {L"aGVsbG8", false},                        // padding missing: encoding again differs
        {L"aGVsbG9=", false},                       // a non-canonical last character
        {L"/w==", false},                           // 0xFF is no UTF-8 text
        {L"aGVs bG8=", false},                      // a blank is outside the alphabet
        {L"hello!", false},    {L"YQ==", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUserTablesAutoFormEdit::IsDecodableBase64(c.text), c.decodable) << c.text;
}

TEST_F(UserTablesAutoFormEditTest, AnEmptyValueCanOnlyBeTypedAndOkFollowsTheChange)
{
    std::wstring value;
    CUserTablesAutoFormEdit dialog(L"Note", value, true, nullptr);
    SState opened, typed, undone;
    // OK follows the comparison with the opening value, not the act of typing: x enables it, and
    // deleting the x disables it again.
    const INT_PTR result = RunModalWithSteps(dialog, {Capture(opened), TypeAtEnd("x"), Capture(typed),
                                                      [](QWidget& d) { QTest::keyClick(BoxOf(d), Qt::Key_Backspace); },
                                                      Capture(undone), Click(IDCANCEL)});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(opened.caption, L"Edit value of 'Note'");
    EXPECT_FALSE(opened.base64Enabled);
    EXPECT_EQ(opened.base64Text, L"Decode Base64");
    EXPECT_FALSE(opened.okEnabled);
    EXPECT_TRUE(typed.okEnabled);
    EXPECT_FALSE(undone.okEnabled);
    EXPECT_EQ(value, L"");
}

TEST_F(UserTablesAutoFormEditTest, ADecodedValueIsEditedAsTextAndComesBackEncoded)
{
    std::wstring value = L"aGVsbG8=";
    CUserTablesAutoFormEdit dialog(L"Data", value, true, nullptr);
    SState opened, decoded, typed;
    // Decoding shows "hello", typing makes it "hello!", and OK stores the encoded form. Six bytes
    // fill two groups of three, so the new value needs no padding.
    const INT_PTR result = RunModalWithSteps(dialog, {Capture(opened), Click(CUserTablesAutoFormEdit::IDC_PB_BASE64),
                                                      Capture(decoded), TypeAtEnd("!"), Capture(typed), Click(IDOK)});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(opened.base64Enabled);
    EXPECT_EQ(opened.box, L"aGVsbG8=");
    EXPECT_EQ(decoded.box, L"hello");
    EXPECT_EQ(decoded.base64Text, L"Encode Base64");
    EXPECT_FALSE(decoded.okEnabled) << "switching the form changes nothing";
    EXPECT_TRUE(typed.okEnabled);
    EXPECT_EQ(value, L"aGVsbG8h"); // "hello!"
}

TEST_F(UserTablesAutoFormEditTest, SwitchingBackShowsTheStoredFormAgain)
{
    // Holds the two bytes C3 A9, the UTF-8 form of é, so the decoded box shows a single character.
    std::wstring value = L"w6k=";
    CUserTablesAutoFormEdit dialog(L"Data", value, true, nullptr);
    SState decoded, encoded;
    RunModalWithSteps(dialog, {Click(CUserTablesAutoFormEdit::IDC_PB_BASE64), Capture(decoded),
                               Click(CUserTablesAutoFormEdit::IDC_PB_BASE64), Capture(encoded), Click(IDCANCEL)});
    EXPECT_EQ(decoded.box, L"é");
    EXPECT_EQ(encoded.box, L"w6k=");
    EXPECT_EQ(encoded.base64Text, L"Decode Base64");
    EXPECT_FALSE(encoded.okEnabled);
    EXPECT_EQ(value, L"w6k=");
}

TEST_F(UserTablesAutoFormEditTest, AReadOnlyValueCanBeViewedDecodedButNotChanged)
{
    std::wstring value = L"aGVsbG8=";
    // With false as the third argument typed keys do not reach the box, yet the Base64 button
    // still switches the view. OK stays disabled throughout, so the test leaves with Cancel.
    CUserTablesAutoFormEdit dialog(L"Data", value, false, nullptr);
    SState opened, typed, decoded;
    const INT_PTR result =
        RunModalWithSteps(dialog, {Capture(opened), TypeAtEnd("zz"), Capture(typed),
                                   Click(CUserTablesAutoFormEdit::IDC_PB_BASE64), Capture(decoded), Click(IDCANCEL)});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(opened.caption, L"Value of 'Data' (read only!)");
    EXPECT_EQ(typed.box, L"aGVsbG8=");
    EXPECT_FALSE(typed.okEnabled);
    EXPECT_EQ(decoded.box, L"hello");
    EXPECT_FALSE(decoded.okEnabled);
    EXPECT_EQ(value, L"aGVsbG8=");
}

TEST_F(UserTablesAutoFormEditTest, LineBreaksComeBackAsSingleLineFeeds)
{
    // Mixes both kinds of line end. The box already shows single line feeds on opening, so OK also
    // changes the line ends of lines that nobody edited.
    std::wstring value = L"one\r\ntwo\nthree";
    CUserTablesAutoFormEdit dialog(L"Lines", value, true, nullptr);
    SState opened;
    const INT_PTR result = RunModalWithSteps(dialog, {Capture(opened), TypeAtEnd("!"), Click(IDOK)});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(opened.box, L"one\ntwo\nthree");
    EXPECT_EQ(value, L"one\ntwo\nthree!");
}

} // namespace
