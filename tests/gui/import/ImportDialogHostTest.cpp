#include "DlgImportFixture.h"

#include "gui/shell/startup/ImportPreCheck.h"

#include <QTest>

namespace kez::import::test {
namespace {

// Lets every import start.
class PassingPreCheck : public CImportPreCheckServices
{
public:
    bool EvaluateProcesses(int* instances, std::set<DWORD>*) override
    {
        *instances += 1;
        return true;
    }
    bool IsImportWindowPresent() override { return false; }
    int StartImportEngine(std::wstring& path, DBVERSION& version) override
    {
        path = L"/opt/kez/kez_import.exe";
        version = kez::shell::MinimumImportEngineVersion();
        return eEngineStarted;
    }
};

using ImportDialogHostTest = DlgImportTest;

TEST_F(ImportDialogHostTest, AnswersForNoDialog)
{
    kez::shell::IImportDialogHost& host = kez::shell::GetImportDialogHost();
    EXPECT_TRUE(host.CanCreateImportDialog());
    EXPECT_EQ(host.GetImportDialog(), nullptr);
    EXPECT_EQ(host.GetImportKind(), 0);
    bool asked = true;
    EXPECT_TRUE(host.IsImportDialogClosable(&asked));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(kez::shell::GetServerImports().IsImportRunningOnServer(serverId));
    host.FreeImportDialog();
    EXPECT_FALSE(host.CreateImportDialog(AfxGetMainWnd(), 9));
    EXPECT_EQ(host.GetImportDialog(), nullptr);
}

TEST_F(ImportDialogHostTest, TheImportCommandsOpenOneDialog)
{
    kez::shell::IImportDialogHost& host = kez::shell::GetImportDialogHost();
    PassingPreCheck services;
    // Resume: the backup file is asked for at once; the user cancels.
    CancelFileDialog();
    ASSERT_TRUE(kez::shell::OpenImportDialog(services, L"Console", AfxGetMainWnd(), true, 4));
    CWnd* open = host.GetImportDialog();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open, CDlgImport::GetOpenDialog());
    EXPECT_TRUE(open->IsWindowVisible());
    EXPECT_EQ(host.GetImportKind(), 4);

    // A further command brings the open one forward and keeps its kind.
    ASSERT_TRUE(kez::shell::OpenImportDialog(services, L"Console", AfxGetMainWnd(), true, 1));
    EXPECT_EQ(host.GetImportDialog(), open);
    EXPECT_EQ(host.GetImportKind(), 4);
    CDlgImport::GetOpenDialog()->m_uiSourceKind = eImportSourceResumeArchives;
    EXPECT_EQ(host.GetImportKind(), 5);

    host.FreeImportDialog();
    EXPECT_EQ(host.GetImportDialog(), nullptr);
    EXPECT_EQ(CDlgImport::GetOpenDialog(), nullptr);
}

TEST_F(ImportDialogHostTest, ARunningImportHoldsItsServer)
{
    CDlgImport& dialog = Open();
    kez::shell::IServerImports& imports = kez::shell::GetServerImports();
    EXPECT_FALSE(imports.IsImportRunningOnServer(serverId));
    EXPECT_FALSE(imports.IsImportRunningOnServer(255));
    EXPECT_EQ(dialog.GetRunningServerId(), 255);

    dialog.m_bAnalyzing = true;
    EXPECT_EQ(dialog.GetRunningServerId(), serverId);
    EXPECT_TRUE(imports.IsImportRunningOnServer(serverId));
    EXPECT_TRUE(imports.IsImportRunningOnServer(255));
    EXPECT_FALSE(imports.IsImportRunningOnServer(static_cast<unsigned short>(serverId + 1)));

    // The main frame's close asks through the host.
    kez::shell::IImportDialogHost& host = kez::shell::GetImportDialogHost();
    bool asked = true;
    boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(host.IsImportDialogClosable(&asked));
    EXPECT_FALSE(asked);
    boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(host.IsImportDialogClosable(&asked));
    EXPECT_TRUE(asked);
    EXPECT_EQ(boxes.Count(), 2u);
    dialog.m_bAnalyzing = false;
    dialog.DeleteWaitCursor();
}

TEST_F(ImportDialogHostTest, TheMainFramesCloseWaitsUntilTheDialogIsFreed)
{
    Open();
    kez::shell::IImportDialogHost& host = kez::shell::GetImportDialogHost();
    bool asked = true;
    ASSERT_TRUE(host.IsImportDialogClosable(&asked));
    EXPECT_FALSE(asked);
    host.GetImportDialog()->PostMessage(WM_CLOSE);
    // The close timer's test: the application no longer holds a dialog.
    EXPECT_TRUE(QTest::qWaitFor([&host] { return host.GetImportDialog() == nullptr; }, 10000));
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace kez::import::test
