/*
 * Tests two readers of journal payloads, one for a list of client addresses and one for a message
 * text, each stored under its own element inside a KEZApplication. The table tests wrap a payload
 * with Envelope, parse it and compare the value, the shown text and the payload element's name.
 * The round-trip tests go the other way: SetValue, then Attach through Printed, then Parse of the
 * printed text with a fresh object.
 */
#include "base/journal/VImExJournal.h"
#include "base/journal/VRestTavikStatisticJournal.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Both arguments go in unescaped, so a payload with a wrong closing tag makes the whole document
// malformed, which the Damaged cases use.
std::string Envelope(const std::string& function, const std::string& payload)
{
    return "<NKEZXML version=\"1\"><KEZApplication main=\"KezQZ\" func=\"" + function + "\" version=\"1\">" + payload +
           "</KEZApplication></NKEZXML>";
}

// The document with a "KEZApplication" into which a reader attaches its payload, printed.
// The attached payload element lives in the printing document; payloadName gets its name
// while that document still lives.
template <typename Reader> std::string Printed(Reader& reader, std::string* payloadName = nullptr)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("NKEZXML");
    root.append_attribute("version").set_value("1");
    // The element made here has no main or func attribute, unlike the one from Envelope. The
    // round-trip tests still parse the result, so a reader must not depend on them.
    reader.Attach(root.append_child("KEZApplication"));
    // The name has to be copied into the string here, since the document and its nodes are gone
    // once the function returns.
    if (payloadName)
        *payloadName = reader.GetPayloadElement().name();
    std::ostringstream out;
    document.save(out, "\t");
    return out.str();
}

// The expected clients and shown text are compared after a failed parse too, so cases with parses
// set to false leave both empty.
struct STavikCase
{
    const char* name;
    std::string text;
    bool parses;
    std::vector<std::string> clients;
    std::string shown;
};

class TavikStatisticJournalTest : public testing::TestWithParam<STavikCase>
{
};

TEST_P(TavikStatisticJournalTest, ReadsTheClients)
{
    const STavikCase& c = GetParam();
    CVRestTavikStatisticJournal journal;
    EXPECT_EQ(journal.Parse(c.text), c.parses);
    EXPECT_EQ(journal.GetValue(), c.clients);
    EXPECT_EQ(journal.GetText(), c.shown);
    EXPECT_EQ(journal.GetRootElementName(), "TavikStatistics");
}

const char kTavik[] = "KezQZTavikStatisticJournal";

// Parse fails only for text that is not well-formed; a missing or foreign payload element parses
// and gives no clients. Only direct Client children count, so the nested one and the processing
// instruction called Client are passed over. A Client without ip still takes a place as an empty
// string, which keeps the numbering: {"", "b"} is shown as #1 with nothing and #2 with b. Of two
// ip attributes the first is used.
const STavikCase kTavikCases[] = {
    {"Three",
     Envelope(kTavik, "<TavikStatistics><Client ip=\"a\"/><Client ip=\"b\"/><Client ip=\"c\"/></TavikStatistics>"),
     true,
     {"a", "b", "c"},
     "Client #1:\ta\nClient #2:\tb\nClient #3:\tc\n"},
    {"ClientWithoutIpAndFirstOfTwoIps",
     Envelope(kTavik, "<TavikStatistics><Client name=\"n\"/><Client ip=\"b\" ip=\"x\"/></TavikStatistics>"),
     true,
     {"", "b"},
     "Client #1:\t\nClient #2:\tb\n"},
    {"OtherElementsBetween",
     Envelope(kTavik, "<TavikStatistics><Other ip=\"o\"/><Client ip=\"a\"/><Other ip=\"o\"/>text<!--c-->"
                      "<?Client ip=\"p\"?><Client ip=\"b\"/></TavikStatistics>"),
     true,
     {"a", "b"},
     "Client #1:\ta\nClient #2:\tb\n"},
    {"NestedClientsAreNotRead",
     Envelope(kTavik, "<TavikStatistics><Group><Client ip=\"a\"/></Group></TavikStatistics>"),
     true,
     {},
     ""},
    {"Utf8Kept",
     Envelope(kTavik, "<TavikStatistics><Client ip=\"h\xc3\xa9&amp;\"/></TavikStatistics>"),
     true,
     {"h\xc3\xa9&"},
     "Client #1:\th\xc3\xa9&\n"},
    {"EmptyPayload", Envelope(kTavik, "<TavikStatistics/>"), true, {}, ""},
    {"NoPayload", Envelope(kTavik, "<ImExAgent><Client ip=\"a\"/></ImExAgent>"), true, {}, ""},
    {"Damaged", Envelope(kTavik, "<TavikStatistics><Client ip=\"a\"></TavikStatistics>"), false, {}, ""},
    {"Empty", "", false, {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Payloads, TavikStatisticJournalTest, testing::ValuesIn(kTavikCases),
                         [](const testing::TestParamInfo<STavikCase>& info) { return std::string(info.param.name); });

TEST(TavikStatisticJournal, AttachedClientsReadBack)
{
    CVRestTavikStatisticJournal written;
    // The empty string in the middle must come back as an empty entry, not vanish, and the last
    // value needs its quote, angle brackets and ampersand escaped inside the attribute.
    written.SetValue({"10.0.0.1", "", "h\xc3\xa9\"<&>"});
    std::string payload;
    const std::string text = Printed(written, &payload);
    EXPECT_EQ(payload, "TavikStatistics");

    CVRestTavikStatisticJournal read;
    ASSERT_TRUE(read.Parse(text));
    EXPECT_EQ(read.GetValue(), written.GetValue());
}

TEST(TavikStatisticJournal, KeepsAtMostTheCap)
{
    std::string payload = "<TavikStatistics>";
    // Makes two clients more than the cap. Parse still succeeds and the surplus is dropped, so too
    // long a list is not an error.
    for (std::size_t i = 0; i < CVRestTavikStatisticJournal::maxClients + 2; ++i)
        payload += "<Client/>";
    payload += "</TavikStatistics>";
    CVRestTavikStatisticJournal journal;
    ASSERT_TRUE(journal.Parse(Envelope(kTavik, payload)));
    EXPECT_EQ(journal.GetValue().size(), CVRestTavikStatisticJournal::maxClients);
}

// The message is expected from both GetValue and GetText, and is empty when the parse fails.
struct SImExCase
{
    const char* name;
    std::string text;
    bool parses;
    std::string message;
};

class ImExJournalTest : public testing::TestWithParam<SImExCase>
{
};

TEST_P(ImExJournalTest, ReadsTheMessage)
{
    const SImExCase& c = GetParam();
    CVImExJournal journal;
    EXPECT_EQ(journal.Parse(c.text), c.parses);
    EXPECT_EQ(journal.GetValue().message, c.message);
    EXPECT_EQ(journal.GetText(), c.message);
    EXPECT_EQ(journal.GetRootElementName(), "ImExAgent");
}

const char kImEx[] = "KezQZImExJournal";

// The message is the first text or CDATA directly inside the first Message element. In
// "<b>x</b>after" that is "after", because text within a child element is not taken. Where there
// is no such text the message is empty, yet the parse counts as successful; only malformed input
// makes it fail.
const SImExCase kImExCases[] = {
    {"Text", Envelope(kImEx, "<ImExAgent><Message>Import of 3 files done</Message></ImExAgent>"), true,
     "Import of 3 files done"},
    {"CData", Envelope(kImEx, "<ImExAgent><Message><![CDATA[a <b> & c]]></Message></ImExAgent>"), true, "a <b> & c"},
    {"FirstMessage",
     Envelope(kImEx, "<ImExAgent><Other>x</Other><Message>one</Message><Message>two</Message>"
                     "</ImExAgent>"),
     true, "one"},
    {"FirstTextChild", Envelope(kImEx, "<ImExAgent><Message><b>x</b>after</Message></ImExAgent>"), true, "after"},
    {"OnlyChildElements", Envelope(kImEx, "<ImExAgent><Message><b>x</b></Message></ImExAgent>"), true, ""},
    {"EmptyMessage", Envelope(kImEx, "<ImExAgent><Message/></ImExAgent>"), true, ""},
    {"NoMessage", Envelope(kImEx, "<ImExAgent>loose text</ImExAgent>"), true, ""},
    {"NoPayload", Envelope(kImEx, "<TavikStatistics><Message>x</Message></TavikStatistics>"), true, ""},
    {"Damaged", Envelope(kImEx, "<ImExAgent><Message>x</ImExAgent>"), false, ""},
    {"NotXml", "message", false, ""},
};

INSTANTIATE_TEST_SUITE_P(Payloads, ImExJournalTest, testing::ValuesIn(kImExCases),
                         [](const testing::TestParamInfo<SImExCase>& info) { return std::string(info.param.name); });

TEST(ImExJournal, AttachedMessageReadsBack)
{
    // The last text is blanks only, which pugixml drops by default when parsing, so it comes back
    // only if writer or reader takes care to keep it. The first checks that markup characters are
    // escaped and that the line break and tab survive the indented output.
    for (const std::string message : {"Export failed: <disk> & \"quota\"\n\tline 2", "", "\xe4\xb8\xad", " \t\n "}) {
        CVImExJournal written;
        written.SetValue({message});
        std::string payload;
        const std::string text = Printed(written, &payload);
        EXPECT_EQ(payload, "ImExAgent");

        CVImExJournal read;
        ASSERT_TRUE(read.Parse(text));
        EXPECT_EQ(read.GetValue().message, message);
    }
}

} // namespace
