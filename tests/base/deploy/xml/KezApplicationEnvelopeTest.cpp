/*
 * Checks the lookup and editing of KEZApplication elements in XML that may hold several NKEZXML
 * elements side by side. A match needs the main and func texts, the application's version and the
 * version of the enclosing NKEZXML, and both versions compare as numbers. The tests pin an
 * asymmetry: getters read the last match, while setters change the first. Holder parses a text,
 * Funcs reduces a node list to comparable strings, and Print turns a whole document back into
 * text, so that a setter's side effects anywhere in it show up.
 */
#include "base/deploy/xml/KezApplicationEnvelope.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each call builds a holder of its own, so a setter test can change one document while another
// from the same text still serves as the reference.
CVXmlDocumentHolder Holder(const std::string& text)
{
    return CVXmlDocumentHolder(text, CVXmlDocumentHolder::eSourceText, false);
}

// Keeps order and duplicates. A node without the attribute gives an empty string instead of
// dropping out, so the length still equals the number of nodes found.
std::vector<std::string> Funcs(const std::vector<pugi::xml_node>& nodes)
{
    std::vector<std::string> funcs;
    for (const pugi::xml_node& node : nodes)
        funcs.emplace_back(node.attribute("func").value());
    return funcs;
}

// Raw format adds no indentation or line breaks and the declaration is left out, so the output can
// be searched for literal fragments of the source text.
std::string Print(const CVXmlDocumentHolder& holder)
{
    std::ostringstream out;
    holder.GetDocument().save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// Two matching applications (info A and B) between applications that differ in one item each.
const std::string kTwoMatches = "<NKEZXML version=\"1\">"
                                "<KEZApplication main=\"M\" func=\"F\" version=\"3\"><ApplicationData info=\"A\">"
                                "<Child name=\"n\"/><Text/><Nested><x/></Nested></ApplicationData></KEZApplication>"
                                "<KEZApplication main=\"M\" func=\"G\" version=\"3\"><ApplicationData info=\"G\"/>"
                                "</KEZApplication>"
                                "<KEZApplication main=\"M\" func=\"F\" version=\"4\"><ApplicationData info=\"V\"/>"
                                "</KEZApplication>"
                                "</NKEZXML>"
                                "<NKEZXML version=\"0x1\">"
                                "<KEZApplication main=\"M\" func=\"F\" version=\"3\"><ApplicationData info=\"B\"/>"
                                "</KEZApplication></NKEZXML>";

} // namespace

TEST(KezApplicationEnvelopeTest, ListsApplicationsAndVersions)
{
    // The version " 0x1" has a leading space and a hexadecimal prefix and must still read as 1.
    // The last NKEZXML has no version, which reads as 0. Other and Skip must not turn up in any
    // result.
    const CVXmlDocumentHolder two = Holder("<NKEZXML version=\"1\"><KEZApplication func=\"one\"/><Other func=\"x\"/>"
                                           "</NKEZXML><Skip/><NKEZXML version=\"2\"><KEZApplication func=\"two\"/>"
                                           "</NKEZXML><NKEZXML version=\" 0x1\"><KEZApplication func=\"hex\"/>"
                                           "<KEZApplication func=\"hex2\"/></NKEZXML><NKEZXML/>");
    // Matches from separate NKEZXML elements are joined in document order: "one" from the first,
    // then "hex" and "hex2" from the third.
    EXPECT_EQ(Funcs(GetKezApplicationNodes(two, 1)), (std::vector<std::string>{"one", "hex", "hex2"}));
    EXPECT_EQ(Funcs(GetKezApplicationNodes(two, 2)), (std::vector<std::string>{"two"}));
    EXPECT_TRUE(GetKezApplicationNodes(two, 3).empty());
    // One entry for each NKEZXML, with repeats kept and not sorted.
    EXPECT_EQ(GetKezXmlVersions(two), (std::vector<std::uint32_t>{1, 2, 1, 0}));

    // Text without elements gives empty lists, even for version 0, the number a missing version
    // attribute reads as.
    const CVXmlDocumentHolder empty = Holder("not xml");
    EXPECT_TRUE(GetKezApplicationNodes(empty, 0).empty());
    EXPECT_TRUE(GetKezXmlVersions(empty).empty());
}

TEST(KezApplicationEnvelopeTest, ListsApplicationsByMain)
{
    const CVXmlDocumentHolder holder = Holder(kTwoMatches);
    // The application version comes before the NKEZXML version in the arguments. F and G come from
    // the first NKEZXML and the last F from the one with version "0x1"; the version 4 application
    // is left out.
    EXPECT_EQ(Funcs(GetKezApplicationNodesByMain(holder, "M", 3, 1)), (std::vector<std::string>{"F", "G", "F"}));
    EXPECT_EQ(Funcs(GetKezApplicationNodesByMain(holder, "M", 4, 1)), (std::vector<std::string>{"F"}));
    // The main text is compared with regard to case.
    EXPECT_TRUE(GetKezApplicationNodesByMain(holder, "m", 3, 1).empty());
    EXPECT_TRUE(GetKezApplicationNodesByMain(holder, "M", 3, 2).empty());
}

TEST(KezApplicationEnvelopeTest, GettersTakeTheLastMatch)
{
    const CVXmlDocumentHolder holder = Holder(kTwoMatches);
    // Both info A and info B match these arguments; B stands later in the document and wins.
    EXPECT_EQ(GetApplicationDataInfo(holder, "M", "F", 3, 1), "B");
    EXPECT_EQ(GetApplicationDataInfo(holder, "M", "F", 4, 1), "V");
    // No match gives an empty text, which a caller can't tell from an info attribute that is
    // empty.
    EXPECT_EQ(GetApplicationDataInfo(holder, "M", "X", 3, 1), "");
    EXPECT_EQ(std::string(GetApplicationDataNode(holder, "M", "G", 3, 1).attribute("info").value()), "G");
    // A miss gives a null node, which converts to false.
    EXPECT_FALSE(GetApplicationDataNode(holder, "M", "F", 3, 2));
    // A parsed element keeps its text in a child node.
    EXPECT_EQ(GetApplicationDataValue(Holder("<NKEZXML version=\"1\"><KEZApplication main=\"M\" func=\"F\" "
                                             "version=\"1\"><ApplicationData>text</ApplicationData>"
                                             "</KEZApplication></NKEZXML>"),
                                      "M", "F", 1, 1),
              "");

    // A later match without "ApplicationData" finds nothing; empty texts match missing attributes.
    const CVXmlDocumentHolder later = Holder("<NKEZXML version=\"1\"><KEZApplication><ApplicationData info=\"A\"/>"
                                             "</KEZApplication><KEZApplication/></NKEZXML>");
    // The second KEZApplication is the last match, and the search does not fall back to the first
    // one, which does have the data.
    EXPECT_FALSE(GetApplicationDataNode(later, "", "", 0, 1));
    // The same arguments without the second application find A, so the miss above comes from the
    // order of the matches and not from the empty texts.
    EXPECT_EQ(GetApplicationDataInfo(Holder("<NKEZXML version=\"1\"><KEZApplication><ApplicationData info=\"A\"/>"
                                            "</KEZApplication></NKEZXML>"),
                                     "", "", 0, 1),
              "A");
}

TEST(KezApplicationEnvelopeTest, SettersChangeTheFirstMatchOnly)
{
    struct Case
    {
        const char* name;
        std::function<bool(CVXmlDocumentHolder&)> set;
        // True does not mean that the document changed: a missing attribute gives true with the
        // text as before.
        bool result;
        // The document afterwards; empty when unchanged.
        std::string changed;
    };
    // The whole document with the first match's "ApplicationData" replaced.
    auto first = [](const std::string& data) {
        // Must equal the printed form character for character. The result of find goes straight
        // into replace, which throws std::out_of_range if the fragment is absent.
        const std::string original = "<ApplicationData info=\"A\"><Child name=\"n\"/><Text/><Nested><x/>"
                                     "</Nested></ApplicationData>";
        std::string printed = Print(Holder(kTwoMatches));
        printed.replace(printed.find(original), original.size(), data);
        return printed;
    };
    // A missing attribute, or a missing child for the attribute setter, still counts as success,
    // but a missing child for the text setter does not. An empty argument always fails here, even
    // an empty main or func, which the getters accept as matching a missing attribute.
    const std::vector<Case> cases = {
        {"info", [](auto& h) { return SetApplicationDataInfo(h, "M", "F", 3, 1, "Z"); }, true,
         first("<ApplicationData info=\"Z\"><Child name=\"n\"/><Text/><Nested><x/></Nested></ApplicationData>")},
        {"attribute", [](auto& h) { return SetApplicationDataAttribute(h, "M", "F", 3, 1, "info", "Z"); }, true,
         first("<ApplicationData info=\"Z\"><Child name=\"n\"/><Text/><Nested><x/></Nested></ApplicationData>")},
        {"missing attribute", [](auto& h) { return SetApplicationDataAttribute(h, "M", "F", 3, 1, "new", "Z"); }, true,
         ""},
        {"child attribute",
         [](auto& h) { return SetApplicationDataChildAttribute(h, "M", "F", 3, 1, "Child", "name", "Z"); }, true,
         first("<ApplicationData info=\"A\"><Child name=\"Z\"/><Text/><Nested><x/></Nested></ApplicationData>")},
        {"missing child attribute",
         [](auto& h) { return SetApplicationDataChildAttribute(h, "M", "F", 3, 1, "None", "name", "Z"); }, true, ""},
        {"child text", [](auto& h) { return SetApplicationDataChildText(h, "M", "F", 3, 1, "Text", "Z"); }, true,
         first("<ApplicationData info=\"A\"><Child name=\"n\"/><Text>Z</Text><Nested><x/></Nested>"
               "</ApplicationData>")},
        {"nested element", [](auto& h) { return SetApplicationDataChildText(h, "M", "F", 3, 1, "Nested", "Z"); }, true,
         ""},
        {"missing child", [](auto& h) { return SetApplicationDataChildText(h, "M", "F", 3, 1, "None", "Z"); }, false,
         ""},
        {"no match", [](auto& h) { return SetApplicationDataInfo(h, "M", "F", 5, 1, "Z"); }, false, ""},
        {"empty main", [](auto& h) { return SetApplicationDataInfo(h, "", "F", 3, 1, "Z"); }, false, ""},
        {"empty func", [](auto& h) { return SetApplicationDataInfo(h, "M", "", 3, 1, "Z"); }, false, ""},
        {"empty value", [](auto& h) { return SetApplicationDataInfo(h, "M", "F", 3, 1, ""); }, false, ""},
        {"empty name", [](auto& h) { return SetApplicationDataAttribute(h, "M", "F", 3, 1, "", "Z"); }, false, ""},
        {"empty element", [](auto& h) { return SetApplicationDataChildText(h, "M", "F", 3, 1, "", "Z"); }, false, ""},
        {"empty child attribute",
         [](auto& h) { return SetApplicationDataChildAttribute(h, "M", "F", 3, 1, "Child", "", "Z"); }, false, ""},
    };
    const std::string original = Print(Holder(kTwoMatches));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case keeps one case's change out of the next.
        CVXmlDocumentHolder holder = Holder(kTwoMatches);
        EXPECT_EQ(c.set(holder), c.result);
        // Comparing the whole text also proves that the second match, info B, stays as it was.
        EXPECT_EQ(Print(holder), c.changed.empty() ? original : c.changed);
    }

    // Without "ApplicationData" only the child text reports the miss.
    CVXmlDocumentHolder bare = Holder("<NKEZXML version=\"1\"><KEZApplication main=\"M\" func=\"F\" version=\"1\"/>"
                                      "</NKEZXML>");
    // True although there is no element to hold the value; only a missing application makes this
    // setter fail, as the empty document below shows.
    EXPECT_TRUE(SetApplicationDataInfo(bare, "M", "F", 1, 1, "Z"));
    EXPECT_FALSE(SetApplicationDataChildText(bare, "M", "F", 1, 1, "Text", "Z"));
    CVXmlDocumentHolder empty = Holder("");
    EXPECT_FALSE(SetApplicationDataInfo(empty, "M", "F", 1, 1, "Z"));
}
