// What the exchange file readers of the journal window (alerts, VR studio setups, journal
// entries) take as a field's text: character references and markup in its place.
#include "base/journal/AlertsXml.h"
#include "base/journal/JournalExchangeFile.h"
#include "base/utilities/TextConversion.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kez::journal::EExchangeError;
using kez::journal::SExchangeFailure;

namespace {

const CUUID kExchangeFieldTextApplication("0B0D1C43-9A7E-4C1A-8E6B5A2F3C4D5E6F");
// Must be plain letters that need no escaping, and must not occur earlier in a written file,
// because WithField replaces the first occurrence.
constexpr const char* kMark = "MARK";

// One reader: a file written with kMark as one field's text, and the read of a text that
// answers that field's value.
struct SReader
{
    const char* name;
    std::function<std::string()> write;
    // Answers false when the text is refused, with the reason in failure; value is set only on
    // success.
    std::function<bool(const std::string& text, std::string& value, SExchangeFailure& failure)> read;
};

class ExchangeFieldTextTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = kez::test::TestEnvironment::MakeTempDir("fieldtext"); }

    // The order matters: MarkupInPlaceOfANumberIsRefused picks readers by index, 0 for alerts, 1
    // for VR studio setups and 2 for the journal. The level 3, the studio ID 1 and the record's
    // date are searched for there as well.
    std::vector<SReader> Readers() const
    {
        // The journal lambdas capture this path by value, since they are called after this method
        // has returned.
        const fs::path journal = m_dir / "journal.xml";
        return {
            {"Alerts",
             [] {
                 SAlertsXmlContent content;
                 content.namingService = "ns";
                 content.server = "srv";
                 content.alerts.push_back({kExchangeFieldTextApplication, 3, kMark, "d", 15, "to"});
                 std::string text;
                 EXPECT_EQ(WriteAlertsXml(content, text), 0);
                 return text;
             },
             [](const std::string& text, std::string& value, SExchangeFailure& failure) {
                 SAlertsXmlContent content;
                 if (ReadAlertsXml(content, text, &failure) != 0)
                     return false;
                 value = content.alerts.at(0).subject;
                 return true;
             }},
            {"VRStudioSetups",
             [] {
                 SVRStudioSetupsXmlContent content;
                 content.namingService = "ns";
                 content.server = "srv";
                 content.setups.push_back({1, 2, kMark});
                 std::string text;
                 EXPECT_EQ(WriteVRStudioSetupsXml(content, text), 0);
                 return text;
             },
             [](const std::string& text, std::string& value, SExchangeFailure& failure) {
                 SVRStudioSetupsXmlContent content;
                 if (ReadVRStudioSetupsXml(content, text, &failure) != 0)
                     return false;
                 value = content.setups.at(0).value;
                 return true;
             }},
            {"Journal",
             [journal] {
                 SVSysJournalData record;
                 record.Date = ACE_Time_Value(1'767'225'600, 0);
                 record.ApplicationID = kExchangeFieldTextApplication;
                 record.AlertLevel = 3;
                 record.Data = kMark;
                 CJournalExchangeFile file;
                 // The journal class works on files only, so the text is saved first and then read
                 // back as raw bytes.
                 EXPECT_EQ(file.Save(kez::utils::Utf8ToWide(journal.string()), "srv", "ns", {record}), 0);
                 std::ifstream in(journal, std::ios::binary);
                 return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
             },
             [journal](const std::string& text, std::string& value, SExchangeFailure& failure) {
                 // The stream is a temporary that is closed at the end of this statement, so the
                 // whole text is on disk before Load opens the file.
                 std::ofstream(journal, std::ios::binary | std::ios::trunc) << text;
                 CJournalExchangeFile file;
                 const int loaded = file.Load(kez::utils::Utf8ToWide(journal.string()));
                 // Copied before the result is checked, so that the caller gets the reason for a
                 // refusal too.
                 failure = file.GetFailure();
                 // Success is 1 here, for the single record, and not 0 as with the two other
                 // readers.
                 if (loaded != 1)
                     return false;
                 value = file.GetEntries().at(0).Data;
                 return true;
             }},
        };
    }

    // The reader's file with the field's text replaced.
    static std::string WithField(const SReader& reader, const std::string& field)
    {
        std::string text = reader.write();
        const std::size_t at = text.find(kMark);
        EXPECT_NE(at, std::string::npos);
        return text.replace(at, std::string(kMark).size(), field);
    }

    fs::path m_dir;
};

TEST_F(ExchangeFieldTextTest, ReferencesToCharactersNoTextCanHoldAreRefused)
{
    // Zero, a surrogate and the first number past 10FFFF stand for no character a text can hold.
    // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1, which is accepted below, so the
    // reader has to notice the overflow.
    const std::vector<std::string> refused = {"a&#0;b", "a&#x0;b", "a&#xD800;b", "a&#x110000;b", "a&#4294967297;b"};
    // The bounds on the accepted side are 1 and 10FFFF, the latter being F4 8F BF BF in UTF-8. In
    // the last pair the ampersand is escaped, so "&#0;" is ordinary text and no reference. The
    // literals are split because the "b" would otherwise be taken as a hex digit.
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"a&#1;b", "a\x01"
                   "b"},
        {"a&#x10FFFF;b", "a\xF4\x8F\xBF\xBF"
                         "b"},
        {"a&amp;#0;b", "a&#0;b"},
    };
    for (const SReader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        for (const std::string& field : refused) {
            SCOPED_TRACE(field);
            std::string value;
            SExchangeFailure failure;
            EXPECT_FALSE(reader.read(WithField(reader, field), value, failure)) << "read as " << value;
            EXPECT_EQ(failure.error, EExchangeError::eNotXml);
            // eNotXml also stands for other broken texts, so the message has to show that the
            // reference was the cause.
            EXPECT_NE(failure.text.find(L"character reference"), std::wstring::npos)
                << kez::utils::WideToUtf8(failure.text);
        }
        for (const auto& [field, expected] : accepted) {
            SCOPED_TRACE(field);
            std::string value;
            SExchangeFailure failure;
            EXPECT_TRUE(reader.read(WithField(reader, field), value, failure)) << kez::utils::WideToUtf8(failure.text);
            EXPECT_EQ(value, expected);
        }
    }
}

TEST_F(ExchangeFieldTextTest, MarkupWhereATextBelongsIsRefused)
{
    // No writer of these files puts an element into a field.
    for (const SReader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        // The element stands alone, before, after and between text, so a reader that looks only at
        // the first or the last node of a field would miss some of these.
        for (const std::string field : {"<b>x</b>", "x<b/>", "<b/>", "<b/>x", "a<b>c</b>d"}) {
            SCOPED_TRACE(field);
            std::string value;
            SExchangeFailure failure;
            EXPECT_FALSE(reader.read(WithField(reader, field), value, failure)) << "read as " << value;
            // These texts are well-formed XML, so the fault lies with the value and not with the
            // parsing.
            EXPECT_EQ(failure.error, EExchangeError::eBadValue);
            EXPECT_NE(failure.text.find(L"markup instead of text"), std::wstring::npos)
                << kez::utils::WideToUtf8(failure.text);
        }
        // Comments and processing instructions drop out, CDATA counts literally, and the remaining
        // pieces are joined: "a", "&" and "b" give "a&b".
        const std::vector<std::pair<std::string, std::string>> accepted = {
            {"<![CDATA[a<b>]]>", "a<b>"},
            {"a<!-- c -->b", "ab"},
            {"<!-- c -->a", "a"},
            {"<?pi x?>a<![CDATA[&]]>b", "a&b"},
        };
        for (const auto& [field, expected] : accepted) {
            SCOPED_TRACE(field);
            std::string value;
            SExchangeFailure failure;
            EXPECT_TRUE(reader.read(WithField(reader, field), value, failure)) << kez::utils::WideToUtf8(failure.text);
            EXPECT_EQ(value, expected);
        }
    }
}

TEST_F(ExchangeFieldTextTest, MarkupInPlaceOfANumberIsRefused)
{
    const std::vector<SReader> readers = Readers();
    // The index of a reader in Readers(), a piece of its file and what replaces it. Several
    // replacements keep a valid number or UUID beside the markup, so a reader that simply skipped
    // the element would accept them. The date is searched together with the following line, which
    // picks the one standing directly before an ApplicationID.
    struct Case
    {
        std::size_t reader;
        const char* from;
        const char* to;
    };
    // The numbers and UUIDs of each file, each with markup in its place.
    const std::vector<Case> cases = {
        {0, "<Level>3</Level>", "<Level><n>3</n></Level>"},
        {0, "<ApplicationID>", "<ApplicationID><u/>"},
        {1, "<StudioID>1</StudioID>", "<StudioID>1<n/></StudioID>"},
        {2, "<Amount>1</Amount>", "<Amount><n/>1</Amount>"},
        {2, "<AlertLevel>3</AlertLevel>", "<AlertLevel><n>3</n></AlertLevel>"},
        {2, "<Date>1767225600</Date>\n\t\t\t<ApplicationID>", "<Date><d/></Date>\n\t\t\t<ApplicationID>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = readers[c.reader].write();
        const std::size_t at = text.find(c.from);
        // Stops here, as replace would throw for a position that was not found.
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, std::string(c.from).size(), c.to);
        std::string value;
        SExchangeFailure failure;
        EXPECT_FALSE(readers[c.reader].read(text, value, failure));
        // Checks only the start of the phrase, which fits a message about a number as well as one
        // about a text.
        EXPECT_NE(failure.text.find(L"markup instead of"), std::wstring::npos) << kez::utils::WideToUtf8(failure.text);
    }
}

} // namespace
