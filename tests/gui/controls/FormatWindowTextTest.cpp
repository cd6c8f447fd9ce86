/*
 * Writes formatted numbers into a real edit control and reads the text back. The fixture sets a
 * locale record with a decimal comma and a thousands dot, so the expected strings don't depend on
 * the machine. A further test passes a null window to the overloads.
 */
#include "base/platform/win/Locale.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/platform/ui/Edit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

constexpr RECT kEditRect{0, 0, 200, 30};

class FormatWindowTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kez::win::LocaleRecord record;
        record.decimalSeparator = L",";
        record.thousandSeparator = L".";
        kez::win::SetLocaleRecord(record);
        ASSERT_TRUE(m_parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED, kEditRect, nullptr, 0));
        ASSERT_TRUE(m_edit.Create(L"EDIT", nullptr, WS_VISIBLE, kEditRect, &m_parent, 1));
    }
    // The record outlives the fixture, so it is reset to keep later tests from formatting with
    // these separators.
    void TearDown() override { kez::win::ResetLocaleRecord(); }

    std::wstring Text() const
    {
        std::wstring text;
        m_edit.GetWindowText(text);
        return text;
    }

    CWnd m_parent;
    // Declared after its parent, and therefore destroyed before it.
    CEdit m_edit;
};

TEST_F(FormatWindowTextTest, NumberBetweenPrefixAndSuffix)
{
    using namespace KezUtilities;
    struct SCase
    {
        const char* name;
        std::function<void(CWnd*)> set;
        std::wstring expected;
    };
    // The suffix comes before the prefix in the argument list: L" MB" and L"Size: " give "Size:
    // 1.234,50 MB". The last case cuts instead of rounding, as 12345.678 would otherwise end in
    // ,68.
    const SCase cases[] = {
        {"double", [](CWnd* w) { SetWindowTextNumber(1234.5, w, L" MB", 2, L"Size: "); }, L"Size: 1.234,50 MB"},
        {"double without decimals", [](CWnd* w) { SetWindowTextNumber(2.6, w, L"", 0); }, L"3"},
        {"signed", [](CWnd* w) { SetWindowTextNumber(std::int64_t{-1234567}, w, L" files"); }, L"-1.234.567 files"},
        {"unsigned", [](CWnd* w) { SetWindowTextNumber(std::uint64_t{18446744073709551615ULL}, w, L"", L"#"); },
         L"#18.446.744.073.709.551.615"},
        {"other integer type", [](CWnd* w) { SetWindowTextNumber(1000, w, L"x", L"y"); }, L"y1.000x"},
        {"ex", [](CWnd* w) { SetWindowTextNumberEx(1.5, w, L" s", true, 3, 1, L"~"); }, L"~1,5 s"},
        {"ex without grouping",
         [](CWnd* w) { SetWindowTextNumberEx(12345.678, w, L"", false, 3, 2, L"", false, false); }, L"12345,67"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Old text makes a call that writes nothing show up as a failure.
        m_edit.SetWindowText(L"old");
        c.set(&m_edit);
        EXPECT_EQ(Text(), c.expected);
    }
}

TEST_F(FormatWindowTextTest, NullWindowIsLeftAlone)
{
    KezUtilities::SetWindowTextNumber(1.0, nullptr, L"", 1);
    KezUtilities::SetWindowTextNumber(std::int64_t{1}, nullptr);
    KezUtilities::SetWindowTextNumber(std::uint64_t{1}, nullptr);
    KezUtilities::SetWindowTextNumberEx(1.0, nullptr, L"", true, 2, 0);
    // Reaching this line is the whole check: none of the calls may use the null window.
    SUCCEED();
}

} // namespace
