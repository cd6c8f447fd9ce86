#include "gui/actionlog/ActionLogWorkerArchiveImportRowFiles.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesImport.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/kezarchive/ArchiveFixture.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "gui/actionlog/ActionLogWorkerArchiveExportRowFiles.h"
#include "gui/actionlog/ArchiveDialogsFake.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/actionlog/VQZMDBArchiveActionLog.h"
#include "gui/actionlog/WorkerColumns.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

namespace kez::actionlog::test {
namespace {

using CArchiveImportWorker = CActionLogWorkerArchiveImportRowFiles;
using SOpened = CArchiveDialogsFake::SOpened;

// An import worker that records the root of the archive's database after each entry.
class CRootRecordingImportWorker : public CArchiveImportWorker
{
public:
    using CArchiveImportWorker::CArchiveImportWorker;
    CActionLogWorkerBase* Clone() const override { return new CRootRecordingImportWorker(*this); }
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override
    {
        const bool goOn = CArchiveImportWorker::ProcessItem(window, item, ok);
        if (CVQZMDBArchiveActionLog* archive = GetArchive(); archive && archive->DB())
            roots.push_back(archive->DB()->GetRoot());
        return goOn;
    }
    // Shared with the copies: the window's worker is a clone.
    static inline std::vector<CUUID> roots;
};

// An import worker whose entries name no target path, as when the target server was not
// connected while they were prepared.
class CUntargetedImportWorker : public CArchiveImportWorker
{
public:
    using CArchiveImportWorker::CArchiveImportWorker;
    CActionLogWorkerBase* Clone() const override { return new CUntargetedImportWorker(*this); }
    void ResolveTargetServer() override {}
};

class ArchiveImportWorkerTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {CArchiveImportWorker::kTypeName, CActionLogWorkerArchiveExportRowFiles::kTypeName,
                       CDlgActionLog::GetWorkerTypeName(CRootRecordingImportWorker(serverId, SFilePathParts())),
                       CDlgActionLog::GetWorkerTypeName(CUntargetedImportWorker(serverId, SFilePathParts()))};
        previous = SetPreparationDialogs(&dialogs);
        dir = kez::test::TestEnvironment::MakeTempDir("archive-import");
        data = connection->GetUuidFast("/data", 3);
        ASSERT_FALSE(data.IsNull());
        CRootRecordingImportWorker::roots.clear();
    }
    void TearDown() override
    {
        if (dialogs.opened)
            dialogs.Finish(false);
        kez::ui::test::RunLoopUntil([] { return false; }, 50);
        CloseWorkerWindows();
        if (depot) {
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(depot.get()));
            depot.reset();
        }
        ServerWorkerFixture::TearDown();
        SetPreparationDialogs(previous);
    }

    std::string FullPath(const std::string& name) const { return (dir / name).string(); }
    SFilePathParts ArchivePath(const std::string& name) const
    {
        return SFilePathParts(dir.wstring(), std::filesystem::path(name).wstring(), true);
    }
    // The fixture archive (changed by edit) at name.
    void WriteArchive(const std::string& name, const std::function<void(kez::kza::ArchiveModel&)>& edit = {})
    {
        kez::kza::ArchiveModel model = fixture.Model();
        if (edit)
            edit(model);
        CVDBArchive archive;
        ASSERT_TRUE(archive.LoadModel(model));
        for (const auto& file : model.files)
            if (file.uuid == fixture.linked) {
                ASSERT_TRUE(archive.SetUnitData(file.uuid, 0, fixture.unit0));
                ASSERT_TRUE(archive.SetUnitData(file.uuid, 1, fixture.unit1));
                ASSERT_TRUE(archive.SetUnitData(file.uuid, 2, fixture.unit2));
            }
        ASSERT_TRUE(archive.Save(FullPath(name).c_str())) << archive.GetLastErrorStr();
    }
    // A row of the archive's content list; folder, when given, is where it was listed.
    static std::unique_ptr<CRowFiles> Entry(const CUUID& uuid, const std::wstring& name, unsigned short type,
                                            const CUUID* folder = nullptr)
    {
        auto row = std::make_unique<CRowFiles>(0, uuid, name, type, 100, false);
        if (folder)
            row->AddFolderUUID(*folder);
        return row;
    }
    CDlgActionLog* Open(const std::string& archive, const std::vector<CRow*>& rows, const CUUID& target,
                        int* result = nullptr, bool reuse = true)
    {
        return CArchiveImportWorker::OpenActionLog(serverId, rows, ArchivePath(archive), target, nullptr, result, reuse,
                                                   nullptr);
    }
    // Ends the open dialog with the user's choice and waits for the entries.
    bool Finish(CDlgActionLog& window, std::size_t entries, const std::function<void(SOpened&)>& choose = {})
    {
        if (!dialogs.opened)
            return false;
        dialogs.Finish(true, choose);
        return kez::ui::test::RunLoopUntil([&] { return window.GetEntryCount() == entries; });
    }
    static std::function<void(SOpened&)> Modes(int importMode, int overwriteMode = 1)
    {
        return [=](SOpened& o) {
            o.options->m_nImportMode = importMode;
            o.options->m_nOverwriteMode = overwriteMode;
        };
    }
    CUUID Folder(const std::string& name) { return AddContainer(data, name, 1); }
    CUUID At(const std::string& path) { return connection->GetUuidFast(path.c_str(), -1); }

    kez::test::ArchiveFixture fixture;
    CArchiveDialogsFake dialogs;
    IPreparationDialogs* previous = nullptr;
    std::filesystem::path dir;
    CUUID data;
    std::unique_ptr<CKezDbServer> depot;
};

TEST_F(ArchiveImportWorkerTest, ModeTextsAndTheirOrder)
{
    const ADTexter<int, NVArchiveImportMode::CVMode> importTexter;
    const ADTexter<int, NVArchiveOverwriteMode::CVMode> overwriteTexter;
    const std::vector<std::tuple<int, std::wstring, std::wstring>> texts = {
        {1, L"Copy to target folder only", L"Overwrite"},
        {2, L"Rebuild original structure", L"Duplicate"},
        {3, L"Rebuild structure under target folder", L"Skip"},
        {4, L"Unknown", L"Interactive"},
        {0, L"Unknown", L"Unknown"},
        {-7, L"Unknown", L"Unknown"},
    };
    for (const auto& [mode, importText, overwriteText] : texts) {
        const AD<int> value(mode);
        std::wstring out;
        EXPECT_EQ(importTexter.GetText(out, &value), importText) << mode;
        EXPECT_EQ(overwriteTexter.GetText(out, &value), overwriteText) << mode;
    }
    const AD<bool> other(true);
    std::wstring out = L"x";
    EXPECT_EQ(importTexter.GetText(out, &other), L"");

    // By the texts: "Duplicate" < "Interactive" < "Overwrite" < "Skip" < "Unknown".
    const ADLesser<int, NVArchiveOverwriteMode::CVMode> overwriteLesser;
    const ADLesser<int, NVArchiveImportMode::CVMode> importLesser;
    const AD<int> one(1), two(2), three(3), four(4), nine(9);
    const std::vector<std::tuple<const AD<int>*, const AD<int>*, bool, bool>> order = {
        // a, b, overwrite a < b, import a < b
        {&one, &two, false, true},   {&two, &one, true, false},     {&four, &one, true, false},
        {&three, &nine, true, true}, {&nine, &three, false, false}, {&one, &one, false, false},
    };
    for (const auto& [a, b, overwriteLess, importLess] : order) {
        EXPECT_EQ(overwriteLesser.IsLess(a, b), overwriteLess) << *a->Get() << " " << *b->Get();
        EXPECT_EQ(importLesser.IsLess(a, b), importLess) << *a->Get() << " " << *b->Get();
    }
    EXPECT_TRUE(overwriteLesser.IsLess(&other, &one));
    EXPECT_TRUE(importLesser.IsLess(&one, &other));
}

TEST_F(ArchiveImportWorkerTest, EveryAnswerOfTheRestoreHasItsTexts)
{
    const CVDBConstants::DBERROR plain(CVDBArchive::eErrInvalid);
    const CVDBConstants::DBERROR links(CVDBArchive::eErrFolderLinks);
    const std::wstring plainCode = CKezDbServerBase::GetErrorCodeAsString(plain);
    const std::wstring linksCode = CKezDbServerBase::GetErrorCodeAsString(links);
    struct Case
    {
        int restored;
        const CVDBConstants::DBERROR* error;
        bool validated;
        bool ok;
        std::wstring info;
        std::wstring errorCode;
    };
    const std::wstring failed = L"Error occurred while importing!";
    const std::wstring linkFailure = L"Error: Could not create all folder-links - due to permission settings!";
    const std::vector<Case> cases = {
        {1, &plain, false, true, L"Successfully imported!", L""},
        {3, &plain, false, true, L"Successfully imported!", L"3 files were imported"},
        {0, &plain, false, false, failed, L"No file was imported"},
        {-1, &plain, true, false, failed, plainCode + L" why"},
        {-1, &links, true, false, linkFailure, linksCode + L" why"},
        {-1, &links, false, false, failed, linksCode + L" why"},
        {-2, &plain, false, false, failed, L"Import got aborted"},
        {-3, &plain, false, false, failed, L"An unexpected error occurred"},
        {-100, &plain, false, false, failed, L"An unexpected error occurred"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restored);
        const CArchiveImportWorker::SRestoreOutcome outcome =
            CArchiveImportWorker::DescribeRestore(c.restored, *c.error, "why", c.validated);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.info, c.info);
        EXPECT_EQ(outcome.errorCode, c.errorCode);
    }
}

TEST_F(ArchiveImportWorkerTest, TheWindowColumnsAndOptionsOfAWorker)
{
    const SActionLogParams named = CArchiveImportWorker::MakeParams(serverId, ArchivePath("in.kza"));
    EXPECT_EQ(named.m_strTitle, L"Import from archive 'in.kza'... (to server '" +
                                    *CKezDbServers::PeekInstance()->GetServerName(serverId) + L"')");
    EXPECT_EQ(CArchiveImportWorker::MakeParams(200, ArchivePath("in.kza")).m_strTitle,
              L"Import from archive 'in.kza'...");
    EXPECT_EQ(named.m_strActionButtonText, L"&Import");
    EXPECT_EQ(named.m_uiIconId, 699u);
    EXPECT_TRUE(named.m_bProgressColumn);

    CArchiveImportWorker worker(serverId, ArchivePath("in.kza"));
    EXPECT_EQ(worker.GetWorkerName(), L"ImportFromArchive");
    EXPECT_FALSE(worker.ModifiesArchive());
    EXPECT_EQ(worker.GetArchiveMode(), -1);
    EXPECT_EQ(worker.GetOptions().GetModeBits(), 0x15A4F1u);
    EXPECT_EQ(ColumnsOf(worker), (ColumnTable{{CRowFiles::eColName, L"File", 200},
                                              {CRowFiles::eColUUID, L"UUID", 230},
                                              {4711, L"Objects", 55},
                                              {4712, L"Size", 70},
                                              {4714, L"To", 130},
                                              {4713, L"Target UUID", 80},
                                              {4715, L"Import mode", 80},
                                              {4716, L"Overwrite mode", 80},
                                              {4717, L"Overwrite name", 80},
                                              {4719, L"Force link name creation", 80},
                                              {4721, L"Overwrite creation date", 80},
                                              {4722, L"Overwrite modification date", 80},
                                              {4723, L"Overwrite owner", 80},
                                              {4724, L"Overwrite access rights", 80},
                                              {4725, L"Import add-ons", 80},
                                              {4726, L"Import keywords", 80}}));
    CVListCtrl::ColumnSet hidden;
    EXPECT_TRUE(worker.GetColumnIds(hidden));
    EXPECT_EQ(hidden.count(4713), 1u);

    // The entry refers to the worker's fields; a copy's target refers to its own cache.
    worker.SetTargetFolder(folder);
    worker.ResolveTargetServer();
    ASSERT_NE(worker.GetCurrentTargetPath(), nullptr);
    EXPECT_EQ(*worker.GetCurrentTargetPath(), L"/work");
    CRowFiles entry(0, fixture.plain, L"deep.txt", 5, 100, false);
    worker.FillItemOptionColumns(entry);
    worker.FillItemOptionColumns(entry);
    EXPECT_EQ(entry.GetColumn<std::wstring>(4714), L"/work");
    EXPECT_EQ(entry.GetColumn<CUUID>(4713), folder);
    EXPECT_EQ(entry.GetColumn<int>(4715), 2);
    worker.GetOptions().m_nImportMode = 3;
    worker.GetOptions().m_bImportKeywords = false;
    worker.GetOptions().m_bOverwriteByName = true;
    EXPECT_EQ(entry.GetColumn<int>(4715), 3);
    EXPECT_FALSE(entry.GetColumn<bool>(4726));
    EXPECT_TRUE(entry.GetColumn<bool>(4718));
    std::unique_ptr<CActionLogWorkerBase> copy(worker.Clone());
    auto* cloned = dynamic_cast<CArchiveImportWorker*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetOptions().m_nImportMode, 3);
    ASSERT_NE(cloned->GetCurrentTargetPath(), nullptr);
    EXPECT_EQ(cloned->GetCurrentTargetPath(), &*cloned->GetTargetPaths().begin());
    EXPECT_EQ(*cloned->GetCurrentTargetUUID(), folder);
    EXPECT_NE(cloned->GetCurrentTargetUUID(), worker.GetCurrentTargetUUID());

    int result = -1;
    auto row = Entry(fixture.plain, L"deep.txt", 5);
    EXPECT_EQ(CArchiveImportWorker::OpenActionLog(0, {row.get()}, ArchivePath("in.kza"), folder, nullptr, &result, true,
                                                  nullptr),
              nullptr);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(CArchiveImportWorker::OpenActionLog(255, {row.get()}, ArchivePath("in.kza"), folder, nullptr, &result,
                                                  true, nullptr),
              nullptr);
    EXPECT_EQ(result, 2);
}

TEST_F(ArchiveImportWorkerTest, ThePreparationHandsReducedRowsAndTheOptionsToTheDialog)
{
    WriteArchive("in.kza");
    auto file = Entry(fixture.referrer, L"notes.txt", 5, &fixture.folderB);
    file->AddColumn<CCRC64>(CRowFiles::eColChecksum, CCRC64(0x1234));
    file->AddColumn<unsigned int>(CRowFiles::eColReferences, 2u);
    auto container = Entry(fixture.folderA, L"Alpha", 1);
    container->AddColumn<unsigned int>(CRowFiles::eColReferences, 2u);
    const CUUID target = Folder("in");
    CDlgActionLog* window = Open("in.kza", {file.get(), container.get()}, target);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(dialogs.opened.has_value());
    EXPECT_TRUE(dialogs.opened->optionsEditable);
    EXPECT_EQ(*dialogs.opened->targetFolder, target);
    EXPECT_EQ(*dialogs.opened->serverId, serverId);
    const std::vector<CRowFiles*>& prepared = *dialogs.opened->prepared;
    ASSERT_EQ(prepared.size(), 2u);
    EXPECT_EQ(prepared[0]->GetFolderUUID(), fixture.folderB);
    EXPECT_EQ(prepared[0]->GetChecksum(), CCRC64(0x1234));
    EXPECT_EQ(prepared[0]->GetReferenceCount(), 2u);
    EXPECT_FALSE(prepared[1]->HasColumn(CRowFiles::eColReferences));
    EXPECT_FALSE(prepared[1]->HasColumn(CRowFiles::eColFolderUUID));
    auto* worker = dynamic_cast<CArchiveImportWorker*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->PrepareAddToActionLogSpecialized({file.get()}), CArchiveImportWorker::ePreparationPending);

    ASSERT_TRUE(Finish(*window, 1, Modes(1, 3)));
    EXPECT_EQ(CellText(*window, 0, 4714), L"/data/in");
    EXPECT_EQ(CellText(*window, 0, 4715), L"Copy to target folder only");
    EXPECT_EQ(CellText(*window, 0, 4716), L"Skip");
    EXPECT_EQ(CellText(*window, 0, 4711), L"1");
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Successfully imported!");
    EXPECT_EQ(worker->GetArchiveMode(), 0x1526F0);

    // A further batch keeps the options and the mode word; only its target is new.
    const CUUID other = Folder("other");
    auto plain = Entry(fixture.plain, L"deep.txt", 5, &fixture.folderC);
    ASSERT_EQ(Open("in.kza", {plain.get()}, other), window);
    ASSERT_TRUE(dialogs.opened.has_value());
    EXPECT_FALSE(dialogs.opened->optionsEditable);
    ASSERT_TRUE(Finish(*window, 2));
    EXPECT_EQ(CellText(*window, 0, 4714), L"/data/in");
    EXPECT_EQ(CellText(*window, 1, 4714), L"/data/other");
    EXPECT_EQ(CellText(*window, 1, 4716), L"Skip");
    EXPECT_EQ(worker->GetTargetUUIDs(), (std::set<CUUID>{target, other}));
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 1), L"Successfully imported!");
    EXPECT_EQ(worker->GetArchiveMode(), 0x1526F0);
    EXPECT_EQ(At("/data/other/deep.txt"), fixture.plain);
}

TEST_F(ArchiveImportWorkerTest, TheImportModeDecidesWhereObjectsLand)
{
    struct Case
    {
        const char* name;
        int mode;
        const char* root;    // the archive's stored root
        const char* landing; // the restored file's path, without its number and extension
        std::wstring errorCode;
        bool rootIsData; // the archive's database root after the entry: "/data", else the top
    };
    const std::vector<Case> cases = {
        {"copy to the target", 1, "/data", "/data/t1/notes", L"", true},
        {"copy, no stored root", 1, "", "/data/t2/notes", L"", true},
        {"structure under the target", 3, "/data", "/data/t3/Alpha/Beta/notes", L"3 files were imported", true},
        {"original structure", 2, "/data", "/data/Alpha/Beta/notes", L"3 files were imported", true},
        {"original structure, no stored root", 2, "", "/data/Alpha/Beta/notes", L"", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const std::string name = "mode" + std::to_string(n) + ".kza";
        const CUUID uuid(("F000000" + std::to_string(n) + "-0000-0000-0000000000000006").c_str());
        WriteArchive(name, [&](kez::kza::ArchiveModel& model) {
            model.info.rootPath = c.root;
            model.files[1].uuid = uuid;
            model.files[1].names[0].name = "notes" + std::to_string(n) + ".txt";
        });
        const CUUID target = Folder("t" + std::to_string(n));
        CDlgActionLog* window =
            CDlgActionLog::Open(CArchiveImportWorker::MakeParams(serverId, ArchivePath(name)),
                                CRootRecordingImportWorker(serverId, ArchivePath(name)), nullptr, false, nullptr);
        ASSERT_NE(window, nullptr);
        auto* worker = dynamic_cast<CArchiveImportWorker*>(window->GetWorker());
        ASSERT_NE(worker, nullptr);
        worker->SetTargetFolder(target);
        auto row = Entry(uuid, L"notes.txt", 5, &fixture.folderB);
        ASSERT_EQ(worker->AddToActionLog({row.get()}), CActionLogWorkerBase::eAdded);
        ASSERT_TRUE(Finish(*window, 1, Modes(c.mode)));
        CRootRecordingImportWorker::roots.clear();
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), L"Successfully imported!") << ErrorCode(*window, 0);
        EXPECT_EQ(ErrorCode(*window, 0), c.errorCode);
        EXPECT_EQ(At(c.landing + std::to_string(n) + ".txt"), uuid);
        EXPECT_EQ(CRootRecordingImportWorker::roots, (std::vector<CUUID>{c.rootIsData ? data : CUUID()}));
        EXPECT_EQ(worker->GetArchiveMode() & 0x8000, c.mode == 1 ? 0 : 0x8000);
        window->DestroyWindow();
    }
}

TEST_F(ArchiveImportWorkerTest, TheNameListedInTheEntrysFolderIsRestored)
{
    struct Case
    {
        const char* name;
        const CUUID* folder;
        const wchar_t* restored;
    };
    const std::vector<Case> cases = {
        {"the project's name", &fixture.project, L"picture link.png"},
        {"the folder's name", &fixture.folderA, L"picture.png"},
        {"a folder holding none of its names", &fixture.folderC, L"picture.png"},
        {"no folder", nullptr, L"picture.png"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "names" + std::to_string(++n) + ".kza";
        WriteArchive(name);
        const CUUID target = Folder("n" + std::to_string(n));
        auto row = Entry(fixture.linked, L"picture.png", 3, c.folder);
        CDlgActionLog* window = Open(name, {row.get()}, target);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Finish(*window, 1, Modes(1)));
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), L"Successfully imported!") << ErrorCode(*window, 0);
        EXPECT_EQ(connection->GetName(target, fixture.linked), c.restored);
    }
}

TEST_F(ArchiveImportWorkerTest, FailedEntriesTellWhyAndTheRunGoesOn)
{
    WriteArchive("in.kza");
    const CUUID target = Folder("in");
    auto missing = Entry(fixture.missing, L"gone.png", 3);
    auto plain = Entry(fixture.plain, L"deep.txt", 5, &fixture.folderC);
    CDlgActionLog* window = Open("in.kza", {missing.get(), plain.get()}, target);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Finish(*window, 2, Modes(1)));
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Error occurred while importing!");
    EXPECT_EQ(ErrorCode(*window, 0), L"Failed to find the specified file in the archive");
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    EXPECT_EQ(Info(*window, 1), L"Successfully imported!");
    EXPECT_EQ(At("/data/in/deep.txt"), fixture.plain);
}

TEST_F(ArchiveImportWorkerTest, TheOverwriteModeDecidesAboutAnExistingObject)
{
    WriteArchive("first.kza");
    const CUUID target = Folder("in");
    {
        auto plain = Entry(fixture.plain, L"deep.txt", 5);
        CDlgActionLog* window = Open("first.kza", {plain.get()}, target);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Finish(*window, 1, Modes(1)));
        ASSERT_TRUE(Run(*window));
        ASSERT_EQ(Info(*window, 0), L"Successfully imported!");
        window->DestroyWindow();
    }
    struct Case
    {
        int overwriteMode;
        std::wstring info;
        std::wstring errorCode;
    };
    const std::vector<Case> cases = {
        {3, L"Error occurred while importing!", L"No file was imported"},
        {4, L"Error occurred while importing!", L"No file was imported"},
        {1, L"Successfully imported!", L""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overwriteMode);
        const std::string name = "again" + std::to_string(++n) + ".kza";
        WriteArchive(name);
        auto plain = Entry(fixture.plain, L"deep.txt", 5);
        CDlgActionLog* window = Open(name, {plain.get()}, target);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Finish(*window, 1, Modes(1, c.overwriteMode)));
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), c.info);
        EXPECT_EQ(ErrorCode(*window, 0), c.errorCode);
        EXPECT_EQ(boxes.Count(), 0u) << "nothing is asked";
    }
    EXPECT_EQ(connection->GetFileCount(target), 1);
}

TEST_F(ArchiveImportWorkerTest, NamesAndRootsFromTheArchiveCannotLeaveTheirPlace)
{
    struct Case
    {
        const char* name;
        int mode;
        std::function<void(kez::kza::ArchiveModel&)> craft;
        std::wstring errorCode; // a part of it
    };
    const std::wstring invalid =
        CKezDbServerBase::GetErrorCodeAsString(CVDBConstants::DBERROR(CVDBArchive::eErrInvalid)) + L" ";
    // A stored root the server cannot resolve is told, not replaced by the session's root.
    const std::wstring kNoFolder = L"no folder or project has that path";
    const std::vector<Case> cases = {
        {"a folder named ..", 3, [](kez::kza::ArchiveModel& m) { m.paths[1].name = ".."; },
         invalid + L"The archive holds a name that is not valid on a server"},
        {"a folder name with a slash", 2, [](kez::kza::ArchiveModel& m) { m.paths[0].name = "../../x"; },
         invalid + L"The archive holds a name that is not valid on a server"},
        {"a file named ..", 1, [](kez::kza::ArchiveModel& m) { m.files[1].names[0].name = ".."; },
         invalid + L"The archive holds a name that is not valid on a server"},
        {"a relative root", 1, [](kez::kza::ArchiveModel& m) { m.info.rootPath = "data"; },
         invalid + L"The archive's root is not a valid server path"},
        {"a root climbing up", 2, [](kez::kza::ArchiveModel& m) { m.info.rootPath = "/data/../x"; }, kNoFolder},
        {"a root the server lacks", 2, [](kez::kza::ArchiveModel& m) { m.info.rootPath = "/elsewhere"; }, kNoFolder},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "crafted" + std::to_string(++n) + ".kza";
        WriteArchive(name, c.craft);
        const CUUID target = Folder("c" + std::to_string(n));
        auto row = Entry(fixture.referrer, L"notes.txt", 5, &fixture.folderB);
        CDlgActionLog* window = Open(name, {row.get()}, target);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Finish(*window, 1, Modes(c.mode)));
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), L"Error occurred while importing!");
        EXPECT_NE(ErrorCode(*window, 0).find(c.errorCode), std::wstring::npos) << ErrorCode(*window, 0);
        // Nothing was written anywhere.
        EXPECT_EQ(connection->GetTypeEx(fixture.referrer), 0);
        EXPECT_EQ(connection->GetFileCount(target), 0);
        EXPECT_TRUE(connection->GetUuid(data, "Alpha", 3).IsNull());
        EXPECT_TRUE(At("/x").IsNull());
        EXPECT_TRUE(At("/elsewhere").IsNull());
    }
}

// An entry without a target path lands below the archive's stored root; a root the server
// lacks restores nothing and says so, in every import mode.
TEST_F(ArchiveImportWorkerTest, WithoutATargetTheStoredRootOrNothing)
{
    struct Case
    {
        const char* name;
        int mode;
        const char* root;
        const char* landing; // the restored file's path; null: refused
    };
    const std::vector<Case> cases = {
        {"copy, root kept", 1, "/data", "/data/Alpha/Beta/notes"},
        {"structure, root kept", 3, "/data", "/data/Alpha/Beta/notes"},
        {"copy, root missing", 1, "/elsewhere", nullptr},
        {"structure, root missing", 3, "/elsewhere", nullptr},
        {"original structure, root missing", 2, "/elsewhere", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const std::string name = "untargeted" + std::to_string(n) + ".kza";
        const CUUID uuid(("F100000" + std::to_string(n) + "-0000-0000-0000000000000006").c_str());
        const std::string file = "notes" + std::to_string(n) + ".txt";
        WriteArchive(name, [&](kez::kza::ArchiveModel& model) {
            model.info.rootPath = c.root;
            model.files[1].uuid = uuid;
            model.files[1].names[0].name = file;
        });
        CDlgActionLog* window =
            CDlgActionLog::Open(CArchiveImportWorker::MakeParams(serverId, ArchivePath(name)),
                                CUntargetedImportWorker(serverId, ArchivePath(name)), nullptr, false, nullptr);
        ASSERT_NE(window, nullptr);
        auto* worker = dynamic_cast<CArchiveImportWorker*>(window->GetWorker());
        ASSERT_NE(worker, nullptr);
        worker->SetTargetFolder(data);
        auto row = Entry(uuid, L"notes.txt", 5, &fixture.folderB);
        ASSERT_EQ(worker->AddToActionLog({row.get()}), CActionLogWorkerBase::eAdded);
        ASSERT_TRUE(Finish(*window, 1, Modes(c.mode)));
        ASSERT_TRUE(Run(*window));
        if (c.landing != nullptr) {
            EXPECT_EQ(Info(*window, 0), L"Successfully imported!") << ErrorCode(*window, 0);
            EXPECT_EQ(At(c.landing + std::to_string(n) + ".txt"), uuid);
        } else {
            EXPECT_EQ(Info(*window, 0), L"Error occurred while importing!");
            EXPECT_NE(ErrorCode(*window, 0).find(L"nothing was restored into '/elsewhere'"), std::wstring::npos)
                << ErrorCode(*window, 0);
            EXPECT_EQ(connection->GetTypeEx(uuid), 0) << "restored somewhere";
        }
        window->DestroyWindow();
    }
    EXPECT_TRUE(At("/elsewhere").IsNull());
    EXPECT_TRUE(At("/Alpha").IsNull());
}

// What a file on a server holds, as the round trip compares it.
struct SServerFile
{
    CUUID uuid;
    std::uint16_t type = 0;
    std::vector<std::uint64_t> unitChecksums;
    std::vector<std::string> keywords;
    std::uint16_t rights = 0;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::size_t references = 0;
    bool operator==(const SServerFile&) const = default;
};

std::map<std::string, SServerFile> Describe(CKezDbI& db, const CUUID& folder)
{
    std::map<std::string, SServerFile> files;
    const std::string base = db.GetPathName(folder);
    db.EnumTree(
        folder,
        [&](const char* path, const VDBFD* record, void*) {
            if (record->type == 1 || record->type == 2)
                return true;
            SServerFile file;
            file.uuid = record->uuid;
            file.type = record->type;
            file.rights = record->accessRights;
            file.created = record->dateCreated;
            file.modified = record->dateModified;
            file.references = record->references;
            CVDBFile content(&db);
            EXPECT_EQ(content.Open(record->uuid), 0);
            content.ReadForTokens(false);
            for (std::uint32_t unit = 0; unit < content.GetUnitCount(); ++unit) {
                if (content.GetUnitTable()[unit].flag != 0)
                    continue;
                EXPECT_EQ(content.Seek(unit), 0);
                CCRC64 crc;
                std::uint8_t buffer[8192];
                for (std::uint32_t read; (read = content.Read(buffer, sizeof buffer)) > 0;)
                    crc.calc(buffer, read);
                file.unitChecksums.push_back(crc.ToUInt64());
            }
            for (int index = 0; CVKeyword* keyword = content.GetCVKeyword(index); ++index)
                file.keywords.push_back(keyword->GetName());
            files[std::string(path).substr(base.size()) + "/" + record->name] = file;
            return true;
        },
        nullptr,
        eRequestName | eRequestType | eRequestAccessRights | eRequestDateCreated | eRequestDateModified |
            eRequestReferences,
        0, -1, nullptr);
    return files;
}

kez::engine::NewUnit RawUnit(std::vector<std::uint8_t> bytes)
{
    kez::engine::NewUnit unit;
    unit.header.size = bytes.size();
    auto content = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    auto offset = std::make_shared<std::size_t>(0);
    unit.reader = [content, offset](void* buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, content->size() - *offset);
        std::copy_n(content->data() + *offset, n, static_cast<std::uint8_t*>(buffer));
        *offset += n;
        return static_cast<long>(n);
    };
    return unit;
}

TEST_F(ArchiveImportWorkerTest, ObjectsExportedFromOneServerImportIntoAnother)
{
    // The source: /data/src with a.txt (keyword, rights, dates, content), b.txt referring to
    // it, sub/c.txt, and a.txt linked into sub.
    CVDBConstants::DBERROR error;
    std::int16_t keyword = 0;
    ASSERT_TRUE(engine->AddKeyword(admin, "Blue", keyword, error)) << error.GetText();
    const CUUID src = AddContainer(data, "src", 1);
    const CUUID sub = AddContainer(src, "sub", 1);
    const auto add = [&](const CUUID& in, const std::string& name, std::vector<std::uint8_t> bytes,
                         const std::function<void(kez::engine::NewFileWithContent&)>& more) {
        kez::engine::NewFileWithContent file;
        file.folder = in;
        file.name = name;
        file.type = kTypeScene;
        file.units.push_back(RawUnit(std::move(bytes)));
        if (more)
            more(file);
        kez::engine::CreatedFile created;
        EXPECT_TRUE(engine->CreateFileWithContent(admin, file, created, error)) << error.GetText();
        return created.uuid;
    };
    const CUUID a = add(src, "a.txt", std::vector<std::uint8_t>(90000, 0x3C), [&](auto& file) {
        file.rights = 0x331;
        file.created = 1600000000;
        file.modified = 1600000500;
        file.keywords = {keyword};
    });
    const CUUID b = add(src, "b.txt", {9, 8, 7}, [&](auto& file) { file.references = {a}; });
    const CUUID c = add(sub, "c.txt", {1, 2, 3, 4}, {});
    ASSERT_TRUE(connection->WriteFolderLinkEx(a, sub, "a link.txt")) << connection->GetLastErrorStr();

    // Exported through the export worker into an archive made empty before.
    {
        CVDBArchive empty;
        ASSERT_TRUE(empty.Create(FullPath("trip.kza").c_str(), 0x80000, nullptr)) << empty.GetLastErrorStr();
    }
    auto folderRow = std::make_unique<CRowFiles>(serverId, src, L"src", 1, 0, false);
    CDlgActionLog* exportWindow = CActionLogWorkerArchiveExportRowFiles::OpenActionLog(
        serverId, {folderRow.get()}, ArchivePath("trip.kza"), nullptr, nullptr, true, nullptr);
    ASSERT_NE(exportWindow, nullptr);
    ASSERT_TRUE(dialogs.opened.has_value());
    dialogs.Finish(true, [&](SOpened& o) {
        for (const auto& [uuid, name, in] : {std::tuple{a, L"a.txt", src}, {b, L"b.txt", src}, {c, L"c.txt", sub}}) {
            auto row = std::make_unique<CRowFiles>(serverId, uuid, name, kTypeScene, 0, false);
            row->AddFolderUUID(in);
            o.prepared->push_back(row.release());
        }
    });
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return exportWindow->GetEntryCount() == 3; }));
    ASSERT_TRUE(Run(*exportWindow));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Info(*exportWindow, i), L"Successfully added!") << i;

    // The target: a second server.
    ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
        {"LOCALHOST", "Depot", kez::test::kPort, kez::test::kAdminPassword}, error))
        << error.GetText();
    depot =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
    ASSERT_TRUE(depot->OpenServerAny(L"Depot", L"localhost", kez::test::kPort)) << depot->GetLastErrorStr();
    ASSERT_TRUE(depot->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
    ASSERT_TRUE(app->AddToAvailableServers(depot.get(), false));
    const std::uint16_t depotId = frame.attached.back();
    ASSERT_NE(depotId, serverId);

    // Imported through the import worker, rebuilding the original structure; the folder
    // holding the second name first, so that the name is made.
    std::vector<std::unique_ptr<CRowFiles>> rows;
    for (const auto& [uuid, name, in] : {std::tuple{c, L"c.txt", sub}, {a, L"a.txt", src}, {b, L"b.txt", src}}) {
        rows.push_back(std::make_unique<CRowFiles>(0, uuid, name, kTypeScene, 0, false));
        rows.back()->AddFolderUUID(in);
    }
    const CUUID depotData = depot->GetUuidFast("/data", 3);
    CDlgActionLog* importWindow =
        CArchiveImportWorker::OpenActionLog(depotId, {rows[0].get(), rows[1].get(), rows[2].get()},
                                            ArchivePath("trip.kza"), depotData, nullptr, nullptr, true, nullptr);
    ASSERT_NE(importWindow, nullptr);
    ASSERT_TRUE(Finish(*importWindow, 3, Modes(2)));
    ASSERT_TRUE(Run(*importWindow));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Info(*importWindow, i), L"Successfully imported!") << i << " " << ErrorCode(*importWindow, i);

    const auto source = Describe(*connection, src);
    const auto target = Describe(*depot, depot->GetUuidFast("/data/src", 3));
    ASSERT_EQ(source.size(), 4u);
    for (const auto& [path, file] : source) {
        ASSERT_EQ(target.count(path), 1u) << path;
        EXPECT_EQ(target.at(path), file) << path;
    }
    EXPECT_EQ(target.size(), source.size());
    EXPECT_EQ(source.at("/a.txt").keywords, (std::vector<std::string>{"Blue"}));
    EXPECT_EQ(source.at("/b.txt").references, 1u);
}

} // namespace
} // namespace kez::actionlog::test
