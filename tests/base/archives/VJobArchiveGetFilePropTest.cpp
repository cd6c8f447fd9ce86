/*
 * Tests the job that gathers the properties of selected archive entries into one record.
 * PropArchive describes the archive, the fixture writes it anew for each test, and Run sends a
 * selection through the job and returns the posted record or null. A single file is reported with
 * its units, history, paths and references; a folder, a project or a selection of several is
 * walked instead, and its content counted and summed by type. A record is posted only after a
 * complete reading, so a stop or a failed load leaves just the end message.
 */
#include "support/ArchiveJobs.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveFileProp.h"
#include "base/archives/VJobArchiveGetFileProp.h"
#include "base/platform/kezdbi/FileToken.h"

#include <gtest/gtest.h>

namespace {

using namespace kez::test;

// A folder with two sub-folders and three images, a project, a document linked into the
// project and a top folder, and a file whose owner the archive does not know.
struct PropArchive
{
    CUUID pictures{"A0000000-0000-0000-0000000000000001"};
    CUUID sub1{"A1000000-0000-0000-0000000000000002"};
    CUUID sub2{"A2000000-0000-0000-0000000000000003"};
    CUUID project{"B0000000-0000-0000-0000000000000004"};
    CUUID top{"C0000000-0000-0000-0000000000000005"};
    CUUID img1{"D1000000-0000-0000-0000000000000006"};
    CUUID img2{"D2000000-0000-0000-0000000000000007"};
    CUUID img3{"D3000000-0000-0000-0000000000000008"};
    CUUID doc{"E0000000-0000-0000-0000000000000009"};
    CUUID orphan{"F0000000-0000-0000-000000000000000A"};
    // This one is not stored in the archive, though doc both refers and links to it.
    CUUID missing{"99999999-0000-0000-000000000000000B"};
    // Belongs to the archive itself through model.info.root and has no folder record; selecting it
    // means the whole archive.
    CUUID root{"77777777-0000-0000-000000000000000C"};

    ArchiveContent Content() const
    {
        ArchiveContent content;
        auto& model = content.model;
        model.info.rootPath = "/data";
        model.info.root = root;
        model.users = {{1, "Administrator", 0}, {2, "alice", 0}};
        model.keywords = {{1, "red", 0}, {2, "blue", 0}};
        model.fileTypes = {{5, "Text"}, {49, "Image"}};
        // The rights differ so that a combined value shows who took part: pictures lacks bit 0x08,
        // sub2 lacks 0x100, and image2 further down has only 0x1B.
        model.paths = {FolderRecord(pictures, 1, "Pictures", CUUID(), 0x1F7), FolderRecord(sub1, 1, "One", pictures),
                       FolderRecord(sub2, 1, "Two", pictures, 0x0FF), FolderRecord(project, 2, "Work", CUUID()),
                       FolderRecord(top, 1, "Top", CUUID())};
        model.paths[0].addonsXml = "<addons/>";
        model.paths[0].expiration = 1800000000;

        auto image1 = FileRecord(img1, 49, "one.png", 10, pictures);
        auto image2 = FileRecord(img2, 49, "two.png", 20, pictures);
        image2.rights = 0x1B;
        auto image3 = FileRecord(img3, 49, "three.png", 30, sub1);

        auto document = FileRecord(doc, 5, "notes.txt", 300, project);
        // The document now has two names in two folders but stays one file: at the archive's top
        // type 5 is counted twice, for doc and stray, and not three times.
        document.names.push_back({"notes link.txt", top, 0});
        document.keywords = {2, 77, 1};
        document.references = {{img1, CCRC64(1, 2), 49, "one.png", 5, CUUID(3)},
                               {missing, CCRC64(), 49, "gone.png", 0, CUUID()}};
        document.fileLinks = {img2, missing};
        document.usageCounter = 4;
        document.addonsXml = "<addons><a/></addons>";
        document.icon = {2, 1, 24, {1, 2, 3, 4, 5, 6}};
        document.preview = {1, 1, 24, {9, 8, 7}};
        document.history = {{1700000400, {1, 2}, 1, 0, ""}, {1700000500, {3, 4}, 2, 0, ""}};
        document.version = {true, "writer", "1.2.0.0", "", "linux", "", ""};
        auto main = UnitRecord(1, "main", true);
        main.attributes = {"a=1", "b=2"};
        auto raw = UnitRecord(2, "", false);
        auto version = UnitRecord(3, "version", false);
        version.flag = 1;
        document.units = {main, raw, version};

        auto stray = FileRecord(orphan, 5, "stray.txt", 1, top);
        // No user has the id 9, so the owner's name cannot be found.
        stray.owner = 9;

        model.files = {image1, image2, image3, document, stray};
        TOK::CTokenWriter tokens;
        tokens.Open(TOK::tokDocument);
        tokens.Close(TOK::tokDocument);
        // The keys count units from 0 while the records carry ids from 1, so key 1 is the unit
        // with id 2.
        content.units[{doc, 0}] = tokens.Bytes();
        // Long enough to be stored in two pieces, which the test expects as the unit's fragment
        // count.
        content.units[{doc, 1}] = std::vector<std::uint8_t>(70000, 0x11);
        content.units[{doc, 2}] = {1, 2, 3};
        return content;
    }
};

class VJobArchiveGetFilePropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = (TestEnvironment::MakeTempDir("fileprop") / "prop.kza").string();
        ASSERT_TRUE(m_fixture.Content().Write(m_path));
    }

    // Runs the job over the selection; the posted record, or none.
    std::unique_ptr<CVJobMessageArchiveFileProp> Run(std::vector<CVJobArchiveGetFileProp::SSelected> selection,
                                                     int stopAfter = -1, const std::string& path = {},
                                                     const std::string& password = {})
    {
        TestArchiveHandle handle(path.empty() ? m_path : path, password);
        TestJobOwner owner(&handle);
        // With -1 the job runs through; 0, 1 and 2 stop it before the load, after it and once the
        // record is read.
        owner.m_stopAfter = stopAfter;
        JobReceiver receiver;
        auto* job = new CVJobArchiveGetFileProp(SFilePathParts(L"/tmp", L"prop.kza", true), receiver.Hwnd(), nullptr,
                                                std::move(selection));
        owner.RunJob(job);
        delete job;
        // The archive must be closed after each run, also when the job was stopped, the load
        // failed or the password was wrong.
        EXPECT_FALSE(handle.GetArchive().IsOpen());
        auto messages = receiver.Take();
        EXPECT_FALSE(messages.empty());
        // The end message has to be the last one. It is taken off, and what remains is either
        // nothing, when there was no record to post, or exactly one record of job type 16.
        if (messages.empty() || messages.back()->m_uiMessageType != 0)
            return nullptr;
        messages.pop_back();
        if (messages.empty())
            return nullptr;
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0]->m_uiJobType, 16u);
        auto* prop = dynamic_cast<CVJobMessageArchiveFileProp*>(messages[0].get());
        EXPECT_NE(prop, nullptr);
        if (prop == nullptr)
            return nullptr;
        // The message is given up only once the cast has succeeded; until then the vector still
        // frees one of another class. Without this line two owners would delete the same object.
        messages[0].release();
        return std::unique_ptr<CVJobMessageArchiveFileProp>(prop);
    }

    PropArchive m_fixture;
    std::string m_path;
};

// A plain TEST under its own suite name, since GoogleTest does not allow TEST and TEST_F in one
// suite. The job is built but not run, so no archive is needed.
TEST(VJobArchiveGetFileProp, RowsGiveTheSelectionAndTheMode)
{
    const CUUID file("E0000000-0000-0000-0000000000000009");
    const CUUID folder("A0000000-0000-0000-0000000000000001");
    const CRowFiles fileRow(CRowFiles::kNoServer, file.GetGUID(), L"notes.txt", 5, 300, false);
    const CRowFiles folderRow(CRowFiles::kNoServer, folder.GetGUID(), L"Pictures", 1, 0, false);
    const CRowFiles projectRow(CRowFiles::kNoServer, folder.GetGUID(), L"Work", 2, 0, false);
    const SFilePathParts archive(L"/tmp", L"prop.kza", true);
    struct Case
    {
        std::vector<const CRowFiles*> rows;
        // Single mode takes exactly one row whose type is neither 1 nor 2. The same file given
        // twice is not merged and so counts as two, and an empty selection is not single either.
        bool single;
    };
    const std::vector<Case> cases = {
        {{&fileRow}, true}, {{&folderRow}, false}, {{&projectRow}, false}, {{&fileRow, &fileRow}, false}, {{}, false}};
    for (const Case& c : cases) {
        const CVJobArchiveGetFileProp job(archive, nullptr, nullptr, c.rows);
        EXPECT_EQ(job.m_uiJobType, 16u);
        EXPECT_EQ(job.IsSingleFileMode(), c.single) << c.rows.size();
        ASSERT_EQ(job.m_vecSelection.size(), c.rows.size());
        for (std::size_t index = 0; index < c.rows.size(); ++index) {
            EXPECT_EQ(job.m_vecSelection[index].m_Uuid, c.rows[index]->GetUUID());
            EXPECT_EQ(job.m_vecSelection[index].m_usType, c.rows[index]->GetType());
        }
    }
}

TEST_F(VJobArchiveGetFilePropTest, OneFileGivesItsHeaderUnitsHistoryAndLinks)
{
    auto message = Run({{m_fixture.doc, 5}});
    ASSERT_NE(message, nullptr);
    const SArchiveFileProp& prop = message->m_Prop;
    EXPECT_TRUE(prop.m_bComplete);
    EXPECT_EQ(prop.m_Uuid, m_fixture.doc);
    EXPECT_EQ(prop.m_Name, L"notes.txt");
    EXPECT_EQ(prop.m_usType, 5);
    EXPECT_EQ(prop.m_TypeName, L"Text");
    EXPECT_EQ(prop.m_Root, L"/data");
    EXPECT_EQ(prop.m_ui64Size, 300u);
    EXPECT_EQ(prop.m_uiUsageCounter, 4u);
    EXPECT_EQ(prop.m_Addons, L"<addons><a/></addons>");
    EXPECT_EQ(prop.m_Icon.GetWidth(), 2u);
    EXPECT_EQ(prop.m_Preview.GetPixels(), (std::vector<std::uint8_t>{9, 8, 7}));
    EXPECT_NE(prop.m_ui64Position, 0u);
    EXPECT_EQ(prop.m_usOwner, 2);
    EXPECT_EQ(prop.m_OwnerName, L"alice");
    EXPECT_EQ(prop.m_Users.size(), 2u);
    EXPECT_EQ(prop.m_mapFileTypes, (std::map<std::uint16_t, std::string>{{5, "Text"}, {49, "Image"}}));
    // The type table comes with a single file and the statistics with folders and larger
    // selections; the folder test checks the reverse.
    EXPECT_TRUE(prop.m_mapTypeStatistics.empty());

    ASSERT_EQ(prop.m_vecUnits.size(), 3u);
    EXPECT_EQ(prop.m_vecUnits[0].m_Name, L"main");
    EXPECT_EQ(prop.m_vecUnits[0].m_vecAttributes, (std::vector<std::wstring>{L"a=1", L"b=2"}));
    EXPECT_EQ(prop.m_vecUnits[1].m_Name, L"N/A");
    EXPECT_EQ(prop.m_vecUnits[1].m_ui64Size, 70000u);
    EXPECT_EQ(prop.m_vecUnits[1].m_uiFragmentCount, 2u);
    // This is the id from the unit's record, not its index, which is 1 here.
    EXPECT_EQ(prop.m_vecUnits[1].m_uiUnitId, 2u);
    EXPECT_EQ(prop.m_vecUnits[2].m_uiVersionUnit, 1u);
    EXPECT_EQ(prop.m_vecUnits[0].m_uiVersionUnit, 0u);

    ASSERT_EQ(prop.m_vecHistory.size(), 2u);
    // Taken from the first history entry, user 1, although the second entry, by user 2, has the
    // later time.
    EXPECT_EQ(prop.m_usModifiedBy, 1);
    ASSERT_NE(prop.m_Version.GetAppName(), nullptr);
    EXPECT_STREQ(prop.m_Version.GetAppName(), "writer");

    // Linked into two folders: two path entries, the project's parent type being "none" (2).
    ASSERT_EQ(prop.m_vecPaths.size(), 2u);
    EXPECT_EQ(prop.m_vecPaths[0].m_Folder, m_fixture.project);
    // This is the type of the folder that holds the name: 2 for the project and 1 for the top
    // folder below.
    EXPECT_EQ(prop.m_vecPaths[0].m_usParentType, 2);
    EXPECT_EQ(prop.m_vecPaths[0].m_Path, L"/Work/notes.txt");
    EXPECT_EQ(prop.m_vecPaths[1].m_Path, L"/Top/notes link.txt");
    EXPECT_EQ(prop.m_vecPaths[1].m_usParentType, 1);

    // Keyword 77 is not in the archive; the list ends at none, not at a missing one.
    ASSERT_EQ(prop.m_vecKeywords.size(), 2u);
    EXPECT_EQ(prop.m_vecKeywords[0].m_Name, "blue");
    EXPECT_EQ(prop.m_vecKeywords[1].m_uiId, 1u);

    ASSERT_EQ(prop.m_vecReferences.size(), 2u);
    EXPECT_EQ(prop.m_vecReferences[0].m_ui64Size, 10u);
    // The name stored with the reference comes first, then the full path of the file found in the
    // archive. The size, 10, is also that file's.
    EXPECT_EQ(prop.m_vecReferences[0].m_vecNames, (std::vector<std::string>{"one.png", "/Pictures/one.png"}));
    EXPECT_EQ(prop.m_vecReferences[0].m_i64Value, 5);
    EXPECT_EQ(prop.m_vecReferences[0].m_SecondUuid, CUUID(3));
    // The target is not in the archive, so the reference is kept with its stored name and size 0,
    // and the total below stays at 10 + 0.
    EXPECT_EQ(prop.m_vecReferences[1].m_ui64Size, 0u);
    EXPECT_EQ(prop.m_vecReferences[1].m_vecNames, (std::vector<std::string>{"gone.png"}));
    EXPECT_EQ(prop.m_ui64ReferencesSize, 10u);

    // Unlike a reference, a link to a missing file is dropped: of img2 and missing only img2 is
    // left.
    ASSERT_EQ(prop.m_vecLinkTargets.size(), 1u);
    EXPECT_EQ(prop.m_vecLinkTargets[0].GetUuid(), m_fixture.img2);
    EXPECT_EQ(prop.m_vecLinkTargets[0].GetArchive(), nullptr);
}

TEST_F(VJobArchiveGetFilePropTest, FolderModeCountsEveryTypeBelowTheSelection)
{
    struct Case
    {
        const char* name;
        std::vector<CVJobArchiveGetFileProp::SSelected> selection;
        std::wstring expectedName;
        std::wstring expectedTypeName;
        // A selected folder does not count itself. Pictures gives its two sub-folders and three
        // images, 10 + 20 + 30 = 60, the last from One; img2 together with One gives 20 + 30 = 50
        // and no entry for type 1.
        std::map<std::uint32_t, std::pair<std::uint64_t, std::uint64_t>> counts; // type -> count, size
        // Rights are combined with AND over the selected entries and everything below them. For
        // Pictures 0x1F7 & 0x0FF is 0xF7, with 0x3F it is 0x37, and with the 0x1B of img2 it ends
        // at 0x13, so the result keeps only what each entry grants.
        std::uint16_t rights;
        std::size_t paths;
    };
    const std::vector<Case> cases = {
        {"one folder",
         {{m_fixture.pictures, 1}},
         L"Pictures",
         L"Folder",
         {{1, {2, 0}}, {49, {3, 60}}},
         0x1F7 & 0x1FF & 0x0FF & 0x3F & 0x1B,
         1},
        {"two files", {{m_fixture.img1, 49}, {m_fixture.doc, 5}}, L"", L"", {{5, {1, 300}}, {49, {1, 10}}}, 0x3F, 0},
        {"a file and a folder", {{m_fixture.img2, 49}, {m_fixture.sub1, 1}}, L"", L"", {{49, {2, 50}}}, 0x1B, 0},
        {"the archive's top", {{m_fixture.root, 2}}, L"data", L"Project", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = Run(c.selection);
        ASSERT_NE(message, nullptr);
        const SArchiveFileProp& prop = message->m_Prop;
        EXPECT_TRUE(prop.m_bComplete);
        EXPECT_EQ(prop.m_Name, c.expectedName);
        EXPECT_EQ(prop.m_TypeName, c.expectedTypeName);
        EXPECT_EQ(prop.m_vecPaths.size(), c.paths);
        EXPECT_TRUE(prop.m_mapFileTypes.empty());
        if (c.selection.size() > 1) {
            EXPECT_TRUE(prop.m_Uuid.IsNull());
        }
        // The top is checked against its own figures and then leaves the loop, so the empty counts
        // and zero rights in its table row are not compared.
        if (c.expectedTypeName == L"Project") {
            // Everything in the archive counts below its top.
            EXPECT_EQ(prop.m_mapTypeStatistics.at(1).m_ui64Count, 4u);
            EXPECT_EQ(prop.m_mapTypeStatistics.at(2).m_Text, L"Project");
            EXPECT_EQ(prop.m_mapTypeStatistics.at(49).m_ui64TotalSize, 60u);
            EXPECT_EQ(prop.m_mapTypeStatistics.at(5).m_ui64Count, 2u);
            EXPECT_EQ(prop.m_usOwner, 0);
            EXPECT_EQ(prop.m_Uuid, m_fixture.root);
            continue;
        }
        EXPECT_EQ(prop.m_usRights, c.rights);
        ASSERT_EQ(prop.m_mapTypeStatistics.size(), c.counts.size());
        for (const auto& [type, expected] : c.counts) {
            const SArchiveTypeStatistics& statistics = prop.m_mapTypeStatistics.at(type);
            EXPECT_EQ(statistics.m_uiType, type);
            EXPECT_EQ(statistics.m_ui64Count, expected.first) << type;
            EXPECT_EQ(statistics.m_ui64TotalSize, expected.second) << type;
        }
    }
}

TEST_F(VJobArchiveGetFilePropTest, OneFolderCarriesItsOwnProperties)
{
    auto message = Run({{m_fixture.pictures, 1}});
    ASSERT_NE(message, nullptr);
    const SArchiveFileProp& prop = message->m_Prop;
    EXPECT_EQ(prop.m_Uuid, m_fixture.pictures);
    EXPECT_EQ(prop.m_usType, 1);
    EXPECT_EQ(prop.m_i64Created, 1700000000);
    EXPECT_EQ(prop.m_i64Expiration, 1800000000);
    EXPECT_EQ(prop.m_Addons, L"<addons/>");
    EXPECT_NE(prop.m_ui64Position, 0u);
    // The archive's type table lists only 5 and 49, so the name of type 1 does not come from
    // there, while Image does.
    EXPECT_EQ(prop.m_mapTypeStatistics.at(1).m_Text, L"Folder");
    EXPECT_EQ(prop.m_mapTypeStatistics.at(49).m_Text, L"Image");
    EXPECT_EQ(prop.m_OwnerName, L"alice");
    ASSERT_EQ(prop.m_vecPaths.size(), 1u);
    EXPECT_EQ(prop.m_vecPaths[0].m_Path, L"/Pictures");
}

TEST_F(VJobArchiveGetFilePropTest, MissingFileAndOwnerAreReportedPlainly)
{
    auto missing = Run({{m_fixture.missing, 5}});
    ASSERT_NE(missing, nullptr);
    // A file that is not found still gives a posted and complete record; the null UUID tells it
    // apart from one that was found.
    EXPECT_TRUE(missing->m_Prop.m_bComplete);
    EXPECT_EQ(missing->m_Prop.m_Root, L"/data");
    EXPECT_TRUE(missing->m_Prop.m_Uuid.IsNull());
    EXPECT_TRUE(missing->m_Prop.m_Name.empty());

    auto stray = Run({{m_fixture.orphan, 5}});
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->m_Prop.m_usOwner, 9);
    // The unknown owner keeps its id in the record, and only the name is replaced.
    EXPECT_EQ(stray->m_Prop.m_OwnerName, L"N/A");
}

TEST_F(VJobArchiveGetFilePropTest, AProtectedArchiveIsReadOnceItsPasswordOpensIt)
{
    const std::string path = m_path + ".protected.kza";
    ASSERT_TRUE(m_fixture.Content().Write(path, "key"));
    auto message = Run({{m_fixture.doc, 5}}, -1, path, "key");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_Prop.m_vecUnits.size(), 3u);
    EXPECT_EQ(message->m_Prop.m_vecReferences.size(), 2u);
    // A wrong password ends like a failed load: the end message arrives, but no record.
    EXPECT_EQ(Run({{m_fixture.doc, 5}}, -1, path, "wrong"), nullptr);
}

TEST_F(VJobArchiveGetFilePropTest, NothingIsPostedWithoutAReading)
{
    // Empty selection; a stop before the load, after it; an archive that cannot be loaded.
    EXPECT_EQ(Run({}), nullptr);
    EXPECT_EQ(Run({{m_fixture.doc, 5}}, 0), nullptr);
    EXPECT_EQ(Run({{m_fixture.doc, 5}}, 1), nullptr);
    EXPECT_EQ(Run({{m_fixture.doc, 5}}, -1, m_path + ".none"), nullptr);
    // A stop once the record is read: not posted either.
    EXPECT_EQ(Run({{m_fixture.doc, 5}}, 2), nullptr);
}

} // namespace
