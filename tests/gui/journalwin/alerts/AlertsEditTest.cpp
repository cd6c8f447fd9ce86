/*
 * Drives the alert editor through its controls and handlers and compares the alerts stored
 * afterwards with what each case expects. The two text helpers are checked without a dialog; the
 * other tests run the editor modally. Since DoModal blocks until the dialog ends, the work on the
 * dialog is queued with a zero-delay timer beforehand and runs inside its event loop. Results are
 * then read from the dialog, from the recorded message boxes and from Stored().
 */
#include "gui/journalwin/alerts/AlertsEdit.h"
#include "AlertsFixture.h"
#include "gui/controls/DlgAskExtended.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/RichEditCtrl.h"

#include <QTimer>

namespace kez::alerts::test {
namespace {

// ---- Texts and statements ----

TEST(AlertsEditTextsTest, SplitsRecipientsAtEveryBlank)
{
    struct Case
    {
        std::wstring text;
        std::vector<std::wstring> pieces;
    };
    // Each blank separates two pieces, so n blanks give n+1 pieces, empty ones included: the two
    // blanks in "a@x  b@y" give three. The empty text is the exception, with no piece instead of
    // one empty piece.
    const std::vector<Case> cases = {
        {L"", {}},
        {L"a@x", {L"a@x"}},
        {L"a@x b@y", {L"a@x", L"b@y"}},
        {L"a@x  b@y", {L"a@x", L"", L"b@y"}},
        {L" a@x", {L"", L"a@x"}},
        {L"a@x ", {L"a@x", L""}},
    };
    for (const Case& c : cases) {
        // Starts filled to show that the old content is replaced, not appended to; the empty text
        // must clear it too.
        std::vector<std::wstring> pieces = {L"left over"};
        EXPECT_EQ(CAlertsEdit::SplitMailString(c.text, pieces), c.pieces.size()) << kez::utils::WideToNarrow(c.text);
        EXPECT_EQ(pieces, c.pieces) << kez::utils::WideToNarrow(c.text);
    }
}

TEST(AlertsEditTextsTest, BuildsSetStatementsWithEscapedOrCheckedValues)
{
    const CUUID column(std::string("FABE68A4-B008-4451-9AACD19685DE9047"));
    const CUUID row(std::string("6B9908E9-BE7B-46C8-99ECC3A6748CB2D4"));
    const std::string head = "RQL SET {FABE68A4-B008-4451-9AACD19685DE9047}.{6B9908E9-BE7B-46C8-99ECC3A6748CB2D4} = ";
    struct Case
    {
        std::wstring text;
        std::string expected;
    };
    // Text goes between single quotes with each inner quote doubled, so "x' ; RQL DEL ..." stays
    // one literal and can't start a second statement. The umlauts come out as UTF-8. The expected
    // literal is split before the "e" because the escape \x9f would otherwise take it as a further
    // hex digit.
    for (const Case& c : std::vector<Case>{
             {L"Disk full", head + "'Disk full'"},
             {L"Disk 'D' full", head + "'Disk ''D'' full'"},
             {L"x' ; RQL DEL {a}.{b} --", head + "'x'' ; RQL DEL {a}.{b} --'"},
             {L"Gr\u00f6\u00dfe", head + "'Gr\xc3\xb6\xc3\x9f"
                                         "e'"},
             {L"", head + "''"},
         })
        EXPECT_EQ(CAlertsEdit::BuildSetTextStatement(column, row, c.text), c.expected);
    // Minutes are written without quotes, so the text must be a plain number: "007" is rewritten
    // as 7 and an empty field becomes NULL. A sign, trailing text or 9999999999, which is more
    // than 32 bits hold, gives an empty string instead of a statement.
    for (const Case& c : std::vector<Case>{
             {L"120", head + "120"},
             {L"0", head + "0"},
             {L"007", head + "7"},
             {L"", head + "NULL"},
             {L"12 OR 1=1", ""},
             {L"-5", ""},
             {L"9999999999", ""},
         })
        EXPECT_EQ(CAlertsEdit::BuildSetMinutesStatement(column, row, c.text), c.expected)
            << kez::utils::WideToNarrow(c.text);
}

// ---- The dialog on the server ----

class AlertsEditTest : public AlertsFixture
{
protected:
    // The cast is unchecked and the result is dereferenced at once, so the id must exist in the
    // dialog and T must be the class of that control.
    template <class T> static T& Item(CAlertsEdit& dialog, int id) { return *static_cast<T*>(dialog.GetDlgItem(id)); }
    static std::wstring Text(CAlertsEdit& dialog, int id)
    {
        std::wstring text;
        dialog.GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    static bool Checked(CAlertsEdit& dialog, int id)
    {
        return Item<CCheckButton>(dialog, id).GetCheck() == BST_CHECKED;
    }
    static bool Enabled(CAlertsEdit& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static void AddRecipient(CAlertsEdit& dialog, const wchar_t* text)
    {
        Item<CComboBox>(dialog, CAlertsEdit::IDC_CO_MAIL).SetWindowText(text);
        dialog.OnAdd();
    }

    // Opens the editor for the rows; inside, act() works the dialog, which then takes OK
    // unless it ended (act ends it with EndDialog to leave without either).
    INT_PTR Run(const std::vector<CUUID>& rows, const std::function<void(CAlertsEdit&)>& act)
    {
        // The editor starts from the rows as they are now, so a test that has just changed an
        // alert must wait until its row shows the change before it calls Run again.
        std::vector<CRowSysAlert*> edited;
        for (const CUUID& row : rows)
            edited.push_back(Row(row));
        // Reset on each call, or a Leave in an earlier Run of the same test would keep this one
        // from taking OK.
        left = false;
        // The view's own set of proposals is passed by address, which lets added recipients
        // outlive the dialog.
        CAlertsEdit dialog(view, edited, &view->GetMailProposals());
        // Capturing by reference is sound because dialog and act live until DoModal returns, and
        // the timer fires before that.
        QTimer::singleShot(0, [&] {
            act(dialog);
            if (!dialog.HasEnded() && !left)
                dialog.OnOK();
        });
        const INT_PTR result = dialog.DoModal();
        // Copied to a member because the dialog is destroyed on return, while the tests look at
        // the outcome afterwards.
        allWritten = dialog.AllWritten();
        return result;
    }

    // Comparing this whole map, instead of the edited alert alone, also catches a write that hits
    // one of the other alerts.
    std::map<CUUID, SStoredAlert> StoredAll()
    {
        return {
            {deployFailed, Stored(deployFailed)}, {deployLate, Stored(deployLate)}, {archiveFull, Stored(archiveFull)}};
    }

    // Ends the dialog of Run without OK or Cancel.
    void Leave(CAlertsEdit& dialog)
    {
        left = true;
        dialog.EndDialog(IDCANCEL);
    }

    bool allWritten = false;
    bool left = false;
};

TEST_F(AlertsEditTest, WritesTheMarkedFieldsOfOneOrSeveralAlerts)
{
    struct Case
    {
        const char* name;
        std::vector<CUUID> rows;
        std::function<void(CAlertsEdit&)> act;
        // The changes against the stored alerts before.
        std::function<void(std::map<CUUID, SStoredAlert>&)> expect;
    };
    const std::vector<Case> cases = {
        {"the subject of one alert, with quotes",
         {deployFailed},
         [](CAlertsEdit& d) {
             // Changing the text ticks the box beside it, and the box decides whether OnOK writes
             // the field. The quotes are doubled only inside the statement, so the stored subject
             // has them single again.
             Item<CEdit>(d, CAlertsEdit::IDC_ED_SUBJECT).SetWindowText(L"Deploy 'D' failed");
             EXPECT_TRUE(Checked(d, CAlertsEdit::IDC_CB_SUBJECT));
             EXPECT_EQ(Text(d, IDOK).empty(), false);
             EXPECT_TRUE(Enabled(d, IDOK));
         },
         [&](auto& m) { m[deployFailed].subject = "Deploy 'D' failed"; }},
        {"the description of one alert",
         {deployLate},
         [](CAlertsEdit& d) {
             Item<CRichEditCtrl>(d, CAlertsEdit::IDC_RE_DESCRIPTION).SetWindowText(L"Look at the agent's log");
             EXPECT_TRUE(Checked(d, CAlertsEdit::IDC_CB_DESCRIPTION));
         },
         [&](auto& m) { m[deployLate].description = "Look at the agent's log"; }},
        {"recipients and minutes of an alert that had none",
         {deployLate},
         [](CAlertsEdit& d) {
             // A single alert without minutes shows 0; the empty field stands for several alerts
             // whose minutes differ, as a later case checks.
             EXPECT_EQ(Text(d, CAlertsEdit::IDC_ED_MINUTES), L"0");
             AddRecipient(d, L"a@kez.invalid");
             AddRecipient(d, L"b@kez.invalid");
             Item<CEdit>(d, CAlertsEdit::IDC_ED_MINUTES).SetWindowText(L"120");
             // Typed minutes select the matching duration, here 120 at index 1. The other
             // direction is checked below, where index 5 fills in 1440.
             EXPECT_EQ(Item<CComboBox>(d, CAlertsEdit::IDC_CO_DURATIONS).GetCurSel(), 1);
             EXPECT_TRUE(Checked(d, CAlertsEdit::IDC_CB_MAIL));
             EXPECT_TRUE(Checked(d, CAlertsEdit::IDC_CB_COLLECT));
         },
         [&](auto& m) {
             m[deployLate].mail = "a@kez.invalid b@kez.invalid";
             m[deployLate].minutes = 120;
         }},
        {"moving a recipient to the top reorders them",
         {archiveFull},
         [](CAlertsEdit& d) {
             CVListCtrl& list = d.GetRecipientsList();
             // A failing ASSERT leaves only this lambda; Run would still go on to OnOK.
             ASSERT_EQ(list.GetRowCount(), 2u);
             // Index 1 is the second of two recipients. The stored text follows the order of the
             // list, so moving it up turns "ops store" into "store ops".
             list.SelectRowAt(1, true, true);
             d.OnMoveTop();
             EXPECT_TRUE(Checked(d, CAlertsEdit::IDC_CB_MAIL));
         },
         [&](auto& m) { m[archiveFull].mail = "store@kez.invalid ops@kez.invalid"; }},
        {"an unmarked field stays as it is",
         {deployFailed},
         [](CAlertsEdit& d) {
             Item<CEdit>(d, CAlertsEdit::IDC_ED_SUBJECT).SetWindowText(L"Not saved");
             // The box is cleared after typing because typing ticks it. The handler is called by
             // hand, and the title then goes back to the initial subject although the edit still
             // holds "Not saved".
             Item<CCheckButton>(d, CAlertsEdit::IDC_CB_SUBJECT).SetCheck(BST_UNCHECKED);
             d.OnClickedSubjectBox();
             std::wstring title;
             d.GetWindowText(title);
             EXPECT_EQ(title, L"Configure '" + d.GetInitialSubject() + L"'");
             Item<CComboBox>(d, CAlertsEdit::IDC_CO_DURATIONS).SetCurSel(5);
             d.OnSelchangeDurations();
             EXPECT_EQ(Text(d, CAlertsEdit::IDC_ED_MINUTES), L"1440");
         },
         [&](auto& m) { m[deployFailed].minutes = 1440; }},
        {"several alerts with different recipients and minutes",
         {deployFailed, archiveFull},
         [](CAlertsEdit& d) {
             std::wstring title;
             d.GetWindowText(title);
             EXPECT_EQ(title, L"Configure multiple alerts");
             // With several alerts the subject and description are locked, while recipients and
             // minutes can be set for all of them at once.
             EXPECT_FALSE(Enabled(d, CAlertsEdit::IDC_ED_SUBJECT));
             EXPECT_FALSE(Enabled(d, CAlertsEdit::IDC_RE_DESCRIPTION));
             // Differing recipients are shown as an empty list, not as a merged one. The box stays
             // enabled so that a new list can replace the recipients of both alerts.
             EXPECT_FALSE(d.HaveEqualRecipients());
             EXPECT_EQ(d.GetRecipientsList().GetRowCount(), 0u);
             EXPECT_TRUE(Enabled(d, CAlertsEdit::IDC_CB_MAIL));
             EXPECT_EQ(Text(d, CAlertsEdit::IDC_ED_MINUTES), L"");
             AddRecipient(d, L"team@kez.invalid");
             Item<CEdit>(d, CAlertsEdit::IDC_ED_MINUTES).SetWindowText(L"240");
         },
         [&](auto& m) {
             m[deployFailed].mail = m[archiveFull].mail = "team@kez.invalid";
             m[deployFailed].minutes = m[archiveFull].minutes = 240;
         }},
        {"several alerts with the same recipients: removing them all",
         {deployFailed, archiveFull},
         [](CAlertsEdit& d) {
             EXPECT_TRUE(d.HaveEqualRecipients());
             EXPECT_EQ(d.GetRecipientsList().GetRowCount(), 1u);
             EXPECT_FALSE(Checked(d, CAlertsEdit::IDC_CB_MAIL));
             // The removal has to tick the box itself, since an unticked box would leave the
             // stored recipients alone even with an empty list.
             d.OnRemoveAll();
             EXPECT_EQ(d.GetRecipientsList().GetRowCount(), 0u);
             EXPECT_TRUE(Checked(d, CAlertsEdit::IDC_CB_MAIL));
         },
         [&](auto& m) { m[deployFailed].mail = m[archiveFull].mail = ""; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the dialog runs; expect() then applies just the changes of this case, so
        // everything else must stay equal.
        std::map<CUUID, SStoredAlert> expected = StoredAll();
        c.expect(expected);
        EXPECT_EQ(Run(c.rows, c.act), IDOK);
        // The message is evaluated only on failure, so Last() isn't called when no box has
        // appeared.
        EXPECT_TRUE(allWritten) << kez::utils::WideToNarrow(boxes.Last().text);
        EXPECT_EQ(StoredAll(), expected);
        // The list follows the server's notifications of the change; the next case starts
        // from its rows.
        ASSERT_TRUE(Until([&] {
            for (const auto& [uuid, alert] : expected) {
                const CRowSysAlert* row = Row(uuid);
                // The row may be absent for a while, hence the null check. It has no separate
                // state for a missing value, so missing minutes compare as 0 and missing
                // recipients as empty text.
                if (!row || kez::utils::WideToNarrow(row->GetSubject()) != alert.subject ||
                    kez::utils::WideToNarrow(row->GetDescriptionText()) != alert.description ||
                    row->GetCollectForMinutes() != alert.minutes.value_or(0) ||
                    kez::utils::WideToNarrow(row->GetEmailAccount()) != alert.mail.value_or(""))
                    return false;
            }
            return true;
        }));
    }
}

TEST_F(AlertsEditTest, NewRecipientsArePutForwardAndBlanksRefused)
{
    Run({deployLate}, [&](CAlertsEdit& d) {
        // Clearing here makes the count below cover the refused recipient alone.
        boxes.Clear();
        AddRecipient(d, L"two words@kez.invalid");
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, L"An email account may not contain a ' ' (blank)!");
        EXPECT_EQ(d.GetRecipientsList().GetRowCount(), 0u);
        AddRecipient(d, L"new@kez.invalid");
        EXPECT_EQ(d.GetRecipientsList().GetRowCount(), 1u);
        EXPECT_EQ(Text(d, CAlertsEdit::IDC_CO_MAIL), L"");
        Leave(d);
    });
    // Kept although the dialog was left without saving.
    EXPECT_EQ(view->GetMailProposals().count(L"new@kez.invalid"), 1u);
    EXPECT_FALSE(Stored(deployLate).mail.has_value());
}

TEST_F(AlertsEditTest, ZeroMinutesForRecipientsAsksFirst)
{
    const std::map<CUUID, SStoredAlert> before = StoredAll();
    // Has to be queued before the question appears. No keeps the dialog open, so the IDCANCEL
    // expected from Run comes from Leave, not from OnOK.
    boxes.QueueAnswer(IDNO);
    bool stillOpen = false;
    EXPECT_EQ(Run({deployFailed},
                  [&](CAlertsEdit& d) {
                      Item<CEdit>(d, CAlertsEdit::IDC_ED_MINUTES).SetWindowText(L"0");
                      d.OnOK();
                      // Read before Leave, which ends the dialog itself.
                      stillOpen = !d.HasEnded();
                      Leave(d);
                  }),
              IDCANCEL);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"'Collect for' to 0 minutes"), std::wstring::npos);
    EXPECT_EQ(StoredAll(), before);

    // This time the OnOK made by Run meets the question, and Yes lets the 0 be stored as a value.
    boxes.QueueAnswer(IDYES);
    EXPECT_EQ(
        Run({deployFailed}, [](CAlertsEdit& d) { Item<CEdit>(d, CAlertsEdit::IDC_ED_MINUTES).SetWindowText(L"0"); }),
        IDOK);
    EXPECT_EQ(Stored(deployFailed).minutes, 0);

    // One alert without recipients may collect for 0 minutes without a question.
    boxes.Clear();
    // This alert shows 0 at first, so it is set to 5 to make the later 0 a real change.
    EXPECT_EQ(
        Run({deployLate}, [](CAlertsEdit& d) { Item<CEdit>(d, CAlertsEdit::IDC_ED_MINUTES).SetWindowText(L"5"); }),
        IDOK);
    // The editor starts from the list's row, which follows the change.
    ASSERT_TRUE(Until([&] { return Row(deployLate) && Row(deployLate)->GetCollectForMinutes() == 5; }));
    EXPECT_EQ(
        Run({deployLate}, [](CAlertsEdit& d) { Item<CEdit>(d, CAlertsEdit::IDC_ED_MINUTES).SetWindowText(L"0"); }),
        IDOK);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Stored(deployLate).minutes, 0);
}

TEST_F(AlertsEditTest, CancelWithChangesAsksWhetherToSave)
{
    // Replaces the question with a fixed answer and counts the calls, so each branch of OnCancel
    // can be taken without a box.
    struct Answering : CAlertsEdit
    {
        using CAlertsEdit::CAlertsEdit;
        UINT answer = CDlgAskExtended::eCancel;
        int asked = 0;
        UINT AskSaveChanges() override
        {
            ++asked;
            return answer;
        }
    };
    struct Case
    {
        const char* name;
        UINT answer;
        bool open;
        INT_PTR result;
        const char* subject;
    };
    // The saving case must come last, because the other two expect the stored subject to be
    // "Deploy failed" still. In the first case IDCANCEL comes from the test's own EndDialog.
    for (const Case& c : std::vector<Case>{
             {"cancel keeps it open", CDlgAskExtended::eCancel, true, IDCANCEL, "Deploy failed"},
             {"the second button leaves without saving", CDlgAskExtended::eYesToAll, false, IDCANCEL, "Deploy failed"},
             {"yes saves", CDlgAskExtended::eYes, false, IDOK, "Changed"},
         }) {
        SCOPED_TRACE(c.name);
        Answering dialog(view, {Row(deployFailed)}, nullptr);
        dialog.answer = c.answer;
        bool open = false;
        QTimer::singleShot(0, [&] {
            Item<CEdit>(dialog, CAlertsEdit::IDC_ED_SUBJECT).SetWindowText(L"Changed");
            dialog.OnCancel();
            open = !dialog.HasEnded();
            // Without this the dialog kept open by the cancel answer would never let DoModal
            // return.
            if (open)
                dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.asked, 1);
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(Stored(deployFailed).subject, c.subject);
    }
    // Without changes Cancel leaves at once.
    Answering dialog(view, {Row(deployFailed)}, nullptr);
    // The default answer is eCancel, so if OnCancel did ask here, the dialog would stay open and
    // DoModal would not return.
    QTimer::singleShot(0, [&] { dialog.OnCancel(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.asked, 0);
}

TEST_F(AlertsEditTest, AChangeTheServerRefusesShowsTheServersReason)
{
    // The alert is gone from the server while the editor is open.
    CRowSysAlert copy(*Row(deployLate));
    // The editor works on pointers to rows. The local copy stays valid whatever the list does with
    // its own row after the deletion.
    CAlertsEdit dialog(view, {&copy}, nullptr);
    QTimer::singleShot(0, [&] {
        Rql("DELETE FROM [sys_Alert] WHERE [Level] = 900");
        Item<CEdit>(dialog, CAlertsEdit::IDC_ED_SUBJECT).SetWindowText(L"Too late");
        boxes.Clear();
        dialog.OnOK();
    });
    // The dialog closes with IDOK even though the write failed; AllWritten is what tells the two
    // outcomes apart.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.AllWritten());
    ASSERT_EQ(boxes.Count(), 1u);
    const std::wstring text = boxes.Last().text;
    const std::wstring head = L"Sorry,\nnot all of your changes could be saved:\n\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // The server's wording is not pinned down, only that some text follows the fixed heading.
    EXPECT_GT(text.size(), head.size());
}

} // namespace
} // namespace kez::alerts::test
