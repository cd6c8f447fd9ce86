#include "base/utilities/VXmlValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The "Section" element of a small document, or an empty node when the text has none.
class VXmlValuesTest : public ::testing::Test
{
protected:
    pugi::xml_node Load(const char* section)
    {
        const std::string text = std::string("<Root>") + section + "</Root>";
        EXPECT_TRUE(m_document.load_string(text.c_str()));
        return m_document.child("Root").child("Section");
    }

    pugi::xml_document m_document;
};

TEST(VXmlDecimalTest, ReadsDecimalPrefixesAndSaturates)
{
    struct Case
    {
        const char* text;
        std::int32_t value32;
        std::int64_t value64;
    };
    const std::vector<Case> cases = {
        {"42", 42, 42},
        {" \t\r\n42abc", 42, 42},
        {"+7", 7, 7},
        {"-1", -1, -1},
        {"abc", 0, 0},
        {"", 0, 0},
        {"- 5", 0, 0},
        {"+-5", 0, 0},
        {"0x10", 0, 0},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", std::numeric_limits<std::int32_t>::max(), 2147483648LL},
        {"-2147483648", std::numeric_limits<std::int32_t>::min(), -2147483648LL},
        {"-2147483649", std::numeric_limits<std::int32_t>::min(), -2147483649LL},
        {"9223372036854775807", std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int64_t>::min()},
        {"-99999999999999999999999", std::numeric_limits<std::int32_t>::min(),
         std::numeric_limits<std::int64_t>::min()},
        {"000000000000000000000000012", 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadXmlDecimal32(c.text), c.value32);
        EXPECT_EQ(ReadXmlDecimal64(c.text), c.value64);
    }
    EXPECT_EQ(ReadXmlDecimal32(nullptr), 0);
    EXPECT_EQ(ReadXmlDecimal64(nullptr), 0);
}

TEST_F(VXmlValuesTest, TakesTheFirstNodeOfTheFirstChildOfThatName)
{
    struct Case
    {
        const char* section;
        const wchar_t* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"<Section><User>0</User></Section>", L"User", "0"},
        {"<Section><user>5</user></Section>", L"User", ""},
        {"<Section><Port>1</Port><Port>2</Port></Section>", L"Port", "1"},
        {"<Section><Other>1</Other><Port>2</Port></Section>", L"Port", "2"},
        {"<Section><Port><x/>7</Port></Section>", L"Port", ""},
        {"<Section><Port>7<x/>8</Port></Section>", L"Port", "7"},
        {"<Section><Port/></Section>", L"Port", ""},
        {"<Section><Port><![CDATA[9]]></Port></Section>", L"Port", "9"},
        {"<Section><Inner><Port>3</Port></Inner></Section>", L"Port", ""},
        {"<Section><N\xC3\xA4me>x</N\xC3\xA4me></Section>", L"N\u00E4me", "x"},
        {"<Section>text</Section>", L"", ""},
        {"<Other><Port>1</Port></Other>", L"Port", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(GetXmlChildText(Load(c.section), c.name), c.text);
    }
}

TEST_F(VXmlValuesTest, ConvertsToEveryType)
{
    struct Case
    {
        const char* value;
        bool flag;
        std::uint16_t u16;
        std::int32_t i32;
        std::uint32_t u32;
        std::int64_t i64;
        std::uint64_t u64;
    };
    const std::vector<Case> cases = {
        {"", false, 0, 0, 0, 0, 0},
        {" 42abc", true, 42, 42, 42, 42, 42},
        {"abc", false, 0, 0, 0, 0, 0},
        {"true", false, 0, 0, 0, 0, 0},
        {"2", true, 2, 2, 2, 2, 2},
        {"-1", true, 65535, -1, 4294967295u, -1, 18446744073709551615ull},
        {"70000", true, 4464, 70000, 70000, 70000, 70000},
        {"4294967296", true, 65535, 2147483647, 2147483647, 4294967296LL, 4294967296ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const pugi::xml_node node = Load((std::string("<Section><V>") + c.value + "</V></Section>").c_str());
        EXPECT_EQ(GetXmlChildValue<bool>(node, L"V"), c.flag);
        EXPECT_EQ(GetXmlChildValue<std::uint16_t>(node, L"V"), c.u16);
        EXPECT_EQ(GetXmlChildValue<std::int32_t>(node, L"V"), c.i32);
        EXPECT_EQ(GetXmlChildValue<std::uint32_t>(node, L"V"), c.u32);
        EXPECT_EQ(GetXmlChildValue<std::int64_t>(node, L"V"), c.i64);
        EXPECT_EQ(GetXmlChildValue<std::uint64_t>(node, L"V"), c.u64);
    }
}

TEST_F(VXmlValuesTest, ReadsTextsAndUuids)
{
    const pugi::xml_node node = Load("<Section><Name>Gr\xC3\xBC\xC3\x9F &amp; co</Name>"
                                     "<FolderId>49DEE533-C6FB-4837-9841B0BF403E0C89</FolderId>"
                                     "<Lower>49dee533-c6fb-4837-9841-b0bf403e0c89</Lower>"
                                     "<Bad>49DEE533</Bad></Section>");
    EXPECT_EQ(GetXmlChildValue<std::wstring>(node, L"Name"), L"Gr\u00FC\u00DF & co");
    EXPECT_EQ(GetXmlChildValue<CUUID>(node, L"FolderId").ToString(), "49DEE533-C6FB-4837-9841B0BF403E0C89");
    EXPECT_EQ(GetXmlChildValue<CUUID>(node, L"Lower"), GetXmlChildValue<CUUID>(node, L"FolderId"));
    EXPECT_TRUE(GetXmlChildValue<CUUID>(node, L"Bad").IsNull());
    EXPECT_TRUE(GetXmlChildValue<CUUID>(node, L"Missing").IsNull());
}

TEST(VXmlValuesEmptyNodeTest, GivesEveryEmptyValue)
{
    const pugi::xml_node none;
    EXPECT_EQ(GetXmlChildText(none, L"User"), "");
    EXPECT_EQ(GetXmlChildValue<std::wstring>(none, L"User"), L"");
    EXPECT_FALSE(GetXmlChildValue<bool>(none, L"User"));
    EXPECT_EQ(GetXmlChildValue<std::uint16_t>(none, L"User"), 0);
    EXPECT_EQ(GetXmlChildValue<std::int32_t>(none, L"User"), 0);
    EXPECT_EQ(GetXmlChildValue<std::uint32_t>(none, L"User"), 0u);
    EXPECT_EQ(GetXmlChildValue<std::int64_t>(none, L"User"), 0);
    EXPECT_EQ(GetXmlChildValue<std::uint64_t>(none, L"User"), 0u);
    EXPECT_TRUE(GetXmlChildValue<CUUID>(none, L"User").IsNull());
}

} // namespace
