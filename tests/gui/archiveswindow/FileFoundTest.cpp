/*
 * Checks that two file records count as the same data only when all six fields agree, by changing
 * one field at a time.
 */
#include "gui/archiveswindow/FileFound.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(FileFoundTest, SameDataNeedsAllSixFieldsEqual)
{
    const CFileFound base{CFileFound::kAttributeReadOnly, 10, 20, 30, 568, L"a.kza"};
    const struct
    {
        const char* name;
        std::function<void(CFileFound&)> change;
    } cases[] = {
        {"attributes", [](CFileFound& f) { f.m_uiAttributes = 0; }},
        {"created", [](CFileFound& f) { ++f.m_i64TimeCreate; }},
        {"accessed", [](CFileFound& f) { ++f.m_i64TimeAccess; }},
        {"written", [](CFileFound& f) { ++f.m_i64TimeWrite; }},
        {"size", [](CFileFound& f) { ++f.m_i64Size; }},
        {"name case", [](CFileFound& f) { f.m_strName = L"A.kza"; }},
    };
    EXPECT_TRUE(base.HasSameData(CFileFound(base)));
    EXPECT_TRUE(base.IsReadOnly());
    for (const auto& c : cases) {
        // A fresh copy of base for each case leaves exactly one field different. For the name,
        // "a.kza" against "A.kza" shows that letter case counts.
        CFileFound other = base;
        c.change(other);
        EXPECT_FALSE(base.HasSameData(other)) << c.name;
    }
}

} // namespace
