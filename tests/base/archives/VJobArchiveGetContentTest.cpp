/*
 * Tests the job that lists an archive's folders and files as rows for a list control. The archive
 * is a model built in memory, and SRun joins a handle over it, an owner that runs the job and a
 * receiver that collects the posted messages. These come in a fixed order: header and file types
 * if asked for, a start, rows in batches, a finish, and the end message of the job. Tests read the
 * rows out of the received messages, so an SRun has to live as long as its rows are looked at.
 */
#include "base/archives/VJobArchiveGetContent.h"

#include "ArchiveRowJobFixture.h"

#include "base/abstractdata/ADArchiveKeywordList.h"
#include "base/abstractdata/ADVOFChecksum.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VJobMessageArchiveGetContentStarted.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTypeMap.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kez::test::CJobMessageReceiver;
using kez::test::CTestArchiveHandle;
using kez::test::CTestJobOwner;
using kez::test::Id;
using kez::test::SArchiveModelBuilder;

// The message types stand in the order a full listing posts them. The header (2) and the file type
// map (7), when asked for, come before kStarted.
constexpr std::uint32_t kStarted = 8;
constexpr std::uint32_t kRows = 9;
constexpr std::uint32_t kFinished = 10;
constexpr std::uint32_t kJobFinished = 0;

const SFilePathParts kArchive(L"/srv/archives", L"studio", L"kza");

// Folders A (1) and project P (3) at the top, B (2) in A, C (4) in B; files 10 and 14 of
// type 47 in A and C, 11 of type 49 in B, 12 of type 3 in A and P, 13 of type 4 at the top.
kez::kza::ArchiveModel SmallArchive()
{
    // The shape matters for the expected rows: 12 lies in two folders, 13 in none, and C two
    // levels below A, so links, top files and recursion each have an entry to show them.
    SArchiveModelBuilder b;
    b.Folder(1, "A").Folder(2, "B", 1).Folder(3, "P", 0, 2).Folder(4, "C", 2);
    b.File(10, "a.dat", 47, {1}).keywords = {1, 2};
    b.File(11, "b.img", 49, {2});
    b.File(12, "c.txt", 3, {1, 3});
    b.File(13, "top.doc", 4, {0});
    b.File(14, "d.dat", 47, {4});
    b.Keyword(1, "Zeta").Keyword(2, "alpha").User(5, "Mira");
    b.EntryPoint(1).EntryPoint(13).EntryPoint(3);
    return b.model;
}

// The files get ids from 100 upwards in listing order, so a test can work out the id of row i as
// 100 + i and notice a lost or swapped row.
kez::kza::ArchiveModel ArchiveOfFiles(std::uint32_t count)
{
    SArchiveModelBuilder b;
    b.Folder(1, "Bench");
    for (std::uint32_t i = 0; i < count; ++i)
        b.File(100 + i, "file" + std::to_string(i) + ".dat", 47, {1});
    return b.model;
}

struct SRun
{
    explicit SRun(kez::kza::ArchiveModel model) : handle(std::move(model)), owner(&handle) {}

    void Run(CVJobArchiveGetContent* job)
    {
        owner.Run(job);
        receiver.Deliver();
    }
    // The UUIDs of every row received, in order.
    std::vector<CUUID> RowIds() const
    {
        std::vector<CUUID> ids;
        for (const auto* message : receiver.Of<CVJobMessageArchiveGotContent>())
            for (const CRowFiles* row : message->m_vecRows)
                ids.push_back(row->GetUUID());
        return ids;
    }
    std::vector<std::size_t> BatchSizes() const
    {
        std::vector<std::size_t> sizes;
        for (const auto* message : receiver.Of<CVJobMessageArchiveGotContent>())
            sizes.push_back(message->m_vecRows.size());
        return sizes;
    }
    // Gives the first row with that id from the received batches, or null if it was not listed or
    // is of another row class. The pointer leads into a message of the receiver, so it must not
    // outlive this run.
    CRowFilesForVListCtrlIIS* Row(std::uint32_t id) const
    {
        for (const auto* message : receiver.Of<CVJobMessageArchiveGotContent>())
            for (CRowFiles* row : message->m_vecRows)
                if (row->GetUUID() == Id(id))
                    return dynamic_cast<CRowFilesForVListCtrlIIS*>(row);
        return nullptr;
    }

    // The handle is declared before the owner because the owner gets its address: members are
    // built in this order and destroyed in reverse, so the handle outlives the owner.
    CTestArchiveHandle handle;
    CTestJobOwner owner;
    CJobMessageReceiver receiver;
};

// The two false flags before the search text ask for neither header nor file types; tests that
// want these build the job themselves. By default the mask asks for the name column only.
CVJobArchiveGetContent* Job(HWND receiver, std::uint32_t mode, std::vector<CUUID> uuids, std::uint16_t filter,
                            bool recursive, const std::wstring& search = std::wstring(),
                            std::uint32_t mask = CVJobArchiveGetRowsBase::eColName)
{
    return new CVJobArchiveGetContent(kArchive, mode, receiver, nullptr, false, uuids, filter, recursive, mask, false,
                                      false, search);
}

TEST(ArchiveContentJob, ListsTheEntriesOfEachRequest)
{
    const struct
    {
        const char* name;
        std::uint32_t mode;
        std::vector<CUUID> folders;
        // Filter 0 lets everything pass, 1 leaves folders, 3 leaves containers and files of type
        // 3, 4 leaves files of type 4 and above, and a higher value such as 49 leaves that type
        // alone. With 4, files 10, 11, 13 and 14 stay and 12, of type 3, goes.
        std::uint16_t filter;
        bool recursive;
        std::wstring search;
        // The order counts. The tree below A goes down before it lists files: B, then C inside it,
        // C's file 14, B's file 11, and last A's own 10 and 12. File 12 appears twice when both A
        // and P are asked for, as links are not merged.
        std::vector<std::uint32_t> rows;
        // The count announced at the start need not match the rows. Mode 7 gives the number of
        // files in the archive, 5 even when the filter leaves a single row, and the other modes
        // give 5000 whatever they list.
        std::uint32_t expected;
    } cases[] = {
        {"all", 7, {}, 0, true, L"", {10, 11, 12, 13, 14}, 5},
        {"all, folders only", 7, {}, 1, true, L"", {}, 5},
        {"all, type 49", 7, {}, 49, true, L"", {11}, 5},
        {"all, type 4 and above", 7, {}, 4, true, L"", {10, 11, 13, 14}, 5},
        {"entry points", 8, {}, 0, true, L"", {1, 13, 3}, 5000},
        {"entry points, containers and type 3", 8, {}, 3, true, L"", {1, 3}, 5000},
        {"tree below A", 9, {Id(1)}, 0, true, L"", {2, 4, 14, 11, 10, 12}, 5000},
        {"direct children of A", 9, {Id(1)}, 0, false, L"", {2, 10, 12}, 5000},
        {"direct children of A and P", 9, {Id(1), Id(3)}, 0, false, L"", {2, 10, 12, 12}, 5000},
        {"tree below A, folders only", 9, {Id(1)}, 1, true, L"", {2, 4}, 5000},
        {"search by file name", 15, {}, 0, true, L"b.img", {11}, 5000},
        {"search by keyword", 15, {}, 0, true, L"zeta", {10}, 5000},
        {"search without hits", 15, {}, 0, true, L"nowhere", {}, 5000},
        {"unknown request", 42, {Id(1)}, 0, true, L"", {}, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SRun run(SmallArchive());
        run.Run(Job(run.receiver.Window(), c.mode, c.folders, c.filter, c.recursive, c.search));
        std::vector<CUUID> expected;
        for (std::uint32_t id : c.rows)
            expected.push_back(Id(id));
        EXPECT_EQ(run.RowIds(), expected);
        std::vector<std::uint32_t> types{kStarted};
        // An empty result posts no rows message at all, rather than an empty batch. The longest
        // case has six rows, so one batch holds them.
        if (!c.rows.empty())
            types.push_back(kRows);
        types.push_back(kFinished);
        types.push_back(kJobFinished);
        EXPECT_EQ(run.receiver.Types(), types);
        const auto started = run.receiver.Of<CVJobMessageArchiveGetContentStarted>();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0]->m_uiExpectedCount, c.expected);
        EXPECT_EQ(started[0]->m_uiJobType, c.mode);
        // The archive is asked for once, at level 3, in each mode, the unknown one included.
        EXPECT_EQ(run.handle.m_vecRequested, std::vector<int>{3});
    }
}

TEST(ArchiveContentJob, SendsRowsInBatchesOfAHundred)
{
    const struct
    {
        std::uint32_t files;
        // A batch goes out at 100 rows and the rest follows at the end: 250 files give 100, 100
        // and 50. Exactly 100 must not be followed by an empty batch, and no files means no batch.
        std::vector<std::size_t> batches;
    } cases[] = {
        {250, {100, 100, 50}}, {100, {100}}, {101, {100, 1}}, {1, {1}}, {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        SRun run(ArchiveOfFiles(c.files));
        run.Run(Job(run.receiver.Window(), 7, {}, 0, true));
        EXPECT_EQ(run.BatchSizes(), c.batches);
        EXPECT_EQ(run.receiver.Of<CVJobMessageArchiveGetContentStarted>().at(0)->m_uiExpectedCount, c.files);
        const std::vector<std::uint32_t> types = run.receiver.Types();
        // Even an empty archive posts start, finish and end. Stopping here on fewer also keeps
        // types.size() - 2 from wrapping below.
        ASSERT_GE(types.size(), 3u);
        EXPECT_EQ(types.front(), kStarted);
        EXPECT_EQ(types[types.size() - 2], kFinished);
        const std::vector<CUUID> ids = run.RowIds();
        for (std::size_t i = 0; i < ids.size(); ++i)
            ASSERT_EQ(ids[i], Id(100 + static_cast<std::uint32_t>(i)));
    }
}

TEST(ArchiveContentJob, StopMidListingSendsTheRowsSoFarAndNoFinish)
{
    SRun run(ArchiveOfFiles(250));
    // The stop falls after the first row and before the last of the 250. The exact row is not
    // fixed, so the test asks only that the received rows run unbroken from the first file.
    run.owner.m_iStopAfter = 300;
    run.Run(Job(run.receiver.Window(), 7, {}, 0, true));
    const std::vector<CUUID> ids = run.RowIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_LT(ids.size(), 250u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(ids[i], Id(100 + static_cast<std::uint32_t>(i)));
        EXPECT_EQ(run.Row(100 + static_cast<std::uint32_t>(i))->GetName().GetText(),
                  L"file" + std::to_wstring(i) + L".dat");
    }
    const std::vector<std::uint32_t> types = run.receiver.Types();
    EXPECT_EQ(std::count(types.begin(), types.end(), kFinished), 0);
    EXPECT_EQ(types.front(), kStarted);
    EXPECT_EQ(types.back(), kJobFinished);

    // A stop before the listing began posts nothing but the thread's own message.
    SRun early(ArchiveOfFiles(10));
    early.owner.m_iStopAfter = 1;
    early.Run(Job(early.receiver.Window(), 7, {}, 0, true));
    EXPECT_EQ(early.receiver.Types(), std::vector<std::uint32_t>{kJobFinished});
}

TEST(ArchiveContentJob, AnArchiveThatDoesNotLoadGivesNoListing)
{
    SRun run(SmallArchive());
    // At 0 the handle loads nothing. Since no header was asked for, level 3 is the only attempt
    // and there is no second one at level 1.
    run.handle.m_iMaxLevel = 0;
    run.Run(Job(run.receiver.Window(), 7, {}, 0, true));
    EXPECT_EQ(run.receiver.Types(), std::vector<std::uint32_t>{kJobFinished});
    EXPECT_EQ(run.handle.m_vecRequested, std::vector<int>{3});
}

TEST(ArchiveContentJob, WithoutReceiverTheRowsGoWithTheirMessages)
{
    SRun run(ArchiveOfFiles(150));
    // With a null window the receiver in run must see nothing, not even the end message.
    run.Run(Job(nullptr, 7, {}, 0, true));
    EXPECT_TRUE(run.receiver.Types().empty());
}

TEST(ArchiveContentJob, ColumnsOfTheMask)
{
    SArchiveModelBuilder b;
    b.model = SmallArchive();
    b.model.paths[0].owner = 5;
    b.model.paths[0].rights = 7;
    b.model.paths[0].created = 1000;
    b.model.paths[0].expiration = 2000;
    kez::kza::FileHeaderRecord& file = b.model.files[0];
    file.owner = 9;
    file.typeName = "Scene";
    file.usageCounter = 3;
    file.modified = 3000;
    file.originalChecksum = "0123456789abcdef0123456789abcdef";
    file.references.resize(2);
    file.history.push_back({10, {1, 2}, 5, 0, ""});
    b.model.files[3].usageCounter = 0; // never counts below zero
    b.model.files[2].referenceOnly = true;
    SRun run(b.model);
    // The null UUID stands for the top level. This lists 1, 3 and 13 there, 2, 10 and 12 in A, and
    // 4 and 11 in B; file 14 lies in C and is not listed.
    run.Run(Job(run.receiver.Window(), 9, {CUUID(), Id(1), Id(2)}, 0, false, L"",
                CVJobArchiveGetRowsBase::eColAll | CVJobArchiveGetRowsBase::eColModifiedBy));

    CRowFilesForVListCtrlIIS* a = run.Row(1);
    ASSERT_NE(a, nullptr);
    std::wstring text;
    EXPECT_EQ(a->GetName().GetText(), L"A");
    EXPECT_EQ(a->GetType(), 1);
    EXPECT_EQ(a->GetAccessRights(), 7);
    EXPECT_EQ(a->GetOwnerID(), 5);
    EXPECT_EQ(a->GetDateCreated().GetTime(), 1000);
    EXPECT_EQ(a->GetExpirationDate().GetTime(), 2000);
    EXPECT_EQ(KezAD::GetText(a->FindValue(CRowFiles::eColTypeNameText), text), L"Folder");
    EXPECT_EQ(KezAD::GetText(a->FindValue(CRowFiles::eColOwnerNameText), text), L"Mira");
    // A folder at the top has a folder column that holds a null UUID, while the top file 13,
    // checked further down, has no such column.
    EXPECT_TRUE(a->GetFolderUUIDValue() && a->GetFolderUUID().IsNull());
    ASSERT_NE(a->FindValue(CRowFiles::eColChecksum), nullptr);
    EXPECT_TRUE(a->FindValue(CRowFiles::eColChecksum)->IsNull());
    EXPECT_FALSE(a->HasOriginalFileChecksum());
    EXPECT_FALSE(a->HasModifiedBy());
    EXPECT_EQ(a->CImageable::GetImage(), 3) << "a folder with a sub-folder";
    EXPECT_EQ(a->GetImageSmall(), 8);
    CRowFilesForVListCtrlIIS* p = run.Row(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CImageable::GetImage(), 4) << "a file of type 3 counts as a sub-folder";
    EXPECT_EQ(p->GetImageSmall(), 20);
    EXPECT_EQ(KezAD::GetText(p->FindValue(CRowFiles::eColTypeNameText), text), L"Project");
    CRowFilesForVListCtrlIIS* c = run.Row(4);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->CImageable::GetImage(), 1) << "a folder with files only";
    EXPECT_EQ(c->GetImageSmall(), 6);
    EXPECT_EQ(c->GetFolderUUID(), Id(2));
    EXPECT_EQ(KezAD::GetText(p->FindValue(CRowFiles::eColOwnerNameText), text), L"Unknown!");

    CRowFilesForVListCtrlIIS* f = run.Row(10);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetName().GetText(), L"a.dat");
    EXPECT_EQ(f->GetSizeAndType().m_ui64Size, 110u);
    EXPECT_EQ(f->GetOwnerID(), 9);
    // The number of keywords comes with its column, although their names are absent because this
    // job did not ask for the header.
    EXPECT_EQ(f->GetColumn<unsigned int>(CRowFiles::eColKeywordCount), 2u);
    EXPECT_EQ(f->GetReferenceCount(), 2u);
    EXPECT_EQ(f->GetReferencedByCount(), 2u) << "the usage counter counts the file itself";
    EXPECT_EQ(f->GetFolderLinkCount(), 1u);
    EXPECT_EQ(f->GetDateModified().GetTime(), 3000);
    EXPECT_EQ(f->GetFolderUUID(), Id(1));
    EXPECT_EQ(KezAD::GetText(f->FindValue(CRowFiles::eColTypeNameText), text), L"Scene");
    EXPECT_EQ(KezAD::GetText(f->FindValue(CRowFiles::eColOwnerNameText), text), L"Unknown!");
    EXPECT_EQ(KezAD::GetText(f->FindValue(CRowFiles::eColOriginalFileChecksum), text),
              L"0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(f->GetModifiedByID(), 5);
    EXPECT_EQ(f->GetImageSmall(), 88);
    EXPECT_FALSE(f->HasKeywords()) << "keywords come with the header";
    CRowFilesForVListCtrlIIS* linked = run.Row(12);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->GetImageSmall(), 41) << "a file in two folders";
    EXPECT_EQ(linked->GetReferencedByCount(), 1u) << "a reference only counts as it is";
    EXPECT_EQ(KezAD::GetText(linked->FindValue(CRowFiles::eColTypeNameText), text), L"Unknown");
    EXPECT_FALSE(linked->HasModifiedBy()) << "no history";
    CRowFilesForVListCtrlIIS* top = run.Row(13);
    ASSERT_NE(top, nullptr);
    // The stored counter is 0, and taking off the file itself would wrap in unsigned arithmetic,
    // so the result is held at 0.
    EXPECT_EQ(top->GetReferencedByCount(), 0u);
    EXPECT_EQ(top->GetFolderUUIDValue(), nullptr) << "no parent, no folder column";

    // Without the name bit the name is still the entry's; nothing else is added.
    SRun bare(SmallArchive());
    bare.Run(Job(bare.receiver.Window(), 7, {}, 0, true, L"", 0));
    CRowFilesForVListCtrlIIS* plain = bare.Row(11);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetName().GetText(), L"b.img");
    EXPECT_EQ(plain->GetSizeAndType().m_ui64Size, 0u);
    EXPECT_FALSE(plain->HasOwner());
    EXPECT_EQ(plain->GetImageSmall(), 0);
}

TEST(ArchiveContentJob, HeaderFileTypesAndKeywordsComeFirstWithTheirFlags)
{
    const struct
    {
        const char* name;
        bool header;
        bool fileTypes;
        int maxLevel;
        std::vector<std::uint32_t> types;
        // The handle loads levels up to maxLevel. The job asks for 3 first; if that fails and the
        // header is wanted, it asks for 1, which serves for the header but not for the file types
        // or the rows. In the last case level 1 could be loaded, but without a header request it
        // is not tried.
        std::vector<int> levels;
    } cases[] = {
        {"header and file types", true, true, 3, {2, 7, kStarted, kRows, kFinished, kJobFinished}, {3}},
        {"file types only", false, true, 3, {7, kStarted, kRows, kFinished, kJobFinished}, {3}},
        {"only the header loads", true, true, 1, {2, kJobFinished}, {3, 1}},
        {"nothing loads", true, false, 0, {kJobFinished}, {3, 1}},
        {"nothing loads, no header asked", false, true, 1, {kJobFinished}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SArchiveModelBuilder b;
        b.model = SmallArchive();
        b.model.info.userName = "Mira";
        b.model.fileTypes.push_back({47, "Scene"});
        SRun run(b.model);
        run.handle.m_iMaxLevel = c.maxLevel;
        run.Run(new CVJobArchiveGetContent(kArchive, 7, run.receiver.Window(), nullptr, false, {}, 0, true, 0, c.header,
                                           c.fileTypes, std::wstring()));
        EXPECT_EQ(run.receiver.Types(), c.types);
        EXPECT_EQ(run.handle.m_vecRequested, c.levels);
        for (const auto* header : run.receiver.Of<CVJobMessageArchiveGotHeader>()) {
            EXPECT_EQ(header->m_Properties.m_UserName, L"Mira");
            EXPECT_EQ(header->m_uiJobType, 7u);
        }
        for (const auto* types : run.receiver.Of<CVJobMessageArchiveGotFileTypeMap>())
            EXPECT_EQ(types->m_mapFileTypes.at(47), "Scene");
    }

    SArchiveModelBuilder b;
    b.model = SmallArchive();
    b.model.paths[0].keywords = {1};
    b.model.files[1].keywords = {2, 9, 0, 1}; // 9 is no keyword; 0 ends the list
    SRun run(b.model);
    // The header flag is on because keyword names are filled in only with it. The mask is 0, so
    // the keyword column does not depend on a mask bit.
    run.Run(new CVJobArchiveGetContent(kArchive, 9, run.receiver.Window(), nullptr, false, {CUUID(), Id(1), Id(2)}, 0,
                                       false, 0, true, false, std::wstring()));
    std::wstring text;
    ASSERT_NE(run.Row(10), nullptr);
    // The names follow the order of the ids in the entry, 1 and then 2, and are not sorted.
    EXPECT_EQ(KezAD::GetText(run.Row(10)->FindValue(CRowFiles::eColKeywords), text), L"Zeta, alpha");
    EXPECT_EQ(KezAD::GetText(run.Row(11)->FindValue(CRowFiles::eColKeywords), text), L"alpha");
    EXPECT_EQ(KezAD::GetText(run.Row(1)->FindValue(CRowFiles::eColKeywords), text), L"Zeta");
    EXPECT_FALSE(run.Row(12)->HasKeywords()) << "no keyword, no column";
    EXPECT_FALSE(run.Row(2)->HasKeywords());
}

} // namespace
