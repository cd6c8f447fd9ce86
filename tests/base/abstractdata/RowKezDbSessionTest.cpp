#include "base/abstractdata/RowKezDbSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct STextCase
{
    std::uint32_t value;
    const wchar_t* text;
};

TEST(RowKezDbSessionTexts, Priority)
{
    const std::vector<STextCase> cases = {
        {1, L"High"},    {2, L"Normal"},  {4, L"Low"},        {1024, L"SYSTEM"},        {2048, L"System"},
        {0, L"unknown"}, {3, L"unknown"}, {3072, L"unknown"}, {0xFFFFFFFF, L"unknown"},
    };
    for (const STextCase& c : cases)
        EXPECT_EQ(CRowKezDbSession::PriorityText(c.value), c.text) << c.value;
}

TEST(RowKezDbSessionTexts, Rights)
{
    const std::vector<STextCase> cases = {
        {1, L"ReadOnly"},
        {2, L"ReadWrite"},
        {273, L"ReadOnly (replicated)"},
        {275, L"ReadWrite (replicated)"},
        {0, L"unknown"},
        {3, L"unknown"},
        {272, L"unknown"},
        {274, L"unknown"},
    };
    for (const STextCase& c : cases)
        EXPECT_EQ(CRowKezDbSession::AccessText(c.value), c.text) << c.value;
}

TEST(RowKezDbSessionTexts, Notifications)
{
    const std::vector<STextCase> cases = {
        {0, L"None"},
        {0x80000000u, L"All"},
        {0x1, L"ServerMsg"},
        {0x2, L"UserMsg"},
        {0x4, L"UserChng"},
        {0x8, L"GroupChng"},
        {0x10, L"KeyWChng"},
        {0x20, L"TypeChng"},
        {0x40, L"FileChng"},
        {0x80, L"FolderChng"},
        {0x100, L"DoCommand"},
        {0x200, L"UpdateInDBEngine"},
        {0x400, L"UpdateInDBEngineEx"},
        {0x3, L"ServerMsg+UserMsg"},
        {0x43F, L"ServerMsg+UserMsg+UserChng+GroupChng+KeyWChng+TypeChng+UpdateInDBEngineEx"},
        {0x7FF, L"ServerMsg+UserMsg+UserChng+GroupChng+KeyWChng+TypeChng+FileChng+FolderChng+DoCommand+"
                L"UpdateInDBEngine+UpdateInDBEngineEx"},
        // Bits without a name are left out; 0x80000000 with others is no longer "All".
        {0x801, L"ServerMsg"},
        {0x80000200u, L"UpdateInDBEngine"},
        {0x800, L""},
    };
    for (const STextCase& c : cases)
        EXPECT_EQ(CRowKezDbSession::NotificationsText(c.value), c.text) << std::hex << c.value;
}

TEST(RowKezDbSessionTexts, ColumnHeadings)
{
    const std::vector<const wchar_t*> headings = {
        L"Session ID",        L"",
        L"Application",       L"Host IP address",
        L"Login time",        L"User",
        L"Logged in since",   L"Last activity before",
        L"No. of open files", L"No. of locked files",
        L"Last activity",     L"Priority",
        L"Session rights",    L"Notifications",
        L"Host name",         L"Host name (with domain)",
        L"Transaction count",
    };
    for (unsigned int id = 1; id <= CRowKezDbSession::eColLast; ++id)
        EXPECT_STREQ(CRowKezDbSession::ColumnHeading(id), headings[id - 1]) << id;
    EXPECT_STREQ(CRowKezDbSession::ColumnHeading(0), L"");
    EXPECT_STREQ(CRowKezDbSession::ColumnHeading(18), L"");
}

} // namespace
