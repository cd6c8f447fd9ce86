// Server objects pasted into an archive reach the export worker's window.

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "gui/actionlog/ActionLogWorkerArchiveExportRowFiles.h"
#include "gui/actionlog/ArchiveDialogsFake.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/archiveswindow/ArchivesDropTargets.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace kez::actionlog::test {
namespace {

using CWorker = CActionLogWorkerArchiveExportRowFiles;

// Follows a paste from the clipboard to the export worker's window, with a server connection from
// the base fixture and only the preparation dialogs replaced by a fake.
class ArchivesExportPasteTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        // A failed assertion in the base class only leaves its own function, so without this check
        // setup would go on without a working server.
        if (HasFatalFailure())
            return;
        workerTypes = {CWorker::kTypeName};
        KezAD::SetServerDirectory(&directory);
        previous = SetPreparationDialogs(&dialogs);
        dir = kez::test::TestEnvironment::MakeTempDir("archive-paste");
        CVDBArchive archive;
        // The archive has to exist, because pasting into one that cannot be written is refused.
        ASSERT_TRUE(archive.Create((dir / "target.kza").string().c_str(), 0x80000, nullptr))
            << archive.GetLastErrorStr();
    }
    void TearDown() override
    {
        // A test that stopped early may leave a preparation open; it is declined before the
        // windows and the fake go away.
        if (dialogs.opened)
            dialogs.Finish(false);
        ClipboardUtility::EmptyClipboard();
        ServerWorkerFixture::TearDown();
        SetPreparationDialogs(previous);
        KezAD::SetServerDirectory(nullptr);
    }

    // The server's objects on the clipboard, as its lists copy them.
    void CopyObjects(const std::vector<CUUID>& objects)
    {
        // The source is the connected server's own display name, from which the paste finds the
        // server's id again.
        ClipboardUtility::CClipboardKezFiles files(CKezDbServerBase::GetDisplayName(connection.get()),
                                                   ClipboardUtility::kOperationNone, false);
        for (const CUUID& uuid : objects)
            files.AddRow(*Row(uuid, L"object"));
        files.PrepareHeader();
        ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(files, false, nullptr));
    }

    kez::shell::CServerDirectoryOfServers directory;
    CArchiveDialogsFake dialogs;
    IPreparationDialogs* previous = nullptr;
    std::filesystem::path dir;
};

TEST_F(ArchivesExportPasteTest, PastedObjectsGoToTheExportWindowOfTheArchive)
{
    const CUUID a = AddContainer(folder, "a", 1);
    const CUUID b = AddContainer(folder, "b", 1);
    CopyObjects({a, b});
    const SFilePathParts archive(dir.wstring(), L"target.kza", true);
    ASSERT_TRUE(kez::archiveswindow::ExportClipboardIntoArchive(archive));

    std::vector<CDlgActionLog*> windows;
    CDlgActionLog::FindByWorkerType(CWorker::kTypeName, windows);
    ASSERT_EQ(windows.size(), 1u);
    // Checked before the fields are read, since without an opened dialog there is nothing to
    // dereference.
    ASSERT_TRUE(dialogs.opened.has_value());
    EXPECT_EQ(*dialogs.opened->serverId, serverId);
    EXPECT_EQ(dialogs.opened->archivePath->GetFullPath(), archive.GetFullPath());
    std::vector<CUUID> prepared;
    for (const CRowFiles* row : *dialogs.opened->prepared)
        prepared.push_back(row->GetUUID());
    // Both objects arrive, in the order in which they were copied.
    EXPECT_EQ(prepared, (std::vector<CUUID>{a, b}));
    dialogs.Finish(true);
    // Accepting the dialog lets the worker go on; it fills the window while the loop runs, one
    // entry for each of the two objects.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return windows[0]->GetEntryCount() == 2; }));

    // An archive that cannot be written is reported, and nothing more opens.
    dialogs.count = 0;
    // In place before the call, so that the message box is answered and counted instead of waiting
    // for a user.
    kez::test::MessageBoxResponder boxes;
    EXPECT_FALSE(kez::archiveswindow::ExportClipboardIntoArchive(SFilePathParts(dir.wstring(), L"none.kza", true)));
    EXPECT_EQ(dialogs.count, 0);
    EXPECT_EQ(boxes.Count(), 1u);
}

} // namespace
} // namespace kez::actionlog::test
