/*
 * Checks the alerts window from the outside: what it lists, how it follows changes on the server,
 * the application filter, the menu commands and the way it is opened. Most cases change data by
 * RQL, wait until the list has caught up and compare subjects and status text. A second fixture
 * runs the same window for a user who is no administrator and checks refusals at two levels, by
 * the console itself and by the server. The duration text is tested apart from any window.
 */
#include "AlertsFixture.h"
#include "gui/journalwin/alerts/AlertsEdit.h"
#include "gui/journalwin/alerts/AlertsExchange.h"
#include "gui/journalwin/alerts/AlertsIds.h"
#include "gui/journalwin/alerts/AlertsWindowInstaller.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/frame/ManagedWindowCommands.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "support/OwnedTopLevelWindow.h"

#include <QTimer>

namespace kez::alerts::test {
namespace {

TEST(AlertsMinutesTextTest, ShowsWeeksDaysHoursAndMinutes)
{
    struct Case
    {
        long minutes;
        std::wstring text;
    };
    const ADTexterDataAsWeeksDaysHoursMinutes texter;
    // 1510 minutes are 1440 for the day, 60 for the hour and 10 left over. In 1500 nothing is left
    // over, so the minutes are omitted; 10080 is 7 times 1440. A negative value reads like zero.
    for (const Case& c : std::vector<Case>{
             {1510, L"1 day + 1 hour + 10 minutes"},
             {1500, L"1 day + 1 hour"},
             {10080, L"1 week"},
             {-3, L"0 minutes"},
         }) {
        std::wstring out;
        EXPECT_EQ(texter.GetText(out, c.minutes), c.text) << c.minutes;
    }
}

class AlertsWindowTest : public AlertsFixture
{
protected:
    CVToolBarComboBoxButtonApplication& Applications() { return *window->GetAlertsToolBar()->GetApplicationCombo(); }

    std::vector<std::wstring> ApplicationNames()
    {
        std::vector<std::wstring> names;
        for (int i = 0; i < Applications().GetCount(); ++i)
            names.emplace_back(Applications().GetItem(i));
        return names;
    }

    // The main menu's command of the alerts window.
    static UINT AlertsCommand()
    {
        // Looked up by window id, so the tests do not depend on the command's number; 0 means that
        // no command belongs to the window.
        for (const SManagedWindowCommand& command : kez::shell::GetManagedWindowCommands()) {
            if (command.windowId == IDW_MANAGED_ALERTS)
                return command.commandId;
        }
        return 0;
    }

    void ChooseApplication(const wchar_t* name)
    {
        // Selecting in the combo is followed by a direct call of the change handler, which is
        // where the window applies the new filter.
        ASSERT_TRUE(Applications().SelectItem(Applications().FindItem(name), FALSE));
        window->OnSelchangeCbApplication();
    }
};

TEST_F(AlertsWindowTest, ListsTheAlertsOfTheServerAndFollowsItsChanges)
{
    EXPECT_EQ(view->GetServerId(), serverId);
    // The order is that of the subjects, not of creation: Archive full was added last.
    EXPECT_EQ(Subjects(), (std::vector<std::wstring>{L"Archive full", L"Deploy failed", L"Deploy late"}));
    EXPECT_EQ(StatusText(), L"3 alerts on server '" + ServerName() + L"'");
    const CRowSysAlert* row = Row(archiveFull);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetApplicationName(), L"Archive");
    EXPECT_EQ(row->GetCollectForMinutes(), 60);
    // One column can hold several recipients separated by a space. The first of them also stands
    // in Deploy failed, so the two alerts name three recipients but yield two proposals.
    EXPECT_EQ(row->GetEmailAccount(), L"ops@kez.invalid store@kez.invalid");
    // Every recipient of the listed alerts is proposed once.
    EXPECT_EQ(view->GetMailProposals(), (std::set<std::wstring>{L"ops@kez.invalid", L"store@kez.invalid"}));

    Rql("RQL SET {FABE68A4-B008-4451-9AACD19685DE9047}.{" + deployLate.ToString() + "} = 'Deploy very late'");
    ASSERT_TRUE(Until([&] { return Row(deployLate) && Row(deployLate)->GetSubject() == L"Deploy very late"; }));

    // Level 900 is the alert that was just renamed. Change, removal and insertion are each awaited
    // before the next, so every wait proves one kind of notification.
    Rql("DELETE FROM [sys_Alert] WHERE [Level] = 900");
    ASSERT_TRUE(Until([&] { return List().GetRowCount() == 2; }));
    EXPECT_EQ(StatusText(), L"2 alerts on server '" + ServerName() + L"'");

    const CUUID added = AddAlert(kDeployApp, 950, "Deploy lost", "An agent is gone", "NULL", "NULL");
    ASSERT_TRUE(Until([&] { return Row(added) != nullptr; }));
}

TEST_F(AlertsWindowTest, OpensAsItsOwnTopLevelWindowOwnedByItsParent)
{
    // The helper opens a window of the same class, so the fixture's has to be gone first. TearDown
    // looks for an open window itself and does not need the pointer.
    window->DestroyWindow();
    window = nullptr;
    kez::ui::test::ExpectOpensAsOwnTopLevelWindowOwnedByItsParent<CAlertsFrame>();
}

TEST_F(AlertsWindowTest, TheApplicationComboFiltersTheList)
{
    // The entry for no filter comes first, followed by the applications by name.
    EXPECT_EQ(ApplicationNames(), (std::vector<std::wstring>{L"any", L"Archive", L"Deploy"}));
    EXPECT_EQ(std::wstring(Applications().GetItem()), L"any");

    struct Case
    {
        const wchar_t* application;
        std::vector<std::wstring> subjects;
        // The text up to the server's name; the loop appends the name and the closing quote. For a
        // single alert the noun is in the singular.
        std::wstring status;
    };
    const std::vector<Case> cases = {
        {L"Deploy", {L"Deploy failed", L"Deploy late"}, L"2 Deploy alerts on server '"},
        {L"Archive", {L"Archive full"}, L"1 Archive alert on server '"},
        {L"any", {L"Archive full", L"Deploy failed", L"Deploy late"}, L"3 alerts on server '"},
    };
    // The cases run one after another in the same window: from all alerts to one application,
    // straight to the other, and back to all. This also shows that a filter is replaced and not
    // added to the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kez::utils::WideToNarrow(c.application));
        ChooseApplication(c.application);
        EXPECT_EQ(Subjects(), c.subjects);
        EXPECT_EQ(StatusText(), c.status + ServerName() + L"'");
    }

    // A new alert of another application stays out of a filtered list.
    ChooseApplication(L"Deploy");
    const CUUID archived = AddAlert(kArchiveApp, 200, "Archive slow", "An archive is slow", "NULL", "NULL");
    const CUUID deployed = AddAlert(kDeployApp, 950, "Deploy lost", "An agent is gone", "NULL", "NULL");
    // The Archive alert was inserted first, so waiting for the later Deploy alert gives its
    // notification time to arrive. Without that wait its absence would prove nothing.
    ASSERT_TRUE(Until([&] { return Row(deployed) != nullptr; }));
    EXPECT_EQ(Row(archived), nullptr);

    // The choice survives a refill of the combo for the same server.
    window->GetAlertsToolBar()->OnAfterChangingServer();
    EXPECT_EQ(std::wstring(Applications().GetItem()), L"Deploy");
    // Deploy failed, Deploy late and the new Deploy lost: the refill kept the filter as well as
    // the shown choice.
    EXPECT_EQ(List().GetRowCount(), 3u);
}

TEST_F(AlertsWindowTest, TheCommandsFollowTheSelection)
{
    Select({});
    EXPECT_FALSE(view->CanConfigure());
    // Two alerts of different applications can be configured together.
    Select({deployFailed, archiveFull});
    EXPECT_TRUE(view->CanConfigure());
    EXPECT_EQ(view->GetSelectedCount(), 2u);

    CMenu menu;
    CMenu* popup = view->PrepareContextMenu(menu);
    ASSERT_NE(popup, nullptr);
    // The mask leaves just the grey bit, so other state bits of the entry do not matter.
    EXPECT_EQ(popup->GetMenuState(kIdCmdConfigure, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(AlertsWindowTest, WithoutAnExchangeTheFileCommandsSayTheyAreNotAvailable)
{
    // The call returns the exchange installed so far. It is global, so it is put back at the end
    // for the tests that follow.
    IAlertsExchange* installed = SetAlertsExchange(nullptr);
    // With an alert selected, the missing exchange is what remains to explain that exporting is
    // impossible.
    Select({deployFailed});
    EXPECT_FALSE(view->CanExport());
    EXPECT_FALSE(view->CanImport());
    EXPECT_FALSE(view->DoExport());
    EXPECT_FALSE(view->DoImport());
    CMenu menu;
    CMenu* popup = view->PrepareContextMenu(menu);
    ASSERT_NE(popup, nullptr);
    for (UINT id : {kIdCmdImport, kIdCmdExport}) {
        std::wstring text;
        popup->GetMenuString(id, text, MF_BYCOMMAND);
        // The entries stay in the menu and give the reason in their text, besides being grey.
        EXPECT_NE(text.find(L"not available"), std::wstring::npos) << kez::utils::WideToNarrow(text);
        EXPECT_NE(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, 0u);
    }
    SetAlertsExchange(installed);
}

TEST_F(AlertsWindowTest, TheMenuCommandOpensTheWindowThroughTheFeatureTable)
{
    window->DestroyWindow();
    // Makes sure that the window found further down was opened by the table and is not the
    // fixture's.
    ASSERT_EQ(CAlertsFrame::FindOpen(), nullptr);
    const UINT command = AlertsCommand();
    ASSERT_NE(command, 0u);
    kez::shell::CFeatureWindowsTable table;
    // A new table does not know the command; it becomes available through AddAlertsWindow.
    EXPECT_FALSE(table.IsAvailable(command));
    AddAlertsWindow(table);
    EXPECT_TRUE(table.IsAvailable(command));
    kez::shell::SFeatureWindowRequest request;
    request.command = command;
    EXPECT_TRUE(table.Display(request));
    CAlertsFrame* opened = CAlertsFrame::FindOpen();
    ASSERT_NE(opened, nullptr);
    // A second request brings the open window forward instead of making another.
    EXPECT_TRUE(table.Display(request));
    EXPECT_EQ(CAlertsFrame::FindOpen(), opened);
}

// ---- A console that is no administrator ----

class AlertsWindowOfPaulTest : public AlertsWindowTest
{
protected:
    void SetUp() override
    {
        // The base SetUp logs the console in, so a name assigned after it would come too late.
        consoleUser = "paul";
        AlertsWindowTest::SetUp();
    }
};

TEST_F(AlertsWindowOfPaulTest, ListsTheAlertsButRefusesToConfigureThem)
{
    // Reading is not restricted: the plain user sees all three alerts.
    EXPECT_EQ(List().GetRowCount(), 3u);
    // A selected alert rules out an empty selection as the reason for the refusals below.
    Select({deployFailed});
    EXPECT_FALSE(view->CanConfigure());
    EXPECT_FALSE(view->CanImport());

    CMenu menu;
    CMenu* popup = view->PrepareContextMenu(menu);
    ASSERT_NE(popup, nullptr);
    std::wstring text;
    popup->GetMenuString(kIdCmdConfigure, text, MF_BYCOMMAND);
    EXPECT_EQ(text, L"&Configure (Log in as administrator!)\tF4");

    boxes.Clear();
    // The handler is called directly, past the disabled command, and must refuse on its own with a
    // message.
    window->OnClickedPbConfigure();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Sorry,\nyou have to be logged in as an administrator to be able to configure the Alerts!");
}

TEST_F(AlertsWindowOfPaulTest, TheEditorSavesNothingAndSaysWhy)
{
    const SStoredAlert before = Stored(deployFailed);
    // The editor is created here directly, because the window would not open it for this user.
    // This tests its own check when saving.
    CAlertsEdit dialog(view, {Row(deployFailed)}, nullptr);
    // DoModal does not return until the dialog closes, so the input is queued beforehand. The
    // timer fires in the dialog's event loop, when the subject field can be found.
    QTimer::singleShot(0, [&] {
        static_cast<CEdit*>(dialog.GetDlgItem(CAlertsEdit::IDC_ED_SUBJECT))->SetWindowText(L"Paul's subject");
        dialog.OnOK();
    });
    boxes.Clear();
    // The dialog closes with IDOK although nothing was saved; AllWritten is what tells the
    // difference.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.AllWritten());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Sorry,\nyour changes cannot be saved, because you are not logged in as an administrator.");
    EXPECT_EQ(Stored(deployFailed), before);
}

TEST_F(AlertsWindowOfPaulTest, TheServerRefusesAnEditAndTheEditorShowsItsReason)
{
    // The console takes paul for an administrator; the server knows better.
    connection->GetUser().SetGroup(kAdministratorsGroup);
    Select({deployFailed});
    // With the group changed in the console alone, its own check lets the edit pass. The request
    // then reaches the server, whose refusal is the subject of this case.
    ASSERT_TRUE(view->CanConfigure());
    const SStoredAlert before = Stored(deployFailed);
    CAlertsEdit dialog(view, {Row(deployFailed)}, nullptr);
    QTimer::singleShot(0, [&] {
        static_cast<CEdit*>(dialog.GetDlgItem(CAlertsEdit::IDC_ED_SUBJECT))->SetWindowText(L"Paul's subject");
        // Cleared inside the timer, so that the count covers what OnOK shows and nothing from
        // opening the dialog.
        boxes.Clear();
        dialog.OnOK();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.AllWritten());
    ASSERT_EQ(boxes.Count(), 1u);
    const std::wstring head = L"Sorry,\nnot all of your changes could be saved:\n\n";
    const std::wstring text = boxes.Last().text;
    ASSERT_EQ(text.substr(0, head.size()), head);
    EXPECT_GT(text.size(), head.size());
    // The message alone would not prove the refusal; the stored alert must be unchanged too.
    EXPECT_EQ(Stored(deployFailed), before);
}

} // namespace
} // namespace kez::alerts::test
