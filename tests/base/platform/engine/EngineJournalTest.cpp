// The server's journal: the entries the engine writes for what it reports, the rights over the
// journal and the alerts, and the journal backup task.

#include "base/platform/engine/core/EngineJournal.h"
#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/JournalBackup.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/exec/RqlError.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/RqlResult.h"
#include "base/platform/engineapi/SessionLimits.h"
#include "support/EngineFixture.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;
using kez::test::TestServerRoot;

namespace {

constexpr const char* kEngineJournalUserPassword = "jane's secret";
// An application of the tests' own, so their entries stand apart from the engine's.
constexpr const char* kTestApplicationId = "0A1B2C3D-4E5F-4061-8273849506172839";

// Whole seconds since 1970, the unit in which the tests write journal dates and task start times.
std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A journal row as these tests read it back. EngineJournal::SEntry is a different type, used where
// the text of the backup file is tested.
struct SEntry
{
    CUUID applicationId;
    std::int64_t level = 0;
    CUUID systemId;
    std::string text;
};

// Puts each entry on a line of its own for failure messages, so a wrong count shows what the
// journal really held.
std::string Show(const std::vector<SEntry>& entries)
{
    std::string shown;
    for (const SEntry& entry : entries)
        shown += "\n  " + std::to_string(entry.level) + " " + entry.systemId.ToString() + " " + entry.text;
    return shown;
}

class EngineJournalTest : public kez::test::EngineFixture
{
protected:
    // The second string is the program name of the Administrator's session; it turns up again in
    // the journal as 'journal test'.
    EngineJournalTest() : EngineFixture("Journal", "journal test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EngineFixture::SetUp());
        DBERROR error;
        // jane belongs to group 2 and has no rights of her own, so she stands for a plain user in
        // the tests below.
        ASSERT_TRUE(Engine().AddUser(m_admin, UserRecord{0, "jane", "Jane", 0, 2, {}, true}, kEngineJournalUserPassword,
                                     m_janeId, error))
            << TestServerRoot::Describe(error);
    }

    // For statements that must succeed. The failure is not fatal, so callers that index the rows
    // check their number first.
    RqlResult Rql(SessionId session, const std::string& statement)
    {
        RqlResult result;
        DBERROR error;
        EXPECT_TRUE(Engine().ExecuteRql(session, statement, result, error))
            << statement << ": " << TestServerRoot::Describe(error);
        return result;
    }

    // A DELETE that may meet no row.
    void Remove(const std::string& statement)
    {
        RqlResult result;
        DBERROR error;
        // A DELETE that meets no row comes back as an error of its own, which counts as done here.
        // Any other error fails the test.
        EXPECT_TRUE(Engine().ExecuteRql(m_admin, statement, result, error) || RqlError::IsNoRow(error))
            << statement << ": " << TestServerRoot::Describe(error);
    }

    // The error code of the statement; 0 when it did its work.
    int RqlCode(SessionId session, const std::string& statement)
    {
        RqlResult result;
        DBERROR error;
        return Engine().ExecuteRql(session, statement, result, error) ? 0 : error.GetCode();
    }

    // Reads the journal as the Administrator. The query asks for no order, so callers look for an
    // entry anywhere in the list instead of at a position.
    std::vector<SEntry> Entries()
    {
        const RqlResult result = Rql(m_admin, "SELECT [sys_Journal].[ApplicationID], [sys_Journal].[AlertLevel], "
                                              "[sys_Journal].[SystemID], [sys_Journal].[Data] FROM [sys_Journal]");
        std::vector<SEntry> entries;
        for (const auto& row : result.rows) {
            SEntry entry;
            entry.applicationId = row.values[0].AsUuid();
            entry.level = row.values[1].AsInt64();
            // A NULL SystemID becomes a default CUUID, so the tests can ask IsNull() of the entry
            // without telling the two apart.
            entry.systemId = row.values[2].IsNull() ? CUUID() : row.values[2].AsUuid();
            entry.text = row.values[3].AsText();
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    // The journal may already be empty, which is why this goes through Remove.
    void ClearJournal() { Remove("DELETE FROM [sys_Journal]"); }

    // A session of its own, logged in as jane.
    SessionId Jane()
    {
        SessionOpenRequest request;
        // This program name is part of what the engine journals about the session, and the
        // patterns below look for it.
        request.appName = "jane's console";
        SessionId session = 0;
        DBERROR error;
        EXPECT_TRUE(Engine().OpenSession(request, session, error)) << TestServerRoot::Describe(error);
        UserRecord user;
        EXPECT_TRUE(Engine().Login(session, "jane", kEngineJournalUserPassword, user, error))
            << TestServerRoot::Describe(error);
        return session;
    }

    // A failed login of a session of its own, which stays open.
    void FailedLogin(const std::string& name, const std::string& password)
    {
        // The session is neither logged out nor closed, so the refused login is the one event that
        // can leave an entry.
        SessionOpenRequest request;
        request.appName = "jane's console";
        SessionId session = 0;
        DBERROR error;
        ASSERT_TRUE(Engine().OpenSession(request, session, error)) << TestServerRoot::Describe(error);
        UserRecord user;
        EXPECT_FALSE(Engine().Login(session, name, password, user, error));
        // A wrong password, an unknown user, an inactive user and a reached session limit all give
        // the caller this one code. The exact reason is found in the journal alone.
        EXPECT_EQ(error.GetCode(), EngineError::errCantLogin);
    }

    // Returns the statement without running it, so a test can choose the session. Dates are
    // written as #seconds# and UUIDs in braces. The text goes between the quotes as it is, so it
    // must hold no apostrophe.
    std::string AddTestEntry(std::int64_t date, const std::string& text)
    {
        return "INSERT [Date],ApplicationID,AlertLevel,SystemID,Data INTO [sys_Journal] VALUES (#" +
               std::to_string(date) + "#,{" + kTestApplicationId + "},5,NULL,'" + text + "')";
    }

    int m_janeId = 0;
};

// Each event in turn, on a journal emptied before it: the entries it leaves.
TEST_F(EngineJournalTest, EachEventLeavesItsEntries)
{
    const CUUID server(EngineJournal::kServerApplicationId);
    // "session N, '<program>' from '<address>'"
    const std::string session = R"(session \d+, 'jane's console' from '[^']*')";
    // For the shutdown row, where the Administrator logs in again on the fixture's own session.
    const std::string adminSession = R"(session \d+, 'journal test' from '[^']*')";
    // The pattern is a regular expression because session numbers and addresses differ from run to
    // run. Literal brackets and full stops in it are therefore escaped.
    struct SExpected
    {
        std::int64_t level;
        std::string pattern;
    };
    struct SCase
    {
        const char* name;
        std::function<void()> event;
        std::vector<SExpected> expected;
    };
    // Set by the login row and used by the logout row, so these two must stay in this order.
    SessionId jane = 0;
    // The unknown name "nobody\nelse" is expected as 'nobody else': a name from outside must not
    // break an entry into two lines. Refused logins have level 800, while ordinary logins and
    // logouts have level 0.
    const SCase cases[] = {
        {"login", [&] { jane = Jane(); }, {{0, "User 'jane' logged in \\(" + session + "\\)\\."}}},
        {"logout",
         [&] {
             DBERROR error;
             EXPECT_TRUE(Engine().Logout(jane, error)) << TestServerRoot::Describe(error);
             // Closing a session after its logout leaves no second entry. Closed while still
             // logged in, as in a later row, it leaves one saying that the session ended.
             Engine().CloseSession(jane, true);
         },
         {{0, "User 'jane' logged out \\(" + session + "\\)\\."}}},
        {"wrong password",
         [&] { FailedLogin("jane", "not the password"); },
         {{800, "Login of user 'jane' refused: wrong password \\(" + session + "\\)\\."}}},
        {"unknown user",
         [&] { FailedLogin("nobody\nelse", "x"); },
         {{800, "Login of user 'nobody else' refused: unknown user \\(" + session + "\\)\\."}}},
        {"session closed while logged in",
         [&] { Engine().CloseSession(Jane(), true); },
         {{0, "User 'jane' logged in \\(" + session + "\\)\\."},
          {0, "The session of user 'jane' ended \\(" + session + "\\)\\."}}},
        {"session ended by an administrator",
         [&] {
             jane = Jane();
             // Drops the entry of the login just made, so that the forced end is the only one left
             // to count.
             ClearJournal();
             DBERROR error;
             EXPECT_TRUE(Engine().DisconnectSession(m_admin, jane, error)) << TestServerRoot::Describe(error);
         },
         {{800, "The session of user 'jane' was ended by 'Administrator' \\(" + session + "\\)\\."}}},
        {"no new sessions allowed",
         [&] {
             DBERROR error;
             // The Administrator's session already fills a limit of 1. The new session still
             // opens, and it is the login on it that is refused.
             ASSERT_TRUE(Engine().SetSessionLimit(m_admin, 1, error)) << TestServerRoot::Describe(error);
             FailedLogin("jane", kEngineJournalUserPassword);
             // Lifts the limit again, because the shutdown row needs a new login to succeed.
             ASSERT_TRUE(Engine().SetSessionLimit(m_admin, SessionLimits::kSystemDefault, error))
                 << TestServerRoot::Describe(error);
         },
         {{800, "Login of user 'jane' refused: no new sessions allowed \\(" + session + "\\)\\."}}},
        {"inactive user",
         [&] {
             DBERROR error;
             EXPECT_TRUE(
                 Engine().UpdateUser(m_admin, UserRecord{m_janeId, "jane", "Jane", 0, 2, {}, false}, nullptr, error))
                 << TestServerRoot::Describe(error);
             FailedLogin("jane", kEngineJournalUserPassword);
         },
         {{800, "Login of user 'jane' refused: the user is not active \\(" + session + "\\)\\."}}},
        {"failed integrity check",
         [&] {
             // The fault is written straight into the database, next to the running engine.
             kez::test::ServerDatabase store;
             StoreError storeError;
             ASSERT_TRUE(store.Open(ServerFolder(), storeError)) << storeError.message;
             auto transaction = store.Begin(ETransactionKind::write, storeError);
             ASSERT_TRUE(transaction);
             // Adding to the count makes it differ from the real number of links whatever that
             // number is. One row is changed, hence the one fault expected below.
             ASSERT_TRUE(EngineSql(store.GetDialect())
                             .Run(*transaction, "UPDATE engine_objects SET link_count = link_count + 3 WHERE uuid = ?1",
                                  {StoreValue::Uuid(m_data)}, storeError))
                 << storeError.message;
             ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
             std::vector<std::string> faults;
             DBERROR error;
             // Finding faults is no failure of the call: it returns true and lists them in the
             // vector. The journal gets one entry with their number and the first of them.
             EXPECT_TRUE(Engine().CheckIntegrity(m_admin, faults, error)) << TestServerRoot::Describe(error);
             EXPECT_EQ(faults.size(), 1u);
         },
         {{900, "The integrity check found 1 fault; the first: link or reference counts that differ from the rows: " +
                    m_data.ToString() + "\\."}}},
        {"shutdown",
         [&] {
             DBERROR error;
             EXPECT_TRUE(Engine().Shutdown(m_admin, error)) << TestServerRoot::Describe(error);
             // Lets go of the engine that was shut down before connecting anew. The shutdown entry
             // is then read through the new connection, which shows that it was stored, and the
             // new login adds the second entry.
             m_engine.reset();
             ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator());
         },
         {{800, R"(The server was shut down by user 'Administrator' \(session \d+\)\.)"},
          {0, "User 'Administrator' logged in \\(" + adminSession + "\\)\\."}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries of the previous row, and of the fixture's own login, would spoil the count.
        ClearJournal();
        // An ASSERT inside an event leaves just its lambda. This macro carries the failure over to
        // the test.
        ASSERT_NO_FATAL_FAILURE(c.event());
        const std::vector<SEntry> entries = Entries();
        // The exact number shows that an event leaves nothing beyond the expected entries. The
        // order among them is left open.
        ASSERT_EQ(entries.size(), c.expected.size()) << Show(entries);
        for (const SExpected& expected : c.expected) {
            const std::regex pattern(expected.pattern);
            const bool found = std::any_of(entries.begin(), entries.end(), [&](const SEntry& entry) {
                // The entry must come from the engine itself and carry no SystemID. regex_match
                // needs the whole text to fit, so additions at either end fail too.
                return entry.level == expected.level && entry.applicationId == server && entry.systemId.IsNull() &&
                       std::regex_match(entry.text, pattern);
            });
            EXPECT_TRUE(found) << expected.level << " " << expected.pattern << " among" << Show(entries);
        }
    }
}

TEST(EngineJournalTexts, QuoteKeepsOutsideTextToOneShortLine)
{
    struct SCase
    {
        std::string text;
        std::string quoted;
    };
    // The longest text that is quoted in full. One character more and the rest gives way to three
    // dots.
    const std::string sixtyFour(64, 'a');
    // A newline, a tab and the control character 0x7f each become one space. The last row holds 63
    // letters and two accented ones, 65 characters in 67 bytes. Cut to 64 characters it keeps the
    // first accented letter with both its bytes, so 65 bytes stand before the dots.
    const SCase cases[] = {
        {"jane", "'jane'"},
        {"", "''"},
        {"two\nlines\tand\x7f", "'two lines and '"},
        {sixtyFour, "'" + sixtyFour + "'"},
        {sixtyFour + "b", "'" + sixtyFour + "...'"},
        // Characters, not bytes, are counted; none is cut in two.
        {std::string(63, 'a') + "\xc3\xa9\xc3\xa9", "'" + std::string(63, 'a') + "\xc3\xa9...'"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EngineJournal::Quote(c.text), c.quoted);
    }
}

// Who may write the journal and the alerts through RQL: everybody adds and changes journal
// entries, only administrators delete them or write alerts at all.
TEST_F(EngineJournalTest, OnlyAdministratorsDeleteEntriesAndWriteAlerts)
{
    const SessionId jane = Jane();
    // Level 7 marks the tests' alert: the UPDATE and DELETE statements below find it by that
    // level.
    const std::string alertInsert = std::string("INSERT [Level],ApplicationID,Subject,Description INTO [sys_Alert] "
                                                "VALUES (7,{") +
                                    kTestApplicationId + "},'Disk','Disk almost full')";
    struct SCase
    {
        const char* name;
        std::string statement;
        // Says what jane is to get: errAccessDenied where true, success where false. The
        // Administrator must succeed in each row.
        bool byAdministratorOnly;
    };
    const SCase cases[] = {
        {"add an entry", AddTestEntry(Now(), "added"), false},
        {"change an entry", "UPDATE [sys_Journal] SET AlertLevel = 6 WHERE Data = 'added'", false},
        {"delete an entry", "DELETE FROM [sys_Journal] WHERE Data = 'added'", true},
        {"add an alert", alertInsert, true},
        {"change an alert", "UPDATE [sys_Alert] SET Subject = 'Disks' WHERE Level = 7", true},
        {"delete an alert", "DELETE FROM [sys_Alert] WHERE Level = 7", true},
    };
    // The rows each statement meets, written by the administrator.
    const auto prepare = [&] {
        // Clears what the previous statement left, including a second "added" entry from the row
        // that inserts one, so that exactly one entry and one alert are there afterwards.
        Remove("DELETE FROM [sys_Journal] WHERE Data = 'added'");
        Remove("DELETE FROM [sys_Alert] WHERE Level = 7");
        Rql(m_admin, AddTestEntry(Now(), "added"));
        Rql(m_admin, alertInsert);
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        EXPECT_EQ(RqlCode(jane, c.statement), c.byAdministratorOnly ? EngineError::errAccessDenied : 0);
        // Prepared again so that the Administrator's statement starts from the same rows as
        // jane's. A DELETE that met no row would fail and look like a refusal.
        prepare();
        EXPECT_EQ(RqlCode(m_admin, c.statement), 0);
    }
    // A refused delete leaves the entry.
    prepare();
    // Without a WHERE clause this would empty the journal, so an entry that is still there shows
    // that nothing was deleted.
    ASSERT_EQ(RqlCode(jane, "DELETE FROM [sys_Journal]"), EngineError::errAccessDenied);
    const std::vector<SEntry> entries = Entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const SEntry& e) { return e.text == "added"; }));
    EXPECT_EQ(Rql(m_admin, "SELECT [sys_Alert].[Subject] FROM [sys_Alert] WHERE Level = 7").rows.size(), 1u);
}

TEST(JournalBackupCommand, ReadsTheTaskCommand)
{
    // The data starts inside the opening ApplicationData tag, so each caller can add attributes
    // and must close the tag itself. That is why even a command without fields passes ">".
    const auto command = [](const std::string& func, const std::string& version, const std::string& data) {
        return "<?xml version=\"1.0\"?><NKEZXML version=\"1\"><KEZApplication main=\"KezDbTerminal\" func=\"" + func +
               "\" version=\"" + version + "\"><ApplicationData info=\"1\" " + data +
               "</ApplicationData></KEZApplication></NKEZXML>";
    };
    struct SCase
    {
        const char* name;
        std::string text;
        bool read;
        JournalBackup::SCommand expected;
    };
    const CUUID application(kTestApplicationId);
    // 0x6553F100 is 1700000000 in hex, so the second row gives the same moment in both notations.
    // Without a FileMode element the mode is 1, and missing dates are 0. The text that is too long
    // is the valid default command followed by 70000 spaces, so its length alone is the reason to
    // refuse it.
    const SCase cases[] = {
        {"the default", JournalBackup::DefaultCommand(), true, {false, false, -86400, 0, CUUID(), 2, "journal.xml"}},
        {"every field",
         command("razJournalBackup", "1",
                 "sendmail=\"1\" deletefromserver=\"1\"><StartDate>1700000000</StartDate><EndDate>0x6553F100"
                 "</EndDate><FileName>C:\\backups\\j.xml</FileName><FileMode>1</FileMode><ApplicationID>" +
                     application.ToString() + "</ApplicationID>"),
         true,
         {true, true, 1700000000, 0x6553F100, application, 1, "C:\\backups\\j.xml"}},
        {"no file mode",
         command("razJournalBackup", "1", "><FileName>a.xml</FileName>"),
         true,
         {false, false, 0, 0, CUUID(), 1, "a.xml"}},
        {"another function", command("razStartShutdown", "1", ">"), false, {}},
        {"another version", command("razJournalBackup", "2", ">"), false, {}},
        {"no XML", "journal.xml", false, {}},
        {"empty", "", false, {}},
        {"too long", JournalBackup::DefaultCommand() + std::string(70000, ' '), false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        JournalBackup::SCommand read;
        // The fields below are compared after a refusal as well. The expected command is then a
        // default one, so a refused text must leave no half-read values behind.
        ASSERT_EQ(JournalBackup::ReadCommand(c.text, read), c.read);
        EXPECT_EQ(read.sendMail, c.expected.sendMail);
        EXPECT_EQ(read.deleteFromServer, c.expected.deleteFromServer);
        EXPECT_EQ(read.startDate, c.expected.startDate);
        EXPECT_EQ(read.endDate, c.expected.endDate);
        EXPECT_EQ(read.applicationId, c.expected.applicationId);
        EXPECT_EQ(read.fileMode, c.expected.fileMode);
        EXPECT_EQ(read.fileName, c.expected.fileName);
    }
}

TEST(JournalBackupFile, HasTheBackupFilesLayout)
{
    // The folder need not exist, since FileText just returns the text. The ampersand in the name
    // must come out as &amp;.
    JournalBackup::SServer server{"/nowhere", "Studio & Co", "LOCALHOST"};
    EngineJournal::SEntry entry;
    entry.date = 1700000000;
    entry.applicationId = CUUID(EngineJournal::kServerApplicationId);
    entry.level = 800;
    entry.data = "a <b> & c";
    // The first ApplicationData block describes the backup itself, with the number of entries as
    // Amount; the second holds the one entry. The entry's SystemID was never set, so the text of a
    // default CUUID is expected.
    const std::string expected = "<?xml version=\"1.0\"?>\n"
                                 "<!-- Kez QZ Manager journal backup -->\n"
                                 "<NKEZXML version=\"1\">\n"
                                 "\t<KEZApplication main=\"KezDb\" func=\"KezDbJournalBackup\" version=\"1\">\n"
                                 "\t\t<ApplicationData info=\"1\" version=\"1\">\n"
                                 "\t\t\t<Date>1700000100</Date>\n"
                                 "\t\t\t<Server>Studio &amp; Co</Server>\n"
                                 "\t\t\t<NamingService>LOCALHOST</NamingService>\n"
                                 "\t\t\t<Amount>1</Amount>\n"
                                 "\t\t</ApplicationData>\n"
                                 "\t\t<ApplicationData info=\"2\" version=\"1\">\n"
                                 "\t\t\t<Date>1700000000</Date>\n"
                                 "\t\t\t<ApplicationID>6B9908E9-BE7B-46C8-99ECC3A6748CB2D4</ApplicationID>\n"
                                 "\t\t\t<SystemID>" +
                                 CUUID().ToString() +
                                 "</SystemID>\n"
                                 "\t\t\t<AlertLevel>800</AlertLevel>\n"
                                 "\t\t\t<Data>a &lt;b&gt; &amp; c</Data>\n"
                                 "\t\t</ApplicationData>\n"
                                 "\t</KEZApplication>\n"
                                 "</NKEZXML>\n";
    // The last argument is the time of the backup and goes into the first block. The entry keeps
    // its own date, 100 seconds earlier.
    EXPECT_EQ(JournalBackup::FileText(server, {entry}, 1700000100), expected);
}

// Lets the server's own scheduler run the backup: a run is started by changing the task's row, and
// its result is read from the journal.
class JournalBackupTaskTest : public EngineJournalTest
{
protected:
    std::filesystem::path Folder() const { return ServerFolder() / JournalBackup::kFolderName; }

    // Runs the backup task once with command, a moment from now; the result entry it journaled.
    SEntry RunBackup(const std::string& command)
    {
        const std::string task = EngineSchema::kJournalBackupTaskId;
        // The result of a run carries the task's id as its SystemID. Older results are removed
        // first, or the loop below would take one of them for the new run.
        Remove("DELETE FROM [sys_Journal] WHERE SystemID = {" + task + "}");
        // Each run is due at a time of its own.
        m_lastRun = std::max(m_lastRun + 1, Now() + 1);
        // Time and command change in one statement, so the scheduler can't find the new time with
        // the old command. The command stands between single quotes and must hold no apostrophe.
        Rql(m_admin, "UPDATE [sys_Scheduler_Task] SET StartDateTime = #" + std::to_string(m_lastRun) +
                         "#, Command = '" + command + "' WHERE TaskID = {" + task + "}");
        // The steady clock doesn't jump when the system time is set, so the wait lasts 20 seconds
        // at most plus the last query and pause.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const SEntry& entry : Entries()) {
                if (entry.systemId == CUUID(task.c_str()))
                    return entry;
            }
            std::this_thread::sleep_for(100ms);
        }
        // ASSERT is not possible in a function that returns a value. The empty entry handed back
        // makes the caller's checks fail as well.
        ADD_FAILURE() << "the backup task did not run";
        return {};
    }

    // A file that can't be opened gives an empty text, so the searches for expected elements then
    // fail with an empty message.
    static std::string Read(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The test application is the default, which keeps the engine's own login entries out of the
    // backup and lets the tests expect an exact number. Dates and mail setting stay at their
    // defaults.
    static std::string Command(const std::string& fileName, int fileMode, bool deleteFromServer,
                               const CUUID& application = CUUID(kTestApplicationId))
    {
        JournalBackup::SCommand command;
        command.fileName = fileName;
        command.fileMode = fileMode;
        command.deleteFromServer = deleteFromServer;
        command.applicationId = application;
        return JournalBackup::WriteCommand(command);
    }

    // Start time of the latest run, kept so that the next one is later.
    std::int64_t m_lastRun = 0;
};

TEST_F(JournalBackupTaskTest, EveryServerHasTheTaskOfItsOwnApplication)
{
    const RqlResult task = Rql(m_admin, std::string("SELECT [sys_Scheduler_Task].[ApplicationID], "
                                                    "[sys_Scheduler_Task].[Command] FROM [sys_Scheduler_Task] WHERE "
                                                    "TaskID = {") +
                                            EngineSchema::kJournalBackupTaskId + "}");
    // Checked before rows[0] is used below. One row also means that the task isn't entered twice.
    ASSERT_EQ(task.rows.size(), 1u);
    EXPECT_EQ(task.rows[0].values[0].AsUuid(), CUUID(EngineJournal::kServerApplicationId));
    EXPECT_EQ(task.rows[0].values[1].AsText(), JournalBackup::DefaultCommand());
}

TEST_F(JournalBackupTaskTest, WritesTheFileIntoAPrivateFolderAndJournalsTheResult)
{
    // Read once, so that the entries keep fixed distances from one another. Both test entries lie
    // in the past, well before the run.
    const std::int64_t now = Now();
    Rql(m_admin, AddTestEntry(now - 3600, "first"));
    Rql(m_admin, AddTestEntry(now - 60, "second"));
    // Another application's entry stays out.
    Rql(m_admin, "INSERT [Date],ApplicationID,AlertLevel,Data INTO [sys_Journal] VALUES (#" + std::to_string(now) +
                     "#,{" + EngineJournal::kDeployApplicationId + "},0,'other')");

    // Only the name's last component counts.
    SEntry result = RunBackup(Command("../../escape/backup.xml", 1, false));
    // A successful run is journaled with level 0 and under the engine's own application id; a
    // failed one has level 900.
    EXPECT_EQ(result.level, 0);
    EXPECT_EQ(result.applicationId, CUUID(EngineJournal::kServerApplicationId));
    EXPECT_EQ(result.text, "Journal backup: 2 entries written to \"JournalBackup/backup.xml\".");
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat info
    {
    };
    // lstat doesn't follow links, so a link to a folder would not pass as a folder in the next
    // check.
    ASSERT_EQ(::lstat(Folder().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask keeps the permission bits along with set-user-ID, set-group-ID and sticky. 0700
    // then means full access for the owner and none for group and others.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(ServerFolder().parent_path().parent_path() / "escape"));
    const std::string file = Read(Folder() / "backup.xml");
    EXPECT_NE(file.find("<Data>first</Data>"), std::string::npos) << file;
    EXPECT_NE(file.find("<Data>second</Data>"), std::string::npos) << file;
    // The entry of the other application is the one source of this word, so its absence shows that
    // the filter by application works.
    EXPECT_EQ(file.find("other"), std::string::npos) << file;
    EXPECT_NE(file.find("<Amount>2</Amount>"), std::string::npos) << file;

    // A folder opened up meanwhile is made private again; the entries go once written.
    std::filesystem::permissions(Folder(), std::filesystem::perms::all);
    // With mode 1 the name is used as it is, so this run meets the file that the first one wrote
    // and still reports both entries under the same name.
    result = RunBackup(Command("backup.xml", 1, true));
    EXPECT_EQ(result.text, "Journal backup: 2 entries written to \"JournalBackup/backup.xml\". 2 entries deleted "
                           "from the server.");
    ASSERT_EQ(::lstat(Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // Looks at the two backed-up entries alone. Others remain, such as the result of this run.
    for (const SEntry& entry : Entries())
        EXPECT_TRUE(entry.text != "first" && entry.text != "second") << entry.text;

    // A new file per run, named by the local time.
    result = RunBackup(Command("journal.xml", 2, false, CUUID()));
    // Mode 2 puts date and time before the extension, as in journal20240131-235959.xml, with an
    // optional number after them. The run covers a null application id, so the number of entries
    // isn't fixed and the pattern takes any.
    EXPECT_TRUE(std::regex_match(
        result.text,
        std::regex(R"(Journal backup: \d+ entries written to "JournalBackup/journal\d{8}-\d{6}(-\d+)?\.xml"\.)")))
        << result.text;
}

TEST_F(JournalBackupTaskTest, ARunThatCannotWriteJournalsWhy)
{
    const std::filesystem::path elsewhere = ServerFolder().parent_path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    // No run has taken place yet, so the name is still free for the link. Creating it would throw
    // if the folder were already there.
    std::filesystem::create_directory_symlink(elsewhere, Folder());
    struct SCase
    {
        const char* name;
        std::string command;
        std::string text;
    };
    // The link is in place for each row, yet the first three report the command: the command is
    // checked before the folder. ".." has a last component, but not one that names a file.
    const SCase cases[] = {
        {"a command that is none", "nonsense",
         "Journal backup failed: the task's command is no journal backup command."},
        {"no file name", Command("..", 1, false), "Journal backup failed: the task's command names no file."},
        {"an unknown file mode", Command("j.xml", 3, false),
         "Journal backup failed: the task's command has the unknown file mode 3."},
        {"a link in the folder's place", Command("j.xml", 1, true),
         "Journal backup failed: the folder \"JournalBackup\" is not usable: there is something else than a folder "
         "in its place."},
    };
    // Belongs to the application that the commands select, so a run that went on in spite of its
    // failure would delete it.
    Rql(m_admin, AddTestEntry(Now() - 10, "kept"));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SEntry result = RunBackup(c.command);
        EXPECT_EQ(result.level, 900);
        EXPECT_EQ(result.text, c.text);
    }
    // Nothing was written through the link into the folder it points to.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    // The last command asks for deletion from the server. The entry is still there, so a run that
    // could not write its file deletes nothing.
    const std::vector<SEntry> entries = Entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const SEntry& e) { return e.text == "kept"; }));
}

// A server an earlier engine made holds the backup task without application and command, which
// no runner ran; opening it makes that row the runnable task, keeps a row changed since and
// adds a missing one.
TEST(JournalBackupTaskUpgrade, OpeningAServerMakesTheTaskRunnable)
{
    TestServerRoot root("upgrade");
    const std::string task = EngineSchema::kJournalBackupTaskId;
    const CUUID server(EngineJournal::kServerApplicationId);
    struct SCase
    {
        const char* name;
        // Each statement uses both parameters, because all are run with the same two values. In
        // the DELETE the test of ?2 has no other effect: the null UUID is a value and not SQL
        // NULL.
        const char* statement; // the change behind the engine's back; ?1 the task, ?2 a null UUID
        CUUID application;
        std::string command;
    };
    // The first two rows both lack an application and differ in the command. An empty command is
    // filled in together with the application, while 'mine' marks a row that someone changed, so
    // both its columns stay as they are.
    const SCase cases[] = {
        {"a row of an earlier engine",
         "UPDATE \"sys_Scheduler_Task\" SET \"ApplicationID\" = ?2, \"Command\" = '' WHERE \"TaskID\" = ?1", server,
         JournalBackup::DefaultCommand()},
        {"a row changed since",
         "UPDATE \"sys_Scheduler_Task\" SET \"ApplicationID\" = ?2, \"Command\" = 'mine' WHERE \"TaskID\" = ?1",
         CUUID(), "mine"},
        {"no row", "DELETE FROM \"sys_Scheduler_Task\" WHERE \"TaskID\" = ?1 AND ?2 IS NOT NULL", server,
         JournalBackup::DefaultCommand()},
    };
    int index = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A server of its own for each row, Older1 to Older3, so that no row sees a task repaired
        // for another.
        const std::string name = "Older" + std::to_string(++index);
        std::string failure;
        ASSERT_TRUE(TestServerRoot::CreateServer(name, failure)) << failure;
        {
            // The block ends the transaction and closes the database before the engine opens the
            // same server.
            kez::test::ServerDatabase store;
            StoreError storeError;
            ASSERT_TRUE(store.Open(root.ServerFolder(name), storeError)) << storeError.message;
            auto transaction = store.Begin(ETransactionKind::write, storeError);
            ASSERT_TRUE(transaction);
            std::int64_t changed = 0;
            ASSERT_TRUE(EngineSql(store.GetDialect())
                            .Run(*transaction, c.statement,
                                 {StoreValue::Uuid(CUUID(task.c_str())), StoreValue::Uuid(CUUID())}, storeError,
                                 &changed))
                << storeError.message;
            // The statement must have met the task's row. Otherwise a row could pass without
            // having tested anything.
            EXPECT_EQ(changed, 1);
            ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
        }
        std::shared_ptr<IServerEngine> engine;
        DBERROR error;
        // Connecting opens the server, and this is where the task's row is put right. The change
        // above therefore has to be committed by now.
        ASSERT_TRUE(kez::rpc::EngineConnector::Connect("LOCALHOST", name, TestServerRoot::kPort, engine, error))
            << TestServerRoot::Describe(error);
        SessionId session = 0;
        // This test has no engine fixture behind it, so it opens its session and logs in by
        // itself.
        ASSERT_TRUE(engine->OpenSession({}, session, error)) << TestServerRoot::Describe(error);
        UserRecord user;
        ASSERT_TRUE(engine->Login(session, "Administrator", TestServerRoot::kAdminPassword, user, error))
            << TestServerRoot::Describe(error);
        RqlResult result;
        ASSERT_TRUE(engine->ExecuteRql(session,
                                       "SELECT [sys_Scheduler_Task].[ApplicationID], [sys_Scheduler_Task].[Command] "
                                       "FROM [sys_Scheduler_Task] WHERE TaskID = {" +
                                           task + "}",
                                       result, error))
            << TestServerRoot::Describe(error);
        // One row in each case: a missing task is added once, and an existing one is changed in
        // place and not doubled.
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(result.rows[0].values[0].AsUuid(), c.application);
        EXPECT_EQ(result.rows[0].values[1].AsText(), c.command);
    }
}

} // namespace
