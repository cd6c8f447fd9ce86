/*
 * Checks the template model of the add-ons and its XML form without a server. A template holds
 * entries, and an entry holds sub-entries, the proposals; both levels share the same list
 * operations and the same rules for unique names and ids. FullTemplate builds one rich sample that
 * the XML tests write, read back and compare, while Document wraps hand-written fragments for
 * input the writer would not produce. Many tests are tables of cases run by one loop, with the
 * case name or text in the failure message.
 */
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"
#include "base/platform/kezdbi/VQZAddons.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace NVQZAddons;

namespace {
// Ids are written as three dashed groups and a last one of 16 digits. In XML they also need
// braces, as the malformed cases show.
const CUUID templateId("6A1B2C3D-4E5F-4A6B-8C7D8E9FA0B1C2D3");
const CUUID groupId("11111111-2222-4333-8444555566667777");
// The four ids differ in their first digit, so they sort as A, B, C, D. The set test relies on
// that order, and on the first letter for the template names it makes.
const CUUID idA("A0000000-0000-4000-8000000000000001");
const CUUID idB("B0000000-0000-4000-8000000000000002");
const CUUID idC("C0000000-0000-4000-8000000000000003");
const CUUID idD("D0000000-0000-4000-8000000000000004");
constexpr std::int64_t leapDay = 1582981500; // 2020-02-29 13:05:00 UTC

// With the default null id, the entry that takes the proposal has to give it one. Pass an id where
// a test needs to find the proposal again or provoke a clash.
CVQZTemplateEntryBase Proposal(const std::string& name, const CUUID& id = CUUID())
{
    CVQZTemplateEntryBase proposal(name, eDataTypeString, false, "", "");
    proposal.SetID(id);
    return proposal;
}

CVQZTemplateEntry Entry(const std::string& name, EVDataType type, const CUUID& id = CUUID())
{
    CVQZTemplateEntry entry(CVQZTemplateEntryBase(name, id, type));
    return entry;
}

// Lists the names in stored order, so a single comparison shows additions, removals and moves
// alike.
std::vector<std::string> EntryNames(const CVQZTemplateEntry& entry)
{
    std::vector<std::string> names;
    for (const CVQZTemplateEntryBase& sub : entry.GetSubEntries())
        names.push_back(sub.GetName());
    return names;
}

// A template with an entry of every data type, proposals, file sub-entries, tokens as defaults and
// texts that need escaping.
CVQZTemplate FullTemplate()
{
    // The values are picked to be hard on the XML: markup characters, both kinds of quotes,
    // non-ASCII letters, a negative sort number, and a comment with line breaks, a tab, a control
    // character and blanks at its end. XML parsers turn raw line breaks and tabs in attributes
    // into blanks, so these survive only if they are escaped. The blank after \x01 must stay: it
    // ends the hex escape, which would otherwise swallow the "e" of "end".
    CVQZTemplate full(templateId, "Rights & <Licences> \"2020\" 'ü€'", -7, eStagePublished, eTemplateTypeKez,
                      CTimeVQZA(leapDay), 12, "line one\nline two\ttab\rcr \x01 end  ", groupId, true, false,
                      CVQZTemplateData());

    // Tests look this entry up by its name "Owner" together with idA, so both must stay as they
    // are.
    CVQZTemplateEntry owner = Entry("Owner", eDataTypeString, idA);
    owner.SetIsMandatory(true);
    owner.SetDefault(CVQZAddonTokens::GetTokenCurrentUser());
    owner.SetEntrySource(eEntrySourceAllUsers);
    owner.SetComment("who owns it");
    EXPECT_TRUE(owner.AddSubEntry(Proposal("alice")));
    // The blanks around the name are part of it and must come back from the XML untrimmed.
    EXPECT_TRUE(owner.AddSubEntry(Proposal(" spaced ")));

    CVQZTemplateEntry link = Entry("Link", eDataTypeUUID, idB);
    link.SetIsNullable(true);

    CVQZTemplateEntry date = Entry("Released", eDataTypeDate, idC);
    date.SetDefault(CVQZAddonTokens::GetTokenDateTime());

    CVQZTemplateEntry count = Entry("Count", eDataTypeNumber, idD);
    count.SetEntryRestricted(true);
    count.SetEntryType(eDataEntryTypeList);
    count.SetDefault("42");
    // These proposals carry no id, so the ids they get on being added have to survive the round
    // trip as well.
    EXPECT_TRUE(count.AddSubEntry(CVQZTemplateEntryBase("42", eDataTypeNumber, false, "", "")));
    EXPECT_TRUE(count.AddSubEntry(CVQZTemplateEntryBase("-1", eDataTypeNumber, true, "minus", "x")));

    // No id is given here or for the next two entries; adding them to the template must supply
    // one.
    CVQZTemplateEntry layout = Entry("Layout", eDataTypeXML);
    layout.SetXMLFileSubEntries();

    CVQZTemplateEntry unknown = Entry("Old", eDataTypeUnknown);
    unknown.SetEntryType(eDataEntryTypeInvalid);
    // The type is cast from a bare number, and the round trip has to bring back that same number
    // along with the default text.
    CVQZTemplateEntry newer = Entry("Newer", static_cast<EVDataType>(16));
    newer.SetDefault("2020-02-29T13:05:00Z");

    // The order fixes the indices other tests use: Owner is 0, Link 1, Released 2, and seven
    // entries in all. The entries are copied into the list, so changing one after this point would
    // not reach the template.
    for (const CVQZTemplateEntry& entry : {owner, link, date, count, layout, unknown, newer})
        EXPECT_TRUE(full.AddSubEntry(entry)) << entry.GetName();
    return full;
}

// Both arguments go into the text as they are, with no escaping, so callers must write valid XML
// themselves, or broken XML on purpose. The result has no line breaks.
std::string Document(const std::string& rootAttributes, const std::string& body = "")
{
    return "<?xml version=\"1.0\"?><kez-addon-template " + rootAttributes + ">" + body + "</kez-addon-template>";
}

TEST(AddonTemplateTest, ErrorCodeTexts)
{
    const struct
    {
        // A plain int, cast at the call, so that numbers without a named code can be tried too.
        int code;
        std::string text;
    } cases[] = {
        {1, ""},
        {0, "General: Unknown"},
        {4, "Server: DBError"},
        {7, "Server: ServerSessionInvalid"},
        {17, "Specific: CantDeleteTemplateHasAssignedSystemObjects"},
        {24, "Specific: SearchAttributesAllreadyFilled"},
        {38, "Internal: RQLRowDeleted"},
        {32000, "Internal: XXX"},
        {3, "Not handled yet"},
        {27, "Not handled yet"},
        {39, "Not handled yet"},
        {32001, "Not handled yet"},
    };
    // The fallback text is checked inside gaps between known codes and right behind them: 38 has
    // its own text and 39 does not, and the same goes for 32000 and 32001.
    for (const auto& c : cases)
        EXPECT_EQ(GetErrorCodeText(static_cast<EVErrorCode>(c.code)), c.text) << c.code;
}

// A default counts as a token only when the whole text equals it. A token with one blank behind it
// is an ordinary value, and so is the token for all users, which has no meaning as a default.
TEST(AddonTemplateTest, DefaultKindFollowsTheTokensExactly)
{
    const struct
    {
        std::string text;
        EVDefault kind;
    } cases[] = {
        {"", eDefaultNone},
        {"value", eDefaultValue},
        {CVQZAddonTokens::GetTokenCurrentUser(), eDefaultCurrentUser},
        {CVQZAddonTokens::GetTokenDateTime(), eDefaultCurrentDateTime},
        {CVQZAddonTokens::GetTokenCurrentUser() + " ", eDefaultValue},
        {CVQZAddonTokens::GetTokenAllUsers(), eDefaultValue},
    };
    for (const auto& c : cases) {
        CVQZTemplateEntryBase entry;
        entry.SetDefault(c.text);
        EXPECT_EQ(entry.GetDefaultKind(), c.kind) << c.text;
        // Whatever kind is found, the text itself must be kept unchanged, tokens included.
        EXPECT_EQ(entry.GetDefaultUninterpreted(), c.text);
    }
}

TEST(AddonTemplateTest, XmlEntriesCarryTheFileSubEntries)
{
    EXPECT_NE(CVQZAddonTokens::GetFileTitleID(), CVQZAddonTokens::GetFileExtensionID());
    EXPECT_FALSE(CVQZAddonTokens::GetFileTitleID().IsNull());
    EXPECT_NE(CVQZAddonTokens::GetTokenCurrentUser(), CVQZAddonTokens::GetTokenDateTime());

    CVQZTemplateEntry entry = Entry("Layout", eDataTypeXML);
    // A proposal from before, to show that setting the file sub-entries replaces the list and does
    // not append: afterwards there are two sub-entries, not three.
    EXPECT_TRUE(entry.AddSubEntry(Proposal("stale")));
    EXPECT_FALSE(entry.HasXMLFileSubEntries());
    entry.SetXMLFileSubEntries();
    // ASSERT, because the lines below dereference sub-entries 0 and 1 and would crash on a shorter
    // list.
    ASSERT_EQ(entry.SizeOfSubEntries(), 2u);
    EXPECT_TRUE(entry.HasXMLFileSubEntries());
    EXPECT_EQ(EntryNames(entry), (std::vector<std::string>{"File Title:", "File Extension:"}));
    EXPECT_EQ(entry.GetSubEntry(0)->GetID(), CVQZAddonTokens::GetFileTitleID());
    EXPECT_EQ(entry.GetSubEntry(1)->GetID(), CVQZAddonTokens::GetFileExtensionID());
    EXPECT_EQ(entry.GetSubEntry(1)->GetType(), eDataTypeString);
    // An index one past the end gives a null pointer, so callers can probe without asking for the
    // size first.
    EXPECT_EQ(entry.GetSubEntry(2), nullptr);
}

// Each case starts from proposals A, B, C (ids idA, idB, idC) and runs one operation.
class EntryOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_entry.AddSubEntry(Proposal("A", idA)));
        ASSERT_TRUE(m_entry.AddSubEntry(Proposal("B", idB)));
        ASSERT_TRUE(m_entry.AddSubEntry(Proposal("C", idC)));
    }
    CVQZTemplateEntry m_entry = Entry("Entry", eDataTypeString);
};

TEST_F(EntryOperationsTest, TableOfCases)
{
    using Op = std::function<bool(CVQZTemplateEntry&)>;
    // Captured by reference in the "replace by id" case, so it has to live as long as the table.
    CVQZTemplateEntryBase renamedB = Proposal("B2", idB);
    const struct
    {
        const char* name;
        Op op;
        // What the operation returns. Where it is false, the expected names are A, B, C again: a
        // refused operation must leave the list as it was.
        bool result;
        std::vector<std::string> names;
    } cases[] = {
        {"add", [](auto& e) { return e.AddSubEntry(Proposal("D", idD)); }, true, {"A", "B", "C", "D"}},
        {"add taken name", [](auto& e) { return e.AddSubEntry(Proposal("B", idD)); }, false, {"A", "B", "C"}},
        {"add taken id", [](auto& e) { return e.AddSubEntry(Proposal("D", idB)); }, false, {"A", "B", "C"}},
        {"names are case-sensitive", [](auto& e) { return e.AddSubEntry(Proposal("b")); }, true, {"A", "B", "C", "b"}},
        {"insert front", [](auto& e) { return e.InsertSubEntry(0, Proposal("D")); }, true, {"D", "A", "B", "C"}},
        {"insert middle", [](auto& e) { return e.InsertSubEntry(2, Proposal("D")); }, true, {"A", "B", "D", "C"}},
        {"insert at end", [](auto& e) { return e.InsertSubEntry(3, Proposal("D")); }, true, {"A", "B", "C", "D"}},
        {"insert beyond end", [](auto& e) { return e.InsertSubEntry(4, Proposal("D")); }, false, {"A", "B", "C"}},
        {"insert taken name", [](auto& e) { return e.InsertSubEntry(0, Proposal("C")); }, false, {"A", "B", "C"}},
        {"replace by id", [&](auto& e) { return e.ReplaceSubEntry(renamedB); }, true, {"A", "B2", "C"}},
        {"replace keeping its name",
         [](auto& e) { return e.ReplaceSubEntry(Proposal("B", idB)); },
         true,
         {"A", "B", "C"}},
        {"replace with a taken name",
         [](auto& e) { return e.ReplaceSubEntry(Proposal("A", idB)); },
         false,
         {"A", "B", "C"}},
        {"replace unknown id", [](auto& e) { return e.ReplaceSubEntry(Proposal("D", idD)); }, false, {"A", "B", "C"}},
        {"replace null id", [](auto& e) { return e.ReplaceSubEntry(Proposal("D")); }, false, {"A", "B", "C"}},
        {"replace by name", [](auto& e) { return e.ReplaceSubEntryByName("C", Proposal("Z")); }, true, {"A", "B", "Z"}},
        {"replace by unknown name",
         [](auto& e) { return e.ReplaceSubEntryByName("Q", Proposal("Z")); },
         false,
         {"A", "B", "C"}},
        {"replace by name with a taken name",
         [](auto& e) { return e.ReplaceSubEntryByName("C", Proposal("A")); },
         false,
         {"A", "B", "C"}},
        {"replace by name with a taken id",
         [](auto& e) { return e.ReplaceSubEntryByName("C", Proposal("Z", idA)); },
         false,
         {"A", "B", "C"}},
        {"remove by id", [](auto& e) { return e.RemoveSubEntryByID(idB); }, true, {"A", "C"}},
        {"remove unknown id", [](auto& e) { return e.RemoveSubEntryByID(idD); }, false, {"A", "B", "C"}},
        {"remove null id", [](auto& e) { return e.RemoveSubEntryByID(CUUID()); }, false, {"A", "B", "C"}},
        {"remove all", [](auto& e) { return e.RemoveAllSubEntries(), true; }, true, {}},
        {"towards front", [](auto& e) { return e.MoveSubEntryTowardsFront(2); }, true, {"A", "C", "B"}},
        {"towards front at front", [](auto& e) { return e.MoveSubEntryTowardsFront(0); }, false, {"A", "B", "C"}},
        {"towards back", [](auto& e) { return e.MoveSubEntryTowardsBack(0); }, true, {"B", "A", "C"}},
        {"towards back at back", [](auto& e) { return e.MoveSubEntryTowardsBack(2); }, false, {"A", "B", "C"}},
        {"to front", [](auto& e) { return e.MoveSubEntryToFront(2); }, true, {"C", "A", "B"}},
        {"to back", [](auto& e) { return e.MoveSubEntryToBack(0); }, true, {"B", "C", "A"}},
        {"to back out of range", [](auto& e) { return e.MoveSubEntryToBack(3); }, false, {"A", "B", "C"}},
        {"to front out of range", [](auto& e) { return e.MoveSubEntryToFront(7); }, false, {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        // Each operation works on its own copy, so cases do not affect each other and can be
        // reordered or removed freely.
        CVQZTemplateEntry entry = m_entry;
        // This has to run before the names are compared, since it is the call that changes the
        // copy. Moving index 2 "towards front" goes one step and gives A, C, B, while "to front"
        // goes all the way and gives C, A, B. Inserting at index 3 of three appends, and index 4
        // is refused.
        EXPECT_EQ(c.op(entry), c.result) << c.name;
        EXPECT_EQ(EntryNames(entry), c.names) << c.name;

        // Identifiers travel with their sub-entries and stay unique and set.
        std::set<CUUID> ids;
        for (const CVQZTemplateEntryBase& sub : entry.GetSubEntries()) {
            EXPECT_FALSE(sub.GetID().IsNull()) << c.name;
            ids.insert(sub.GetID());
        }
        // Equal sizes mean that no id occurs twice, because the set would have dropped the second
        // one. This also covers proposals added with a null id.
        EXPECT_EQ(ids.size(), entry.SizeOfSubEntries()) << c.name;
        std::size_t index = 0;
        // No case renames A, so wherever idA is still present it must lead to that name. After
        // "remove all" the lookup fails and there is nothing to check.
        if (entry.GetSubEntryIndex(idA, index)) {
            EXPECT_EQ(entry.GetSubEntry(index)->GetName(), "A") << c.name;
        }
    }
}

TEST_F(EntryOperationsTest, LookUpsAndRenameKeepTheIdentifier)
{
    std::size_t index = 99;
    EXPECT_TRUE(m_entry.GetSubEntryIndex(idC, index));
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(m_entry.GetSubEntryIndex(idD, index));
    // A null id is not found, which matches the refusal to replace or remove by one.
    EXPECT_FALSE(m_entry.GetSubEntryIndex(CUUID(), index));
    EXPECT_TRUE(m_entry.ExistsSubEntryName("B"));
    EXPECT_FALSE(m_entry.ExistsSubEntryName("b"));
    ASSERT_NE(m_entry.GetSubEntryByID(idB), nullptr);
    EXPECT_EQ(m_entry.GetSubEntryByID(idB)->GetName(), "B");

    // The replacement has a null id and so takes over the id of the entry it replaces; references
    // to B by id stay valid after the rename to "Bee".
    ASSERT_TRUE(m_entry.ReplaceSubEntryByName("B", Proposal("Bee")));
    EXPECT_EQ(m_entry.GetSubEntry(1)->GetID(), idB);

    // Entries compare by their own data and their sub-entries.
    CVQZTemplateEntry copy = m_entry;
    EXPECT_EQ(copy, m_entry);
    // Only the order changes here, and that alone makes two entries unequal.
    ASSERT_TRUE(copy.MoveSubEntryToBack(0));
    EXPECT_NE(copy, m_entry);
    // Set back first, so that the next difference comes from the mandatory flag alone.
    copy = m_entry;
    copy.SetIsMandatory(true);
    EXPECT_NE(copy, m_entry);
}

TEST(AddonTemplateTest, TemplateForwardsTheEntryOperations)
{
    CVQZTemplate full = FullTemplate();
    ASSERT_EQ(full.SizeOfSubEntries(), 7u);
    std::size_t index = 0;
    ASSERT_TRUE(full.GetSubEntryIndex(idC, index));
    EXPECT_EQ(index, 2u);
    // The name is taken, so the entry is refused even though its data type differs from the
    // existing one.
    EXPECT_FALSE(full.AddSubEntry(Entry("Owner", eDataTypeNumber)));
    // The new entry lands at index 2 and pushes Released to 3. Moving it to the front then gives
    // Before released, Owner, Link, Released.
    EXPECT_TRUE(full.InsertSubEntry(index, Entry("Before released", eDataTypeString)));
    EXPECT_EQ(full.GetSubEntry(2)->GetName(), "Before released");
    EXPECT_TRUE(full.MoveSubEntryToFront(2));
    EXPECT_EQ(full.GetSubEntry(0)->GetName(), "Before released");
    const CVQZTemplate before = full;
    // One step back gives Owner, Before released, Link, Released. Index 1 is then the inserted
    // entry, and removing it brings Released back to index 2.
    EXPECT_TRUE(full.MoveSubEntryTowardsBack(0));
    // The entry was inserted without an id, and removing by a null id is refused, so this works
    // only because the insertion gave it one.
    EXPECT_TRUE(full.RemoveSubEntryByID(full.GetSubEntry(1)->GetID()));
    EXPECT_NE(full, before);
    EXPECT_EQ(full.GetSubEntry(0)->GetName(), "Owner");
    EXPECT_EQ(full.GetSubEntry(2)->GetName(), "Released");
    EXPECT_TRUE(full.ExistsSubEntryName("Layout"));
}

TEST(AddonTemplateTest, SetsOrderByIdAndFindFromAProbe)
{
    std::set<CVQZTemplate> templates;
    // Inserted out of order on purpose; the set has to bring them into the order of their ids.
    for (const CUUID& id : {idC, idA, idB})
        templates.insert(CVQZTemplate(id, "T" + id.ToString().substr(0, 1), 1, eStageDraft, eTemplateTypeUserDefined,
                                      CTimeVQZA(), 0, "", CUUID(), false, false, CVQZTemplateData()));
    // The probe has nothing but its id in common with the stored template and is still taken as a
    // duplicate. Ordering must therefore look at the id alone, or finding by such a probe would
    // fail.
    EXPECT_FALSE(templates.insert(CVQZTemplate(idA)).second);
    std::vector<CUUID> order;
    for (const CVQZTemplate& t : templates)
        order.push_back(t.GetID());
    EXPECT_EQ(order, (std::vector<CUUID>{idA, idB, idC}));
    const auto found = templates.find(CVQZTemplate(idB));
    ASSERT_NE(found, templates.end());
    EXPECT_EQ(found->GetName(), "TB");
    EXPECT_EQ(templates.find(CVQZTemplate(idD)), templates.end());

    std::set<CVQZTemplateGroup> groups;
    groups.insert(CVQZTemplateGroup(idB, "News", 2, CUUID()));
    groups.insert(CVQZTemplateGroup(idA, "Sport", 1, idB));
    // The group already in the set stays as it was, so the checks below must still see "Sport"
    // with sort number 1 and not the values of this one.
    EXPECT_FALSE(groups.insert(CVQZTemplateGroup(idA, "Other", 5, CUUID())).second);
    EXPECT_EQ(groups.begin()->GetID(), idA);
    const auto group = groups.find(CVQZTemplateGroup(idA));
    ASSERT_NE(group, groups.end());
    EXPECT_EQ(group->GetName(), "Sport");
    EXPECT_EQ(group->GetSortID(), 1);
    EXPECT_EQ(group->GetParentID(), idB);

    // Equality sees every value, so an edited copy differs from its original.
    CVQZTemplateGroup edited = *group;
    EXPECT_EQ(edited, *group);
    edited.SetName("sport");
    EXPECT_NE(edited, *group);
}

TEST(AddonTemplateTest, XmlRoundTrip)
{
    const CVQZTemplate full = FullTemplate();
    for (const bool readable : {true, false}) {
        std::string xml;
        ASSERT_EQ(GetTemplateXML(full, xml, readable), eErrorSuccess);
        // The sample's comment contains a line break, so finding none in the compact form also
        // shows that it was written escaped.
        EXPECT_EQ(xml.find('\n') != std::string::npos, readable) << xml;
        EXPECT_NE(xml.find("modified-at=\"2020-02-29T13:05:00Z\""), std::string::npos) << xml;

        CVQZTemplate read;
        // With these flags the reader takes everything from the document, the template's own
        // values as well as its entries.
        ASSERT_EQ(CVQZAddonXML::GetTemplate(read, xml, true, false, nullptr), eErrorSuccess) << xml;
        EXPECT_EQ(read, full) << xml;
        EXPECT_EQ(read.GetValues().GetComment(), full.GetValues().GetComment());
        EXPECT_EQ(read.GetName(), full.GetName());

        std::string again;
        ASSERT_EQ(GetTemplateXML(read, again, readable), eErrorSuccess);
        // Writing what was read must give the same text, so loading and saving a template does not
        // alter it.
        EXPECT_EQ(again, xml);
    }
}

TEST(AddonTemplateTest, CachesKeepTheRowValuesAndReadTheRest)
{
    const CVQZTemplate full = FullTemplate();
    std::string xml;
    ASSERT_EQ(GetTemplateXML(full, xml, false), eErrorSuccess);

    // The row's columns win over the document's copy of them.
    CVQZTemplate row(idD, "Row name", 3, eStageDraft, eTemplateTypeSystem, CTimeVQZA(5), 2, "", CUUID(), false, false,
                     CVQZTemplateData());
    // With the first flag false, the id, name, sort number, stage, type, modification data and
    // group already in the object are kept, and the rest is read.
    ASSERT_EQ(CVQZAddonXML::GetTemplate(row, xml, false, false, nullptr), eErrorSuccess);
    EXPECT_EQ(row.GetID(), idD);
    EXPECT_EQ(row.GetName(), "Row name");
    EXPECT_EQ(row.GetSortID(), 3);
    EXPECT_EQ(row.GetStage(), eStageDraft);
    EXPECT_EQ(row.GetType(), eTemplateTypeSystem);
    EXPECT_EQ(row.GetValues().GetModifiedAt(), CTimeVQZA(5));
    EXPECT_EQ(row.GetValues().GetModifiedBy(), 2);
    // The document does name a group. An empty group in the row is a value too and must not be
    // filled from there.
    EXPECT_TRUE(row.GetGroupID().IsNull());
    // The comment and the transfer flag are not among the kept values: the row had an empty
    // comment and false, and both now come from the document.
    EXPECT_EQ(row.GetValues().GetComment(), full.GetValues().GetComment());
    EXPECT_TRUE(row.GetValues().GetTransferByDDC());
    EXPECT_EQ(row.GetTemplateData(), full.GetTemplateData());

    CVQZTemplate entriesOnly(idD, "Row name", 3, eStageDraft, eTemplateTypeSystem, CTimeVQZA(5), 2, "info", CUUID(),
                             false, true, CVQZTemplateData());
    const CVQZTemplateValues before = entriesOnly.GetValues();
    // With the second flag true, only the entries are read. The comment "info" and the flags
    // survive here, unlike in the case above, although the first flag is true.
    ASSERT_EQ(CVQZAddonXML::GetTemplate(entriesOnly, xml, true, true, nullptr), eErrorSuccess);
    EXPECT_EQ(entriesOnly.GetValues(), before);
    EXPECT_EQ(entriesOnly.GetTemplateData(), full.GetTemplateData());
}

TEST(AddonTemplateTest, EntriesWithoutIdTakeTheReferenceIdByName)
{
    // Owner exists in the reference and Fresh does not. Neither has an id here, and the proposal
    // "p" is unknown to the reference as well.
    const std::string xml =
        Document("version=\"1\"", "<entries><entry name=\"Owner\" data-type=\"12\"><sub-entry name=\"p\"/></entry>"
                                  "<entry name=\"Fresh\" data-type=\"15\"/></entries>");
    const CVQZTemplate reference = FullTemplate();
    CVQZTemplate read;
    ASSERT_EQ(CVQZAddonXML::GetTemplate(read, xml, true, false, &reference), eErrorSuccess);
    ASSERT_EQ(read.SizeOfSubEntries(), 2u);
    // Matched by name alone; Fresh and "p" get new ids of their own instead.
    EXPECT_EQ(read.GetSubEntry(0)->GetID(), idA);
    EXPECT_FALSE(read.GetSubEntry(1)->GetID().IsNull());
    EXPECT_FALSE(read.GetSubEntry(0)->GetSubEntry(0)->GetID().IsNull());
    EXPECT_EQ(read.GetSubEntry(1)->GetType(), eDataTypeNumber);
    // The document gives no entry type, so the normal one is assumed.
    EXPECT_EQ(read.GetSubEntry(1)->GetEntryType(), eDataEntryTypeNormal);

    CVQZTemplate alone;
    ASSERT_EQ(CVQZAddonXML::GetTemplate(alone, xml, true, false, nullptr), eErrorSuccess);
    // Without a reference the same document still reads, but Owner gets a new id, so its link to
    // the earlier entry is lost.
    EXPECT_NE(alone.GetSubEntry(0)->GetID(), idA);
    EXPECT_FALSE(alone.GetSubEntry(0)->GetID().IsNull());
}

TEST(AddonTemplateTest, MalformedDocumentsAreRefused)
{
    const std::string entryA = "<entry id=\"{A0000000-0000-4000-8000000000000001}\" name=\"A\"/>";
    const struct
    {
        const char* name;
        std::string xml;
        // The code tells which part was at fault: ids of templates and entries have codes of their
        // own, the version has two, and a bad value elsewhere is reported as invalid template
        // data. A repeated entry id counts as an id error, a repeated name as a data error.
        EVErrorCode code;
    } cases[] = {
        {"empty", "", eErrorXMLDataEmpty},
        {"not xml", "just text", eErrorInvalidXML},
        {"unclosed", "<kez-addon-template version=\"1\">", eErrorInvalidXML},
        {"bad nesting", "<kez-addon-template version=\"1\"><entries></kez-addon-template></entries>", eErrorInvalidXML},
        {"other root", "<template version=\"1\"/>", eErrorInvalidXML},
        {"two roots", Document("version=\"1\"") + "<kez-addon-template version=\"1\"/>", eErrorInvalidXML},
        {"document type",
         "<!DOCTYPE kez-addon-template [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" +
             Document("version=\"1\" name=\"&b;\""),
         eErrorInvalidXML},
        {"no version", Document("name=\"x\""), eErrorXMLInvalidVersion},
        {"version not a number", Document("version=\"one\""), eErrorXMLInvalidVersion},
        {"version zero", Document("version=\"0\""), eErrorXMLInvalidVersion},
        {"newer version", Document("version=\"2\""), eErrorXMLIncompatibleReadVersion},
        {"bad template id", Document("version=\"1\" id=\"{not-an-id}\""), eErrorInvalidTemplateID},
        {"bare template id", Document("version=\"1\" id=\"A0000000-0000-4000-8000000000000001\""),
         eErrorInvalidTemplateID},
        {"bad group", Document("version=\"1\" group=\"{xyz}\""), eErrorTemplateDataInvalid},
        {"stage not a number", Document("version=\"1\" stage=\"published\""), eErrorTemplateDataInvalid},
        {"stage too large", Document("version=\"1\" stage=\"40000\""), eErrorTemplateDataInvalid},
        {"sort with blank", Document("version=\"1\" sort=\" 1\""), eErrorTemplateDataInvalid},
        {"sort with plus", Document("version=\"1\" sort=\"+1\""), eErrorTemplateDataInvalid},
        {"flag not 0 or 1", Document("version=\"1\" transfer-ddc=\"yes\""), eErrorTemplateDataInvalid},
        {"no such day", Document("version=\"1\" modified-at=\"2021-02-29T00:00:00Z\""), eErrorTemplateDataInvalid},
        {"date without zone", Document("version=\"1\" modified-at=\"2020-02-29T13:05:00\""), eErrorTemplateDataInvalid},
        {"entry id bad", Document("version=\"1\"", "<entries><entry id=\"{1}\" name=\"A\"/></entries>"),
         eErrorInvalidEntryID},
        {"entry id null",
         Document("version=\"1\"",
                  "<entries><entry id=\"{00000000-0000-0000-0000000000000000}\" name=\"A\"/></entries>"),
         eErrorInvalidEntryID},
        {"entry id twice",
         Document("version=\"1\"",
                  "<entries>" + entryA + "<entry id=\"{A0000000-0000-4000-8000000000000001}\" name=\"B\"/></entries>"),
         eErrorInvalidEntryID},
        {"entry name twice", Document("version=\"1\"", "<entries>" + entryA + "<entry name=\"A\"/></entries>"),
         eErrorTemplateDataInvalid},
        {"sub-entry name twice",
         Document("version=\"1\"",
                  "<entries><entry name=\"A\"><sub-entry name=\"p\"/><sub-entry name=\"p\"/></entry></entries>"),
         eErrorTemplateDataInvalid},
        {"entry data type bad", Document("version=\"1\"", "<entries><entry name=\"A\" data-type=\"12x\"/></entries>"),
         eErrorTemplateDataInvalid},
        {"sub-entry flag bad",
         Document("version=\"1\"", "<entries><entry name=\"A\"><sub-entry mandatory=\"2\"/></entry></entries>"),
         eErrorTemplateDataInvalid},
        {"too large", Document("version=\"1\" comment=\"" + std::string(CVQZAddonXML::maxXmlSize, 'x') + "\""),
         eErrorInvalidXML},
    };
    const CVQZTemplate original = FullTemplate();
    for (const auto& c : cases) {
        // The target starts filled, so the comparison below would notice a reader that stores
        // values before the whole document has been checked. Keep that order when changing the
        // reader: on failure the caller's template stays untouched.
        CVQZTemplate target = original;
        EXPECT_EQ(CVQZAddonXML::GetTemplate(target, c.xml, true, false, nullptr), c.code) << c.name;
        EXPECT_EQ(target, original) << c.name;
    }

    // Just below the cap a document is read.
    const std::string minimal = Document("version=\"1\" comment=\"\"");
    // The minimal document measures the frame around an empty comment. Filling the comment with
    // the cap minus that size gives a document of exactly maxXmlSize bytes, so the limit itself is
    // still accepted, while the "too large" case above exceeds it by the length of its frame.
    const std::string large =
        Document("version=\"1\" comment=\"" + std::string(CVQZAddonXML::maxXmlSize - minimal.size(), 'x') + "\"");
    ASSERT_EQ(large.size(), CVQZAddonXML::maxXmlSize);
    CVQZTemplate target;
    EXPECT_EQ(CVQZAddonXML::GetTemplate(target, large, true, false, nullptr), eErrorSuccess);
    EXPECT_EQ(target.GetValues().GetComment().size(), CVQZAddonXML::maxXmlSize - minimal.size());
}

TEST(AddonTemplateTest, UnknownPartsAreIgnoredAndMissingOnesDefault)
{
    // Unknown attributes and elements are skipped at three levels: on the root, beside the entries
    // and inside an entry. The entry inside "extra" does not count, because only those below
    // "entries" are read.
    const std::string xml = Document("version=\"1\" future=\"x\" name=\"N\"",
                                     "<extra><entry name=\"ignored\"/></extra><entries><entry name=\"A\" "
                                     "colour=\"red\"><note/></entry></entries>");
    CVQZTemplate read;
    ASSERT_EQ(CVQZAddonXML::GetTemplate(read, xml, true, false, nullptr), eErrorSuccess);
    EXPECT_EQ(read.GetName(), "N");
    // A missing template id stays null, whereas entries without an id are given one.
    EXPECT_TRUE(read.GetID().IsNull());
    EXPECT_EQ(read.GetStage(), eStageDraft);
    ASSERT_EQ(read.SizeOfSubEntries(), 1u);
    EXPECT_EQ(read.GetSubEntry(0)->GetType(), eDataTypeUnknown);
    // The unknown element inside the entry must not be taken for a sub-entry.
    EXPECT_EQ(read.GetSubEntry(0)->SizeOfSubEntries(), 0u);

    CVQZTemplate noEntries;
    // Leaving out the whole "entries" element is allowed and means an empty template. Only the
    // version is required.
    ASSERT_EQ(CVQZAddonXML::GetTemplate(noEntries, Document("version=\"1\""), true, false, nullptr), eErrorSuccess);
    EXPECT_EQ(noEntries.SizeOfSubEntries(), 0u);
}

TEST(AddonTemplateTest, WriterRefusesWhatCannotBeReadBack)
{
    CVQZTemplate nulInName = FullTemplate();
    // The length has to be passed, since a string made from the bare literal would end at the NUL.
    // XML 1.0 has no way to write that character, not even as a reference.
    nulInName.GetValues().SetName(std::string("a\0b", 3));
    CVQZTemplate nulInProposal = FullTemplate();
    // Changed as a copy and put back by its id, so the bad text sits two levels down and the
    // writer has to check proposals as well as the template's own values.
    CVQZTemplateEntry entry = *nulInProposal.GetSubEntry(0);
    ASSERT_TRUE(entry.AddSubEntry(Proposal(std::string("x\0", 2))));
    ASSERT_TRUE(nulInProposal.ReplaceSubEntry(entry));
    CVQZTemplate farFuture = FullTemplate();
    // One second after the last time that fits a four-digit year.
    farFuture.GetValues().SetModifiedAt(CTimeVQZA(253402300800LL)); // 10000-01-01

    for (const CVQZTemplate* bad : {&nulInName, &nulInProposal, &farFuture}) {
        // Filled beforehand to show that a failed write empties the output, so no caller can store
        // an old or half-written document. The reader does the opposite and leaves its target
        // alone.
        std::string xml = "old";
        EXPECT_EQ(GetTemplateXML(*bad, xml, true), eErrorXMLCreationFailed);
        EXPECT_TRUE(xml.empty());
    }
}

TEST(AddonTemplateTest, DateTexts)
{
    const struct
    {
        std::string text;
        bool valid;
        // Only used for valid texts; the invalid rows carry 0 as a filler.
        std::int64_t seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", true, 0},
        {"2020-02-29T13:05:00Z", true, leapDay},
        {"2000-02-29T23:59:59Z", true, 951868799},
        {"1969-12-31T23:59:59Z", true, -1},
        {"0000-01-01T00:00:00Z", true, -62167219200LL},
        {"9999-12-31T23:59:59Z", true, 253402300799LL},
        {"2038-01-19T03:14:08Z", true, 2147483648LL},
        {"1900-02-29T00:00:00Z", false, 0},
        {"2020-13-01T00:00:00Z", false, 0},
        {"2020-00-01T00:00:00Z", false, 0},
        {"2020-01-01T24:00:00Z", false, 0},
        {"2020-01-01T00:60:00Z", false, 0},
        {"2020-01-01T00:00:60Z", false, 0},
        {"2020-1-01T00:00:00Z", false, 0},
        {"2020-01-01 00:00:00Z", false, 0},
        {"2020-01-01T00:00:00Z ", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // An arbitrary start value that no valid row yields, so the check below can tell that a
        // refused text left the time unchanged.
        CTimeVQZA time(77);
        EXPECT_EQ(CVQZAddonXML::ParseDateTime(c.text, time), c.valid) << c.text;
        EXPECT_EQ(time.GetTime(), c.valid ? c.seconds : 77) << c.text;
        if (c.valid) {
            std::string text;
            // Formatting must give back exactly the text that was parsed, so there is one spelling
            // for each second.
            ASSERT_TRUE(CVQZAddonXML::FormatDateTime(time, text));
            EXPECT_EQ(text, c.text);
        }
    }
    std::string text;
    // One second before the start of year 0, the earliest time in the table, so the lower end is
    // refused just as year 10000 is.
    EXPECT_FALSE(CVQZAddonXML::FormatDateTime(CTimeVQZA(-62167219201LL), text));
}
} // namespace
