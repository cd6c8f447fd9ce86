/*
 * Takes the journal backup task's settings through their whole course against an embedded server:
 * reading the row, asking for new times, and storing them with RQL SET statements. Several tests
 * replace the dialog by a scripted answer, call Run and compare a fresh read with the row read
 * before; one opens the real dialog and clicks it from a timer. Two logins share the server, so a
 * write over one connection can be checked over the other and a refusal can be provoked. Problems
 * must surface as message boxes, which the tests count.
 */
#include "gui/journalwin/backup/JournalBackupTaskSettings.h"

#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/journalwin/backup/JournalBackupTaskConfigureDlg.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/TestServerRoot.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using Settings = CJournalBackupTaskSettings;

// The settings with the dialog replaced: it answers `answer` after setting the times.
class ScriptedSettings : public Settings
{
public:
    // The times are separate from the answer because RunDialog hands them over even for IDCANCEL.
    // That lets a test show that Run drops the changed times of a cancelled dialog.
    ScriptedSettings(CKezDbServer* server, INT_PTR answer, SJournalBackupTaskTimes times)
        : Settings(server, nullptr), m_answer(answer), m_times(times)
    {
    }
    int dialogs = 0;
    SJournalBackupTaskTimes offered;

protected:
    // Run calls this in place of the real dialog. `offered` has to be copied before `times` is
    // overwritten, since input and result travel through the same reference.
    INT_PTR RunDialog(SJournalBackupTaskTimes& times) override
    {
        ++dialogs;
        offered = times;
        times = m_times;
        return m_answer;
    }

private:
    INT_PTR m_answer;
    SJournalBackupTaskTimes m_times;
};

// A new embedded server "Studio" with a plain user "paul"; the console's connection is the
// Administrator's, a second one paul's.
class JournalBackupTaskSettingsTest : public kez::test::StudioServerTest
{
protected:
    JournalBackupTaskSettingsTest() : StudioServerTest("journal backup test") {}

    // The order matters: paul has to exist on the running server before Connect can log him in. A
    // fatal failure in a helper only returns from that helper, so the calls are wrapped to stop
    // SetUp as well.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AddPaul());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        paul = Connect("paul", kPaulPassword);
        ASSERT_TRUE(paul);
    }

    void TearDown() override
    {
        // The streamed text is evaluated only when the expectation fails, so the last report is
        // not asked for while there is none.
        EXPECT_EQ(Reports().GetReportCount(), 0u) << kez::utils::WideToUtf8(Reports().GetLastReport().report.message);
        paul.reset();
        StudioServerTest::TearDown();
    }

    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }

    // Opens the server first and logs in second. Problems are reported with ADD_FAILURE and a null
    // result, because the fatal ASSERT macros need a function returning void; SetUp turns the null
    // into a fatal failure.
    static std::unique_ptr<CKezDbServer> Connect(const char* user, const char* password)
    {
        auto server = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        if (!server->OpenServerAny(L"Studio", L"localhost", kez::test::kPort)) {
            ADD_FAILURE() << server->GetLastErrorStr();
            return nullptr;
        }
        if (!server->DoLogin(Wide(user), Wide(password))) {
            ADD_FAILURE() << "login of " << user;
            return nullptr;
        }
        return server;
    }

    Settings::SRow Read(const CKezDbServer& server)
    {
        Settings::SRow row;
        CVDBConstants::DBERROR error;
        EXPECT_EQ(Settings::ReadTask(server, row, error), Settings::EReadResult::found) << error.GetText();
        return row;
    }

    std::wstring Name() const { return CKezDbServerBase::GetDisplayName(connection.get()); }

    std::unique_ptr<CKezDbServer> paul;
};

TEST_F(JournalBackupTaskSettingsTest, EveryNewServerHasTheTask)
{
    for (CKezDbServer* server : {connection.get(), paul.get()}) {
        const Settings::SRow row = Read(*server);
        EXPECT_EQ(row.row, CUUID(Settings::kTaskId));
        EXPECT_GT(row.times.start, 0);
        EXPECT_GT(row.times.interval, 0);
        EXPECT_EQ(row.columns.size(), 3u);
    }
}

TEST_F(JournalBackupTaskSettingsTest, StatementsForWhatChanged)
{
    const Settings::SRow row = Read(*connection);
    // A statement addresses one cell by the column's id followed by the row's id. The index into
    // columns picks the field: 0 is the start, 1 the interval, 2 the time of modification.
    const std::string start = "RQL SET {" + row.columns[0].GetUUID().ToString(CUUID::uuidFmt) + "}.{" +
                              row.row.ToString(CUUID::uuidFmt) + "} = ";
    const std::string interval = "RQL SET {" + row.columns[1].GetUUID().ToString(CUUID::uuidFmt) + "}.{" +
                                 row.row.ToString(CUUID::uuidFmt) + "} = ";
    const std::string modified = "RQL SET {" + row.columns[2].GetUUID().ToString(CUUID::uuidFmt) + "}.{" +
                                 row.row.ToString(CUUID::uuidFmt) + "} = ";
    // Passing a fixed time keeps the expected literals predictable. Times stand between # signs,
    // so now + 7200 becomes #1781532000#, while the interval is a bare number of seconds.
    const std::int64_t now = 1781524800;
    const std::string nowLiteral = "#" + std::to_string(now) + "#";
    struct Case
    {
        const char* name;
        SJournalBackupTaskTimes times;
        std::vector<std::string> statements;
    };
    // The lists are compared whole, so the order start, interval, modified is part of the check. A
    // time equal to the row's is left out, but the modification time is written even when neither
    // of the others changed.
    const std::vector<Case> cases = {
        {"nothing", row.times, {modified + nowLiteral}},
        {"interval", {row.times.start, 1209600}, {interval + "1209600", modified + nowLiteral}},
        {"start",
         {now + 7200, row.times.interval},
         {start + "#" + std::to_string(now + 7200) + "#", modified + nowLiteral}},
        {"both",
         {now + 60, 172800},
         {start + "#" + std::to_string(now + 60) + "#", interval + "172800", modified + nowLiteral}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> statements;
        ASSERT_TRUE(Settings::BuildSetStatements(row, c.times, now, statements));
        EXPECT_EQ(statements, c.statements);
    }

    // A row without the server's column descriptions builds nothing.
    Settings::SRow bare = row;
    bare.columns.clear();
    // The left-over entry shows that the output is emptied on failure too, so no statement of an
    // earlier call stays behind.
    std::vector<std::string> statements{"left over"};
    EXPECT_FALSE(Settings::BuildSetStatements(bare, {1, 1}, now, statements));
    EXPECT_TRUE(statements.empty());
}

TEST_F(JournalBackupTaskSettingsTest, OkWritesTheChangesAndReadsBack)
{
    const Settings::SRow before = Read(*connection);
    const SJournalBackupTaskTimes wanted{static_cast<std::int64_t>(std::time(nullptr)) + 3 * 86400, 172800};
    ScriptedSettings settings(connection.get(), IDOK, wanted);
    settings.Run();
    EXPECT_EQ(settings.dialogs, 1);
    EXPECT_EQ(settings.offered, before.times);
    EXPECT_EQ(boxes.Count(), 0u) << kez::utils::WideToUtf8(boxes.Last().text);
    EXPECT_EQ(Read(*connection).times, wanted);
    // Reading over paul's connection shows that the change reached the server and is not just held
    // by the connection that wrote it.
    EXPECT_EQ(Read(*paul).times, wanted);
}

TEST_F(JournalBackupTaskSettingsTest, CancelWritesNothing)
{
    const Settings::SRow before = Read(*connection);
    // The start differs from the stored one by 60 seconds, so a write after the cancel would show
    // in the read below.
    ScriptedSettings settings(connection.get(), IDCANCEL, {before.times.start + 60, 86400 * 14});
    settings.Run();
    EXPECT_EQ(settings.dialogs, 1);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Read(*connection).times, before.times);
}

TEST_F(JournalBackupTaskSettingsTest, APlainUsersWriteIsRefusedWithTheServersReason)
{
    const Settings::SRow before = Read(*paul);
    // Even if the stored interval were already 86400, the modification time would still be
    // written, so at least one statement reaches the server and is refused.
    ScriptedSettings settings(paul.get(), IDOK, {before.times.start, 86400});
    settings.Run();
    EXPECT_EQ(settings.dialogs, 1);
    ASSERT_EQ(boxes.Count(), 1u);
    const std::wstring text = boxes.Last().text;
    const std::wstring heading = L"Sorry,\nnot every change of the journal backup task could be saved on server '" +
                                 CKezDbServerBase::GetDisplayName(paul.get()) + L"'.\n\n";
    // rfind with position 0 can match only at the very start, which makes this a prefix test. The
    // next search begins behind the heading, so the reason cannot be found inside it.
    EXPECT_EQ(text.rfind(heading, 0), 0u) << kez::utils::WideToUtf8(text);
    // The server's own reason follows.
    EXPECT_NE(text.find(L"access denied", heading.size()), std::wstring::npos) << kez::utils::WideToUtf8(text);
    EXPECT_EQ(Read(*connection).times, before.times);
}

TEST_F(JournalBackupTaskSettingsTest, AFailedStatementDoesNotStopTheOthers)
{
    const Settings::SRow before = Read(*connection);
    std::vector<std::string> statements;
    // The unchanged start gives no statement, so this builds two: interval and modification time.
    // With the bad one in front there are three, and the expected 1 is the number that failed. The
    // interval read back at the end shows that execution went on after the failure.
    ASSERT_TRUE(Settings::BuildSetStatements(before, {before.times.start, 1209600}, 1781524800, statements));
    statements.insert(statements.begin(), "RQL SET {00000000-0000-0000-0000000000000001}.{" +
                                              before.row.ToString(CUUID::uuidFmt) + "} = 1");
    CVDBConstants::DBERROR error;
    EXPECT_EQ(Settings::ExecuteStatements(*connection, statements, error), 1u);
    EXPECT_FALSE(CKezDbServerBase::GetErrorString(error, true, false).empty());
    EXPECT_EQ(Read(*connection).times.interval, 1209600);
}

TEST_F(JournalBackupTaskSettingsTest, AFailedReadIsShown)
{
    // Logging out keeps the connection object but makes the read fail, so Run has to stop before
    // the dialog.
    ASSERT_TRUE(paul->Logout());
    ScriptedSettings settings(paul.get(), IDOK, {1, 86400});
    settings.Run();
    EXPECT_EQ(settings.dialogs, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    const std::wstring heading = L"Sorry,\nthe journal backup task could not be read from server '" +
                                 CKezDbServerBase::GetDisplayName(paul.get()) + L"'.\n\n";
    EXPECT_EQ(boxes.Last().text.rfind(heading, 0), 0u) << kez::utils::WideToUtf8(boxes.Last().text);
}

// A failure's reason is the server's text, with its codes only when one of them is not zero.
TEST(JournalBackupTaskMessages, TheCodesFollowOnlyWhenOneIsSet)
{
    using DBERROR = CVDBConstants::DBERROR;
    using Detail = DBERROR::Detail;
    struct Case
    {
        const char* what;
        DBERROR error;
        std::wstring reason;
    };
    // The first argument of DBERROR does not appear in the text. The four detail codes are added
    // as a group once one differs from zero, so (0, 0, 0, -8) gives [0,0,0,-8] with its zeros
    // kept.
    const std::vector<Case> cases = {
        {"zero codes", DBERROR(-32768, Detail(), "access denied"), L"access denied"},
        {"one code set", DBERROR(-32768, Detail(0, 0, 0, -8), "access denied to table [sys_Scheduler_Task]"),
         L"access denied to table [sys_Scheduler_Task] - Error code = [0,0,0,-8]"},
        {"every code set", DBERROR(-32700, Detail(20, 6, -2, 13), "lost"), L"lost - Error code = [20,6,-2,13]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Settings::ReadFailedMessage(L"S@N", c.error),
                  L"Sorry,\nthe journal backup task could not be read from server 'S@N'.\n\n" + c.reason);
        EXPECT_EQ(Settings::WriteFailedMessage(L"S@N", c.error),
                  L"Sorry,\nnot every change of the journal backup task could be saved on server 'S@N'.\n\n" +
                      c.reason);
    }
}

TEST_F(JournalBackupTaskSettingsTest, AMissingTaskIsShownAndNothingIsWritten)
{
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(CUserTablesUtilities::ExecuteWrite(
        *connection, std::string("DELETE FROM [sys_Scheduler_Task] WHERE TaskID = {") + Settings::kTaskId + "}", error))
        << error.GetText();
    Settings::SRow row;
    // `missing` is distinct from a failed read and leads to a message of its own.
    EXPECT_EQ(Settings::ReadTask(*connection, row, error), Settings::EReadResult::missing);

    ScriptedSettings settings(connection.get(), IDOK, {1, 86400});
    settings.Run();
    EXPECT_EQ(settings.dialogs, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, Settings::MissingTaskMessage(Name()));
    EXPECT_NE(boxes.Last().text.find(L"server '" + Name() + L"'."), std::wstring::npos);
}

TEST_F(JournalBackupTaskSettingsTest, ByServerIdRunsTheDialog)
{
    const Settings::SRow before = Read(*connection);
    // Unknown ids do nothing.
    Settings::Display(static_cast<unsigned short>(serverId + 7), nullptr);
    Settings::Display(static_cast<CKezDbServer*>(nullptr), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);

    // The real dialog, its interval set to "all 4 weeks" and confirmed.
    bool seen = false;
    // Display returns only after the modal dialog has closed, so the click must come from a timer
    // that is already running.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = modal ? dynamic_cast<CJournalBackupTaskConfigureDlg*>(
                                   CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(modal)))
                             : nullptr;
        if (!dialog || seen)
            return;
        // Set before the assertions below. A failed one only leaves the lambda, with polling
        // stopped and the dialog still open until the guard closes it.
        seen = true;
        poll.stop();
        auto* combo = dynamic_cast<CComboBox*>(dialog->GetDlgItem(CJournalBackupTaskConfigureDlg::IDC_CO_INTERVAL));
        ASSERT_TRUE(combo && combo->Combo());
        combo->Combo()->setCurrentIndex(4);
        auto* ok = dynamic_cast<CButton*>(dialog->GetDlgItem(IDOK));
        ASSERT_TRUE(ok && ok->Button());
        ok->Button()->click();
    });
    poll.start();
    // If the dialog is still open after 5000 ms, the guard closes it, so Display returns and the
    // test can fail instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(5000);
    Settings::Display(serverId, nullptr);
    EXPECT_TRUE(seen);
    EXPECT_EQ(boxes.Count(), 0u);
    // Four weeks are 4 * 7 * 86400 = 2419200 seconds. The start was not touched in the dialog and
    // must come back as it was.
    EXPECT_EQ(Read(*connection).times, (SJournalBackupTaskTimes{before.times.start, 2419200}));
}

} // namespace
