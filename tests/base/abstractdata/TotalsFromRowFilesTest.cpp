/*
 * Adds CRowFiles rows to CTotalsFromRowFiles with operator+= and checks which of their numbers
 * reach the sums. Folder and project rows raise just their own counter, while rows of the types
 * 40, 41 and 50 count as files and add their size and counts. MakeRow builds the rows from an
 * SCounts, and each case starts from fresh totals because += changes the object on its left.
 */
#include "base/abstractdata/TotalsFromRowFiles.h"
#include "base/abstractdata/RowFiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Tests fill this by position, so {1, 2, 3, 4} means keywords 1, folderLinks 2, referencedBy 3 and
// references 4; a changed member order would shift the numbers without a compile error.
struct SCounts
{
    std::optional<unsigned> keywords;
    std::optional<unsigned> folderLinks;
    std::optional<unsigned> referencedBy;
    std::optional<unsigned> references;
};

// A row of the type and size with the count columns given; a column left empty is added
// as a null value when nullColumns is set, and left out otherwise.
CRowFiles MakeRow(unsigned short type, std::uint64_t size, const SCounts& counts, bool nullColumns = false)
{
    CRowFiles row(1, GUID{}, L"name", type, size, false);
    // At most one of the two callables runs; with an empty value and nullColumns false neither
    // does, and the row gets no such column.
    auto add = [&](const std::optional<unsigned>& value, auto&& addValue, auto&& addNull) {
        if (value)
            addValue(*value);
        else if (nullColumns)
            addNull();
    };
    add(
        counts.keywords, [&](unsigned v) { row.AddKeywordCount(v); }, [&] { row.AddKeywordCount(); });
    add(
        counts.folderLinks, [&](unsigned v) { row.AddFolderLinks(v); }, [&] { row.AddFolderLinks(); });
    add(
        counts.referencedBy, [&](unsigned v) { row.AddFileLinks(v); }, [&] { row.AddFileLinks(); });
    add(
        counts.references, [&](unsigned v) { row.AddReferences(v); }, [&] { row.AddReferences(); });
    return row;
}

TEST(TotalsFromRowFiles, StartsAtZero)
{
    const CTotalsFromRowFiles totals;
    EXPECT_EQ(totals.m_ui64Projects + totals.m_ui64Folders + totals.m_ui64Files + totals.m_ui64TotalSize +
                  totals.m_ui64FolderLinks + totals.m_ui64ReferencedBy + totals.m_ui64References +
                  totals.m_ui64Keywords,
              0u);
    EXPECT_TRUE(totals.m_mapFilesPerType.empty());
}

TEST(TotalsFromRowFiles, FilesAddUpAndContainersAreOnlyCounted)
{
    CTotalsFromRowFiles totals;
    // Folders and projects carry counts too, which must not reach the sums.
    (totals += MakeRow(CRowFiles::kTypeFolder, 0, {5, 5, 5, 5})) += MakeRow(CRowFiles::kTypeProject, 0, {7, 7, 7, 7});
    totals += MakeRow(CRowFiles::kTypeFolder, 0, {});
    totals += MakeRow(40, 1000, {1, 2, 3, 4});
    totals += MakeRow(40, 24, {10, 20, 30, 40});
    // This size does not fit in 32 bits, so the sum 1000 + 24 + 5000000000 also proves a 64-bit
    // total.
    totals += MakeRow(41, 5'000'000'000ULL, {});

    EXPECT_EQ(totals.m_ui64Folders, 2u);
    EXPECT_EQ(totals.m_ui64Projects, 1u);
    EXPECT_EQ(totals.m_ui64Files, 3u);
    EXPECT_EQ(totals.m_ui64TotalSize, 5'000'001'024ULL);
    // The two rows of type 40 give 1 + 10; the 5 of the folder and the 7 of the project would make
    // it 23.
    EXPECT_EQ(totals.m_ui64Keywords, 11u);
    EXPECT_EQ(totals.m_ui64FolderLinks, 22u);
    EXPECT_EQ(totals.m_ui64ReferencedBy, 33u);
    EXPECT_EQ(totals.m_ui64References, 44u);
    const std::map<std::uint16_t, std::uint64_t> perType = {{40, 2}, {41, 1}};
    EXPECT_EQ(totals.m_mapFilesPerType, perType);
}

TEST(TotalsFromRowFiles, MissingOrNullCountsAddNothing)
{
    struct Case
    {
        const char* name;
        SCounts counts;
        bool nullColumns;
    };
    const Case cases[] = {
        {"missing", {}, false},
        {"null", {}, true},
        {"only keywords", {3, {}, {}, {}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTotalsFromRowFiles totals;
        totals += MakeRow(50, 7, c.counts, c.nullColumns);
        EXPECT_EQ(totals.m_ui64Files, 1u);
        EXPECT_EQ(totals.m_ui64TotalSize, 7u);
        EXPECT_EQ(totals.m_ui64Keywords, c.counts.keywords.value_or(0));
        EXPECT_EQ(totals.m_ui64FolderLinks + totals.m_ui64ReferencedBy + totals.m_ui64References, 0u);
    }
}

} // namespace
