/*
 * Checks that the content list, filled through the listing job, shows the same entries the library
 * enumerates straight from the same archive file. SetUp writes a small archive, ListInView runs
 * the job on it and replays the job's messages into the view, and Enumerated opens the file a
 * second time without the job. Both sides are reduced to maps from UUID to type, so the comparison
 * does not depend on order. ListInView has to run before InView and the counters are read, since
 * these report whatever the view holds at that moment.
 */
#include "ArchivesViewTestFrame.h"

#include "base/abstractdata/VJobMessageArchiveGetContentStarted.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/archives/VJobArchiveGetContent.h"
#include "base/archives/VJobArchiveGetRowsBase.h"
#include "base/platform/kezarchive/AFileHeader.h"
#include "base/platform/kezarchive/AFileNameBase.h"
#include "support/ArchiveJobs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kez::test;

// Folders Pictures (with One inside) and project Work at the top; images in Pictures and
// One, a document in Work and linked into Pictures, a note at the top.
struct SSmallArchive
{
    CUUID pictures{"A0000000-0000-0000-0000000000000001"};
    CUUID one{"A1000000-0000-0000-0000000000000002"};
    CUUID work{"B0000000-0000-0000-0000000000000003"};
    CUUID img1{"D1000000-0000-0000-0000000000000004"};
    CUUID img2{"D2000000-0000-0000-0000000000000005"};
    CUUID img3{"D3000000-0000-0000-0000000000000006"};
    CUUID doc{"E0000000-0000-0000-0000000000000007"};
    CUUID note{"F0000000-0000-0000-0000000000000008"};

    ArchiveContent Content() const
    {
        ArchiveContent content;
        auto& model = content.model;
        model.users = {{2, "alice", 0}};
        model.fileTypes = {{5, "Text"}, {49, "Image"}};
        model.paths = {FolderRecord(pictures, 1, "Pictures", CUUID()), FolderRecord(one, 1, "One", pictures),
                       FolderRecord(work, 2, "Work", CUUID())};
        // The document has its home in Work and a second name in Pictures, so one UUID turns up
        // under two folders. That is the link which the first case of the test lists.
        auto document = FileRecord(doc, 5, "notes.txt", 300, work);
        document.names.push_back({"notes link.txt", pictures, 0});
        model.files = {FileRecord(img1, 49, "one.png", 10, pictures), FileRecord(img2, 49, "two.png", 20, pictures),
                       FileRecord(img3, 49, "three.png", 30, one), document,
                       FileRecord(note, 5, "top.txt", 5, CUUID())};
        return content;
    }
};

// Callback for EnumTree, with the result map passed as the untyped context. Because emplace keeps
// the first entry for a UUID, a repeated one does not change the map.
bool Collect(CAFileNameBase* entry, void* context)
{
    static_cast<std::map<CUUID, std::uint16_t>*>(context)->emplace(entry->GetUuid(), entry->GetType());
    return true;
}

class ContentListArchiveTest : public ContentListTest
{
protected:
    void SetUp() override
    {
        ContentListTest::SetUp();
        path = (TestEnvironment::MakeTempDir("contentlist") / "small.kza").string();
        ASSERT_TRUE(fixture.Content().Write(path));
        SFilePathParts parts;
        ASSERT_TRUE(parts.SetFullPath(std::wstring(path.begin(), path.end()), true, nullptr));
        // ListInView looks the archive up again under this same item, so the key here and there
        // must match.
        links.archives[TreeItem(kItem)] = parts;
    }

    // Runs the listing job and hands its answers to the list as the archive tree does.
    void ListInView(std::uint32_t mode, const std::vector<CUUID>& folders)
    {
        TestArchiveHandle handle(path);
        TestJobOwner owner(&handle);
        JobReceiver receiver;
        const SFilePathParts archive = links.archives[TreeItem(kItem)];
        auto* job = new CVJobArchiveGetContent(archive, mode, receiver.Hwnd(), nullptr, false, folders, 0, false,
                                               CVJobArchiveGetRowsBase::eColAll, false, false, L"");
        owner.Run(job);
        delete job;
        // One view serves all cases of the test, so the rows of the previous case have to go
        // before the next fill.
        view->ClearContent();
        for (auto& message : receiver.Take()) {
            if (auto* started = dynamic_cast<CVJobMessageArchiveGetContentStarted*>(message.get())) {
                ASSERT_TRUE(view->BeginFill(TreeItem(kItem), started->m_uiExpectedCount, nullptr));
            } else if (auto* rows = dynamic_cast<CVJobMessageArchiveGotContent*>(message.get())) {
                for (CRowFiles* row : rows->m_vecRows)
                    ASSERT_TRUE(view->AddRow(row));
                // The view now holds these raw row pointers. Emptying the vector takes them out of
                // the message before the message is destroyed at the end of the loop.
                rows->m_vecRows.clear();
            }
        }
        ASSERT_TRUE(view->EndFill());
    }

    // What the library itself enumerates.
    std::map<CUUID, std::uint16_t> Enumerated(const CUUID& folder, bool everyFile)
    {
        CVDBArchive library;
        EXPECT_TRUE(library.Load(path.c_str(), CVDBArchive::eModeContent));
        std::map<CUUID, std::uint16_t> entries;
        // The flat branch reads file headers, which contain no folders or projects. That is why
        // the flat case expects zero for both counters.
        if (everyFile) {
            for (const CAFileHeader* file : library.GetContent())
                entries.emplace(file->GetUuid(), file->GetType());
        } else {
            EXPECT_GE(library.EnumTree(folder.GetGUID(), &Collect, &entries, 0, 0, nullptr), 0);
        }
        library.Close(true);
        return entries;
    }

    std::map<CUUID, std::uint16_t> InView() const
    {
        std::map<CUUID, std::uint16_t> rows;
        for (const CRowForVListCtrl* row : view->GetList().GetRows()) {
            // The downcast relies on the list being filled with CRowFiles, as ListInView does.
            const auto* file = static_cast<const CRowFiles*>(row);
            rows.emplace(file->GetUUID(), file->GetType());
        }
        return rows;
    }

    SSmallArchive fixture;
    std::string path;
};

TEST_F(ContentListArchiveTest, ListMatchesTheLibrarysEnumeration)
{
    const struct
    {
        const char* name;
        std::uint32_t mode;
        CUUID folder;
        bool everyFile;
        std::uint64_t projects;
        std::uint64_t folders;
    } cases[] = {
        {"folder with a sub-folder and a link", CVJobArchiveGetContent::eModeTree, fixture.pictures, false, 0, 1},
        {"project", CVJobArchiveGetContent::eModeTree, fixture.work, false, 0, 0},
        {"whole content, flat", CVJobArchiveGetContent::eModeAll, CUUID(), true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null folder UUID stands for no folder restriction and becomes an empty vector, not a
        // vector holding a null UUID.
        ListInView(c.mode, c.folder.IsNull() ? std::vector<CUUID>{} : std::vector<CUUID>{c.folder});
        const std::map<CUUID, std::uint16_t> expected = Enumerated(c.folder, c.everyFile);
        // Two empty maps would compare equal, so an empty enumeration must stop the test here.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(InView(), expected);
        // The maps drop repeated UUIDs; the item count does not, so a row listed twice is noticed
        // here.
        EXPECT_EQ(view->GetList().GetItemCount(), static_cast<int>(expected.size()));
        EXPECT_EQ(view->GetProjectCount(), c.projects);
        EXPECT_EQ(view->GetFolderCount(), c.folders);
        // Objects are what remains after projects and folders. The flat case has the fixture's
        // five files, so 5 - 0 - 0 = 5.
        EXPECT_EQ(view->GetObjectCount(), expected.size() - c.projects - c.folders);
        for (const CRowFiles* row : view->GetStoredRows()) {
            ASSERT_NE(row->GetPath(), nullptr);
            EXPECT_EQ(*row->GetPath(), view->GetArchivePath());
        }
    }
}

} // namespace
