/*
 * Writes alerts and VR studio setups as exchange XML, reads them back and expects equal content,
 * both as text in memory and as files. Alerts() supplies the valid content that most tests start
 * from; the two parameterised suites damage one thing in it, either in the content before writing
 * or in the text before reading. Besides the return value, the failure tests check that the
 * target, be it a text, a file or a content object, keeps what it held before the call.
 */
#include "base/journal/AlertsXml.h"

#include "support/FileBytes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kez::journal::EExchangeError;
using kez::journal::SExchangeFailure;

namespace {

// Must keep starting with 0B0D, because the BadApplicationID case searches the written text for
// that beginning.
const CUUID kApplication("0B0D1C43-9A7E-4C1A-8E6B5A2F3C4D5E6F");

// Three entries chosen for their edges: markup characters and a line break, then a null UUID with
// empty texts and the lowest numbers, then texts of white space alone with the highest numbers.
// The damage cases below search for pieces of the first entry, such as level 3, 15 minutes, "Disk"
// and "ops@", so a change here has to be made there too.
SAlertsXmlContent Alerts()
{
    SAlertsXmlContent content;
    content.namingService = "ns.example";
    content.server = "alpha \xC3\xA9";
    content.alerts.push_back({kApplication, 3, "Disk <full> & \"more\"", "line one\nline two", 15, "ops@example.org"});
    // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
    content.alerts.push_back({CUUID(), -32768, "", "", -2147483647 - 1, ""});
    content.alerts.push_back({kApplication, 32767, "  ", "\t", 2147483647, "a@b; c@d"});
    return content;
}

TEST(AlertsXmlTest, TextRoundTrip)
{
    const SAlertsXmlContent content = Alerts();
    std::string text;
    SExchangeFailure failure;
    ASSERT_EQ(0, WriteAlertsXml(content, text, &failure)) << failure.text;
    // Position 0 means that the text begins with exactly this, indentation and order of elements
    // included.
    EXPECT_EQ(0u, text.find("<NKEZXML version=\"1\">\n\t<KEZApplication main=\"KezDb\" func=\"VQZ-Alerts\" "
                            "version=\"1\">\n\t\t<Server>alpha \xC3\xA9</Server>\n"
                            "\t\t<Namingservice>ns.example</Namingservice>\n\t\t<Alerts>\n\t\t\t<ApplicationID>"))
        << text;
    // The text in memory has bare line feeds; the CR LF pairs appear only in the file, as the file
    // test below checks.
    EXPECT_EQ(std::string::npos, text.find('\r'));
    SAlertsXmlContent back;
    ASSERT_EQ(0, ReadAlertsXml(back, text, &failure)) << failure.text;
    EXPECT_EQ(content, back);
}

TEST(AlertsXmlTest, VRStudioSetupsRoundTrip)
{
    SVRStudioSetupsXmlContent content;
    content.namingService = "ns";
    content.server = "srv";
    // The first value is itself markup, so it survives only if it is escaped on writing and
    // restored on reading.
    content.setups = {{1, 2, "<setup a=\"1\"/>"}, {-32768, 32767, ""}};
    std::string text;
    ASSERT_EQ(0, WriteVRStudioSetupsXml(content, text));
    EXPECT_NE(std::string::npos, text.find("func=\"kez_VRStudio_Setup\""));
    SVRStudioSetupsXmlContent back;
    ASSERT_EQ(0, ReadVRStudioSetupsXml(back, text));
    EXPECT_EQ(content, back);

    // Each reader takes the other's file and finds no entry in it.
    SAlertsXmlContent alerts;
    ASSERT_EQ(0, ReadAlertsXml(alerts, text));
    EXPECT_EQ("srv", alerts.server);
    // Success with an empty list: the return value alone does not tell that the file was of the
    // other kind.
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST(AlertsXmlTest, FileRoundTripWritesCrLfAndReplacesTheOldFile)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("alerts");
    const fs::path path = dir / "alerts.xml";
    // Far longer than the new content, so an overwrite that did not shorten the file would leave a
    // tail of x.
    WriteFileBytes(path, std::string(100000, 'x'));
    const SAlertsXmlContent content = Alerts();
    SExchangeFailure failure;
    ASSERT_EQ(0, WriteAlertsXmlFile(path, content, &failure)) << failure.text;
    const std::string bytes = ReadFileBytes(path);
    EXPECT_NE(std::string::npos, bytes.find("</Server>\r\n"));
    // Looks for eleven x in a row, since single ones occur in the content itself, as in "example".
    EXPECT_EQ(std::string::npos, bytes.find('x' + std::string(10, 'x')));
    SAlertsXmlContent back;
    ASSERT_EQ(0, ReadAlertsXmlFile(path, back, &failure)) << failure.text;
    EXPECT_EQ(content, back);
    // The new file must be alone in the folder; a temporary file left behind by the write would
    // fail here.
    for (const auto& item : fs::directory_iterator(dir))
        EXPECT_EQ(path, item.path());
}

// The codes differ by cause: -2 when the target exists but cannot be replaced, be it a read-only
// file or a folder, -3 when the parent folder is missing, and -1 when the content itself cannot be
// written.
TEST(AlertsXmlTest, FailedFileWritesKeepTheOldFile)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("alerts");
    const fs::path path = dir / "readonly.xml";
    WriteFileBytes(path, "old");
    fs::permissions(path, fs::perms::owner_read);
    SExchangeFailure failure;
    EXPECT_EQ(-2, WriteAlertsXmlFile(path, Alerts(), &failure));
    EXPECT_EQ(EExchangeError::eCannotWrite, failure.error);
    EXPECT_EQ("old", ReadFileBytes(path));
    // Makes the file writable again, so that the refusal of the empty list below comes from the
    // content and not from the permissions.
    fs::permissions(path, fs::perms::owner_all);

    EXPECT_EQ(-2, WriteAlertsXmlFile(dir, Alerts(), &failure));
    EXPECT_EQ(-3, WriteAlertsXmlFile(dir / "missing" / "a.xml", Alerts(), &failure));
    EXPECT_FALSE(failure.text.empty());

    SAlertsXmlContent empty = Alerts();
    empty.alerts.clear();
    EXPECT_EQ(-1, WriteAlertsXmlFile(path, empty, &failure));
    EXPECT_EQ("old", ReadFileBytes(path));
}

TEST(AlertsXmlTest, RefusesOversizeFiles)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("alerts");
    const fs::path path = dir / "large.xml";
    std::string text;
    ASSERT_EQ(0, WriteAlertsXml(Alerts(), text));
    WriteFileBytes(path, text);
    // Growing the file pads a valid text with zero bytes to one byte over the limit. The expected
    // error is eTooLarge rather than eNotXml, so the size has to be judged before the parsing.
    fs::resize_file(path, kez::journal::SAlertsXmlLimits::maxFileBytes + 1);
    SAlertsXmlContent out = Alerts();
    SExchangeFailure failure;
    EXPECT_EQ(-1, ReadAlertsXmlFile(path, out, &failure));
    EXPECT_EQ(EExchangeError::eTooLarge, failure.error);
    EXPECT_EQ(Alerts(), out);
}

// A content that the writer has to refuse. The name becomes part of the test's name, so it must be
// unique and hold only letters and digits.
struct SUnwritable
{
    const char* name;
    SAlertsXmlContent content;
};

// Applies one change to fresh sample content. The parameter is a plain function pointer, so the
// lambdas passed in cannot capture anything.
SAlertsXmlContent With(void (*change)(SAlertsXmlContent&))
{
    SAlertsXmlContent content = Alerts();
    change(content);
    return content;
}

class AlertsXmlUnwritableTest : public ::testing::TestWithParam<SUnwritable>
{
};

TEST_P(AlertsXmlUnwritableTest, LeavesTheTextAlone)
{
    std::string text = "kept";
    SExchangeFailure failure;
    EXPECT_EQ(-1, WriteAlertsXml(GetParam().content, text, &failure));
    EXPECT_EQ("kept", text);
    EXPECT_EQ(EExchangeError::eNotExportable, failure.error);
    EXPECT_FALSE(failure.text.empty());
}

// Covers missing parts, a NUL, broken UTF-8 and excess length. The subject with the NUL is built
// with its length of 3, as a plain literal would end after the "a". The lone C3 byte announces a
// two-byte character whose second byte never comes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlertsXmlUnwritableTest,
    ::testing::Values(
        SUnwritable{"NoServer", With([](SAlertsXmlContent& c) { c.server.clear(); })},
        SUnwritable{"NoNamingService", With([](SAlertsXmlContent& c) { c.namingService.clear(); })},
        SUnwritable{"NoAlerts", With([](SAlertsXmlContent& c) { c.alerts.clear(); })},
        SUnwritable{"NulInSubject", With([](SAlertsXmlContent& c) { c.alerts[1].subject = std::string("a\0b", 3); })},
        SUnwritable{"DescriptionNoUtf8", With([](SAlertsXmlContent& c) { c.alerts[2].description = "caf\xE9"; })},
        SUnwritable{"ServerNoUtf8", With([](SAlertsXmlContent& c) { c.server = "\xC3"; })},
        SUnwritable{"RecipientsTooLong", With([](SAlertsXmlContent& c) {
                        // One byte more than a text may have.
                        c.alerts[0].sendMailTo.assign(kez::journal::SAlertsXmlLimits::maxTextBytes + 1, 'a');
                    })}),
    [](const ::testing::TestParamInfo<SUnwritable>& info) { return info.param.name; });

struct SBadText
{
    const char* name;
    // Replaces every occurrence of what in a written file by with; empty what: first half.
    std::string what;
    std::string with;
    EExchangeError error;
};

class AlertsXmlBadTextTest : public ::testing::TestWithParam<SBadText>
{
};

// A refused text changes nothing and says why.
TEST_P(AlertsXmlBadTextTest, ReadsNothing)
{
    const SBadText& bad = GetParam();
    std::string text;
    ASSERT_EQ(0, WriteAlertsXml(Alerts(), text));
    if (bad.what.empty()) {
        text.resize(text.size() / 2);
    } else {
        // Guards the case itself: if the writer's form changes and the piece is no longer found,
        // the test stops here instead of reading an undamaged text.
        ASSERT_NE(std::string::npos, text.find(bad.what)) << "the damage does not apply";
        // The search resumes behind the inserted text, so a replacement that contains the searched
        // piece is not replaced again without end.
        for (std::size_t at = text.find(bad.what); at != std::string::npos;
             at = text.find(bad.what, at + bad.with.size()))
            text.replace(at, bad.what.size(), bad.with);
    }
    SAlertsXmlContent out;
    out.server = "untouched";
    SExchangeFailure failure;
    EXPECT_EQ(-1, ReadAlertsXml(out, text, &failure));
    EXPECT_EQ(bad.error, failure.error) << failure.text;
    EXPECT_FALSE(failure.text.empty());
    EXPECT_EQ("untouched", out.server);
    EXPECT_TRUE(out.alerts.empty());
}

// WrongRoot renames the start and the end tag alike, so the text stays well-formed and only the
// name is wrong; NoRootStart removes just the start tag and breaks the XML. The numbers out of
// range are one past the limits, 32767 + 1 and 2147483647 + 1. The literal with E9 is split before
// "Disk" because the D would otherwise count as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlertsXmlBadTextTest,
    ::testing::Values(
        SBadText{"Truncated", "", "", EExchangeError::eNotXml},
        SBadText{"NoRootStart", "<NKEZXML", "", EExchangeError::eNotXml},
        SBadText{"WrongRoot", "NKEZXML", "KEZXML", EExchangeError::eWrongRoot},
        SBadText{"OtherVersion", "<NKEZXML version=\"1\">", "<NKEZXML version=\"2\">", EExchangeError::eWrongVersion},
        SBadText{"NoVersion", "<NKEZXML version=\"1\">", "<NKEZXML>", EExchangeError::eWrongVersion},
        SBadText{"NoApplication", "KEZApplication", "KEZApp", EExchangeError::eMissingElement},
        SBadText{"LevelNoNumber", "<Level>3</Level>", "<Level>three</Level>", EExchangeError::eBadValue},
        SBadText{"LevelTrailingText", "<Level>3</Level>", "<Level>3a</Level>", EExchangeError::eBadValue},
        SBadText{"LevelOutOfRange", "<Level>3</Level>", "<Level>32768</Level>", EExchangeError::eBadValue},
        SBadText{"MinutesOutOfRange", "<Collect_for_minutes>15<", "<Collect_for_minutes>2147483648<",
                 EExchangeError::eBadValue},
        SBadText{"BadApplicationID", "<ApplicationID>0B0D", "<ApplicationID>zz0B0D", EExchangeError::eBadValue},
        SBadText{"SubjectNoUtf8", "<Subject>Disk",
                 "<Subject>\xE9"
                 "Disk",
                 EExchangeError::eBadValue},
        SBadText{"NulByte", "ops@", std::string("ops\0@", 5), EExchangeError::eNotXml},
        SBadText{"Utf16", "<NKEZXML", std::string("\xFF\xFE<\0N\0", 6), EExchangeError::eNotXml}),
    [](const ::testing::TestParamInfo<SBadText>& info) { return info.param.name; });

TEST(AlertsXmlTest, MissingFieldsReadAsEmpty)
{
    // Only the version is given at the root, and in hex. The level has blanks around it, the
    // unknown element is passed over, and the empty entry still counts as one with default values.
    const std::string text = "<NKEZXML version=\"0x1\"><KEZApplication><Alerts><Level> 7 </Level></Alerts>"
                             "<Other/><Alerts/></KEZApplication></NKEZXML>";
    SAlertsXmlContent out;
    ASSERT_EQ(0, ReadAlertsXml(out, text));
    EXPECT_TRUE(out.server.empty());
    ASSERT_EQ(2u, out.alerts.size());
    EXPECT_EQ(7, out.alerts[0].level);
    EXPECT_TRUE(out.alerts[0].applicationId.IsNull());
    EXPECT_EQ(SAlertXmlEntry{}, out.alerts[1]);
}

TEST(AlertsXmlTest, RefusesMoreEntriesThanTheCap)
{
    std::string text = "<NKEZXML version=\"1\"><KEZApplication>";
    // The <= makes one entry more than the cap allows.
    for (std::size_t i = 0; i <= kez::journal::SAlertsXmlLimits::maxEntries; ++i)
        text += "<Alerts/>";
    text += "</KEZApplication></NKEZXML>";
    SAlertsXmlContent out;
    SExchangeFailure failure;
    EXPECT_EQ(-1, ReadAlertsXml(out, text, &failure));
    EXPECT_EQ(EExchangeError::eTooLarge, failure.error);

    SAlertsXmlContent many = Alerts();
    many.alerts.resize(kez::journal::SAlertsXmlLimits::maxEntries + 1);
    EXPECT_EQ(-1, WriteAlertsXml(many, text, &failure));
}

} // namespace
