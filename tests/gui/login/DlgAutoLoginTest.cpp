/*
 * Drives the auto login dialog modally, with its real controls, against servers created in a test
 * root, and checks what rows, status bar, message boxes and the application side end up with. A
 * test fills the fixture's server list and sets the options first, then makes the dialog, because
 * the availability check or the login starts once the dialog runs. Control then passes to a queue
 * of phases: each waits until the dialog has reached a given state, looks at it and clicks on,
 * until the dialog ends. The dialog, the list and the recording application share state through
 * pointers, so many checks read the fixture's own objects after the modal loop has returned. What
 * the window itself showed must be captured earlier, because its controls are gone by then.
 */
#include "gui/login/DlgAutoLogin.h"

#include "base/options/CurrentLoginProfile.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/options/OptionsLoginProfiles.h"
#include "base/platform/win/Registry.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ModalDriver.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/login/DlgAutoLoginRow.h"
#include "gui/login/FakeLoginApp.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/UiThread.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using kez::test::RunModalWithSteps;
using Step = std::function<void(QWidget&)>;

// These values have two uses here: they are the server type of a list entry and also the index of
// the toggle link for that type, as in GetToggleLink(kMain). Link 0 is the one for all servers, so
// no type used with a link may be 0.
constexpr unsigned char kStandard = 1;
constexpr unsigned char kMain = 2;
constexpr unsigned char kReplication = 3;

// The application side, recording what the profile switch asks of it; a hook runs when a
// connection is handed over (on the GUI thread, as the application is called).
class RecordingLoginApp : public kez::test::FakeLoginApp
{
public:
    // The hook runs before the base class takes the server. A hook that presses Cancel therefore
    // still leaves this server added, and what it stops is the next one.
    bool AddToAvailableServers(CKezDbServer* server, bool openShutdown, int* refusal, CKezDbServer** other) override
    {
        // Accumulated with &&, so a single hand-over on another thread leaves the flag false for
        // the rest of the test, whatever later calls do.
        addedOnUiThread = addedOnUiThread && kez::ui::IsUiThread();
        if (onAdd)
            onAdd();
        return FakeLoginApp::AddToAvailableServers(server, openShutdown, refusal, other);
    }
    bool CanLogOffAllServersExcept(const std::set<CKezDbServer*>& keep) override
    {
        canLogOffAsked.push_back(keep);
        return canLogOff;
    }
    // Records the request without passing it on, so the servers in m_servers stay there when a
    // profile switch asks for a log-off. The tests clear them with ForgetServers between cases.
    void LogOffAllServersExcept(bool ask, const std::set<CKezDbServer*>& keep) override
    {
        loggedOff.emplace_back(ask, keep);
    }
    void BuildAndSetMainWindowTitle() override { ++titles; }

    bool canLogOff = true;
    // Empty unless a test sets it. It runs in the middle of a login run, which makes it the place
    // to act like a user who presses something while the run goes on.
    std::function<void()> onAdd;
    bool addedOnUiThread = true;
    std::vector<std::set<CKezDbServer*>> canLogOffAsked;
    std::vector<std::pair<bool, std::set<CKezDbServer*>>> loggedOff;
    int titles = 0;
};

// Keeps what the window shows when it ends, before its controls go.
class CTestDlgAutoLogin : public CDlgAutoLogin
{
public:
    using CDlgAutoLogin::CDlgAutoLogin;
    using CDlgAutoLogin::OnCancel;

    // Plain copies of what a row shows. They stay valid after the list control and its row objects
    // have been destroyed, which is what lets the tests compare them after Drive has returned.
    struct SRowSeen
    {
        std::wstring server;
        bool checked = false;
        int image = 0;
        std::wstring info;
        bool notUsable = false;
    };

    // The snapshot has to be taken before the base class is called, because that call may end the
    // window. A cancel that merely stops a running job leaves the window visible and closing
    // empty, so a later cancel takes a fresh snapshot and the last one wins. A run that ends
    // without errors also comes through here, which is how status gets its "Login : No errors!".
    void OnCancel() override
    {
        // Once the window has closed, or if it was never created, there is nothing left to read,
        // and a second snapshot would overwrite the good one. The call is just passed on.
        if (!closing.empty() || GetSafeHwnd() == nullptr) {
            CDlgAutoLogin::OnCancel();
            return;
        }
        status = GetStatusBar().GetText(0);
        rows = Rows();
        CDlgAutoLogin::OnCancel();
        // The base call does not say whether it closed the dialog or only asked a job to stop, so
        // the window itself is asked: gone or hidden counts as closed.
        if (GetSafeHwnd() == nullptr || !IsWindowVisible())
            closing = L"closed";
    }

    // Reads the rows in list order. A row index without a row object is skipped, so callers check
    // the size of the result before they compare by index.
    std::vector<SRowSeen> Rows()
    {
        std::vector<SRowSeen> seen;
        for (std::uint64_t i = 0; i < GetServerList().GetRowCount(); ++i) {
            CRowServerCheckableIS* row = GetServerRow(i);
            if (row == nullptr)
                continue;
            // HasColor takes a pointer to the colour to look for, hence the local copy. Column 0
            // stands for the row here: the not-usable mark is its background colour.
            const unsigned long notUsable = kColorNotUsable;
            seen.push_back({row->GetServer(), row->IsChecked(), row->GetImageSmall(), KezAutoLoginRow::GetInfo(*row),
                            row->HasColor(0, KezAutoLoginRow::kColorKindBackground, &notUsable)});
        }
        return seen;
    }

    std::wstring status;
    std::vector<SRowSeen> rows;
    std::wstring closing;
};

// Compares the whole text including the ampersand of the mnemonic, so "&Close" matches and "Close"
// does not.
bool ButtonReads(CButton& button, const std::wstring& text)
{
    std::wstring shown;
    button.GetWindowText(shown);
    return shown == text;
}

class DlgAutoLoginTest : public kez::test::AppFixture
{
protected:
    // Every test starts from default options, no current profile and two existing servers, Alpha
    // and Beta. If a server cannot be created, the fatal assertion keeps the test body from
    // running, while TearDown is still called.
    void SetUp() override
    {
        kez::test::AppFixture::SetUp();
        // The options object goes before the registry key, so that the next access builds a new
        // one from the emptied registry instead of going on with values an earlier test has set.
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        SetCurrentLoginProfileName(L"");
        SetCurrentLoginProfileChanged(false);
        // Makes m_list the list that code reaches through the installed access. A pointer into the
        // fixture is handed out, so TearDown has to take it back before the fixture is destroyed.
        CAutoLoginServersAccess::Install(&m_list.GetAccess());
        m_beeps = 0;
        // Counts beeps instead of sounding them. The lambda holds this, which is why TearDown
        // clears the hook first.
        kez::ui::SetBeepHook([this](UINT) { ++m_beeps; });
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Alpha", failure)) << failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Beta", failure)) << failure;
    }
    void TearDown() override
    {
        kez::ui::SetBeepHook(nullptr);
        CAutoLoginServersAccess::Install(nullptr);
        SetCurrentLoginProfileName(L"");
        SetCurrentLoginProfileChanged(false);
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        kez::test::AppFixture::TearDown();
    }

    // Changes the option the dialog consults for its availability check, so it has to be called
    // before the dialog runs. Tests that don't call it get the check, since probing is on after
    // the reset in SetUp.
    static void SetProbing(bool probing)
    {
        CKezDbManagerOptions::GetInstance()->GetOptionsGeneralLogin()->SetOptionValue<bool>(
            COptionsGeneralLogin::idAutoLoginCheckAvailability, probing);
    }

    // Gives the form in which passwords are kept in the options. Tests that need a badly stored
    // password bypass this and pass the raw text.
    static std::wstring Stored(const char* password)
    {
        return kez::utils::NarrowToWide(PasswordScrambler::ToStoredForm(password), true);
    }

    // An enabled entry logging in as the administrator.
    void AddServer(const std::wstring& server, unsigned char type = kStandard, unsigned short userId = 1,
                   const char* password = kez::test::kAdminPassword)
    {
        // The last argument makes the entry checked, so it takes part in the login. The entry goes
        // into m_list in memory; a test that compares with the registry calls m_list.Write()
        // itself.
        m_list.Add(CRowServerCheckable(
            CRowServer(server, type, DBVERSION(), userId, L"Administrator", Stored(password), false, 0), true));
    }

    // The dialog is created but not yet run. It gets a pointer to m_list, so changes it makes to
    // entries, such as a looked-up user id or a removal, can be read from the fixture's list
    // afterwards. The password is handed over only when one is required.
    std::unique_ptr<CTestDlgAutoLogin> MakeDialog(bool passwordRequired, bool startAutomatically,
                                                  const char* password = "auto secret", unsigned char tries = 3)
    {
        auto dialog = std::make_unique<CTestDlgAutoLogin>(
            nullptr, passwordRequired, passwordRequired ? Stored(password) : std::wstring(), startAutomatically, tries);
        dialog->SetAutoLoginServers(&m_list);
        return dialog;
    }

    // Runs the dialog modally; on each tick the next phase runs once its condition holds. The
    // time-out ends a dialog that never gets there with -2.
    using Phase = std::pair<std::function<bool()>, Step>;
    // Returns the dialog's result. The condition of the current phase is tried on each tick, and
    // at most one phase runs per tick, so the dialog gets to handle messages between two phases.
    // An empty list of phases fits a dialog that is expected to run and close without help.
    static INT_PTR Drive(CDlgAutoLogin& dialog, std::vector<Phase> phases, int timeoutMs = 20000)
    {
        std::size_t next = 0;
        // The same step is repeated to cover the whole time-out: 20000 ms gives 2000 copies. They
        // capture by reference and so share one next, which makes them work through a single queue
        // of phases.
        std::vector<Step> steps(static_cast<std::size_t>(timeoutMs / 10), [&](QWidget& w) {
            if (next < phases.size() && phases[next].first()) {
                // The index moves on before the phase is called. A phase may open a message box or
                // another nested event loop, and a tick arriving in there must not start the same
                // phase a second time.
                const std::size_t current = next++;
                phases[current].second(w);
            }
        });
        const INT_PTR result = RunModalWithSteps(dialog, steps, timeoutMs);
        // Catches a dialog that closed too early or never reached the awaited state. Without it
        // the checks inside the phases that did not run would be missed silently.
        EXPECT_EQ(next, phases.size()) << "phases run";
        return result;
    }

    // Logs out of what the earlier case logged in to: unregistered, then deleted.
    void ForgetServers()
    {
        // Unregistering needs the display name, which is read from the server object, so this loop
        // has to come before the clear that deletes the objects.
        for (const auto& server : m_app.m_servers)
            CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server.get()));
        m_app.m_servers.clear();
        m_app.m_current = nullptr;
    }

    // The sign that the dialog is idle. While a job runs the button reads "&Cancel", and after a
    // cancel it stays disabled until the job has stopped, so both text and state are needed. It
    // holds without probing too, once the dialog waits for the user.
    static bool Checked(CDlgAutoLogin& dialog)
    {
        return ButtonReads(dialog.GetCancelButton(), L"&Close") && dialog.GetCancelButton().IsWindowEnabled();
    }

    // The login run ended and the dialog stayed open: the summary is shown, and Cancel,
    // which the run made "&Cancel", reads "&Close" again.
    static bool RunDone(CDlgAutoLogin& dialog)
    {
        // The search from position 0 is a starts-with test. "Login : 2 errors!" and "Login
        // canceled: No errors so far!" both match, while a status of the availability check does
        // not, so the phase can't fire between check and run.
        return dialog.GetStatusBar().GetText(0).rfind(L"Login ", 0) == 0 && Checked(dialog);
    }

    // The click is handled before click() returns, including a message box, which m_boxes answers.
    // Callers can therefore count the boxes on the very next line.
    static void TypePassword(CDlgAutoLogin& dialog, const std::wstring& text)
    {
        dialog.GetPasswordEdit().SetWindowTextW(text.c_str());
        dialog.GetOkButton().Button()->click();
    }

    // Members are destroyed in reverse order: the application with its logged-in servers goes
    // before the list, and the server root goes last. Dialogs are locals of the test bodies and
    // are gone before any of these.
    kez::test::TestServerRoot m_root;
    CAutoLoginServers m_list;
    RecordingLoginApp m_app;
    // Answers message boxes in place of a user, so that none blocks the modal loop, and keeps
    // their text and type for the checks. A test that needs an answer other than IDOK queues it.
    kez::test::MessageBoxResponder m_boxes{IDOK};
    int m_beeps = 0;
};

// Two of the four entries can be reached, hence "2 of 4 available". The other two fail at
// different stages, one at the server and one at its naming service, and get different notes.
// Because something was unchecked, the dialog waits for the Login click in spite of the automatic
// start; the run then has no errors and closes the dialog with IDCANCEL.
TEST_F(DlgAutoLoginTest, CheckUnchecksTheUnavailableServerAndTheRunLogsInTheOther)
{
    AddServer(L"Alpha@LOCALHOST");
    AddServer(L"Ghost@LOCALHOST");
    AddServer(L"NoNamingService@ELSEWHERE");
    // The local naming service is found as "LOCALHOST" and serves its address too.
    AddServer(L"Beta@127.0.0.1");
    auto dialog = MakeDialog(false, true);
    std::vector<CTestDlgAutoLogin::SRowSeen> afterCheck;
    std::wstring checkStatus;
    const INT_PTR result = Drive(*dialog,
                                 {{[&] { return Checked(*dialog); },
                                   [&](QWidget&) {
                                       // Copied before the click, because the run overwrites the
                                       // texts: "Available" becomes "Logged in successfully", and
                                       // the note on an unchecked row becomes "Login skipped".
                                       afterCheck = dialog->Rows();
                                       checkStatus = dialog->GetStatusBar().GetText(0);
                                       // An unchecked server stops the automatic start.
                                       EXPECT_FALSE(dialog->GetStartAutomatically());
                                       EXPECT_TRUE(ButtonReads(dialog->GetOkButton(), L"&Login"));
                                       dialog->GetOkButton().Button()->click();
                                   }}},
                                 20000);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(checkStatus, L"Availablity check: 2 of 4 available.");
    ASSERT_EQ(afterCheck.size(), 4u);
    struct Expect
    {
        const wchar_t* server;
        bool checked;
        const wchar_t* info;
    };
    const Expect expected[] = {
        {L"Alpha@LOCALHOST", true, L"Available"},
        {L"Ghost@LOCALHOST", false, L"Note: Automatically unchecked, since this Kez Quozen seems not to be available"},
        {L"NoNamingService@ELSEWHERE", false,
         L"Note: Automatically unchecked, since the Naming Service where this Kez Quozen is bound to seems not to be "
         L"avaialable (at least the corresponding Kez QZ Terminal seems not to be running)"},
        {L"Beta@127.0.0.1", true, L"Available"},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(afterCheck[i].server);
        EXPECT_EQ(afterCheck[i].server, expected[i].server);
        EXPECT_EQ(afterCheck[i].checked, expected[i].checked);
        EXPECT_EQ(afterCheck[i].info, expected[i].info);
        // The not-usable colour and the missing check mark go together: a row the check has
        // rejected has the colour, an available one does not.
        EXPECT_EQ(afterCheck[i].notUsable, !expected[i].checked);
    }

    // The run logged in to the available ones, handing them over on the GUI thread, and
    // closed itself.
    ASSERT_EQ(m_app.m_servers.size(), 2u);
    EXPECT_EQ(CKezDbServerBase::GetDisplayName(m_app.m_servers[0].get()), L"Alpha@LOCALHOST");
    EXPECT_EQ(CKezDbServerBase::GetDisplayName(m_app.m_servers[1].get()), L"Beta@127.0.0.1");
    EXPECT_TRUE(m_app.addedOnUiThread);
    // Read from the snapshot of the closing OnCancel, since the status bar no longer exists here.
    EXPECT_EQ(dialog->status, L"Login : No errors!");
    ASSERT_EQ(dialog->rows.size(), 4u);
    EXPECT_EQ(dialog->rows[0].image, CDlgAutoLogin::eImageLoggedIn);
    EXPECT_EQ(dialog->rows[0].info, L"Logged in successfully");
    EXPECT_EQ(dialog->rows[1].info, L"Login skipped");
    EXPECT_EQ(dialog->rows[1].image, CDlgAutoLogin::eImageNotTried);
    EXPECT_EQ(m_beeps, 0);
}

// With probing off all three entries go straight into the run. Ghost is not found, Alpha refuses
// the password, and Beta still logs in after them, so a failure does not stop the run. Two errors
// give one beep for the whole run, and the dialog stays open until the phase presses Cancel.
TEST_F(DlgAutoLoginTest, RunWithoutProbingReportsEachFailureAndStaysOpen)
{
    SetProbing(false);
    AddServer(L"Ghost@LOCALHOST");
    AddServer(L"Alpha@LOCALHOST", kStandard, 1, "wrong password");
    // Stored without its user id, which the login looks up by the user's name.
    AddServer(L"Beta@LOCALHOST", kStandard, 0);
    auto dialog = MakeDialog(false, true);
    std::vector<CTestDlgAutoLogin::SRowSeen> seen;
    std::wstring status;
    bool cancelIsDefault = false;
    Drive(*dialog,
          {{[&] { return RunDone(*dialog); },
            [&](QWidget&) {
                seen = dialog->Rows();
                status = dialog->GetStatusBar().GetText(0);
                // After a run with errors Enter should close the dialog, so Cancel has to be the
                // default button.
                cancelIsDefault = dialog->GetDefID() == IDCANCEL;
                dialog->GetCancelButton().Button()->click();
            }}},
          20000);
    // Without probing and without profiles the dialog logs in by itself.
    EXPECT_EQ(status, L"Login : 2 errors!");
    EXPECT_TRUE(cancelIsDefault);
    EXPECT_EQ(m_beeps, 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].image, CDlgAutoLogin::eImageFailed);
    EXPECT_EQ(seen[0].info, L"Failed to login - Reason: Could not find server! (Server not running? Wrong TCP port?)");
    EXPECT_EQ(seen[1].image, CDlgAutoLogin::eImageFailed);
    EXPECT_EQ(seen[1].info.rfind(L"Failed to login - Reason: Login not possible! (", 0), 0u) << seen[1].info;
    EXPECT_EQ(seen[2].image, CDlgAutoLogin::eImageLoggedIn);
    ASSERT_EQ(m_app.m_servers.size(), 1u);
    EXPECT_EQ(CKezDbServerBase::GetDisplayName(m_app.m_servers.front().get()), L"Beta@LOCALHOST");
    // Looked up in the fixture's list, not in the dialog: the user id found during the login, 1 in
    // place of the stored 0, must have been written back to the entry.
    CRowServerCheckable* beta = m_list.Find(L"Beta@LOCALHOST");
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(CAutoLoginServers::GetUserId(*beta), 1);
}

// Alpha's hand-over presses Cancel, yet Alpha counts as logged in because the login under way is
// completed. Beta is never started and keeps "Not yet logged in". A cancelled run does not close
// the dialog, so a second press is needed, made by the phase once RunDone holds.
TEST_F(DlgAutoLoginTest, CancelStopsTheRunBeforeTheNextServer)
{
    SetProbing(false);
    AddServer(L"Alpha@LOCALHOST");
    AddServer(L"Beta@LOCALHOST");
    auto dialog = MakeDialog(false, true);
    // The first hand-over presses Cancel, as the user would while the run goes on.
    m_app.onAdd = [&] {
        m_app.onAdd = nullptr;
        dialog->GetCancelButton().Button()->click();
    };
    std::vector<CTestDlgAutoLogin::SRowSeen> seen;
    std::wstring status;
    Drive(*dialog,
          {{[&] { return RunDone(*dialog); },
            [&](QWidget&) {
                seen = dialog->Rows();
                status = dialog->GetStatusBar().GetText(0);
                dialog->GetCancelButton().Button()->click();
            }}},
          20000);
    EXPECT_EQ(status, L"Login canceled: No errors so far!");
    EXPECT_EQ(m_app.m_servers.size(), 1u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].info, L"Logged in successfully");
    EXPECT_EQ(seen[1].info, L"Not yet logged in");
    // No failure, so no beep; the dialog stayed open all the same.
    EXPECT_EQ(m_beeps, 0);
}

// The dialog starts with three tries. Three wrong passwords count down 3, 2, 1, 0, and the last
// one closes it. Text in the stored, scrambled form costs a try as well: "one" leaves 2, the
// scrambled text leaves 1, and "two" uses up the last, so the third case ends after a single
// further mistake.
TEST_F(DlgAutoLoginTest, WrongAutoLoginPasswordsCostTries)
{
    SetProbing(false);
    // Not the scrambled form of the right password, but of some other text. It shows that the form
    // alone is recognised, whichever password is behind it.
    const std::wstring scrambled = Stored("whatever");
    struct Try
    {
        // What is typed, and below it the message box expected in reply. A null box means the
        // password is accepted without one.
        std::wstring typed;
        const wchar_t* box;
    };
    struct Case
    {
        const char* name;
        std::vector<Try> tries;
        bool closes;
        std::size_t loggedIn;
    };
    const Case cases[] = {
        {"three wrong",
         {{L"one",
           L"The password you have entered is wrong!\nPlease correct it and then try again.\n\nNote: You have 2 "
           L"more tries left before Auto login gets unavailable."},
          {L"two", L"The password you have entered is wrong!\nPlease correct it and then try again.\n\nNote: You have "
                   L"only 1 more try left before Auto login gets unavailable."},
          {L"three", L"The password you have entered was wrong again!\n\nAuto login is not available."}},
         true,
         0},
        {"scrambled then right",
         {{scrambled, L"Sorry mate!\n\nThis was a nice try, but you must not enter an encrypted password!\n\nPlease "
                      L"enter it the normal way and then try again."},
          {L"auto secret", nullptr}},
         true,
         1},
        {"wrong, scrambled, wrong",
         {{L"one",
           L"The password you have entered is wrong!\nPlease correct it and then try again.\n\nNote: You have 2 "
           L"more tries left before Auto login gets unavailable."},
          {scrambled, L"Sorry mate!\n\nThis was a nice try, but you must not enter an encrypted password!\n\nPlease "
                      L"enter it the normal way and then try again."},
          {L"two", L"The password you have entered was wrong again!\n\nAuto login is not available."}},
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        // The cases share the fixture, so servers, boxes and entries of the previous one have to
        // go first; otherwise Alpha would already be logged in for the case that expects a
        // successful login.
        ForgetServers();
        m_list.Clear();
        AddServer(L"Alpha@LOCALHOST");
        auto dialog = MakeDialog(true, true);
        std::vector<Phase> phases = {{[&] { return Checked(*dialog); },
                                      [&](QWidget&) {
                                          // A stored password means waiting for the user, even with
                                          // automatic start.
                                          EXPECT_TRUE(dialog->GetOkButton().IsWindowEnabled());
                                          EXPECT_TRUE(dialog->GetPasswordEdit().IsWindowVisible());
                                      }}};
        // One phase for each try. The lambdas run later, inside Drive, and t refers to an element
        // of c.tries, which lives through that call.
        for (const Try& t : c.tries)
            phases.emplace_back([&] { return Checked(*dialog) && dialog->GetOkButton().IsWindowVisible(); },
                                [&](QWidget&) {
                                    // The number of boxes is taken just before typing, so that
                                    // each try is checked for its own box and not for those of
                                    // earlier tries.
                                    const std::size_t boxes = m_boxes.Count();
                                    TypePassword(*dialog, t.typed);
                                    if (t.box != nullptr) {
                                        ASSERT_EQ(m_boxes.Count(), boxes + 1);
                                        EXPECT_EQ(m_boxes.Last().text, t.box);
                                        // The type also holds button flags, so the icon bits are
                                        // masked out before they are compared.
                                        EXPECT_EQ(m_boxes.Last().type & MB_ICONMASK, MB_ICONHAND);
                                    } else {
                                        EXPECT_EQ(m_boxes.Count(), boxes);
                                    }
                                });
        const INT_PTR result = Drive(*dialog, phases);
        // -2 is the time-out result of Drive, which a case would get if its dialog were still open
        // after the last try.
        EXPECT_EQ(result, c.closes ? IDCANCEL : -2);
        EXPECT_EQ(m_app.m_servers.size(), c.loggedIn);
    }
}

// Built without MakeDialog, which would scramble the password. The stored text is not in scrambled
// form, and typing exactly the same text must not open the way in: a warning appears, the dialog
// closes and no server is logged in.
TEST_F(DlgAutoLoginTest, PlainStoredPasswordIsASecurityIssue)
{
    SetProbing(false);
    AddServer(L"Alpha@LOCALHOST");
    auto dialog = std::make_unique<CTestDlgAutoLogin>(nullptr, true, L"plain text", false, 3);
    dialog->SetAutoLoginServers(&m_list);
    const INT_PTR result =
        Drive(*dialog, {{[&] { return Checked(*dialog); }, [&](QWidget&) { TypePassword(*dialog, L"plain text"); }}});
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text.rfind(L"A security issue with your password for Auto login was detected!", 0), 0u);
    EXPECT_EQ(m_boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_TRUE(m_app.m_servers.empty());
}

// The link for all servers needs a password and at least one entry. The links for single roles
// come in addition only when two or more different roles are present. For example, types 0, 7 and
// 3 contain one known role, so only the link for all is shown. The servers need not exist, because
// nothing is probed and the login is never pressed.
TEST_F(DlgAutoLoginTest, ToggleLinksShowByRoleCounts)
{
    SetProbing(false);
    struct Case
    {
        const char* name;
        std::vector<unsigned char> types;
        bool password;
        bool all, standard, main, replication;
    };
    const Case cases[] = {
        {"none", {}, true, false, false, false, false},
        {"one role", {kStandard, kStandard}, true, true, false, false, false},
        {"main only", {kMain}, true, true, false, false, false},
        {"two roles", {kStandard, kMain}, true, true, true, true, false},
        {"three roles", {kReplication, kMain, kStandard}, true, true, true, true, true},
        {"other types are not counted", {0, 7, kReplication}, true, true, false, false, false},
        {"no password", {kStandard, kMain}, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list.Clear();
        int n = 0;
        // The running number keeps the names apart, S1, S2 and so on, so entries of the same type
        // remain separate rows.
        for (unsigned char type : c.types)
            AddServer(L"S" + std::to_wstring(++n) + L"@LOCALHOST", type);
        auto dialog = MakeDialog(c.password, false);
        Drive(*dialog, {{[&] { return Checked(*dialog); },
                         [&](QWidget&) {
                             // Window functions return BOOL, where any nonzero value means true.
                             // The comparison with FALSE makes it a bool that can be compared with
                             // the expected one.
                             EXPECT_EQ(dialog->GetToggleLink(0).IsWindowVisible() != FALSE, c.all);
                             EXPECT_EQ(dialog->GetToggleLink(1).IsWindowVisible() != FALSE, c.standard);
                             EXPECT_EQ(dialog->GetToggleLink(2).IsWindowVisible() != FALSE, c.main);
                             EXPECT_EQ(dialog->GetToggleLink(3).IsWindowVisible() != FALSE, c.replication);
                             dialog->GetCancelButton().Button()->click();
                         }}});
    }
}

// All four rows start checked, and the cases build on each other, so their order matters. Toggling
// main with M1 selected gives on, off, on, off. With M2 coloured, toggling all then gives off,
// off, off, on, since M2 is left alone. Toggling standard finally turns S1 back on.
TEST_F(DlgAutoLoginTest, TogglesSkipSelectedAndColouredRows)
{
    SetProbing(false);
    AddServer(L"M1@LOCALHOST", kMain);
    AddServer(L"M2@LOCALHOST", kMain);
    AddServer(L"S1@LOCALHOST", kStandard);
    AddServer(L"M3@LOCALHOST", kMain);
    auto dialog = MakeDialog(true, false);
    struct Case
    {
        const char* name;
        std::function<void(CDlgAutoLogin&)> act;
        std::vector<bool> checked;
    };
    const std::vector<Case> cases = {
        {"toggle main keeps the selected row",
         [](CDlgAutoLogin& d) {
             d.GetServerList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
             d.GetToggleLink(kMain).ActivateLink(0, false);
         },
         {true, false, true, false}},
        {"coloured rows stay",
         [](CDlgAutoLogin& d) {
             // A state of 0 with the selected bit as mask clears the selection and leaves other
             // item states untouched. Without this M1 would be skipped in this case as well.
             d.GetServerList().SetItemState(0, 0, LVIS_SELECTED);
             CRowServerCheckableIS* row = d.GetServerRow(1);
             row->SetColor(CVListCtrlColor(CDlgAutoLogin::kColorNotUsable, true), 0,
                           KezAutoLoginRow::kColorKindBackground);
             d.ToggleCheckedStateOfServers(0);
         },
         {false, false, false, true}},
        {"toggle standard",
         [](CDlgAutoLogin& d) { d.GetToggleLink(kStandard).ActivateLink(0, true); },
         {false, false, true, true}},
    };
    Drive(*dialog, {{[&] { return Checked(*dialog); },
                     [&](QWidget&) {
                         for (const Case& c : cases) {
                             SCOPED_TRACE(c.name);
                             c.act(*dialog);
                             const auto rows = dialog->Rows();
                             // This assertion leaves the phase, not the test. The Cancel press
                             // further down is then not reached and the dialog runs into the
                             // time-out.
                             ASSERT_EQ(rows.size(), c.checked.size());
                             for (std::size_t i = 0; i < rows.size(); ++i)
                                 EXPECT_EQ(rows[i].checked, c.checked[i]) << i;
                         }
                         // Nothing checked: Login is disabled and Cancel takes over.
                         for (std::uint64_t i = 0; i < dialog->GetServerList().GetRowCount(); ++i)
                             dialog->GetServerList().SetRowCheck(i, false);
                         // The checks were removed directly in the list control, so the dialog is
                         // told to bring its buttons up to date before they are looked at.
                         dialog->UpdateLoginButtons(~std::uint64_t{0}, true);
                         EXPECT_FALSE(dialog->GetOkButton().IsWindowEnabled());
                         EXPECT_FALSE(dialog->GetPasswordEdit().IsWindowEnabled());
                         EXPECT_EQ(dialog->GetDefID(), static_cast<DWORD>(IDCANCEL));
                         dialog->GetCancelButton().Button()->click();
                     }}});
}

// The first part grows with the window up to 340, which widths 600 and 1020 both reach, while 300
// gives 199. The smallest width gives an edge of 0 and not a negative one. The second part ends at
// the full width in each case.
TEST_F(DlgAutoLoginTest, StatusBarPartsFollowTheWidth)
{
    AddServer(L"Alpha@LOCALHOST");
    SetProbing(false);
    auto dialog = MakeDialog(true, false);
    struct Case
    {
        int width;
        int firstEdge;
    };
    const Case cases[] = {{300, 199}, {600, 340}, {1, 0}, {1020, 340}};
    Drive(*dialog, {{[&] { return Checked(*dialog); },
                     [&](QWidget&) {
                         for (const Case& c : cases) {
                             SCOPED_TRACE(c.width);
                             dialog->SetStatusBarParts(c.width);
                             // GetParts returns the number of parts and fills in their right
                             // edges, so edges[0] is where the first part ends and the second
                             // begins.
                             int edges[2] = {};
                             ASSERT_EQ(dialog->GetStatusBar().GetParts(2, edges), 2);
                             EXPECT_EQ(edges[0], c.firstEdge);
                             EXPECT_EQ(edges[1], c.width);
                         }
                         dialog->GetCancelButton().Button()->click();
                     }}});
}

// The profile Night contains Alpha alone, so one row is shown although the list has two entries. A
// press of Login logs off the other servers when the profile differs from the current one, or when
// it is the same but was changed in the preferences. If logging off is not possible, nothing is
// changed and a box explains why, naming the previous profile if there was one.
TEST_F(DlgAutoLoginTest, LoginProfileSwitchLogsOutOfTheOthers)
{
    AddServer(L"Alpha@LOCALHOST");
    AddServer(L"Beta@LOCALHOST");
    COptionsLoginProfiles* profiles = CKezDbManagerOptions::GetInstance()->GetOptionsLoginProfiles();
    ASSERT_TRUE(profiles->AddProfile(L"Night", {L"Alpha@LOCALHOST"}, {}));
    ASSERT_TRUE(COptionsLoginProfiles::SetLastUsedProfileName(L"Night"));

    struct Case
    {
        const char* name;
        std::wstring currentBefore;
        bool changedFlag;
        bool canLogOff;
        std::size_t loggedIn;
        std::size_t logOffs;
        std::wstring currentAfter;
        std::wstring lastUsedAfter;
        // The expected number of searches for running agents. It follows the log-offs: one after a
        // switch or a changed profile, none if the same profile is used again or the switch is
        // refused.
        int agentSearches;
        const wchar_t* box;
    };
    const Case cases[] = {
        {"switch", L"", false, true, 1, 1, L"Night", L"Night", 1, nullptr},
        {"same profile", L"Night", false, true, 1, 0, L"Night", L"Before", 0, nullptr},
        {"same profile changed in the preferences", L"Night", true, true, 1, 1, L"Night", L"Before", 1, nullptr},
        {"cannot log out", L"", false, false, 0, 0, L"", L"Before", 0,
         L"It is currently not possible to login using the selected login profile 'Night',\nbecause we cannot logout "
         L"from all the servers where you are currently logged in.\n\nPlease wait until any running action on any "
         L"currently logged in server is finished and then try again."},
        {"cannot log out of the previous profile", L"Day", false, false, 0, 0, L"Day", L"Before", 0,
         L"It is currently not possible to login using the selected login profile 'Night',\nbecause we cannot logout "
         L"from all the servers that are in the previously used login profile 'Day'.\n\nPlease wait until any "
         L"running action on any currently logged in server is finished and then try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetServers();
        m_app.loggedOff.clear();
        m_app.m_agentSearches = 0;
        m_app.canLogOff = c.canLogOff;
        m_boxes.Clear();
        SetCurrentLoginProfileName(c.currentBefore);
        SetCurrentLoginProfileChanged(c.changedFlag);
        // The dialog preselects the profile used last, so this has to be set before it is made; it
        // gives index 0, Night being the only profile. The phase replaces the name with "Before"
        // as a marker, which shows afterwards whether the press has stored a name.
        COptionsLoginProfiles::SetLastUsedProfileName(L"Night");
        auto dialog = MakeDialog(false, true);
        std::vector<CTestDlgAutoLogin::SRowSeen> shown;
        bool okDisabledAfter = false;
        std::vector<Phase> phases = {{[&] { return Checked(*dialog); },
                                      [&](QWidget&) {
                                          shown = dialog->Rows();
                                          EXPECT_EQ(dialog->GetProfileIndex(), 0);
                                          EXPECT_TRUE(dialog->GetUseLoginProfileCheck().GetCheck() ==
                                                      static_cast<int>(BST_CHECKED));
                                          // With login profiles the dialog never logs in by itself.
                                          EXPECT_FALSE(dialog->GetStartAutomatically());
                                          // Read back afterwards: the press stores the last-used profile only on a
                                          // switch.
                                          COptionsLoginProfiles::SetLastUsedProfileName(L"Before");
                                          dialog->GetOkButton().Button()->click();
                                          okDisabledAfter = !dialog->GetOkButton().IsWindowEnabled();
                                      }}};
        // A refused switch leaves the dialog open, so it needs someone to close it. The condition
        // can be simply true, because the refusal is complete when the click in the phase before
        // returns.
        if (!c.canLogOff)
            phases.emplace_back([] { return true; }, [&](QWidget&) { dialog->GetCancelButton().Button()->click(); });
        const INT_PTR result = Drive(*dialog, phases);
        // The same result for both ways out: the run that closes itself after a login and the
        // Cancel press after a refusal.
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].server, L"Alpha@LOCALHOST");
        EXPECT_EQ(m_app.m_servers.size(), c.loggedIn);
        std::wstring current;
        GetCurrentLoginProfileName(current);
        EXPECT_EQ(current, c.currentAfter);
        std::wstring lastUsed;
        COptionsLoginProfiles::GetLastUsedProfileName(lastUsed);
        EXPECT_EQ(lastUsed, c.lastUsedAfter);
        EXPECT_EQ(m_app.loggedOff.size(), c.logOffs);
        EXPECT_EQ(m_app.m_agentSearches, c.agentSearches) << "the running deploy agents are searched after a switch";
        // A switch logs off without asking the user and without an exception: the set of servers
        // to keep is empty.
        for (const auto& [ask, keep] : m_app.loggedOff) {
            EXPECT_FALSE(ask);
            EXPECT_TRUE(keep.empty());
        }
        if (c.canLogOff) {
            // The log-in with the profile has applied the changes made in the preferences, so the
            // flag must be cleared, also in the case that started with it set.
            EXPECT_FALSE(IsCurrentLoginProfileChanged());
            EXPECT_TRUE(m_boxes.Boxes().empty());
        } else {
            EXPECT_TRUE(okDisabledAfter);
            ASSERT_EQ(m_boxes.Count(), 1u);
            EXPECT_EQ(m_boxes.Last().text, c.box);
        }
    }
}

// LoginToServer is called directly here, without a window. The cases go through its stages in
// order: the name is malformed, the server is not found, the application refuses the connection,
// or the login succeeds. A null result goes with each reason except eLoginOk, and a refused server
// must not remain in the application's list.
TEST_F(DlgAutoLoginTest, LoginToServerReasons)
{
    struct Case
    {
        const char* name;
        std::wstring server;
        const char* password;
        // What the application replies to the hand-over; -1 means that it accepts the server.
        int refuse;
        int reason;
        std::wstring detail;
        std::wstring rowText;
    };
    const Case cases[] = {
        {"no at sign", L"Alpha", kez::test::kAdminPassword, -1, CDlgAutoLogin::eInvalidServerName, L"",
         L"Invalid server name!"},
        {"ends with at sign", L"Alpha@", kez::test::kAdminPassword, -1, CDlgAutoLogin::eInvalidServerName, L"",
         L"Invalid server name!"},
        {"unknown server", L"Ghost@localhost", kez::test::kAdminPassword, -1, CDlgAutoLogin::eServerNotFound, L"",
         L"Could not find server! (Server not running? Wrong TCP port?)"},
        {"refused as logged in", L"Alpha@localhost", kez::test::kAdminPassword,
         kez::login::ILoginApp::kRefusedAlreadyLoggedIn, CDlgAutoLogin::eNotAdded, L"Already logged in to this server!",
         L"Server could not be added to list of servers! (Already logged in to this server!)"},
        {"no free slot", L"Alpha@localhost", kez::test::kAdminPassword, kez::login::ILoginApp::kRefusedNoFreeSlot,
         CDlgAutoLogin::eNotAdded, L"", L""},
        {"logged in", L"Alpha@localhost", kez::test::kAdminPassword, -1, CDlgAutoLogin::eLoginOk, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetServers();
        m_app.m_refuseWith = c.refuse;
        int reason = -1;
        // Filled in advance so that leftovers would show: the row texts for a bad name or a server
        // not found are compared in full and must not contain it.
        std::wstring detail = L"stale";
        CKezDbServer* server = CDlgAutoLogin::LoginToServer(c.server, kez::test::kPort, 1, Stored(c.password), false,
                                                            false, &reason, &detail, nullptr);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(server != nullptr, c.reason == CDlgAutoLogin::eLoginOk);
        EXPECT_EQ(m_app.m_servers.size(), server != nullptr ? 1u : 0u);
        if (!c.detail.empty()) {
            EXPECT_EQ(detail, c.detail);
        }
        if (!c.rowText.empty()) {
            EXPECT_EQ(CDlgAutoLogin::GetLoginFailureText(reason, detail), c.rowText);
        }
        // This message has a variable part in its middle, so only its beginning is looked for and
        // the table leaves detail and row text empty.
        if (c.refuse == kez::login::ILoginApp::kRefusedNoFreeSlot) {
            EXPECT_NE(detail.find(L"Maximum number of servers that '"), std::wstring::npos);
        }
    }
    // The logins below must fail at the server because of the password, not because the
    // application refuses them.
    m_app.m_refuseWith = -1;

    // A wrong or unreadable stored password is refused like a wrong one, with the server's reason.
    for (const std::wstring& stored : {Stored("not it"), std::wstring(L"@@0123"), std::wstring(L"plain")}) {
        // Whether the stored text is a wrong password or not in a readable form, the caller sees
        // the same reason, eLoginRefused, with a text that is not empty.
        SCOPED_TRACE(stored);
        int reason = -1;
        std::wstring detail;
        EXPECT_EQ(CDlgAutoLogin::LoginToServer(L"Alpha@LOCALHOST", kez::test::kPort, 1, stored, false, false, &reason,
                                               &detail, nullptr),
                  nullptr);
        EXPECT_EQ(reason, CDlgAutoLogin::eLoginRefused);
        EXPECT_FALSE(detail.empty());
    }
}

} // namespace

namespace {

// Alpha is logged in outside the dialog and made known through the server registry, which is
// enough for the dialog to uncheck it. The entry says localhost and the connection LOCALHOST, so
// the match must ignore case. Both rounds, with and without probing, must treat Alpha alike; only
// Beta's text differs.
TEST_F(DlgAutoLoginTest, LoggedInServersAreUncheckedAndRefused)
{
    auto connection =
        std::make_unique<CKezDbServer>(L"", L"", kez::test::kPort, static_cast<CVDBConstants::eSessionPriority>(1),
                                       L"NULL", static_cast<CVDBConstants::eSessionAccess>(2),
                                       static_cast<CVDBConstants::eReceiveNotification>(0), L"NULL", 1000, true);
    ASSERT_TRUE(connection->OpenServerAny(L"Alpha", L"LOCALHOST", kez::test::kPort));
    ASSERT_TRUE(connection->DoLogin(L"Administrator", L"admin secret"));
    ASSERT_NE(CKezDbServers::GetInstance()->RegisterServer(connection.get()), 0);
    AddServer(L"Alpha@localhost");
    AddServer(L"Beta@LOCALHOST");

    for (bool probing : {true, false}) {
        SCOPED_TRACE(probing);
        SetProbing(probing);
        m_beeps = 0;
        auto dialog = MakeDialog(true, false);
        Drive(*dialog,
              {{[&] { return Checked(*dialog); },
                [&](QWidget&) {
                    const auto rows = dialog->Rows();
                    ASSERT_EQ(rows.size(), 2u);
                    EXPECT_FALSE(rows[0].checked);
                    EXPECT_EQ(rows[0].info, L"Note: Automatically unchecked, since already logged in (via "
                                            L"'Alpha@LOCALHOST')");
                    CRowServerCheckableIS* alpha = dialog->GetServerRow(0);
                    const unsigned long loggedIn = CDlgAutoLogin::kColorAlreadyLoggedIn;
                    EXPECT_TRUE(alpha->HasColor(0, KezAutoLoginRow::kColorKindBackground, &loggedIn));
                    EXPECT_TRUE(rows[1].checked);
                    EXPECT_EQ(rows[1].info, probing ? L"Available" : L"Not yet logged in");

                    // Checking the logged-in server again is refused with a warning.
                    CVListCtrl& list = dialog->GetServerList();
                    // Switches off the list's notification, so that the next SetRowCheck does not
                    // reach the dialog and the result of UpdateLoginButtons can be checked on its
                    // own.
                    list.SetNotifyCheckCountChanged(0);
                    list.SetRowCheck(0, true);
                    EXPECT_FALSE(dialog->UpdateLoginButtons(0, false));
                    EXPECT_FALSE(alpha->IsChecked());
                    EXPECT_EQ(dialog->GetStatusBar().GetText(1), L"You are already logged in to server "
                                                                 L"'Alpha@localhost'. Therefore you cannot log in "
                                                                 L"again!");
                    EXPECT_EQ(m_beeps, 1);
                    // Checked again behind the dialog's back. Looking at row 1 alone must then
                    // succeed and leave Alpha checked, while the call after it, which is not
                    // limited to one row, finds Alpha and refuses it.
                    list.SetRowCheck(0, true);
                    EXPECT_TRUE(dialog->UpdateLoginButtons(1, false)) << "another row is looked at alone";
                    EXPECT_TRUE(alpha->IsChecked());
                    EXPECT_FALSE(dialog->UpdateLoginButtons(0xFFFFFFFF, false));
                    EXPECT_EQ(dialog->GetStatusBar().GetText(1).rfind(L"You are already logged in to server", 0), 0u);

                    // Checking it in the list tells the dialog, which refuses it the same way.
                    list.SetRowCheck(0, false);
                    dialog->GetStatusBar().SetText(L"", 1, 0);
                    list.SetNotifyCheckCountChanged(CDlgAutoLogin::kNotifyCheckedCountChanged);
                    list.SetRowCheck(0, true);
                    EXPECT_FALSE(alpha->IsChecked());
                    EXPECT_EQ(dialog->GetStatusBar().GetText(1).rfind(L"You are already logged in to server", 0), 0u);
                    // One beep for each refusal: the direct call for row 0, the call for all rows,
                    // and the one caused by the notification. The call for row 1 had nothing to
                    // refuse.
                    EXPECT_EQ(m_beeps, 3);
                    dialog->GetCancelButton().Button()->click();
                }}});
    }
    // The connection belongs to this test, so it is unregistered while it still exists and can
    // give its name. Then the registry object is dropped, so that later tests start with a new
    // one.
    CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
    CKezDbServers::Instance(CKezDbServers::eDelete);
}

// The chosen colour appears in the dialog's row and is reported to the application in both cases.
// What differs is who keeps it: with an explorer the list entry stays at 0, without one the entry
// takes the colour.
TEST_F(DlgAutoLoginTest, TextColourGoesToTheExplorerOrStaysInTheList)
{
    SetProbing(false);
    constexpr COLORREF kChosen = 0x00336699;
    struct Case
    {
        const char* name;
        bool explorer;
        COLORREF listedAfter;
    } cases[] = {
        {"the explorer keeps and shows it", true, 0},
        {"without an explorer the list keeps it", false, kChosen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list.Clear();
        AddServer(L"Alpha@LOCALHOST");
        m_list.Write();
        m_app.m_hasExplorer = c.explorer;
        m_app.m_textColors.clear();
        auto dialog = MakeDialog(true, false);
        COLORREF shown = 0;
        Drive(*dialog, {{[&] { return Checked(*dialog); },
                         [&](QWidget&) {
                             dialog->GetServerList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                             // The colour chooser runs its own modal loop inside the SendMessage
                             // below, so it can't be operated from the lines after that call. The
                             // timer has to be started first; it fires within that loop and
                             // accepts the chooser.
                             auto* poll = new QTimer;
                             poll->setInterval(5);
                             QObject::connect(poll, &QTimer::timeout, poll, [poll] {
                                 // The login dialog is modal too, so the cast serves to wait until
                                 // the active modal widget is really the colour chooser.
                                 if (auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
                                     poll->stop();
                                     poll->deleteLater();
                                     // COLORREF keeps red in the lowest byte, so red 0x99, green
                                     // 0x66 and blue 0x33 give 0x00336699, which is kChosen.
                                     chooser->setCurrentColor(QColor(0x99, 0x66, 0x33));
                                     chooser->accept();
                                 }
                             });
                             poll->start();
                             dialog->SendMessage(WM_COMMAND, CDlgAutoLogin::ID_TEXT_COLOR_IN_EXPLORER, 0);
                             if (CRowServerCheckableIS* row = dialog->GetServerRow(0))
                                 shown = CAutoLoginServers::GetTextColor(*row);
                             dialog->GetCancelButton().Button()->click();
                         }}});
        EXPECT_EQ(shown, kChosen);
        ASSERT_EQ(m_app.m_textColors.size(), 1u);
        EXPECT_EQ(m_app.m_textColors.front(), (kez::test::FakeLoginApp::STextColor{L"Alpha@LOCALHOST", kChosen, 0}));
        CRowServerCheckable* entry = m_list.Find(L"Alpha@LOCALHOST");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(CAutoLoginServers::GetTextColor(*entry), c.listedAfter);
    }
}

// Removing takes rows out of the dialog but leaves the entries in the list, unchecked. The key
// asks first, with the number of selected servers in the text, while the menu command does not
// ask. For example, rows 0 and 2 removed by menu leave B in the dialog, and A and C remain as
// unchecked entries.
TEST_F(DlgAutoLoginTest, RemovedServersStayInTheListDisabled)
{
    SetProbing(false);
    struct Case
    {
        const char* name;
        std::vector<int> selected;
        bool byKey;
        int answer;
        const wchar_t* box;
        std::vector<std::wstring> left;
    };
    const Case cases[] = {
        {"menu does not ask", {0, 2}, false, IDOK, nullptr, {L"B@LOCALHOST"}},
        {"key asks, no",
         {0, 2},
         true,
         IDNO,
         L"You are about to remove 2 servers from Auto login.\nAre you sure you want to do so?",
         {L"A@LOCALHOST", L"B@LOCALHOST", L"C@LOCALHOST"}},
        {"key asks, yes",
         {1},
         true,
         IDYES,
         L"You are about to remove 1 server from Auto login.\nAre you sure you want to do so?",
         {L"A@LOCALHOST", L"C@LOCALHOST"}},
        {"nothing selected", {}, true, IDYES, nullptr, {L"A@LOCALHOST", L"B@LOCALHOST", L"C@LOCALHOST"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list.Clear();
        for (const wchar_t* server : {L"A@LOCALHOST", L"B@LOCALHOST", L"C@LOCALHOST"})
            AddServer(server);
        // Puts the starting state into the registry. The cases that remove nothing would otherwise
        // have no three entries there to compare with.
        m_list.Write();
        m_boxes.Clear();
        m_boxes.QueueAnswer(c.answer);
        auto dialog = MakeDialog(true, false);
        std::vector<std::wstring> left;
        Drive(*dialog,
              {{[&] { return Checked(*dialog); },
                [&](QWidget&) {
                    CVListCtrl& list = dialog->GetServerList();
                    for (int index : c.selected)
                        list.SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
                    if (c.byKey) {
                        // Imitates the notification the list sends when the delete key is pressed.
                        // SendMessage returns after the dialog has handled it, question included,
                        // so the local header lives long enough and the rows can be read straight
                        // away.
                        NMHDR hdr{list.GetSafeHwnd(), CDlgAutoLogin::IDC_LC_SERVERS, CDlgAutoLogin::kNotifyDeleteKey};
                        dialog->SendMessage(WM_NOTIFY, CDlgAutoLogin::IDC_LC_SERVERS, reinterpret_cast<LPARAM>(&hdr));
                    } else {
                        dialog->SendMessage(WM_COMMAND, CDlgAutoLogin::ID_REMOVE_SELECTED, 0);
                    }
                    for (const auto& row : dialog->Rows())
                        left.push_back(row.server);
                    dialog->GetCancelButton().Button()->click();
                }}});
        EXPECT_EQ(left, c.left);
        ASSERT_EQ(m_boxes.Count(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(m_boxes.Last().text, c.box);
        }
        // The entries stay, those removed no longer enabled, and the registry says the same.
        CAutoLoginServers stored;
        stored.Read();
        for (CAutoLoginServers* list : {&m_list, &stored}) {
            ASSERT_EQ(list->GetCount(), 3u);
            for (const wchar_t* server : {L"A@LOCALHOST", L"B@LOCALHOST", L"C@LOCALHOST"}) {
                CRowServerCheckable* entry = list->Find(server);
                ASSERT_NE(entry, nullptr);
                // An entry must be checked exactly when its server was left in the dialog, in the
                // fixture's list as well as in the stored one.
                EXPECT_EQ(entry->IsChecked(), std::find(c.left.begin(), c.left.end(), server) != c.left.end())
                    << server;
            }
        }
    }
}

} // namespace

namespace {

// Night has index 1, since Day was added first. Clearing the check box gives index -1 and the
// whole auto login list; setting it again returns to Night, so the earlier choice is remembered.
// Automatic start is requested throughout, but with profiles present the dialog must not log in,
// not even while none is used.
TEST_F(DlgAutoLoginTest, UsingNoProfileRefillsFromTheAutoLoginList)
{
    SetProbing(false);
    AddServer(L"Alpha@LOCALHOST");
    AddServer(L"Beta@LOCALHOST");
    COptionsLoginProfiles* profiles = CKezDbManagerOptions::GetInstance()->GetOptionsLoginProfiles();
    ASSERT_TRUE(profiles->AddProfile(L"Day", {L"Beta@LOCALHOST"}, {}));
    ASSERT_TRUE(profiles->AddProfile(L"Night", {L"Alpha@LOCALHOST"}, {}));
    ASSERT_TRUE(COptionsLoginProfiles::SetLastUsedProfileName(L"Night"));
    auto dialog = MakeDialog(false, true);
    // Reads the names anew at each call. A click refills the list, so the phases click in one step
    // and read in the next, after the dialog has become idle again.
    auto servers = [&] {
        std::vector<std::wstring> names;
        for (const auto& row : dialog->Rows())
            names.push_back(row.server);
        return names;
    };
    using Names = std::vector<std::wstring>;
    Drive(*dialog, {{[&] { return Checked(*dialog); },
                     [&](QWidget&) {
                         EXPECT_EQ(dialog->GetProfileIndex(), 1);
                         EXPECT_EQ(servers(), (Names{L"Alpha@LOCALHOST"}));
                         dialog->GetUseLoginProfileCheck().CheckBox()->click();
                         EXPECT_EQ(dialog->GetProfileIndex(), -1);
                         EXPECT_FALSE(dialog->GetLoginProfileCombo().IsWindowEnabled());
                     }},
                    {[&] { return Checked(*dialog); },
                     [&](QWidget&) {
                         EXPECT_EQ(servers(), (Names{L"Alpha@LOCALHOST", L"Beta@LOCALHOST"}));
                         dialog->GetUseLoginProfileCheck().CheckBox()->click();
                         EXPECT_EQ(dialog->GetProfileIndex(), 1);
                     }},
                    {[&] { return Checked(*dialog); },
                     [&](QWidget&) {
                         EXPECT_EQ(servers(), (Names{L"Alpha@LOCALHOST"}));
                         dialog->GetCancelButton().Button()->click();
                     }}});
    EXPECT_TRUE(m_app.m_servers.empty()) << "profiles never log in by themselves";
}

} // namespace

namespace {

// A cancelled check must leave the dialog open and waiting, even though automatic start was
// requested: the user has not seen a complete result. Cancel stays disabled from the request until
// the job has stopped, so the second phase can't run before that.
TEST_F(DlgAutoLoginTest, CancelledCheckWaitsForTheUser)
{
    // Enough servers that the check is still going when the list shows: each row needs
    // the GUI thread, which runs the cancel first.
    constexpr int kServers = 200;
    for (int i = 0; i < kServers; ++i)
        AddServer(L"Ghost" + std::to_wstring(i) + L"@LOCALHOST");
    auto dialog = MakeDialog(false, true);
    std::wstring status;
    Drive(*dialog, {{[&] { return dialog->IsListFilled(); },
                     [&](QWidget&) {
                         // The window stays open after this call, so it does not count as closing,
                         // and the press in the second phase takes its own snapshot.
                         dialog->OnCancel();
                         EXPECT_FALSE(dialog->GetCancelButton().IsWindowEnabled());
                     }},
                    {[&] { return Checked(*dialog); },
                     [&](QWidget&) {
                         status = dialog->GetStatusBar().GetText(0);
                         EXPECT_FALSE(dialog->GetStartAutomatically());
                         EXPECT_TRUE(dialog->GetOkButton().IsWindowVisible());
                         dialog->GetCancelButton().Button()->click();
                     }}});
    EXPECT_EQ(status.rfind(L"Availablity check canceled: ", 0), 0u) << status;
    // The number checked depends on timing, so it is not compared. The total goes through the same
    // kind of number formatting as the status text, to match whatever separators are in use.
    EXPECT_NE(status.find(L" of " + KezUtilities::FormatNumber(kServers) + L" were checked."), std::wstring::npos)
        << status;
    EXPECT_TRUE(m_app.m_servers.empty());
}

} // namespace

namespace {

// EndDialog leaves the modal loop directly, without the cancel path, so the job gets no request to
// stop before the dialog is destroyed. The destructor has to see to it that the job no longer uses
// the dialog.
TEST_F(DlgAutoLoginTest, DialogEndedDuringTheCheckWaitsForTheJob)
{
    for (int i = 0; i < 200; ++i)
        AddServer(L"Ghost" + std::to_wstring(i) + L"@LOCALHOST");
    auto dialog = MakeDialog(false, true);
    const INT_PTR result =
        Drive(*dialog, {{[&] { return dialog->IsListFilled(); }, [&](QWidget&) { dialog->EndDialog(IDCANCEL); }}});
    EXPECT_EQ(result, IDCANCEL);
    // The job may still be probing; the dialog goes only once it stopped.
    dialog.reset();
    // Reached only if the destructor returned. The automatic start must not have followed the
    // interrupted check.
    EXPECT_TRUE(m_app.m_servers.empty());
}

} // namespace

namespace {

// Both servers can be reached, so the check unchecks nothing and the request for automatic start
// alone decides. With it both servers, of different types, are logged in and the dialog closes
// itself; without it the dialog waits with Login as the default button.
TEST_F(DlgAutoLoginTest, StartsByItselfOnlyWhenAllowed)
{
    struct Case
    {
        const char* name;
        bool startAutomatically;
        std::size_t loggedIn;
    };
    const Case cases[] = {
        {"automatic start", true, 2},
        {"confirm first", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetServers();
        m_list.Clear();
        AddServer(L"Alpha@LOCALHOST");
        AddServer(L"Beta@LOCALHOST", kMain);
        auto dialog = MakeDialog(false, c.startAutomatically);
        std::vector<Phase> phases;
        // The automatic case gets no phase at all: the dialog has to check, log in and close
        // without help. A dialog that waited instead would end with the time-out result and fail
        // the comparison with IDCANCEL.
        if (!c.startAutomatically)
            phases.push_back({[&] { return Checked(*dialog); },
                              [&](QWidget&) {
                                  EXPECT_TRUE(dialog->GetOkButton().IsWindowEnabled());
                                  EXPECT_EQ(dialog->GetDefID(), static_cast<DWORD>(IDOK));
                                  // Without a stored password there are no toggles.
                                  EXPECT_FALSE(dialog->GetToggleLink(0).IsWindowVisible());
                                  dialog->GetCancelButton().Button()->click();
                              }});
        EXPECT_EQ(Drive(*dialog, phases), IDCANCEL);
        EXPECT_EQ(m_app.m_servers.size(), c.loggedIn);
        // In the other case Cancel is pressed before any login, so the snapshot holds no login
        // summary to compare.
        if (c.startAutomatically) {
            EXPECT_EQ(dialog->status, L"Login : No errors!");
        }
    }
}

} // namespace
