/*
 * Checks how NVXMLStringTranslator turns the XML of a journal entry into display text. Envelope
 * wraps hand-written content, while Summary feeds the deploy task writers, so those entries have
 * the form that the program itself writes. The first test covers the choice of renderer by func,
 * version and journal type, the second the layout of the general walk that takes the remaining
 * entries, and the last the walk's limit on elements.
 */
#include "base/journal/JournalEntryTexts.h"

#include "base/deploy/xml/DeployTaskJournalWriter.h"
#include "base/deploy/xml/DeployTaskReportText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The content is inserted unescaped, so it has to be well-formed XML already.
std::wstring Envelope(const std::wstring& func, const std::wstring& content, int version = 1)
{
    return L"<NKEZXML version=\"" + std::to_wstring(version) + L"\"><KEZApplication func=\"" + func + L"\">" + content +
           L"</KEZApplication></NKEZXML>";
}

SDeployTaskFinishedData Summary()
{
    SDeployTaskFinishedData summary;
    summary.taskName = L"Nightly mirror";
    summary.host = L"agent-1";
    summary.sourceServer = L"Studio";
    summary.taskOwner = L"Administrator";
    summary.taskStatus = 2;
    summary.startTime = 1'767'225'600;
    summary.endTime = 1'767'229'200;
    return summary;
}

// A deploy-task entry whose "JournalType" is replaced by type.
std::wstring DeployTaskEntryOfType(int type)
{
    // If the writer's form no longer has this element, the text comes back unchanged, still of
    // type 0; the assertion on typeZero in the test below catches that.
    std::wstring text = WriteDeployTaskFinishedDataToXml(Summary());
    const std::wstring from = L"<JournalType>0</JournalType>";
    const std::size_t at = text.find(from);
    if (at != std::wstring::npos)
        text.replace(at, from.size(), L"<JournalType>" + std::to_wstring(type) + L"</JournalType>");
    return text;
}

TEST(JournalEntryTextsTest, PayloadsRenderByTheirKind)
{
    SDeployTaskJournalItem message;
    message.isMessage = true;
    message.time = 1'767'225'700;
    message.message = L"Destination offline";
    const std::wstring typeZero = WriteDeployTaskFinishedDataToXml(Summary());
    const std::wstring typeOne = WriteDeployTaskJournalToXml(Summary(), {message});
    ASSERT_NE(typeZero.find(L"<JournalType>0</JournalType>"), std::wstring::npos) << "the writer's form changed";

    // payload is the expected return value and display the expected text. The two are independent:
    // a text that names the application but is no XML returns true with an empty display, and so
    // does a deploy task of type 2. The deploy reports are compared with the functions that make
    // them, so these rows test the choice of report and not its wording.
    const struct
    {
        const char* name;
        std::wstring text;
        bool payload;
        std::wstring display;
    } cases[] = {
        {"not a payload", L"<NKEZXML version=\"1\"/>", false, L""},
        {"mentions the application but is no XML", L"KEZApplication <", true, L""},
        {"deploy task, type 0", typeZero, true, GetDeployTaskFinishedDataText(typeZero)},
        {"deploy task, type 1", typeOne, true, GetDeployTaskJournalText(typeOne)},
        {"deploy task, type 2", DeployTaskEntryOfType(2), true, L""},
        {"tavik, two clients, the second without ip",
         Envelope(L"KezQZTavikStatisticJournal",
                  L"<TavikStatistics><Client ip=\"10.0.0.1\"/><Client/></TavikStatistics>"),
         true, L"Client #1:\t10.0.0.1\nClient #2:\t\n"},
        {"tavik without clients", Envelope(L"KezQZTavikStatisticJournal", L"<TavikStatistics/>"), true, L""},
        {"import/export", Envelope(L"KezQZImExJournal", L"<ImExAgent><Message>Import done</Message></ImExAgent>"), true,
         L"Import done"},
        {"import/export in envelope version 2 takes the general walk",
         Envelope(L"KezQZImExJournal", L"<ImExAgent><Message>Import done</Message></ImExAgent>", 2), true,
         L"ImExAgent\n\tMessage: Import done\n"},
        {"unknown func takes the general walk", Envelope(L"Other", L"<Run><Step>copy</Step></Run>"), true,
         L"Run\n\tStep: copy\n"},
        {"no func takes the general walk",
         L"<NKEZXML version=\"1\"><KEZApplication><Run><Step>copy</Step></Run></KEZApplication></NKEZXML>", true,
         L"Run\n\tStep: copy\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set beforehand to show that the old text is replaced in every case, even when Translate
        // returns false.
        std::wstring display = L"stale";
        EXPECT_EQ(NVXMLStringTranslator::Translate(c.text, display), c.payload);
        EXPECT_EQ(display, c.display);
    }
    // The rows above would also pass if both sides were empty, so this looks for real content in
    // the report.
    std::wstring display;
    NVXMLStringTranslator::Translate(typeZero, display);
    EXPECT_NE(display.find(L"Nightly mirror"), std::wstring::npos) << "the report carries the task's name";
}

TEST(JournalEntryTextsTest, GeneralWalkPrintsHeadersValuesAndAttributes)
{
    // A header is the path of containers joined by backslashes, and it appears only once a line
    // follows under it, so containers alone give nothing. A value at the top level has an empty
    // header, hence the leading line break in "\n\tx: t\n". Attributes are listed for an element
    // without text but dropped for x, which has the text t.
    const struct
    {
        const char* name;
        std::wstring content;
        std::wstring display;
    } cases[] = {
        {"containers, attributes and values",
         L"<main><info a=\"1\" b=\"2\"/><Name>abc</Name></main><Sub><Item>1</Item></Sub>",
         L"main\n\tinfo:\n\t\ta = 1\n\t\tb = 2\n\tName: abc\nSub\n\tItem: 1\n"},
        {"a repeated container prints its header again", L"<List><Item><a>1</a></Item><Item><a>2</a></Item></List>",
         L"List\\Item\n\ta: 1\nList\\Item\n\ta: 2\n"},
        {"a shallower container after printed lines starts a new header", L"<A><B><c>1</c></B></A><D><e>2</e></D>",
         L"A\\B\n\tc: 1\nD\n\te: 2\n"},
        {"text and attributes print as a value", L"<x k=\"v\">t</x>", L"\n\tx: t\n"},
        {"leading text and CDATA are ignored", L"lead<y><![CDATA[cd]]></y><z>t</z>", L"y\n\tz: t\n"},
        {"containers alone print nothing", L"<p><q/></p>", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring display;
        EXPECT_TRUE(NVXMLStringTranslator::Translate(Envelope(L"Other", c.content), display));
        EXPECT_EQ(display, c.display);
    }
}

TEST(JournalEntryTextsTest, GeneralWalkKeepsAtMostTheCapOfElements)
{
    std::string content;
    // Eight is the length of "<v>1</v>".
    content.reserve((NVXMLStringTranslator::SGeneralStringTraverser::kMaxEntries + 3) * 8);
    for (std::size_t i = 0; i < NVXMLStringTranslator::SGeneralStringTraverser::kMaxEntries + 3; ++i)
        content += "<v>1</v>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(("<KEZApplication>" + content + "</KEZApplication>").c_str()));
    NVXMLStringTranslator::SGeneralStringTraverser traverser;
    // traverse visits what lies below the node but not the node itself, so KEZApplication takes up
    // none of the entries.
    document.first_child().traverse(traverser);
    EXPECT_EQ(traverser.m_vecEntries.size(), NVXMLStringTranslator::SGeneralStringTraverser::kMaxEntries);
    // An element's text is a node of its own, visited after the element, so the walk must still
    // take it when the list is already full.
    EXPECT_EQ(traverser.m_vecEntries.back().m_strValue, "1") << "the text of the last kept element";
}

} // namespace
