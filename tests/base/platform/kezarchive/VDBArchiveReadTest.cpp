#include "ArchiveFixture.h"

#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/dbcommon/VPBM.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/VDBFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kez::test::ArchiveFixture;

class VDBArchiveReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_archive.LoadModel(m_fixture.Model()));
        ASSERT_TRUE(m_archive.SetUnitData(m_fixture.linked, 0, m_fixture.unit0));
        ASSERT_TRUE(m_archive.SetUnitData(m_fixture.linked, 1, m_fixture.unit1));
        ASSERT_TRUE(m_archive.SetUnitData(m_fixture.linked, 2, m_fixture.unit2));
    }

    // The names of the entries an enumeration hands out, in order.
    static bool Collect(CAFileNameBase* entry, void* context)
    {
        static_cast<std::vector<std::string>*>(context)->push_back(entry->Name());
        return true;
    }

    ArchiveFixture m_fixture;
    CVDBArchive m_archive;
};

TEST_F(VDBArchiveReadTest, HeaderPropertiesAndTablesAnswerWhatTheArchiveHolds)
{
    EXPECT_EQ(m_archive.GetUserNameMfc(), "alice");
    EXPECT_EQ(m_archive.GetServerName(), "KZSERVER");
    EXPECT_EQ(m_archive.GetRoot(), "/data");
    EXPECT_EQ(m_archive.GetComment(), "N/A");
    EXPECT_EQ(m_archive.GetNumberEntries(), 3u);
    EXPECT_TRUE(m_archive.HasAddonTemplates());
    EXPECT_FALSE(m_archive.NeedPassword());
    EXPECT_FALSE(m_archive.Is32BitArchive());
    EXPECT_EQ(m_archive.GetFileTypes().at(3), "Image");

    CVPWD pwd("left over");
    EXPECT_FALSE(m_archive.GetPwd(pwd));
    EXPECT_TRUE(pwd.IsEmpty());

    ASSERT_NE(m_archive.GetUserTable().GetUser(2), nullptr);
    EXPECT_EQ(m_archive.GetUserTable().GetUser(2)->Name(), "alice");
    EXPECT_EQ(m_archive.GetUserTable().GetUser(9), nullptr);
    ASSERT_NE(m_archive.GetKeyword(2), nullptr);
    EXPECT_EQ(m_archive.GetKeyword(2)->Name(), "blue");
    EXPECT_EQ(m_archive.GetKeywordTable().UnsortedKeyword().size(), 2u);
    EXPECT_EQ(m_archive.GetKeyword(7), nullptr);

    const CAPathNameTable& paths = m_archive.GetPathTable();
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[3]->Name(), "Project");
    EXPECT_EQ(paths[3]->GetType(), 2);
    EXPECT_EQ(paths[4], nullptr);
    EXPECT_EQ(paths[1]->GetKeyword(0), 2u);
    EXPECT_EQ(paths[1]->GetKeyword(1), 0u);

    EXPECT_NE(m_archive.GetFileTable()[m_fixture.linked], nullptr);
    EXPECT_EQ(m_archive.GetFileTable()[m_fixture.missing], nullptr);
    ASSERT_EQ(m_archive.GetAddonTemplates().size(), 1u);
    EXPECT_EQ(m_archive.GetAddonTemplates()[0]->XML(), "<template id=\"1\"/>");

    std::vector<std::string> entryPoints;
    for (const CAFileNameBase* entry : m_archive.GetEntryPoints())
        entryPoints.push_back(entry->Name());
    EXPECT_EQ(entryPoints, (std::vector<std::string>{"Alpha", "Project"}));
}

TEST_F(VDBArchiveReadTest, AFileHeaderAnswersItsNamesKeywordsReferencesLinksAndUnits)
{
    const CAFileHeader* header = m_archive.GetFileTable().GetFile(m_fixture.linked);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetTypeName(), "Image");
    EXPECT_EQ(header->GetARObjectType(), CAHeaderBase::eFileHeader);
    ASSERT_EQ(header->GetPathNames().size(), 2u);
    EXPECT_EQ(header->GetPathNameEntry(0)->GetFolder(), m_fixture.folderA);
    EXPECT_EQ(header->GetPathNameEntry(1)->GetPathName(), "/Project/picture link.png");
    EXPECT_EQ(header->GetPathNameEntry(0)->GetPathName(), "/Alpha/picture.png");
    EXPECT_EQ(header->GetPathNameEntry(0)->GetParent(), m_archive.GetPathTable().Get(m_fixture.folderA));
    EXPECT_EQ(header->GetPathNameEntry(2), nullptr);
    EXPECT_EQ(header->GetPathNames().ByName("picture link.png"), header->GetPathNameEntry(1));
    EXPECT_EQ(header->GetPathNameEntry(0)->GetHeader(), header);
    EXPECT_EQ(header->GetKeyword(1), 2u);
    EXPECT_EQ(header->GetKeyword(2), 0u);
    EXPECT_EQ(header->GetAddonsAssigned().ToXML(), "<addons><a id=\"1\"/></addons>");

    ASSERT_EQ(header->GetUnitCount(), 3u);
    const CAFileUnitHeader* unit = header->GetUnitHeader(0);
    EXPECT_EQ(unit->GetName(), "image");
    EXPECT_STREQ(unit->GetAttribute(1), "main");
    EXPECT_EQ(unit->GetAttribute(2), nullptr);
    EXPECT_FALSE(unit->IsVersionUnit());
    EXPECT_TRUE(header->GetUnitHeader(2)->IsVersionUnit());
    EXPECT_EQ(header->GetUnitHeader(1)->GetDataStart(), 70000u);
    EXPECT_EQ(header->GetUnitHeader(3), nullptr);

    CVPBM icon;
    EXPECT_TRUE(header->GetIcon(icon, CAFileHeader::eIcon));
    EXPECT_EQ(icon.GetWidth(), 2u);
    EXPECT_EQ(icon.GetPixels().size(), 6u);
    EXPECT_FALSE(header->GetIcon(icon, CAFileHeader::ePreview));
    EXPECT_TRUE(icon.IsEmpty());

    const CAFileHeader* referrer = m_archive.GetFileTable().GetFile(m_fixture.referrer);
    ASSERT_EQ(referrer->GetRefCount(), 2u);
    EXPECT_EQ(referrer->GetRefEntry(1)->uuid, m_fixture.missing);
    EXPECT_EQ(referrer->GetRefEntry(2), nullptr);
    EXPECT_EQ(referrer->GetFileLinks(), (std::set<CUUID>{m_fixture.linked}));

    // A copy stands on its own.
    CAFileHeader copy(*header);
    EXPECT_EQ(copy.GetPathNameEntry(1)->GetHeader(), &copy);
    EXPECT_EQ(copy.GetUnitHeader(0)->GetFileHeader(), &copy);
}

TEST_F(VDBArchiveReadTest, EnumTreeHandsOutWhatTheFilterAndDepthSelect)
{
    struct Case
    {
        const char* label;
        CUUID folder;
        std::uint32_t filter;
        int depth;
        const char* pattern;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"top, all, one level", CUUID(), 0, 0, nullptr, {"Alpha", "Project"}},
        {"top, every level",
         CUUID(),
         0,
         -1,
         nullptr,
         {"Alpha", "Beta", "Gamma", "deep.txt", "notes.txt", "picture.png", "Project", "picture link.png"}},
        {"folders only", CUUID(), 1, -1, nullptr, {"Alpha", "Beta", "Gamma"}},
        {"projects only", CUUID(), 2, -1, nullptr, {"Project"}},
        {"folders, projects and type 3",
         CUUID(),
         3,
         -1,
         nullptr,
         {"Alpha", "Beta", "Gamma", "picture.png", "Project", "picture link.png"}},
        {"files of type 4 and more", CUUID(), 4, -1, nullptr, {"deep.txt", "notes.txt"}},
        {"files of type 5", CUUID(), 5, -1, nullptr, {"deep.txt", "notes.txt"}},
        {"below a folder", ArchiveFixture().folderA, 0, 0, nullptr, {"Beta", "picture.png"}},
        {"two levels", CUUID(), 0, 1, nullptr, {"Alpha", "Beta", "picture.png", "Project", "picture link.png"}},
        {"pattern without case", CUUID(), 0, -1, "*.TXT", {"deep.txt", "notes.txt"}},
        {"pattern with ?", CUUID(), 0, -1, "?eta", {"Beta"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        const int count = m_archive.EnumTree(c.folder, &Collect, &names, c.filter, c.depth, c.pattern);
        EXPECT_EQ(names, c.expected) << c.label;
        EXPECT_EQ(count, static_cast<int>(c.expected.size())) << c.label;
    }
}

TEST_F(VDBArchiveReadTest, EnumerationsEndWhenTheCallbackSaysSoAndRefuseUnknownFolders)
{
    int seen = 0;
    auto stopAtTwo = [](CAFileNameBase*, void* context) { return ++*static_cast<int*>(context) < 2; };
    EXPECT_EQ(m_archive.EnumTree(CUUID(), stopAtTwo, &seen, 0, -1, nullptr), 2);
    EXPECT_EQ(seen, 2);

    std::vector<std::string> names;
    EXPECT_EQ(m_archive.EnumTree(m_fixture.missing, &Collect, &names, 0, -1, nullptr), -1);
    EXPECT_EQ(m_archive.GetLastErrorStr(), "FolderID not found");
    EXPECT_EQ(m_archive.EnumFiles(m_fixture.missing, &Collect, &names), -1);
    EXPECT_TRUE(names.empty());
}

TEST_F(VDBArchiveReadTest, EnumFilesAndFreeTextSearchFindEntriesBelowAndByText)
{
    std::vector<std::string> names;
    EXPECT_EQ(m_archive.EnumFiles(m_fixture.folderA, &Collect, &names, 0), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"picture.png", "notes.txt", "deep.txt"}));
    names.clear();
    m_archive.EnumFiles(m_fixture.folderA, &Collect, &names, 1);
    EXPECT_EQ(names, (std::vector<std::string>{"deep.txt", "notes.txt", "picture.png"}));

    names.clear();
    EXPECT_EQ(m_archive.FreeTextSearch("BLUE", &Collect, &names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "picture.png"}));
    names.clear();
    EXPECT_EQ(m_archive.FreeTextSearch("link", &Collect, &names), 1);
    EXPECT_EQ(m_archive.FreeTextSearch("", &Collect, &names), 0);
}

TEST_F(VDBArchiveReadTest, MissingReferencesNameTheObjectsTheArchiveLacks)
{
    const auto missing = m_archive.GetMissingReferences();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing.begin()->first, m_fixture.missing);
    EXPECT_EQ(missing.begin()->second, (std::set<CUUID>{m_fixture.referrer}));
}

TEST_F(VDBArchiveReadTest, TheContentTreeFindsFoldersAndFilesByUuid)
{
    const CAContentTree& tree = m_archive.GetContentTree(false);
    ASSERT_NE(tree.GetEntry(m_fixture.folderC), nullptr);
    EXPECT_EQ(tree.GetEntry(m_fixture.folderC)->GetPathName(), "/Alpha/Beta/Gamma");
    ASSERT_NE(tree.GetEntry(m_fixture.linked), nullptr);
    EXPECT_EQ(tree.GetEntry(m_fixture.linked)->GetFolder(), m_fixture.folderA);
    EXPECT_EQ(tree.GetEntry(m_fixture.missing), nullptr);
}

TEST_F(VDBArchiveReadTest, UnitDataReadsAsRawChunksAndAsBytes)
{
    CAFileHeader* header = m_archive.GetFileTable().GetFile(m_fixture.linked);
    CADBFile file(header);
    ASSERT_TRUE(file.IsOpen());
    const CAFileUnitHeader* unit = header->GetUnitHeader(0);
    EXPECT_EQ(file.GetFragmentCount(0), 2u);
    file.ReadForTokens(false);
    ASSERT_EQ(file.Seek(unit, 0, false), 0);
    const std::uint8_t* data = nullptr;
    EXPECT_EQ(file.ARRawRead(unit, 0, &data), 65536);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 0x5A);
    EXPECT_FALSE(file.IsEOU());
    EXPECT_EQ(file.ARRawRead(unit, 1, &data), 70000 - 65536);
    EXPECT_TRUE(file.IsEOU());
    EXPECT_EQ(file.ARRawRead(unit, 2, &data), 0);

    // Raw units answer the token reader's refusal but are positioned for raw reading.
    file.ReadForTokens(true);
    EXPECT_EQ(file.Seek(header->GetUnitHeader(2), 1, false), CVDBFile::errNoTokenUnit);
    file.ReadForTokens(false);
    ASSERT_EQ(file.Seek(header->GetUnitHeader(2), 1, false), 0);
    std::uint8_t bytes[8] = {};
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 4);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[3], 5);
    EXPECT_TRUE(file.IsEOU());
    EXPECT_EQ(file.Seek(header->GetUnitHeader(2), 6, false), -1);

    std::vector<CVHistoryEntry> history;
    EXPECT_TRUE(file.GetHistory(history));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].GetUserId(), 2u);

    // Content that is not in the archive does not open.
    CAFileHeader* other = m_archive.GetFileTable().GetFile(m_fixture.referrer);
    other->GetRecord().referenceOnly = true;
    EXPECT_FALSE(CADBFile().Open(other, true));
}

TEST_F(VDBArchiveReadTest, TokenUnitsReadAsTheClientLibrarysTokenStream)
{
    CAFileHeader* header = m_archive.GetFileTable().GetFile(m_fixture.linked);
    CADBFile file(header);
    ASSERT_EQ(file.Seek(header->GetUnitHeader(1), 0, false), 0);
    EXPECT_EQ(file.ReadNextTokenEx(), TOK::tokDocument);
    EXPECT_EQ(file.ReadNextTokenEx(), TOK::tokName);
    char name[8] = {};
    EXPECT_EQ(file.Read(name, sizeof name), 3);
    EXPECT_STREQ(name, "pic");
    EXPECT_EQ(file.ReadNextTokenEx(), TOK::closingOf(TOK::tokName));
    EXPECT_EQ(file.ReadNextTokenEx(), TOK::tokBinary);
    EXPECT_EQ(file.GetBinarySize(), 3u);
    EXPECT_EQ(file.ReadNextTokenEx(), TOK::closingOf(TOK::tokDocument));
    EXPECT_EQ(file.ReadNextTokenEx(), TOK::tokNone);
    EXPECT_TRUE(file.IsEOU());

    // A damaged stream throws.
    std::vector<std::uint8_t> damaged = m_fixture.unit1;
    damaged[0] = 0x7F;
    ASSERT_TRUE(m_archive.SetUnitData(m_fixture.linked, 1, damaged));
    ASSERT_EQ(file.Seek(header->GetUnitHeader(1), 0, false), 0);
    EXPECT_THROW(file.ReadNextTokenEx(), std::runtime_error);
}

TEST_F(VDBArchiveReadTest, RemovalTakesNamesThenHeadersAndFoldersWithWhatTheyHold)
{
    EXPECT_TRUE(m_archive.Remove(m_fixture.linked, m_fixture.project, 0));
    const CAFileHeader* header = m_archive.GetFileTable().GetFile(m_fixture.linked);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetPathNames().size(), 1u);
    EXPECT_FALSE(m_archive.Remove(m_fixture.linked, m_fixture.project, 0));
    EXPECT_TRUE(m_archive.Remove(m_fixture.linked, 0));
    EXPECT_EQ(m_archive.GetFileTable().GetFile(m_fixture.linked), nullptr);
    EXPECT_FALSE(m_archive.Remove(m_fixture.missing, 0));
    EXPECT_EQ(m_archive.GetLastError(), CVDBArchive::eErrNoEntry);

    EXPECT_TRUE(m_archive.RemoveFolder(m_fixture.folderB, 0));
    EXPECT_EQ(m_archive.GetPathTable().size(), 2u);
    EXPECT_EQ(m_archive.GetPathTable().Get(m_fixture.folderC), nullptr);
    EXPECT_EQ(m_archive.GetFileTable().size(), 0u);
    EXPECT_FALSE(m_archive.RemoveFolder(m_fixture.folderB, 0));
    EXPECT_EQ(m_archive.GetLastErrorStr(), "FolderID not found");

    std::vector<std::string> names;
    m_archive.EnumTree(CUUID(), &Collect, &names, 0, -1, nullptr);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Project"}));
    ASSERT_EQ(m_archive.GetEntryPoints().size(), 2u);
}

TEST(VDBArchiveDamagedTest, ParentCyclesAndSelfReferencesEndEveryWalk)
{
    ArchiveFixture fixture;
    auto model = fixture.Model();
    model.paths[0].parent = fixture.folderC; // Alpha in Gamma in Beta in Alpha
    model.paths[3].parent = fixture.project; // the project in itself
    model.files[1].references.push_back({fixture.referrer, CCRC64(), 5, "self", 0, CUUID()});
    CVDBArchive archive;
    ASSERT_TRUE(archive.LoadModel(model));

    std::vector<std::string> names;
    auto collect = [](CAFileNameBase* entry, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(entry->Name());
        return true;
    };
    // Alpha is listed once more as Gamma's child; the walk does not enter it again.
    EXPECT_EQ(archive.EnumTree(fixture.folderA, collect, &names, 1, -1, nullptr), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "Gamma", "Alpha"}));
    names.clear();
    EXPECT_GE(archive.EnumFiles(fixture.folderA, collect, &names), 3);
    EXPECT_EQ(archive.GetPathTable().Get(fixture.folderA)->GetPathName(), "/Beta/Gamma/Alpha");
    EXPECT_EQ(archive.GetPathTable().Get(fixture.project)->GetPathName(), "/Project");
    // Entries of a closed cycle stand at no top: the top shows the project alone.
    names.clear();
    archive.EnumTree(CUUID(), collect, &names, 0, -1, nullptr);
    EXPECT_EQ(names, (std::vector<std::string>{"Project", "picture link.png"}));
}

} // namespace

namespace {

CUUID NumberedUuid(std::uint32_t n)
{
    const std::uint8_t tail[8] = {7, 1, 2, 3, 4, 5, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    return CUUID(n, 0x1234, 0x4321, tail);
}

// Headers in the reserved block and beyond it, found by UUID through removals (which move
// other entries of the index), refused twice and for the null UUID.
TEST(CAFileTableTest, FindsEveryHeaderThroughAddsAndRemovals)
{
    constexpr std::uint32_t kCount = 3000;
    CAFileTable table;
    table.Reserve(kCount / 2);
    for (std::uint32_t n = 1; n <= kCount; ++n) {
        kez::kza::FileHeaderRecord record;
        record.uuid = NumberedUuid(n);
        record.fileName = "file" + std::to_string(n);
        record.names.push_back({record.fileName, CUUID(), 0});
        CAFileHeader* header = table.Add(std::move(record), nullptr);
        ASSERT_NE(header, nullptr) << n;
        EXPECT_EQ(header->GetPathNameEntry(0)->GetHeader(), header);
    }
    kez::kza::FileHeaderRecord again;
    again.uuid = NumberedUuid(5);
    EXPECT_EQ(table.Add(std::move(again), nullptr), nullptr);
    EXPECT_EQ(table.Add(kez::kza::FileHeaderRecord(), nullptr), nullptr);
    for (std::uint32_t n = 1; n <= kCount; n += 3)
        ASSERT_TRUE(table.Remove(NumberedUuid(n)));
    EXPECT_FALSE(table.Remove(NumberedUuid(1)));

    ASSERT_EQ(table.size(), kCount - (kCount + 2) / 3);
    for (std::uint32_t n = 1; n <= kCount; ++n) {
        const CAFileHeader* header = table.GetFile(NumberedUuid(n));
        if (n % 3 == 1) {
            EXPECT_EQ(header, nullptr) << n;
        } else {
            ASSERT_NE(header, nullptr) << n;
            EXPECT_EQ(header->GetFileName(), "file" + std::to_string(n));
        }
    }
    std::size_t index = 0;
    for (std::uint32_t n = 1; n <= kCount; ++n) {
        if (n % 3 != 1) {
            EXPECT_EQ(table.Unsorted()[index++]->GetUuid(), NumberedUuid(n));
        }
    }
    table.Clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.GetFile(NumberedUuid(2)), nullptr);
}

// Headers added unindexed are found once indexed; a repeated UUID keeps its first header.
TEST(CAFileTableTest, IndexingWhatWasAddedKeepsTheFirstHeaderOfEachUuid)
{
    CAFileTable table;
    table.Reserve(4);
    for (const auto& [n, name] : std::vector<std::pair<std::uint32_t, std::string>>{
             {1, "first"}, {2, "second"}, {1, "again"}, {0, "null"}, {3, "third"}, {2, "again"}}) {
        kez::kza::FileHeaderRecord record;
        record.uuid = n == 0 ? CUUID() : NumberedUuid(n);
        record.fileName = name;
        table.AddUnindexed(std::move(record), nullptr);
    }
    table.IndexAdded();
    std::vector<std::string> names;
    for (const CAFileHeader* header : table.Unsorted())
        names.push_back(header->GetFileName());
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
    for (std::uint32_t n = 1; n <= 3; ++n) {
        ASSERT_NE(table.GetFile(NumberedUuid(n)), nullptr) << n;
        EXPECT_EQ(table.GetFile(NumberedUuid(n))->GetFileName(), names[n - 1]);
    }
    EXPECT_TRUE(table.Remove(NumberedUuid(2)));
    EXPECT_EQ(table.size(), 2u);
}

} // namespace
