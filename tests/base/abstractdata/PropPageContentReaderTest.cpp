#include "base/abstractdata/PropPageContentReader.h"

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/utilities/FormatUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kez::propcontent;

// A token unit's bytes written item by item, balanced or not.
struct SUnitBytes
{
    std::vector<std::uint8_t> bytes;

    SUnitBytes& Token(std::uint16_t token)
    {
        bytes.insert(bytes.end(), {0x01, static_cast<std::uint8_t>(token), static_cast<std::uint8_t>(token >> 8)});
        return *this;
    }
    SUnitBytes& Open(std::uint16_t token) { return Token(token); }
    SUnitBytes& Close(std::uint16_t token) { return Token(static_cast<std::uint16_t>(~token)); }
    SUnitBytes& Item(std::uint8_t tag, const std::vector<std::uint8_t>& data, std::uint32_t claimed)
    {
        bytes.push_back(tag);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(claimed >> (8 * i)));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    SUnitBytes& Data(const std::vector<std::uint8_t>& data)
    {
        return Item(0x02, data, static_cast<std::uint32_t>(data.size()));
    }
    SUnitBytes& Binary(const std::vector<std::uint8_t>& data)
    {
        return Item(0x05, data, static_cast<std::uint32_t>(data.size()));
    }
};

// The nodes as indented lines, "!" marking red ones and "+" expanded ones with children.
std::string Render(const std::vector<SContentNode>& nodes)
{
    std::vector<int> depth(nodes.size(), 0);
    std::string out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const SContentNode& node = nodes[i];
        depth[i] = node.parent < 0 ? 0 : depth[static_cast<std::size_t>(node.parent)] + 1;
        out += std::string(static_cast<std::size_t>(depth[i]) * 2, ' ') + (node.red ? "!" : "");
        out += std::string(node.text.begin(), node.text.end()) + "\n";
    }
    return out;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::string Checksum(const std::vector<std::uint8_t>& data)
{
    CCRC64 checksum(0, 0);
    checksum.calc(data.data(), data.size());
    std::wstring text;
    return Narrow(KezAD::ADValueTraits<CCRC64>::GetText(text, checksum));
}

std::string Number(std::uint64_t value)
{
    return Narrow(KezUtilities::FormatNumber(value));
}

struct SReadCase
{
    const char* name;
    SUnitBytes unit;
    std::string content;
    std::string nodes;
    int tokens;
};

class TokenUnitReading : public ::testing::TestWithParam<SReadCase>
{
};

TEST_P(TokenUnitReading, ShowsTheTokensTheirDataAndWhatDoesNotBalance)
{
    const SReadCase& c = GetParam();
    CTokenBytesSource source(c.unit.bytes);
    STokenUnitReading reading;
    ASSERT_TRUE(ReadTokenUnit(source, reading));
    EXPECT_EQ(Narrow(reading.contentText), c.content);
    EXPECT_EQ(Render(reading.nodes), c.nodes);
    EXPECT_EQ(reading.tokenCount, c.tokens);
}

using TOK::tokBinary, TOK::tokDocument, TOK::tokHeader, TOK::tokName, TOK::tokValue, TOK::tokText;

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenUnitReading,
    ::testing::Values(
        SReadCase{"EmptyUnit", {}, "(EMPTY)", "", 0},
        SReadCase{"OneToken", SUnitBytes().Open(tokDocument).Close(tokDocument), "CONTENT (1 token)", "DOCUMENT\n", 1},
        SReadCase{"NestedWithNumber",
                  SUnitBytes().Open(tokDocument).Open(tokHeader).Data({0x34, 0x12}).Close(tokHeader).Close(tokDocument),
                  "CONTENT (2 tokens)", "DOCUMENT\n  HEADER\n    34 12   (" + Number(4660) + ")\n", 2},
        SReadCase{"DataFormingAText",
                  SUnitBytes().Open(tokName).Data({0x03, 0x00, 0x61, 0x62, 0x63}).Close(tokName), "CONTENT (1 token)",
                  "NAME\n  03 00 61 62 | 63   (abc)\n", 1},
        SReadCase{"EightBytesAreANumber",
                  SUnitBytes().Open(tokValue).Data({1, 0, 0, 0, 0, 0, 0, 1}).Close(tokValue), "CONTENT (1 token)",
                  "VALUE\n  01 00 00 00 | 00 00 00 01   (" + Number(0x0100000000000001ULL) + ")\n", 1},
        SReadCase{"ThreeBytesAreHexOnly", SUnitBytes().Open(tokValue).Data({1, 2, 3}).Close(tokValue),
                  "CONTENT (1 token)", "VALUE\n  01 02 03 \n", 1},
        SReadCase{"FiveBytesOfNoTextAreHexOnly", SUnitBytes().Open(tokValue).Data({9, 0, 0x61, 0, 0x62}).Close(tokValue),
                  "CONTENT (1 token)", "VALUE\n  09 00 61 00 | 62 \n", 1},
        SReadCase{"ClosingWithoutOpening",
                  SUnitBytes().Open(tokDocument).Close(tokHeader).Open(tokName).Close(tokName).Close(tokDocument),
                  "CONTENT (2 tokens)", "DOCUMENT\n  NAME\nERROR: UNBALANCED TOKENS\n  HEADER  (-1)\n", 2},
        SReadCase{"OpenedTwiceClosedOnce",
                  SUnitBytes().Open(tokDocument).Open(tokName).Open(tokName).Close(tokName).Close(tokDocument),
                  "CONTENT (3 tokens)", "DOCUMENT\n  NAME\n    NAME\nERROR: UNBALANCED TOKENS\n  NAME  (1)\n", 3},
        // Opening A, B, closing A: B stays open and the next opening nests under it.
        SReadCase{"ClosingAnOuterTokenKeepsTheInnerOpen",
                  SUnitBytes()
                      .Open(tokDocument)
                      .Open(tokName)
                      .Open(tokValue)
                      .Close(tokName)
                      .Open(tokText)
                      .Close(tokText)
                      .Close(tokValue)
                      .Close(tokDocument),
                  "CONTENT (4 tokens)", "DOCUMENT\n  NAME\n    VALUE\n      TEXT\n", 4},
        SReadCase{"EmptyBinary", SUnitBytes().Open(tokDocument).Binary({}).Close(tokDocument), "CONTENT (2 tokens)",
                  "DOCUMENT\n  BINARY\n    SIZE: 0\n    CHECKSUM: " + Checksum({}) + "\n", 2},
        SReadCase{"BinaryWithData", SUnitBytes().Open(tokDocument).Binary({'a', 'b', 'c'}).Close(tokDocument),
                  "CONTENT (2 tokens)",
                  "DOCUMENT\n  BINARY\n    SIZE: 3\n    CHECKSUM: " + Checksum({'a', 'b', 'c'}) + "\n", 2},
        // The token met at the unit's end is handled only when it closes the first one.
        SReadCase{"ClosingTokenFirst", SUnitBytes().Close(tokDocument).Open(tokName).Close(tokName),
                  "CONTENT (1 token)", "NAME\nERROR: UNBALANCED TOKENS\n  DOCUMENT  (-1)\n  NAME  (1)\n", 1},
        // The first token's element ends the reading; what follows is not read.
        SReadCase{"StopsAfterTheFirstElement",
                  SUnitBytes().Open(tokDocument).Close(tokDocument).Open(tokName).Close(tokName), "CONTENT (1 token)",
                  "DOCUMENT\n", 1},
        // A stream cut short keeps what was read and reports what stayed open.
        SReadCase{"MalformedItemEndsTheReading",
                  [] {
                      SUnitBytes unit;
                      unit.Open(tokDocument).Open(tokName);
                      unit.bytes.push_back(0x07);
                      return unit;
                  }(),
                  "CONTENT (2 tokens)", "DOCUMENT\n  NAME\nERROR: UNBALANCED TOKENS\n  DOCUMENT  (1)\n  NAME  (1)\n",
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TokenUnitReadingBounds, TokenDataStopsAt513Bytes)
{
    const std::vector<std::uint8_t> data(600, 0xAB);
    CTokenBytesSource source(SUnitBytes().Open(tokValue).Data(data).Close(tokValue).bytes);
    STokenUnitReading reading;
    ASSERT_TRUE(ReadTokenUnit(source, reading));
    ASSERT_EQ(reading.nodes.size(), 2u);
    const std::wstring& line = reading.nodes[1].text;
    EXPECT_EQ(std::count(line.begin(), line.end(), L'B'), 513);
    EXPECT_EQ(Narrow(reading.contentText), "CONTENT (1 token)");
}

TEST(TokenUnitReadingBounds, BinaryCutShortIsARedReadFailure)
{
    // The size claims more bytes than the stream holds; a reader not told the unit's size
    // finds out while reading them.
    SUnitBytes unit;
    unit.Open(tokDocument).Item(0x05, {1, 2, 3}, 0xFFFFFFF0u);
    CTokenBytesSource source(unit.bytes, false);
    STokenUnitReading reading;
    ASSERT_TRUE(ReadTokenUnit(source, reading));
    EXPECT_EQ(Render(reading.nodes), "DOCUMENT\n  BINARY\n    SIZE: " + Number(0xFFFFFFF0u) +
                                         "\n    !ERROR: READ FAILED!\nERROR: UNBALANCED TOKENS\n  DOCUMENT  (1)\n");
}

TEST(TokenUnitReadingBounds, NestingAndNodeCountAreCapped)
{
    struct
    {
        SReadLimits limits;
        const char* error;
        int tokens;
    } cases[] = {{{4, 100000}, "ERROR: NESTING TOO DEEP", 3}, {{256, 10}, "ERROR: TOO MANY NODES", 7}};
    SUnitBytes unit;
    for (int i = 0; i < 1000; ++i)
        unit.Open(tokName);
    for (const auto& c : cases) {
        CTokenBytesSource source(unit.bytes);
        STokenUnitReading reading;
        ASSERT_TRUE(ReadTokenUnit(source, reading, {}, c.limits));
        EXPECT_EQ(reading.tokenCount, c.tokens) << c.error;
        EXPECT_LE(reading.nodes.size(), c.limits.maxNodes + 2) << c.error;
        const auto error =
            std::find_if(reading.nodes.begin(), reading.nodes.end(), [](const SContentNode& node) { return node.red; });
        ASSERT_NE(error, reading.nodes.end()) << c.error;
        EXPECT_EQ(Narrow(error->text), c.error);
        EXPECT_EQ(error->parent, -1);
    }
}

TEST(TokenUnitReadingBounds, ClosingsInTheMiddleDoNotLiftTheDepthCap)
{
    // Each closing takes out the element below the newest, so the stack stays short while
    // every opening nests one deeper than the last.
    SUnitBytes unit;
    unit.Open(tokDocument).Open(tokValue);
    for (int i = 0; i < 50; ++i)
        unit.Open(tokName).Close(tokValue).Open(tokValue).Close(tokName);
    CTokenBytesSource source(unit.bytes);
    STokenUnitReading reading;
    const SReadLimits limits{8, 100000};
    ASSERT_TRUE(ReadTokenUnit(source, reading, {}, limits));
    std::vector<std::size_t> depth(reading.nodes.size(), 0);
    std::size_t deepest = 0;
    for (std::size_t i = 0; i < reading.nodes.size(); ++i) {
        const int parent = reading.nodes[i].parent;
        depth[i] = parent < 0 ? 0 : depth[static_cast<std::size_t>(parent)] + 1;
        deepest = std::max(deepest, depth[i]);
    }
    EXPECT_EQ(deepest, limits.maxNesting - 2);
    EXPECT_EQ(reading.tokenCount, 7);
    const auto error =
        std::find_if(reading.nodes.begin(), reading.nodes.end(), [](const SContentNode& node) { return node.red; });
    ASSERT_NE(error, reading.nodes.end());
    EXPECT_EQ(Narrow(error->text), "ERROR: NESTING TOO DEEP");
}

TEST(TokenUnitReadingBounds, AFirstTokenThatCannotBeReadFails)
{
    CTokenBytesSource source({0x09});
    STokenUnitReading reading;
    EXPECT_FALSE(ReadTokenUnit(source, reading));
    EXPECT_TRUE(reading.nodes.empty());
}

TEST(TokenUnitReadingBounds, ProgressFollowsThePosition)
{
    CTokenBytesSource source(SUnitBytes().Open(tokDocument).Open(tokName).Close(tokName).Close(tokDocument).bytes);
    std::vector<std::uint64_t> positions;
    STokenUnitReading reading;
    ASSERT_TRUE(ReadTokenUnit(source, reading, [&](std::uint64_t position) { positions.push_back(position); }));
    EXPECT_EQ(positions, (std::vector<std::uint64_t>{3, 6, 9, 12}));
}

TEST(TokenDataLineTest, FormsTextsAndNumbers)
{
    const struct
    {
        std::vector<std::uint8_t> data;
        std::string line;
    } cases[] = {
        {{0x34, 0x12}, "34 12   (" + Number(4660) + ")"},
        {{0x78, 0x56, 0x34, 0x12}, "78 56 34 12   (" + Number(0x12345678u) + ")"},
        {{0x03, 0x00, 0x61, 0x62, 0x63}, "03 00 61 62 | 63   (abc)"},
        // The text ends at its zero byte and must have the length the first two bytes give.
        {{0x02, 0x00, 0x61, 0x62, 0x00, 0x63}, "02 00 61 62 | 00 63   (ab)"},
        {{0x05, 0x00, 0x61, 0x62, 0x00, 0x63}, "05 00 61 62 | 00 63 "},
        {{0x00, 0x00, 0x00, 0x00, 0x00}, "00 00 00 00 | 00 "},
        {{0x07}, "07 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(TokenDataLine(c.data.data(), c.data.size())), c.line);

    // Texts of up to 509 characters fit the bytes tested; longer ones are not recognised.
    for (const std::size_t length : {509u, 510u}) {
        std::vector<std::uint8_t> data{static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
        data.resize(length + 2, 'x');
        const std::wstring line = TokenDataLine(data.data(), data.size());
        EXPECT_EQ(line.back() == L')', length == 509) << length;
    }
}

TEST(ChangeFlagNamesTest, NamesTheFlagsInTheirOrder)
{
    const struct
    {
        std::uint32_t changes;
        const char* names;
    } cases[] = {
        {0x1 | 0x70000000, "State | ExternalCopy"},
        {0x10000000 | 0x20000000, "Created | Copied"},
        {0x40000000, "Imported"},
        {0x2 | 0x8 | 0x800 | 0x1000, "Name | Date | FileLink | Keyword"},
        {0x10 | 0x100 | 0x200 | 0x4, "LinkName | Rights | Reference | Data"},
        {0x80, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(ChangeFlagNames(c.changes, L" | ")), c.names) << c.changes;
}

TEST(VersionAndHistoryNodesTest, ListsTheTagAndTheEntriesWithChanges)
{
    const CVersionTag tag("Painter", DBVERSION(3, 1, 0, 7, false), DBVERSION(2, 0, 0, 0, false), std::nullopt,
                          DBVERSION(6, 1, 0, 0, false), std::string("beta"));
    const std::vector<CVHistoryEntry> history{
        {100, {0, 9}, 1, 0x10000000},
        {200, {0, 0}, 0, 0},
        {300, {0x0A0B0C0D, 5}, 0, 0x2 | 0x200, "app=Painter;ver=3.1"},
    };
    std::wstring first;
    KezAD::ADValueTraits<CTimeVQZA>::GetText(first, CTimeVQZA(100));
    std::wstring third;
    KezAD::ADValueTraits<CTimeVQZA>::GetText(third, CTimeVQZA(300));
    EXPECT_EQ(Render(VersionAndHistoryNodes(tag, history)),
              "VERSION\n  CLIENT: KezDbI 2.0.0.0\n  APP: Painter 3.1.0.7\n  SYS:  6.1.0.0\n  EXTRA: beta\nHISTORY\n  " +
                  Narrow(first) + "  CHANGES: Created\n    UserID: 1\n  " + Narrow(third) +
                  "  CHANGES: Name | Data\n    SERIAL: 0x0A0B0C0D : 00000005\n    EXTRA: app=Painter;ver=3.1\n");
}

TEST(VersionAndHistoryNodesTest, WithoutHistoryOrExtraThoseNodesAreLeftOut)
{
    EXPECT_EQ(Render(VersionAndHistoryNodes(CVersionTag(), {})),
              "VERSION\n  CLIENT: KezDbI N/A\n  APP:  N/A\n  SYS:  N/A\n");
}

TEST(ContentDescriptorTextsTest, UnitAndVersionTexts)
{
    const auto size = [](unsigned long bytes) {
        std::wstring text;
        return Narrow(ADTexterDataFileSizeInKBOrMBFromSizeInBytes().GetText(text, bytes));
    };
    EXPECT_EQ(Narrow(UnitText(0, 1, 10)), "Unit 1: 1 fragment with a size of " + size(10) + " (10 bytes)");
    EXPECT_EQ(Narrow(UnitText(2, 3, 2048)),
              "Unit 3: 3 fragments with a total size of " + size(2048) + " (" + Number(2048) + " bytes)");
    EXPECT_EQ(
        Narrow(VersionTagText(CVersionTag(std::nullopt, DBVERSION(1, 2, 0, 0, false), DBVERSION(2, 0, 0, 0, false),
                                          std::string("Linux"), DBVERSION(6, 1, 0, 0, false), std::nullopt))),
        "APP=1.2.0.0, DBI=2.0.0.0, Linux=6.1.0.0");
    EXPECT_EQ(Narrow(VersionTagText(CVersionTag())), "APP=N/A, DBI=N/A, OS=N/A");
}

} // namespace
