/*
 * Checks that Return in the edit part of a combo box sends the combo's own command and not the
 * dialog's OK, and that ordinary typing sends nothing. The dialog records the commands that reach
 * its handlers in one vector, which the tests compare with the expected list. Commands are posted,
 * so the event loop has to run between the key press and the comparison.
 */
#include "gui/controls/ComboBoxRet.h"
#include "gui/controls/DialogControls.h"
#include "gui/platform/ui/MessageMap.h"
#include "support/UiTestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int IDC_COMMAND = 1495;

// A dialog with the combo, its command button and OK, recording the commands it hears.
class CReturnDialog : public CDialog
{
public:
    // Without WS_VISIBLE the dialog stays hidden on creation, and the fixture shows it explicitly
    // once Create has succeeded.
    CReturnDialog() : CDialog(900, nullptr) { m_dwStyle &= ~WS_VISIBLE; }
    std::vector<UINT> commands;
    CComboBoxRet combo;
    CButton send;
    CButton ok;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        combo.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                     RECT{10, 10, 200, 150}, this, IDC_COMMAND);
        kez::controls::CreateDialogButton(send, *this, static_cast<int>(CComboBoxRet::kCommandId), L"Send", 150, 5, 40,
                                          14);
        kez::controls::CreateDialogButton(ok, *this, IDOK, L"OK", 150, 25, 40, 14);
        return TRUE;
    }
    void OnSend() { commands.push_back(CComboBoxRet::kCommandId); }
    // Records IDOK instead of calling the base, which would end the dialog; a Return that reached
    // the default button then shows up in the list.
    void OnOK() override { commands.push_back(IDOK); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReturnDialog, CDialog)
ON_COMMAND(CComboBoxRet::kCommandId, &CReturnDialog::OnSend)
END_MESSAGE_MAP()

class ComboBoxRetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create(900, nullptr));
        dialog.ShowWindow(SW_SHOW);
        // Key events and focus need a window that is really on screen, so the tests start only
        // after it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.GetWidget()));
        ASSERT_NE(dialog.combo.GetEditCtrl(), nullptr);
    }
    void TearDown() override { dialog.DestroyWindow(); }

    // Return typed in the edit part, then the posted messages delivered.
    void TypeReturn(QWidget* target)
    {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    CReturnDialog dialog;
};

// Both cases run on the same dialog; only the enabled state of the command button differs.
TEST_F(ComboBoxRetTest, ReturnInTheEditPartPostsTheCommandAndNeverTheDefaultButton)
{
    struct Case
    {
        const char* name;
        bool sendEnabled;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {"the command button enabled", true, {CComboBoxRet::kCommandId}},
        {"the command button disabled", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous case recorded, since the dialog lives for the whole test.
        dialog.commands.clear();
        dialog.send.EnableWindow(c.sendEnabled ? TRUE : FALSE);
        dialog.combo.SetWindowTextW(L"show sessions");
        TypeReturn(dialog.combo.EditPart());
        // With the button disabled the expected list is empty, so this condition holds at once and
        // the wait ends without proving anything; the extra event pass below gives an unwanted
        // command the chance to arrive.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return dialog.commands.size() >= c.commands.size(); }, 1000));
        QCoreApplication::processEvents();
        // The whole list is compared, so a second command or an added IDOK fails as well.
        EXPECT_EQ(dialog.commands, c.commands);
        // The text stays for the command to read.
        std::wstring text;
        dialog.combo.GetWindowText(text);
        EXPECT_EQ(text, L"show sessions");
    }
}

TEST_F(ComboBoxRetTest, OtherKeysAreTypedAsUsual)
{
    dialog.combo.SetWindowTextW(L"");
    QLineEdit* edit = dialog.combo.EditPart();
    edit->setFocus();
    QTest::keyClicks(edit, "who");
    std::wstring text;
    dialog.combo.GetWindowText(text);
    EXPECT_EQ(text, L"who");
    // Delivers anything the key presses may have posted before the list is checked for being
    // empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.commands.empty());
}

} // namespace
