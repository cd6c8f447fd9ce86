/*
 * Checks how add-on values are laid out from a template's entries, how they are set and looked up,
 * and how add-ons are told apart in a set. A shared helper builds template data with a text entry
 * and an XML entry, from which the add-on data takes its shape. The later tests turn stored
 * defaults into values, first with a given user and time, then through GetDefault without a
 * connection and with a logged-in one.
 */
#include "base/platform/dbcommon/VQZAddon.h"
#include "FilePoolFixture.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/platform/dbcommon/VQZTemplateData.h"
#include "base/platform/kezdbi/VQZAddonDefault.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace NVQZAddons;

namespace {

const CUUID objectA("A0000000-0000-4000-8000000000000001");
const CUUID objectB("B0000000-0000-4000-8000000000000002");
const CUUID templateA("C0000000-0000-4000-8000000000000003");
const CUUID templateB("D0000000-0000-4000-8000000000000004");
const CUUID entryText("E0000000-0000-4000-8000000000000005");
const CUUID entryXml("F0000000-0000-4000-8000000000000006");

// The tests rely on this order: text at position 0, XML at position 1. The checks are EXPECT
// because gtest's ASSERT macros return without a value and cannot be used in a function that
// returns one.
CVQZTemplateData DataWithTextAndXml()
{
    CVQZTemplateData data;
    CVQZTemplateEntry text(CVQZTemplateEntryBase("Text", entryText, eDataTypeString));
    text.AddSubEntry(CVQZTemplateEntryBase("proposal", eDataTypeString, false, "", ""));
    CVQZTemplateEntry xml(CVQZTemplateEntryBase("Layout", entryXml, eDataTypeXML));
    xml.SetXMLFileSubEntries();
    EXPECT_TRUE(data.AddSubEntry(text));
    EXPECT_TRUE(data.AddSubEntry(xml));
    return data;
}

TEST(VQZAddonTest, DataHasOneEmptyValuePerEntryAndTheFileSubEntriesOfXmlEntries)
{
    CVQZAddonData data(DataWithTextAndXml());
    ASSERT_EQ(data.SizeOfSubEntries(), 2u);
    EXPECT_EQ(data.GetSubEntry(0)->GetID(), entryText);
    EXPECT_EQ(data.GetSubEntry(0)->SizeOfSubEntries(), 0u) << "proposals are no values";
    const CVQZAddonEntry* xml = data.GetSubEntry(1);
    EXPECT_EQ(xml->GetID(), entryXml);
    ASSERT_EQ(xml->SizeOfSubEntries(), 2u);
    EXPECT_EQ(xml->GetSubEntry(0)->GetID(), CVQZAddonTokens::GetFileTitleID());
    EXPECT_EQ(xml->GetSubEntry(1)->GetID(), CVQZAddonTokens::GetFileExtensionID());
    // Two entries occupy positions 0 and 1, so 2 is the first position past the end and yields
    // null.
    EXPECT_EQ(data.GetSubEntry(2), nullptr);
    for (const CVQZAddonEntry& entry : data.GetSubEntries())
        EXPECT_TRUE(entry.GetValue().empty());
}

TEST(VQZAddonTest, SubEntryValuesAreSetByPositionOrIdentifier)
{
    CVQZAddonData data(DataWithTextAndXml());
    EXPECT_TRUE(data.SetSubEntryValue(0, "hello"));
    EXPECT_FALSE(data.SetSubEntryValue(2, "beyond"));
    // This points into data, so values set through it belong to the add-on data itself.
    CVQZAddonEntry* xml = data.GetSubEntry(1);
    EXPECT_TRUE(xml->SetSubEntryValueByID(CVQZAddonTokens::GetFileTitleID(), "layout"));
    EXPECT_TRUE(xml->SetSubEntryValueByID(CVQZAddonTokens::GetFileExtensionID(), "vdx"));
    // Neither the null id nor an id that belongs to another entry matches a sub-entry here; both
    // are refused, and the values set before stay.
    EXPECT_FALSE(xml->SetSubEntryValueByID(CUUID(), "null"));
    EXPECT_FALSE(xml->SetSubEntryValueByID(entryText, "absent"));
    EXPECT_EQ(data.GetSubEntry(0)->GetValue(), "hello");
    EXPECT_EQ(xml->GetSubEntryByID(CVQZAddonTokens::GetFileTitleID())->GetValue(), "layout");
    EXPECT_EQ(xml->GetSubEntryByID(CVQZAddonTokens::GetFileExtensionID())->GetValue(), "vdx");
    EXPECT_EQ(xml->GetSubEntryByID(CUUID()), nullptr);
}

TEST(VQZAddonTest, ASetHoldsOneAddonPerObjectAndTemplateAndFindsItByProbe)
{
    CVQZAddonData data(DataWithTextAndXml());
    data.SetSubEntryValue(0, "first");
    std::set<CVQZAddon> addons;
    EXPECT_TRUE(addons.insert(CVQZAddon(objectA, CVQZTemplateValues(templateA), data)).second);
    EXPECT_TRUE(addons.insert(CVQZAddon(objectA, CVQZTemplateValues(templateB), data)).second);
    EXPECT_TRUE(addons.insert(CVQZAddon(objectB, CVQZTemplateValues(templateA), data)).second);
    // The values differ now, but object and template are the same as in the first insert, so the
    // set refuses the add-on and keeps the stored one with "first". Values take no part in the
    // ordering, which is why a probe made of just the two ids finds it.
    data.SetSubEntryValue(0, "second");
    EXPECT_FALSE(addons.insert(CVQZAddon(objectA, CVQZTemplateValues(templateA), data)).second);
    const auto found = addons.find(CVQZAddon(objectA, templateA));
    ASSERT_NE(found, addons.end());
    EXPECT_EQ(found->GetAddonData().GetSubEntry(0)->GetValue(), "first");
    EXPECT_EQ(addons.find(CVQZAddon(objectB, templateB)), addons.end());
}

TEST(VQZAddonTest, DefaultsAreInterpretedByTheirToken)
{
    constexpr std::int64_t leapDay = 1582981500; // 2020-02-29 13:05:00 UTC
    struct Case
    {
        const char* name;
        std::string stored;
        std::string expected;
        // Cases that give no time of their own use this one, so expected texts don't depend on the
        // clock.
        std::int64_t now = leapDay;
    };
    // A token counts only when it is the whole stored text; one trailing blank makes it a plain
    // value that comes back unchanged. 253402300800 is 10000-01-01T00:00:00Z, whose year needs
    // five digits, and the result is empty.
    const Case cases[] = {
        {"none", "", ""},
        {"a plain value", "42", "42"},
        {"the current user", CVQZAddonTokens::GetTokenCurrentUser(), "Jürgen"},
        {"the current time in UTC", CVQZAddonTokens::GetTokenDateTime(), "2020-02-29T13:05:00Z"},
        {"the epoch", CVQZAddonTokens::GetTokenDateTime(), "1970-01-01T00:00:00Z", 0},
        {"a year the pattern cannot hold", CVQZAddonTokens::GetTokenDateTime(), "", 253402300800LL},
        {"a token with more text is a value", CVQZAddonTokens::GetTokenCurrentUser() + " ",
         CVQZAddonTokens::GetTokenCurrentUser() + " "},
    };
    for (const Case& c : cases) {
        CVQZTemplateEntryBase entry("Entry", eDataTypeString, false, "", c.stored);
        EXPECT_EQ(InterpretDefault(entry, "Jürgen", c.now), c.expected) << c.name;
    }
}

TEST(VQZAddonTest, WithoutAConnectionTheCurrentUserIsEmpty)
{
    CVQZTemplateEntryBase user("Entry", eDataTypeString, false, "", CVQZAddonTokens::GetTokenCurrentUser());
    EXPECT_EQ(GetDefault(user, nullptr, CUUID()), "");
    CVQZTemplateEntryBase time("Entry", eDataTypeDate, false, "", CVQZAddonTokens::GetTokenDateTime());
    // GetDefault is given no time here, so only the length is checked: a text like
    // 2020-02-29T13:05:00Z has 20 characters. The time token needs no connection, unlike the user
    // token above.
    EXPECT_EQ(GetDefault(time, nullptr, CUUID()).size(), 20u);
}

class VQZAddonDefaultSessionTest : public kez::test::FilePoolFixture
{
};

TEST_F(VQZAddonDefaultSessionTest, TheCurrentUserIsTheOneLoggedInOnTheConnection)
{
    CVQZTemplateEntryBase user("Entry", eDataTypeString, false, "", CVQZAddonTokens::GetTokenCurrentUser());
    // The same token gave empty text for a null connection; here the name comes from the fixture's
    // session.
    EXPECT_EQ(GetDefault(user, &m_db, CUUID()), "Administrator");
}

} // namespace
