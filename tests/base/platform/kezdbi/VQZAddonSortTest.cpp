/*
 * Checks the display order that SortGroups and SortTemplates write as a list of ids. Groups form a
 * forest through their parent ids and are listed depth first; templates then follow the order of
 * their groups, with ungrouped ones in front. Small builders turn plain integers into ids, so a
 * case can state its input and expected order as numbers.
 */
#include "base/platform/kezdbi/VQZAddonSort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace NVQZAddons;

namespace {

// Puts n in hex into the first and last part, so different numbers give different ids and a
// smaller positive n gives the smaller text, which the cases with ties down to the id count on.
// The text has 36 characters and fits the buffer with its terminator.
CUUID Id(int n)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%08X-0000-4000-8000-%012X", n, n);
    return CUUID(text);
}

CVQZTemplateGroup Group(int id, const std::string& name, std::int32_t sortId, int parent = 0)
{
    return CVQZTemplateGroup(Id(id), name, sortId, parent ? Id(parent) : CUUID());
}

// A group of 0 leaves the group id unset, which makes the template ungrouped.
CVQZTemplate Template(int id, const std::string& name, std::int32_t sortId, int group = 0)
{
    CVQZTemplateValues values(Id(id));
    values.SetName(name);
    values.SetSortID(sortId);
    if (group)
        values.SetGroupID(Id(group));
    return CVQZTemplate(values, CVQZTemplateData());
}

std::vector<CUUID> Ids(std::initializer_list<int> ids)
{
    std::vector<CUUID> out;
    for (int id : ids)
        out.push_back(Id(id));
    return out;
}

TEST(VQZAddonSortTest, GroupsGoBySortIdThenNameThenIdWithChildrenAfterTheirParent)
{
    struct Case
    {
        const char* name;
        std::set<CVQZTemplateGroup> groups;
        std::vector<CUUID> expected;
    };
    // In the cycle case groups 1 and 2 are each other's parent, so neither is reached from a root.
    // Root 3 comes first despite its sort id 9; then the cycle is entered at 2, whose sort id 1 is
    // below 3, and 1 follows as its child.
    const Case cases[] = {
        {"empty", {}, {}},
        {"sort id first", {Group(1, "a", 2), Group(2, "b", 0), Group(3, "c", 1)}, Ids({2, 3, 1})},
        {"then the folded name, then the stored one",
         {Group(1, "beta", 0), Group(2, "Alpha", 0), Group(3, "alpha", 0)},
         Ids({2, 3, 1})},
        {"then the id", {Group(2, "same", 0), Group(1, "same", 0)}, Ids({1, 2})},
        {"children follow their parent, depth first",
         {Group(1, "top b", 1), Group(2, "top a", 0), Group(3, "child of b", 0, 1), Group(4, "grandchild", 0, 3),
          Group(5, "second child of b", 1, 1)},
         Ids({2, 1, 3, 4, 5})},
        {"an unknown parent makes a root", {Group(1, "b", 1), Group(2, "a", 5, 99)}, Ids({1, 2})},
        {"a group that is its own parent is a root", {Group(1, "b", 1, 1), Group(2, "a", 0)}, Ids({2, 1})},
        {"a cycle is entered at its first group",
         {Group(1, "x", 3, 2), Group(2, "y", 1, 1), Group(3, "root", 9)},
         Ids({3, 2, 1})},
    };
    for (const Case& c : cases) {
        // The stale id must be gone afterwards, also for empty input: the result replaces the list
        // instead of being appended to it.
        std::vector<CUUID> order = Ids({77});
        EXPECT_EQ(SortGroups(c.groups, order), eErrorSuccess) << c.name;
        EXPECT_EQ(order, c.expected) << c.name;
    }
}

TEST(VQZAddonSortTest, ADeepChainOfGroupsIsOrderedWithoutRecursion)
{
    std::set<CVQZTemplateGroup> groups;
    std::vector<CUUID> expected;
    for (int i = 1; i <= 20000; ++i) {
        // For i = 1 the parent is 0, which makes the root; every later group hangs below the one
        // before, giving a chain 20000 levels deep.
        groups.insert(Group(i, "g", 0, i - 1));
        expected.push_back(Id(i));
    }
    std::vector<CUUID> order;
    SortGroups(groups, order);
    EXPECT_EQ(order, expected);
}

TEST(VQZAddonSortTest, TemplatesGoByGroupOrderThenSortIdThenNameThenId)
{
    const std::set<CVQZTemplateGroup> groups = {Group(100, "second", 1), Group(101, "first", 0),
                                                Group(102, "child of second", 0, 100)};
    struct Case
    {
        const char* name;
        std::set<CVQZTemplate> templates;
        std::set<CVQZTemplateGroup> groups;
        std::vector<CUUID> expected;
    };
    // The groups rank 101, 100, 102. In the second case template 5 names an unknown group and so
    // joins the ungrouped ones, where its sort id 0 puts it before 3 with sort id 5; templates 2,
    // 1 and 4 follow by group rank.
    const Case cases[] = {
        {"empty", {}, groups, {}},
        {"ungrouped first, then the groups in their order",
         {Template(1, "in second", 0, 100), Template(2, "in first", 0, 101), Template(3, "ungrouped", 5),
          Template(4, "in the child", 0, 102), Template(5, "unknown group", 0, 999)},
         groups,
         Ids({5, 3, 2, 1, 4})},
        {"within a group by sort id, folded name, name, id",
         {Template(1, "b", 1, 101), Template(2, "b", 0, 101), Template(3, "A", 0, 101), Template(4, "a", 0, 101),
          Template(6, "a", 0, 101), Template(5, "a", 0, 101)},
         groups,
         Ids({3, 4, 5, 6, 2, 1})},
        {"without groups every template counts as ungrouped",
         {Template(1, "z", 0, 101), Template(2, "y", 0, 100), Template(3, "x", 1)},
         {},
         Ids({2, 1, 3})},
    };
    for (const Case& c : cases) {
        std::vector<CUUID> order = Ids({77});
        EXPECT_EQ(SortTemplates(c.templates, c.groups, order), eErrorSuccess) << c.name;
        EXPECT_EQ(order, c.expected) << c.name;
    }
}

} // namespace
