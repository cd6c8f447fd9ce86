/*
 * Tests the preferences page for deploy agents and UDP ports, from the controls through the page's
 * working options to the stored ones. The first fixture shows the page alone in its sheet, the
 * second puts the login profiles page beside it, as removing an agent also touches the profiles. A
 * fake check decides by address which agents answer, and a timer drives the agent dialog while the
 * page waits for it modally. The tests compare rows, working options, stored options and the Apply
 * button separately, since a change reaches them at different moments.
 */
#include "gui/preferences/PropPageOptionsAgentsDeploy.h"

#include "InstalledAgentCheck.h"
#include "OptionsPageFixture.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsLoginProfiles.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/preferences/AgentCheck.h"
#include "gui/preferences/DeployAgentRowsInstaller.h"
#include "gui/preferences/DeployAgentSearchAgain.h"
#include "gui/preferences/DlgAgent.h"
#include "gui/preferences/PropPageOptionsLoginProfiles.h"
#include "gui/preferences/RowAgent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace agentsdeploy {
namespace {

using Page = CPropPageOptionsAgentsDeploy;
using Deploy = COptionsAgentsDeploy;

// Agents whose address starts with "10." answer with their address as name; others do not.
class CFakeCheck : public kez::test::CInstalledAgentCheck
{
public:
    unsigned Check(const CVAgent& agent, std::wstring& name) override
    {
        ++checks;
        if (agent.m_strIPAddress.rfind(L"10.", 0) == 0) {
            name = L"AGENT-" + agent.m_strIPAddress;
            return kez::preferences::eAgentAnswered;
        }
        name = L"<N/A>";
        return kez::preferences::eAgentNoAnswer;
    }
    // Counts from the construction of the fixture, so it includes the checks made while the sheet
    // opens.
    int checks = 0;
};

// Runs act on the agent dialog once it shows modally.
void WhenAgentDialogShows(std::function<void(CDlgAgent&)> act)
{
    auto* poll = new QTimer;
    // Captures by value, since the function has long returned when the timer fires.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        QWidget* widget = QApplication::activeModalWidget();
        if (!widget || !widget->isVisible())
            return;
        // A message box can be the active modal widget too. The cast fails for it and the timer
        // simply tries again.
        auto* dialog = dynamic_cast<CDlgAgent*>(CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(widget)));
        if (!dialog)
            return;
        // Stopped before act runs: pressing OK may open a message box with a loop of its own, in
        // which the timer would fire again.
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start(5);
}

void Type(CDlgAgent& dialog, int id, const std::wstring& text)
{
    dialog.GetDlgItem(id)->SetWindowTextW(text.c_str());
}

// Goes through the command message because the page creates a plain CDlgAgent, whose OnOK a test
// cannot call.
void PressOK(CDlgAgent& dialog)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
}

void PressCancel(CDlgAgent& dialog)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
}

// The names are left empty, so any name seen in a row must come from the check.
std::vector<CVAgent> StoredAgents()
{
    return {CVAgent(L"10.0.0.1", L"", 19392, 100, 1), CVAgent(L"render.local", L"", 19400, 200, 3)};
}

// Stored over the set in use, which is bound first.
void StoreOptions(const Deploy& options)
{
    // Called only for its effect, the returned set is not needed here.
    CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
    Deploy copy = options;
    CKezDbManagerOptions::Instance()->SetOptionsAgentsDeploy(copy);
}

// The page alone in the sheet, over stored options with the ports 19392 and 19500 and
// the agents 10.0.0.1 (answers) and render.local (does not).
class AgentsDeployPageTest : public kez::test::OptionsPageFixture<Page, CPropSheetOptions::ePageAgentsDeploy>
{
protected:
    // Runs from the base SetUp before the sheet opens. The agent rows must be installed by then,
    // and the options stored, for the page to show them.
    void ResetOptions() override
    {
        kez::preferences::InstallDeployAgentRows();
        // The callback holds a pointer to this fixture, so TearDown has to take it out again.
        kez::preferences::SetDeployAgentSearchAgain([this] { ++searches; });
        Deploy options(HKEY_CURRENT_USER);
        options.m_vecUDPPorts = {19392, 19500};
        options.m_vecAgents = StoredAgents();
        StoreOptions(options);
    }
    void TearDown() override
    {
        // The sheet is closed first, while the rows and the callback it may use are still
        // installed.
        kez::test::OptionsPageFixture<Page, CPropSheetOptions::ePageAgentsDeploy>::TearDown();
        kez::preferences::SetDeployAgentSearchAgain(nullptr);
        kez::preferences::RemoveDeployAgentRows();
    }

    void TypeInto(UINT id, const std::wstring& text)
    {
        page->GetDlgItem(static_cast<int>(id))->SetWindowTextW(text.c_str());
    }
    std::wstring Text(UINT id) const
    {
        std::wstring text;
        page->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text;
    }
    // Read from the list's rows in the order shown, to be compared with the working options that
    // hold the same ports.
    std::vector<unsigned short> ShownPorts() const
    {
        std::vector<unsigned short> ports;
        for (const CRowForVListCtrl* row : page->GetUDPPortList().GetRows())
            ports.push_back(row->GetColumn<unsigned short>(Page::kColUDPPort));
        return ports;
    }
    std::vector<std::wstring> ShownAgents() const
    {
        std::vector<std::wstring> agents;
        // The cast to a reference throws if a row is of another type, so a wrong row cannot pass
        // unnoticed.
        for (const CRowForVListCtrl* row : page->GetAgentList().GetRows())
            agents.push_back(dynamic_cast<const CRowAgent&>(*row).GetAgent().m_strIPAddress);
        return agents;
    }
    // The reference is good only until the list rebuilds its rows, so it is fetched anew for each
    // expectation.
    const CRowAgent& AgentRow(std::uint64_t index) const
    {
        return dynamic_cast<const CRowAgent&>(*page->GetAgentList().GetRowAt(index));
    }
    // The set that the page edits and stores on Apply. Comparing it with ShownAgents shows that
    // list and data stay in step.
    std::vector<std::wstring> WorkingAgents() const
    {
        std::vector<std::wstring> agents;
        for (const CVAgent& agent : page->GetWorkingOptions().m_vecAgents)
            agents.push_back(agent.m_strIPAddress);
        return agents;
    }
    // Selecting from code is not a click, so the notification is sent afterwards, with which the
    // page brings its buttons in line with the selection. Rows already selected are dropped first.
    void Select(CVListCtrl& list, UINT id, std::initializer_list<std::uint64_t> rows)
    {
        list.DeselectAllRows();
        for (std::uint64_t row : rows)
            list.SelectRowAt(row, false, false);
        NMHDR click{list.GetSafeHwnd(), id, static_cast<UINT>(NM_CLICK)};
        page->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&click));
    }
    bool Modified() const { return ApplyEnabled(); }

    CFakeCheck check;
    int searches = 0;
};

TEST_F(AgentsDeployPageTest, ShowsTheStoredOptionsAndChecksTheAgentsOnce)
{
    EXPECT_EQ(ShownPorts(), (std::vector<unsigned short>{19392, 19500}));
    // The time-out and both intervals are not set by ResetOptions, so these are the values a fresh
    // option set brings along.
    EXPECT_EQ(Text(Page::IDC_ED_UDP_RECEIVE_TIMEOUT), L"100");
    EXPECT_EQ(Text(Page::IDC_ED_INTERVAL_RUNNING_TASKS), L"1");
    EXPECT_EQ(Text(Page::IDC_ED_INTERVAL_LOST_AGENTS), L"5");
    ASSERT_EQ(ShownAgents(), (std::vector<std::wstring>{L"10.0.0.1", L"render.local"}));
    // The stored name was empty. The text proves that the page checked the agent on opening and
    // put the answer into the row.
    EXPECT_EQ(AgentRow(0).GetAgent().m_strName, L"AGENT-10.0.0.1");
    EXPECT_FALSE(AgentRow(0).IsMarkedNotReachable());
    EXPECT_EQ(AgentRow(1).GetAgent().m_strName, L"<N/A>");
    EXPECT_TRUE(AgentRow(1).IsMarkedNotReachable());
    // One check for each of the two agents, none repeated.
    EXPECT_EQ(check.checks, 2);
    // Both lists draw.
    EXPECT_TRUE(page->GetUDPPortList().GetWidget()->updatesEnabled());
    EXPECT_TRUE(page->GetAgentList().GetWidget()->updatesEnabled());
    // A port other than the default's: "Set defaults" can act.
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    // The checks have changed names in the rows, but that is no change of the options.
    EXPECT_FALSE(Modified());
    // Nothing is selected and the port edit is empty, so the buttons that need either are
    // disabled.
    for (UINT id : {Page::IDC_PB_UDP_PORT_ADD, Page::IDC_PB_UDP_PORTS_REMOVE, Page::IDC_PB_UDP_PORTS_UP,
                    Page::IDC_PB_AGENT_MODIFY, Page::IDC_PB_AGENTS_REMOVE, Page::IDC_PB_AGENTS_BOTTOM})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(Page::IDC_PB_AGENT_ADD));
    // The list columns as the page defines them.
    const CVListCtrl& agents = page->GetAgentList();
    const std::vector<std::pair<int, std::wstring>> columns = {
        {CRowAgent::eColIPAddress, L"IP address"},
        {CRowAgent::eColName, L"Name"},
        {CRowAgent::eColUDPPort, L"UDP port"},
        {CRowAgent::eColUDPReceiveTimeout, L"Receive timeout (in ms)"},
        {CRowAgent::eColTransferBufferSize, L"Tranfer buffer size"}};
    // Fatal, because the loop below asks for a column at each expected position.
    ASSERT_EQ(agents.GetColumnCount(), static_cast<int>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(agents.GetColumnIdAt(static_cast<int>(i)), columns[i].first);
        EXPECT_EQ(agents.GetColumn(columns[i].first)->m_strName, columns[i].second);
    }
}

// Every control lies inside the page, and no two overlap but for the group boxes around them.
TEST_F(AgentsDeployPageTest, ControlsLieOnThePageWithoutCoveringEachOther)
{
    QWidget* pageWidget = page->GetWidget();
    const std::vector<CWnd*> children = page->GetChildren();
    for (CWnd* control : children) {
        QWidget* widget = control->GetWidget();
        // Hidden controls may lie anywhere, so they count neither here nor as the other control
        // below.
        if (!widget || widget->isHidden())
            continue;
        EXPECT_TRUE(pageWidget->rect().contains(widget->geometry())) << control->GetDlgCtrlID();
        // Group boxes must lie on the page too, but they enclose other controls and so are left
        // out of the overlap test.
        if (qobject_cast<QGroupBox*>(widget))
            continue;
        for (CWnd* other : children) {
            QWidget* otherWidget = other->GetWidget();
            if (other == control || !otherWidget || otherWidget->isHidden() || qobject_cast<QGroupBox*>(otherWidget))
                continue;
            EXPECT_FALSE(widget->geometry().intersects(otherWidget->geometry()))
                << control->GetDlgCtrlID() << " covers " << other->GetDlgCtrlID();
        }
    }
}

TEST_F(AgentsDeployPageTest, AddsAPortOnlyInRangeAndOnlyOnce)
{
    const std::wstring range =
        L"This port is not in the range of values allowed for communication-ports.\nPlease enter a valid port.";
    const std::wstring twice = L"This port is already in the list of UDP ports.\nIt has not been added to it a second "
                               L"time.\nPlease specify a different port.";
    struct Case
    {
        std::wstring typed;
        const std::wstring* message;
        std::vector<unsigned short> ports;
    };
    // The list grows from row to row. 65535 is accepted and stays for the row after it, and 1 is
    // appended at the end, so the ports are kept in the order of entry and not sorted.
    const Case cases[] = {
        {L"0", &range, {19392, 19500}},
        {L"65536", &range, {19392, 19500}},
        {L"19500", &twice, {19392, 19500}},
        {L"65535", nullptr, {19392, 19500, 65535}},
        {L"1", nullptr, {19392, 19500, 65535, 1}},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        TypeInto(Page::IDC_ED_UDP_PORT, c.typed);
        // Add is enabled by any text. The range and the duplicate are looked at only when it is
        // pressed.
        EXPECT_TRUE(Enabled(Page::IDC_PB_UDP_PORT_ADD)) << c.typed;
        Click(Page::IDC_PB_UDP_PORT_ADD);
        ASSERT_EQ(boxes.Count(), c.message ? 1u : 0u) << c.typed;
        if (c.message) {
            EXPECT_EQ(boxes.Last().text, *c.message);
        } else {
            // Only an accepted port empties the edit, which disables Add in turn. A refused one is
            // not covered here.
            EXPECT_TRUE(Text(Page::IDC_ED_UDP_PORT).empty());
            EXPECT_FALSE(Enabled(Page::IDC_PB_UDP_PORT_ADD));
        }
        EXPECT_EQ(ShownPorts(), c.ports) << c.typed;
        EXPECT_EQ(page->GetWorkingOptions().m_vecUDPPorts, c.ports) << c.typed;
    }
    EXPECT_TRUE(Modified());
    // An empty edit keeps Add disabled.
    TypeInto(Page::IDC_ED_UDP_PORT, L"");
    EXPECT_FALSE(Enabled(Page::IDC_PB_UDP_PORT_ADD));
}

TEST_F(AgentsDeployPageTest, PortsMoveAndGoByButtonAndKey)
{
    kez::ui::InstallPreTranslateWalk();
    CVListCtrl& ports = page->GetUDPPortList();
    TypeInto(Page::IDC_ED_UDP_PORT, L"19600");
    Click(Page::IDC_PB_UDP_PORT_ADD);
    struct Case
    {
        std::uint64_t selected;
        UINT button; // 0: the key instead
        Qt::Key key;
        std::vector<unsigned short> order;
    };
    // Starting from 19392, 19500, 19600, each row works on the order the previous one left. The
    // keys with Ctrl mean: 1 to the top, 2 up, 3 down, 4 to the bottom. For example, Ctrl+1 on row
    // 2 of 19600, 19392, 19500 gives 19500, 19600, 19392.
    const Case cases[] = {
        {2, Page::IDC_PB_UDP_PORTS_TOP, Qt::Key_unknown, {19600, 19392, 19500}},
        {0, Page::IDC_PB_UDP_PORTS_DOWN, Qt::Key_unknown, {19392, 19600, 19500}},
        {1, 0, Qt::Key_4, {19392, 19500, 19600}},
        {2, 0, Qt::Key_2, {19392, 19600, 19500}},
        {0, 0, Qt::Key_3, {19600, 19392, 19500}},
        {2, 0, Qt::Key_1, {19500, 19600, 19392}},
        {1, Page::IDC_PB_UDP_PORTS_REMOVE, Qt::Key_unknown, {19500, 19392}},
    };
    for (const Case& c : cases) {
        // Selected anew for each row, so that a case does not depend on where the last move left
        // the selection.
        Select(ports, Page::IDC_LC_UDP_PORTS, {c.selected});
        if (c.button)
            Click(c.button);
        else
            QTest::keyClick(ports.GetWidget(), c.key, Qt::ControlModifier);
        EXPECT_EQ(ShownPorts(), c.order) << c.selected << " " << c.button << " " << c.key;
        EXPECT_EQ(page->GetWorkingOptions().m_vecUDPPorts, c.order);
    }
}

TEST_F(AgentsDeployPageTest, ValuesAreCheckedWhenApplied)
{
    const std::wstring timeout =
        L"This timeout is not in the range of values allowed.\nPlease enter a valid timeout (10 - 10000).";
    const std::wstring running = L"The interval for getting updates for running tasks\nis not in the range of values "
                                 L"allowed.\nPlease enter a valid interval(1 - 300).";
    const std::wstring lost = L"The interval for contacting deploy agents to which the connection has been lost\nis "
                              L"not in the range of values allowed.\nPlease enter a valid interval(1 - 300).";
    struct Case
    {
        UINT id;
        std::wstring text;
        const std::wstring* message;
    };
    // The rows of each field end with a valid value. A bad value left in an edit would otherwise
    // make the applies of the next field fail. An empty interval is treated like one out of range.
    const Case cases[] = {
        {Page::IDC_ED_UDP_RECEIVE_TIMEOUT, L"9", &timeout},      {Page::IDC_ED_UDP_RECEIVE_TIMEOUT, L"10001", &timeout},
        {Page::IDC_ED_UDP_RECEIVE_TIMEOUT, L"10000", nullptr},   {Page::IDC_ED_INTERVAL_RUNNING_TASKS, L"0", &running},
        {Page::IDC_ED_INTERVAL_RUNNING_TASKS, L"301", &running}, {Page::IDC_ED_INTERVAL_RUNNING_TASKS, L"300", nullptr},
        {Page::IDC_ED_INTERVAL_LOST_AGENTS, L"", &lost},         {Page::IDC_ED_INTERVAL_LOST_AGENTS, L"300", nullptr},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        TypeInto(c.id, c.text);
        // Also holds after a refused Apply, because the value is still waiting to be stored.
        ASSERT_TRUE(Modified()) << c.text;
        PressApply();
        ASSERT_EQ(boxes.Count(), c.message ? 1u : 0u) << c.id << " " << c.text;
        if (c.message) {
            EXPECT_EQ(boxes.Last().text, *c.message);
        }
    }
    // The three values are those of the accepted rows. None of the refused ones got into the
    // stored set.
    Deploy& stored = *CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
    EXPECT_EQ(stored.GetValue<unsigned int>(Deploy::idUDPReceiveTimeoutInMSecs), 10000u);
    EXPECT_EQ(stored.GetValue<unsigned short>(Deploy::idDefaultIntervalForGettingRunningTasksUpdatesInSecs), 300);
    EXPECT_EQ(stored.GetValue<unsigned short>(Deploy::idDefaultIntervalForContactingLostDeployAgentsInSecs), 300);
    // Eight applies were pressed and three accepted, and only those start a new search for agents.
    EXPECT_EQ(searches, 3);
    EXPECT_FALSE(Modified());
}

TEST_F(AgentsDeployPageTest, SetDefaultsKeepsTheAgentsAndApplyStoresOnce)
{
    // Moves the time-out off its default, so that the reset has something to undo besides the
    // additional port.
    TypeInto(Page::IDC_ED_UDP_RECEIVE_TIMEOUT, L"250");
    Click(Page::IDC_PB_SET_DEFAULTS);
    EXPECT_EQ(ShownPorts(), (std::vector<unsigned short>{19392}));
    EXPECT_TRUE(page->GetUDPPortList().GetWidget()->updatesEnabled());
    EXPECT_EQ(Text(Page::IDC_ED_UDP_RECEIVE_TIMEOUT), L"100");
    EXPECT_EQ(ShownAgents(), (std::vector<std::wstring>{L"10.0.0.1", L"render.local"}));
    EXPECT_EQ(WorkingAgents(), (std::vector<std::wstring>{L"10.0.0.1", L"render.local"}));
    // The ports and values now equal the defaults. The agents differ but do not count for this
    // button.
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    // The stored set has another port: still modified.
    EXPECT_TRUE(Modified());
    PressApply();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy()->m_vecUDPPorts,
              (std::vector<unsigned short>{19392}));
    EXPECT_EQ(CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy()->m_vecAgents.size(), 2u);
    EXPECT_FALSE(Modified());
    // Nothing changed: nothing stored, nobody searches.
    page->OnApply();
    EXPECT_EQ(searches, 1);
}

TEST_F(AgentsDeployPageTest, AddRefusesAnAddressListedInAnotherCase)
{
    struct Case
    {
        std::wstring address;
        bool added;
    };
    // The refused address comes first, while the page is still clean. After the accepted one the
    // page stays modified, so the expectation for the refused row could not be met.
    const Case cases[] = {{L"RENDER.local", false}, {L"10.0.0.7", true}};
    for (const Case& c : cases) {
        boxes.Clear();
        // OK without a check asks whether to keep the settings: yes.
        boxes.QueueAnswer(IDYES);
        WhenAgentDialogShows([&](CDlgAgent& dialog) {
            Type(dialog, CDlgAgent::IDC_ED_IP_ADDRESS, c.address);
            PressOK(dialog);
        });
        Click(Page::IDC_PB_AGENT_ADD);
        if (c.added) {
            // Only the question of the agent dialog appears, none from the page.
            EXPECT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(ShownAgents(), (std::vector<std::wstring>{L"10.0.0.1", L"render.local", L"10.0.0.7"}));
        } else {
            // The first box is the dialog's question about the missing check, the second the
            // page's refusal. The comparison ignores case, so "RENDER.local" meets "render.local".
            ASSERT_EQ(boxes.Count(), 2u);
            EXPECT_EQ(boxes.Last().text, L"This IP address is already in the list of deploy agents.\nIt has not been "
                                         L"added to it a second time.\nPlease specify a different IP address.");
            EXPECT_EQ(ShownAgents(), (std::vector<std::wstring>{L"10.0.0.1", L"render.local"}));
        }
        EXPECT_EQ(WorkingAgents(), ShownAgents());
        EXPECT_EQ(Modified(), c.added);
    }
    // An added agent is not checked: its row is no longer checked either.
    EXPECT_EQ(check.checks, 2);
}

TEST_F(AgentsDeployPageTest, ModifyTakesTheDialogsAgentOrOnlyItsCheckedName)
{
    CVListCtrl& agents = page->GetAgentList();
    struct Case
    {
        const char* what;
        std::uint64_t row;
        int id;
        std::wstring text;
        bool check; // run the check, then cancel
        const wchar_t* message;
        std::vector<std::wstring> shown;
        std::wstring name;
        bool red;
        bool modified;
    };
    const Case cases[] = {
        {"a time-out, same address",
         0,
         CDlgAgent::IDC_ED_UDP_RECEIVE_TIMEOUT,
         L"300",
         false,
         nullptr,
         {L"10.0.0.1", L"render.local"},
         L"AGENT-10.0.0.1",
         false,
         true},
        {"the other row's address",
         0,
         CDlgAgent::IDC_ED_IP_ADDRESS,
         L"Render.Local",
         false,
         L"This IP address is already in the list of deploy agents.\nThe modifications were not applied.",
         {L"10.0.0.1", L"render.local"},
         L"AGENT-10.0.0.1",
         false,
         true},
        {"a check that failed, cancelled",
         1,
         0,
         L"",
         true,
         nullptr,
         {L"10.0.0.1", L"render.local"},
         L"<N/A>",
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(agents, Page::IDC_LC_AGENTS, {c.row});
        ASSERT_TRUE(Enabled(Page::IDC_PB_AGENT_MODIFY));
        boxes.Clear();
        // The dialog asks when checked settings changed without a new check. Yes lets it end with
        // OK.
        boxes.SetDefaultAnswer(IDYES);
        WhenAgentDialogShows([&](CDlgAgent& dialog) {
            if (c.id != 0)
                Type(dialog, c.id, c.text);
            if (c.check) {
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgAgent::IDC_PB_CHECK, 0), 0);
                PressCancel(dialog);
            } else {
                PressOK(dialog);
            }
        });
        Click(Page::IDC_PB_AGENT_MODIFY);
        if (c.message) {
            // The page's refusal comes after the dialog's own question, so it is the last box.
            EXPECT_EQ(boxes.Last().text, c.message);
        }
        EXPECT_EQ(ShownAgents(), c.shown);
        EXPECT_EQ(AgentRow(c.row).GetAgent().m_strName, c.name);
        EXPECT_EQ(AgentRow(c.row).IsMarkedNotReachable(), c.red);
        EXPECT_EQ(Modified(), c.modified);
    }
    // The time-out of the first row is still there, so the refused address of the second one did
    // not undo it.
    EXPECT_EQ(page->GetWorkingOptions().m_vecAgents[0].m_uiUDPReceiveTimeout, 300u);
}

TEST_F(AgentsDeployPageTest, ACancelledFailedCheckMarksTheRowButLeavesThePageClean)
{
    Select(page->GetAgentList(), Page::IDC_LC_AGENTS, {1});
    // Nothing is captured and nothing typed: the check alone runs before Cancel.
    WhenAgentDialogShows([](CDlgAgent& dialog) {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgAgent::IDC_PB_CHECK, 0), 0);
        PressCancel(dialog);
    });
    Click(Page::IDC_PB_AGENT_MODIFY);
    EXPECT_EQ(AgentRow(1).GetAgent().m_strName, L"<N/A>");
    EXPECT_TRUE(AgentRow(1).IsMarkedNotReachable());
    // A check result is information about the agent, not a setting, so there is nothing to apply.
    // This is seen here because no earlier step has modified the page.
    EXPECT_FALSE(Modified());
}

TEST_F(AgentsDeployPageTest, AgentsMoveAndGoWithoutLoginProfiles)
{
    kez::ui::InstallPreTranslateWalk();
    CVListCtrl& agents = page->GetAgentList();
    Select(agents, Page::IDC_LC_AGENTS, {1});
    // Moves the selected render.local above 10.0.0.1.
    QTest::keyClick(agents.GetWidget(), Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(ShownAgents(), (std::vector<std::wstring>{L"render.local", L"10.0.0.1"}));
    EXPECT_EQ(WorkingAgents(), ShownAgents());
    // The selection follows the row through the rebuilt rows.
    EXPECT_EQ(agents.GetNextItem(-1, LVNI_SELECTED), 0);
    // Only the agents' order changed, not their values.
    EXPECT_TRUE(Modified());
    // Acts on the selection that was kept, without a new Select, and brings back the stored order.
    // The page is then clean again, so modified means different from the stored set and not merely
    // touched.
    Click(Page::IDC_PB_AGENTS_DOWN);
    EXPECT_EQ(ShownAgents(), (std::vector<std::wstring>{L"10.0.0.1", L"render.local"}));
    EXPECT_FALSE(Modified());
    Select(agents, Page::IDC_LC_AGENTS, {0, 1});
    // Modify needs exactly one selected agent.
    EXPECT_FALSE(Enabled(Page::IDC_PB_AGENT_MODIFY));
    boxes.Clear();
    Click(Page::IDC_PB_AGENTS_REMOVE);
    // Without a login profiles page in the sheet no agent is known to be in use, so nothing is
    // asked.
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(ShownAgents().empty());
    // The sheet hands out the agents' rows too, and they must follow the list.
    EXPECT_TRUE(sheet->GetDeployAgentRows().empty());
    EXPECT_TRUE(Modified());
}

// The agents page with the login profiles page in one sheet. Studio uses render.local.
class AgentsWithProfilesTest : public ::testing::Test
{
protected:
    static CPropPageOptionsBase* MakeAgents() { return new Page; }
    static CPropPageOptionsBase* MakeProfiles() { return new CPropPageOptionsLoginProfiles; }
    // Both pages stand in one table because they share the profiles through the sheet, which the
    // single-page fixture cannot show.
    static constexpr CPropSheetOptions::SPageEntry kTable[] = {
        {CPropSheetOptions::ePageLoginProfiles, &MakeProfiles},
        {CPropSheetOptions::ePageAgentsDeploy, &MakeAgents},
    };

    void SetUp() override
    {
        m_previous = CPropSheetOptions::SetPageTable(kTable);
        kez::preferences::InstallDeployAgentRows();
        Deploy options(HKEY_CURRENT_USER);
        options.m_vecAgents = {CVAgent(L"10.0.0.1", L"", 19392, 100, 1), CVAgent(L"10.0.0.2", L"", 19392, 100, 1),
                               CVAgent(L"render.local", L"", 19392, 100, 1)};
        StoreOptions(options);
        COptionsLoginProfiles profiles(HKEY_CURRENT_USER);
        ASSERT_TRUE(profiles.AddProfile(L"Studio", {}, {L"render.local", L"10.0.0.2"}));
        ASSERT_TRUE(profiles.AddProfile(L"Office", {}, {L"10.0.0.1"}));
        // The set in use is fetched before it is replaced, as StoreOptions does for the agents.
        CKezDbManagerOptions::Instance()->GetOptionsLoginProfiles();
        CKezDbManagerOptions::Instance()->SetOptionsLoginProfiles(profiles);
        sheet = CPropSheetOptions::Display(nullptr, CPropSheetOptions::ePageAgentsDeploy);
        ASSERT_NE(sheet, nullptr);
        page = dynamic_cast<Page*>(sheet->GetOptionsPage(CPropSheetOptions::ePageAgentsDeploy));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        // Looked up through the manager, so the cleanup also works if SetUp stopped before the
        // sheet was there. The window goes before the rows and the page table it was opened with.
        const unsigned id = IDW_MANAGED_PREFERENCES;
        if (CWnd* open = CVWindowsManager::GetManagedWnd(&id))
            open->DestroyWindow();
        kez::preferences::RemoveDeployAgentRows();
        CPropSheetOptions::SetPageTable(m_previous);
    }
    // Reads the profiles held by the sheet. The tests never press Apply, so the effect of a
    // removal shows here before anything is stored.
    std::set<std::wstring> AgentsOf(const std::wstring& profile)
    {
        COptionsLoginProfiles* profiles = nullptr;
        EXPECT_TRUE(sheet->GetLoginProfiles(&profiles));
        COptionsLoginProfiles::CNameSet servers;
        COptionsLoginProfiles::CNameSet agents;
        profiles->GetProfile(profile, servers, agents);
        return {agents.begin(), agents.end()};
    }
    std::vector<std::wstring> ShownAgents() const
    {
        std::vector<std::wstring> agents;
        for (const CRowForVListCtrl* row : page->GetAgentList().GetRows())
            agents.push_back(dynamic_cast<const CRowAgent&>(*row).GetAgent().m_strIPAddress);
        return agents;
    }

    kez::test::MessageBoxResponder boxes;
    CFakeCheck check;
    CPropSheetOptions* sheet = nullptr;
    Page* page = nullptr;

private:
    std::span<const CPropSheetOptions::SPageEntry> m_previous;
};

TEST_F(AgentsWithProfilesTest, RemovingAnAgentOfAProfileAsksFirst)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint64_t> selected;
        std::vector<int> answers;
        std::size_t questions;
        std::vector<std::wstring> left;
        std::set<std::wstring> studio;
    };
    const std::vector<std::wstring> all = {L"10.0.0.1", L"10.0.0.2", L"render.local"};
    const std::set<std::wstring> studio = {L"10.0.0.2", L"render.local"};
    const Case cases[] = {
        {"one, no", {2}, {IDNO}, 1, all, studio},
        {"one, cancel", {2}, {IDCANCEL}, 1, all, studio},
        {"several, no to the first, yes to the second",
         {1, 2},
         {IDNO, IDYES},
         2,
         {L"10.0.0.1", L"10.0.0.2"},
         {L"10.0.0.2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVListCtrl& list = page->GetAgentList();
        list.DeselectAllRows();
        for (std::uint64_t row : c.selected)
            list.SelectRowAt(row, false, false);
        boxes.Clear();
        for (int answer : c.answers)
            boxes.QueueAnswer(answer);
        // Called directly, so the list needs no click notification to enable the button first.
        page->RemoveDeployAgents();
        ASSERT_EQ(boxes.Count(), c.questions);
        // The first question concerns the first selected agent: {2} asks about render.local, {1,
        // 2} about 10.0.0.2.
        const std::wstring expected =
            L"The deploy agent '" + all[c.selected.front() == 2 ? 2 : 1] +
            L"' is used in a login profile.\n\nNote: Removing it here will make it unavailable in all login "
            L"profiles.\n\nRemove it anyway?";
        EXPECT_EQ(boxes.Boxes().front().text, expected);
        // The answers for all agents are offered only if more than one is selected.
        const UINT buttons =
            c.selected.size() > 1 ? UINT{MB_YESNOCANCEL | XMB_YESTOALL | XMB_NOTOALL} : UINT{MB_YESNOCANCEL};
        // The third button is Cancel, so the default answer removes nothing.
        EXPECT_EQ(boxes.Last().type, buttons | MB_ICONQUESTION | MB_TASKMODAL | MB_DEFBUTTON3);
        EXPECT_EQ(ShownAgents(), c.left);
        EXPECT_EQ(AgentsOf(L"Studio"), c.studio);
    }
    // Yes to all takes every later agent too; the one without a profile goes unasked.
    page->GetAgentList().DeselectAllRows();
    for (std::uint64_t row : {0, 1})
        page->GetAgentList().SelectRowAt(row, false, false);
    boxes.Clear();
    boxes.QueueAnswer(IDYESTOALL);
    page->RemoveDeployAgents();
    // Office uses the first of them and Studio the second, so a single box means that the first
    // answer covered both.
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(ShownAgents().empty());
    EXPECT_TRUE(AgentsOf(L"Studio").empty());
    EXPECT_TRUE(AgentsOf(L"Office").empty());
}

} // namespace
} // namespace agentsdeploy
