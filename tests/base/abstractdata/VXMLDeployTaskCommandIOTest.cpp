#include "base/abstractdata/VXMLDeployTaskCommandIO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::wstring Command(const std::wstring& options, const wchar_t* func = L"KezDbDeployTaskCommand",
                     const wchar_t* envelopeVersion = L"1")
{
    return std::wstring(L"<?xml version=\"1.0\"?>\n<NKEZXML version=\"") + envelopeVersion +
           L"\">\n\t<KEZApplication main=\"KezDb\" func=\"" + func + L"\" version=\"1\">\n\t\t<SourceServer />\n" +
           options + L"\t</KEZApplication>\n</NKEZXML>\n";
}

std::wstring Options(const std::wstring& deployMode)
{
    return L"\t\t<Options>\n\t\t\t<CopyBehaviour>2</CopyBehaviour>\n\t\t\t<DeployMode>" + deployMode +
           L"</DeployMode>\n\t\t</Options>\n";
}

struct SReadCase
{
    const char* name;
    std::wstring text;
    bool valid;
    std::uint32_t mode;
};

TEST(VXMLDeployTaskCommandIOTest, ReadsTheDeployMode)
{
    const std::vector<SReadCase> cases = {
        {"FileBased", Command(Options(L"0")), true, 0},
        {"SearchBased", Command(Options(L"1")), true, 1},
        {"Realtime", Command(Options(L"3")), true, 3},
        {"UnknownModeKept", Command(Options(L"7")), true, 7},
        {"NoOptions", Command(L""), true, 0},
        {"NoDeployModeElement", Command(L"\t\t<Options><CopyMode>1</CopyMode></Options>\n"), true, 0},
        {"EmptyDeployMode", Command(Options(L"")), true, 0},
        {"EmptyElementTag", Command(L"<Options><DeployMode /></Options>"), true, 0},
        {"BadNumber", Command(Options(L"search")), true, 0},
        {"DigitsThenLetters", Command(Options(L" \t1x")), true, 1},
        {"Signed", Command(Options(L"+3")), true, 3},
        {"MinusOneIsAllBits", Command(Options(L"-1")), true, 4294967295u},
        {"SaturatesAt32Bits", Command(Options(L"99999999999")), true, 2147483647u},
        {"NestedElementFirst", Command(Options(L"<x/>1")), true, 0},
        {"SecondElementIgnored", Command(L"<Options><DeployMode>1</DeployMode><DeployMode>3</DeployMode></Options>"),
         true, 1},
        {"CaseSensitiveName", Command(L"<Options><deploymode>1</deploymode></Options>"), true, 0},
        {"ModeOutsideOptions", Command(L"<DeployMode>1</DeployMode>"), true, 0},
        // A document type is skipped, never processed: the entity is no number.
        {"EntityNotExpanded",
         L"<!DOCTYPE NKEZXML [<!ENTITY m \"3\">]>" + Command(Options(L"&m;")).substr(sizeof("<?xml version=\"1.0\"?>")),
         true, 0},
        {"Empty", L"", false, 0},
        {"NotXml", L"copy everything", false, 0},
        {"Malformed", Command(Options(L"1")).substr(0, 120), false, 0},
        {"OtherEnvelopeVersion", Command(Options(L"1"), L"KezDbDeployTaskCommand", L"2"), false, 0},
        {"OtherApplication", Command(Options(L"1"), L"KezDbDeployTaskJournal"), false, 0},
        {"NoEnvelope", L"<Options><DeployMode>1</DeployMode></Options>", false, 0},
    };
    for (const SReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CVXMLDeployTaskCommandIO io(c.text);
        EXPECT_EQ(io.GetCommand().IsValid(), c.valid);
        EXPECT_EQ(static_cast<std::uint32_t>(io.GetCommand().Options.DeployMode), c.mode);
        EXPECT_EQ(io.GetText(), c.text);
    }
}

TEST(VXMLDeployTaskCommandIOTest, TextThatIsNoCommandKeepsTheCommand)
{
    CVXMLDeployTaskCommand realtime;
    realtime.Options.DeployMode = CVXMLDeployTaskCommand::DeployModeRealtime;
    CVXMLDeployTaskCommandIO io(L"<NKEZXML", realtime);
    EXPECT_FALSE(io.GetCommand().IsValid());
    EXPECT_EQ(io.GetCommand().Options.DeployMode, CVXMLDeployTaskCommand::DeployModeRealtime);

    EXPECT_TRUE(io.Read(Command(L"")));
    EXPECT_EQ(io.GetCommand().Options.DeployMode, CVXMLDeployTaskCommand::DeployModeFileBased)
        << "a command without the element reads 0, not the mode held before";
    EXPECT_FALSE(io.Read(L"no command"));
    EXPECT_FALSE(io.GetCommand().IsValid());
}

TEST(VXMLDeployTaskCommandIOTest, OversizedTextIsNotParsed)
{
    const std::wstring padding(CVXMLDeployTaskCommandIO::kMaxTextBytes, L' ');
    const std::wstring text = Command(Options(L"1") + padding);
    ASSERT_GT(text.size(), CVXMLDeployTaskCommandIO::kMaxTextBytes);
    const CVXMLDeployTaskCommandIO io(text);
    EXPECT_FALSE(io.GetCommand().IsValid());
    EXPECT_EQ(io.GetCommand().Options.DeployMode, CVXMLDeployTaskCommand::DeployModeFileBased);

    // Wide characters count by their UTF-8 bytes.
    const std::wstring wide(CVXMLDeployTaskCommandIO::kMaxTextBytes / 2, L'\u00E9');
    EXPECT_FALSE(CVXMLDeployTaskCommandIO(Command(Options(L"1") + L"<n>" + wide + L"</n>")).GetCommand().IsValid());
    EXPECT_TRUE(CVXMLDeployTaskCommandIO(Command(Options(L"1") + L"<n>\u00E9t\u00E9</n>")).GetCommand().IsValid());
}

} // namespace
