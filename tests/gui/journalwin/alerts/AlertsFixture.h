/*
 * Builds the state the window tests start from and gives them access to both sides: the engine
 * through RQL and the console through its list. SetUp fills the server, attaches the console,
 * opens the window and returns once the three alerts are listed. A test then changes data with
 * Rql, waits with Until, and reads the outcome. Stored shows what the server holds and Row what
 * the console currently lists; the two can differ until the change has arrived.
 */
#pragma once

// The application with a logged-in embedded server "Studio" holding two applications,
// "Deploy" and "Archive", and three alerts (Deploy 850 and 900, Archive 100); an engine
// session of the Administrator to change alerts behind the console's back; a plain user
// "paul". The console logs in as the Administrator unless a case sets consoleUser to "paul"
// before SetUp. The alerts window is open, active and shows the server.

#include "base/abstractdata/RowSysAlert.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/RqlResult.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/journalwin/alerts/AlertsFrame.h"
#include "gui/journalwin/alerts/AlertsToolBar.h"
#include "gui/journalwin/alerts/AlertsView.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/StatusBar.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kez::alerts::test {

// The UUIDs are fixed and already in braces, because they are pasted into RQL statements as they
// stand.
inline constexpr const char* kDeployApp = "{7C3E2A19-5B4D-4F61-9E2A8B7C6D5E4F30}";
inline constexpr const char* kArchiveApp = "{5A1C0F22-7D3B-4E55-8A61C2D9E0B7F413}";

// An alert as the server stores it; null columns are empty optionals.
struct SStoredAlert
{
    std::string subject;
    std::string description;
    std::optional<long> minutes;
    std::optional<std::string> mail;
    // Compares all four members, so a null column and an empty text are different alerts.
    bool operator==(const SStoredAlert&) const = default;
};

// GoogleTest prints alerts with this when a comparison fails; NULL marks an empty optional.
inline std::ostream& operator<<(std::ostream& out, const SStoredAlert& alert)
{
    out << "{" << alert.subject << " | " << alert.description << " | "
        << (alert.minutes ? std::to_string(*alert.minutes) : "NULL") << " | " << (alert.mail ? *alert.mail : "NULL")
        << "}";
    return out;
}

class AlertsFixture : public kez::test::StudioServerTest
{
protected:
    AlertsFixture() : StudioServerTest("alerts test") {}

    void SetUp() override
    {
        // A fatal failure inside a helper ends that helper alone. The macro makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AddPaul());
        Rql(std::string("INSERT [ApplicationID],Name INTO [sys_Application] VALUES (") + kDeployApp + ",'Deploy')");
        Rql(std::string("INSERT [ApplicationID],Name INTO [sys_Application] VALUES (") + kArchiveApp + ",'Archive')");
        // The alerts name their application, so the applications are inserted first. The returned
        // UUIDs are how the tests address the alerts later.
        deployFailed = AddAlert(kDeployApp, 850, "Deploy failed", "A deploy task failed", "30", "'ops@kez.invalid'");
        deployLate = AddAlert(kDeployApp, 900, "Deploy late", "A deploy task is late", "NULL", "NULL");
        archiveFull = AddAlert(kArchiveApp, 100, "Archive full", "An archive is full", "60",
                               "'ops@kez.invalid store@kez.invalid'");

        ASSERT_NO_FATAL_FAILURE(AttachConsole());

        CAlertsFrame::Display(nullptr);
        window = CAlertsFrame::FindOpen();
        ASSERT_NE(window, nullptr);
        // The tool bar takes on its server while the event loop runs, so the view is not used
        // before that has happened.
        ASSERT_TRUE(
            kez::ui::test::RunLoopUntil([&] { return window->GetAlertsToolBar()->GetCurrentServer() == serverId; }));
        window->OnMainFrameActivated();
        view = window->GetViewTyped();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(Until([&] { return List().GetRowCount() == 3; }));
    }

    void TearDown() override
    {
        // Asks for the open window instead of using `window`, because a test may have destroyed
        // that one or opened another.
        if (CAlertsFrame* open = CAlertsFrame::FindOpen())
            open->DestroyWindow();
        StudioServerTest::TearDown();
    }

    kez::engine::RqlResult Rql(const std::string& statement)
    {
        kez::engine::RqlResult result;
        CVDBConstants::DBERROR error;
        // EXPECT is used since ASSERT cannot stand in a function that returns a value. After a
        // failed statement the test is marked and goes on with whatever `result` holds.
        EXPECT_TRUE(engine->ExecuteRql(admin, statement, result, error)) << error.GetText() << " " << statement;
        return result;
    }

    // Subject and description are put in quotes here without escaping, so they must not contain an
    // apostrophe. Minutes and mail are inserted as RQL literals: pass NULL as it is, and a text
    // with its quotes.
    CUUID AddAlert(const char* application, int level, const std::string& subject, const std::string& description,
                   const std::string& minutes, const std::string& mail)
    {
        const kez::engine::RqlResult result =
            Rql(std::string("INSERT [ApplicationID],Level,Subject,Description,CollectForMinutes,EmailAccount INTO "
                            "[sys_Alert] VALUES (") +
                application + "," + std::to_string(level) + ",'" + subject + "','" + description + "'," + minutes +
                "," + mail + ")");
        // The changed row of an insert is the new alert, which gives its UUID; a default CUUID
        // comes back when nothing was inserted.
        return result.changedRows.empty() ? CUUID() : result.changedRows.front();
    }

    SStoredAlert Stored(const CUUID& row)
    {
        const kez::engine::RqlResult result =
            Rql("SELECT [Subject],[Description],[CollectForMinutes],[EmailAccount] FROM [sys_Alert]");
        // The query reads all alerts and the wanted one is picked by its row UUID here.
        for (std::size_t i = 0; i < result.rows.size(); ++i) {
            if (result.FieldRowUuid(i, 0) != row)
                continue;
            const auto& values = result.rows[i].values;
            // The indexes follow the SELECT: 0 subject, 1 description, 2 minutes, 3 mail. The last
            // two may be null and are filled in below.
            SStoredAlert alert{values[0].AsText(), values[1].AsText(), std::nullopt, std::nullopt};
            if (!values[2].IsNull())
                alert.minutes = static_cast<long>(values[2].AsInt64());
            if (!values[3].IsNull())
                alert.mail = values[3].AsText();
            return alert;
        }
        // A missing alert is a test failure, so this is not the way to check that an alert is
        // gone.
        ADD_FAILURE() << "no alert " << row.ToString();
        return {};
    }

    CVListCtrl& List() { return *view->GetListCtrl(); }

    std::vector<std::wstring> Subjects()
    {
        std::vector<std::wstring> subjects;
        for (std::size_t i = 0; i < List().GetRowCount(); ++i)
            subjects.push_back(dynamic_cast<CRowSysAlert*>(List().GetRowAt(i))->GetSubject());
        return subjects;
    }

    // Position in the list as currently sorted and filtered, or -1 when the alert is not listed.
    int IndexOf(const CUUID& row)
    {
        for (std::size_t i = 0; i < List().GetRowCount(); ++i) {
            if (dynamic_cast<CRowSysAlert*>(List().GetRowAt(i))->GetRowUUID() == row)
                return static_cast<int>(i);
        }
        return -1;
    }

    void Select(std::initializer_list<CUUID> rows)
    {
        // Index -1 addresses all items, which clears the old selection; Select({}) therefore
        // selects nothing. For the same reason the rows passed in must be listed, as IndexOf
        // yields -1 for others.
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const CUUID& row : rows)
            List().SetItemState(IndexOf(row), LVIS_SELECTED, LVIS_SELECTED);
    }

    // Gives nullptr while the alert is not listed, which conditions passed to Until rely on. Fetch
    // the row again after a change instead of keeping the pointer, since the list can drop it.
    CRowSysAlert* Row(const CUUID& row)
    {
        const int index = IndexOf(row);
        return index < 0 ? nullptr : dynamic_cast<CRowSysAlert*>(List().GetRowAt(static_cast<std::uint64_t>(index)));
    }

    std::wstring StatusText() { return window->GetAlertsStatusBar()->GetPaneText(0); }
    std::wstring ServerName() { return *CKezDbServers::Instance()->GetServerName(serverId); }

    // Runs the event loop and the application's idle passes, which hand the server's
    // notifications on, until the condition holds.
    bool Until(const std::function<bool()>& condition)
    {
        return kez::ui::test::RunLoopUntil([&] {
            // OnIdle returns true as long as it has more to do, so each check first works off the
            // pending idle passes; the loop needs no body.
            for (LONG pass = 0; app->OnIdle(pass); ++pass) {
            }
            return condition();
        });
    }

    CAlertsFrame* window = nullptr;
    CAlertsView* view = nullptr;
    CUUID deployFailed;
    CUUID deployLate;
    CUUID archiveFull;
};

} // namespace kez::alerts::test
