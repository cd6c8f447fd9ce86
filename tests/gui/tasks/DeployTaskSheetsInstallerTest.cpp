// The ways into the deploy-task sheet: the explorer's operation over the operations installed
// before, the search results' criteria task, the user tables' stored tasks and the main menu's
// Tavik data sync task, installed and taken back together.

#include "gui/tasks/DeployTaskSheetsInstaller.h"

#include "DeploySheetFixture.h"
#include "gui/explore/search/DeployTaskSearchCriteria.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/shell/seams/UserTablesPropertiesShell.h"

#include <gtest/gtest.h>

#include <vector>

namespace kez::tasks::test {
namespace {

using kez::explore::EExploreOperation;

// The main menu's "Create Tavik deploy task..." (its id header clashes with the application's).
constexpr UINT ID_TAVIK_CREATE_DEPLOY_TASK = 2463;

// Answers every operation and records what reached it.
class CRecordingOperations : public kez::explore::IExploreOperations
{
public:
    bool IsAvailable(EExploreOperation) override { return true; }
    bool Open(const kez::explore::SExploreOperationRequest& request) override
    {
        opened.push_back(request.operation);
        return true;
    }
    std::vector<EExploreOperation> opened;
};

class DeployTaskSheetsInstallerTest : public DeploySheetFixture
{
protected:
    void SetUp() override
    {
        DeploySheetFixture::SetUp();
        previous = kez::explore::SetExploreOperations(&recording);
    }
    void TearDown() override
    {
        RemoveDeployTaskSheets(userTables, featureWindows);
        kez::explore::SetExploreOperations(previous);
        DeploySheetFixture::TearDown();
    }

    CRecordingOperations recording;
    kez::explore::IExploreOperations* previous = nullptr;
    kez::shell::CUserTablesPropertiesShell userTables;
    kez::shell::CFeatureWindowsTable featureWindows;
};

TEST_F(DeployTaskSheetsInstallerTest, InstallsEveryWayInAndTakesThemBack)
{
    InstallDeployTaskSheets(userTables, featureWindows);
    InstallDeployTaskSheets(userTables, featureWindows); // again: no second link
    kez::explore::IExploreOperations& operations = kez::explore::GetExploreOperations();
    EXPECT_NE(&operations, &recording);
    EXPECT_TRUE(featureWindows.IsAvailable(ID_TAVIK_CREATE_DEPLOY_TASK));
    EXPECT_TRUE(kez::explore::HasDeployTaskOfSearchCriteriaOpener());

    // Other operations go on to those installed before.
    kez::explore::SExploreOperationRequest request;
    request.operation = EExploreOperation::eDelete;
    EXPECT_TRUE(operations.Open(request));
    EXPECT_EQ(recording.opened, std::vector<EExploreOperation>{EExploreOperation::eDelete});

    // The deploy task opens the sheet for the selection, which is checked first.
    request.operation = EExploreOperation::eDeployTask;
    request.serverId = sourceId;
    request.parent = &*parent;
    request.rows = {Row(folder, L"work", CRowFiles::kTypeFolder), Row(files[0], L"a.scn")};
    EXPECT_TRUE(operations.IsAvailable(EExploreOperation::eDeployTask));
    EXPECT_TRUE(operations.Open(request));
    EXPECT_EQ(recording.opened.size(), 1u);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"folders/projects as well as files"), std::wstring::npos);

    // The user tables show a stored task.
    boxes.Clear();
    userTables.DisplayDeployTask(&*parent, *source, CUUID());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text.rfind(L"The UUID of this task is invalid!", 0), 0u);

    RemoveDeployTaskSheets(userTables, featureWindows);
    EXPECT_EQ(&kez::explore::GetExploreOperations(), &recording);
    EXPECT_FALSE(featureWindows.IsAvailable(ID_TAVIK_CREATE_DEPLOY_TASK));
    EXPECT_FALSE(kez::explore::HasDeployTaskOfSearchCriteriaOpener());
    boxes.Clear();
    userTables.DisplayDeployTask(&*parent, *source, CUUID());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text.find(L"The UUID of this task"), std::wstring::npos);
}

TEST_F(DeployTaskSheetsInstallerTest, OperationsInstalledOverItStillPassThroughAfterItsRemoval)
{
    InstallDeployTaskSheets(userTables, featureWindows);
    kez::explore::IExploreOperations& ours = kez::explore::GetExploreOperations();
    // Someone installs over ours, then ours is removed.
    CRecordingOperations over;
    kez::explore::SetExploreOperations(&over);
    RemoveDeployTaskSheets(userTables, featureWindows);
    EXPECT_EQ(&kez::explore::GetExploreOperations(), &over);
    kez::explore::SExploreOperationRequest request;
    request.operation = EExploreOperation::eDeployTask;
    EXPECT_TRUE(ours.Open(request));
    EXPECT_EQ(recording.opened, std::vector<EExploreOperation>{EExploreOperation::eDeployTask});
    kez::explore::SetExploreOperations(&recording);
}

} // namespace
} // namespace kez::tasks::test
