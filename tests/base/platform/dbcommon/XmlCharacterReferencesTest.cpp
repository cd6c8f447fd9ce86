/*
 * Checks that numeric character references to NUL, surrogates or values above U+10FFFF are found
 * and refused before they reach the add-on data. FindRefusedCharacterReference searches raw XML
 * text and returns an offset, or npos if there is none, while HoldsRefusedCharacterReference walks
 * a document that was parsed with its references left undecoded. The last test goes through the
 * add-on readers, which have to answer such input with eErrorInvalidXML. The tests share the two
 * lists kRefused and kAccepted.
 */
#include "base/platform/dbcommon/XmlCharacterReferences.h"

#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/dbcommon/VQZAddonsXML.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace NVQZAddons;

namespace {

constexpr std::size_t npos = std::string::npos;

// References the parser decodes into a NUL, a surrogate half or no code point at all.
const std::vector<std::string> kRefused = {"&#0;",
                                           "&#00000;",
                                           "&#x0;",
                                           "&#xD800;",
                                           "&#xdfff;",
                                           "&#55296;",
                                           "&#x110000;",
                                           "&#1114112;",
                                           "&#4294967297;",
                                           "&#xFFFFFFFFF;",
                                           "&#99999999999999999999999;"};
// Characters a text can hold raw, and what the parser leaves as plain text.
const std::vector<std::string> kAccepted = {"&#1;",       "&#9;",  "&#x41;", "&#xD7FF;", "&#xE000;", "&#x10FFFF;",
                                            "&#1114111;", "&#X0;", "&#x;",   "&#;",      "&#0 ",     "&amp;#0;"};

TEST(XmlCharacterReferencesTest, FindsReferencesToCharactersNoTextCanHold)
{
    // The decimal entries 55296 and 1114112 are 0xD800 and 0x110000. 4294967297 is 2^32 + 1 and
    // would wrap to a harmless 1 in 32 bits, so the conversion has to notice overflow.
    for (const std::string& reference : kRefused) {
        SCOPED_TRACE(reference);
        // The result is the offset of the '&': "<a>x" is 4 characters long, and the opening of the
        // attribute value in the next check is 6.
        EXPECT_EQ(kez::xml::FindRefusedCharacterReference("<a>x" + reference + "</a>"), 4u);
        EXPECT_EQ(kez::xml::FindRefusedCharacterReference("<a b=\"" + reference + "\"/>"), 6u);
        // The valid &#65; has to be passed over, and the search goes on after the root element has
        // closed: 3 + 5 + 4 = 12.
        EXPECT_EQ(kez::xml::FindRefusedCharacterReference("<a>&#65;</a>" + reference), 12u);
    }
    // Near misses belong here too: &#X0; has a capital X, "&#0 " lacks the semicolon, and &amp;#0;
    // is an escaped ampersand followed by plain text.
    for (const std::string& reference : kAccepted) {
        SCOPED_TRACE(reference);
        EXPECT_EQ(kez::xml::FindRefusedCharacterReference("<a>x" + reference + "</a>"), npos);
    }
    // Comments, CDATA sections and processing instructions hold no references.
    for (const char* text :
         {"<a><!-- &#0; --></a>", "<a><![CDATA[&#0;]]></a>", "<?pi &#0;?><a/>", "<a><!-- &#0;", "<a>&#"}) {
        SCOPED_TRACE(text);
        // The last two inputs break off inside a comment and inside a reference, so the search
        // must also stop at the end of the text.
        EXPECT_EQ(kez::xml::FindRefusedCharacterReference(text), npos);
    }
    // Skipping has to end exactly where the section ends: 3 characters for the tag, 10 for the
    // comment and 13 for the CDATA section put the reference at 26.
    EXPECT_EQ(kez::xml::FindRefusedCharacterReference("<a><!-- c --><![CDATA[x]]>&#0;</a>"), 26u);
}

TEST(XmlCharacterReferencesTest, FindsThemInADocumentParsedWithoutDecoding)
{
    const auto holds = [](const std::string& text) {
        pugi::xml_document document;
        // Without parse_escapes, pugixml keeps references in the tree as written. Decoded, &#0;
        // would be a NUL that ends the C string, and nothing would be left to find.
        EXPECT_TRUE(document.load_string(text.c_str(), pugi::parse_default & ~pugi::parse_escapes));
        return kez::xml::HoldsRefusedCharacterReference(document);
    };
    for (const std::string& reference : kRefused) {
        SCOPED_TRACE(reference);
        EXPECT_TRUE(holds("<a><b><c>x" + reference + "</c></b></a>"));
        // The reference sits in an attribute below the second child, so the walk must cover
        // siblings, deeper levels and attributes as well as text.
        EXPECT_TRUE(holds("<a><b/><b><c d=\"" + reference + "\"/></b></a>"));
    }
    for (const std::string& reference : kAccepted) {
        SCOPED_TRACE(reference);
        EXPECT_FALSE(holds("<a><b><c d=\"" + reference + "\">" + reference + "</c></b><e/></a>"));
    }
    // The default parse flags keep CDATA as a node, so the walk meets the characters &#0; there
    // and must treat them as literal text.
    EXPECT_FALSE(holds("<a><![CDATA[&#0;]]><!--&#0;--></a>"));
}

TEST(XmlCharacterReferencesTest, AddonReadersRefuseThem)
{
    const auto readTemplate = [](const std::string& reference) {
        CVQZTemplate target;
        return CVQZAddonXML::GetTemplate(target, "<kez-addon-template version=\"1\" name=\"a" + reference + "b\"/>",
                                         true, false, nullptr);
    };
    const auto readAddons = [](const std::string& reference) {
        std::set<CVQZAddon> target;
        return CVQZAddonsXML::GetAddons(target, "<kez-addons version=\"1\" note=\"a" + reference + "b\"/>");
    };
    for (const std::string& reference : kRefused) {
        SCOPED_TRACE(reference);
        EXPECT_EQ(readTemplate(reference), eErrorInvalidXML);
        EXPECT_EQ(readAddons(reference), eErrorInvalidXML);
    }
    for (const char* reference : {"&#1;", "&#x10FFFF;"}) {
        SCOPED_TRACE(reference);
        EXPECT_EQ(readTemplate(reference), eErrorSuccess);
        EXPECT_EQ(readAddons(reference), eErrorSuccess);
    }
    // The name is no longer cut short at the NUL.
    CVQZTemplate target;
    ASSERT_EQ(
        CVQZAddonXML::GetTemplate(target, "<kez-addon-template version=\"1\" name=\"a&#1;b\"/>", true, false, nullptr),
        eErrorSuccess);
    // The literal is split because "\x01b" would be read as the single hex escape 0x1B.
    EXPECT_EQ(target.GetValues().GetName(), std::string("a\x01"
                                                        "b"));
}

} // namespace
