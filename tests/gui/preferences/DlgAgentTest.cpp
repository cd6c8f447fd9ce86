/*
 * Drives the agent dialog without a user: text goes into its controls, its check button is pressed
 * by message, and OnOK is called directly. A fake check supplies the results the dialog would
 * otherwise get over UDP, and a responder records and answers the message boxes. The fixture's
 * helpers work on a modeless dialog, where the end of the dialog is read from its visibility. The
 * tests that need the end result run a modal dialog instead and act on it from timers inside its
 * loop. Most tests walk a table of cases, and where the dialog is shared between rows, the order
 * of the rows matters.
 */
#include "gui/preferences/DlgAgent.h"

#include "InstalledAgentCheck.h"
#include "gui/platform/ui/Button.h"
#include "gui/preferences/AgentCheck.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

namespace agentdialog {
namespace {

// Answers each check with the next queued result and remembers the time-outs asked with.
class CFakeCheck : public kez::test::CInstalledAgentCheck
{
public:
    // Only result 0 comes with a real name. The others hand back the placeholder, which the dialog
    // is expected to show in its name edit.
    unsigned Check(const CVAgent& agent, std::wstring& name) override
    {
        timeouts.push_back(agent.m_uiUDPReceiveTimeout);
        // An unplanned check gets 3, the "no answer" result, since front() on an empty deque is
        // undefined. It therefore shows up as a failed check and an additional time-out.
        const unsigned result = results.empty() ? 3u : results.front();
        if (!results.empty())
            results.pop_front();
        name = result == 0 ? L"STUDIO-AGENT" : L"<N/A>";
        return result;
    }

    std::deque<unsigned> results;
    // Grows by one entry per check, so a retry inside the dialog is seen as a second entry. A test
    // clears it before the press it wants to measure.
    std::vector<unsigned> timeouts;
};

// The dialog with its OK reachable as the button presses it; the end result kept.
class AgentDialog : public CDlgAgent
{
public:
    using CDlgAgent::CDlgAgent;
    using CDlgAgent::OnOK;
};

// Members are destroyed in reverse order: the dialog goes first, while the agent it points to, the
// installed check and the box responder still exist.
class DlgAgentTest : public ::testing::Test
{
protected:
    // Copies the agent into the fixture, because the dialog gets a pointer and the caller's object
    // may be a temporary or a constant.
    void Open(const CVAgent& agent)
    {
        given = agent;
        dialog = std::make_unique<AgentDialog>(nullptr, &given);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(dialog->Create(CDlgAgent::IDD, nullptr));
    }
    void TearDown() override
    {
        // There is no dialog if a test stopped before Open, and no window handle if the test has
        // already destroyed the window itself.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
    }
    // The control must exist, as the result of GetDlgItem is used without a test for null.
    void Type(int id, const std::wstring& text) { dialog->GetDlgItem(id)->SetWindowTextW(text.c_str()); }
    std::wstring Text(int id) const
    {
        std::wstring text;
        dialog->GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    bool Enabled(int id) const { return dialog->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // SendMessage returns after the command was handled, so the box, the state and the name can be
    // read right after it.
    void PressCheck() { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgAgent::IDC_PB_CHECK, 0), 0); }
    // Whether OK ended the dialog, and with which result.
    bool PressOK()
    {
        // Calls the handler itself rather than clicking, so the press works whatever the enabled
        // state of the OK button is. The dialog is modeless here, so hiding is the sign that it
        // ended.
        dialog->OnOK();
        return !dialog->GetWidget()->isVisible();
    }

    kez::test::MessageBoxResponder boxes;
    CFakeCheck check;
    CVAgent given;
    std::unique_ptr<AgentDialog> dialog;
};

// Differs from IDOK (1), IDCANCEL (2) and the other standard button results, so DoModal returning
// it can only mean that the test closed a dialog OnOK had left open.
constexpr int kStillOpen = 99;
const CVAgent kKnown(L"10.0.0.5", L"STUDIO", 19392, 500, 2);

TEST_F(DlgAgentTest, ShowsTheAgentAndEnablesOkOnlyForARealChange)
{
    Open(kKnown);
    EXPECT_EQ(Text(CDlgAgent::IDC_ED_IP_ADDRESS), L"10.0.0.5");
    EXPECT_EQ(Text(CDlgAgent::IDC_ED_NAME), L"STUDIO");
    EXPECT_EQ(Text(CDlgAgent::IDC_ED_UDP_PORT), L"19392");
    EXPECT_EQ(Text(CDlgAgent::IDC_ED_UDP_RECEIVE_TIMEOUT), L"500");
    EXPECT_EQ(Text(CDlgAgent::IDC_ED_TRANSFER_BUFFER_SIZE), L"2");
    EXPECT_EQ(Text(CDlgAgent::IDC_ST_TRANSFER_BUFFER_SIZE), CDlgAgent::FormatBufferSize(2));
    struct Case
    {
        const char* what;
        int id;
        std::wstring text;
        bool ok;
        bool check;
    };
    // The rows build on each other in one dialog. The port is set to 19400 and then back to 19392
    // so that the address rows start without a pending port change, while the name stays "OTHER"
    // and still does not enable OK. Blanks around the address are ignored in the comparison, and
    // an address of blanks alone disables the check as well.
    const Case cases[] = {
        {"unchanged", 0, L"", false, true},
        {"only the name", CDlgAgent::IDC_ED_NAME, L"OTHER", false, true},
        {"the port", CDlgAgent::IDC_ED_UDP_PORT, L"19400", true, true},
        {"the port back", CDlgAgent::IDC_ED_UDP_PORT, L"19392", false, true},
        {"blanks around the address", CDlgAgent::IDC_ED_IP_ADDRESS, L" \t10.0.0.5\n", false, true},
        {"no address", CDlgAgent::IDC_ED_IP_ADDRESS, L"  ", false, false},
        {"another host", CDlgAgent::IDC_ED_IP_ADDRESS, L"render-7", true, true},
    };
    for (const Case& c : cases) {
        // Id 0 marks the row that looks at the dialog as it was opened.
        if (c.id != 0)
            Type(c.id, c.text);
        EXPECT_EQ(Enabled(IDOK), c.ok) << c.what;
        EXPECT_EQ(Enabled(CDlgAgent::IDC_PB_CHECK), c.check) << c.what;
        EXPECT_TRUE(Enabled(CDlgAgent::IDC_ED_TRANSFER_BUFFER_SIZE)) << c.what;
    }
    EXPECT_EQ(dialog->GetAgent().m_strIPAddress, L"render-7");
    // The dialog edits a copy of its own: typing reaches GetAgent() at once, but the caller's
    // agent keeps its address.
    EXPECT_EQ(given.m_strIPAddress, L"10.0.0.5");
}

TEST_F(DlgAgentTest, TransferBufferEditKeepsANumberInItsRange)
{
    Open(kKnown);
    struct Case
    {
        std::wstring typed;
        std::wstring shown;
        unsigned stored;
        bool beeps;
    };
    // Out-of-range numbers are pulled to the nearest bound, so 0 becomes 1 and 250 becomes 100.
    // Leading zeros and letters are dropped, so "007" becomes 7 and "1a2" becomes 12. With no
    // digit left, as in "" or "x", the lower bound 1 is stored.
    const Case cases[] = {
        {L"0", L"1", 1, false}, {L"250", L"100", 100, false}, {L"007", L"7", 7, false},  {L"1a2", L"12", 12, true},
        {L"", L"1", 1, false},  {L"x", L"1", 1, true},        {L"20", L"20", 20, false}, {L"21", L"21", 21, false},
    };
    for (const Case& c : cases) {
        Type(CDlgAgent::IDC_ED_TRANSFER_BUFFER_SIZE, c.typed);
        EXPECT_EQ(Text(CDlgAgent::IDC_ED_TRANSFER_BUFFER_SIZE), c.shown) << c.typed;
        EXPECT_EQ(dialog->GetAgent().m_uiTransferBufferSize, c.stored) << c.typed;
        // The label is compared with the formatter's result for the stored number, not the typed
        // one, so a corrected entry must also update the text beside it.
        EXPECT_EQ(Text(CDlgAgent::IDC_ST_TRANSFER_BUFFER_SIZE), CDlgAgent::FormatBufferSize(c.stored)) << c.typed;
    }
    // Up to 20 blocks the size shows in KB, from 21 (the first size of at least 1 MB) in MB.
    EXPECT_NE(CDlgAgent::FormatBufferSize(20).find(L" KB)"), std::wstring::npos);
    EXPECT_NE(CDlgAgent::FormatBufferSize(21).find(L" MB)"), std::wstring::npos);
    // One block shows as 50, so 20 blocks make 1000 and 21 make 1050, which is where the total
    // passes 1024 and the unit changes.
    EXPECT_EQ(CDlgAgent::FormatBufferSize(1).substr(0, 3), L"(50");
    // Held, the arrows step by 1 at once and by 10 after three seconds.
    EXPECT_EQ(dialog->GetTransferBufferSpin().GetIncrementAfter(0.5), 1u);
    // The limit itself already belongs to the faster stage: at exactly 3.0 seconds the step is 10.
    EXPECT_EQ(dialog->GetTransferBufferSpin().GetIncrementAfter(3.0), 10u);
}

TEST_F(DlgAgentTest, PortAndTimeoutAreValidatedAtTheirBounds)
{
    Open(kKnown);
    struct Case
    {
        int id;
        std::wstring text;
        bool valid;
    };
    // Both sides of each bound are tried: 0 and 1, 65535 and 65536 for the port, 9 and 10, 10000
    // and 10001 for the time-out.
    const Case cases[] = {
        {CDlgAgent::IDC_ED_UDP_PORT, L"0", false},
        {CDlgAgent::IDC_ED_UDP_PORT, L"65536", false},
        {CDlgAgent::IDC_ED_UDP_PORT, L"1", true},
        {CDlgAgent::IDC_ED_UDP_PORT, L"65535", true},
        {CDlgAgent::IDC_ED_UDP_RECEIVE_TIMEOUT, L"9", false},
        {CDlgAgent::IDC_ED_UDP_RECEIVE_TIMEOUT, L"10001", false},
        {CDlgAgent::IDC_ED_UDP_RECEIVE_TIMEOUT, L"10", true},
        {CDlgAgent::IDC_ED_UDP_RECEIVE_TIMEOUT, L"10000", true},
    };
    const std::wstring portMessage =
        L"The UDP port is not in the range of values allowed for communication-ports.\nPlease enter a valid UDP port.";
    const std::wstring timeoutMessage =
        L"This timeout is not in the range of values allowed.\nPlease enter a valid timeout (10 - 10000).";
    for (const Case& c : cases) {
        // Both fields get valid values first. Otherwise the bad value of an earlier row would
        // still be there and OK could fail for the wrong field.
        Type(CDlgAgent::IDC_ED_UDP_PORT, L"19392");
        Type(CDlgAgent::IDC_ED_UDP_RECEIVE_TIMEOUT, L"500");
        Type(c.id, c.text);
        boxes.Clear();
        const bool valid = c.id == CDlgAgent::IDC_ED_UDP_PORT ? dialog->ValidateUDPPort(false)
                                                              : dialog->ValidateUDPReceiveTimeoutInMSecs(false);
        EXPECT_EQ(valid, c.valid) << c.text;
        // Fatal, because the text of the last box is read next and there must be one.
        ASSERT_EQ(boxes.Count(), c.valid ? 0u : 1u) << c.text;
        if (!c.valid) {
            EXPECT_EQ(boxes.Last().text, c.id == CDlgAgent::IDC_ED_UDP_PORT ? portMessage : timeoutMessage);
            // An invalid OK keeps the dialog open.
            boxes.Clear();
            // Pressed only for invalid rows. A valid OK could end the dialog that the following
            // rows still type into.
            EXPECT_FALSE(PressOK()) << c.text;
        }
    }
}

TEST_F(DlgAgentTest, CheckReportsEachResultAndTakesTheName)
{
    struct Case
    {
        const char* what;
        unsigned timeout;
        std::vector<unsigned> results;
        std::vector<unsigned> askedTimeouts;
        const wchar_t* messageStart;
        // 3 stands for a check that succeeded and 1 for one that failed. The expected icon is
        // derived from it as well.
        unsigned state;
        std::wstring name;
    };
    // Result 4 is a late answer, and the retry depends on the time-out. With 500 or 900 the dialog
    // asks again with 1000, with 901 it does not. If the retry succeeds, as in {4, 0}, the message
    // blames the short time-out, yet the check still counts as failed and the name stays "<N/A>".
    const Case cases[] = {
        {"answered", 500, {0}, {500}, L"Check successful!", 3, L"STUDIO-AGENT"},
        {"no socket", 500, {1}, {500}, L"Check failed!\n\nThe communication", 1, L"<N/A>"},
        {"unreachable", 500, {2}, {500}, L"Check failed!\n\nThe deploy agent could not be reached.", 1, L"<N/A>"},
        {"no answer", 500, {3}, {500}, L"Check failed!\n\nThe deploy agent did now answer.\n", 1, L"<N/A>"},
        {"wrong answer", 500, {5}, {500}, L"Check failed!\n\nThe deploy agent did now answer correctly.", 1, L"<N/A>"},
        {"late, then in time",
         500,
         {4, 0},
         {500, 1000},
         L"Check failed!\n\nThe deploy agent did now answer in a "
         L"timely manner.\n\nThe receive timeout is too short.",
         1,
         L"<N/A>"},
        {"late twice",
         900,
         {4, 4},
         {900, 1000},
         L"Check failed!\n\nThe deploy agent did now answer in a timely "
         L"manner.\n\nPossible reasons:",
         1,
         L"<N/A>"},
        {"late with a long time-out",
         901,
         {4},
         {901},
         L"Check failed!\n\nThe deploy agent did now answer in a "
         L"timely manner.\n\nPossible reasons:",
         1,
         L"<N/A>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVAgent agent = kKnown;
        agent.m_uiUDPReceiveTimeout = c.timeout;
        Open(agent);
        // Filled and cleared just before the press, so that the recorded time-outs belong to this
        // row alone.
        check.results.assign(c.results.begin(), c.results.end());
        check.timeouts.clear();
        boxes.Clear();
        PressCheck();
        EXPECT_EQ(check.timeouts, c.askedTimeouts);
        ASSERT_EQ(boxes.Count(), 1u);
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        // The rest of the message is left open.
        EXPECT_EQ(boxes.Last().text.rfind(c.messageStart, 0), 0u)
            << std::string(boxes.Last().text.begin(), boxes.Last().text.end());
        // The mask cuts the button bits away. A failure message is expected to carry no icon at
        // all.
        EXPECT_EQ(boxes.Last().type & MB_ICONMASK, c.state == 3 ? UINT{MB_ICONINFORMATION} : 0u);
        EXPECT_EQ(dialog->GetCheckState(), c.state);
        EXPECT_EQ(dialog->GetAgent().m_strName, c.name);
        EXPECT_EQ(Text(CDlgAgent::IDC_ED_NAME), c.name);
        // A retry leaves the time-out the user gave.
        EXPECT_EQ(dialog->GetAgent().m_uiUDPReceiveTimeout, c.timeout);
        // The fixture's dialog is replaced by the next Open, so its window is closed here first.
        // After the last row TearDown finds no handle and does nothing.
        dialog->DestroyWindow();
    }
}

TEST_F(DlgAgentTest, OkAsksBeforeKeepingUncheckedOrFailedSettings)
{
    const std::wstring failed = L"The last check performed did not yield a satisfying result!\n\nAre you sure you "
                                L"nevertheless want so save those settings?";
    const std::wstring unchecked =
        L"You did not yet perform a check!\n\nAre you sure you nevertheless want so save those settings?";
    struct Case
    {
        const char* what;
        int id;
        std::wstring text;
        int checkResult; // -1: no check
        // 0 queues no answer, for the rows in which OK must not ask.
        int answer;
        const std::wstring* question;
        bool ends;
        INT_PTR result;
    };
    // A changed name alone ends with IDCANCEL, like no change. A changed buffer size ends with
    // IDOK and without a question, whereas a changed port needs a successful check or a Yes. In
    // the rows that do not end the dialog, the last value is not used.
    const Case cases[] = {
        {"nothing changed", 0, L"", -1, 0, nullptr, true, IDCANCEL},
        {"only the name: nothing to save", CDlgAgent::IDC_ED_NAME, L"NEW", -1, 0, nullptr, true, IDCANCEL},
        {"only the buffer", CDlgAgent::IDC_ED_TRANSFER_BUFFER_SIZE, L"9", -1, 0, nullptr, true, IDOK},
        {"port, unchecked, yes", CDlgAgent::IDC_ED_UDP_PORT, L"19400", -1, IDYES, &unchecked, true, IDOK},
        {"port, unchecked, no", CDlgAgent::IDC_ED_UDP_PORT, L"19400", -1, IDNO, &unchecked, false, 0},
        {"port, checked", CDlgAgent::IDC_ED_UDP_PORT, L"19400", 0, 0, nullptr, true, IDOK},
        {"port, check failed, no", CDlgAgent::IDC_ED_UDP_PORT, L"19400", 3, IDNO, &failed, false, 0},
        {"port, check failed, yes", CDlgAgent::IDC_ED_UDP_PORT, L"19400", 3, IDYES, &failed, true, IDOK},
        {"no address", CDlgAgent::IDC_ED_IP_ADDRESS, L"", -1, 0, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        given = kKnown;
        // Context for the timers: one that is still pending when the round ends is dropped with it
        // and cannot reach the dialog of that round.
        QObject scope;
        AgentDialog modal(nullptr, &given);
        // DoModal blocks until the dialog ends, so the actions are queued beforehand and run from
        // its event loop.
        QTimer::singleShot(0, &scope, [&] {
            if (c.id != 0)
                modal.GetDlgItem(c.id)->SetWindowTextW(c.text.c_str());
            if (c.checkResult >= 0) {
                check.results = {static_cast<unsigned>(c.checkResult)};
                modal.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgAgent::IDC_PB_CHECK, 0), 0);
            }
            // The check has shown a box of its own. It is dropped before OnOK so that only the
            // question counts, and the answer is queued after the check so that the check's box
            // cannot use it up.
            boxes.Clear();
            if (c.answer)
                boxes.QueueAnswer(c.answer);
            modal.OnOK();
            // Still running after OnOK: the dialog stayed open.
            QTimer::singleShot(0, &scope, [&] {
                // A dialog that OnOK ended may have lost its window by now. One that is still open
                // would keep DoModal from returning.
                if (modal.GetSafeHwnd())
                    modal.EndDialog(kStillOpen);
            });
        });
        const INT_PTR result = modal.DoModal();
        EXPECT_EQ(result, c.ends ? c.result : kStillOpen);
        if (c.question) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, *c.question);
            // The second button is No, so pressing Enter by habit does not save the settings.
            EXPECT_EQ(boxes.Last().type, UINT{MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION});
        } else if (c.id == CDlgAgent::IDC_ED_IP_ADDRESS) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, L"The IP address must not be empty.\nPlease enter a valid IP address.");
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
    }
}

// A check that succeeded before the address changed still counts.
TEST_F(DlgAgentTest, ASucceededCheckIsNotResetByLaterEdits)
{
    Open(kKnown);
    check.results = {0};
    PressCheck();
    Type(CDlgAgent::IDC_ED_IP_ADDRESS, L"10.0.0.6");
    // Drops the success message of the check, so that the count below covers only what OK shows.
    boxes.Clear();
    EXPECT_TRUE(PressOK());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(dialog->GetCheckState(), 3u);
}

} // namespace
} // namespace agentdialog
