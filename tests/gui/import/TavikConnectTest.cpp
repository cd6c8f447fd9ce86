/*
 * Tests the wizard page that connects an import to its source and destination. The first tests
 * compose connection texts on a page without a window; the others open the wizard over an embedded
 * server and drive its controls. A check runs on a thread of the sheet, and its code reaches
 * OnVerifyResult, which sets the confirmed flags, the result icon and the sheet's permission to
 * start. Changing the source or the destination takes the confirmation back, and Next depends on
 * it. Options, key store and session source are global, so the fixture sets them up and undoes
 * them around each test.
 */
#include "gui/import/TavikImportPgConnect.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportTavik.h"
#include "base/platform/tavik/TavikSource.h"
#include "base/platform/tavik/TavikSourceWriter.h"
#include "base/platform/win/Registry.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/TavikSessionSource.h"
#include "base/utilities/KeyFileUserKeyStore.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/UserKeyStore.h"
#include "gui/import/TavikImportSheet.h"
#include "gui/import/VTavikImportThread.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/PropertySheetDefs.h"
#include "gui/platform/ui/RadioButton.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Page = CTavikImportPgConnect;
using Options = COptionsImportTavik;

// Cuts each wide character down to a char, so text outside ASCII is garbled; it serves failure
// messages here.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// ---- The connection text, without a window ----

struct SFields
{
    // Names the case in failure messages. The defaults below form a complete set, so a case
    // changes only what it is about.
    const char* what;
    std::wstring host = L"db.example";
    std::wstring protocol = L"TCP";
    unsigned int port = 1521;
    std::wstring service = L"TAVIK";
    std::wstring user = L"reader";
    // A semicolon separates the attributes of an ODBC connection string, so this value shows
    // whether special characters are carried through.
    std::wstring password = L"s;cret";
    // The result expected from ComposeConnectionString.
    bool complete = true;
};

TEST(TavikConnectTextTest, FieldsGoThroughTheDriverAndMustBeComplete)
{
    std::vector<SFields> cases(8);
    cases[0].what = "all fields";
    cases[1].what = "port 0";
    cases[1].port = 0;
    cases[1].complete = false;
    cases[2].what = "no host";
    cases[2].host.clear();
    cases[2].complete = false;
    cases[3].what = "no protocol";
    cases[3].protocol.clear();
    cases[3].complete = false;
    cases[4].what = "no service";
    cases[4].service.clear();
    cases[4].complete = false;
    cases[5].what = "no user";
    cases[5].user.clear();
    cases[5].complete = false;
    cases[6].what = "no password";
    // complete stays true: a source may do without a password, unlike the other fields.
    cases[6].password.clear();
    cases[7].what = "text with braces";
    // Braces quote values in ODBC connection strings, so a brace inside a value needs treatment of
    // its own.
    cases[7].host = L"h}o{st";
    for (const SFields& c : cases) {
        Page page;
        page.m_strDriver = L"SQLite3";
        page.m_strHost = c.host;
        page.m_strProtocol = c.protocol;
        page.m_uiPort = c.port;
        page.m_strService = c.service;
        page.m_strUser = c.user;
        page.m_strPassword = c.password;
        // The fields are in use here, so this text must not turn up in the result.
        page.m_strConnectionString = L"ignored";
        std::wstring text;
        EXPECT_EQ(page.ComposeConnectionString(text), c.complete) << c.what;
        // The text is built for incomplete fields as well; the return value alone tells that
        // something is missing.
        EXPECT_EQ(text, kez::tavik::BuildOdbcConnection(L"SQLite3", c.host, c.port, c.service, c.user, c.password))
            << c.what;
        // rfind with position 0 can match only at the start, which makes this a test for the
        // prefix.
        EXPECT_EQ(text.rfind(L"Driver=SQLite3;", 0), 0u) << c.what;
    }
}

TEST(TavikConnectTextTest, ATypedConnectionStringGoesAsTyped)
{
    Page page;
    page.m_bUseConnectionString = TRUE;
    // The blanks at both ends have to survive, because typed text is passed on without trimming.
    page.m_strConnectionString = L"  Driver={X};Database=/tmp/a b.sqlite;PWD=p;  ";
    std::wstring text;
    EXPECT_TRUE(page.ComposeConnectionString(text));
    EXPECT_EQ(text, page.m_strConnectionString);
    page.m_strConnectionString.clear();
    // A filled host does not help in typed mode: there is no fallback to the separate fields.
    page.m_strHost = L"db";
    EXPECT_FALSE(page.ComposeConnectionString(text));
    // The output held the earlier text, so this also shows that a failed call clears it.
    EXPECT_EQ(text, L"");
}

TEST(TavikConnectTextTest, EveryCheckCodeHasItsCause)
{
    const std::wstring unknown = L"Unknown error detected.\nCheck log files.";
    // -5 has no cause of its own here because OnVerifyResult first answers it with a question
    // about a running import. Codes outside the known range, such as 2 and -9, get the general
    // text too.
    const std::vector<std::pair<int, std::wstring>> cases = {
        {-1, L"Cause: No connection to source.\nCheck connection settings."},
        {-2, L"Cause: Wrong source encoding."},
        {-3, L"Cause: Wrong target server version."},
        {-4, L"Cause: Wrong source schema."},
        {-5, unknown},
        {-6, L"Cause: There is already an import running on target database."},
        {-7, L"Cause: Target tables are locked."},
        {-8, L"Cause: No connection to QZ.\nCheck connection settings."},
        {0, unknown},
        {2, unknown},
        {-9, unknown},
    };
    for (const auto& [code, cause] : cases)
        EXPECT_EQ(Page::VerifyFailureText(code), L"Failed to verify database connection.\n" + cause) << code;
}

// ---- The page in the wizard ----

// The wizard over the embedded server "Studio", logged in as consoleUser, with a key file and
// an options tree of the case's own. Message boxes are answered by `boxes`.
class TavikConnectPageTest : public kez::test::StudioServerTest
{
protected:
    TavikConnectPageTest() : StudioServerTest("tavik connect test") {}

    void SetUp() override
    {
        // The call returns the store used so far, which TearDown puts back. The page seals and
        // opens its secrets with the installed store, so this comes before any wizard is opened.
        m_pPreviousKeys = kez::utils::SetUserKeyStore(&m_keys);
        // A fatal assertion leaves only the function it is in; this macro makes the caller stop as
        // well when the server did not start.
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ResetOptions();
        KezServers::CTavikSessionSource::Install();
    }
    void TearDown() override
    {
        // The wizard goes first, while the servers its page is attached to still exist.
        Close();
        KezServers::CTavikSessionSource::Remove();
        // Set only in tests that logged in the second server. It is detached and unregistered by
        // hand here, before the rest of the teardown.
        if (m_second) {
            KezServerData::DetachServer(*m_second, m_secondId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(m_second.get()));
        }
        StudioServerTest::TearDown();
        m_second.reset();
        // Closing the wizard stores its settings, so they are removed again before the next test
        // can load them.
        ResetOptions();
        // m_keys is a member and dies with the fixture, so the global pointer must not refer to it
        // any longer.
        kez::utils::SetUserKeyStore(m_pPreviousKeys);
    }

    static void ResetOptions()
    {
        // Both copies have to go: the options object in memory and the registry tree. With one of
        // them left, values of an earlier test could come back.
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
    }

    void LogInSecondServer()
    {
        CVDBConstants::DBERROR error;
        // The second server shares the host and port of the first and is told apart by its name,
        // "Archive".
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Archive", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        m_second = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(m_second->OpenServerAny(L"Archive", L"localhost", kez::test::kPort)) << m_second->GetLastErrorStr();
        ASSERT_TRUE(m_second->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        // Adding the server makes the frame record a new id at the end of its list. The size
        // before is kept to prove that the last id belongs to this server and not to an earlier
        // one.
        const std::size_t before = frame.attached.size();
        ASSERT_TRUE(app->AddToAvailableServers(m_second.get(), false));
        ASSERT_GT(frame.attached.size(), before);
        m_secondId = frame.attached.back();
        // Attached under the id the frame was given; TearDown detaches with the same id.
        ASSERT_TRUE(KezServerData::AttachServer(*m_second, m_secondId));
    }

    void Open()
    {
        // The sheet is held by a plain pointer and ended through DestroyWindow in Close, not by
        // delete.
        m_sheet = new CTavikImportSheet();
        ASSERT_TRUE(m_sheet->CreateWizard(AfxGetMainWnd()));
        // Lets events queued during creation run before the page's window is looked at.
        QCoreApplication::processEvents();
        ASSERT_NE(Connect().GetSafeHwnd(), nullptr);
    }
    void Close()
    {
        // Tests may close the wizard themselves, and TearDown closes it again, so a second call
        // has to do nothing.
        if (m_sheet == nullptr)
            return;
        m_sheet->DestroyWindow();
        m_sheet = nullptr;
        QCoreApplication::processEvents();
    }

    Page& Connect() { return m_sheet->m_pgConnect; }
    // The result of GetDlgItem is dereferenced unchecked, so the id has to belong to a control of
    // this page.
    CWnd& Item(UINT id) { return *Connect().GetDlgItem(static_cast<int>(id)); }
    void Type(UINT id, const std::wstring& text) { Item(id).SetWindowTextW(text.c_str()); }
    bool Enabled(UINT id) { return Item(id).IsWindowEnabled() != FALSE; }
    void SetCheck(UINT id, bool checked)
    {
        // Check boxes and radio buttons are separate classes, hence the two casts. Tests that need
        // the effect of a click call the page's handler themselves afterwards.
        if (auto* check = dynamic_cast<CCheckButton*>(&Item(id)))
            check->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
        else if (auto* radio = dynamic_cast<CRadioButton*>(&Item(id)))
            radio->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
        else
            ADD_FAILURE() << "no check control " << id;
    }
    void ChooseMode(int mode)
    {
        // Both buttons are written, so eModeNone leaves neither of them chosen.
        SetCheck(Page::IDC_RB_DELETE, mode == Page::eModeDelete);
        SetCheck(Page::IDC_RB_DELETE_AND_IMPORT, mode == Page::eModeDeleteAndImport);
    }
    void FillFields()
    {
        Type(Page::IDC_ED_HOST, L"db.example");
        Type(Page::IDC_ED_PROTOCOL, L"TCP");
        Type(Page::IDC_ED_PORT, L"1521");
        Type(Page::IDC_ED_SERVICE, L"TAVIK");
        Type(Page::IDC_ED_USER, L"reader");
        // Left empty, which still counts as complete.
        Type(Page::IDC_ED_PASSWORD, L"");
    }
    // Next as the operator presses it: whether the wizard moved on.
    bool PressNext()
    {
        m_sheet->PressButton(PSBTN_NEXT);
        QCoreApplication::processEvents();
        // A refused Next leaves this page active, so comparing the active page tells whether the
        // wizard moved.
        return m_sheet->GetActivePage() != &Connect();
    }
    bool WaitForThread()
    {
        // The end of the thread does not mean that its result has been handled: that arrives
        // through the event loop. Tests that need the result go on to wait until m_bChecking is
        // false.
        return QTest::qWaitFor([this] { return !m_sheet->IsRunningByThread(); }, 60000);
    }

    // Reads the registry directly, past the options object, to show what is really stored. A
    // missing key or value gives nullopt, which differs from a stored empty text.
    static std::optional<std::wstring> Stored(const wchar_t* name)
    {
        const std::wstring path = GetRegistryRootKeyPath() + L"\\options\\import\\tavik";
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        DWORD type = 0;
        DWORD size = 0;
        std::optional<std::wstring> text;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            // The size is in bytes and registry text need not end in a null, so one more character
            // is reserved. "Yes" stored with its null is 4 characters and gets a buffer of 5;
            // reading it back through c_str() drops the surplus nulls.
            std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
            if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
                ERROR_SUCCESS)
                text = std::wstring(buffer.c_str());
        }
        RegCloseKey(key);
        return text;
    }

    kez::test::MessageBoxResponder boxes;
    CTavikImportSheet* m_sheet = nullptr;
    std::unique_ptr<CKezDbServer> m_second;
    // The id the frame gave the second server; without that server it stays 0.
    std::uint16_t m_secondId = 0;
    kez::utils::CKeyFileUserKeyStore m_keys{kez::test::TestEnvironment::MakeTempDir("tavik-connect") / "keys"};
    kez::utils::IUserKeyStore* m_pPreviousKeys = nullptr;
};

TEST_F(TavikConnectPageTest, ASingleServerIsChosenAndItsComboDisabled)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(Open());
    // With a single server there is nothing to choose, so the page selects it and locks the combo
    // box.
    EXPECT_EQ(Connect().GetSelectedServer(), serverId);
    EXPECT_EQ(Connect().GetImportMode(), Page::eModeDeleteAndImport);
    EXPECT_FALSE(Enabled(Page::IDC_CB_SERVER));
    // "/LogFiles/" has 10 characters: the log directory has to end with this folder and a closing
    // slash.
    EXPECT_EQ(m_sheet->m_strLogDirectory.substr(m_sheet->m_strLogDirectory.size() - 10), L"/LogFiles/");

    // The sheet's request to exchange the page's data, both ways.
    Type(Page::IDC_ED_HOST, L"typed");
    // A wParam of 1 copies the controls into the members, 0 copies the members into the controls.
    Connect().SendMessage(GetTavikImporterMsgUpdateData(), 1, 0);
    EXPECT_EQ(Connect().m_strHost, L"typed");
    Connect().m_strHost = L"set";
    Connect().SendMessage(GetTavikImporterMsgUpdateData(), 0, 0);
    std::wstring text;
    Item(Page::IDC_ED_HOST).GetWindowText(text);
    EXPECT_EQ(text, L"set");
}

// "connection string" has its text on the left of its box; the page's other box does not.
TEST_F(TavikConnectPageTest, TheConnectionStringBoxHasItsTextOnTheLeft)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case
    {
        UINT id;
        bool leftText;
    };
    for (const Case& c : {Case{Page::IDC_CK_CONNECTION_STRING, true}, Case{Page::IDC_CK_ONLY_LIBRARY, false}}) {
        SCOPED_TRACE(c.id);
        auto* box = dynamic_cast<CCheckButton*>(&Item(c.id));
        ASSERT_NE(box, nullptr);
        // The style bit is the window's side and the layout direction the Qt widget's; both are
        // compared so that they cannot drift apart.
        ASSERT_NE(box->CheckBox(), nullptr);
        EXPECT_EQ((box->GetStyle() & BS_LEFTTEXT) != 0, c.leftText);
        // A right-to-left layout puts the box to the right of its text.
        EXPECT_EQ(box->CheckBox()->layoutDirection() == Qt::RightToLeft, c.leftText);
    }
}

TEST_F(TavikConnectPageTest, WithTwoServersTheOperatorMustChoose)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(LogInSecondServer());
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Connect().GetServerCombo().GetCount(), 2);
    // 0 stands for no selection: with two servers the page does not pick one by itself.
    EXPECT_EQ(Connect().GetSelectedServer(), 0);
    EXPECT_TRUE(Enabled(Page::IDC_CB_SERVER));
    FillFields();
    Connect().UpdateControls();
    EXPECT_FALSE(Enabled(Page::IDC_PB_VERIFY)) << "no destination";
    EXPECT_FALSE(Enabled(Page::IDC_RB_DELETE));

    // Set by hand so that Next is refused for the missing destination and not for a missing check.
    Connect().m_bConfirmed = true;
    EXPECT_FALSE(PressNext());
    EXPECT_EQ(boxes.Last().text, L"Choose a destination QZ for the import.");
    // The type also holds the button bits, so the mask singles out the icon.
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));

    Connect().GetServerCombo().SelectServerItem(m_secondId);
    // The handler is called directly after the selection was made in code.
    Connect().OnSelChangeServer();
    EXPECT_EQ(Connect().GetSelectedServer(), m_secondId);
    EXPECT_FALSE(Connect().m_bConfirmed) << "another destination wants a new check";
    EXPECT_FALSE(m_sheet->m_bStartAllowed);
    EXPECT_TRUE(Enabled(Page::IDC_PB_VERIFY));
}

// The verify button in field mode: every field but the password is needed, the port not 0.
TEST_F(TavikConnectPageTest, VerifyNeedsCompleteSettings)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(Open());
    struct SCase
    {
        const char* what;
        UINT id;
        const wchar_t* text;
        bool enabled;
    };
    // An id of 0 changes nothing. 99999999999 is above 4294967295, the largest value of a 32-bit
    // unsigned port, so it cannot be taken over and counts as missing.
    const SCase cases[] = {
        {"complete, no password", 0, L"", true},
        {"with password", Page::IDC_ED_PASSWORD, L"pw", true},
        {"port 0", Page::IDC_ED_PORT, L"0", false},
        {"no port", Page::IDC_ED_PORT, L"", false},
        {"port out of range", Page::IDC_ED_PORT, L"99999999999", false},
        {"no host", Page::IDC_ED_HOST, L"", false},
        {"no protocol", Page::IDC_ED_PROTOCOL, L"", false},
        {"no service", Page::IDC_ED_SERVICE, L"", false},
        {"no user", Page::IDC_ED_USER, L"", false},
    };
    for (const SCase& c : cases) {
        // Filled anew for each case, so the change made by the previous one is gone.
        FillFields();
        if (c.id != 0)
            Type(c.id, c.text);
        Connect().UpdateControls();
        EXPECT_EQ(Enabled(Page::IDC_PB_VERIFY), c.enabled) << c.what;
    }
    EXPECT_EQ(boxes.Count(), 0u) << "the command states never prompt";

    FillFields();
    SetCheck(Page::IDC_CK_CONNECTION_STRING, true);
    // The handler swaps the two sets of controls: the text box appears and the separate fields go,
    // while the check box itself stays visible.
    Connect().OnConnectionStringClicked();
    EXPECT_TRUE(Item(Page::IDC_ED_CONNECT).IsWindowVisible());
    EXPECT_FALSE(Item(Page::IDC_ED_HOST).IsWindowVisible());
    EXPECT_TRUE(Item(Page::IDC_CK_CONNECTION_STRING).IsWindowVisible());
    // The separate fields are complete at this point but do not count in typed mode.
    EXPECT_FALSE(Enabled(Page::IDC_PB_VERIFY)) << "typed mode without text";
    Type(Page::IDC_ED_CONNECT, L"Driver=SQLite3;Database=/nowhere;");
    Connect().UpdateControls();
    EXPECT_TRUE(Enabled(Page::IDC_PB_VERIFY));
    std::wstring text;
    EXPECT_TRUE(Connect().GetConnectionString(text));
    EXPECT_EQ(text, L"Driver=SQLite3;Database=/nowhere;");
}

TEST_F(TavikConnectPageTest, CheckResultsSetTheStateAndTellTheCause)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(Open());
    // The text recorded by the latest check. On success the page keeps it as the verified
    // connection.
    m_sheet->m_strLastConnectionStrings = L"source;destination;";
    m_sheet->m_bStartAllowed = false;
    // 1 is the code for success. A return of true means the check is over, false that a forced one
    // has been started in its place.
    EXPECT_TRUE(Connect().OnVerifyResult(1));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(Connect().m_bConfirmed);
    EXPECT_TRUE(Connect().m_bConfirmedSinceChange);
    EXPECT_TRUE(m_sheet->m_bStartAllowed);
    EXPECT_EQ(Connect().m_strVerifiedConnection, L"source;destination;");
    EXPECT_EQ(Connect().m_uiVerifiedDestination, serverId);
    EXPECT_EQ(Connect().GetResultIcon(), Page::IDI_VERIFY_OK);

    // -5 is left out because it brings up the retry question. 0 and 7 have no cause of their own
    // and count as failures: only 1 is a success.
    for (int code : {-1, -2, -3, -4, -6, -7, -8, 0, 7}) {
        boxes.Clear();
        // Set anew for each code to show that a failure also ends the checking state.
        Connect().m_bChecking = true;
        EXPECT_TRUE(Connect().OnVerifyResult(code)) << code;
        ASSERT_EQ(boxes.Count(), 1u) << code;
        EXPECT_EQ(boxes.Last().text, Page::VerifyFailureText(code));
        EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_FALSE(Connect().m_bConfirmed) << code;
        EXPECT_TRUE(Connect().m_bConfirmedSinceChange) << "a failed check keeps the earlier success";
        EXPECT_FALSE(Connect().m_bChecking);
        // The text kept by the earlier success is dropped on failure, although
        // m_bConfirmedSinceChange stays set.
        EXPECT_EQ(Connect().m_strVerifiedConnection, L"");
        EXPECT_EQ(Connect().GetResultIcon(), Page::IDI_VERIFY_FAILED);
    }

    boxes.Clear();
    // Two warnings are waiting, but the box shows the first alone; afterwards the list is empty,
    // so the second is not shown later.
    m_sheet->m_pgWork.GetWarnings() = {L"Skipped row 3 of kinds: bad name", L"second"};
    Connect().OnVerifyResult(1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Warning:\nSkipped row 3 of kinds: bad name");
    EXPECT_TRUE(m_sheet->m_pgWork.GetWarnings().empty());

    // Any change of the source after the check wants a new one.
    ASSERT_TRUE(Connect().m_bConfirmed);
    // Typing is enough to trigger this, without a call of a handler. Unlike a failed check it
    // clears both confirmed flags and removes the icon.
    Type(Page::IDC_ED_SERVICE, L"OTHER");
    EXPECT_FALSE(Connect().m_bConfirmed);
    EXPECT_FALSE(Connect().m_bConfirmedSinceChange);
    EXPECT_FALSE(Connect().HasResultIcon());
    EXPECT_TRUE(m_sheet->m_bSettingsChanged);
}

// Another import registered as running: Retry once starts a forced check; the next -5 is a
// failure.
TEST_F(TavikConnectPageTest, ARunningImportOffersRetryOnce)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::wstring question = L"Running multiple import at the same time is not allowed.\nIf you are sure, that "
                                  L"there is no other import running, you may force to import anyway by choosing "
                                  L"retry.";

    // Declining leads to a second box with the failure text, so two boxes are counted and the
    // result is final.
    boxes.QueueAnswers({IDCANCEL});
    EXPECT_TRUE(Connect().OnVerifyResult(-5));
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, question);
    EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONINFORMATION));
    EXPECT_EQ(boxes.Last().text, Page::VerifyFailureText(-5));
    EXPECT_FALSE(Connect().IsRetryForced());

    // Deleting needs no source: the forced check runs against the destination only.
    ChooseMode(Page::eModeDelete);
    boxes.Clear();
    boxes.QueueAnswers({IDRETRY});
    // False, because accepting starts another check whose result is still to come.
    EXPECT_FALSE(Connect().OnVerifyResult(-5));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(Connect().IsRetryForced());
    EXPECT_TRUE(Connect().m_bChecking);
    EXPECT_FALSE(Enabled(Page::IDC_ED_HOST)) << "no change while checking";
    // The forced check has to finish and deliver its own result before the next code is passed in
    // by hand.
    ASSERT_TRUE(WaitForThread());
    QCoreApplication::processEvents();

    boxes.Clear();
    // The retry is still marked as forced, so the same code now counts as a failure without
    // asking.
    EXPECT_TRUE(Connect().OnVerifyResult(-5));
    ASSERT_EQ(boxes.Count(), 1u) << "no second question";
    EXPECT_EQ(boxes.Last().text, Page::VerifyFailureText(-5));

    // The verify button starts afresh.
    Connect().OnVerifyConnection();
    // Pressing verify clears the mark, so a running import would bring up the question again.
    EXPECT_FALSE(Connect().IsRetryForced());
    // The check just started has to end before TearDown destroys the sheet.
    ASSERT_TRUE(WaitForThread());
}

// Deleting needs no source: the mode's check reaches the destination only and, once it
// succeeded, lets the wizard go on.
TEST_F(TavikConnectPageTest, ChoosingDeleteChecksTheDestinationOnly)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(Open());
    ChooseMode(Page::eModeDelete);
    // Choosing the mode starts the check by itself; no source field is filled and verify is not
    // pressed.
    Connect().OnImportSettingChanged();
    EXPECT_TRUE(Connect().m_bChecking);
    // The modes are locked while the check runs and released once its result is in.
    EXPECT_FALSE(Enabled(Page::IDC_RB_DELETE_AND_IMPORT));
    ASSERT_TRUE(WaitForThread());
    // The thread has ended, but its result may still be queued, so this waits until the page has
    // handled it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Connect().m_bChecking; }, 10000));
    EXPECT_EQ(boxes.Count(), 0u) << kez::utils::WideToUtf8(boxes.Last().text);
    EXPECT_TRUE(Connect().m_bConfirmed);
    EXPECT_EQ(Connect().GetResultIcon(), Page::IDI_VERIFY_OK);
    EXPECT_TRUE(Enabled(Page::IDC_RB_DELETE_AND_IMPORT));
    EXPECT_FALSE(Enabled(Page::IDC_CK_ONLY_LIBRARY)) << "only for an import";
    EXPECT_TRUE(PressNext());
}

// The separate fields through the configured driver: the SQLite driver takes the service as
// its database file.
TEST_F(TavikConnectPageTest, VerifyChecksTheFieldsThroughTheDriver)
{
    const std::filesystem::path file = kez::test::TestEnvironment::MakeTempDir("tavik-source") / "source.sqlite";
    std::wstring error;
    // A source without content is enough: the check succeeds with no rows to import.
    ASSERT_TRUE(kez::tavik::WriteSqliteSource(file, kez::tavik::SSourceContent{}, error))
        << kez::utils::WideToUtf8(error);
    {
        CKezDbManagerOptions* all = CKezDbManagerOptions::Instance();
        // A copy is changed and then set as a whole. This happens before Open because the page
        // takes its driver from the options.
        Options options = *all->GetOptionsImportTavik();
        options.SetOptionValue<std::wstring>(Options::idDriver, L"SQLite3");
        all->SetOptionsImportTavik(options);
    }
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(Open());
    FillFields();
    Type(Page::IDC_ED_SERVICE, file.wstring());
    Connect().UpdateControls();
    ASSERT_TRUE(Enabled(Page::IDC_PB_VERIFY));
    Connect().OnVerifyConnection();
    EXPECT_TRUE(Connect().m_bChecking);
    ASSERT_TRUE(WaitForThread());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Connect().m_bChecking; }, 10000));
    EXPECT_EQ(boxes.Count(), 0u) << kez::utils::WideToUtf8(boxes.Last().text);
    EXPECT_TRUE(Connect().m_bConfirmed);
    EXPECT_EQ(Connect().m_uiVerifiedDestination, serverId);
    // The verified text holds more than the source's driver, so it is searched rather than
    // compared.
    EXPECT_NE(Connect().m_strVerifiedConnection.find(L"Driver=SQLite3;"), std::wstring::npos);
    EXPECT_TRUE(m_sheet->m_bStartAllowed);
    EXPECT_TRUE(PressNext());
}

TEST_F(TavikConnectPageTest, NextTellsWhatIsMissing)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(Open());
    struct SCase
    {
        const char* what;
        int mode;
        bool confirmed;
        bool confirmedSinceChange;
        // The text of the box that Next is expected to show.
        const wchar_t* message; // null: the wizard moves on
    };
    const wchar_t* enter =
        L"Please enter correct oracle database connection settings and\nclick [Verify connection] to test your "
        L"settings.";
    // An import needs m_bConfirmed, while deleting is content with m_bConfirmedSinceChange: with
    // false and true, import is stopped but delete moves on. Without a mode, the missing check is
    // told first and the missing choice only once the check is there.
    const SCase cases[] = {
        {"import, not checked", Page::eModeDeleteAndImport, false, true, enter},
        {"no mode, not checked", Page::eModeNone, false, false, enter},
        {"no mode, checked", Page::eModeNone, true, true, L"Please choose your import settings."},
        {"delete, no check since the change", Page::eModeDelete, false, false,
         L"Check your settings before proceeding to the next page."},
        {"delete, checked before the change", Page::eModeDelete, false, true, nullptr},
        {"import, checked", Page::eModeDeleteAndImport, true, true, nullptr},
    };
    for (const SCase& c : cases) {
        boxes.Clear();
        // A case that moved on has left this page, so each round returns to it first.
        m_sheet->SetActivePage(0);
        ChooseMode(c.mode);
        // Written last, after page and mode are in place, so that Next sees exactly the flags of
        // the case.
        Connect().m_bConfirmed = c.confirmed;
        Connect().m_bConfirmedSinceChange = c.confirmedSinceChange;
        EXPECT_EQ(PressNext(), c.message == nullptr) << c.what;
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u) << c.what;
            EXPECT_EQ(boxes.Last().text, c.message) << c.what;
            EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.what;
        }
    }
}

TEST_F(TavikConnectPageTest, OnlyAnAdministratorPassesNext)
{
    ASSERT_NO_FATAL_FAILURE(AddPaul());
    // Set before AttachConsole, so that the console is logged in as this user without
    // administrator rights.
    consoleUser = "paul";
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(Open());
    // With the check taken as done, the missing rights are the one thing left to stop Next.
    Connect().m_bConfirmed = true;
    EXPECT_FALSE(PressNext());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"You need to have administrator priviledges on server \"" +
                                     CKezDbServerBase::GetDisplayName(connection.get()) +
                                     L"\" in order to perform the import.");
}

TEST_F(TavikConnectPageTest, LosingTheDestinationIsToldOnce)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(LogInSecondServer());
    ASSERT_NO_FATAL_FAILURE(Open());
    // Two servers are attached and none is preselected, so the destination is chosen explicitly.
    Connect().GetServerCombo().SelectServerItem(serverId);
    Connect().OnSelChangeServer();
    // Passes in a success directly, without a thread, to have a confirmed state that can be lost.
    Connect().OnVerifyResult(1);
    ASSERT_TRUE(Connect().m_bConfirmed);
    boxes.Clear();

    EXPECT_TRUE(Connect().DetachServer(m_secondId, false));
    EXPECT_EQ(boxes.Count(), 0u) << "not the destination";
    EXPECT_TRUE(Connect().m_bConfirmed);

    // Losing the chosen server takes back the same state as a changed source: both flags, the icon
    // and the permission to start.
    EXPECT_TRUE(Connect().DetachServer(serverId, false));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Attention: The server '" + CKezDbServerBase::GetDisplayName(connection.get()) +
                                     L"' selected to import to is not available anymore!");
    EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_OK));
    EXPECT_FALSE(Connect().m_bConfirmed);
    EXPECT_FALSE(Connect().m_bConfirmedSinceChange);
    EXPECT_FALSE(m_sheet->m_bStartAllowed);
    EXPECT_FALSE(Connect().HasResultIcon());
}

TEST_F(TavikConnectPageTest, ClosingDetachesWithoutAMessage)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    ASSERT_NO_FATAL_FAILURE(Open());
    // The only server was preselected as the destination, yet this path stays silent, unlike
    // DetachServer for a chosen server.
    Connect().DetachAllServers();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(Connect().GetAttachedServers().empty());
}

// The settings come back except the password; secrets are stored sealed, never in the clear.
TEST_F(TavikConnectPageTest, SettingsAreStoredAndSecretsSealed)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    {
        // The options are set before the wizard opens, because the page loads them while it is
        // created.
        CKezDbManagerOptions* all = CKezDbManagerOptions::Instance();
        Options options = *all->GetOptionsImportTavik();
        options.SetOptionValue<std::wstring>(Options::idHost, L"db.example");
        options.SetOptionValue<unsigned int>(Options::idPort, 1600);
        options.SetOptionValue<std::wstring>(Options::idUser, L"reader");
        // Sealed with the fixture's key store, as the page expects of a stored secret.
        options.SetOptionValue<std::wstring>(Options::idPwd, Options::SealSecret(L"old password"));
        options.SetOptionValue<std::wstring>(Options::idConnString,
                                             Options::SealSecret(L"Driver=SQLite3;Database=/a.sqlite;PWD=x;"));
        options.SetOptionValue<std::wstring>(Options::idDriver, L"SQLite3");
        all->SetOptionsImportTavik(options);
    }
    ASSERT_NO_FATAL_FAILURE(Open());
    std::wstring text;
    Item(Page::IDC_ED_HOST).GetWindowText(text);
    EXPECT_EQ(text, L"db.example");
    Item(Page::IDC_ED_PORT).GetWindowText(text);
    EXPECT_EQ(text, L"1600");
    Item(Page::IDC_ED_PROTOCOL).GetWindowText(text);
    // No protocol was set above, so this is the default.
    EXPECT_EQ(text, L"TCP");
    Item(Page::IDC_ED_PASSWORD).GetWindowText(text);
    EXPECT_EQ(text, L"") << "the password is never loaded";
    Item(Page::IDC_ED_CONNECT).GetWindowText(text);
    // The typed text is opened and shown again, although it may contain a password; the separate
    // password field is not loaded.
    EXPECT_EQ(text, L"Driver=SQLite3;Database=/a.sqlite;PWD=x;");
    EXPECT_FALSE(Item(Page::IDC_ED_CONNECT).IsWindowVisible());

    // The character outside ASCII shows whether sealing and storing keep wide text intact.
    Type(Page::IDC_ED_PASSWORD, L"new p\u00e4ssword");
    const std::wstring typed = L"Driver=SQLite3;Database=/tmp/a/rather/long/folder/name/for/a/source.sqlite;PWD=top;";
    Type(Page::IDC_ED_CONNECT, typed);
    SetCheck(Page::IDC_CK_CONNECTION_STRING, true);
    // Closing the wizard is what writes the settings; nothing has been stored from the controls
    // before.
    Close();

    const std::optional<std::wstring> pwd = Stored(L"Pwd");
    const std::optional<std::wstring> connection = Stored(L"ConnString");
    ASSERT_TRUE(pwd && connection);
    // Both values must carry the "@@" mark, and no readable piece of the typed secrets may be
    // found in them.
    for (const std::wstring* stored : {&*pwd, &*connection}) {
        EXPECT_EQ(stored->substr(0, 2), L"@@");
        EXPECT_EQ(stored->find(L"p\u00e4ss"), std::wstring::npos) << Narrow(*stored);
        EXPECT_EQ(stored->find(L"PWD"), std::wstring::npos) << Narrow(*stored);
        EXPECT_EQ(stored->find(L"sqlite"), std::wstring::npos) << Narrow(*stored);
    }
    std::wstring opened;
    // Opening the stored values again proves that they were kept in full and not merely hidden.
    EXPECT_TRUE(Options::OpenSecret(*pwd, opened));
    EXPECT_EQ(opened, L"new p\u00e4ssword");
    EXPECT_TRUE(Options::OpenSecret(*connection, opened));
    EXPECT_EQ(opened, typed);
    EXPECT_EQ(Stored(L"Host").value_or(L""), L"db.example");
    // The box was checked without calling its handler, so the stored value comes from the
    // control's state at closing.
    EXPECT_EQ(Stored(L"UseConnString").value_or(L""), L"Yes");

    // Reopened: the typed string is back, the password is not.
    ASSERT_NO_FATAL_FAILURE(Open());
    Item(Page::IDC_ED_CONNECT).GetWindowText(text);
    EXPECT_EQ(text, typed);
    EXPECT_TRUE(Item(Page::IDC_ED_CONNECT).IsWindowVisible());
    Item(Page::IDC_ED_PASSWORD).GetWindowText(text);
    EXPECT_EQ(text, L"");
    // The driver has no field that this test touches; it has to survive the page's own storing of
    // the options.
    EXPECT_EQ(Connect().m_strDriver, L"SQLite3");
}

} // namespace

namespace {

// The source frames of both pages name the driver the options give, whichever it is.
TEST_F(TavikConnectPageTest, TheSourceFramesNameTheConfiguredDriver)
{
    ASSERT_NO_FATAL_FAILURE(AttachConsole());
    // The empty name is the case without a configured driver, which falls back to neutral
    // captions.
    for (const wchar_t* driver : {L"Oracle", L"SQLite3", L"PostgreSQL Unicode", L""}) {
        SCOPED_TRACE(kez::utils::WideToUtf8(driver));
        {
            CKezDbManagerOptions* all = CKezDbManagerOptions::Instance();
            Options options = *all->GetOptionsImportTavik();
            options.SetOptionValue<std::wstring>(Options::idDriver, driver);
            all->SetOptionsImportTavik(options);
        }
        // Opened anew in each round, after the options were changed, so that the captions are
        // built from the new driver.
        ASSERT_NO_FATAL_FAILURE(Open());
        // "SQLite3" gives "SQLite3 database", an empty driver "Source database".
        const std::wstring database = *driver ? std::wstring(driver) + L" database" : L"Source database";
        // One frame surrounds the separate fields, the other the typed connection text; both carry
        // the same caption.
        for (UINT id : {Page::IDC_GB_SOURCE, Page::IDC_GB_SOURCE_STRING}) {
            std::wstring text;
            Item(id).GetWindowText(text);
            EXPECT_EQ(text, database) << id;
        }
        // The work page is activated before its controls are looked up, so that its window exists.
        m_sheet->SetActivePage(&m_sheet->m_pgWork);
        QCoreApplication::processEvents();
        CWnd* source = m_sheet->m_pgWork.GetDlgItem(static_cast<int>(CTavikImportPgWork::IDC_GB_SOURCE));
        ASSERT_NE(source, nullptr);
        std::wstring text;
        source->GetWindowText(text);
        EXPECT_EQ(text, *driver ? L"Import from " + std::wstring(driver) : std::wstring(L"Import from the source"));
        Close();
    }
}

} // namespace
