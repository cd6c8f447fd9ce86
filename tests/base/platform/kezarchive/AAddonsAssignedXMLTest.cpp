/*
 * Checks that the add-ons assigned to an object survive a trip through XML, and that Read and
 * Write refuse what they can't hold. MakeTemplate builds a template of three entries and MakeAddon
 * fills an add-on from it by entry index, so the two share the order in which the entries are
 * added. The tests send such add-ons through Write and Read, or hand Read texts spelled out by
 * hand. The targets of those hand-made texts start with one add-on in them, so that a set left
 * alone can be told from one that was emptied.
 */
#include "base/platform/kezarchive/AAddonsAssignedXML.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

using namespace NVQZAddons;

namespace {

// The damaged texts further down repeat the template and entry ids as literals in braces.
const CUUID kObject("0B1EC700-0000-4000-8000000000000001");
const CUUID kTemplateId("7E000000-0000-4000-8000000000000001");
const CUUID kEntryId("E0000000-0000-4000-8000000000000001");

// The order of the AddSubEntry calls fixes the indexes MakeAddon uses: Stars is 0, Note is 1 and
// Clip is 2.
CVQZTemplate MakeTemplate()
{
    CVQZTemplate made(kTemplateId, "Rating", 1, eStagePublished, eTemplateTypeUserDefined, CTimeVQZA(), 0, "", CUUID(),
                      false, true, CVQZTemplateData());
    CVQZTemplateEntry stars(CVQZTemplateEntryBase("Stars", eDataTypeString, false, "", ""));
    stars.SetID(kEntryId);
    made.AddSubEntry(stars);
    made.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Note", eDataTypeString, false, "", "")));
    CVQZTemplateEntry clip(CVQZTemplateEntryBase("Clip", eDataTypeXML, false, "", ""));
    clip.SetXMLFileSubEntries();
    made.AddSubEntry(clip);
    return made;
}

// Index 1, Note, stays unset and serves as the empty value in the check of names. The clip's value
// is itself XML and its title holds an ampersand, so both carry characters with a meaning in XML.
CVQZAddon MakeAddon(const CVQZTemplate& owner, const std::string& stars)
{
    CVQZAddonData data(owner.GetTemplateData());
    data.SetSubEntryValue(0, stars);
    data.GetSubEntry(0)->SetIsFreeTextSearch(true);
    CVQZAddonEntry* clip = data.GetSubEntry(2);
    clip->SetValue("<clip a=\"1\"/>");
    clip->SetSubEntryValueByID(CVQZAddonTokens::GetFileTitleID(), "clip & more");
    clip->SetSubEntryValueByID(CVQZAddonTokens::GetFileExtensionID(), "xml");
    return CVQZAddon(kObject, owner.GetValues(), data);
}

} // namespace

TEST(AAddonsAssignedXMLTest, ValuesComeBackExactlyAndNamesAreReadable)
{
    const CVQZTemplate owner = MakeTemplate();
    // Each value is one that XML handling can easily change: blanks alone may be trimmed, a parser
    // turns \r\n into \n, markup needs escaping, and \x01 is not a legal character in XML 1.0 at
    // all.
    for (const std::string value : {"4", "  ", "two\r\nlines\n", "<&>\"'", "\t\x01 control", "ÿ Ÿ"}) {
        const std::set<CVQZAddon> addons = {MakeAddon(owner, value)};
        std::string xml;
        ASSERT_TRUE(CAAddonsAssignedXML::Write(addons, {owner}, xml)) << value;
        std::set<CVQZAddon> read;
        std::string error;
        ASSERT_TRUE(CAAddonsAssignedXML::Read(xml, kObject, read, error)) << value << ": " << error;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read.begin()->GetTemplateID(), kTemplateId);
        EXPECT_EQ(read.begin()->GetTemplateValues().GetName(), "Rating");
        EXPECT_EQ(read.begin()->GetAddonData(), addons.begin()->GetAddonData()) << value;
    }

    // What a reader that knows only the names finds: the template's and the entries' names, a
    // value under "v", no "v" for an empty value.
    std::string xml;
    ASSERT_TRUE(CAAddonsAssignedXML::Write({MakeAddon(owner, "4")}, {owner}, xml));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str()));
    // The text has no common root element: each add-on is an "a" at the top level, which pugixml
    // accepts.
    const pugi::xml_node addOn = document.child("a");
    EXPECT_STREQ(addOn.attribute("n").value(), "Rating");
    std::vector<std::string> names;
    for (const pugi::xml_node entry : addOn.child("en").children())
        names.push_back(entry.attribute("n").value());
    EXPECT_EQ(names, (std::vector<std::string>{"Stars", "Note", "Clip"}));
    EXPECT_STREQ(addOn.child("en").first_child().child("v").first_child().value(), "4");
    // The second entry is Note. A lookup that finds nothing gives a null node in pugixml, which
    // converts to false.
    EXPECT_FALSE(addOn.child("en").first_child().next_sibling().child("v"));
}

TEST(AAddonsAssignedXMLTest, AnEmptyTextOrOneOfAnOlderWriterHoldsNoAddons)
{
    for (const std::string xml : {"", "<addons><a id=\"1\"/></addons>", "<addons/>"}) {
        // Starts with one add-on, so an empty set afterwards proves that a successful Read
        // replaces the old content.
        std::set<CVQZAddon> read = {CVQZAddon(kObject, kTemplateId)};
        std::string error;
        EXPECT_TRUE(CAAddonsAssignedXML::Read(xml, kObject, read, error)) << xml << ": " << error;
        EXPECT_TRUE(read.empty()) << xml;
    }
}

TEST(AAddonsAssignedXMLTest, DamagedAddonsAreRefusedAndLeaveTheTargetAlone)
{
    // Valid pieces shared by the cases, so that a case built from them fails for the defect in its
    // label and not for a bad id.
    const std::string t = "t=\"{7E000000-0000-4000-8000000000000001}\"";
    const std::string id = "id=\"{E0000000-0000-4000-8000000000000001}\"";
    struct Case
    {
        const char* label;
        std::string xml;
    };
    // The last case has a name of 4 * 1024 * 1024 = 4194304 characters, so the text as a whole is
    // over 4 MiB although it is well-formed.
    const std::vector<Case> cases = {
        {"not well-formed", "<a n=\"R\" " + t + "><en>"},
        {"no template id", "<a n=\"R\"><en/></a>"},
        {"template id not braced", "<a n=\"R\" t=\"7E000000-0000-4000-8000000000000001\"/>"},
        {"null template id", "<a n=\"R\" t=\"{00000000-0000-0000-0000000000000000}\"/>"},
        {"entry without id", "<a n=\"R\" " + t + "><en><e n=\"S\"><v>1</v></e></en></a>"},
        {"entry id repeats", "<a n=\"R\" " + t + "><en><e " + id + "/><e " + id + "/></en></a>"},
        {"flag not 0 or 1", "<a n=\"R\" " + t + "><en><e " + id + " f=\"2\"/></en></a>"},
        {"sub-entry without id", "<a n=\"R\" " + t + "><en><e " + id + "><s/></e></en></a>"},
        {"template twice", "<a n=\"R\" " + t + "/><a n=\"R\" " + t + "/>"},
        {"document type", "<!DOCTYPE a [<!ENTITY x \"y\">]><a n=\"R\" " + t + "/>"},
        {"too large", "<a n=\"" + std::string(4 * 1024 * 1024, 'x') + "\" " + t + "/>"},
    };
    for (const Case& c : cases) {
        std::set<CVQZAddon> read = {CVQZAddon(kObject, kTemplateId)};
        std::string error;
        EXPECT_FALSE(CAAddonsAssignedXML::Read(c.xml, kObject, read, error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        // The add-on put in beforehand must still be there: a refused text does not touch the
        // target.
        EXPECT_EQ(read.size(), 1u) << c.label;
    }
}

TEST(AAddonsAssignedXMLTest, AnAddonOfANullTemplateOrWithANulIsNotWritten)
{
    const CVQZTemplate owner = MakeTemplate();
    // Filled beforehand to show that a failed Write empties the output and leaves no stale text in
    // it.
    std::string xml = "old";
    EXPECT_FALSE(CAAddonsAssignedXML::Write({CVQZAddon(kObject, CUUID())}, {}, xml));
    EXPECT_TRUE(xml.empty());
    // The explicit length 3 keeps the NUL inside the string; built from the literal alone it would
    // end after "a".
    EXPECT_FALSE(CAAddonsAssignedXML::Write({MakeAddon(owner, std::string("a\0b", 3))}, {owner}, xml));
}
