// A server's folders against an archive holding an export of them, the archive read level by
// level through real content-listing jobs, as a run reads an archive side.

#include "TwoServersFixture.h"

#include "base/abstractdata/ADFileManagerFile.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/FileManager.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/archives/VJobArchiveGetContent.h"
#include "base/utilities/TextConversion.h"
#include "gui/serverdiff/folders/ArchiveFoldersReader.h"
#include "gui/serverdiff/folders/FoldersMatcher.h"
#include "gui/serverdiff/folders/FoldersServerReader.h"
#include "support/ArchiveJobs.h"
#include "support/TestEnvironment.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kez::serverdiff::test {

namespace {

using Rows = std::map<CUUID, std::pair<std::wstring, std::wstring>>;

class SDRemoteFoldersArchive : public TwoServersFixture
{
protected:
    void SetUp() override
    {
        TwoServersFixture::SetUp();
        if (HasFatalFailure())
            return;
        kez::engine::IServerEngine& engine = Engine();
        a = AddContainer(engine, m_admin, m_data, "A");
        b = AddContainer(engine, m_admin, a, "B");
        c = AddContainer(engine, m_admin, b, "C");
        p = AddContainer(engine, m_admin, m_data, "P", 2);
        gone = AddContainer(engine, m_admin, p, "Gone");
        left = Open("DiffLeft");
        ASSERT_TRUE(left);

        // The export of data's content, but "Gone" missing, "C" renamed and one folder more.
        using kez::test::FolderRecord;
        extra = CUUID("{6B1D0E4C-1111-4B1A-9C3E-2D6F0A1B2C3D}");
        content.model.paths = {FolderRecord(a, 1, "A", m_data), FolderRecord(b, 1, "B", a), FolderRecord(c, 1, "c", b),
                               FolderRecord(p, 2, "P", m_data), FolderRecord(extra, 1, "Extra", p)};
        dir = kez::test::TestEnvironment::MakeTempDir("serverdiff-archive");
        ASSERT_TRUE(content.Write((dir / "export.kza").string()));
    }

    // Reads the archive as the folders kind does: a job per tree level from the top.
    void ReadArchive(CArchiveFoldersReader& reader, const CArchiveFoldersReader::Process& process, int& jobs)
    {
        kez::test::TestArchiveHandle handle((dir / "export.kza").string());
        kez::test::TestJobOwner owner(&handle);
        kez::test::JobReceiver receiver;
        const SFilePathParts archive(kez::utils::FromUtf8(dir.string()), L"export.kza", true);
        std::vector<CUUID> level{CUUID()};
        while (!level.empty()) {
            ASSERT_LT(++jobs, 10);
            CVJobArchiveGetContent job(archive, CVJobArchiveGetContent::eModeTree, receiver.Hwnd(), nullptr, false,
                                       level, 3, false, 0x7FFFFFFF, false, true, std::wstring());
            owner.Run(&job);
            level.clear();
            for (const auto& message : receiver.Take()) {
                if (auto* batch = dynamic_cast<CVJobMessageArchiveGotContent*>(message.get())) {
                    reader.TakeRows(batch->m_vecRows, process);
                    batch->ClearRows();
                }
                if (message->m_uiMessageType == 10)
                    level = reader.TakeAwaiting();
            }
        }
    }

    Rows Compare(std::uint32_t request, std::vector<std::wstring>* archivePaths = nullptr)
    {
        CFileManager tree;
        CFoldersMatcher matcher(tree);
        matcher.SetOptions({request, true, false});
        std::vector<std::unique_ptr<CRowForVListCtrl>> rows;
        const auto sink = [&rows](CRowForVListCtrl* row) { rows.emplace_back(row); };
        EXPECT_TRUE(ReadServerFolders(*left, request, nullptr, [&](const VDBFD& record, const std::wstring& path) {
            return matcher.ProcessFolder(record, nullptr, path, true, true, sink);
        }));
        CArchiveFoldersReader reader;
        int jobs = 0;
        ReadArchive(
            reader,
            [&](const VDBFD& record, const CUUID* parent, const std::wstring& path) {
                if (archivePaths)
                    archivePaths->push_back(path);
                return matcher.ProcessFolder(record, parent, path, false, true, sink);
            },
            jobs);
        // One job per level: the top, A and P, B, C.
        EXPECT_EQ(jobs, 4);
        matcher.CompareData(nullptr, sink, nullptr);
        Rows seen;
        for (const auto& row : rows) {
            std::pair<std::wstring, std::wstring> paths;
            for (std::uint32_t column : {2U, 202U}) {
                const AD<CFileManagerFile>* path = KezAD::ADCast<CFileManagerFile>(row->FindValue(column));
                (column == 2 ? paths.first : paths.second) =
                    path && path->Get() ? tree.GetFullPath(path->Get(), false) : L"missing!";
            }
            seen[row->GetColumn<CUUID>(1)] = paths;
        }
        return seen;
    }

    kez::test::ArchiveContent content;
    std::filesystem::path dir;
    CUUID a, b, c, p, gone, extra;
};

TEST_F(SDRemoteFoldersArchive, PairsTheExportWithItsServerFolders)
{
    std::vector<std::wstring> archivePaths;
    const Rows expected{
        {m_data, {L"data", L"missing!"}},
        {gone, {L"data/P/Gone", L"missing!"}},
        {c, {L"data/A/B/C", L"data/A/B/c"}},
        {extra, {L"missing!", L"data/P/Extra"}},
    };
    EXPECT_EQ(Compare(0x2 | 0x4, &archivePaths), expected);
    const std::set<std::wstring> paths(archivePaths.begin(), archivePaths.end());
    EXPECT_EQ(paths, (std::set<std::wstring>{L"data/A", L"data/P", L"data/A/B", L"data/P/Extra", L"data/A/B/c"}));
    // Every entry is taken once, whatever the levels repeat.
    EXPECT_EQ(archivePaths.size(), paths.size());
}

TEST_F(SDRemoteFoldersArchive, AnEntryListedTwiceIsTakenOnce)
{
    CArchiveFoldersReader reader;
    int taken = 0;
    const auto count = [&taken](const VDBFD&, const CUUID*, const std::wstring&) {
        ++taken;
        return true;
    };
    const auto row = [](const CUUID& uuid, const wchar_t* name) {
        return new CRowFiles(0, uuid.GetGUID(), name, 1, 0, false);
    };
    std::vector<CRowFiles*> batch{row(a, L"A"), row(a, L"A"), nullptr};
    EXPECT_TRUE(reader.TakeRows(batch, count));
    std::vector<CRowFiles*> again{row(a, L"A"), row(p, L"P")};
    EXPECT_TRUE(reader.TakeRows(again, count));
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(reader.TakeAwaiting(), (std::vector<CUUID>{a, p}));
    EXPECT_TRUE(reader.TakeAwaiting().empty());

    // A false from the visitor ends the batch: the rest is deleted unread.
    std::vector<CRowFiles*> stopped{row(b, L"B"), row(c, L"C")};
    EXPECT_FALSE(reader.TakeRows(stopped, [](const VDBFD&, const CUUID*, const std::wstring&) { return false; }));
    EXPECT_EQ(reader.TakeAwaiting(), std::vector<CUUID>{b});
}

} // namespace

} // namespace kez::serverdiff::test
