#include "support/ArchiveJobs.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTokens.h"
#include "base/archives/VJobArchiveGetFileTokens.h"
#include "base/platform/kezarchive/ADBFile.h"
#include "base/platform/kezdbi/FileToken.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

namespace {

using namespace kez::test;

const CUUID kVJobArchiveGetFileTokensFile("E0000000-0000-0000-0000000000000001");
const CUUID kVJobArchiveGetFileTokensMissing("99999999-0000-0000-0000000000000002");

std::string Grouped(unsigned long value)
{
    std::wstring text;
    KezAD::ADValueTraits<unsigned long>::GetText(text, value);
    return kez::utils::WideToUtf8(text);
}

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t value)
{
    return std::vector<std::uint8_t>(count, value);
}

// One file with a unit per entry; a unit is a token stream unless its bytes are raw.
ArchiveContent OneFile(const std::vector<std::vector<std::uint8_t>>& units, std::size_t rawUnit = ~std::size_t(0))
{
    ArchiveContent content;
    auto file = FileRecord(kVJobArchiveGetFileTokensFile, 5, "data.txt", 10, CUUID());
    for (std::size_t index = 0; index < units.size(); ++index) {
        file.units.push_back(UnitRecord(static_cast<std::uint32_t>(index + 1), "unit", index != rawUnit));
        content.units[{kVJobArchiveGetFileTokensFile, index}] = units[index];
    }
    content.model.files = {file};
    return content;
}

std::vector<std::uint8_t> NameWithData(const std::vector<std::uint8_t>& data)
{
    TOK::CTokenWriter writer;
    writer.Open(TOK::tokName);
    if (!data.empty())
        writer.Data(data.data(), data.size());
    writer.Close(TOK::tokName);
    return writer.Bytes();
}

TEST(FormatTokenData, HexGroupsAndTheirReading)
{
    std::vector<std::uint8_t> text509 = {0xFD, 0x01};
    text509.resize(2 + 509, 'a');
    std::vector<std::uint8_t> text510 = {0xFE, 0x01};
    text510.resize(2 + 510, 'a');
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> data;
        std::uint16_t code;
        bool read;
        std::string expected; // appended to "x"
    };
    const std::vector<Case> cases = {
        {"a text", {3, 0, 'A', 'B', 'C'}, 3, true, "x03 00 41 42 | 43   (ABC)"},
        {"a 16-bit number", {0x10, 0x27}, 3, true, "x10 27   (" + Grouped(10000) + ")"},
        {"four bytes that are a text", {2, 0, 'h', 'i'}, 3, true, "x02 00 68 69   (hi)"},
        {"a 32-bit number", {0x10, 0x27, 0, 0}, 3, true, "x10 27 00 00   (" + Grouped(10000) + ")"},
        {"a 64-bit number",
         {1, 0, 0, 0, 0, 0, 0, 1},
         3,
         true,
         "x01 00 00 00 | 00 00 00 01   (" + Grouped(0x0100000000000001ul) + ")"},
        {"three bytes", {1, 2, 3}, 3, true, "x01 02 03 "},
        {"no data", {}, 3, false, "x"},
        {"a closing code", {3, 0, 'A', 'B', 'C'}, 32769, false, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVDBArchive archive;
        const ArchiveContent content = OneFile({NameWithData(c.data)});
        ASSERT_TRUE(archive.LoadModel(content.model));
        ASSERT_TRUE(archive.SetUnitData(kVJobArchiveGetFileTokensFile, 0,
                                        content.units.at({kVJobArchiveGetFileTokensFile, 0})));
        CADBFile data(archive.GetFileTable()[kVJobArchiveGetFileTokensFile]);
        ASSERT_EQ(data.Seek(std::size_t{0}, 0, false), 0);
        ASSERT_EQ(data.ReadNextTokenEx(), TOK::tokName);
        std::string text = "x";
        EXPECT_EQ(CVJobArchiveGetFileTokens::FormatTokenData(data, c.code, text), c.read);
        EXPECT_EQ(text, c.expected);
    }

    // Long data: at most 513 bytes are shown; a text is read from the first 511 only.
    const std::vector<std::pair<std::vector<std::uint8_t>, bool>> longCases = {
        {Bytes(600, 0x41), false}, {text509, true}, {text510, false}};
    for (const auto& [bytes, showsText] : longCases) {
        SCOPED_TRACE(bytes.size());
        CVDBArchive archive;
        const ArchiveContent content = OneFile({NameWithData(bytes)});
        ASSERT_TRUE(archive.LoadModel(content.model));
        ASSERT_TRUE(archive.SetUnitData(kVJobArchiveGetFileTokensFile, 0,
                                        content.units.at({kVJobArchiveGetFileTokensFile, 0})));
        CADBFile data(archive.GetFileTable()[kVJobArchiveGetFileTokensFile]);
        ASSERT_EQ(data.Seek(std::size_t{0}, 0, false), 0);
        ASSERT_EQ(data.ReadNextTokenEx(), TOK::tokName);
        std::string text;
        EXPECT_TRUE(CVJobArchiveGetFileTokens::FormatTokenData(data, 3, text));
        const std::size_t shown = std::min<std::size_t>(bytes.size(), 513);
        const std::size_t separators = (shown - 1) / 4;
        const std::size_t hexLength = shown * 3 + separators * 2;
        if (showsText)
            EXPECT_EQ(text.substr(hexLength), "  (" + std::string(509, 'a') + ")");
        else
            EXPECT_EQ(text.size(), hexLength);
    }
}

class VJobArchiveGetFileTokensTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = TestEnvironment::MakeTempDir("tokens"); }

    std::vector<std::unique_ptr<CVJobMessage>> Run(const ArchiveContent& content, const CUUID& file, std::uint32_t unit,
                                                   std::uint32_t batch, int stopAfter = -1)
    {
        const std::string path = (m_dir / ("t" + std::to_string(m_count++) + ".kza")).string();
        EXPECT_TRUE(content.Write(path));
        TestArchiveHandle handle(path);
        TestJobOwner owner(&handle);
        owner.m_stopAfter = stopAfter;
        JobReceiver receiver;
        CVJobArchiveGetFileTokens job(SFilePathParts(L"/tmp", L"t.kza", true), 7, receiver.Hwnd(), nullptr, {file},
                                      unit, batch);
        owner.RunJob(&job);
        auto messages = receiver.Take();
        EXPECT_FALSE(messages.empty());
        if (!messages.empty()) {
            EXPECT_EQ(messages.back()->m_uiMessageType, 0u);
            messages.pop_back();
        }
        return messages;
    }

    static std::vector<std::size_t> Sizes(const std::vector<std::unique_ptr<CVJobMessage>>& messages,
                                          std::size_t& lastCount)
    {
        std::vector<std::size_t> sizes;
        lastCount = 0;
        for (const auto& message : messages) {
            const auto* tokens = dynamic_cast<const CVJobMessageArchiveGotFileTokens*>(message.get());
            EXPECT_NE(tokens, nullptr);
            if (tokens == nullptr)
                continue;
            EXPECT_EQ(tokens->m_uiJobType, 7u);
            sizes.push_back(tokens->m_vecTokens.size());
            lastCount += tokens->m_bLast ? 1 : 0;
        }
        return sizes;
    }

    std::filesystem::path m_dir;
    int m_count = 0;
};

// DOCUMENT { 11 x ITEM {} BINARY[3] }: 25 tokens.
std::vector<std::uint8_t> TwentyFiveTokens()
{
    TOK::CTokenWriter writer;
    writer.Open(TOK::tokDocument);
    for (int item = 0; item < 11; ++item) {
        writer.Open(TOK::tokItem);
        writer.Close(TOK::tokItem);
    }
    const std::uint8_t bytes[] = {1, 2, 3};
    writer.Binary(bytes, sizeof bytes);
    writer.Close(TOK::tokDocument);
    return writer.Bytes();
}

TEST_F(VJobArchiveGetFileTokensTest, TokensComeInBatchesAndOneLastMessage)
{
    const std::vector<std::uint8_t> malformed = [] {
        std::vector<std::uint8_t> bytes = NameWithData({1, 2});
        bytes.push_back(0x09); // no tag of the byte form
        return bytes;
    }();
    struct Case
    {
        const char* name;
        ArchiveContent content;
        CUUID file;
        std::uint32_t unit;
        std::uint32_t batch;
        std::vector<std::size_t> sizes;
    };
    const std::vector<Case> cases = {
        {"25 by 10", OneFile({TwentyFiveTokens()}), kVJobArchiveGetFileTokensFile, 0, 10, {10, 10, 5}},
        {"25 by 25", OneFile({TwentyFiveTokens()}), kVJobArchiveGetFileTokensFile, 0, 25, {25}},
        {"25 by 100", OneFile({TwentyFiveTokens()}), kVJobArchiveGetFileTokensFile, 0, 100, {25}},
        {"an empty unit", OneFile({{}}), kVJobArchiveGetFileTokensFile, 0, 10, {0}},
        {"a file not in the archive", OneFile({TwentyFiveTokens()}), kVJobArchiveGetFileTokensMissing, 0, 10, {0}},
        {"a unit past the last", OneFile({TwentyFiveTokens()}), kVJobArchiveGetFileTokensFile, 3, 10, {0}},
        {"a raw unit", OneFile({{1, 2, 3}}, 0), kVJobArchiveGetFileTokensFile, 0, 10, {0}},
        {"a damaged stream", OneFile({malformed}), kVJobArchiveGetFileTokensFile, 0, 10, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto messages = Run(c.content, c.file, c.unit, c.batch);
        std::size_t lastCount = 0;
        EXPECT_EQ(Sizes(messages, lastCount), c.sizes);
        EXPECT_EQ(lastCount, 1u);
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(static_cast<const CVJobMessageArchiveGotFileTokens&>(*messages.back()).m_bLast);
    }
}

TEST_F(VJobArchiveGetFileTokensTest, EachTokenCarriesItsCodePositionAndValue)
{
    std::vector<std::uint8_t> big(4096);
    for (std::size_t index = 0; index < big.size(); ++index)
        big[index] = static_cast<std::uint8_t>(index * 7);
    std::vector<std::uint8_t> fixed(2048, 0x33);
    TOK::CTokenWriter writer;
    writer.Open(TOK::tokDocument);
    writer.Open(TOK::tokName);
    writer.Data("\x03\x00"
                "abc",
                5);
    writer.Close(TOK::tokName);
    writer.Binary(big.data(), big.size());
    writer.Binary(fixed.data(), fixed.size());
    writer.Close(TOK::tokDocument);

    const auto messages = Run(OneFile({writer.Bytes()}), kVJobArchiveGetFileTokensFile, 0, 100);
    ASSERT_EQ(messages.size(), 1u);
    const auto& tokens = static_cast<const CVJobMessageArchiveGotFileTokens&>(*messages[0]).m_vecTokens;
    ASSERT_EQ(tokens.size(), 6u);
    const std::vector<std::uint32_t> codes = {TOK::tokDocument, TOK::tokName,   TOK::closingOf(TOK::tokName),
                                              TOK::tokBinary,   TOK::tokBinary, TOK::closingOf(TOK::tokDocument)};
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        EXPECT_EQ(tokens[index].m_uiCode, codes[index]) << index;
        if (index > 0) {
            EXPECT_GT(tokens[index].m_ui64Position, tokens[index - 1].m_ui64Position) << index;
        }
    }
    EXPECT_EQ(tokens[1].m_Text, "03 00 61 62 | 63   (abc)");
    EXPECT_TRUE(tokens[0].m_Text.empty());
    EXPECT_TRUE(tokens[2].m_Text.empty());
    EXPECT_EQ(tokens[3].m_uiSize, 4096u);
    EXPECT_EQ(tokens[3].m_Crc, CCRC64().calc(big.data(), big.size()));
    EXPECT_EQ(tokens[4].m_uiSize, 2048u);
    EXPECT_EQ(tokens[4].m_Crc, CCRC64().calc(fixed.data(), fixed.size()));
    EXPECT_TRUE(tokens[1].m_Crc.IsNull());
}

TEST_F(VJobArchiveGetFileTokensTest, AStopDropsTheBatchBeingFilled)
{
    // Asked before the load, after it and after the reading: the third answer stops.
    const auto messages = Run(OneFile({TwentyFiveTokens()}), kVJobArchiveGetFileTokensFile, 0, 10, 2);
    std::size_t lastCount = 0;
    EXPECT_EQ(Sizes(messages, lastCount), (std::vector<std::size_t>{10, 10}));
    EXPECT_EQ(lastCount, 0u);
    EXPECT_TRUE(Run(OneFile({TwentyFiveTokens()}), kVJobArchiveGetFileTokensFile, 0, 10, 0).empty());
}

} // namespace
