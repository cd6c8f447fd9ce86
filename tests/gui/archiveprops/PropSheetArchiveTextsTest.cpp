/*
 * Checks the functions that turn archive properties into the texts of the property pages. They are
 * called directly with plain values, so no window, archive file or server is involved. Most checks
 * are tables of input and expected text, and they concentrate on missing, zero and unknown values,
 * where a page has to choose between a number, "N/A" and a waiting text.
 */
#include "base/abstractdata/ArchiveProperties.h"
#include "base/archives/ArchivePropertiesTexts.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/archiveprops/PropPageArchiveDebug.h"
#include "gui/archiveprops/PropPageArchiveDetails.h"
#include "gui/archiveprops/PropPageArchiveSegs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Details = CVPropPageArchiveDetails;

TEST(PropSheetArchiveTextsTest, DetailsTexts)
{
    using Change = std::function<void(SArchiveProperties&)>;
    // Each change is applied to freshly constructed properties. The flags decide first: without
    // the integrity result the text is "loading...", or "N/A" once loading has failed. With the
    // result, zero entry points read "0" in an empty archive but "N/A" when there are 5 entries.
    const struct
    {
        const char* name;
        Change change;
        bool gotIntegrity;
        bool loadFailed;
        std::wstring entryPoints;
    } entryPoints[] = {
        {"waiting", [](SArchiveProperties&) {}, false, false, L"loading..."},
        {"never coming", [](SArchiveProperties&) {}, false, true, L"N/A"},
        {"empty archive", [](SArchiveProperties&) {}, true, false, L"0"},
        {"entries without entry points", [](SArchiveProperties& p) { p.m_uiEntryCount = 5; }, true, false, L"N/A"},
        {"grouped",
         [](SArchiveProperties& p) {
             p.m_uiEntryCount = 5;
             p.m_uiEntryPointCount = 1234;
         },
         true, false, L"1,234"},
    };
    for (const auto& c : entryPoints) {
        SArchiveProperties p;
        c.change(p);
        EXPECT_EQ(Details::EntryPointsText(p, c.gotIntegrity, c.loadFailed), c.entryPoints) << c.name;
    }

    // The position is added in brackets only when it is not zero: 4096 gives "Internal (4,096)", 0
    // gives plain "Internal". With both kinds present the internal one is named.
    const struct
    {
        bool internal, external;
        std::uint64_t position;
        std::wstring text;
    } quickInfo[] = {
        {false, false, 0, L"None"},
        {true, false, 0, L"Internal"},
        {true, true, 4096, L"Internal (4,096)"},
        {false, true, 0, L"External"},
    };
    for (const auto& c : quickInfo) {
        SArchiveProperties p;
        p.m_bHasQuickInfo = c.internal;
        p.m_bHasExternalQuickInfo = c.external;
        p.m_ui64QuickInfoPosition = c.position;
        EXPECT_EQ(Details::QuickInfoText(p), c.text);
    }

    EXPECT_EQ(KezArchiveTexts::AppIdText(0, true), L"N/A");
    // With true as second argument the two 32-bit halves follow the full value, the low half
    // first: A3A2A1A0, then A7A6A5A4.
    EXPECT_EQ(KezArchiveTexts::AppIdText(0xA7A6A5A4A3A2A1A0ull, true), L"0xA7A6A5A4A3A2A1A0 0xA3A2A1A0:0xA7A6A5A4");
    // Leading zeros are dropped, and an empty high half still shows as 0x0.
    EXPECT_EQ(KezArchiveTexts::AppIdText(0x1F2E, true), L"0x1F2E 0x1F2E:0x0");
    EXPECT_EQ(KezArchiveTexts::AppIdText(0x1F2E, false), L"0x1F2E");
    // Sizes below 1024 bytes are also given in KB: 512 / 1024 is 0.50.
    EXPECT_EQ(KezArchiveTexts::SizeText(512), L"0.50 KB (512 bytes)");
    EXPECT_EQ(KezArchiveTexts::SizeText(1ull << 30), L"1.00 GB (1,073,741,824 bytes)");
    EXPECT_EQ(KezArchiveTexts::VersionText(DBVERSION(), L"N/A"), L"N/A");
    // The second argument is the text for an unset version, so a set one can do without it.
    EXPECT_EQ(KezArchiveTexts::VersionText(DBVERSION(1, 2, 3, 4, true), nullptr), L"1.2.3.4");
    EXPECT_EQ(KezArchiveTexts::DateText(0), L"N/A");
}

// The two lookups treat unknown values differently. A segment kind without a name shows its
// number, negative ones included, as with 12 and -3; an unknown item type reads "Undefined", the
// same as type 0.
TEST(PropSheetArchiveTextsTest, TypeNamesOfTheInnerPages)
{
    // The library's block kinds: free blocks 0, unit data 8, the entry-point table 14.
    const std::pair<std::int16_t, std::wstring> kinds[] = {
        {0, L"FreeBlock"},   {1, L"Comment"},    {4, L"FileHeader"}, {7, L"FileUnitHeader"}, {8, L"UnitData"},
        {10, L"AddonTempl"}, {11, L"HeaderExt"}, {12, L"12"},        {14, L"EntryPoint"},    {-3, L"-3"},
    };
    for (const auto& [kind, text] : kinds)
        EXPECT_EQ(CVPropPageArchiveSegs::KindText(kind), text) << kind;
    const std::pair<std::uint32_t, std::wstring> items[] = {
        {0, L"Undefined"}, {1, L"String"},  {2, L"Password"},  {3, L"I32"},
        {4, L"I64"},       {5, L"Version"}, {7, L"Undefined"},
    };
    for (const auto& [type, text] : items)
        EXPECT_EQ(CVPropPageArchiveDebug::ItemTypeText(type), text) << type;
}

} // namespace
