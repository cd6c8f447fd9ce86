#include "gui/actionlog/ActionLogWorkerArchiveExportRowFiles.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesExport.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "gui/actionlog/ArchiveDialogsFake.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/actionlog/WorkerColumns.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <set>

namespace kez::actionlog::test {
namespace {

using CArchiveExportWorker = CActionLogWorkerArchiveExportRowFiles;

class ArchiveExportWorkerTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {CArchiveExportWorker::kTypeName};
        previous = SetPreparationDialogs(&dialogs);
        dir = kez::test::TestEnvironment::MakeTempDir("archive-export");
        data = connection->GetUuidFast("/data", 3);
        ASSERT_FALSE(data.IsNull());
        // /data/src: a.txt (also linked into sub as "a link.txt"), b.txt; /data/src/sub: c.txt.
        src = AddContainer(data, "src", 1);
        sub = AddContainer(src, "sub", 1);
        a = AddIn(src, "a.txt");
        b = AddIn(src, "b.txt");
        c = AddIn(sub, "c.txt");
        ASSERT_TRUE(connection->WriteFolderLinkEx(a, sub, "a link.txt")) << connection->GetLastErrorStr();
        CreateArchive();
    }
    void TearDown() override
    {
        if (dialogs.opened)
            dialogs.Finish(false);
        kez::ui::test::RunLoopUntil([] { return false; }, 50);
        ServerWorkerFixture::TearDown();
        SetPreparationDialogs(previous);
    }

    CUUID AddIn(const CUUID& parent, const std::string& name)
    {
        kez::engine::NewFileWithContent file;
        file.folder = parent;
        file.name = name;
        file.type = kTypeScene;
        kez::engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->CreateFileWithContent(admin, file, created, error)) << error.GetText();
        return created.uuid;
    }
    void CreateArchive(const char* name = "target.kza")
    {
        CVDBArchive archive;
        ASSERT_TRUE(archive.Create(FullPath(name).c_str(), 0x80000, nullptr)) << archive.GetLastErrorStr();
    }
    std::string FullPath(const char* name = "target.kza") const { return (dir / name).string(); }
    SFilePathParts ArchivePath(const char* name = "target.kza") const
    {
        return SFilePathParts(dir.wstring(), std::filesystem::path(name).wstring(), true);
    }
    std::unique_ptr<CVDBArchive> Reload()
    {
        auto archive = std::make_unique<CVDBArchive>();
        EXPECT_TRUE(archive->Load(FullPath().c_str(), 0x10003C00)) << archive->GetLastErrorStr();
        return archive;
    }
    std::unique_ptr<CRowFiles> Listed(const CUUID& uuid, const std::wstring& name, unsigned short type, const CUUID* in)
    {
        auto row = Row(uuid, name, type);
        if (in)
            row->AddFolderUUID(*in);
        return row;
    }
    CDlgActionLog* Open(const std::vector<CRow*>& rows, int* result = nullptr, const char* name = "target.kza")
    {
        return CArchiveExportWorker::OpenActionLog(serverId, rows, ArchivePath(name), nullptr, result, true, nullptr);
    }
    // Opens, ends the dialog with the user's link-name choice and waits for the entries.
    CDlgActionLog* Prepare(const std::vector<CRow*>& rows, std::optional<bool> allLinkNames, std::size_t entries)
    {
        CDlgActionLog* window = Open(rows);
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(dialogs.opened.has_value());
        if (!window || !dialogs.opened)
            return nullptr;
        dialogs.Finish(true, [&](CArchiveDialogsFake::SOpened& o) {
            if (allLinkNames)
                *o.allLinkNames = *allLinkNames;
        });
        EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == entries; }));
        return window;
    }
    static std::set<std::string> Names(const CVDBArchive& archive, const CUUID& uuid)
    {
        std::set<std::string> names;
        const CAFileHeader* header = archive.GetFileTable().GetFile(uuid);
        for (std::size_t i = 0; header && header->GetPathNames().GetFileName(i); ++i)
            names.insert(header->GetPathNames().GetFileName(i)->GetPathName());
        return names;
    }
    static std::set<std::string> EntryPoints(const CVDBArchive& archive)
    {
        std::set<std::string> points;
        for (const CAFileNameBase* entry : archive.GetEntryPoints())
            points.insert(entry->GetPathName());
        return points;
    }

    CArchiveDialogsFake dialogs;
    IPreparationDialogs* previous = nullptr;
    std::filesystem::path dir;
    CUUID data, src, sub, a, b, c;
};

TEST_F(ArchiveExportWorkerTest, TheWindowTheColumnsAndTheLogNames)
{
    const SActionLogParams named = CArchiveExportWorker::MakeParams(serverId, ArchivePath());
    EXPECT_EQ(named.m_strTitle, L"Export to archive 'target.kza'... (from server '" +
                                    *CKezDbServers::PeekInstance()->GetServerName(serverId) + L"')");
    EXPECT_EQ(CArchiveExportWorker::MakeParams(200, ArchivePath()).m_strTitle, L"Export to archive 'target.kza'...");
    EXPECT_EQ(named.m_strProgressCaption, L"Export to archive...");
    EXPECT_EQ(named.m_strActionButtonText, L"&Export");
    EXPECT_EQ(named.m_uiIconId, 698u);
    EXPECT_TRUE(named.m_bProgressColumn);
    EXPECT_FALSE(named.m_bShowContinueOnError);
    EXPECT_FALSE(named.m_bWriteLogFile);

    CArchiveExportWorker worker(serverId, ArchivePath());
    EXPECT_EQ(ColumnsOf(worker), (ColumnTable{{CRowFiles::eColName, L"File", 200},
                                              {CRowFiles::eColUUID, L"UUID", 230},
                                              {4711, L"Objects", 55},
                                              {4712, L"Size", 70}}));
    EXPECT_EQ(worker.GetWorkerName(), L"ExportToArchive");
    EXPECT_NE(worker.GetLogSubFolder().find(L"\\ExportToArchive\\"), std::wstring::npos);
    EXPECT_TRUE(worker.GetAllLinkNames());
    EXPECT_TRUE(worker.ModifiesArchive());
    EXPECT_TRUE(worker.NeedsWorkerSession());

    // A copy keeps the map and the flag.
    worker.SetAllLinkNames(false);
    worker.GetEntryPoints()[a] = true;
    std::unique_ptr<CActionLogWorkerBase> copy(worker.Clone());
    auto* cloned = dynamic_cast<CArchiveExportWorker*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_FALSE(cloned->GetAllLinkNames());
    EXPECT_EQ(cloned->GetEntryPoints(), (std::map<CUUID, bool>{{a, true}}));
}

TEST_F(ArchiveExportWorkerTest, OpeningRefusesWithItsResultCodes)
{
    auto row = Listed(a, L"a.txt", kTypeScene, &src);
    struct Case
    {
        const char* name;
        std::uint16_t server;
        const char* archive;
        std::vector<CRow*> rows;
        bool makesDialog;
        int result;
        std::size_t boxes;
    };
    const std::vector<Case> cases = {
        {"no archive file", serverId, "none.kza", {row.get()}, true, CArchiveExportWorker::eOpenNotWritable, 1},
        {"server 0", 0, "target.kza", {row.get()}, true, CArchiveExportWorker::eOpenNoServer, 0},
        {"server 255", 255, "target.kza", {row.get()}, true, CArchiveExportWorker::eOpenNoServer, 0},
        {"no rows", serverId, "target.kza", {}, true, CActionLogWorkerBase::eNothingToAdd, 0},
        {"no dialog", serverId, "target.kza", {row.get()}, false, CActionLogWorkerBase::eNotPrepared, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        dialogs.makes = c.makesDialog;
        int result = -1;
        EXPECT_EQ(CArchiveExportWorker::OpenActionLog(c.server, c.rows, ArchivePath(c.archive), nullptr, &result, true,
                                                      nullptr),
                  nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(boxes.Count(), c.boxes);
        std::vector<CDlgActionLog*> windows;
        kez::ui::test::RunLoopUntil([] { return false; }, 20);
        EXPECT_EQ(CDlgActionLog::FindByWorkerType(CArchiveExportWorker::kTypeName, windows), 0u)
            << "a hidden empty window stays";
    }

    // The selection of a list: nothing selected opens nothing.
    CVListCtrl list(true);
    int result = -1;
    EXPECT_EQ(CArchiveExportWorker::OpenActionLogForSelection(serverId, &list, ArchivePath(), -1, nullptr, &result,
                                                              true, nullptr),
              nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CArchiveExportWorker::OpenActionLogForSelection(serverId, nullptr, ArchivePath(), -1, nullptr, &result,
                                                              true, nullptr),
              nullptr);
}

TEST_F(ArchiveExportWorkerTest, ThePreparationHandsItsRowsAndTheOptionToTheDialog)
{
    COptionsArchivesExport* options = CKezDbManagerOptions::Instance()->GetOptionsArchivesExport();
    auto file = Listed(a, L"a.txt", kTypeScene, &src);
    auto unlisted = Row(b, L"b.txt");
    // A folder column without a value becomes the null folder.
    auto nullFolder = Row(c, L"c.txt");
    nullFolder->AddNullColumn<CUUID>(CRowFiles::eColFolderUUID);
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option);
        options->SetOptionValue<bool>(COptionsArchivesExport::idDefaultAllLinknames, option);
        CDlgActionLog* window = Open({file.get(), unlisted.get(), nullFolder.get()});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(dialogs.opened.has_value());
        EXPECT_EQ(dialogs.allLinkNamesAtOpen, option);
        EXPECT_EQ(*dialogs.opened->serverId, serverId);
        EXPECT_EQ(dialogs.opened->archivePath->GetFullPath(), ArchivePath().GetFullPath());
        EXPECT_EQ(dialogs.opened->message, CDlgActionLog::GetMessageIdModelessPreparationFinished());
        const std::vector<CRowFiles*>& prepared = *dialogs.opened->prepared;
        ASSERT_EQ(prepared.size(), 3u);
        EXPECT_EQ(prepared[0]->GetFolderUUID(), src);
        EXPECT_FALSE(prepared[1]->HasColumn(CRowFiles::eColFolderUUID));
        ASSERT_TRUE(prepared[2]->HasColumn(CRowFiles::eColFolderUUID));
        ASSERT_NE(prepared[2]->GetFolderUUIDValue()->Get(), nullptr);
        EXPECT_TRUE(prepared[2]->GetFolderUUID().IsNull());

        // While the dialog works on the rows, nothing more comes in.
        auto* worker = dynamic_cast<CArchiveExportWorker*>(window->GetWorker());
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(worker->PrepareAddToActionLogSpecialized({file.get()}), CArchiveExportWorker::ePreparationPending);
        EXPECT_EQ(worker->AddToActionLog({file.get()}), CActionLogWorkerBase::eCancelled);
        EXPECT_FALSE(worker->CanAddItems());
        EXPECT_EQ(dialogs.count, option ? 2 : 1);
        EXPECT_EQ(prepared.size(), 3u);

        dialogs.Finish(true);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 3; }));
        EXPECT_EQ(CellText(*window, 0, 4711), L"1");
        EXPECT_EQ(CellText(*window, 0, 4712), L"2.00 KB");
        window->DestroyWindow();
    }
    options->SetOptionValue<bool>(COptionsArchivesExport::idDefaultAllLinknames, true);
}

TEST_F(ArchiveExportWorkerTest, LinkNamesDecideWhichNamesAnObjectBrings)
{
    struct Case
    {
        const char* name;
        std::optional<bool> allLinkNames; // the user's choice; none: the dialog keeps the default
        bool listedInSub;                 // the row of a.txt was listed in sub, else no folder
        std::set<std::string> namesOfA;
    };
    const std::vector<Case> cases = {
        {"all link names, by default", std::nullopt, true, {"/src/a.txt", "/src/sub/a link.txt"}},
        {"one name: the listed folder's", false, true, {"/src/sub/a link.txt"}},
        {"one name, no folder: the null folder", false, false, {"/a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateArchive();
        auto row = Listed(a, L"a.txt", kTypeScene, c.listedInSub ? &sub : nullptr);
        CDlgActionLog* window = Prepare({row.get()}, c.allLinkNames, 1);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), L"Successfully added!");
        EXPECT_EQ(ErrorCode(*window, 0), L"");
        const auto archive = Reload();
        EXPECT_EQ(Names(*archive, a), c.namesOfA);
        EXPECT_EQ(EntryPoints(*archive), (std::set<std::string>{*c.namesOfA.begin()}));
        window->DestroyWindow();
    }
}

TEST_F(ArchiveExportWorkerTest, SelectedFoldersAndAddedObjectsBecomeEntryPoints)
{
    auto file = Listed(b, L"b.txt", kTypeScene, &src);
    auto folder = Listed(sub, L"sub", 1, &src);
    const CUUID gone("12345678-0000-0000-0000000000000009");
    auto missing = Listed(gone, L"gone.txt", kTypeScene, &src);
    CDlgActionLog* window = Open({file.get(), folder.get(), missing.get()});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(dialogs.opened.has_value());
    // The analysis brings the folder's content as rows of their own.
    dialogs.Finish(true, [&](CArchiveDialogsFake::SOpened& o) {
        auto content = Listed(c, L"c.txt", kTypeScene, &sub);
        o.prepared->push_back(content.release());
    });
    // The folder is no entry.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 3; }));
    auto* worker = dynamic_cast<CArchiveExportWorker*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->GetEntryPoints(), (std::map<CUUID, bool>{{b, false}, {sub, true}, {gone, false}}));

    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Successfully added!");
    EXPECT_EQ(Info(*window, 1), L"Error occurred while adding!");
    EXPECT_EQ(ErrorCode(*window, 1),
              CKezDbServerBase::GetErrorCodeAsString(CVDBConstants::DBERROR(CVDBArchive::eErrNoEntry)));
    EXPECT_EQ(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eFailed);
    EXPECT_EQ(Info(*window, 2), L"Successfully added!");
    // The registered ones left the map; the failed object stays unmarked.
    EXPECT_EQ(worker->GetEntryPoints(), (std::map<CUUID, bool>{{gone, false}}));

    const auto archive = Reload();
    EXPECT_EQ(EntryPoints(*archive), (std::set<std::string>{"/src/b.txt", "/src/sub"}));
    EXPECT_NE(archive->GetFileTable().GetFile(c), nullptr);
    EXPECT_EQ(archive->GetFileTable().GetFile(gone), nullptr);
    // The run holds the archive no longer.
    EXPECT_TRUE(CArchiveExportWorker::CanOpenArchiveForWriting(ArchivePath().GetFullPath(), false));
}

} // namespace
} // namespace kez::actionlog::test
