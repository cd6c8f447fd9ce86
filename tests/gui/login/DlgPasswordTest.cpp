/*
 * Drives the password dialog through its modal loop with scripted steps and checks the result
 * code, the message texts, the count of used tries and the new password it hands back. The step
 * builders at the top return closures that type into the rows and press a button, and each test
 * passes a list of them to RunModalWithSteps, which yields the dialog's result for comparison.
 * Message boxes are collected by a responder in the fixture, so a test that loops over cases has
 * to clear it before it counts boxes. The first fixture needs no server, while the second logs in
 * to one with real accounts and proves a change by logging in again.
 */
#include "gui/login/DlgPassword.h"

#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/servers/ServersTestSupport.h"
#include "base/utilities/PasswordScrambler.h"
#include "gui/controls/ModalDriver.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "support/MessageBoxResponder.h"

#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

namespace {

using kez::test::ButtonOf;
using kez::test::DlgItemOf;
using kez::test::RunModalWithSteps;
using Step = std::function<void(QWidget&)>;

// Indexed by row: 0 is the current password, 1 the new one, 2 its confirmation. kLabels has to
// keep the same order, because the tests use one row number for both arrays.
constexpr int kEdits[3] = {CDlgPassword::IDC_ED_CURRENT, CDlgPassword::IDC_ED_NEW, CDlgPassword::IDC_ED_CONFIRM};
constexpr int kLabels[3] = {CDlgPassword::IDC_ST_CURRENT, CDlgPassword::IDC_ST_NEW, CDlgPassword::IDC_ST_CONFIRM};

// The cast yields null when the item is missing or is no CEdit. Most callers dereference the
// result at once, so a wrong ID ends in a crash and not in a failed expectation.
CEdit* EditOf(QWidget& w, int nID)
{
    return dynamic_cast<CEdit*>(DlgItemOf(w, nID));
}

std::wstring TextOf(QWidget& w, int nID)
{
    std::wstring text;
    // A missing item gives an empty text, the same as an empty control.
    if (CWnd* item = DlgItemOf(w, nID))
        item->GetWindowText(text);
    return text;
}

// Types the three rows (null leaves a row as it is) and presses OK.
Step Enter(const wchar_t* current, const wchar_t* fresh = nullptr, const wchar_t* confirmation = nullptr)
{
    // The closure copies the three pointers, not the characters. The text passed to Enter must
    // therefore stay alive until the step has run, which literals do, and so does a temporary made
    // inside the RunModalWithSteps call itself.
    return [=](QWidget& w) {
        const wchar_t* texts[3] = {current, fresh, confirmation};
        // Null and an empty string differ here: L"" clears the row, null keeps what an earlier
        // step typed.
        for (int row = 0; row < 3; ++row)
            if (texts[row])
                EditOf(w, kEdits[row])->SetWindowText(texts[row]);
        ButtonOf(w, IDOK)->click();
    };
}

Step Cancel()
{
    return [](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); };
}

// Builds the full message for a failed entry that leaves tries over. With left 4 the note reads
// "You have 4 more tries left.", with 1 it switches to the singular. The last failure has no note,
// so its text is compared without this helper.
std::wstring Tries(const std::wstring& body, int left)
{
    if (left == 1)
        return body + L"\n\nNote: You have only 1 more try left.";
    return body + L"\n\nNote: You have " + std::to_wstring(left) + L" more tries left.";
}

// Message bodies are compared verbatim, line breaks included, so a change of wording in the dialog
// has to be made here as well. The two "wrong again" texts belong to the failure that uses up the
// last try.
const std::wstring kWrong = L"The password you have entered is wrong.\nPlease correct it and try again.";
const std::wstring kWrongAgain =
    L"The password you have entered is wrong again.\nYou failed to enter a valid password!";
const std::wstring kCurrentWrong = L"The current password you have entered is wrong.\nPlease correct it and try again.";
const std::wstring kCurrentWrongAgain =
    L"The current password you have entered is wrong again.\nYou failed to enter a valid current password!";
const std::wstring kStoredForm =
    L"Sorry mate!\nThis was a nice try, but you must not enter a encrypted password!\nPlease correct it and try again.";
// This text and the next one are expected without a note on tries, since neither refusal uses one
// up.
const std::wstring kEmpty = L"It is not allowed to use an empty password!\nPlease enter a valid password.";
const std::wstring kDiffers = L"The new password differs from what you specified as confirmation!";

// Gives the stored form of a plain password as a wide string, widening it character by character
// with no decoding.
std::wstring StoredForm(const char* plain)
{
    const std::string stored = PasswordScrambler::ToStoredForm(plain);
    return std::wstring(stored.begin(), stored.end());
}

// Holds the box responder for the tests that run without a server. It is a fixture member, so it
// starts fresh for each test but not for each case inside one.
class DlgPasswordTest : public kez::test::AppFixture
{
protected:
    std::vector<std::wstring> BoxTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& box : m_boxes.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    kez::test::MessageBoxResponder m_boxes;
};

// Runs one table through both modes: entering a known password, and setting a new one with or
// without asking for the current. Where the tries run out, the step list has no Cancel, because
// the dialog must close itself with IDCANCEL.
TEST_F(DlgPasswordTest, TriesAndResults)
{
    enum EMode
    {
        eEnter,
        eSetNew,
    };
    struct Case
    {
        const char* name;
        EMode mode;
        // The password handed to the dialog, either as plain text or in its stored form.
        std::wstring given;
        bool askCurrent;
        BOOL emptyAllowed;
        std::uint8_t tries;
        std::vector<Step> steps;
        INT_PTR result;
        std::vector<std::wstring> boxes;
        // Counts failed password checks, not presses of OK. A wrong entry followed by the right
        // one gives 1, and a differing confirmation or a refused empty password gives 0.
        int triesUsed;
        std::wstring newPassword;
    };
    const std::wstring stored = StoredForm("secret");
    // Some steps keep a pointer into this string's buffer, so it has to be declared before the
    // table and must not change while the cases run.
    const std::wstring storedText(stored);
    // The entries differ from the right password in small ways on purpose: "Secret" and "secret "
    // show that letter case and a trailing blank count. A stored form typed as the password is
    // just wrong in enter mode, but gets its own message when a new password is set, and costs a
    // try in both. In the case that refuses empty passwords, two refusals with a single try
    // allowed still leave room for "p".
    const std::vector<Case> cases = {
        {"five wrong entries",
         eEnter,
         L"secret",
         false,
         FALSE,
         5,
         {Enter(L"a"), Enter(L"b"), Enter(L"Secret"), Enter(L"secret "), Enter(L"")},
         IDCANCEL,
         {Tries(kWrong, 4), Tries(kWrong, 3), Tries(kWrong, 2), Tries(kWrong, 1), kWrongAgain},
         5,
         L""},
        {"right at the second try",
         eEnter,
         L"secret",
         false,
         FALSE,
         5,
         {Enter(L"x"), Enter(L"secret")},
         IDOK,
         {Tries(kWrong, 4)},
         1,
         L""},
        {"the plain text of a stored password", eEnter, stored, false, FALSE, 5, {Enter(L"secret")}, IDOK, {}, 0, L""},
        {"a stored password is no password of its own",
         eEnter,
         stored,
         false,
         FALSE,
         2,
         {Enter(storedText.c_str()), Enter(L"SECRET")},
         IDCANCEL,
         {Tries(kWrong, 1), kWrongAgain},
         2,
         L""},
        {"the stored empty password",
         eEnter,
         std::wstring(PasswordScrambler::GetNoPasswordValue().begin(), PasswordScrambler::GetNoPasswordValue().end()),
         false,
         FALSE,
         3,
         {Enter(L"")},
         IDOK,
         {},
         0,
         L""},
        {"one try only", eEnter, L"secret", false, FALSE, 1, {Enter(L"x")}, IDCANCEL, {kWrongAgain}, 1, L""},
        {"current password wrong, stored, wrong again",
         eSetNew,
         L"old",
         true,
         FALSE,
         3,
         {Enter(L"Old", L"new", L"new"), Enter(storedText.c_str()), Enter(L"old ")},
         IDCANCEL,
         {Tries(kCurrentWrong, 2), Tries(kStoredForm, 1), kCurrentWrongAgain},
         3,
         L""},
        {"confirmation differs, then matches",
         eSetNew,
         L"old",
         true,
         FALSE,
         3,
         {Enter(L"old", L"new", L"New"), Enter(nullptr, nullptr, L"new")},
         IDOK,
         {kDiffers},
         0,
         L"new"},
        {"empty refused without a try",
         eSetNew,
         L"",
         false,
         FALSE,
         1,
         {Enter(nullptr, L"", L""), Enter(nullptr, L"", L""), Enter(nullptr, L"p", L"p")},
         IDOK,
         {kEmpty, kEmpty},
         0,
         L"p"},
        {"empty allowed", eSetNew, L"old", false, TRUE, 3, {Enter(nullptr, L"", L"")}, IDOK, {}, 0, L""},
        {"cancelled", eSetNew, L"old", true, TRUE, 3, {Cancel()}, IDCANCEL, {}, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the boxes of the previous case would be compared with this one's list.
        m_boxes.Clear();
        std::unique_ptr<CDlgPassword> dlg;
        // The two constructors differ by the askCurrent flag before the caption. Enter mode has no
        // such flag, so the table's askCurrent value is ignored there.
        if (c.mode == eEnter)
            dlg = std::make_unique<CDlgPassword>(nullptr, c.given, L"Enter password", c.emptyAllowed, c.tries);
        else
            dlg = std::make_unique<CDlgPassword>(nullptr, c.given, c.askCurrent, L"Set password", c.emptyAllowed,
                                                 c.tries);
        EXPECT_EQ(RunModalWithSteps(*dlg, c.steps), c.result);
        EXPECT_EQ(BoxTexts(), c.boxes);
        // Every box in this table reports a refusal, so each must carry the error icon. The mask
        // strips the button bits from the type before the comparison.
        for (const auto& box : m_boxes.Boxes())
            EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(dlg->GetTriesUsed(), c.triesUsed);
        // Stays empty in enter mode and after a cancel, so a caller cannot mistake an entered
        // password for a new one.
        EXPECT_EQ(dlg->GetNewPassword(), c.newPassword);
    }
}

// With a check installed, each entry is passed to it unchanged and in order. The empty entry
// reaches it too, although empty passwords are not allowed here, and each refusal shows one box.
TEST_F(DlgPasswordTest, EnteredTextsGoToTheCheckInsteadOfTheGivenPassword)
{
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        INT_PTR result;
        std::vector<std::wstring> checked;
        std::size_t boxes;
    } cases[] = {
        {"accepted at the third try",
         {Enter(L"a"), Enter(L""), Enter(L"open sesame")},
         IDOK,
         {L"a", L"", L"open sesame"},
         2},
        {"five refused tries",
         {Enter(L"1"), Enter(L"2"), Enter(L"3"), Enter(L"4"), Enter(L"5")},
         IDCANCEL,
         {L"1", L"2", L"3", L"4", L"5"},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        // Declared before the dialog because the callback holds a reference to it.
        std::vector<std::wstring> checked;
        // No given password: only the check decides.
        CDlgPassword dlg(nullptr, L"", L"Enter password", FALSE, 5);
        dlg.SetEnteredPasswordCheck([&](const std::wstring& entered) {
            checked.push_back(entered);
            return entered == L"open sesame";
        });
        EXPECT_EQ(RunModalWithSteps(dlg, c.steps), c.result);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(m_boxes.Count(), c.boxes);
    }
}

// Follows the focus and the content of the rows after three kinds of refusal. The first two use up
// two of the three tries; the differing confirmation uses none, so the dialog is still open for
// the final Cancel.
TEST_F(DlgPasswordTest, FailedEntryIsSelectedOrEmptied)
{
    CDlgPassword dlg(nullptr, L"old", true, L"Set password", FALSE, 3);
    RunModalWithSteps(dlg, {Enter(L"wrong", L"n", L"n"),
                            [](QWidget& w) {
                                CEdit* current = EditOf(w, CDlgPassword::IDC_ED_CURRENT);
                                EXPECT_EQ(w.focusWidget(), current->GetWidget());
                                // Starting at -1 makes the expectations fail if GetSel leaves the
                                // values untouched.
                                int start = -1;
                                int end = -1;
                                current->GetSel(start, end);
                                EXPECT_EQ(start, 0);
                                // "wrong" has five characters, so a selection from 0 to 5 covers
                                // the whole entry and the next typing replaces it.
                                EXPECT_EQ(end, 5);
                            },
                            Enter(StoredForm("old").c_str()),
                            [](QWidget& w) {
                                // A stored form is cleared from the row instead of being selected,
                                // while the focus still returns there.
                                EXPECT_EQ(TextOf(w, CDlgPassword::IDC_ED_CURRENT), L"");
                                EXPECT_EQ(w.focusWidget(), EditOf(w, CDlgPassword::IDC_ED_CURRENT)->GetWidget());
                            },
                            Enter(L"old", nullptr, L"m"),
                            [](QWidget& w) {
                                CEdit* confirm = EditOf(w, CDlgPassword::IDC_ED_CONFIRM);
                                EXPECT_EQ(w.focusWidget(), confirm->GetWidget());
                                int start = -1;
                                int end = -1;
                                confirm->GetSel(start, end);
                                // The confirmation is the single character "m", so a length of 1
                                // means all of it is selected.
                                EXPECT_EQ(end - start, 1);
                            },
                            Cancel()});
    EXPECT_EQ(m_boxes.Count(), 3u);
}

// Checks what each constructor shows: which rows are visible, their labels, the caption and the
// first focus. The constructors that take a user name build the caption themselves, as in "Change
// password for user 'jane'".
TEST_F(DlgPasswordTest, RowsLabelsAndCaption)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CDlgPassword>()> make;
        bool rows[3];
        // Entries for hidden rows are left empty and are not compared.
        std::wstring labels[3];
        std::wstring caption;
        // The first visible row, which has to hold the focus when the dialog opens.
        int focusRow;
    };
    const std::vector<Case> cases = {
        {"enter",
         [] { return std::make_unique<CDlgPassword>(nullptr, L"pw", L"Archive password", FALSE, 5); },
         {true, false, false},
         {L"Password:", L"", L""},
         L"Archive password",
         0},
        {"set new, current asked",
         [] {
             return std::make_unique<CDlgPassword>(nullptr, L"pw", true, L"Change password for 'Auto login'", FALSE, 3);
         },
         {true, true, true},
         {L"Current password:", L"New password:", L"Confirm new password:"},
         L"Change password for 'Auto login'",
         0},
        {"set new, current not asked",
         [] { return std::make_unique<CDlgPassword>(nullptr, L"", false, L"Set password for 'Auto login'", FALSE, 3); },
         {false, true, true},
         {L"", L"Password:", L"Confirm password:"},
         L"Set password for 'Auto login'",
         1},
        {"change, current asked",
         [] { return std::make_unique<CDlgPassword>(nullptr, nullptr, L"jane", 2, true, 3); },
         {true, true, true},
         {L"Current password:", L"New password:", L"Confirm new password:"},
         L"Change password for user 'jane'",
         0},
        {"change, current not asked",
         [] { return std::make_unique<CDlgPassword>(nullptr, nullptr, L"jane", 2, false, 3); },
         {false, true, true},
         {L"", L"Password:", L"Confirm password:"},
         L"Change password for user 'jane'",
         1},
    };
    // Measured in the cases that show three rows and kept across the loop for the shorter ones.
    // The order of the table matters: a shorter case is compared only if a three-row case ran
    // before it, so the leading "enter" case skips that comparison.
    int fullHeight = 0;
    int fullOkTop = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = c.make();
        RunModalWithSteps(*dlg, {[&](QWidget& w) {
                                     EXPECT_EQ(w.windowTitle().toStdWString(), c.caption);
                                     int shown = 0;
                                     for (int row = 0; row < 3; ++row) {
                                         CEdit* edit = EditOf(w, kEdits[row]);
                                         // A failed ASSERT leaves only this closure. The Cancel
                                         // step after it is separate, so the dialog can still be
                                         // closed.
                                         ASSERT_NE(edit, nullptr);
                                         EXPECT_EQ(edit->LineEdit()->echoMode(), QLineEdit::Password);
                                         EXPECT_EQ(edit->IsWindowVisible() != FALSE, c.rows[row]) << row;
                                         EXPECT_EQ(DlgItemOf(w, kLabels[row])->IsWindowVisible() != FALSE, c.rows[row]);
                                         if (c.rows[row]) {
                                             EXPECT_EQ(TextOf(w, kLabels[row]), c.labels[row]);
                                             ++shown;
                                         }
                                     }
                                     EXPECT_EQ(w.focusWidget(), EditOf(w, kEdits[c.focusRow])->GetWidget());
                                     // Hidden rows give their room back: OK sits below the last row shown.
                                     RECT ok{};
                                     DlgItemOf(w, IDOK)->GetWindowRect(&ok);
                                     RECT last{};
                                     // Picks the lowest visible row: one shown row gives index 0,
                                     // two or three give index 2, because the two-row layout hides
                                     // row 0.
                                     EditOf(w, kEdits[2 * (shown > 1)])->GetWindowRect(&last);
                                     EXPECT_GT(ok.top, last.bottom);
                                     EXPECT_LT(ok.top - last.bottom, 40);
                                     if (shown == 3) {
                                         fullHeight = w.height();
                                         // Taken relative to the window's top, so that the
                                         // dialog's position on the screen does not affect the
                                         // comparison.
                                         fullOkTop = ok.top - w.geometry().top();
                                     } else if (fullHeight > 0) {
                                         EXPECT_LT(w.height(), fullHeight);
                                         EXPECT_LT(ok.top - w.geometry().top(), fullOkTop);
                                     }
                                     EXPECT_FALSE(w.windowIcon().isNull());
                                 },
                                 Cancel()});
    }
}

// Measures the free space left of the last row's label, right of its edit, and right of and below
// Cancel. Hiding rows moves controls and resizes the window, so the margins are checked in each
// layout.
TEST_F(DlgPasswordTest, EveryModeKeepsTheTemplatesMarginsRightOfTheRowsAndBelowTheButtons)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CDlgPassword>()> make;
        // Index of the lowest visible row, whose label and edit are measured.
        int lastRow;
    };
    const std::vector<Case> cases = {
        {"enter", [] { return std::make_unique<CDlgPassword>(nullptr, L"pw", L"Archive password", FALSE, 5); }, 0},
        {"set new, current asked",
         [] { return std::make_unique<CDlgPassword>(nullptr, L"pw", true, L"Set password", FALSE, 3); }, 2},
        {"set new, current not asked",
         [] { return std::make_unique<CDlgPassword>(nullptr, L"", false, L"Enter the password", TRUE, 3); }, 2},
        {"change, current asked", [] { return std::make_unique<CDlgPassword>(nullptr, nullptr, L"jane", 2, true, 3); },
         2},
    };
    // The template's margin of 7 dialog units, as on its left and top.
    const RECT margin = ::DialogUnitsToPixels(0, 0, 7, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = c.make();
        RunModalWithSteps(*dlg, {[&](QWidget& w) {
                                     // The corner of the client area in screen coordinates.
                                     // Subtracting it makes the item rectangles comparable with
                                     // w.width() and w.height(), which leave out the window frame.
                                     const QPoint origin = w.mapToGlobal(QPoint(0, 0));
                                     const auto rectOf = [&](int nID) {
                                         RECT rect{};
                                         DlgItemOf(w, nID)->GetWindowRect(&rect);
                                         return QRect(rect.left - origin.x(), rect.top - origin.y(),
                                                      rect.right - rect.left, rect.bottom - rect.top);
                                     };
                                     const QRect label = rectOf(kLabels[c.lastRow]);
                                     const QRect edit = rectOf(kEdits[c.lastRow]);
                                     const QRect cancel = rectOf(IDCANCEL);
                                     // One pixel of tolerance absorbs rounding in the unit
                                     // conversion.
                                     EXPECT_NEAR(label.left(), margin.right, 1);
                                     // Adds left and width because QRect::right() returns one less
                                     // than that sum.
                                     EXPECT_NEAR(w.width() - (edit.left() + edit.width()), margin.right, 1);
                                     EXPECT_NEAR(w.width() - (cancel.left() + cancel.width()), margin.right, 1);
                                     EXPECT_NEAR(w.height() - (cancel.top() + cancel.height()), margin.bottom, 1);
                                 },
                                 Cancel()});
    }
}

// Makes sure that no typed password stays in the edits after OK or Cancel, and that the new
// password can be taken out just once.
TEST_F(DlgPasswordTest, EditsAreEmptiedWhenTheDialogEnds)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        CDlgPassword dlg(nullptr, L"old", true, L"Set password", FALSE, 3);
        std::wstring last[3];
        RunModalWithSteps(dlg, {[&](QWidget& w) {
                                    // The texts are recorded through the signal, so nothing has to
                                    // be read from the controls after the dialog has ended.
                                    // textChanged also fires for changes made by code, which
                                    // textEdited does not, so the clearing is seen. After OK, for
                                    // example, row 1 goes from "new" to an empty text.
                                    for (int row = 0; row < 3; ++row)
                                        QObject::connect(
                                            EditOf(w, kEdits[row])->LineEdit(), &QLineEdit::textChanged,
                                            [&last, row](const QString& text) { last[row] = text.toStdWString(); });
                                },
                                ok ? Enter(L"old", L"new", L"new") : Step([](QWidget& w) {
                                    // The differing confirmation makes OK refuse the entry, so all
                                    // three rows still hold text when Cancel is pressed.
                                    Enter(L"old", L"new", L"other")(w);
                                    ButtonOf(w, IDCANCEL)->click();
                                })});
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(last[row], L"") << row;
        EXPECT_EQ(dlg.GetNewPassword(), ok ? L"new" : L"");
        // Taking the password moves it out of the dialog: this call returns "new" after OK, and
        // the getter is empty from then on.
        std::wstring taken = dlg.TakeNewPassword();
        EXPECT_EQ(taken, ok ? L"new" : L"");
        EXPECT_EQ(dlg.GetNewPassword(), L"");
    }
}

// A real change through the client library on an embedded server.
class DlgPasswordServerTest : public kez::test::servers::ServerFixture
{
protected:
    static constexpr const char* kJanePassword = "jane's secret";

    // The base fixture comes first, as the login needs its server. The error recorder is reset
    // before each test so that a test can count the reports from zero.
    void SetUp() override
    {
        ServerFixture::SetUp();
        Reports().Reset();
        Reports().SetEcho(false);
        m_app = std::make_unique<kez::test::TestKezDbManagerApp>();
        m_admin = LoggedInConnection();
        m_janeId = CVDBUserTable(m_admin.get()).Add("jane", kJanePassword, 3, 2, "Jane", true, 0);
        // An ID of 0 means that the user was not added. The ASSERT stops the test there, since the
        // tests log in as this user or pass the ID to the dialog.
        ASSERT_NE(m_janeId, 0);
    }
    void TearDown() override
    {
        // The admin connection is released before the app object, the reverse of the order in
        // SetUp.
        m_admin.reset();
        m_app.reset();
        Reports().Reset();
    }
    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }

    // Returns a new logged-in connection that the caller owns, or null if either opening or
    // logging in fails. Null alone does not tell the two apart, so the tests that expect a refused
    // login also make one that must succeed.
    std::unique_ptr<CKezDbServer> Login(const std::wstring& user, const std::wstring& password)
    {
        auto connection = kez::test::servers::MakeLoginConnection();
        if (!connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort))
            return nullptr;
        if (!connection->DoLogin(user, password))
            return nullptr;
        return connection;
    }

    std::vector<std::wstring> BoxTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& box : m_boxes.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<kez::test::TestKezDbManagerApp> m_app;
    std::unique_ptr<CKezDbServer> m_admin;
    int m_janeId = 0;
    kez::test::MessageBoxResponder m_boxes;
};

// Jane first gives a wrong current password and then corrects only that row, since the new
// password and its confirmation stay in the dialog after the refusal.
TEST_F(DlgPasswordServerTest, OwnPasswordChangesAndTheOldOneStopsWorking)
{
    auto jane = Login(L"jane", L"jane's secret");
    ASSERT_NE(jane, nullptr);
    CDlgPassword dlg(nullptr, jane.get(), L"jane", static_cast<std::uint32_t>(m_janeId), true, 3);
    const INT_PTR result = RunModalWithSteps(
        dlg, {Enter(L"guess", L"jane's new secret", L"jane's new secret"), Enter(L"jane's secret")}, 20000);
    EXPECT_EQ(result, IDOK);
    const std::vector<std::wstring> expected = {
        L"The new password could not be set!\nYou have specified a wrong current password.",
        L"The new password has been set successfully!"};
    EXPECT_EQ(BoxTexts(), expected);
    // Must be an ASSERT, because the next line indexes the second box.
    ASSERT_EQ(m_boxes.Count(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    // A wrong current password costs no try: the server checks it.
    EXPECT_EQ(dlg.GetTriesUsed(), 0);
    // She changed her own password, so her open connection has to take over the new one as well.
    EXPECT_EQ(jane->GetPassword(), L"jane's new secret");

    EXPECT_EQ(Login(L"jane", L"jane's secret"), nullptr);
    EXPECT_NE(Login(L"jane", L"jane's new secret"), nullptr);
}

// The administrator changes jane's password over the admin connection, giving jane's current
// password. The connection's remembered password must stay the administrator's, or it would no
// longer match the account it is logged in with.
TEST_F(DlgPasswordServerTest, AnotherUsersChangeKeepsTheConnectionsPassword)
{
    CDlgPassword dlg(nullptr, m_admin.get(), L"jane", static_cast<std::uint32_t>(m_janeId), true, 3);
    EXPECT_EQ(RunModalWithSteps(dlg, {Enter(L"jane's secret", L"renewed", L"renewed")}, 20000), IDOK);
    EXPECT_EQ(m_admin->GetPassword(), kez::test::servers::kAdminPasswordWide);
    EXPECT_EQ(Login(L"jane", L"jane's secret"), nullptr);
    EXPECT_NE(Login(L"jane", L"renewed"), nullptr);
}

TEST_F(DlgPasswordServerTest, RefusedChangesKeepTheDialogOpen)
{
    auto jane = Login(L"jane", L"jane's secret");
    ASSERT_NE(jane, nullptr);
    // Jane may not change the administrator's password: not the wrong-current message.
    CDlgPassword dlg(nullptr, jane.get(), L"Administrator", 1, true, 3);
    // The refusal does not end the dialog; the IDCANCEL comes from the Cancel step that follows.
    EXPECT_EQ(RunModalWithSteps(dlg, {Enter(L"admin secret", L"x", L"x"), Cancel()}, 20000), IDCANCEL);
    const std::vector<std::wstring> expected = {L"The new password could not be set!\nAn unknown error occurred."};
    EXPECT_EQ(BoxTexts(), expected);
    // Proves that the refused change left the administrator's password as it was.
    EXPECT_NE(Login(L"Administrator", kez::test::servers::kAdminPasswordWide), nullptr);
}

// With a null connection, OK produces one entry in the error recorder and no message box, and the
// dialog stays open until it is cancelled.
TEST_F(DlgPasswordServerTest, MissingConnectionIsReported)
{
    CDlgPassword dlg(nullptr, nullptr, L"jane", static_cast<std::uint32_t>(m_janeId), true, 3);
    EXPECT_EQ(RunModalWithSteps(dlg, {Enter(L"a", L"b", L"b"), Cancel()}), IDCANCEL);
    EXPECT_EQ(Reports().GetReportCount(), 1u);
    EXPECT_EQ(m_boxes.Count(), 0u);
}

} // namespace
