/*
 * Pins two texts of the journal view, the closing line of a search and the plain entry count,
 * through static functions that need no window.
 */
#include "gui/journalwin/view/JournalView.h"

#include <gtest/gtest.h>

TEST(JournalViewTextsTest, SearchEndTextsTellFoundOrReadIn)
{
    struct SCase
    {
        std::uint64_t rows;
        std::uint32_t total;
        bool stopped;
        const wchar_t* text;
    };
    // A stopped search names both numbers, and the noun follows the total: 1 of 5,000 takes the
    // plural, 0 of 1 the singular.
    const SCase cases[] = {
        {0, 0, false, L"0 journal entries found"},
        {1, 1, false, L"1 journal entry found"},
        {2, 2, false, L"2 journal entries found"},
        {0, 1, true, L"0 of 1 journal entry read in"},
        {1, 1, true, L"1 of 1 journal entry read in"},
        {1, 5000, true, L"1 of 5,000 journal entries read in"},
        {1200, 5000, true, L"1,200 of 5,000 journal entries read in"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CVJournalView::FormatSearchEndText(c.rows, c.total, c.stopped), c.text) << c.rows << " " << c.total;
}

TEST(JournalViewTextsTest, EntryCountsUseTheSingularForOne)
{
    // Zero takes the plural, and a comma groups the thousands.
    EXPECT_EQ(CVJournalView::FormatEntriesText(0), L"0 journal entries");
    EXPECT_EQ(CVJournalView::FormatEntriesText(1), L"1 journal entry");
    EXPECT_EQ(CVJournalView::FormatEntriesText(12345), L"12,345 journal entries");
}
