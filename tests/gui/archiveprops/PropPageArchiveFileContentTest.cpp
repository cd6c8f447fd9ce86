/*
 * Tests a page that shows the units of an archived file as a tree and reads their tokens only when
 * a unit is opened. There are two ways in: OpenPage uses a written archive, where the sheet itself
 * answers the token requests, and OpenWithUnits sets the unit list by hand, so that the test plays
 * the answering side through Give and chooses how the tokens are split into batches. A unit moves
 * from pending to requested to finished, and the tests follow this through the page's sets, the
 * sheet's list of requests and the label of the content item.
 */
#include "gui/archiveprops/PropPageArchiveFileContent.h"

#include "ArchivePagesFixture.h"

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/PropPageContentReader.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/TreeViewDefs.h"

#include <gtest/gtest.h>

namespace kez::archiveprops::test {
namespace {

const CUUID kSceneFile("C0000000-0000-0000-0000000000000001");

// Lets the expected texts name a token kind that appears below only as a number, such as 18.
std::wstring Name(std::uint32_t kind)
{
    return kez::utils::Utf8ToWide(TOK::tokenToName(kind));
}

// Formats a checksum through the value traits, so the expected text follows the shared format and
// is not spelled out here.
std::wstring ChecksumText(const CCRC64& checksum)
{
    std::wstring text;
    return KezAD::ADValueTraits<CCRC64>::GetText(text, checksum);
}

std::wstring WindowText(const CWnd& wnd)
{
    std::wstring text;
    wnd.GetWindowText(text);
    return text;
}

class ContentPageTest : public ArchivePagesTest
{
protected:
    // The file properties are not loaded yet when this returns; the test calls LoadFileProp itself
    // and can look at the page before and after.
    CVPropPageArchiveFileContent* OpenPage(const std::string& path)
    {
        Open(path, kSceneFile, L"scene.txt", 5, 10, {&NewArchiveFilePageContent});
        return FirstPage<CVPropPageArchiveFileContent>();
    }
    // A sheet whose file properties hold only the units, as given.
    CVPropPageArchiveFileContent* OpenWithUnits(const std::vector<SArchiveFileUnit>& units,
                                                const CUUID& uuid = kSceneFile)
    {
        const CRowFiles row(0, uuid, L"scene.txt", 5, 10, false);
        // There is no archive behind this sheet. The properties are filled in and marked as
        // present before Open, so the page finds them when it is created.
        sheet = new CTestArchiveFileSheet(row, "");
        sheet->Prop().m_Uuid = uuid;
        sheet->Prop().m_vecUnits = units;
        sheet->SetHasFileProp(true);
        EXPECT_TRUE(sheet->Open({&NewArchiveFilePageContent}));
        return FirstPage<CVPropPageArchiveFileContent>();
    }
    static SArchiveFileUnit TokenUnit(std::uint64_t size = 10)
    {
        SArchiveFileUnit unit;
        unit.m_ui64Size = size;
        unit.m_uiFragmentCount = 1;
        return unit;
    }

    // The attribute item of the unit (zero-based).
    static HTREEITEM AttributeItem(CVPropPageArchiveFileContent& page, int unit)
    {
        // Units are the top-level items in index order. The attribute item is the first child of
        // such an item; null means the tree has fewer units.
        CVTreeCtrlEx& tree = page.GetTree();
        HTREEITEM top = tree.GetRootItem();
        for (int i = 0; i < unit && top; ++i)
            top = tree.GetNextSiblingItem(top);
        return top ? tree.GetChildItem(top) : nullptr;
    }
    // The content item under the attribute item: its last child.
    static HTREEITEM ContentItem(CVPropPageArchiveFileContent& page, int unit)
    {
        CVTreeCtrlEx& tree = page.GetTree();
        HTREEITEM item = tree.GetChildItem(AttributeItem(page, unit));
        // An attribute list, if the unit has one, comes before the content, so the last sibling is
        // the one wanted.
        while (item && tree.GetNextSiblingItem(item))
            item = tree.GetNextSiblingItem(item);
        return item;
    }
    static void OpenUnit(CVPropPageArchiveFileContent& page, int unit)
    {
        const HTREEITEM item = AttributeItem(page, unit);
        // Collapsing first makes each call a new expansion, even for an item that is already open.
        // Tests rely on this to open the same unit twice.
        page.GetTree().Expand(item, TVE_COLLAPSE);
        page.GetTree().Expand(item, TVE_EXPAND);
    }
    // The text layout of everything under the item.
    static std::wstring Below(CVPropPageArchiveFileContent& page, HTREEITEM item)
    {
        std::wstring text;
        // Starts at the item's first child with depth 0, so the item's own line is left out. The
        // lines arrive with their line ends, and nothing is added between them.
        kez::properties::WriteContentTree(page.GetTree(), page.GetTree().GetChildItem(item), 0,
                                          [&text](const std::wstring& line) {
                                              text += line;
                                              return true;
                                          });
        return text;
    }
    static bool Give(CVPropPageArchiveFileContent& page, std::uint32_t unit, const std::vector<std::uint32_t>& codes,
                     bool last)
    {
        // Goes straight to the page's AddTokens and past the sheet's own answers. The result tells
        // whether the page took the batch. The tokens carry only a code, which is why a BINARY
        // token given this way shows the size 0.
        CVJobMessageArchiveGotFileTokens message(17, SFilePathParts(), nullptr);
        message.m_FileUuid = kSceneFile;
        message.m_uiUnit = unit;
        message.m_bLast = last;
        for (std::uint32_t code : codes) {
            SArchiveToken token;
            token.m_uiCode = code;
            message.m_vecTokens.push_back(token);
        }
        return page.AddTokens(message);
    }
};

// A version unit, a token unit with two attributes, an empty unit and a raw unit.
kez::test::ArchiveContent FourUnits()
{
    using kez::test::UnitRecord;
    kez::test::ArchiveContent content;
    auto file = kez::test::FileRecord(kSceneFile, 5, "scene.txt", 10, CUUID());
    file.version = {true, "Painter", "3.1.0.0", "2.0.0.0", "Linux", "6.1.0.0", ""};
    // The first entry feeds the change lines checked later: user 3, and the pair 0x12 and 0x34
    // shown as 0x00000012 : 00000034.
    file.history = {{1700000000, {0x12, 0x34}, 3, 0x70000002, ""}, {1700000100, {0, 0}, 0, 0, ""}};
    kez::kza::UnitRecord version = UnitRecord(1, "version", false);
    version.flag = 1;
    kez::kza::UnitRecord tokens = UnitRecord(2, "scene", true);
    tokens.attributes = {"scene", "large"};
    file.units = {version, tokens, UnitRecord(3, "empty", true), UnitRecord(4, "raw", false)};
    // Writes a DOCUMENT holding a NAME with two characters and a BINARY of three bytes. Each Open
    // needs its Close in reverse order for the stream to balance.
    TOK::CTokenWriter writer;
    writer.Open(TOK::tokDocument);
    writer.Open(TOK::tokName);
    writer.Data("hi", 2);
    writer.Close(TOK::tokName);
    const std::uint8_t bytes[] = {1, 2, 3};
    writer.Binary(bytes, sizeof bytes);
    writer.Close(TOK::tokDocument);
    // The content is keyed by the index from zero, while the records above are numbered from one:
    // index 1 belongs to record 2 and index 3 to record 4.
    content.units[{kSceneFile, 1}] = writer.Bytes();
    content.units[{kSceneFile, 3}] = {1, 2, 3, 4};
    content.model.files = {file};
    return content;
}

TEST_F(ContentPageTest, ShowsTheUnitsAndReadsEachOnceWhenOpened)
{
    CVPropPageArchiveFileContent* page = OpenPage(Write(FourUnits()));
    ASSERT_NE(page, nullptr);
    // The units reach the page only with this call, so the checks on the controls have to come
    // after it.
    ASSERT_TRUE(sheet->LoadFileProp());
    const SArchiveFileProp& prop = sheet->GetFileProp();
    ASSERT_EQ(prop.m_vecUnits.size(), 4u);

    kez::properties::SContentPageControls& controls = page->GetControls();
    EXPECT_EQ(WindowText(controls.stUnits), L"4");
    EXPECT_EQ(WindowText(controls.stChecksum), ChecksumText(prop.m_Crc));
    EXPECT_EQ(WindowText(controls.stOriginalChecksum), L"N/A");
    EXPECT_EQ(WindowText(controls.stVersion), kez::propcontent::VersionTagText(prop.m_Version));
    EXPECT_FALSE(controls.btExport.IsWindowEnabled());
    EXPECT_EQ(page->GetPendingUnits().size(), 3u) << "all but the empty unit";

    // Unloaded, the copy shows the unit lines with their placeholders.
    const auto unit = [&](std::uint32_t index) {
        const SArchiveFileUnit& u = prop.m_vecUnits[index];
        return kez::propcontent::UnitText(index, static_cast<int>(u.m_uiFragmentCount), u.m_ui64Size);
    };
    // Units without attributes are tagged by a number counted from one, so index 0 reads UNIT 1;
    // the one with attributes is tagged scene. Reading the text must not load anything, hence the
    // placeholders.
    EXPECT_EQ(page->BuildContentText(),
              L"<" + unit(0) + L">\n   <UNIT 1>\n      CONTENT (reading...)\n   </UNIT 1>\n</" + unit(0) + L">\n<" +
                  unit(1) +
                  L">\n   <scene>\n      <ATTRIBUTES>\n         scene\n         large\n      </ATTRIBUTES>\n"
                  L"      CONTENT (reading...)\n   </scene>\n</" +
                  unit(1) + L">\n<" + unit(2) + L">\n   <UNIT 3>\n      (EMPTY)\n   </UNIT 3>\n</" + unit(2) + L">\n<" +
                  unit(3) + L">\n   <UNIT 4>\n      CONTENT (reading...)\n   </UNIT 4>\n</" + unit(3) + L">\n");

    // Opening the token unit twice asks once; its tokens nest by kind.
    OpenUnit(*page, 1);
    OpenUnit(*page, 1);
    EXPECT_EQ(sheet->tokenRequests, std::vector<std::uint32_t>{1});
    // One request was waiting although the unit was opened twice.
    EXPECT_EQ(sheet->Answer(), 1);
    CVTreeCtrlEx& tree = page->GetTree();
    const HTREEITEM content = ContentItem(*page, 1);
    // Counted are DOCUMENT, NAME and BINARY; their closings and the characters inside NAME add
    // nothing.
    EXPECT_EQ(tree.GetItemText(content), L"CONTENT (3 tokens)");
    const std::wstring tokens = Below(*page, content);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(tokens.rfind(L"<DOCUMENT>\n   <NAME>\n", 0), 0u) << Narrow(tokens);
    EXPECT_NE(tokens.find(L"   </NAME>\n   <BINARY>\n      SIZE: 3\n      CHECKSUM: "), std::wstring::npos)
        << Narrow(tokens);
    EXPECT_NE(tokens.find(L"   </BINARY>\n</DOCUMENT>\n"), std::wstring::npos) << Narrow(tokens);

    // The version unit comes from the file properties at once.
    OpenUnit(*page, 0);
    const HTREEITEM version = ContentItem(*page, 0);
    // The label keeps its placeholder text although the version lines are already below it.
    EXPECT_EQ(tree.GetItemText(version), L"CONTENT (reading...)");
    const std::wstring versionText = Below(*page, version);
    EXPECT_EQ(versionText.rfind(L"<VERSION>\n   CLIENT: KezDbI ", 0), 0u) << Narrow(versionText);
    EXPECT_NE(versionText.find(L"   APP: Painter "), std::wstring::npos);
    EXPECT_NE(versionText.find(L"  CHANGES: Name | ExternalCopy>\n      UserID: 3\n"
                               L"      SERIAL: 0x00000012 : 00000034\n"),
              std::wstring::npos)
        << Narrow(versionText);

    // A unit that is no token stream ends as raw data.
    OpenUnit(*page, 3);
    // Again a single answer: opening the version unit has sent no request of its own.
    EXPECT_EQ(sheet->Answer(), 1);
    EXPECT_EQ(tree.GetItemText(ContentItem(*page, 3)), L"RAW UNIT (BINARY DATA)");
    EXPECT_TRUE(page->GetPendingUnits().empty());
    EXPECT_TRUE(page->GetRequestedUnits().empty());
    EXPECT_EQ(sheet->tokenRequests, (std::vector<std::uint32_t>{1, 3}));
}

TEST_F(ContentPageTest, BatchesNestByKindAndTheLastEndsTheUnit)
{
    const std::uint32_t doc = TOK::tokDocument;
    const std::uint32_t name = TOK::tokName;
    const std::uint32_t item = TOK::tokItem;
    const auto close = [](std::uint32_t kind) { return TOK::closingOf(kind); };
    // Only openings, so each token lies inside the one before it and the depth reaches 300.
    std::vector<std::uint32_t> deep(300, item);
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::uint32_t>> batches; // the last one flagged
        std::wstring label;
        std::wstring below; // empty: not compared
        std::wstring contains;
    };
    // The number behind an unbalanced kind is its openings minus its closings: 18, 18, close(18)
    // leaves 1, and a lone closing leaves -1. That lone closing counts as no token, so its unit is
    // labelled raw, as is one that ends without tokens. A token with nothing inside prints as a
    // bare name, one with children as a pair of tags. In the case with three batches NAME is
    // opened in the first and closed in the second, so the open tokens have to outlive a batch.
    const std::vector<Case> cases = {
        {"nested",
         {{18, TOK::tokBinary, close(TOK::tokBinary), close(18)}},
         L"CONTENT (2 tokens)",
         L"<" + Name(18) + L">\n   <BINARY>\n      SIZE: 0\n      CHECKSUM: " + ChecksumText(CCRC64()) +
             L"\n   </BINARY>\n</" + Name(18) + L">\n",
         L""},
        {"over three batches",
         {{doc, name}, {close(name), item}, {close(item), close(doc)}},
         L"CONTENT (3 tokens)",
         L"<DOCUMENT>\n   NAME\n   ITEM\n</DOCUMENT>\n",
         L""},
        {"one opened twice, closed once",
         {{18, 18, close(18)}},
         L"CONTENT (2 tokens)",
         L"<" + Name(18) + L">\n   " + Name(18) + L"\n<ERROR: UNBALANCED TOKENS>\n   " + Name(18) + L" (1)\n",
         L""},
        {"a closing of a kind not open",
         {{close(item)}},
         L"RAW UNIT (BINARY DATA)",
         L"<ERROR: UNBALANCED TOKENS>\n   ITEM (-1)\n",
         L""},
        {"one token", {{doc, close(doc)}}, L"CONTENT (1 token)", L"DOCUMENT\n", L""},
        {"no tokens", {{}}, L"RAW UNIT (BINARY DATA)", L"", L""},
        {"nested without end", {deep}, L"CONTENT (300 tokens)", L"", L"ERROR: NESTING TOO DEEP\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVPropPageArchiveFileContent* page = OpenWithUnits({TokenUnit()});
        ASSERT_NE(page, nullptr);
        // The page refuses tokens for a unit it has not requested, so the unit must be opened
        // before the first batch.
        EXPECT_FALSE(Give(*page, 0, {doc}, true)) << "not asked for yet";
        OpenUnit(*page, 0);
        ASSERT_EQ(sheet->tokenRequests, std::vector<std::uint32_t>{0});
        const HTREEITEM content = ContentItem(*page, 0);
        for (std::size_t i = 0; i < c.batches.size(); ++i) {
            const bool last = i + 1 == c.batches.size();
            EXPECT_TRUE(Give(*page, 0, c.batches[i], last));
            // Until the batch flagged as last arrives, the token count is not final and the label
            // must not change.
            if (!last) {
                EXPECT_EQ(page->GetTree().GetItemText(content), L"CONTENT (reading...)");
            }
        }
        EXPECT_EQ(page->GetTree().GetItemText(content), c.label);
        const std::wstring below = Below(*page, content);
        if (!c.below.empty()) {
            EXPECT_EQ(below, c.below) << Narrow(below);
        }
        if (!c.contains.empty()) {
            EXPECT_NE(below.find(c.contains), std::wstring::npos);
        }
        EXPECT_TRUE(page->GetRequestedUnits().empty());
        // Once finished, the unit has left the requested set and a late batch is turned away.
        EXPECT_FALSE(Give(*page, 0, {doc}, true)) << "finished";
        sheet->Close();
        sheet = nullptr;
    }
}

TEST_F(ContentPageTest, WaitingUnitsAreAskedForInIndexOrder)
{
    CVPropPageArchiveFileContent* page = OpenWithUnits({TokenUnit(), TokenUnit(), TokenUnit()});
    ASSERT_NE(page, nullptr);
    OpenUnit(*page, 2);
    OpenUnit(*page, 0);
    OpenUnit(*page, 1);
    EXPECT_EQ(sheet->tokenRequests, std::vector<std::uint32_t>{2}) << "one at a time";
    // The set holds the unit being read as well as the two that wait, so unit 2 is still in it.
    EXPECT_EQ(page->GetRequestedUnits(), (std::set<std::uint32_t>{0, 1, 2}));
    // A batch that isn't the last keeps unit 2 as the current one, and no further request goes
    // out.
    EXPECT_TRUE(Give(*page, 2, {TOK::tokDocument}, false));
    EXPECT_EQ(sheet->tokenRequests, std::vector<std::uint32_t>{2});
    // An empty batch still ends the unit if it is flagged as last, and that sends the request for
    // unit 0.
    EXPECT_TRUE(Give(*page, 2, {}, true));
    EXPECT_EQ(sheet->tokenRequests, (std::vector<std::uint32_t>{2, 0}));
    EXPECT_TRUE(Give(*page, 0, {}, true));
    EXPECT_EQ(sheet->tokenRequests, (std::vector<std::uint32_t>{2, 0, 1}));
    EXPECT_TRUE(Give(*page, 1, {}, true));
    EXPECT_EQ(sheet->tokenRequests.size(), 3u);
}

TEST_F(ContentPageTest, WithoutUsablePropertiesNothingLoads)
{
    // A damaged archive answers nothing: the values keep their texts and the tree stays empty.
    CVPropPageArchiveFileContent* page = OpenPage(WriteDamaged());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(sheet->LoadFileProp());
    EXPECT_EQ(WindowText(page->GetControls().stUnits), L"N/A");
    EXPECT_EQ(WindowText(page->GetControls().stChecksum), L"N/A");
    EXPECT_EQ(page->GetTree().GetRootItem(), nullptr);
    EXPECT_TRUE(page->BuildContentText().empty());
    // Called without a check on the result; the point is that copying an empty tree is allowed.
    page->CopyContentToClipboard();
    sheet->Close();

    // A null object UUID: opening a unit is refused and its placeholder stays.
    page = OpenWithUnits({TokenUnit()}, CUUID());
    ASSERT_NE(page, nullptr);
    OpenUnit(*page, 0);
    EXPECT_TRUE(sheet->tokenRequests.empty());
    EXPECT_EQ(page->GetPendingUnits().size(), 1u);
    EXPECT_EQ(page->GetTree().GetItemText(ContentItem(*page, 0)), L"CONTENT (reading...)");
}

} // namespace
} // namespace kez::archiveprops::test
