/*
 * Drives the login dialog through its controls and window messages with GoogleTest, and checks the
 * texts it shows, the registry values it writes and the server objects it hands on. The fixture
 * prepares a server root, a name table holding localhost and a fake application, and tests that
 * need a server make it before showing the dialog. A login is started by a message to the dialog
 * and runs on while the event loop turns, so the helpers wait for its end before results are
 * compared. Registry key, options object, server table and naming search are shared by the whole
 * process, which is why set-up, tear-down and the case loops clear or restore them.
 */
#include "gui/login/DlgLogin.h"

#include "PictureTestSupport.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/win/NameResolution.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/platform/win/Registry.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/KezDbServersNoTS.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/VComboBox.h"
#include "gui/login/FakeLoginApp.h"
#include "gui/login/NamingServiceSearch.h"
#include "gui/platform/ui/UiThread.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"
#include "support/Wait.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kez::test::MessageBoxResponder;
using kez::test::TestServerRoot;

constexpr const char* kAnnaPassword = "anna's secret";
constexpr const char* kBobPassword = "bob's secret";
// Both test users are created in this group, and the dialog has to report the same id once anna is
// chosen.
constexpr int kUsersGroup = 2;
// The count is taken over without conversion, so kWaitLimit has to be in milliseconds, the unit
// QTest::qWaitFor expects.
constexpr int kLoginWaitMs = static_cast<int>(kez::test::kWaitLimit.count());

// The naming services the searches find, and what they were asked.
class RecordingSearch : public kez::login::INamingServiceSearch
{
public:
    // Installs itself for its own lifetime and keeps the search it replaces, so instances have to
    // end in the reverse order of their creation, as locals do. A dialog shown before the object
    // exists uses whatever was installed earlier.
    RecordingSearch() { m_previous = kez::login::SetNamingServiceSearch(this); }
    ~RecordingSearch() override { kez::login::SetNamingServiceSearch(m_previous); }

    kezsd::SResult SearchByServiceLocation(std::vector<std::string>& names) override
    {
        // Names are appended, since both searches fill a list given by the caller. They are
        // delivered with an error result too, so a test can check what happens to names found by a
        // search that also failed.
        names.insert(names.end(), m_located.begin(), m_located.end());
        return m_locatedOk ? kezsd::SResult::Ok() : kezsd::SResult::Error("no directory agent");
    }
    int SearchByBroadcast(std::vector<std::string>& names, std::uint16_t udpPort, unsigned timeoutMs) override
    {
        // The arguments are kept as received, after the dialog has applied its defaults and
        // limits, and the counter tells whether and how often a search ran. The tests compare all
        // three.
        m_udpPort = udpPort;
        m_timeoutMs = timeoutMs;
        ++m_broadcasts;
        names.insert(names.end(), m_broadcast.begin(), m_broadcast.end());
        return m_broadcastResult;
    }
    // The servers come from the naming root, as the library lists them.
    std::vector<CVDBServer> ListServers(const std::string& namingService, std::uint16_t port,
                                        std::string& failure) override
    {
        // Recorded before the injected failure is looked at, so a query that fails is counted as
        // well.
        m_queried.push_back(namingService);
        // An injected failure answers with no servers and the given text, without asking the
        // library. That allows failures the local root cannot produce, such as a certificate that
        // is not trusted.
        if (!m_listFailure.empty()) {
            failure = m_listFailure;
            return {};
        }
        return m_library.ListServers(namingService, port, failure);
    }

    std::vector<std::string> m_located;
    bool m_locatedOk = true;
    std::vector<std::string> m_broadcast;
    int m_broadcastResult = 0;
    std::uint16_t m_udpPort = 0;
    unsigned m_timeoutMs = 0;
    int m_broadcasts = 0;
    std::vector<std::string> m_queried;
    // When set, every server query fails so.
    std::string m_listFailure;

private:
    // The default search: the one installed when none is.
    class Library
    {
    public:
        std::vector<CVDBServer> ListServers(const std::string& namingService, std::uint16_t port, std::string& failure)
        {
            // The recording search steps aside for the length of the call. While it is installed,
            // GetNamingServiceSearch() would return it again and ListServers would call itself
            // without end. Afterwards it is put back, so later queries are recorded again.
            kez::login::INamingServiceSearch* mine = kez::login::SetNamingServiceSearch(nullptr);
            std::vector<CVDBServer> servers =
                kez::login::GetNamingServiceSearch().ListServers(namingService, port, failure);
            kez::login::SetNamingServiceSearch(mine);
            return servers;
        }
    } m_library;
    kez::login::INamingServiceSearch* m_previous = nullptr;
};

// Holds the write lock of a server's database, as a busy server would, until released.
class HeldWriteLock
{
public:
    // Opens a connection of its own and starts the transaction with BEGIN IMMEDIATE, which takes
    // the write lock at once; a plain BEGIN would wait for the first write and block nobody. A
    // failure is not thrown but shows in IsHeld(), which has to be checked before relying on the
    // lock.
    explicit HeldWriteLock(const std::filesystem::path& file)
    {
        // The server's own writes (a session that just ended, say) may hold it for a moment.
        if (sqlite3_open(file.c_str(), &m_db) == SQLITE_OK && sqlite3_busy_timeout(m_db, 5000) == SQLITE_OK)
            m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldWriteLock()
    {
        // The transaction ends before the connection is closed. The close is right after a failed
        // open too, as SQLite usually hands out a handle even then and ignores a null one.
        Release();
        sqlite3_close(m_db);
    }
    // A copy would roll back and close the same connection a second time.
    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;

    bool IsHeld() const { return m_held; }
    // May be called more than once: the flag makes the destructor's call do nothing when a test
    // has already released the lock.
    void Release()
    {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

// Holds what the dialog needs around it and the helpers to operate it. One dialog exists at a
// time, in m_dialog, and a test that makes several closes one before making the next.
class DlgLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings left by an earlier run, such as a remembered naming service, would change what
        // the dialog presets. The options object is dropped along with the key, so option values
        // set through it do not reach the next test either.
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        // The table holds localhost alone, so names like NOWHERE or STUDIO give the same result on
        // any network. The resolver replaced here is kept and installed again in TearDown.
        m_previousResolver = kez::win::NameResolution::Install(std::make_shared<kez::win::NameResolutionTable>(
            std::vector<kez::win::NameResolutionTable::SHost>{{"localhost", {"127.0.0.1"}, {}}}));
        CKezDbServers::GetInstance();
        m_app.m_mainWindow = &m_mainWindow;
    }

    void TearDown() override
    {
        // The dialog goes first, while the server table, the resolver and the registry key are
        // still as it knew them. A test that closed its dialog itself has set the pointer to null
        // and is skipped here.
        if (m_dialog)
            m_dialog->CloseOnExit();
        m_dialog = nullptr;
        // Closing has to clear the application-wide dialog pointer as well, or the next test would
        // find a dialog that no longer exists.
        EXPECT_EQ(nullptr, CDlgLogin::GetLoginDialog());
        {
            // The table is shared with other threads, so it is emptied under its lock. The block
            // ends the guard before the remaining steps.
            CVLightLockGuard guard(CKezDbServers::GetLock());
            CKezDbServers::GetTable().Clear();
        }
        kez::win::NameResolution::Install(m_previousResolver);
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
    }

    // A server of the default naming service with anna and bob of the users' group.
    void MakeServer(const std::string& name)
    {
        // The ASSERT macros return from this helper only, not from the test. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on without a server.
        std::string failure;
        ASSERT_TRUE(TestServerRoot::CreateServer(name, failure)) << failure;
        std::shared_ptr<kez::engine::IServerEngine> engine;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", name, TestServerRoot::kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "login test";
        kez::engine::SessionId admin = 0;
        ASSERT_TRUE(engine->OpenSession(request, admin, error));
        kez::engine::UserRecord user;
        // The users are added through a session logged in as Administrator. That account is there
        // from the start, so a server made here has three users: Administrator, anna and bob.
        // Tests that expect a user count of 3 rely on this.
        ASSERT_TRUE(engine->Login(admin, "Administrator", TestServerRoot::kAdminPassword, user, error));
        int id = 0;
        ASSERT_TRUE(engine->AddUser(admin, {0, "anna", "Anna", 0, kUsersGroup, {}, true}, kAnnaPassword, id, error))
            << TestServerRoot::Describe(error);
        ASSERT_TRUE(engine->AddUser(admin, {0, "bob", "Bob", 0, kUsersGroup, {}, true}, kBobPassword, id, error))
            << TestServerRoot::Describe(error);
        engine->CloseSession(admin, true);
    }

    // Renames users in the server's database as an older server or an import may have
    // named them, past the rules of today's user administration.
    void RenameUsers(const std::string& server, const std::vector<std::pair<std::string, std::string>>& names)
    {
        // Writes to the database file directly, past the server. Call it after MakeServer and
        // before the dialog is shown, so that the first user list already has the new names.
        sqlite3* db = nullptr;
        const std::filesystem::path file =
            m_root.ServerFolder(server) / std::string(kez::engine::NamingService::kDatabaseFile);
        ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db)) << file;
        for (const auto& [from, to] : names) {
            sqlite3_stmt* statement = nullptr;
            // The names are bound and not pasted into the statement, so slashes, tabs or quotes in
            // them need no escaping. Parameter 1 is the new name and parameter 2 the old one.
            ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "UPDATE engine_users SET name = ?1 WHERE name = ?2", -1,
                                                    &statement, nullptr));
            sqlite3_bind_text(statement, 1, to.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, from.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(SQLITE_DONE, sqlite3_step(statement));
            sqlite3_finalize(statement);
            // An UPDATE that matches no row also ends with SQLITE_DONE. The row count catches a
            // misspelled old name, which would otherwise leave the test running with the original
            // users.
            EXPECT_EQ(1, sqlite3_changes(db)) << from;
        }
        sqlite3_close(db);
    }

    // Creates the dialog and its controls without showing it. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value. The pointer of an earlier dialog
    // is overwritten, so that one must be closed by then.
    CDlgLogin& MakeDialog(const SLoginCommandLine& parameters = {})
    {
        m_dialog = new CDlgLogin(parameters, nullptr);
        EXPECT_TRUE(m_dialog->Create(nullptr));
        return *m_dialog;
    }

    // The id and T have to fit each other, and a dialog has to exist: the cast result is
    // dereferenced without a check.
    template <class T> T& Control(int id) { return *dynamic_cast<T*>(m_dialog->GetDlgItem(id)); }
    CVComboBox& NamingServices() { return Control<CVComboBox>(CDlgLogin::IDC_CB_NAMING_SERVICE); }
    CComboBox& Servers() { return Control<CComboBox>(CDlgLogin::IDC_CB_SERVER); }
    CComboBox& Users() { return Control<CComboBox>(CDlgLogin::IDC_CB_USER); }
    CEdit& Password() { return Control<CEdit>(CDlgLogin::IDC_EDT_PASSWORD); }
    CCheckButton& AutoLoginBox() { return Control<CCheckButton>(CDlgLogin::IDC_CHK_AUTO_LOGIN); }

    // Returns the texts in display order, so a single comparison covers content, order, count and
    // duplicates.
    static std::vector<std::wstring> Items(const CComboBox& combo)
    {
        std::vector<std::wstring> items;
        for (int i = 0; i < combo.GetCount(); ++i) {
            std::wstring text;
            combo.GetLBText(i, text);
            items.push_back(text);
        }
        return items;
    }

    void Activate()
    {
        // Activation is only a request to the window system. The wait makes sure it has arrived
        // before a test moves the focus or sends keys.
        QWidget* widget = m_dialog->GetWidget();
        widget->activateWindow();
        QApplication::setActiveWindow(widget);
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    }

    // Picks the user, types the password and presses Login.
    void LogIn(const std::wstring& user, const char* password)
    {
        // The user must be in the list already, so the dialog has to be connected to a server. A
        // missing name ends the helper here and not in a login as somebody else.
        const int index = ComboBoxFindStringExactCS(&Users(), user.c_str(), false);
        ASSERT_GE(index, 0) << kez::utils::ToUtf8(user);
        // Selecting an item by program sends no notification, as with a Windows combo box, so
        // CBN_SELCHANGE is sent by hand for the dialog to notice the new user. With the user
        // already chosen, both steps are left out.
        if (m_dialog->GetUser() != user) {
            Users().SetCurSel(index);
            m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgLogin::IDC_CB_USER, CBN_SELCHANGE),
                                  reinterpret_cast<LPARAM>(Users().GetSafeHwnd()));
        }
        // Typed after the user is picked, so whatever the selection change does to the password
        // box cannot replace it.
        Password().SetWindowText(kez::utils::FromUtf8(password).c_str());
        ASSERT_NO_FATAL_FAILURE(Activate());
        ASSERT_NO_FATAL_FAILURE(PressLogin());
    }

    // Presses Login and lets the event loop run until the login's job has ended.
    void PressLogin()
    {
        // The command goes straight to the dialog and not through the button, so the button's
        // enabled state plays no part. If the dialog refuses the input without starting a job, the
        // condition holds at once and the wait ends immediately.
        m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgLogin::IDC_PB_LOGIN, 0), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_dialog->IsLoginRunning(); }, kLoginWaitMs));
    }

    static std::wstring StoredValue(const std::wstring& section, const std::wstring& name)
    {
        CRegistryUtilityCU key(GetRegistryRootKeyPath() + L"\\" + section);
        return key.GetString(name, L"<none>", false, false, false);
    }

    // Members are destroyed from the last to the first, so the fake application goes before the
    // main window it points to, and the server root goes last.
    TestServerRoot m_root;
    MessageBoxResponder m_boxes;
    CWnd m_mainWindow;
    kez::test::FakeLoginApp m_app;
    // Not deleted by the fixture: CloseOnExit ends the dialog, after which the pointer has to be
    // set to null. Null means there is nothing left for TearDown to close.
    CDlgLogin* m_dialog = nullptr;
    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
};

TEST_F(DlgLoginTest, ThePictureFillsItsFrame)
{
    CDlgLogin& dialog = MakeDialog();
    kez::login::test::ExpectPicturesFillTheirFrames(dialog);
}

// Takes one dialog through three attempts in a row: a wrong password, the stored form typed as a
// password, and the right password. The first two must hand nothing to the application, which the
// add counter of 0 shows.
TEST_F(DlgLoginTest, LogsInWithTheRightPasswordOnly)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    CDlgLogin& dialog = MakeDialog();
    EXPECT_EQ(&dialog, CDlgLogin::GetLoginDialog());
    EXPECT_EQ(&dialog.GetAutoLoginServers(), CDlgLogin::GetAutoLoginServersOfApp());
    // The naming service comes with a blank, a tab and small letters and must end up as LOCALHOST,
    // because that spelling is later part of the display name and of the registry path.
    dialog.ShowDialogFor(L" localhost\t", L"Studio", L"anna", 0);
    EXPECT_EQ(L"LOCALHOST", dialog.GetNamingService());
    EXPECT_EQ(L"Studio", dialog.GetServer());
    EXPECT_EQ(L"anna", dialog.GetUser());
    EXPECT_EQ(kUsersGroup, dialog.GetUserGroupId());
    EXPECT_EQ((std::vector<std::wstring>{L"Administrator", L"anna", L"bob"}), Items(Users()));
    EXPECT_EQ(L"Status: Connected to server 'Studio@LOCALHOST'.", dialog.GetStatusText());
    ASSERT_NE(nullptr, dialog.GetCurrentServer());
    EXPECT_EQ(0u, m_boxes.Count());

    // A wrong password: the library's text for it, nothing handed over, the dialog stays.
    ASSERT_NO_FATAL_FAILURE(LogIn(L"anna", "not anna's"));
    ASSERT_EQ(1u, m_boxes.Count());
    EXPECT_NE(std::wstring::npos,
              m_boxes.Last().text.find(L"It seems the password you entered for user 'anna' is incorrect."));
    EXPECT_EQ(0, m_app.m_addCalls);
    EXPECT_TRUE(dialog.IsWindowVisible());
    // The failed login has cost the dialog its connection, so it is shown anew for the same server
    // before the next attempt.
    EXPECT_EQ(nullptr, dialog.GetCurrentServer());

    // A stored form typed in is refused before any login.
    m_boxes.Clear();
    // The form in which passwords are kept must not work as a password. Otherwise a copy of the
    // stored text would do for a login without knowing the password itself.
    const std::string stored = PasswordScrambler::ToStoredForm(kAnnaPassword);
    dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"anna", 0);
    ASSERT_NO_FATAL_FAILURE(LogIn(L"anna", stored.c_str()));
    ASSERT_EQ(1u, m_boxes.Count());
    EXPECT_EQ(L"Error", m_boxes.Last().caption);
    EXPECT_FALSE(dialog.HasPasswordText());
    EXPECT_EQ(0, m_app.m_addCalls);

    m_boxes.Clear();
    // No new show is needed this time: the stored form was turned down before a login, so the form
    // is still ready for another try.
    ASSERT_NO_FATAL_FAILURE(LogIn(L"anna", kAnnaPassword));
    // The text after << is evaluated only when the comparison fails, that is when at least one box
    // was shown, so Last() has a box to return.
    EXPECT_EQ(0u, m_boxes.Count()) << kez::utils::ToUtf8(m_boxes.Last().text);
    ASSERT_EQ(1, m_app.m_addCalls);
    ASSERT_EQ(1u, m_app.m_servers.size());
    CKezDbServer* server = m_app.m_servers[0].get();
    // The application owns the server after the login, and the dialog goes on pointing to the same
    // object. It therefore has to be told when that server is detached.
    EXPECT_EQ(server, dialog.GetCurrentServer());
    EXPECT_EQ(L"anna", server->GetUserName());
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_FALSE(dialog.HasPasswordText());
    // A port of 0 marks a closed dialog. The test of the start-up wait shows the other states: -1
    // while waiting and a positive port once the search has run.
    EXPECT_EQ(0, dialog.GetPort());
    EXPECT_EQ(1, m_app.m_restoreCalls);
    EXPECT_FALSE(dialog.IsFirstHide());

    // The remembered values and the auto-login entry, whose password is stored encrypted.
    EXPECT_EQ(L"LOCALHOST", StoredValue(CDlgLogin::kLruSectionGeneral, CDlgLogin::kLruNamingService));
    EXPECT_EQ(L"Studio", StoredValue(L"settings\\general\\login\\ns\\LOCALHOST", CDlgLogin::kLruServer));
    EXPECT_EQ(L"anna", StoredValue(L"settings\\general\\login\\ns\\LOCALHOST", L"LRU-User_Studio_100000"));
    // A second list object reads the registry anew, so the checks cover what was written and not
    // what the dialog holds in memory.
    CAutoLoginServers written;
    written.Read();
    const CRowServerCheckable* entry = written.Find(L"Studio@LOCALHOST");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(L"anna", CAutoLoginServers::GetUserName(*entry));
    // The auto-login box was not ticked. The entry is recorded all the same, but not enabled.
    EXPECT_FALSE(entry->IsChecked());
    const std::string storedPassword = kez::utils::ToUtf8(CAutoLoginServers::GetPassword(*entry));
    EXPECT_TRUE(PasswordScrambler::IsEncryptedForm(storedPassword.c_str()));
    // Checked in both directions: the real password matches the stored form, and its plain text
    // does not occur anywhere in it.
    EXPECT_TRUE(PasswordScrambler::Matches(kAnnaPassword, storedPassword.c_str()));
    EXPECT_EQ(std::string::npos, storedPassword.find(kAnnaPassword));
}

// Runs a failing and a succeeding login against a locked database. Each case checks the form
// during the login, the responsiveness of the GUI thread and the state the form returns to.
TEST_F(DlgLoginTest, LoginRunsOnItsJobWhileTheFormWaitsDisabled)
{
    struct Case
    {
        const char* what;
        const char* password;
        bool loggedIn;
    };
    const Case cases[] = {
        {"wrong password", "not anna's", false},
        {"right password", kAnnaPassword, true},
    };
    const int form[] = {CDlgLogin::IDC_CB_NAMING_SERVICE, CDlgLogin::IDC_CB_SERVER, CDlgLogin::IDC_CB_USER,
                        CDlgLogin::IDC_EDT_PASSWORD, CDlgLogin::IDC_PB_LOGIN};
    // A login that waits for the busy server gives up after this.
    const kez::engine::EngineSettings settings = kez::engine::ServerConnector::GetSettings();
    kez::engine::EngineSettings shortWait = settings;
    // Has to stay well above the 100 ms for which the lock is held below, or the login with the
    // right password would give up as well. The former settings are put back at the end of the
    // test, as they apply to the whole process.
    shortWait.busyTimeout = std::chrono::seconds(3);
    kez::engine::ServerConnector::SetSettings(shortWait);
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.Clear();
        CDlgLogin& dialog = MakeDialog();
        dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"anna", 0);
        ASSERT_TRUE(Password().IsWindowEnabled());
        Password().SetWindowText(kez::utils::FromUtf8(c.password).c_str());
        ASSERT_NO_FATAL_FAILURE(Activate());
        // The states are taken after the password is typed and before Login is pressed, as this is
        // what the form has to return to.
        std::map<int, bool> before;
        for (int id : form)
            before[id] = m_dialog->GetDlgItem(id)->IsWindowEnabled() != FALSE;
        // The longest gap between two ticks of a 5 ms timer of the GUI thread.
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            // std::exchange returns the previous tick time and stores the new one. Ticks at 5, 10
            // and 210 ms give the gaps 5, 5 and 200, so longest becomes 200.
            longest = std::max(longest, now - std::exchange(last, now));
        });
        // Started before the timer, because the tick handler reads the clock.
        clock.start();
        ticks.start(5);

        // The server is busy: the login waits for it on its own thread.
        HeldWriteLock busy(m_root.ServerFolder("Studio") / std::string(kez::engine::NamingService::kDatabaseFile));
        // Without the lock the login could be over before the checks below, and neither the
        // running job nor the disabled form could be seen reliably.
        ASSERT_TRUE(busy.IsHeld());
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgLogin::IDC_PB_LOGIN, 0), 0);
        // Runs the event loop while waiting, so the timer goes on ticking and the login has time
        // to reach the locked database.
        QTest::qWait(100);
        EXPECT_TRUE(dialog.IsLoginRunning());
        for (int id : form)
            EXPECT_FALSE(m_dialog->GetDlgItem(id)->IsWindowEnabled()) << id;
        // Closing waits for the login's end.
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_EQ(0, m_app.m_addCalls);
        busy.Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsLoginRunning(); }, kLoginWaitMs));
        ticks.stop();
        // The time since the last tick counts as a gap too. Otherwise a thread that stood still up
        // to the very end would go unnoticed, as no later tick would measure it.
        EXPECT_LT(std::max(longest, clock.elapsed() - last), 1000) << "the GUI thread kept turning";

        EXPECT_EQ(c.loggedIn ? 1 : 0, m_app.m_addCalls);
        // After the wrong password the dialog is still visible, so the cancel sent during the
        // login is not caught up on once the login has ended.
        EXPECT_EQ(!c.loggedIn, dialog.IsWindowVisible() != FALSE);
        // The form as before; a logged-in password is not typed again.
        for (int id : form)
            EXPECT_EQ(before[id] && !(c.loggedIn && id == CDlgLogin::IDC_EDT_PASSWORD),
                      m_dialog->GetDlgItem(id)->IsWindowEnabled() != FALSE)
                << id;
        if (c.loggedIn) {
            EXPECT_EQ(0u, m_boxes.Count()) << kez::utils::ToUtf8(m_boxes.Last().text);
        } else {
            ASSERT_EQ(1u, m_boxes.Count());
            EXPECT_NE(std::wstring::npos, m_boxes.Last().text.find(L"is incorrect"))
                << kez::utils::ToUtf8(m_boxes.Last().text);
        }
        // The fixture lives on through all cases, so each one clears up after itself. The servers
        // are unregistered before the list is emptied, because the display name is read from the
        // server object.
        m_dialog->CloseOnExit();
        m_dialog = nullptr;
        for (const auto& server : m_app.m_servers)
            CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server.get()));
        m_app.m_servers.clear();
        m_app.m_addCalls = 0;
    }
    kez::engine::ServerConnector::SetSettings(settings);
}

TEST_F(DlgLoginTest, ListsEveryActiveUserTheServerAccepts)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    // The slash, the colon and the tab must come through unchanged. If one of them were taken for
    // a separator or dropped on the way from server to combo box, the list would differ.
    ASSERT_NO_FATAL_FAILURE(RenameUsers("Studio", {{"anna", "ops/night"}, {"bob", "team:blue\tx"}}));
    CDlgLogin& dialog = MakeDialog();
    dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"", 0);
    EXPECT_EQ((std::vector<std::wstring>{L"Administrator", L"ops/night", L"team:blue\tx"}), Items(Users()));
}

TEST_F(DlgLoginTest, OpenForServerPresetsTheApplicationsDialog)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    // The static call works on the application's dialog. While there is none it returns false and
    // does not make one, so this check has to come before MakeDialog.
    EXPECT_FALSE(CDlgLogin::OpenForServer(L"localhost", TestServerRoot::kPort, L"Studio"));
    CDlgLogin& dialog = MakeDialog();
    ASSERT_TRUE(CDlgLogin::OpenForServer(L" localhost\t", TestServerRoot::kPort, L" Studio "));
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(L"LOCALHOST", dialog.GetNamingService());
    EXPECT_EQ(L"Studio", dialog.GetServer());
    // Unlike a dialog opened with port 0, this one has to keep exactly the port it was given.
    EXPECT_EQ(TestServerRoot::kPort, dialog.GetPort());
    EXPECT_EQ(0u, m_boxes.Count());
}

TEST_F(DlgLoginTest, SecondLoginToTheSameServer)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    CDlgLogin& dialog = MakeDialog();
    dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"anna", 0);
    ASSERT_NO_FATAL_FAILURE(LogIn(L"anna", kAnnaPassword));
    ASSERT_EQ(1u, m_app.m_servers.size());
    // Kept to compare identities later: the same pointer means that anna's session survived and
    // was not replaced by a new one for the same user. The object belongs to m_app.
    CKezDbServer* anna = m_app.m_servers[0].get();

    // The same user again: told so, and nothing changes.
    dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"anna", 0);
    // There is no password to enter for a user who is already logged in, so the box is disabled.
    // The login below is pressed with an empty password for the same reason.
    EXPECT_FALSE(Password().IsWindowEnabled());
    EXPECT_EQ(L"Status: Logged in at server 'Studio@LOCALHOST' as user 'anna'", dialog.GetStatusText());
    ASSERT_NO_FATAL_FAILURE(LogIn(L"anna", ""));
    ASSERT_EQ(1u, m_boxes.Count());
    EXPECT_EQ(L"You are already logged in at server 'Studio@LOCALHOST' as user 'anna'.", m_boxes.Last().text);
    EXPECT_EQ(1, m_app.m_addCalls);
    EXPECT_EQ(anna, CKezDbServers::GetInstance()->GetServerByName(L"Studio@LOCALHOST"));

    // Another user with a wrong password: anna's session comes back.
    m_boxes.Clear();
    // The box is still disabled because of anna's session, so it is enabled by hand before bob's
    // password goes in.
    Password().EnableWindow(TRUE);
    ASSERT_NO_FATAL_FAILURE(LogIn(L"bob", "not bob's"));
    ASSERT_EQ(1u, m_boxes.Count());
    EXPECT_NE(std::wstring::npos, m_boxes.Last().text.find(L"is incorrect"));
    // The comparison is by pointer: the registered server must be the very object from before,
    // still valid and still anna's. The application has not seen a detach by then.
    EXPECT_EQ(anna, CKezDbServers::GetInstance()->GetServerByName(L"Studio@LOCALHOST"));
    EXPECT_TRUE(anna->IsValid());
    EXPECT_EQ(L"anna", anna->GetUserName());
    EXPECT_EQ(0, m_app.m_detachCalls);

    // Another user with the right password replaces anna's session.
    m_boxes.Clear();
    dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"bob", 0);
    Password().EnableWindow(TRUE);
    ASSERT_NO_FATAL_FAILURE(LogIn(L"bob", kBobPassword));
    EXPECT_EQ(0u, m_boxes.Count()) << kez::utils::ToUtf8(m_boxes.Last().text);
    // The counters run over the whole test: one detach for anna, and two adds, anna's and bob's.
    // One server is left, since the new session takes the place of the old one.
    EXPECT_EQ(1, m_app.m_detachCalls);
    EXPECT_EQ(2, m_app.m_addCalls);
    ASSERT_EQ(1u, m_app.m_servers.size());
    CKezDbServer* bob = CKezDbServers::GetInstance()->GetServerByName(L"Studio@LOCALHOST");
    ASSERT_NE(nullptr, bob);
    EXPECT_EQ(L"bob", bob->GetUserName());
    EXPECT_EQ(m_app.m_servers[0].get(), bob);
}

TEST_F(DlgLoginTest, ServersOfANamingService)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> servers; // made in the default naming service
        std::wstring namingService;
        std::wstring server;
        // Written to the registry under LOCALHOST before the dialog is shown; empty means that
        // nothing is remembered.
        std::wstring rememberedServer;
        std::vector<std::wstring> listed;
        // Empty when no server may be chosen, and then no connection is expected either. The name
        // Gamma, which is not in the list, ends this way instead of falling back to Alpha.
        std::wstring chosen;
        bool noServerMessage;
        // Why the query failed, as the message tells it after the no-server text; empty when
        // the query answered.
        std::string failure = {};
        // Installed as the query's failure; empty to ask the library.
        std::string injected = {};
    } cases[] = {
        {"one server is chosen and connected", {"Solo"}, L"localhost", L"", L"", {L"Solo"}, L"Solo", false},
        {"the preset server of several",
         {"Alpha", "Beta"},
         L"LOCALHOST",
         L"Beta",
         L"",
         {L"Alpha", L"Beta"},
         L"Beta",
         false},
        {"the remembered server of several",
         {"Alpha", "Beta"},
         L"LOCALHOST",
         L"",
         L"Alpha",
         {L"Alpha", L"Beta"},
         L"Alpha",
         false},
        {"an unknown server of several",
         {"Alpha", "Beta"},
         L"LOCALHOST",
         L"Gamma",
         L"",
         {L"Alpha", L"Beta"},
         L"",
         false},
        {"a naming service without servers", {}, L"LOCALHOST", L"", L"", {}, L"", true},
        {"an unknown naming service",
         {"Alpha"},
         L"NOWHERE",
         L"Alpha",
         L"",
         {},
         L"",
         true,
         "cannot reach the naming service 'NOWHERE'"},
        {"a naming service whose certificate is not trusted",
         {"Alpha"},
         L"STUDIO",
         L"Alpha",
         L"",
         {},
         L"",
         true,
         "(SHA-256 sha256:0a1b) is not trusted",
         "the certificate of the naming service 'STUDIO' (SHA-256 sha256:0a1b) is not trusted"},
        {"a naming service of a path", {"Alpha"}, L"/", L"Alpha", L"", {}, L"", true, "there is no naming service"},
        {"a naming service of a leading dot",
         {"Alpha"},
         L".HIDDEN",
         L"Alpha",
         L"",
         {},
         L"",
         true,
         "cannot reach the naming service '.HIDDEN'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A root for each case keeps the servers apart: an Alpha made for one case must not be
        // listed in the next.
        TestServerRoot root("servers");
        // Lets LOCALHOST exist as a naming service even when the case makes no server. That case
        // expects the plain no-server message without a reason, as the query itself succeeds.
        std::filesystem::create_directories(root.Path() / "LOCALHOST");
        for (const std::string& server : c.servers)
            ASSERT_NO_FATAL_FAILURE(MakeServer(server));
        if (!c.rememberedServer.empty()) {
            CRegistryUtilityCU key(GetRegistryRootKeyPath() + L"\\settings\\general\\login\\ns\\LOCALHOST");
            key.WriteString(CDlgLogin::kLruServer, c.rememberedServer, false, false);
        }
        m_boxes.Clear();
        RecordingSearch search;
        search.m_listFailure = c.injected;
        CDlgLogin& dialog = MakeDialog();
        dialog.ShowDialogFor(c.namingService, c.server, L"", 0);
        EXPECT_EQ(c.listed, Items(Servers()));
        EXPECT_EQ(c.chosen, dialog.GetServer());
        EXPECT_EQ(!c.chosen.empty(), dialog.GetCurrentServer() != nullptr);
        // With fewer than two servers there is nothing to choose, so the box is enabled from two
        // on. Solo alone is listed and connected, but its box stays disabled.
        EXPECT_EQ(c.listed.size() >= 2, Servers().IsWindowEnabled() != FALSE);
        if (c.noServerMessage) {
            ASSERT_EQ(1u, m_boxes.Count());
            const std::wstring& text = m_boxes.Last().text;
            EXPECT_EQ(0u, text.find(L"No server running on naming service '" + kez::win::UpperCase(c.namingService) +
                                    L"' could be found!"));
            const std::size_t reason = text.find(L"\n\nThe naming service could not be asked: ");
            // The reason has to be present exactly when the case names a failure. An empty but
            // reachable naming service must not look like one that could not be asked.
            EXPECT_EQ(reason != std::wstring::npos, !c.failure.empty()) << kez::utils::ToUtf8(text);
            if (!c.failure.empty()) {
                // The search starts at the reason, because the sentence before it also holds the
                // name of the naming service. If the reason is missing, reason is npos, and the
                // find then fails as intended.
                EXPECT_NE(std::wstring::npos, text.find(kez::utils::FromUtf8(c.failure), reason))
                    << kez::utils::ToUtf8(text);
            }
            EXPECT_FALSE(Users().IsWindowEnabled());
        } else {
            EXPECT_EQ(0u, m_boxes.Count()) << kez::utils::ToUtf8(m_boxes.Last().text);
        }
        if (!c.chosen.empty()) {
            EXPECT_TRUE(Users().IsWindowEnabled());
            EXPECT_EQ(3, Users().GetCount());
        }
        EXPECT_FALSE(Control<CButton>(CDlgLogin::IDC_PB_LOGIN).IsWindowEnabled());
        // The dialog closes while the search and the root of this case still exist; both go at the
        // end of the iteration. Clearing the key then keeps a remembered server out of the next
        // case.
        m_dialog->CloseOnExit();
        m_dialog = nullptr;
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
    }
}

TEST_F(DlgLoginTest, ListsNamingServicesOfTheSearchesAndTheAutoLoginList)
{
    // A COLORREF is laid out as 0x00BBGGRR: blue is DF, and green and red are FF, which gives the
    // pale yellow.
    constexpr COLORREF kPaleYellow = 0x00DFFFFF;
    struct Case
    {
        const char* what;
        std::vector<std::string> located;
        std::vector<std::string> broadcast;
        std::vector<const wchar_t*> autoLogin; // enabled entries
        std::vector<std::wstring> listed;
        // Items from this index to the end of the list are expected in yellow, as the remembered
        // names follow the found ones.
        int firstYellow;    // -1: none
        int separatorAbove; // the item with the separator line, -1: none
    } cases[] = {
        {"localhost in any case, once, at the top",
         {"alpha"},
         {"Localhost", "LOCALHOST"},
         {},
         {L"LOCALHOST", L"ALPHA"},
         -1,
         -1},
        {"found and remembered: listed once, default colours", {"ALPHA"}, {"alpha"}, {L"S@alpha"}, {L"ALPHA"}, -1, -1},
        {"only remembered: yellow, no separator", {}, {}, {L"S1@zeta", L"S2@ZETA"}, {L"ZETA"}, 0, -1},
        {"found and remembered: a separator between",
         {},
         {"ALPHA"},
         {L"S@zeta", L"Bad", L"End@"},
         {L"ALPHA", L"ZETA"},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSearch search;
        search.m_located = c.located;
        search.m_broadcast = c.broadcast;
        CAutoLoginServers list;
        // Entries are named server@naming service, so S@zeta adds ZETA. Bad has no naming service
        // and End@ an empty one, and neither may add an item.
        for (const wchar_t* server : c.autoLogin)
            list.Add(CRowServerCheckable(CRowServer(server, 1, DBVERSION(), 0, L"u", L"", false, 0), true));
        // An entry that is switched off must add nothing: DISABLED is in none of the expected
        // lists.
        list.Add(CRowServerCheckable(CRowServer(L"Off@DISABLED", 1, DBVERSION(), 0, L"u", L"", false, 0), false));
        list.Write();

        CDlgLogin& dialog = MakeDialog();
        dialog.ShowDialog();
        CVComboBox& combo = NamingServices();
        EXPECT_EQ(c.listed, Items(combo));
        for (int i = 0; i < combo.GetCount(); ++i) {
            // With ALPHA found and ZETA remembered, firstYellow is 1: item 0 keeps the default
            // colour and carries the separator, and item 1 is yellow.
            const bool yellow = c.firstYellow >= 0 && i >= c.firstYellow;
            EXPECT_EQ(yellow ? kPaleYellow : CVComboBox::kNoColor, combo.GetItemBkColor(i)) << i;
            EXPECT_EQ(i == c.separatorAbove, combo.GetItemSeparator(i) != nullptr) << i;
        }
        m_dialog->CloseOnExit();
        m_dialog = nullptr;
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
    }
}

TEST_F(DlgLoginTest, PassesTheBroadcastSettingsAndReportsFailures)
{
    struct Case
    {
        const char* what;
        const wchar_t* port; // null: not stored
        const wchar_t* timeout;
        std::uint16_t expectedPort;
        unsigned expectedTimeout;
        bool locatedOk;
        int broadcastResult;
        const wchar_t* message; // null: none
    } cases[] = {
        {"defaults", nullptr, nullptr, 19394, 500, true, 0, nullptr},
        {"stored values", L"20001", L"750", 20001, 750, true, 0, nullptr},
        {"a port out of range", L"70000", L"-5", 19394, 500, true, 0, nullptr},
        {"a wait beyond the cap", L"19394", L"999999", 19394, 60000, true, 0, nullptr},
        {"no socket", nullptr, nullptr, 19394, 500, false, 1,
         L"Could not open socket needed for searching naming services!"},
        {"not sent", nullptr, nullptr, 19394, 500, true, 2,
         L"Could not send broadcast-message for searching naming services!"},
        {"another failure", nullptr, nullptr, 19394, 500, true, 7,
         L"Unknown error while searching for running naming services!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared at the start of a case, so values stored for one do not remain where the next
        // expects the defaults. What the last case leaves is removed in TearDown.
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        CRegistryUtilityCU terminals(GetRegistryRootKeyPath() + L"\\options\\terminals\\general");
        if (c.port)
            terminals.WriteString(L"PortUDP", c.port, false, false);
        if (c.timeout)
            terminals.WriteString(L"ReceiveUDPTimeout", c.timeout, false, false);
        RecordingSearch search;
        search.m_broadcast = {"ALPHA"};
        search.m_locatedOk = c.locatedOk;
        search.m_broadcastResult = c.broadcastResult;
        m_boxes.Clear();
        m_app.m_log.clear();

        CDlgLogin& dialog = MakeDialog();
        dialog.ShowDialog();
        EXPECT_EQ(1, search.m_broadcasts);
        // The port 70000 does not fit into 16 bits and would wrap to 4464 if merely cut off; the
        // default 19394 is expected instead.
        EXPECT_EQ(c.expectedPort, search.m_udpPort);
        // The two kinds of bad timeout are treated differently: -5 is replaced by the default 500,
        // whereas 999999 is lowered to the cap of 60000.
        EXPECT_EQ(c.expectedTimeout, search.m_timeoutMs);
        // The names found are used whatever the outcome.
        EXPECT_EQ((std::vector<std::wstring>{L"ALPHA"}), Items(NamingServices()));
        if (c.message) {
            ASSERT_EQ(1u, m_boxes.Count());
            EXPECT_EQ(c.message, m_boxes.Last().text);
        } else {
            EXPECT_EQ(0u, m_boxes.Count()) << kez::utils::ToUtf8(m_boxes.Last().text);
        }
        // A failed search by service location goes to the application's log and opens no box. The
        // box in the same case comes from the broadcast result 1.
        EXPECT_EQ(c.locatedOk ? 0u : 1u, m_app.m_log.size());
        if (!c.locatedOk) {
            EXPECT_EQ(8u, m_app.m_log[0].first);
            EXPECT_EQ(L"no directory agent", m_app.m_log[0].second);
        }
        m_dialog->CloseOnExit();
        m_dialog = nullptr;
    }
}

// A naming service typed over the chosen one is searched once the box loses the focus.
TEST_F(DlgLoginTest, ATypedNamingServiceIsSearchedWhenTheBoxIsLeft)
{
    RecordingSearch search;
    search.m_broadcast = {"ALPHA"};
    CDlgLogin& dialog = MakeDialog();
    dialog.ShowDialog();
    ASSERT_NO_FATAL_FAILURE(Activate());
    // The naming service found is chosen, then another one typed over it.
    NamingServices().SetCurSel(0);
    // Queries and boxes from showing the dialog and choosing ALPHA are dropped, so only what the
    // typed name causes is compared below.
    search.m_queried.clear();
    m_boxes.Clear();
    QLineEdit* edit = NamingServices().EditPart();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // With the whole text selected, the keys replace ALPHA instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, "studio");
    // The focus leaves (the other controls wait disabled for a server).
    NamingServices().GetWidget()->clearFocus();
    QApplication::processEvents();
    // Exactly one query, with the name in capitals. A search at every keystroke would have
    // recorded S, ST and so on.
    EXPECT_EQ(search.m_queried, std::vector<std::string>{"STUDIO"});
    EXPECT_EQ(dialog.GetNamingService(), L"STUDIO");
    m_dialog->CloseOnExit();
    m_dialog = nullptr;
}

TEST_F(DlgLoginTest, WithoutNamingServiceSaysSo)
{
    RecordingSearch search;
    CDlgLogin& dialog = MakeDialog();
    dialog.ShowDialog();
    ASSERT_EQ(1u, m_boxes.Count());
    EXPECT_EQ(0u, m_boxes.Last().text.find(L"No naming service could be found on the local network."));
    // With no name found there is nobody to ask for servers, so the dialog must stop at the
    // message without sending a query.
    EXPECT_TRUE(search.m_queried.empty());
}

// With a wait of 2 seconds the status shows (1) at once and (2) after about one second, and the
// search starts after about two. The lower limits of 900 and 1900 ms leave 100 ms for the
// inaccuracy of timers.
TEST_F(DlgLoginTest, FirstShowCountsTheWaitFromATimerBeforeAnySearch)
{
    RecordingSearch search;
    search.m_located = {"LOCALHOST"};
    SLoginCommandLine parameters;
    parameters.nWaitSeconds = 2;
    parameters.strNamingService = L"LOCALHOST";
    CDlgLogin& dialog = MakeDialog(parameters);
    auto waiting = [](int second) {
        return L"Status: Initializing...(" + std::to_wstring(second) + L")... please wait.";
    };
    // Twice: hiding closes the dialog, so the next show waits again.
    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE(show);
        // Reset for each show, as the checks for 0 during the wait would otherwise see the search
        // of the previous round.
        search.m_broadcasts = 0;
        QElapsedTimer clock;
        clock.start();
        dialog.ShowDialog();
        EXPECT_LT(clock.elapsed(), 900) << "the wait must not block the GUI thread";
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_EQ(waiting(1), dialog.GetStatusText());
        EXPECT_EQ(0, search.m_broadcasts);
        // -1 stands for a dialog that is shown but still waiting. The port turns positive when the
        // search has run and goes back to 0 on closing.
        EXPECT_EQ(-1, dialog.GetPort());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetStatusText() == waiting(2); }, 5000));
        EXPECT_GE(clock.elapsed(), 900);
        EXPECT_EQ(0, search.m_broadcasts);
        ASSERT_TRUE(QTest::qWaitFor([&] { return search.m_broadcasts > 0; }, 5000));
        EXPECT_GE(clock.elapsed(), 1900);
        if (show == 0) {
            EXPECT_EQ(L"LOCALHOST", dialog.GetNamingService());
        }
        EXPECT_GT(dialog.GetPort(), 0);
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(0, dialog.GetPort());
    }
}

TEST_F(DlgLoginTest, MenuBarOpensThePreferences)
{
    CDlgLogin& dialog = MakeDialog();
    auto* bar = dialog.GetWidget()->findChild<QMenuBar*>();
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(1, bar->actions().size());
    QAction* preferences = bar->actions().front();
    EXPECT_EQ(QStringLiteral("&Preferences..."), preferences->text());
    // The controls lie below the bar.
    EXPECT_GE(NamingServices().GetWidget()->y(), bar->height());
    preferences->trigger();
    // The page may be opened from the event loop after trigger() has returned, so the loop runs
    // until the fake application has recorded it.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !m_app.m_preferencesPages.empty(); }));
    EXPECT_EQ((std::vector<int>{0}), m_app.m_preferencesPages);
}

TEST_F(DlgLoginTest, ClosingForgetsThePasswordAndTheBoxes)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    CDlgLogin& dialog = MakeDialog();
    dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"anna", 0);
    Password().SetWindowText(L"typed");
    AutoLoginBox().SetCheck(BST_CHECKED);
    EXPECT_EQ(ES_PASSWORD, Password().GetStyle() & ES_PASSWORD);
    ASSERT_NE(nullptr, Password().LineEdit());
    EXPECT_EQ(QLineEdit::Password, Password().LineEdit()->echoMode());
    // Cancel has to leave nothing behind for the next person at the screen: both the typed
    // password and the tick are gone.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_FALSE(dialog.HasPasswordText());
    EXPECT_EQ(BST_UNCHECKED, AutoLoginBox().GetCheck());
    EXPECT_EQ(0, dialog.GetPort());
    EXPECT_EQ(1, m_app.m_restoreCalls);
    EXPECT_EQ(1, m_app.m_focusCalls);

    // Shown again, it searches again; the deferred start-up step ran once only.
    RecordingSearch search;
    dialog.ShowDialog();
    // The recording search was installed after the first show, so the 1 counts the second show
    // alone.
    EXPECT_EQ(1, search.m_broadcasts);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    EXPECT_EQ(1, m_app.m_restoreCalls);
}

TEST_F(DlgLoginTest, FillsInTheStoredPasswordOnlyWhenAllowed)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    // The same stored form serves as the password of the entry and, where a case asks for it, as
    // the password protecting auto login.
    const std::wstring stored = kez::utils::FromUtf8(PasswordScrambler::ToStoredForm(kAnnaPassword));
    struct Case
    {
        const char* what;
        bool autoLoginEnable;
        bool autoLoginPasswordSet;
        const wchar_t* entryUser;
        bool noPassword;
        bool filled;
    } cases[] = {
        {"everything allows it", true, false, L"anna", false, true},
        {"auto login off", false, false, L"anna", false, false},
        {"an auto-login password protects it", true, true, L"anna", false, false},
        {"the entry is another user's", true, false, L"bob", false, false},
        {"the entry keeps no password", true, false, L"anna", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COptionsGeneralLogin* options = CKezDbManagerOptions::GetInstance()->GetOptionsGeneralLogin();
        options->SetOptionValue<bool>(COptionsGeneralLogin::idAutoLoginEnable, c.autoLoginEnable);
        options->SetOptionValue<std::wstring>(COptionsGeneralLogin::idAutoLoginPassword,
                                              c.autoLoginPasswordSet ? stored
                                                                     : COptionsGeneralLogin::GetNoPasswordValue());
        CAutoLoginServers list;
        list.Add(CRowServerCheckable(CRowServer(L"Studio@LOCALHOST", 1, DBVERSION(), 3, c.entryUser,
                                                c.noPassword ? COptionsGeneralLogin::GetNoPasswordValue() : stored,
                                                false, 0),
                                     true));
        list.Write();

        CDlgLogin& dialog = MakeDialog();
        dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"anna", 0);
        std::wstring shown;
        Password().GetWindowText(shown);
        EXPECT_EQ(c.filled ? kez::utils::FromUtf8(kAnnaPassword) : std::wstring(), shown);
        // In no case may the stored form itself appear in the box, not even where the password is
        // not filled in.
        EXPECT_NE(stored, shown);
        // The tick follows the checked entry of the server alone. It is expected even where the
        // password stays empty, for instance with auto login off or with bob's entry.
        EXPECT_EQ(static_cast<int>(BST_CHECKED), AutoLoginBox().GetCheck());
        if (c.filled) {
            // The password filled in logs in, and the entry keeps it encrypted anew.
            m_app.m_refuseWith = -1;
            ASSERT_NO_FATAL_FAILURE(Activate());
            // PressLogin is used and not LogIn, which would type a password over the one filled in
            // and so hide a wrong one.
            ASSERT_NO_FATAL_FAILURE(PressLogin());
            EXPECT_EQ(0u, m_boxes.Count()) << kez::utils::ToUtf8(m_boxes.Last().text);
            // The password is filled in for one case only, so the counter needs no reset between
            // the cases.
            EXPECT_EQ(1, m_app.m_addCalls);
            const CRowServerCheckable* entry = dialog.GetAutoLoginServers().Find(L"Studio@LOCALHOST");
            ASSERT_NE(nullptr, entry);
            EXPECT_TRUE(entry->IsChecked());
            // Compared with Matches and not with the text in stored, because a newly encrypted
            // form need not be equal to the old one.
            EXPECT_TRUE(PasswordScrambler::Matches(kAnnaPassword,
                                                   kez::utils::ToUtf8(CAutoLoginServers::GetPassword(*entry)).c_str()));
        }
        m_dialog->CloseOnExit();
        m_dialog = nullptr;
        for (const auto& server : m_app.m_servers)
            CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server.get()));
        m_app.m_servers.clear();
    }
}

TEST_F(DlgLoginTest, RefusedByTheApplicationRecordsNothing)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    CDlgLogin& dialog = MakeDialog();
    dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"anna", 0);
    m_app.m_refuseWith = kez::login::ILoginApp::kRefusedNoFreeSlot;
    ASSERT_NO_FATAL_FAILURE(LogIn(L"anna", kAnnaPassword));
    EXPECT_EQ(1, m_app.m_addCalls);
    EXPECT_TRUE(dialog.IsWindowVisible());
    // The login at the server has succeeded and only the application turned it down. The server
    // therefore stays with the dialog, still valid, and Login can be pressed again.
    ASSERT_NE(nullptr, dialog.GetCurrentServer());
    EXPECT_TRUE(dialog.GetCurrentServer()->IsValid());
    EXPECT_TRUE(Control<CButton>(CDlgLogin::IDC_PB_LOGIN).IsWindowEnabled());
    EXPECT_EQ(L"<none>", StoredValue(CDlgLogin::kLruSectionGeneral, CDlgLogin::kLruNamingService));
    EXPECT_EQ(0u, dialog.GetAutoLoginServers().GetCount());
}

TEST_F(DlgLoginTest, EnterInTheNamingServiceSearchesWithoutPressingLogin)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    CDlgLogin& dialog = MakeDialog();
    dialog.ShowDialog();
    EXPECT_EQ(L"", dialog.GetNamingService());
    NamingServices().ShowDropDown(FALSE);
    ASSERT_NO_FATAL_FAILURE(Activate());
    QLineEdit* edit = NamingServices().EditPart();
    ASSERT_NE(nullptr, edit);
    // Set with leading blanks and in small letters, to check that typed text is normalised like a
    // preset name.
    edit->setText(QStringLiteral("  localhost"));
    edit->setFocus();
    // The focus may arrive only once the event loop has run, so the key is not sent before the
    // edit has it.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return edit->hasFocus(); }));
    QTest::keyClick(edit, Qt::Key_Return);
    // Checked straight after the key, without running the loop, so the search has to be finished
    // when the key event returns. With one server on LOCALHOST, Studio is chosen and its three
    // users are listed.
    EXPECT_EQ(L"LOCALHOST", dialog.GetNamingService());
    EXPECT_EQ(L"Studio", dialog.GetServer());
    EXPECT_EQ(3, Users().GetCount());
    EXPECT_EQ(0, m_app.m_addCalls);
    EXPECT_TRUE(dialog.IsWindowVisible());
}

TEST_F(DlgLoginTest, DetachedServerIsForgottenOrReconnected)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        CDlgLogin& dialog = MakeDialog();
        dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"anna", 0);
        ASSERT_NO_FATAL_FAILURE(LogIn(L"anna", kAnnaPassword));
        ASSERT_EQ(1u, m_app.m_servers.size());
        CKezDbServer* anna = m_app.m_servers[0].get();
        ASSERT_EQ(anna, dialog.GetCurrentServer());
        // A successful login hides the dialog, so the shown variant opens it again for the server
        // it is logged in to.
        if (shown)
            dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"anna", 0);

        // The main frame detaches it and keeps it; the dialog must never free it.
        m_app.DetachServer(anna, 0);
        // Takes over the ownership that the fake application has given up. The server is freed at
        // the end of the iteration, after the dialog has closed, so a dialog that freed it as well
        // would lead to a double delete.
        std::unique_ptr<CKezDbServer> keep(anna);
        CKezDbServers::GetInstance()->UnregisterServer(L"Studio@LOCALHOST");
        dialog.OnServerDetached(anna);
        if (shown) {
            ASSERT_NE(nullptr, dialog.GetCurrentServer());
            // The old server is still held by keep, so a new one cannot get the same address by
            // chance, and different pointers do mean different objects.
            EXPECT_NE(anna, dialog.GetCurrentServer());
            // The new connection is not logged in, so a password is needed again. In the hidden
            // variant the dialog just drops its pointer and does not connect.
            EXPECT_TRUE(Password().IsWindowEnabled());
            EXPECT_EQ(L"Status: Connected to server 'Studio@LOCALHOST'.", dialog.GetStatusText());
        } else {
            EXPECT_EQ(nullptr, dialog.GetCurrentServer());
        }
        m_dialog->CloseOnExit();
        m_dialog = nullptr;
    }
}

TEST_F(DlgLoginTest, ShowsVersionsAndTheServerType)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    CDlgLogin& dialog = MakeDialog();
    dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"", 0);
    const auto type = [&] {
        std::wstring text;
        Control<CStatic>(CDlgLogin::IDC_STC_SERVER_TYPE).GetWindowText(text);
        return text;
    };
    // The probe connects on a thread of its own: the dialog shows the type it knows meanwhile.
    // This computer's name is no naming service of the tests, so only LOCALHOST reaches it.
    const std::wstring first = type();
    EXPECT_TRUE(first == L"Standard server" || first == L"Local server") << kez::utils::WideToUtf8(first);
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return type() == L"Local server"; }, 10000))
        << kez::utils::WideToUtf8(type());
    // Only the displayed text turns to local; the type the dialog reports remains the standard
    // one.
    EXPECT_EQ(CDlgLogin::kServerTypeStandard, dialog.GetServerType());
    std::wstring version;
    Control<CStatic>(CDlgLogin::IDC_STC_SERVER_VERSION).GetWindowText(version);
    EXPECT_EQ(0u, version.find(L"Kez Quozen version: "));
    EXPECT_TRUE(Control<CStatic>(CDlgLogin::IDC_STC_CLIENT_VERSION).IsWindowVisible());
}

TEST_F(DlgLoginTest, RemembersTheLastNamingService)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    CRegistryUtilityCU general(GetRegistryRootKeyPath() + L"\\" + CDlgLogin::kLruSectionGeneral);
    // Stored with blanks and in small letters before the dialog exists. Shown without any preset,
    // the dialog has to normalise the name, search that naming service and connect to its only
    // server.
    general.WriteString(CDlgLogin::kLruNamingService, L" localhost ", false, false);
    CDlgLogin& dialog = MakeDialog();
    dialog.ShowDialog();
    EXPECT_EQ(L"LOCALHOST", dialog.GetNamingService());
    EXPECT_EQ(L"Studio", dialog.GetServer());
    EXPECT_EQ(0u, m_boxes.Count());
}

TEST_F(DlgLoginTest, DetachedServerOfTheNamingServiceConnectsAnewWithoutConnection)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer("Studio"));
    CDlgLogin& dialog = MakeDialog();
    dialog.ShowDialogFor(L"LOCALHOST", L"Studio", L"anna", 0);
    // A failed login leaves the dialog without connection.
    ASSERT_NO_FATAL_FAILURE(LogIn(L"anna", "wrong"));
    ASSERT_EQ(nullptr, dialog.GetCurrentServer());

    auto other = std::make_unique<CKezDbServer>(L"", L"", 0, CVDBConstants::ePriorityHigh, L"NULL",
                                                CVDBConstants::eAccessReadWrite, CVDBConstants::eReceiveNone, L"NULL",
                                                15000, true);
    ASSERT_TRUE(other->OpenServerAny(L"Studio", L"LOCALHOST", TestServerRoot::kPort));
    // This server belongs to the test and not to the application. It is on the dialog's naming
    // service, so the dialog has to open a connection of its own to Studio and must not take over
    // the object passed in.
    dialog.OnServerDetached(other.get());
    ASSERT_NE(nullptr, dialog.GetCurrentServer());
    EXPECT_NE(other.get(), dialog.GetCurrentServer());
    EXPECT_EQ(L"Studio", dialog.GetServer());
    EXPECT_EQ(3, Users().GetCount());
    // One of another naming service is none of the dialog's business.
    CKezDbServer* current = dialog.GetCurrentServer();
    // This one is not opened at all, so it does not belong to LOCALHOST. Reporting it must leave
    // the present connection untouched, down to the same pointer.
    auto elsewhere = std::make_unique<CKezDbServer>(L"", L"", 0, CVDBConstants::ePriorityHigh, L"NULL",
                                                    CVDBConstants::eAccessReadWrite, CVDBConstants::eReceiveNone,
                                                    L"NULL", 15000, true);
    dialog.OnServerDetached(elsewhere.get());
    EXPECT_EQ(current, dialog.GetCurrentServer());
}

} // namespace
