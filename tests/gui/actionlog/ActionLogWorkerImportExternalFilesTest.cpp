#include "gui/actionlog/ActionLogWorkerImportExternalFiles.h"
#include "base/abstractdata/ADTexterOrLesserDataFileManagerFileInfo.h"
#include "base/abstractdata/FileManager.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowExternalFileManaged.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/actionlog/PreparationDialogsFakeBase.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/actionlog/WorkerColumns.h"
#include "gui/explore/drops/RightDragMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace kez::actionlog::test {
namespace {

using CImportWorker = CActionLogWorkerImportExternalFiles;
using kez::ui::test::RunLoopUntil;

// Plays the import dialog: accepts the given paths (or every item in preparation) as files of
// 2048 bytes, sets the chosen options and posts the finished message, at once or when the case
// says so.
class CImportDialogs : public CPreparationDialogsFakeBase
{
public:
    struct SOpened
    {
        CWnd* parent = nullptr;
        UINT message = 0;
        CImportWorker* worker = nullptr;
        std::vector<std::wstring> items; // the full paths of the items in preparation
        bool done = false;
    };

    bool CreateImportExternalFiles(CWnd* parent, const UINT* message, CImportWorker* worker,
                                   const std::uint16_t&) override
    {
        SOpened open{parent, message ? *message : 0, worker, {}, false};
        for (const CRowExternalFile* item : worker->GetItemsInPreparation())
            open.items.push_back(item->GetFullPath());
        opened.push_back(open);
        if (!makes)
            return false;
        if (atOnce)
            Finish(opened.size() - 1);
        return true;
    }

    // The user's Import (or Cancel) in the dialog of that opening.
    void Finish(std::size_t index, bool import = true)
    {
        SOpened& open = opened.at(index);
        open.done = true;
        bool made = false;
        if (import) {
            const std::uint64_t size = 2048;
            for (const std::wstring& path : accepted.empty() ? open.items : accepted)
                made = open.worker->CreatePreparedItem(path, &size) != nullptr || made;
            open.worker->SetCompression(compression);
            open.worker->SetQuality(quality);
            open.worker->SetOverwriteExisting(overwrite);
            open.worker->SetBilevelMatteAsRGBA(bilevel);
        }
        PostFinished(open.parent, open.message, made);
    }

    bool makes = true;
    bool atOnce = true;
    std::vector<std::wstring> accepted;
    unsigned long compression = 5;
    unsigned long quality = 0;
    bool overwrite = true;
    bool bilevel = true;
    std::vector<SOpened> opened;
};

// What the importer was asked for, by file name; the file name also tells the outcome:
// "ok" succeeds, "silent" fails without a text, "throw" throws, anything else goes to the
// real importer.
struct SImportRecord
{
    std::mutex lock;
    std::map<std::string, CImportWorker::SImportSettings> seen;
};
SImportRecord g_imports;

class CScriptedImportWorker : public CImportWorker
{
public:
    using CImportWorker::CImportWorker;
    CActionLogWorkerBase* Clone() const override { return new CScriptedImportWorker(*this); }

protected:
    bool Import(CVQZMImageImporter& importer, const SImportSettings& settings) override
    {
        const std::string name = settings.path.substr(settings.path.rfind('/') + 1);
        {
            std::lock_guard<std::mutex> guard(g_imports.lock);
            g_imports.seen[name] = settings;
        }
        if (name.rfind("ok", 0) == 0)
            return true;
        if (name.rfind("silent", 0) == 0)
            return false;
        if (name.rfind("throw", 0) == 0)
            throw std::runtime_error("too large");
        return CImportWorker::Import(importer, settings);
    }
};

std::vector<CRow*> RowsOf(const std::vector<std::unique_ptr<CRowExternalFile>>& files)
{
    std::vector<CRow*> rows;
    for (const auto& file : files)
        rows.push_back(file.get());
    return rows;
}

std::vector<std::unique_ptr<CRowExternalFile>> Files(const std::vector<std::wstring>& paths)
{
    std::vector<std::unique_ptr<CRowExternalFile>> files;
    for (const std::wstring& path : paths)
        files.push_back(std::make_unique<CRowExternalFile>(path));
    return files;
}

// The cell of a row through the column's texter.
std::wstring Cell(const CVListCtrl::ColumnDefinitions& columns, const CRow& row, std::int32_t id)
{
    for (const auto& [columnId, column] : columns) {
        if (columnId != id)
            continue;
        std::wstring text;
        return column.m_ValueText.GetText(text, row.FindValue(static_cast<unsigned>(id)),
                                          row.HasColumn(static_cast<unsigned>(id)));
    }
    return L"<no column>";
}

class ImportWorkerTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerImportExternalFiles", "CScriptedImportWorker"};
        previous = SetPreparationDialogs(&dialogs);
        std::lock_guard<std::mutex> guard(g_imports.lock);
        g_imports.seen.clear();
    }
    void TearDown() override
    {
        // Dialogs still open end as cancelled ones do.
        for (std::size_t i = 0; i < dialogs.opened.size(); ++i)
            if (!dialogs.opened[i].done && dialogs.makes)
                dialogs.Finish(i, false);
        RunLoopUntil([] { return false; }, 50);
        // No case trips a check of the workers.
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
        ServerWorkerFixture::TearDown();
        SetPreparationDialogs(previous);
    }

    CDlgActionLog* Open(const std::vector<std::wstring>& paths)
    {
        const auto files = Files(paths);
        return CImportWorker::OpenActionLog(serverId, folder, RowsOf(files), nullptr, true);
    }
    static CImportWorker& WorkerOf(CDlgActionLog& window) { return *dynamic_cast<CImportWorker*>(window.GetWorker()); }
    static const CRowExternalFileManaged* EntryRow(const CDlgActionLog& window, std::size_t index)
    {
        return dynamic_cast<const CRowExternalFileManaged*>(window.GetEntryAt(index)->GetItem());
    }

    CImportDialogs dialogs;
    IPreparationDialogs* previous = nullptr;
};

TEST_F(ImportWorkerTest, PreparedFilesGetOneTreePerFolderAndTheirFileColumns)
{
    CImportWorker worker(serverId);
    // Until the open function sets one, the target folder is the placeholder, which is no
    // folder's UUID (the top level's is null).
    EXPECT_EQ(worker.GetTargetFolder(), CImportWorker::GetNoTargetFolder());
    EXPECT_FALSE(CImportWorker::GetNoTargetFolder().IsNull());
    EXPECT_EQ(worker.GetCompression(), 5ul);
    EXPECT_TRUE(worker.IsOverwriteExisting());
    EXPECT_TRUE(worker.IsBilevelMatteAsRGBA());
    EXPECT_EQ(ColumnsOf(worker), (ColumnTable{{2, L"Path", 200},
                                              {3, L"Name", 100},
                                              {4, L"Type", 40},
                                              {5, L"Size", 70},
                                              {4711, L"Target folder", 200},
                                              {4712, L"Compression", 80},
                                              {4713, L"Quality", 80},
                                              {4714, L"Overwrite existing", 120},
                                              {4715, L"Bilevel-matte as RGBA", 120}}));
    CVListCtrl::ColumnDefinitions columns;
    worker.DefineColumns(columns);
    struct Case
    {
        std::wstring path;
        std::wstring folder, name, type;
    };
    const Case cases[] = {
        {L"/data/shots/Hero.PNG", L"/data/shots", L"Hero", L"png"},
        {L"/data/shots/readme", L"/data/shots", L"readme", L""},
        {L"/data/other/sky.box.Tga", L"/data/other", L"sky.box", L"tga"},
        {L"/data/shots/.hidden", L"/data/shots", L"", L"hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        const CRowExternalFileManaged* entry = worker.CreatePreparedItem(c.path, nullptr);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Cell(columns, *entry, 2), c.folder);
        EXPECT_EQ(Cell(columns, *entry, 3), c.name);
        EXPECT_EQ(Cell(columns, *entry, 4), c.type);
        EXPECT_FALSE(entry->HasColumn(CRowExternalFileManaged::eColSize)) << "no size given";
        EXPECT_EQ(Cell(columns, *entry, 5), L"N/A");
    }
    EXPECT_EQ(worker.GetFileTrees().size(), 2u);
    EXPECT_EQ(worker.GetFileTrees().count(L"/data/shots/"), 1u);
    // The same path again is a second row on the same entry of the tree.
    const std::uint64_t size = 4096;
    const CRowExternalFileManaged* again = worker.CreatePreparedItem(L"/data/shots/Hero.PNG", &size);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetFileInfo(), worker.GetPreparedEntries().front()->GetFileInfo());
    EXPECT_TRUE(again->HasColumn(CRowExternalFileManaged::eColSize));
    EXPECT_EQ(worker.GetFileTrees().at(L"/data/shots/")->GetFileCount(), 3u);
    EXPECT_EQ(worker.CreatePreparedItem(L"nofolder.png", &size), nullptr);
    EXPECT_EQ(worker.GetPreparedEntries().size(), 5u);
}

TEST(FileInfoTexts, EachKindTakesItsPartOfThePath)
{
    using Data = ADTexterOrLesserDataFileManagerFileInfo;
    struct Case
    {
        std::wstring path;
        std::uint32_t kind;
        std::wstring text;
    };
    const Case cases[] = {
        {L"/a/b/Pic.Final.JPG", Data::eFullPath, L"/a/b/Pic.Final.JPG"},
        {L"/a/b/Pic.Final.JPG", Data::eFolder, L"/a/b"},
        {L"/a/b/Pic.Final.JPG", Data::eNameWithExtension, L"Pic.Final.JPG"},
        {L"/a/b/Pic.Final.JPG", Data::eName, L"Pic.Final"},
        {L"/a/b/Pic.Final.JPG", Data::eExtension, L"jpg"},
        {L"/a/b/Pic.Final.JPG", 5, L""},
        {L"plain", Data::eFolder, L"plain"},
        {L"plain", Data::eNameWithExtension, L"plain"},
        {L"/a.b/plain", Data::eExtension, L""},
        {L"/a.b/plain", Data::eName, L"plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()) + " kind " + std::to_string(c.kind));
        EXPECT_EQ(Data::TextOfPath(c.path, c.kind), c.text);
    }
    // The all-null pair has no text, and texts compare without regard to case.
    std::wstring text = L"left over";
    EXPECT_EQ(Data(Data::eName).GetText(text, CFileManagerFileInfo{}), L"");
    CFileManager tree(L"/d/", L'/');
    const CFileManagerFileInfo upper{&tree, tree.AddFile(L"/d/ABC.png").first};
    const CFileManagerFileInfo lower{&tree, tree.AddFile(L"/d/abd.png").first};
    EXPECT_TRUE(Data(Data::eName).IsLess(upper, lower));
    EXPECT_FALSE(Data(Data::eName).IsLess(lower, upper));
}

TEST_F(ImportWorkerTest, TheQualityStartsAtTheImportOption)
{
    COptionsImportGeneral* options = CKezDbManagerOptions::GetInstance()->GetOptionsImportGeneral();
    ASSERT_NE(options, nullptr);
    const int before = options->CopyValue<int>(COptionsImportGeneral::idImageQuality);
    for (const int quality : {6, 5, 0}) {
        ASSERT_TRUE(options->SetOptionValue<int>(COptionsImportGeneral::idImageQuality, quality));
        EXPECT_EQ(CImportWorker(serverId).GetQuality(), static_cast<unsigned long>(quality));
    }
    options->SetOptionValue<int>(COptionsImportGeneral::idImageQuality, before);
}

TEST_F(ImportWorkerTest, SortingByNameIgnoresCase)
{
    CImportWorker worker(serverId);
    CVListCtrl::ColumnDefinitions columns;
    worker.DefineColumns(columns);
    std::vector<const CRow*> rows;
    for (const wchar_t* path : {L"/d/beta.png", L"/d/Alpha.png", L"/e/gamma.png", L"/d/Delta.png"})
        rows.push_back(worker.CreatePreparedItem(path, nullptr));
    const auto& nameColumn = std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.first == 3; });
    ASSERT_NE(nameColumn, columns.end());
    std::sort(rows.begin(), rows.end(), [&](const CRow* a, const CRow* b) {
        return nameColumn->second.m_ValueOrder.IsLess(a->FindValue(3), b->FindValue(3));
    });
    std::vector<std::wstring> names;
    for (const CRow* row : rows)
        names.push_back(Cell(columns, *row, 3));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"beta", L"Delta", L"gamma"}));
}

TEST_F(ImportWorkerTest, TheHandOverGivesEveryEntryTheOptionsAndOneTargetFolderText)
{
    dialogs.compression = 1;
    dialogs.quality = 6;
    dialogs.overwrite = false;
    dialogs.bilevel = false;
    CDlgActionLog* window = Open({L"/pics/a.png", L"/pics/b.jpg"});
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].items, (std::vector<std::wstring>{L"/pics/a.png", L"/pics/b.jpg"}));
    ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 2; }));
    std::wstring title;
    window->GetWindowText(title);
    EXPECT_EQ(title.rfind(L"Import external files... (on server '", 0), 0u);
    EXPECT_EQ(window->GetParams().m_strActionButtonText, L"&Import");
    EXPECT_EQ(window->GetParams().m_uiIconId, 700u);
    CImportWorker& worker = WorkerOf(*window);
    EXPECT_NE(worker.GetLogSubFolder().find(L"\\ImportExternaFilesl\\"), std::wstring::npos);
    EXPECT_NE(worker.GetFileNamePart().find(L"_ImportExternalFiles_"), std::wstring::npos);
    EXPECT_TRUE(worker.GetItemsInPreparation().empty());
    EXPECT_TRUE(worker.GetPreparedEntries().empty());

    // A second import into the same folder with other options: the window is reused, the
    // first entries keep theirs and both share the folder's text.
    dialogs.compression = 5;
    dialogs.quality = 0;
    dialogs.overwrite = true;
    dialogs.bilevel = true;
    ASSERT_EQ(Open({L"/pics/c.tga"}), window);
    ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 3; }));
    struct Expected
    {
        std::wstring compression, quality;
        bool overwrite, bilevel;
    };
    const Expected expected[] = {
        {L"DXT1", L"HIGH", false, false},
        {L"DXT1", L"HIGH", false, false},
        {L"Select automatically", L"LOW", true, true},
    };
    const std::wstring* shared = nullptr;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CellText(*window, i, CImportWorker::kColTargetFolder), L"work");
        EXPECT_EQ(CellText(*window, i, CImportWorker::kColCompression), expected[i].compression);
        EXPECT_EQ(CellText(*window, i, CImportWorker::kColQuality), expected[i].quality);
        EXPECT_EQ(CellText(*window, i, 5), L"2.00 KB");
        const CRowExternalFileManaged* entry = EntryRow(*window, i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetColumn<bool>(CImportWorker::kColOverwrite), expected[i].overwrite);
        EXPECT_EQ(entry->GetColumn<bool>(CImportWorker::kColBilevelMatte), expected[i].bilevel);
        const AD<std::wstring>* text = KezAD::ADCast<std::wstring>(entry->FindValue(CImportWorker::kColTargetFolder));
        ASSERT_TRUE(text && text->Get());
        if (!shared)
            shared = text->Get();
        EXPECT_EQ(text->Get(), shared);
    }
    EXPECT_EQ(worker.GetTargetFolderTexts().size(), 1u);
    // The tree of handed-over entries is never added to again: a run may be reading it.
    const CFileManager* firstTree = EntryRow(*window, 0)->GetFileInfo().m_pFileManager;
    EXPECT_EQ(EntryRow(*window, 1)->GetFileInfo().m_pFileManager, firstTree);
    EXPECT_NE(EntryRow(*window, 2)->GetFileInfo().m_pFileManager, firstTree);
    EXPECT_EQ(firstTree->GetFileCount(), 2u);
}

TEST_F(ImportWorkerTest, AWindowIsNotReusedWhileItsPreparationRuns)
{
    dialogs.atOnce = false;
    CDlgActionLog* first = Open({L"/pics/a.png"});
    ASSERT_NE(first, nullptr);
    CDlgActionLog* second = Open({L"/pics/b.png"});
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    ASSERT_EQ(dialogs.opened.size(), 2u);
    EXPECT_EQ(dialogs.opened[0].worker, &WorkerOf(*first));
    EXPECT_EQ(dialogs.opened[1].worker, &WorkerOf(*second));
    dialogs.Finish(0);
    ASSERT_TRUE(RunLoopUntil([&] { return first->GetEntryCount() == 1; }));
    // Idle again, the first window takes the next import.
    dialogs.atOnce = true;
    EXPECT_EQ(Open({L"/pics/c.png"}), first);
}

TEST_F(ImportWorkerTest, WithoutTheDialogTheUserIsToldAndNoWindowStays)
{
    CNoPreparationDialogs none;
    SetPreparationDialogs(&none);
    EXPECT_EQ(Open({L"/pics/a.png"}), nullptr);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes().front().text, CImportWorker::kNotAvailable);
    std::vector<CDlgActionLog*> windows;
    EXPECT_TRUE(RunLoopUntil(
        [&] { return CDlgActionLog::FindByWorkerType("CActionLogWorkerImportExternalFiles", windows) == 0; }, 5000));
    SetPreparationDialogs(&dialogs);
}

TEST_F(ImportWorkerTest, AServerGoneAtTheHandOverAnswersNineAndDiscardsThePreparation)
{
    dialogs.atOnce = false;
    CDlgActionLog* window = Open({L"/pics/a.png"});
    ASSERT_NE(window, nullptr);
    CImportWorker& worker = WorkerOf(*window);
    ASSERT_EQ(worker.GetItemsInPreparation().size(), 1u);
    ASSERT_NE(worker.CreatePreparedItem(L"/pics/a.png", nullptr), nullptr);
    worker.SetSourceServerId(77);
    EXPECT_EQ(worker.PrepareAddToActionLog({}), CActionLogWorkerBase::eServerGone);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe server with server handle '77' is not available anymore!");
    EXPECT_NE(boxes.Last().type & MB_ICONINFORMATION, 0u);
    worker.ClearModelessPreparation();
    EXPECT_TRUE(worker.GetItemsInPreparation().empty());
    EXPECT_TRUE(worker.GetPreparedEntries().empty());
    EXPECT_EQ(window->GetEntryCount(), 0u);
    worker.SetSourceServerId(serverId);
}

TEST_F(ImportWorkerTest, AnEntrysSettingsFollowItsColumns)
{
    CFileManager tree(L"/data/", L'/');
    const CFileManagerFile* file = tree.AddFile(L"/data/Hero.PNG").first;
    ASSERT_NE(file, nullptr);
    struct Case
    {
        const char* name;
        std::optional<std::wstring> target;
        std::optional<unsigned long> compression;
        std::optional<bool> overwrite;
        std::optional<bool> bilevel;
        unsigned long flags;
        std::string destination;
        bool overwriteSeen;
        bool bilevelSeen;
    };
    const Case cases[] = {
        {"no compression passes no flags", L"work", 0ul, true, false, 0, "/work", true, false},
        {"DXT1", L"work/sub", 1ul, false, true, 0x32001, "/work/sub", false, true},
        {"automatic", L"/abs", 5ul, true, true, 0x32005, "/abs", true, true},
        {"missing columns", L"", std::nullopt, std::nullopt, std::nullopt, 0, "", false, true},
        {"no target folder", std::nullopt, 1ul, true, true, 0, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowExternalFileManaged entry(CFileManagerFileInfo{&tree, file}, nullptr);
        if (c.target)
            entry.AddReference<std::wstring>(CImportWorker::kColTargetFolder, &*c.target);
        if (c.compression)
            entry.AddColumn<unsigned long>(CImportWorker::kColCompression, *c.compression);
        entry.AddColumn<unsigned long>(CImportWorker::kColQuality, 6ul);
        if (c.overwrite)
            entry.AddColumn<bool>(CImportWorker::kColOverwrite, *c.overwrite);
        if (c.bilevel)
            entry.AddColumn<bool>(CImportWorker::kColBilevelMatte, *c.bilevel);
        CImportWorker::SImportSettings settings;
        ASSERT_EQ(CImportWorker::GetImportSettings(entry, settings), c.target.has_value());
        if (!c.target)
            continue;
        EXPECT_EQ(settings.flags, c.flags);
        EXPECT_EQ(settings.quality, 6ul);
        EXPECT_EQ(settings.destination, c.destination);
        EXPECT_EQ(settings.overwrite, c.overwriteSeen);
        EXPECT_EQ(settings.bilevelMatteAsRGBA, c.bilevelSeen);
        EXPECT_EQ(settings.path, "/data/Hero.PNG");
    }
}

TEST_F(ImportWorkerTest, EachEntryReportsItsImportsOutcome)
{
    dialogs.compression = 1;
    dialogs.quality = 5;
    dialogs.overwrite = false;
    CDlgActionLog* window = CDlgActionLog::Open(CImportWorker::MakeParams(serverId), CScriptedImportWorker(serverId),
                                                nullptr, false, nullptr);
    ASSERT_NE(window, nullptr);
    auto* worker = dynamic_cast<CScriptedImportWorker*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    worker->SetTargetFolder(folder);
    const std::string missing = ::testing::TempDir() + "import-missing.png";
    const auto files =
        Files({L"/pics/ok.png", L"/pics/silent.png", L"/pics/throw.png", std::wstring(missing.begin(), missing.end())});
    ASSERT_EQ(worker->AddToActionLog(RowsOf(files)), CActionLogWorkerBase::eAdded);
    ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 4; }));
    ASSERT_TRUE(Run(*window));
    struct Expected
    {
        const char* name;
        std::wstring info;
        std::wstring errorCode; // "*": any text but the no-code one
    };
    const Expected expected[] = {
        {"ok.png", L"Successfully imported!", L""},
        {"silent.png", L"FAILED to import!", L"Sorry, no error code available!"},
        {"throw.png", L"FAILED to import!", L"A serious error occurred. Maybe the image is too large."},
        {"import-missing.png", L"FAILED to import!", L"*"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(Info(*window, i), expected[i].info);
        if (expected[i].errorCode == L"*") {
            EXPECT_FALSE(ErrorCode(*window, i).empty());
            EXPECT_NE(ErrorCode(*window, i), L"Sorry, no error code available!");
        } else {
            EXPECT_EQ(ErrorCode(*window, i), expected[i].errorCode);
        }
    }
    EXPECT_EQ(window->GetFailedTotal(), 3u);
    std::lock_guard<std::mutex> guard(g_imports.lock);
    ASSERT_EQ(g_imports.seen.count("ok.png"), 1u);
    const CImportWorker::SImportSettings& ok = g_imports.seen["ok.png"];
    EXPECT_EQ(ok.path, "/pics/ok.png");
    EXPECT_EQ(ok.destination, "/work");
    EXPECT_EQ(ok.flags, 0x32001ul);
    EXPECT_EQ(ok.quality, 5ul);
    EXPECT_FALSE(ok.overwrite);
    EXPECT_TRUE(ok.bilevelMatteAsRGBA);
}

// A 2 x 2 red PNG with full alpha.
constexpr unsigned char kRedPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x84, 0x19, 0x60, 0x0C, 0x00, 0x47, 0xCA, 0x07,
    0xF9, 0x67, 0x59, 0x6E, 0xB7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

TEST_F(ImportWorkerTest, ARealImageIsImportedAndReplacedOnlyWithOverwrite)
{
    const std::string path = ::testing::TempDir() + "import-pixel.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kRedPng), sizeof kRedPng);
    const auto files = Files({std::wstring(path.begin(), path.end())});
    struct Case
    {
        const char* name;
        unsigned long compression;
        bool overwrite;
        std::wstring info;
    };
    // The replacement is asked of the importer's user, which agrees.
    const Case cases[] = {
        {"new", 0, false, L"Successfully imported!"},
        {"again without overwrite", 0, false, L"FAILED to import!"},
        {"again with overwrite, compressed", 1, true, L"Successfully imported!"},
    };
    CUUID first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.compression = c.compression;
        dialogs.overwrite = c.overwrite;
        CDlgActionLog* window = CImportWorker::OpenActionLog(serverId, folder, RowsOf(files), nullptr, false);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 1; }));
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), c.info) << ErrorCode(*window, 0);
        if (c.info == L"FAILED to import!") {
            EXPECT_FALSE(ErrorCode(*window, 0).empty());
            EXPECT_NE(ErrorCode(*window, 0), L"Sorry, no error code available!");
        }
        CVDBConstants::DBERROR error;
        CUUID image;
        bool found = false;
        ASSERT_TRUE(engine->FindChild(admin, folder, "import-pixel.png", 49, image, found, error)) << error.GetText();
        EXPECT_TRUE(found);
        if (first.IsNull())
            first = image;
        EXPECT_EQ(image, first) << "one object, replaced in place";
        window->DestroyWindow();
    }
}

// ---- Drops on the window's list ----

std::string MakeDiskFile(const std::string& name)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << "x";
    return path;
}

std::unique_ptr<QMimeData> OfferDesktop(const std::vector<std::string>& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    return data;
}

// Answers the right-drop menu and records its entries.
class CDropMenuAnswer
{
public:
    explicit CDropMenuAnswer(UINT answer)
    {
        m_previous = kez::explore::SetRightDragMenuTracker([this, answer](CMenuRightDrag& menu, UINT, CWnd*) {
            items.push_back(menu.GetItems());
            defaults.push_back(menu.GetDefaultItem());
            return answer;
        });
    }
    ~CDropMenuAnswer() { kez::explore::SetRightDragMenuTracker(m_previous); }

    std::vector<std::vector<std::pair<UINT, std::wstring>>> items;
    std::vector<UINT> defaults;

private:
    kez::explore::RightDragMenuTracker m_previous;
};

class ImportWorkerDropTest : public ImportWorkerTest
{
protected:
    void SetUp() override
    {
        ImportWorkerTest::SetUp();
        if (HasFatalFailure())
            return;
        window = Open({L"/pics/first.png"});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 1; }));
        dialogs.opened.clear();
    }

    DROPEFFECT Drop(QMimeData& data, DWORD keys, CWnd* onto = nullptr)
    {
        COleDataObject object(&data);
        auto& target = WorkerOf(*window).GetDropTarget();
        target.OnDragEnter(&window->GetList(), &object, keys, CPoint(5, 5));
        target.OnDragOver(&window->GetList(), &object, keys, CPoint(5, 5));
        return target.OnDropEx(onto ? onto : &window->GetList(), &object, DROPEFFECT_COPY,
                               DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, CPoint(5, 5));
    }

    CDlgActionLog* window = nullptr;
};

TEST_F(ImportWorkerDropTest, ARightDropAsksInAMenuNamingWhatIsDropped)
{
    const std::string one = MakeDiskFile("drop-one.png");
    const std::string two = MakeDiskFile("drop-two.png");
    const std::string three = MakeDiskFile("drop-three.png");
    struct Case
    {
        const char* name;
        std::vector<std::string> paths;
        std::wstring text;
        UINT answer;
        std::size_t entries;
    };
    const Case cases[] = {
        {"one file, cancelled",
         {one},
         L"Add '" + std::wstring(one.begin(), one.end()) + L"' here",
         CImportWorker::kCommandCancelPending,
         1},
        {"three files, closed without a choice", {one, two, three}, L"Add 3 items here", 0, 1},
        {"three files, added", {one, two, three}, L"Add 3 items here", CImportWorker::kCommandAddPending, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDropMenuAnswer menu(c.answer);
        const auto data = OfferDesktop(c.paths);
        EXPECT_EQ(Drop(*data, MK_RBUTTON), DROPEFFECT_NONE);
        ASSERT_EQ(menu.items.size(), 1u);
        EXPECT_EQ(menu.items[0],
                  (std::vector<std::pair<UINT, std::wstring>>{{CImportWorker::kCommandAddPending, c.text},
                                                              {0, L""},
                                                              {CImportWorker::kCommandCancelPending, L"Cancel"}}));
        EXPECT_EQ(menu.defaults[0], CImportWorker::kCommandAddPending);
        EXPECT_EQ(WorkerOf(*window).GetPendingRows().size(), c.paths.size());
        // The choice comes back as the window's command.
        EXPECT_TRUE(RunLoopUntil([&] { return WorkerOf(*window).GetPendingRows().empty(); }));
        EXPECT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == c.entries; })) << window->GetEntryCount();
    }
}

TEST_F(ImportWorkerDropTest, ALeftDropOnTheListStartsAPreparationWithTheFiles)
{
    const std::string file = MakeDiskFile("drop-left.png");
    const auto data = OfferDesktop({file});
    // Onto another window than the list: nothing.
    EXPECT_EQ(Drop(*data, MK_LBUTTON, window), DROPEFFECT_NONE);
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_EQ(Drop(*data, MK_LBUTTON), DROPEFFECT_NONE);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].items, (std::vector<std::wstring>{std::wstring(file.begin(), file.end())}));
    EXPECT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 2; }));
}

TEST_F(ImportWorkerDropTest, APasteTakesTheFilesOnTheClipboardWhileTheServerIsThere)
{
    const std::string file = MakeDiskFile("paste.png");
    struct Case
    {
        const char* name;
        std::uint16_t server; // 0: the window's
        std::size_t dialogs;
        std::wstring box;
    };
    const Case cases[] = {
        {"server there", 0, 1, L""},
        {"server gone", 77, 0, L"Sorry, the server is not available anymore!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.opened.clear();
        boxes.Clear();
        QGuiApplication::clipboard()->setMimeData(OfferDesktop({file}).release());
        WorkerOf(*window).SetSourceServerId(c.server ? c.server : serverId);
        WorkerOf(*window).PasteItems(false);
        WorkerOf(*window).SetSourceServerId(serverId);
        ASSERT_EQ(dialogs.opened.size(), c.dialogs);
        if (c.dialogs) {
            EXPECT_EQ(dialogs.opened[0].items, (std::vector<std::wstring>{std::wstring(file.begin(), file.end())}));
        }
        if (c.box.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.box);
        }
        RunLoopUntil([&] { return !WorkerOf(*window).IsPreparing(); });
    }
    QGuiApplication::clipboard()->clear();
}

} // namespace
} // namespace kez::actionlog::test
