#include "base/journal/JournalType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct STypeCase
{
    const char* name;
    std::wstring data;
    std::uint16_t expected;
};

class JournalTypeTest : public testing::TestWithParam<STypeCase>
{
};

TEST_P(JournalTypeTest, ReadsTheTypeOfTheFirstApplication)
{
    EXPECT_EQ(GetJournalTypeFromXml(GetParam().data), GetParam().expected);
}

const STypeCase kTypeCases[] = {
    {"Plain", L"<NKEZXML version=\"1\"><KEZApplication><JournalType>1</JournalType></KEZApplication></NKEZXML>", 1},
    {"Zero", L"<NKEZXML version=\"1\"><KEZApplication><JournalType>0</JournalType></KEZApplication></NKEZXML>", 0},
    {"LeadingBlanksAndTrailingText",
     L"<NKEZXML version=\"1\"><KEZApplication><JournalType>  12abc</JournalType></KEZApplication></NKEZXML>", 12},
    {"KeptToSixteenBits",
     L"<NKEZXML version=\"1\"><KEZApplication><JournalType>70000</JournalType></KEZApplication></NKEZXML>", 4464},
    {"NegativeWraps",
     L"<NKEZXML version=\"1\"><KEZApplication><JournalType>-1</JournalType></KEZApplication></NKEZXML>", 65535},
    {"BeyondIntClampsBeforeTruncation",
     L"<NKEZXML version=\"1\"><KEZApplication><JournalType>99999999999999999999</JournalType></KEZApplication>"
     L"</NKEZXML>",
     65535},
    {"OnlyTheFirstApplicationCounts",
     L"<NKEZXML version=\"1\"><KEZApplication><Other/></KEZApplication>"
     L"<KEZApplication><JournalType>7</JournalType></KEZApplication></NKEZXML>",
     0},
    {"FirstOfTwoApplications",
     L"<NKEZXML version=\"1\"><KEZApplication><JournalType>3</JournalType></KEZApplication>"
     L"<KEZApplication><JournalType>7</JournalType></KEZApplication></NKEZXML>",
     3},
    {"FirstJournalTypeElement",
     L"<NKEZXML version=\"1\"><KEZApplication><JournalType>5</JournalType><JournalType>6</JournalType>"
     L"</KEZApplication></NKEZXML>",
     5},
    {"CData",
     L"<NKEZXML version=\"1\"><KEZApplication><JournalType><![CDATA[9]]></JournalType></KEZApplication>"
     L"</NKEZXML>",
     9},
    {"Version2", L"<NKEZXML version=\"2\"><KEZApplication><JournalType>1</JournalType></KEZApplication></NKEZXML>", 0},
    {"NoVersion", L"<NKEZXML><KEZApplication><JournalType>1</JournalType></KEZApplication></NKEZXML>", 0},
    {"OtherRoot", L"<KEZXML version=\"1\"><KEZApplication><JournalType>1</JournalType></KEZApplication></KEZXML>", 0},
    {"NoApplication", L"<NKEZXML version=\"1\"><JournalType>1</JournalType></NKEZXML>", 0},
    {"NoJournalType", L"<NKEZXML version=\"1\"><KEZApplication/></NKEZXML>", 0},
    {"EmptyJournalType", L"<NKEZXML version=\"1\"><KEZApplication><JournalType/></KEZApplication></NKEZXML>", 0},
    {"NotANumber", L"<NKEZXML version=\"1\"><KEZApplication><JournalType>x1</JournalType></KEZApplication></NKEZXML>",
     0},
    {"Unclosed", L"<NKEZXML version=\"1\"><KEZApplication><JournalType>1</JournalType>", 0},
    {"Empty", L"", 0},
    {"NotXml", L"journal", 0},
    {"NonAsciiAround",
     L"<NKEZXML version=\"1\"><KEZApplication func=\"\u00e9\u4e2d\"><JournalType>2</JournalType></KEZApplication>"
     L"</NKEZXML>",
     2},
};

INSTANTIATE_TEST_SUITE_P(Data, JournalTypeTest, testing::ValuesIn(kTypeCases),
                         [](const testing::TestParamInfo<STypeCase>& info) { return std::string(info.param.name); });

} // namespace
