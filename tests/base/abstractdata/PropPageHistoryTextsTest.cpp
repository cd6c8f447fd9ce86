#include "base/abstractdata/PropPageHistoryTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace kez::prophistory;

TEST(HistoryChangesText, NamesWhatChanged)
{
    const struct
    {
        std::uint32_t changes;
        const wchar_t* text;
    } cases[] = {
        {0x2 | 0x8, L"Name, Date"},
        {0x1 | 0x4 | 0x10 | 0x100 | 0x200, L"State, LinkName, Rights, Reference, Data"},
        {0x40000000 | 0x10000000, L"Imported"},
        {0x70000000 | 0x2, L"ExternalCopy"},
        {0x10000000 | 0x1, L"Created"},
        {0x20000000, L""},
        {0x800 | 0x1000, L""},
        {0, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangesText(c.changes), c.text) << c.changes;
}

TEST(HistorySerialText, EightBytesMostSignificantFirst)
{
    EXPECT_EQ(SerialText({0x0A0B0C0D, 0x01020304}), L"0A.0B.0C.0D.01.02.03.04");
    EXPECT_EQ(SerialText({0, 0}), L"--");
    EXPECT_EQ(SerialText({0, 0xFFEE0001}), L"00.00.00.00.FF.EE.00.01");
}

TEST(HistoryExtraColumns, SplitsModuleVersionAndSource)
{
    const struct
    {
        const char* extra;
        SExtraColumns columns;
    } cases[] = {
        {"app=Tool;ver=1.2.3;server=Host;note", {L"Tool", L"1.2.3.0", L"Host, note"}},
        {"app=A;app=B", {L"A, B", L"", L""}},
        {"ver=", {L"", L"", L""}},
        {"ver=1.0;ver=bad;ver=2.1", {L"", L"2.1.0.0", L""}},
        {";;archive=Backup.kza;;source=Studio;", {L"", L"", L"Backup.kza, Studio"}},
        // Unknown keys beginning with a, s or v are left out; any other piece is a source.
        {"author=x;size=3;vendor=y;x=1", {L"", L"", L"x=1"}},
        {"app=Caf\xC3\xA9", {L"Caf\u00E9", L"", L""}},
        {"", {L"", L"", L""}},
    };
    for (const auto& c : cases) {
        const SExtraColumns columns = ParseExtra(c.extra);
        EXPECT_EQ(columns.module, c.columns.module) << c.extra;
        EXPECT_EQ(columns.version, c.columns.version) << c.extra;
        EXPECT_EQ(columns.source, c.columns.source) << c.extra;
    }
}

} // namespace
