// The details pane's "Properties..." button against a logged-in server that stores the task:
// the deploy-task sheet opens for the task, editable unless the task is a realtime one.

#include "gui/tasks/DeploySheetFixture.h"
#include "gui/taskviews/running/DeployTasksRunningViewDetails.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using RunningDetails = CVDeployTasksRunningViewDetails;

// Presses the pane's properties button for a task stored on a logged-in server and checks the
// sheet that opens. The base fixture supplies the server, the files and the recorded message
// boxes; this class adds a holder window with the details view in it. A test stores a task, gives
// the view a matching record with Set, presses the button and finds the sheet among the view's
// child windows. Each sheet has to be closed before the next press, since the test expects exactly
// one.
class RunningDetailsPropertiesTest : public kez::tasks::test::DeploySheetFixture
{
protected:
    void SetUp() override
    {
        DeploySheetFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here before the windows are built.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(holder.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 500, 800}, nullptr, 0));
        view = new RunningDetails;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 500, 800}, &holder, 1));
        view->SendInitialUpdate();
    }
    // Goes from the inside out: sheets, view, holder, then the base fixture. The condition of the
    // loop is never true, so pending messages of the closed sheets are handled for the whole 20
    // ms.
    void TearDown() override
    {
        for (CPropSheetDeploy* sheet : Sheets())
            sheet->DestroyWindow();
        kez::ui::test::RunLoopUntil([] { return false; }, 20);
        if (view && view->GetSafeHwnd())
            view->DestroyWindow();
        if (holder.GetSafeHwnd())
            holder.DestroyWindow();
        DeploySheetFixture::TearDown();
    }

    // The sheets open under the pane.
    std::vector<CPropSheetDeploy*> Sheets() const
    {
        std::vector<CPropSheetDeploy*> sheets;
        if (!view || !view->GetSafeHwnd())
            return sheets;
        for (CWnd* window : view->GetChildren())
            if (auto* sheet = dynamic_cast<CPropSheetDeploy*>(window))
                sheets.push_back(sheet);
        return sheets;
    }

    void PressProperties()
    {
        CWnd* button = view->GetDlgItem(RunningDetails::kIdPbProperties);
        ASSERT_NE(button, nullptr);
        // Sends what a click on the button would send: the button's id with notification code 0
        // and the button's window handle.
        view->SendMessage(WM_COMMAND, MAKEWPARAM(RunningDetails::kIdPbProperties, 0),
                          reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }

    CWnd holder;
    RunningDetails* view = nullptr;
};

TEST_F(RunningDetailsPropertiesTest, OpensTheStoredTaskOfTheSourceServer)
{
    CVXMLDeployTaskCommand command;
    command.SourceServer = ServerInfo(L"Source");
    command.DestinationServers.emplace_back(ServerInfo(L"Target"), targetFolder, L"/deploy/in", true);
    command.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
    command.DeployListFiles = {{kTypeScene, files[0]}};
    const CDBTask task = WriteTask(command, L"Nightly");
    ASSERT_FALSE(task.TaskID.IsNull());

    struct Case
    {
        std::int32_t type;
        bool editable;
    };
    std::uint32_t threadId = 1;
    // Both passes show the same stored task and differ in the type of the run: type 1 opens an
    // editable sheet, type 4, realtime, a read-only one.
    for (const Case c : {Case{1, true}, Case{4, false}}) {
        SRunningTaskDetails shown;
        shown.agentName = L"Agent1";
        shown.threadId = threadId++;
        shown.taskUUID = task.TaskID;
        shown.type = c.type;
        shown.state = 2;
        shown.name = L"Nightly";
        shown.sourceServer = CKezDbServerBase::GetDisplayName(source);
        shown.owner = L"Administrator";
        view->Set(shown);
        PressProperties();
        const std::vector<CPropSheetDeploy*> sheets = Sheets();
        ASSERT_EQ(sheets.size(), 1u) << c.type;
        EXPECT_EQ(sheets.front()->m_usServerId, sourceId) << c.type;
        EXPECT_EQ(sheets.front()->m_bEditable, c.editable) << c.type;
        sheets.front()->DestroyWindow();
        // Waits until the closed sheet has left the view's children; otherwise the next pass could
        // count two.
        kez::ui::test::RunLoopUntil([this] { return Sheets().empty(); }, 2000);
    }
    // No message box came up in either pass, so the sheets opened without an error or a question.
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
