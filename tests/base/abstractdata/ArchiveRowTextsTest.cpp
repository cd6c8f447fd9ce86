#include "base/abstractdata/ArchiveRowTexts.h"

#include "base/abstractdata/RowFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveRowTextsTest, ReadAndWriteTheArchiveTypeAndOwnerColumns)
{
    CRowFiles row(1, CUUID(0x11).GetGUID(), L"scene", 48, 0, false);
    // A server object's row has neither column.
    EXPECT_EQ(GetArchiveTypeNameText(row), L"N/A");
    EXPECT_EQ(GetArchiveOwnerText(row), L"N/A");

    EXPECT_TRUE(SetArchiveTypeNameText(row, L"Folder"));
    SetArchiveOwnerText(row, L"jane");
    EXPECT_EQ(GetArchiveTypeNameText(row), L"Folder");
    EXPECT_EQ(GetArchiveOwnerText(row), L"jane");

    // Setting again replaces the value in the one column.
    const std::size_t columns = row.GetColumnCount();
    EXPECT_TRUE(SetArchiveTypeNameText(row, L"Project"));
    SetArchiveOwnerText(row, L"paul");
    EXPECT_EQ(row.GetColumnCount(), columns);
    EXPECT_EQ(GetArchiveTypeNameText(row), L"Project");
    EXPECT_EQ(GetArchiveOwnerText(row), L"paul");

    // A null value reads as not there.
    CRowFiles other(1, CUUID(0x12).GetGUID(), L"x", 48, 0, false);
    other.AddNullColumn<std::wstring>(CRowFiles::eColTypeNameText);
    other.AddNullColumn<std::wstring>(CRowFiles::eColOwnerNameText);
    EXPECT_EQ(GetArchiveTypeNameText(other), L"N/A");
    EXPECT_EQ(GetArchiveOwnerText(other), L"N/A");
}

} // namespace
