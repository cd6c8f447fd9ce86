// The journal filter pane against an embedded server: the applications and alerts it loads,
// the alert keys the selection gives, and the selection kept across application changes.

#include "gui/journalwin/filter/JournalFilterHost.h"
#include "gui/journalwin/filter/JournalViewFilter.h"

#include "base/abstractdata/RowSysAlert.h"
#include "base/abstractdata/RowSysApplication.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Filter = CVJournalViewFilter;

// The first digits must differ, because Describe tells the applications apart by that digit alone.
const CUUID kRender("11111111-0000-0000-0000000000000001");
const CUUID kImport("22222222-0000-0000-0000000000000002");
const CUUID kBackup("33333333-0000-0000-0000000000000003");
// A second application named "Render", without alerts.
const CUUID kRenderTwin("44444444-0000-0000-0000000000000004");

// A pane without a view around it: GetHost gives null, so the tests of the loaded data also show
// that the pane loads and filters without a host.
class CNoHostFilter : public Filter
{
protected:
    IVJournalFilterHost* GetHost() override { return nullptr; }
};

// Gives each test a running server with four applications and three alerts, and a pane that has
// already loaded it. The rows are inserted before the pane selects the server, so its first load
// finds them all; later changes reach it only through notifications.
class JournalFilterServerTest : public kez::test::ShellAppTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, since the app and the frame used below belong to it.
        ShellAppTest::SetUp();
        root.emplace("journal-filter");
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Studio", failure)) << failure;
        ASSERT_TRUE(Start());
        connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort));
        ASSERT_TRUE(connection->DoLogin(L"Administrator", L"admin secret"));

        // Backup and the second Render get no alert. The pane lists a pseudo row of level 0 for
        // each of them, which makes five rows with the three real alerts.
        AddApplication(kRender, "Render");
        AddApplication(kImport, "Import");
        AddApplication(kBackup, "Backup");
        AddApplication(kRenderTwin, "Render");
        AddAlert(kRender, 900, "Render failed");
        AddAlert(kRender, 800, "Render slow");
        AddAlert(kImport, 900, "Import failed");

        // The new server's id is read from the end of the frame's list of attached servers. The
        // list must have grown, or the last entry would belong to something else.
        const std::size_t before = frame.attached.size();
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
        ASSERT_GT(frame.attached.size(), before);
        serverId = frame.attached.back();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));

        ASSERT_TRUE(host.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 320, 700}, nullptr, 0));
        pane = new CNoHostFilter;
        ASSERT_TRUE(pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 320, 700}, &host, 1));
        pane->SendInitialUpdate();
        // The server has to be among the pane's servers before it can be selected, and selecting
        // it loads the applications and alerts.
        ASSERT_TRUE(pane->AttachServer(serverId, false));
        ASSERT_TRUE(pane->SelectServer(serverId));
        ASSERT_EQ(pane->GetServerId(), serverId);
    }

    // Runs also after a SetUp that stopped halfway, hence the checks. The windows go first, so
    // that no pane is left when the server's data is detached.
    void TearDown() override
    {
        if (pane && pane->GetSafeHwnd())
            pane->DestroyWindow();
        if (host.GetSafeHwnd())
            host.DestroyWindow();
        // Both calls need the live connection: the second one takes the display name from it to
        // find the entry in the registry. So they come before the reset.
        if (connection) {
            KezServerData::DetachServer(*connection, serverId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        }
        connection.reset();
        ShellAppTest::TearDown();
        // The root goes last, after the connection and the app that use its server.
        root.reset();
    }

    // Executes one statement on the fixture's own connection; -1 is the failure result. The
    // assertion only leaves this helper, so after a failure the test is marked as failed but the
    // caller goes on.
    void Run(const std::string& statement)
    {
        CVDBEngine engine(connection.get());
        CVDBResult result;
        ASSERT_NE(engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result), -1)
            << statement << ": " << engine.GetLastErrorLocal().GetText();
    }
    // The values are expected as SQL text: callers put names in quotes themselves and give UUIDs
    // by ToFullString. The row object serves only for its table description.
    void Insert(const CRowUserTablesGeneric& row, const std::vector<SUserTableColumnValue>& values)
    {
        std::string statement;
        ASSERT_TRUE(CRowUserTablesGeneric::BuildInsertStatement(statement, row.GetTableDescription(), values));
        Run(statement);
    }
    // The name is put between the quotes unchanged, so it must not contain an apostrophe.
    void AddApplication(const CUUID& id, const std::string& name)
    {
        Insert(CRowSysApplication(),
               {{KezDbDB::eDataTypeUUID, CRowSysApplication::eColApplicationID, id.ToFullString()},
                {KezDbDB::eDataTypeText, CRowSysApplication::eColName, "'" + name + "'"}});
    }
    // Application and level together form the key of an alert, so one application cannot have two
    // alerts of the same level. The subject is quoted like the name above.
    void AddAlert(const CUUID& application, int level, const std::string& subject)
    {
        Insert(CRowSysAlert(), {{KezDbDB::eDataTypeShort, CRowSysAlert::eColLevel, std::to_string(level)},
                                {KezDbDB::eDataTypeUUID, CRowSysAlert::eColApplicationID, application.ToFullString()},
                                {KezDbDB::eDataTypeText, CRowSysAlert::eColSubject, "'" + subject + "'"},
                                {KezDbDB::eDataTypeText, CRowSysAlert::eColDescription, "''"}});
    }

    // Runs the app's idle work before each look at the condition, because changes from the server
    // reach the pane and the caches only while the app is idling. Returns false when the time runs
    // out.
    bool IdleUntil(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                // OnIdle asks for another round by returning true. The limit of eight rounds keeps
                // a handler that always wants more from holding up the condition and the timeout.
                for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
                }
                return done();
            },
            timeoutMs);
    }

    void ChooseApplication(const wchar_t* name)
    {
        CComboBox& combo = pane->GetApplicationCombo();
        // Starting at -1 searches from the first entry. A missing name gives a negative index and
        // ends the helper before the pane is told anything.
        const int index = combo.FindStringExact(-1, name);
        ASSERT_GE(index, 0) << testing::PrintToString(std::wstring(name));
        combo.SetCurSel(index);
        pane->OnSelchangeCbApplication();
    }
    // Sets the check mark and calls the click handler itself, which shows or hides the list and
    // colours the label.
    void TickAlerts(bool ticked)
    {
        pane->GetFilterByAlertsCheck().SetCheck(ticked ? BST_CHECKED : BST_UNCHECKED);
        pane->OnClickedCbFilterBySelectedAlerts();
    }

    // A listed alert as "application level", the application by its UUID's first digit.
    static std::wstring Describe(const CRowSysAlert& row)
    {
        // For example, the alert of kImport at level 900 becomes "2 900" and the pseudo row of
        // kBackup "3 0".
        const std::string id = row.GetApplicationID().ToString();
        return std::wstring(1, static_cast<wchar_t>(id[0])) + L" " + std::to_wstring(row.GetLevel());
    }
    // Keeps the order of the list, so callers that do not care about it sort the result. Rows that
    // are not alerts are skipped.
    std::vector<std::wstring> Listed(bool selectedOnly = false)
    {
        std::vector<std::wstring> rows;
        CVListCtrl& list = pane->GetAlertsList();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const CRowSysAlert*>(list.GetRowAt(i));
            if (row && (!selectedOnly || list.GetItemState(static_cast<int>(i), LVIS_SELECTED)))
                rows.push_back(Describe(*row));
        }
        return rows;
    }
    // Replaces the selection with the given descriptions; one that is not listed is ignored
    // silently. The pane's handler is not called here, so a test that looks at the label must call
    // it afterwards.
    void Select(const std::set<std::wstring>& rows)
    {
        CVListCtrl& list = pane->GetAlertsList();
        list.DeselectAllRows();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const CRowSysAlert*>(list.GetRowAt(i));
            if (row && rows.count(Describe(*row)))
                list.SelectRowAt(i, false, false);
        }
    }

    std::optional<kez::test::TestServerRoot> root;
    std::unique_ptr<CKezDbServer> connection;
    // 0 stands for no server and remains if SetUp fails before the server is attached.
    std::uint16_t serverId = 0;
    CWnd host;
    CNoHostFilter* pane = nullptr; // deletes itself with its window
};

TEST_F(JournalFilterServerTest, ListsEveryApplicationOnceWithItsAlerts)
{
    CComboBox& combo = pane->GetApplicationCombo();
    EXPECT_TRUE(combo.IsWindowEnabled());
    std::vector<std::wstring> names;
    for (int i = 0; i < combo.GetCount(); ++i) {
        std::wstring name;
        combo.GetLBText(i, name);
        names.push_back(name);
    }
    // "any" first, then the names in character order; the twin "Render" appears once.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"any", L"Backup", L"Import", L"Render"}));
    // The rows held by the pane are counted here, not those in the list: three alerts and two
    // pseudo rows.
    EXPECT_EQ(pane->GetAlertRows().size(), 5u);

    // With one application chosen, its column would repeat the same name in each row and is
    // therefore given width 0; under "any" it has 80. The row of the twin, "4 0", appears only
    // under "any", since the name Render leads to kRender.
    const struct
    {
        const wchar_t* application;
        std::wstring idText;
        std::vector<std::wstring> rows;
        int applicationWidth;
        COLORREF label;
    } cases[] = {
        {L"any", L"", {L"1 800", L"1 900", L"2 900", L"3 0", L"4 0"}, 80, Filter::kDefaultColor},
        // The name met first with alerts keeps its application.
        {L"Render", kez::utils::Utf8ToWide(kRender.ToString()), {L"1 800", L"1 900"}, 0, Filter::kInUseColor},
        {L"Backup", kez::utils::Utf8ToWide(kBackup.ToString()), {L"3 0"}, 0, Filter::kInUseColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.application)));
        ChooseApplication(c.application);
        EXPECT_EQ(pane->GetApplicationIdText(), c.idText);
        std::vector<std::wstring> rows = Listed();
        // Only the set of rows matters here; their order is covered by the test of the alert keys.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(pane->GetAlertsList().GetColumnWidthById(Filter::kColApplication), c.applicationWidth);
        EXPECT_EQ(pane->GetLabel(Filter::kIdStApplication)->GetTextColor(), c.label);
    }
}

TEST_F(JournalFilterServerTest, AlertKeysComeFromAPartialSelectionOfATickedList)
{
    // Selecting nothing and selecting all five rows both mean no restriction, so neither gives
    // keys. A selection in a hidden, unticked list does not count either.
    const struct
    {
        const char* name;
        bool ticked;
        std::set<std::wstring> selected;
        // Null: no alerts criterion.
        std::optional<std::vector<SAlertKey>> keys;
    } cases[] = {
        {"NoneSelected", true, {}, std::nullopt},
        {"AllSelected", true, {L"1 800", L"1 900", L"2 900", L"3 0", L"4 0"}, std::nullopt},
        {"NotTicked", false, {L"1 900"}, std::nullopt},
        {"OneAlert", true, {L"1 900"}, std::vector<SAlertKey>{{kRender, 900}}},
        {"PseudoRowGivesLevelZero", true, {L"3 0"}, std::vector<SAlertKey>{{kBackup, 0}}},
        // In list order: by application name, then level.
        {"Two", true, {L"1 800", L"2 900"}, std::vector<SAlertKey>{{kImport, 900}, {kRender, 800}}},
    };
    // All applications must be listed, or the case that selects all five rows would not be
    // complete.
    ChooseApplication(L"any");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TickAlerts(c.ticked);
        EXPECT_EQ(pane->GetAlertsList().GetWidget() && !pane->GetAlertsList().GetWidget()->isHidden(), c.ticked);
        Select(c.selected);
        // Select changed the list behind the pane's back; the handler brings the label's colour up
        // to date with it.
        pane->OnClickedCbFilterBySelectedAlerts();
        // The key already in the vector must be gone afterwards, also when there is no alerts
        // criterion.
        std::vector<SAlertKey> keys{{CUUID(), 7}};
        EXPECT_EQ(pane->GetVectorOfAlertKeys(keys), c.keys.has_value());
        EXPECT_EQ(keys, c.keys.value_or(std::vector<SAlertKey>{}));
        EXPECT_EQ(pane->GetLabel(Filter::kIdStAlerts)->GetTextColor(),
                  c.keys ? Filter::kInUseColor : Filter::kDefaultColor);
    }
}

TEST_F(JournalFilterServerTest, SelectionSurvivesAnotherApplicationByAlert)
{
    TickAlerts(true);
    ChooseApplication(L"any");
    Select({L"1 900", L"2 900"});
    // Render lists only 1 800 and 1 900, so 2 900 drops out of the selection. Going back to "any"
    // lists it again but does not select it again, and 1 900 stays selected although its position
    // has changed.
    ChooseApplication(L"Render");
    EXPECT_EQ(Listed(true), std::vector<std::wstring>{L"1 900"});
    ChooseApplication(L"any");
    EXPECT_EQ(Listed(true), std::vector<std::wstring>{L"1 900"});

    // The pseudo rows of two applications are told apart.
    Select({L"3 0"});
    // Both pseudo rows have level 0, so a selection kept by level alone would bring back "4 0" as
    // well.
    ChooseApplication(L"Backup");
    ChooseApplication(L"any");
    EXPECT_EQ(Listed(true), std::vector<std::wstring>{L"3 0"});
}

TEST_F(JournalFilterServerTest, ANewSubjectReachesTheListedAlert)
{
    ChooseApplication(L"Render");
    // The change is made in the database and not in the pane, so it has to come back as a
    // notification before the list can show it.
    Run("UPDATE [sys_Alert] SET Subject = 'Render crashed' WHERE Level = 900 AND ApplicationID = " +
        kRender.ToFullString());
    // Looks the alert up in the list on each call and keeps no row pointer, since an update may
    // replace the row. An empty text means that no such alert is listed.
    const auto subjectOf900 = [this] {
        CVListCtrl& list = pane->GetAlertsList();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const CRowSysAlert*>(list.GetRowAt(i));
            if (row && row->GetLevel() == 900)
                return row->GetSubject();
        }
        return std::wstring();
    };
    EXPECT_TRUE(IdleUntil([&] { return subjectOf900() == L"Render crashed"; })) << subjectOf900();
}

} // namespace

namespace {

TEST_F(JournalFilterServerTest, DetachingTheLoadedServerForgetsItsConnectionAndAlerts)
{
    TickAlerts(true);
    ChooseApplication(L"any");
    // One of five rows in a ticked list is a valid alerts criterion, so the later check for no
    // keys would fail if the selection outlived the server.
    Select({L"1 900"});
    ASSERT_NE(pane->GetServer(), nullptr);
    ASSERT_TRUE(pane->DetachServer(serverId, true));
    EXPECT_EQ(pane->GetServer(), nullptr);
    EXPECT_EQ(pane->GetServerId(), 0);
    EXPECT_TRUE(pane->GetAlertRows().empty());
    EXPECT_EQ(pane->GetAlertsList().GetRowCount(), 0u);
    EXPECT_FALSE(pane->GetApplicationCombo().IsWindowEnabled());
    std::vector<SAlertKey> keys;
    EXPECT_FALSE(pane->GetVectorOfAlertKeys(keys));
    EXPECT_TRUE(pane->GetApplicationIdText().empty());
}

} // namespace

namespace {

// Records the commands the pane sends to the view. StartSearch does nothing, because these tests
// look at the commands alone.
class CRecordingHost : public IVJournalFilterHost
{
public:
    bool canSearch = true;
    bool fillThread = false;
    bool feedMode = false;
    std::vector<unsigned int> commands;

    bool CanSearch() override { return canSearch; }
    bool HasFillThread() override { return fillThread; }
    bool IsFeedMode() override { return feedMode; }
    void StartSearch() override {}
    void OnViewCommand(unsigned int command) override { commands.push_back(command); }
    CCbServerBase* GetToolBarServerCombo() override { return nullptr; }
};

class CHostedFilter : public Filter
{
public:
    // Not owned. The tests point it at a recorder on their stack and destroy the pane's window
    // before that recorder goes out of scope.
    CRecordingHost* host = nullptr;

protected:
    IVJournalFilterHost* GetHost() override { return host; }
};

TEST_F(JournalFilterServerTest, ChoosingAServerLoadsItAndTogglesTheSearch)
{
    for (const bool canSearch : {true, false}) {
        SCOPED_TRACE(canSearch);
        CRecordingHost recorder;
        recorder.canSearch = canSearch;
        auto* other = new CHostedFilter;
        other->host = &recorder;
        // A second pane in the same frame, so it needs a child id other than the 1 of the
        // fixture's pane.
        ASSERT_TRUE(other->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 320, 700}, &host, 2));
        other->SendInitialUpdate();
        ASSERT_TRUE(other->AttachServer(serverId, false));
        CCbServer& combo = other->GetServerCombo();
        int index = -1;
        for (int i = 0; i < combo.GetCount(); ++i) {
            // The entry is found by its server id, which does not depend on where the combo puts
            // it.
            if (combo.GetServerOfItem(i) == serverId)
                index = i;
        }
        ASSERT_GE(index, 0);
        // The only server was taken at once; as if the user came from another one.
        other->SetToNewServer(0);
        combo.SetCurSel(index);
        other->OnSelchangeCbServer();
        EXPECT_EQ(other->GetServerId(), serverId);
        // Four entries: "any" and the three different names, as the two applications called Render
        // share one.
        EXPECT_EQ(other->GetApplicationCombo().GetCount(), 4);
        // The recorder has listened since before the pane was created, so this also demands that
        // attaching the server and going back to 0 sent no command. A view that cannot search gets
        // none at all.
        EXPECT_EQ(recorder.commands,
                  canSearch ? std::vector<unsigned int>{IVJournalFilterHost::kCmdSearch} : std::vector<unsigned int>{});
        other->DestroyWindow();
    }
}

TEST_F(JournalFilterServerTest, ADestroyedPaneHearsNoMoreOfTheCaches)
{
    ChooseApplication(L"Render");
    // Shows that the pane was registered at all; without this the rest of the test would prove
    // nothing.
    EXPECT_EQ(pane->GetCacheReceiverServers(), std::set<std::uint16_t>{serverId});
    pane->DestroyWindow();
    // The object is gone with its window, so the pointer is cleared for the check in TearDown.
    pane = nullptr;
    // A pane still registered with the caches would now be called after its deletion. One change
    // goes to the alerts and the next to the applications, so both caches are covered.
    Run("UPDATE [sys_Alert] SET Subject = 'Render stopped' WHERE Level = 800 AND ApplicationID = " +
        kRender.ToFullString());
    Run("UPDATE [sys_Application] SET Name = 'Rendering' WHERE ApplicationID = " + kRender.ToFullString());
    // Both changes pass through the caches the pane was registered with.
    EXPECT_TRUE(IdleUntil([this] {
        // Asks the caches and not a pane, and waits until both new texts are there, so that the
        // notifications have really been delivered when the test ends.
        return CVQZServersData::GetApplicationName(serverId, kRender) == L"Rendering" &&
               CVQZServersData::GetAlertSubject(serverId, CVRowSysAlertPrimaryKey(kRender, 800)) == L"Render stopped";
    }));
}

class CRecordingCmdUI : public CCmdUI
{
public:
    // Stays empty until Enable is called, which tells an update that was never made from one that
    // disabled the control.
    std::optional<bool> enabled;
    void Enable(BOOL bOn) override { enabled = bOn != FALSE; }
};

TEST_F(JournalFilterServerTest, TheServerComboRestsWhileTheViewSearchesOrFollowsTheFeed)
{
    CRecordingHost recorder;
    auto* other = new CHostedFilter;
    other->host = &recorder;
    ASSERT_TRUE(other->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 320, 700}, &host, 2));
    other->SendInitialUpdate();
    ASSERT_TRUE(other->AttachServer(serverId, false));
    // A single server is offered for choosing only while none is selected.
    other->GetServerCombo().SetCurSel(-1);
    // The expected value of the first case comes from the combo's own rule. The assertion after it
    // makes sure that this value is true, or the two disabled cases would show no difference.
    const bool enableable = CCbServerBase::IsEnableable(&other->GetServerCombo());
    ASSERT_TRUE(enableable);
    const struct
    {
        bool feedMode;
        bool fillThread;
        bool enabled;
    } cases[] = {{false, false, enableable}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.feedMode << c.fillThread);
        recorder.feedMode = c.feedMode;
        recorder.fillThread = c.fillThread;
        // A fresh object for each case, so that no answer is carried over from the one before.
        CRecordingCmdUI update;
        other->OnUpdateCbServer(&update);
        EXPECT_EQ(update.enabled, std::optional<bool>(c.enabled));
    }
    other->DestroyWindow();
}

TEST_F(JournalFilterServerTest, TheAllServersEntryLeavesTheLoadedServerAsItIs)
{
    std::string failure;
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Annex", failure)) << failure;
    auto annex =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
    ASSERT_TRUE(annex->OpenServerAny(L"Annex", L"localhost", kez::test::kPort));
    ASSERT_TRUE(annex->DoLogin(L"Administrator", L"admin secret"));
    ASSERT_TRUE(app->AddToAvailableServers(annex.get(), false));
    // As in SetUp, the newest entry in the frame's list is the id just given.
    const std::uint16_t annexId = frame.attached.back();
    ASSERT_TRUE(pane->AttachServer(annexId, false));

    ChooseApplication(L"Render");
    // The new entry becomes the selected one in the combo, but the pane keeps Studio loaded with
    // the application Render and its two alerts. The combo's selection and GetServerId therefore
    // differ from here on.
    pane->AddSupportAllServers();
    CCbServer& combo = pane->GetServerCombo();
    ASSERT_GE(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.GetServerOfItem(combo.GetCurSel()), CCbServerBase::kAllServers);
    EXPECT_EQ(pane->GetServerId(), serverId);
    EXPECT_EQ(pane->GetApplicationIdText(), kez::utils::Utf8ToWide(kRender.ToString()));
    EXPECT_EQ(pane->GetAlertsList().GetRowCount(), 2u);

    // The argument names the server that the combo selects again in place of the removed entry.
    pane->RemoveSupportAllServers(serverId);
    ASSERT_GE(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.GetServerOfItem(combo.GetCurSel()), serverId);

    // TearDown knows only the fixture's own connection. This one is deleted at the end of the
    // test, so the pane and the registry have to let go of it first.
    pane->DetachServer(annexId, false);
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(annex.get()));
}

} // namespace
