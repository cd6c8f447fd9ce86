#include "base/journal/VRestJournalXmlBase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Keeps the payload element's "v" attribute and counts the reads.
class CProbeJournal : public CVRestJournalXmlBase<std::string>
{
public:
    CProbeJournal() : CVRestJournalXmlBase<std::string>("Payload") {}

    std::string GetText() const override { return m_value; }
    void Attach(pugi::xml_node parent) override
    {
        m_payload = parent.append_child("Payload");
        m_payload.append_attribute("v").set_value(m_value.c_str());
    }
    void ReadValues() override
    {
        ++reads;
        m_value = m_payload.attribute("v").value();
    }

    int reads = 0;
};

struct SParseCase
{
    const char* name;
    const char* text;
    bool parses;
    bool found;
    const char* value;
};

class JournalXmlBaseTest : public testing::TestWithParam<SParseCase>
{
};

TEST_P(JournalXmlBaseTest, FindsThePayloadAndReads)
{
    const SParseCase& c = GetParam();
    CProbeJournal journal;
    journal.SetValue("before");
    EXPECT_EQ(journal.Parse(c.text), c.parses);
    EXPECT_EQ(journal.GetXmlText(), c.text);
    EXPECT_EQ(journal.reads, c.parses ? 1 : 0);
    EXPECT_EQ(static_cast<bool>(journal.GetPayloadElement()), c.found);
    EXPECT_EQ(journal.GetValue(), c.value);
}

const SParseCase kParseCases[] = {
    {"Found", "<NKEZXML version=\"1\"><KEZApplication><Payload v=\"a\"/></KEZApplication></NKEZXML>", true, true, "a"},
    {"VersionsIgnored",
     "<NKEZXML version=\"7\"><KEZApplication version=\"9\"><Payload v=\"a\"/></KEZApplication></NKEZXML>", true, true,
     "a"},
    {"FirstPayload", "<NKEZXML><KEZApplication><Other/><Payload v=\"a\"/><Payload v=\"b\"/></KEZApplication></NKEZXML>",
     true, true, "a"},
    {"OnlyFirstApplication", "<NKEZXML><KEZApplication/><KEZApplication><Payload v=\"b\"/></KEZApplication></NKEZXML>",
     true, false, ""},
    {"OnlyFirstRoot",
     "<NKEZXML><KEZApplication><Payload v=\"a\"/></KEZApplication></NKEZXML>"
     "<NKEZXML><KEZApplication><Payload v=\"b\"/></KEZApplication></NKEZXML>",
     true, true, "a"},
    {"ProcessingInstructionIsNoElement",
     "<NKEZXML><KEZApplication><?Payload x?><Payload v=\"c\"/></KEZApplication></NKEZXML>", true, true, "c"},
    {"NoPayloadStillReads", "<NKEZXML><KEZApplication><Other v=\"a\"/></KEZApplication></NKEZXML>", true, false, ""},
    {"NoEnvelopeStillReads", "<Payload v=\"a\"/>", true, false, ""},
    {"EmptyText", "", false, false, "before"},
    {"Unclosed", "<NKEZXML><KEZApplication><Payload v=\"a\"/>", false, false, "before"},
    {"BadAttribute", "<NKEZXML><KEZApplication><Payload v=a/></KEZApplication></NKEZXML>", false, false, "before"},
};

INSTANTIATE_TEST_SUITE_P(Texts, JournalXmlBaseTest, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<SParseCase>& info) { return std::string(info.param.name); });

TEST(JournalXmlBase, ReparsingReplacesThePayload)
{
    CProbeJournal journal;
    ASSERT_TRUE(journal.Parse("<NKEZXML><KEZApplication><Payload v=\"a\"/></KEZApplication></NKEZXML>"));
    EXPECT_FALSE(journal.Parse("<NKEZXML>"));
    EXPECT_FALSE(journal.GetPayloadElement());
    EXPECT_EQ(journal.GetValue(), "a");
    EXPECT_EQ(journal.GetRootElementName(), "Payload");
}

TEST(JournalXmlBase, TextAboveTheLimitDoesNotParse)
{
    CProbeJournal journal;
    const std::string text = "<NKEZXML><KEZApplication><Payload v=\"a\"/></KEZApplication></NKEZXML>" +
                             std::string(CVXmlDocumentHolder::maxSourceBytes, ' ');
    EXPECT_FALSE(journal.Parse(text));
    EXPECT_EQ(journal.reads, 0);
}

} // namespace
