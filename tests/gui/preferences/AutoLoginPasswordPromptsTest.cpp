/*
 * Drives the password prompts through their real dialogs, with a timer standing in for the user.
 * WithSteps starts the timer and then makes the blocking prompt call; ticks arriving while a
 * dialog is open hand it the next scripted step, which types text and presses a button. A wrong
 * entry leaves the same dialog open, so one dialog can use up several steps. Each case pairs a
 * script with the expected result and the number of dialogs or failed tries.
 */
#include "gui/preferences/AutoLoginPasswordPrompts.h"

#include "base/utilities/PasswordScrambler.h"
#include "gui/controls/ModalDriver.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "gui/login/DlgPassword.h"
#include "gui/platform/ui/Edit.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

using Step = std::function<void(CDlgPassword&)>;

// Types into the shown rows of the password dialog and presses OK.
Step Enter(const wchar_t* first, const wchar_t* second = nullptr, const wchar_t* third = nullptr)
{
    // Captures the pointers by value, not the text, so callers must pass strings that outlive the
    // step, such as literals.
    return [=](CDlgPassword& dialog) {
        const int edits[3] = {CDlgPassword::IDC_ED_CURRENT, CDlgPassword::IDC_ED_NEW, CDlgPassword::IDC_ED_CONFIRM};
        const wchar_t* texts[3] = {first, second, third};
        for (int row = 0; row < 3; ++row) {
            // A null text leaves its row untouched: Enter(nullptr, L"fresh", L"fresh") fills only
            // the new and confirm rows.
            if (texts[row])
                dynamic_cast<CEdit*>(dialog.GetDlgItem(edits[row]))->SetWindowText(texts[row]);
        }
        dynamic_cast<CButton*>(dialog.GetDlgItem(IDOK))->Button()->click();
    };
}

Step Cancel()
{
    return [](CDlgPassword& dialog) { dynamic_cast<CButton*>(dialog.GetDlgItem(IDCANCEL))->Button()->click(); };
}

// Runs the action while each shown password dialog, in turn, gets the next step. A dialog
// is told from the one before by its widget, watched until it goes: a later dialog may be
// made at the address of an ended one.
void WithSteps(std::vector<Step> steps, const std::function<void()>& action, std::vector<std::wstring>* captions)
{
    std::size_t next = 0;
    QPointer<QWidget> last;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        for (CWnd* wnd : CWnd::GetTopLevelWindows(::GetCurrentThreadId())) {
            auto* dialog = dynamic_cast<CDlgPassword*>(wnd);
            if (!dialog || !dialog->GetWidget() || !dialog->GetWidget()->isVisible())
                continue;
            // The caption is recorded once per dialog, not per step, so three wrong guesses in one
            // dialog add a single entry.
            if (dialog->GetWidget() != last && captions)
                captions->push_back(dialog->m_strCaption);
            last = dialog->GetWidget();
            // The index advances before the step runs, so a tick that arrives during the step
            // would take the following one. Once the script is used up the dialog is cancelled,
            // which lets the blocked call return instead of hanging the test.
            if (next < steps.size())
                steps[next++](*dialog);
            else
                dialog->EndDialog(IDCANCEL);
            // One step per tick: the step may have closed the dialog, so the rest of the window
            // list is not visited.
            return;
        }
    });
    // Must start before the action, which does not return until its dialogs have ended.
    ticks.start();
    action();
}

class PasswordPromptsTest : public kez::test::AppFixture
{
protected:
    kez::preferences::IAutoLoginPasswordPrompts& prompts = kez::preferences::GetAutoLoginPasswordPrompts();
    kez::test::MessageBoxResponder boxes;
};

TEST_F(PasswordPromptsTest, ANewPasswordComesBackOnlyInStoredForm)
{
    const std::string current = PasswordScrambler::ToStoredForm("old-secret");
    struct Case
    {
        const char* name;
        bool askCurrent;
        std::vector<Step> steps;
        bool accepted;
        int dialogs;
    };
    // In "change" the first dialog checks the old password and a second takes the new one, giving
    // two captions. In "wrong current" all three tries happen in the first dialog, so the second
    // never appears.
    const Case cases[] = {
        {"set", false, {Enter(nullptr, L"fresh", L"fresh")}, true, 1},
        {"change", true, {Enter(L"old-secret"), Enter(nullptr, L"fresh", L"fresh")}, true, 2},
        {"wrong current", true, {Enter(L"guess"), Enter(L"guess"), Enter(L"guess")}, false, 1},
        {"cancelled", false, {Cancel()}, false, 1},
    };
    for (const Case& c : cases) {
        std::string stored;
        bool accepted = false;
        std::vector<std::wstring> captions;
        WithSteps(
            c.steps,
            [&] {
                accepted = prompts.AskNewPassword(nullptr, current, c.askCurrent, L"Change password for 'Auto login'",
                                                  3, stored);
            },
            &captions);
        EXPECT_EQ(accepted, c.accepted) << c.name;
        EXPECT_EQ(static_cast<int>(captions.size()), c.dialogs) << c.name;
        for (const std::wstring& caption : captions)
            EXPECT_EQ(caption, L"Change password for 'Auto login'") << c.name;
        if (c.accepted) {
            // The result is checked with Matches instead of against a fixed string, and only on
            // acceptance.
            EXPECT_TRUE(PasswordScrambler::IsEncryptedForm(stored.c_str())) << c.name;
            EXPECT_TRUE(PasswordScrambler::Matches("fresh", stored.c_str())) << c.name;
        }
    }
}

TEST_F(PasswordPromptsTest, TheOldPasswordIsEnteredAgainstItsStoredForm)
{
    const std::string stored = PasswordScrambler::ToStoredForm("old-secret");
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        bool entered;
        unsigned char failed;
    };
    // Only wrong entries count as failures: one wrong try followed by Cancel reports 1, and three
    // wrong tries reach the limit and report 3.
    const Case cases[] = {
        {"right", {Enter(L"old-secret")}, true, 0},
        {"second try", {Enter(L"nope"), Enter(L"old-secret")}, true, 1},
        {"one wrong, then cancel", {Enter(L"nope"), Cancel()}, false, 1},
        {"all wrong", {Enter(L"a"), Enter(L"b"), Enter(L"c")}, false, 3},
    };
    for (const Case& c : cases) {
        // No case expects 99, so a prompt that never writes the count is noticed, even where 0 is
        // expected.
        unsigned char failed = 99;
        bool entered = false;
        WithSteps(
            c.steps, [&] { entered = prompts.AskPassword(nullptr, stored, L"Revoke", 3, failed); }, nullptr);
        EXPECT_EQ(entered, c.entered) << c.name;
        EXPECT_EQ(failed, c.failed) << c.name;
    }
}

} // namespace
