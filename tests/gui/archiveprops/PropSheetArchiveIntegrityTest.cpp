#include "PropSheetArchiveFixture.h"

#include "base/utilities/TextConversion.h"

#include <fstream>
#include <functional>
#include <iterator>

namespace kez::archiveprops::test {
namespace {

using Integrity = CVPropPageArchiveIntegrityCheck;
using Details = CVPropPageArchiveDetails;
using kez::test::FileRecord;
using kez::test::FolderRecord;

std::wstring UuidText(const CUUID& uuid)
{
    return kez::utils::FromUtf8(uuid.ToString());
}

kez::kza::ReferenceRecord Reference(const CUUID& uuid)
{
    kez::kza::ReferenceRecord reference;
    reference.uuid = uuid;
    reference.type = 48;
    return reference;
}

// A tree item with its children, as texts.
struct SNode
{
    std::wstring text;
    std::vector<SNode> children;
    bool operator==(const SNode&) const = default;
};

std::vector<SNode> Nodes(CTreeCtrl& tree, HTREEITEM parent)
{
    std::vector<SNode> nodes;
    for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
         item = tree.GetNextSiblingItem(item))
        nodes.push_back({tree.GetItemText(item), Nodes(tree, item)});
    return nodes;
}

class PropSheetArchiveIntegrityTest : public PropSheetArchiveFixture
{
protected:
    // The sheet of the archive on its integrity page, with the segment job done.
    Sheet* OpenChecked(const std::string& name)
    {
        Sheet* sheet = Open(name, Sheet::ePageIntegrityCheck);
        if (sheet && !WaitDone(*sheet))
            ADD_FAILURE() << "the segment job did not end";
        return sheet;
    }
};

TEST_F(PropSheetArchiveIntegrityTest, MissingReferencesAreListedUnderTheObjectTheyMiss)
{
    const CUUID folderA(0x100u), folderB(0x101u), folderC(0x102u);
    const CUUID fileA(0x200u), fileB(0x201u), fileC(0x202u);
    const CUUID missing(0x300u), alsoMissing(0x301u);

    struct Case
    {
        const char* name;
        std::function<void(kez::kza::ArchiveModel&)> fill;
        std::wstring status;
        std::vector<SNode> tree;
    };
    const auto folders = [&](kez::kza::ArchiveModel& model) {
        model.paths = {FolderRecord(folderA, 1, "A", CUUID()), FolderRecord(folderB, 1, "B", CUUID()),
                       FolderRecord(folderC, 1, "C", CUUID())};
    };
    const std::vector<Case> cases = {
        {"complete",
         [&](kez::kza::ArchiveModel& model) {
             folders(model);
             auto a = FileRecord(fileA, 48, "a.scn", 10, folderA);
             auto b = FileRecord(fileB, 48, "b.scn", 10, folderB);
             a.references = {Reference(fileB)};
             model.files = {a, b};
         },
         L"No problems found.",
         {}},
        {"two files miss one object, one of them linked thrice",
         [&](kez::kza::ArchiveModel& model) {
             folders(model);
             auto a = FileRecord(fileA, 48, "a.scn", 10, folderA);
             a.names = {{"a.scn", folderA, 0}, {"a link.scn", folderB, 0}, {"a again.scn", folderC, 0}};
             a.references = {Reference(missing)};
             auto b = FileRecord(fileB, 48, "b.scn", 10, folderB);
             b.references = {Reference(missing), Reference(alsoMissing)};
             auto c = FileRecord(fileC, 48, "c.scn", 10, folderC);
             model.files = {a, b, c};
         },
         L"Encountered the following problems in archive:",
         {{UuidText(missing),
           {{L"a.scn {" + UuidText(fileA) + L"}", {{L"a.scn", {}}, {L"a link.scn", {}}, {L"a again.scn", {}}}},
            {L"b.scn {" + UuidText(fileB) + L"}", {{L"b.scn", {}}}}}},
          {UuidText(alsoMissing), {{L"b.scn {" + UuidText(fileB) + L"}", {{L"b.scn", {}}}}}}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "refs" + std::to_string(n++) + ".kza";
        kez::test::ArchiveContent content;
        c.fill(content.model);
        ASSERT_TRUE(content.Write(PathOf(name)));
        Sheet* sheet = OpenChecked(name);
        ASSERT_NE(sheet, nullptr);
        Integrity& page = sheet->GetIntegrityCheckPage();
        EXPECT_EQ(Text(page, Integrity::IDC_ST_STATUS), c.status);
        EXPECT_EQ(IsShown(page.m_tree), !c.tree.empty());
        EXPECT_EQ(Nodes(page.m_tree, nullptr), c.tree);
        sheet->DestroyWindow();
    }
}

// What the pages show for archives that cannot be read, or only in part.
TEST_F(PropSheetArchiveIntegrityTest, DamagedArchivesShowWhatCouldBeRead)
{
    WriteFull("good.kza");
    std::string good;
    {
        std::ifstream in(PathOf("good.kza"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(good.size(), 1000u);
    kez::kza::ArchiveModel written = FullModel();
    ASSERT_TRUE(kez::test::kza::WriteNew(PathOf("positions.kza"), written));
    const std::uint64_t chunk = written.files[0].units[1].chunks.at(0).position;

    struct Case
    {
        const char* name;
        std::function<bool(std::string&)> damage; // false: no file at all
        bool readable;
    };
    const std::vector<Case> cases = {
        {"no such file", [](std::string&) { return false; }, false},
        {"not an archive",
         [](std::string& bytes) {
             bytes = "this is no archive at all";
             return true;
         },
         false},
        {"empty file",
         [](std::string& bytes) {
             bytes.clear();
             return true;
         },
         false},
        {"cut in half",
         [](std::string& bytes) {
             bytes.resize(bytes.size() / 2);
             return true;
         },
         false},
        {"tables overwritten",
         [](std::string& bytes) {
             for (std::size_t i = bytes.size() - 600; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>(0xA5);
             return true;
         },
         false},
        {"unit data damaged",
         [&](std::string& bytes) {
             for (std::size_t i = chunk + 40; i < chunk + 80 && i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>(~bytes[i]);
             return true;
         },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "damaged" + std::to_string(n++) + ".kza";
        std::string bytes = good;
        if (c.damage(bytes)) {
            std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        Sheet* sheet = OpenChecked(name);
        ASSERT_NE(sheet, nullptr);
        for (int page = 0; page < sheet->GetPageCount(); ++page)
            ASSERT_TRUE(Show(*sheet, page)) << page;
        const std::wstring status = Text(sheet->GetIntegrityCheckPage(), Integrity::IDC_ST_STATUS);
        EXPECT_EQ(sheet->HasFlag(Sheet::kGotHeader), c.readable);
        EXPECT_EQ(sheet->HasLoadFailed(), !c.readable);
        if (c.readable) {
            EXPECT_EQ(Text(sheet->GetGeneralPage(), CVPropPageArchiveGeneral::IDC_ED_SOURCE), L"media-01");
            EXPECT_NE(status, L"Checking archive...");
        } else {
            const std::wstring prefix = L"The archive could not be read: ";
            EXPECT_EQ(status.rfind(prefix, 0), 0u) << status;
            EXPECT_GT(status.size(), prefix.size());
            EXPECT_EQ(Text(sheet->GetDetailsPage(), Details::IDC_ED_ENTRY_POINTS), L"N/A");
            EXPECT_EQ(Text(sheet->GetGeneralPage(), CVPropPageArchiveGeneral::IDC_ED_SOURCE), L"");
            EXPECT_EQ(sheet->GetSegmentsPage().m_lcSegments.GetRowCount(), 0u);
        }
        sheet->DestroyWindow();
    }
}

TEST_F(PropSheetArchiveIntegrityTest, ALongFileNameIsCutOnACharacterBoundary)
{
    const CUUID uuid(0x400u);
    const std::wstring tail = L" {" + UuidText(uuid) + L"}";
    // The buffer keeps 1023 bytes, the UUID's part 38 of them.
    constexpr std::size_t kRoom = 1023 - 38;
    std::string umlauts;
    for (int i = 0; i < 750; ++i)
        umlauts += "\xc3\xa4";
    const struct
    {
        const char* name;
        std::string fileName;
        std::wstring kept;
    } cases[] = {
        {"short", "plan.scn", L"plan.scn"},
        {"just fitting", std::string(kRoom, 'x'), std::wstring(kRoom, L'x')},
        {"too long", std::string(3000, 'y'), std::wstring(kRoom, L'y')},
        {"two-byte characters", umlauts, std::wstring(kRoom / 2, L'\u00e4')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kez::kza::FileHeaderRecord record = FileRecord(uuid, 48, "x", 1, CUUID());
        record.fileName = c.fileName;
        const CAFileHeader file(record);
        EXPECT_EQ(Integrity::FileItemText(file), c.kept + tail);
    }
}

} // namespace
} // namespace kez::archiveprops::test
