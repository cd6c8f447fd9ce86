/*
 * Checks the containers that hold add-ons grouped by template, and the none, some or all answer
 * drawn from them. Add-ons and entries are handed over as raw pointers: the container deletes what
 * it keeps when it ends or when an add-on is removed, and a duplicate entry at once. The tests
 * watch this through an entry type that counts its destructions in a static counter, which has to
 * be reset before a test relies on it.
 */
#include "gui/addons/VAssignedAddOns.h"
#include "gui/addons/VAssignedAddOnsInterface.h"

#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const CUUID templateA("A0000000-0000-4000-8000000000000001");
const CUUID templateB("B0000000-0000-4000-8000000000000002");
const CUUID entry1("E0000000-0000-4000-8000000000000001");
const CUUID entry2("E0000000-0000-4000-8000000000000002");

// Counts the deletions of its entries.
struct CountedEntry : CVAssignedAddOnEntry
{
    // Shared by all tests of the process and only ever counts up, so a test that checks it sets it
    // to 0 first.
    static inline int deleted = 0;
    explicit CountedEntry(std::string value) : CVAssignedAddOnEntry(std::move(value)) {}
    ~CountedEntry() override { ++deleted; }
};

// entries may be 0, 1 or 2, since only two identifiers are at hand. The caller owns the result
// until it passes it to Add.
CVAssignedAddOn* AddOnWith(std::size_t entries)
{
    auto* addOn = new CVAssignedAddOn;
    const CUUID ids[] = {entry1, entry2};
    for (std::size_t i = 0; i < entries; ++i)
        addOn->AddEntry(ids[i], new CountedEntry("v"));
    return addOn;
}

class VAssignedAddOnsTest : public kez::test::TimeZoneFixture
{
};

TEST_F(VAssignedAddOnsTest, AnAddOnKeepsTheFirstEntryOfAnIdentifierAndRefusesNone)
{
    CountedEntry::deleted = 0;
    {
        CVAssignedAddOn addOn;
        EXPECT_TRUE(addOn.AddEntry(entry1, new CountedEntry("first")));
        // The duplicate is deleted inside the call, hence the count of 1, and no report is made.
        // The caller must not use the pointer afterwards.
        EXPECT_FALSE(addOn.AddEntry(entry1, new CountedEntry("second")));
        EXPECT_EQ(CountedEntry::deleted, 1);
        EXPECT_EQ(ReportCount(), 0u);
        // A null entry returns false as a duplicate does, but it is reported.
        EXPECT_FALSE(addOn.AddEntry(entry2, nullptr));
        EXPECT_EQ(ReportCount(), 1u);
        EXPECT_EQ(LastReport().kind, KezDebug::eInvalidCaseValue);
        EXPECT_EQ(addOn.GetEntryCount(), 1u);
        ASSERT_NE(addOn.FindEntry(entry1), nullptr);
        EXPECT_EQ(addOn.FindEntry(entry1)->GetValue(), "first");
        EXPECT_EQ(addOn.FindEntry(entry1)->GetXML(), nullptr);
        EXPECT_EQ(addOn.FindEntry(entry2), nullptr);
    }
    // One deletion for the duplicate plus one for the kept entry, which went with its add-on at
    // the end of the scope.
    EXPECT_EQ(CountedEntry::deleted, 2);
}

TEST_F(VAssignedAddOnsTest, AnXmlEntryCarriesItsDocumentBesideItsName)
{
    CVAssignedAddOnEntryXML entry("clip.xml", "<a/>");
    EXPECT_EQ(entry.GetValue(), "clip.xml");
    ASSERT_NE(entry.GetXML(), nullptr);
    EXPECT_EQ(*entry.GetXML(), "<a/>");
}

TEST_F(VAssignedAddOnsTest, TheAssignmentOfATemplateIsNoneSomeOrAll)
{
    CVAssignedAddOns assigned;
    EXPECT_FALSE(assigned.Add(templateA, nullptr));
    EXPECT_EQ(LastReport().kind, KezDebug::eInvalidCaseValue);
    // Drops the report of the null add-on, so that the check for 0 reports below covers the
    // regular additions alone.
    ForgetReports();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(assigned.Add(templateA, AddOnWith(2)));
    ASSERT_TRUE(assigned.Add(templateB, AddOnWith(1)));
    ASSERT_TRUE(assigned.Add(templateB, AddOnWith(1)));
    EXPECT_EQ(ReportCount(), 0u);

    struct Case
    {
        CUUID templateId;
        std::uint64_t objects;
        std::uint32_t expected;
        std::size_t listed;
    };
    // With 3 objects, the 3 add-ons of templateA mean all and the 2 of templateB mean some. The
    // null identifier was never added and means none.
    const Case cases[] = {
        {templateA, 3, CVAssignedAddOnsInterface::eAssignedToAll, 3},
        {templateB, 3, CVAssignedAddOnsInterface::eAssignedToSome, 2},
        {CUUID(), 3, CVAssignedAddOnsInterface::eAssignedToNone, 0},
    };
    for (const Case& c : cases) {
        // Starts as a non-null value that points to nothing usable. For a template without add-ons
        // the call has to overwrite it with null, or the size check below would follow it.
        const std::vector<CVAssignedAddOn*>* addOns = reinterpret_cast<const std::vector<CVAssignedAddOn*>*>(1);
        EXPECT_EQ(CVAssignedAddOnsInterface::GetTemplateAssignment(assigned, c.objects, c.templateId, &addOns),
                  c.expected);
        EXPECT_EQ(addOns ? addOns->size() : 0u, c.listed);
        EXPECT_EQ(CVAssignedAddOnsInterface::GetTemplateAssignment(assigned, c.objects, c.templateId, nullptr),
                  c.expected);
    }
    // The interface class on its own stands for no objects and answers none.
    CVAssignedAddOnsInterface base;
    EXPECT_EQ(base.GetNumberOfObjects(), 0u);
    EXPECT_EQ(base.GetTemplateAssignment(templateA, nullptr), CVAssignedAddOnsInterface::eAssignedToNone);
}

TEST_F(VAssignedAddOnsTest, AddOnsOfATemplateWithOtherEntryCountsAreKeptWithoutABox)
{
    // Add-ons read before and after their template gained or lost an entry.
    const std::vector<std::vector<std::size_t>> cases{{2, 1}, {1, 2}, {0, 2, 1}, {2, 2, 1, 1}};
    for (const std::vector<std::size_t>& counts : cases) {
        SCOPED_TRACE(testing::PrintToString(counts));
        // For {0, 2, 1} three add-ons with 3 entries in total are added. All three must be kept
        // although their entry counts differ, and leaving the inner scope must delete exactly
        // those 3 entries.
        CountedEntry::deleted = 0;
        ForgetReports();
        std::size_t entries = 0;
        {
            CVAssignedAddOns assigned;
            for (std::size_t count : counts) {
                EXPECT_TRUE(assigned.Add(templateA, AddOnWith(count)));
                entries += count;
            }
            EXPECT_EQ(ReportCount(), 0u);
            ASSERT_NE(assigned.Find(templateA), nullptr);
            EXPECT_EQ(assigned.Find(templateA)->size(), counts.size());
            // The number of objects equals the number of add-ons, so the answer must be all, even
            // where an add-on has no entries.
            EXPECT_EQ(CVAssignedAddOnsInterface::GetTemplateAssignment(assigned, counts.size(), templateA, nullptr),
                      CVAssignedAddOnsInterface::eAssignedToAll);
        }
        EXPECT_EQ(CountedEntry::deleted, static_cast<int>(entries));
    }
}

TEST_F(VAssignedAddOnsTest, RemovingAnAddOnDeletesItAndDropsAnEmptyTemplate)
{
    CountedEntry::deleted = 0;
    CVAssignedAddOns assigned;
    CVAssignedAddOn* first = AddOnWith(1);
    CVAssignedAddOn* second = AddOnWith(1);
    ASSERT_TRUE(assigned.Add(templateA, first));
    ASSERT_TRUE(assigned.Add(templateA, second));
    EXPECT_FALSE(assigned.Remove(templateB, first)) << "another template";
    EXPECT_TRUE(assigned.Remove(templateA, first));
    EXPECT_EQ(CountedEntry::deleted, 1);
    // The add-on is already deleted, so the pointer serves only as a value to look for.
    EXPECT_FALSE(assigned.Remove(templateA, first)) << "already gone";
    ASSERT_NE(assigned.Find(templateA), nullptr);
    EXPECT_EQ(*assigned.Find(templateA), std::vector<CVAssignedAddOn*>{second});
    EXPECT_TRUE(assigned.Remove(templateA, second));
    // Once its last add-on is gone the template is dropped too: Find gives null and not an empty
    // list.
    EXPECT_EQ(assigned.Find(templateA), nullptr);
    EXPECT_TRUE(assigned.IsEmpty());
}

} // namespace
