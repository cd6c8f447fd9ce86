/*
 * Checks that the order and sizes of a rebar's bands survive a round trip through the registry,
 * and that saved data which does not match the present bands is refused or skipped. The fixture
 * builds a frame with a rebar of three bands whose child windows have the ids 301 to 303. Storing
 * writes two binary values, RBI with one record per band and IDs with one child id per band; the
 * tests alter these between store and restore and then look at band order and widths. The record
 * encoding and the conditions of AddBar are tested without the fixture.
 */
#include "gui/platform/ui/ReBar.h"
#include "gui/platform/ui/PaneState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kProfile = L"Software\\Kez\\BarsTest\\Workspace";
// The last part of the key ends in the rebar's control id, so this text has to change together
// with kReBarId.
constexpr const wchar_t* kSection = L"Software\\Kez\\BarsTest\\Workspace\\Rebar-59460";
constexpr UINT kReBarId = 59460;

class ReBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 800, 200}, nullptr, 0));
        ASSERT_TRUE(rebar.Create(&frame, RBS_BANDBORDERS, WS_CHILD | WS_VISIBLE | CBRS_TOP, kReBarId));
        for (UINT id : {301u, 302u, 303u}) {
            auto child = std::make_unique<CWnd>();
            ASSERT_TRUE(child->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, &frame, id));
            ASSERT_TRUE(rebar.AddBar(child.get(), L"band"));
            children.push_back(std::move(child));
        }
        // Different sizes make the bands distinguishable: widths 100, 110, 120 and child heights
        // 20, 21, 22.
        for (UINT i = 0; i < 3; ++i)
            SetSizes(i, 100 + 10 * i, 20 + i);
    }

    // The mask names sizes and style only, so the band keeps its text and child window.
    void SetSizes(UINT band, UINT cx, UINT cyChild)
    {
        REBARBANDINFOW info;
        info.fMask = RBBIM_SIZE | RBBIM_CHILDSIZE | RBBIM_STYLE;
        info.cx = cx;
        info.cxMinChild = cx / 2;
        info.cyMinChild = cyChild;
        info.cyChild = cyChild;
        info.fStyle = RBBS_GRIPPERALWAYS;
        ASSERT_TRUE(rebar.SetBandInfo(band, info));
    }

    // Names each band by its child's control id, because positions change with MoveBand. A band
    // whose child is not found counts as 0.
    std::vector<UINT> Order() const
    {
        std::vector<UINT> ids;
        for (UINT i = 0; i < rebar.GetBandCount(); ++i) {
            REBARBANDINFOW info;
            rebar.GetBandInfo(i, info);
            const CWnd* child = CWnd::FromHandlePermanent(info.hwndChild);
            ids.push_back(child ? static_cast<UINT>(child->GetDlgCtrlID()) : 0);
        }
        return ids;
    }

    UINT Width(UINT band) const
    {
        REBARBANDINFOW info;
        rebar.GetBandInfo(band, info);
        return info.cx;
    }

    CWnd frame;
    CMFCReBar rebar;
    // Declared last and so destroyed first, before the rebar and the frame. The windows are held
    // by pointer, so the addresses given to AddBar stay the same when the vector grows.
    std::vector<std::unique_ptr<CWnd>> children;
};

TEST_F(ReBarTest, StoreAndRestoreRoundTrip)
{
    ASSERT_TRUE(kez::ui::StoreReBarBandLayout(&frame, kProfile));
    {
        kez::ui::StateSection section(kSection, false);
        ASSERT_TRUE(section.IsOpen());
        std::vector<BYTE> records;
        std::vector<BYTE> ids;
        ASSERT_TRUE(section.ReadBinary(L"RBI", records, 4096));
        ASSERT_TRUE(section.ReadBinary(L"IDs", ids, 4096));
        EXPECT_EQ(records.size(), 3 * kez::ui::kReBarBandRecordSize);
        EXPECT_EQ(ids.size(), 3 * kez::ui::kReBarBandIdSize);
        // An id takes eight bytes, low byte first: 301 is 0x12D, so byte 0 is 0x2D, and the second
        // id starts at byte 8 with 0x2E.
        EXPECT_EQ(ids[0], 301 & 0xFF);
        EXPECT_EQ(ids[8], 302 & 0xFF);
    }

    // Rearrange and resize, rename a band; restoring brings order and sizes back.
    ASSERT_TRUE(rebar.MoveBand(0, 2));
    SetSizes(0, 500, 40);
    REBARBANDINFOW text;
    text.fMask = RBBIM_TEXT;
    text.text = L"renamed";
    ASSERT_TRUE(rebar.SetBandInfo(1, text));
    EXPECT_EQ(Order(), (std::vector<UINT>{302, 303, 301}));

    ASSERT_TRUE(kez::ui::RestoreReBarBandLayout(&frame, kProfile));
    EXPECT_EQ(Order(), (std::vector<UINT>{301, 302, 303}));
    EXPECT_EQ(Width(0), 100u);
    EXPECT_EQ(Width(1), 110u);
    EXPECT_EQ(Width(2), 120u);
    REBARBANDINFOW info;
    ASSERT_TRUE(rebar.GetBandInfo(2, info));
    // The text was given to 303 at position 1 and travels with that band back to position 2.
    EXPECT_EQ(info.text, L"renamed") << "texts are not restored";
    EXPECT_EQ(info.hwndChild, children[2]->GetSafeHwnd()) << "nor child windows";
    EXPECT_EQ(info.cyChild, 22u);
}

TEST_F(ReBarTest, RestoreRefusesDataThatDoesNotFitTheBands)
{
    ASSERT_TRUE(kez::ui::StoreReBarBandLayout(&frame, kProfile));
    std::vector<BYTE> records;
    std::vector<BYTE> ids;
    {
        kez::ui::StateSection section(kSection, false);
        ASSERT_TRUE(section.ReadBinary(L"RBI", records, 4096));
        ASSERT_TRUE(section.ReadBinary(L"IDs", ids, 4096));
    }
    // Makes the present order differ from the stored one, so that a restore which wrongly goes
    // ahead shows up in Order().
    ASSERT_TRUE(rebar.MoveBand(0, 2));
    const std::vector<UINT> moved = Order();

    struct Case
    {
        const char* name;
        std::vector<BYTE> rbi;
        std::vector<BYTE> ids;
        bool writeIds;
    };
    std::vector<BYTE> wrongSize = records;
    // Byte 0 is the low byte of the record's own size, 128 in a stored record, so the first record
    // now claims another length.
    wrongSize[0] = 64;
    std::vector<BYTE> longer = records;
    longer.push_back(0);
    // A record has 128 bytes and an id 8, so 256 and 16 bytes are the data of two bands.
    const std::vector<Case> cases = {
        {"two records for three bands", std::vector<BYTE>(records.begin(), records.begin() + 256), ids, true},
        {"ids of two bands", records, std::vector<BYTE>(ids.begin(), ids.begin() + 16), true},
        {"a byte too many", longer, ids, true},
        {"a record of another size", wrongSize, ids, true},
        {"no ids", records, {}, false},
        {"nothing at all", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kSection);
        {
            kez::ui::StateSection section(kSection, true);
            ASSERT_TRUE(section.WriteBinary(L"RBI", c.rbi));
            // A missing value and an empty one are different inputs: the case "no ids" leaves IDs
            // out, the last case writes both values empty.
            if (c.writeIds) {
                ASSERT_TRUE(section.WriteBinary(L"IDs", c.ids));
            }
        }
        EXPECT_FALSE(kez::ui::RestoreReBarBandLayout(&frame, kProfile));
        EXPECT_EQ(Order(), moved);
    }
}

TEST_F(ReBarTest, SavedBandsOfUnknownChildrenAreSkipped)
{
    ASSERT_TRUE(kez::ui::StoreReBarBandLayout(&frame, kProfile));
    std::vector<BYTE> ids;
    {
        kez::ui::StateSection section(kSection, false);
        ASSERT_TRUE(section.ReadBinary(L"IDs", ids, 4096));
    }
    // The first saved band names a window no band has, the second an id beyond 32 bits.
    ids[0] = 0x99;
    // Byte 5 of the second entry holds bits 40 to 47 of its id. A reader that cut the id down to
    // 32 bits would see 302 again and take the band as known.
    ids[8 + 5] = 1;
    {
        kez::ui::StateSection section(kSection, true);
        ASSERT_TRUE(section.WriteBinary(L"IDs", ids));
    }
    // The order becomes 303, 301, 302, so width 999 goes to 303 and 888 to 301.
    ASSERT_TRUE(rebar.MoveBand(2, 0));
    SetSizes(0, 999, 30);
    SetSizes(1, 888, 30);
    EXPECT_EQ(Order(), (std::vector<UINT>{303, 301, 302}));
    EXPECT_TRUE(kez::ui::RestoreReBarBandLayout(&frame, kProfile));
    // Only the third saved band is found: it goes back to the end with its sizes.
    EXPECT_EQ(Order(), (std::vector<UINT>{301, 302, 303}));
    // The saved record of 301 was skipped, so that band keeps 888, while 303 gets its saved 120
    // back.
    EXPECT_EQ(Width(0), 888u);
    EXPECT_EQ(Width(2), 120u);
}

TEST(ReBarRecords, EncodeAndDecodeKeepTheSizesAndDropTheWindow)
{
    REBARBANDINFOW band;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_SIZE | RBBIM_IDEALSIZE | RBBIM_TEXT | RBBIM_HEADERSIZE;
    band.fStyle = RBBS_BREAK | RBBS_GRIPPERALWAYS;
    band.hwndChild = reinterpret_cast<HWND>(0x1234);
    band.text = L"lost";
    band.cx = 321;
    band.cxIdeal = 300;
    band.cxHeader = 7;
    // Neither cyMinChild nor wID has its bit in the mask above, yet both are expected back: the
    // record carries them whatever the mask says.
    band.cyMinChild = 22;
    band.wID = 5;
    const auto record = kez::ui::EncodeReBarBand(band);
    REBARBANDINFOW back;
    ASSERT_TRUE(kez::ui::DecodeReBarBand(record.data(), record.size(), back));
    EXPECT_EQ(back.cbSize, 128u);
    EXPECT_EQ(back.fMask, RBBIM_STYLE | RBBIM_SIZE | RBBIM_IDEALSIZE | RBBIM_HEADERSIZE);
    EXPECT_EQ(back.fStyle, band.fStyle);
    EXPECT_EQ(back.cx, 321u);
    EXPECT_EQ(back.cxIdeal, 300u);
    EXPECT_EQ(back.cxHeader, 7u);
    EXPECT_EQ(back.cyMinChild, 22u);
    EXPECT_EQ(back.wID, 5u);
    EXPECT_EQ(back.hwndChild, nullptr);
    EXPECT_TRUE(back.text.empty());

    // One byte less than a record is refused, and so is a null pointer with the right length.
    EXPECT_FALSE(kez::ui::DecodeReBarBand(record.data(), 127, back));
    EXPECT_FALSE(kez::ui::DecodeReBarBand(nullptr, 128, back));
}

TEST_F(ReBarTest, ABandWhoseWindowIsGoneIsNoLongerFound)
{
    // Destroying the window does not remove its band: 303 stays at index 2 instead of moving up to
    // 1.
    children[1]->DestroyWindow();
    EXPECT_EQ(rebar.IDToIndex(302), -1);
    EXPECT_EQ(rebar.IDToIndex(303), 2);
    ASSERT_TRUE(kez::ui::StoreReBarBandLayout(&frame, kProfile));
    kez::ui::StateSection section(kSection, false);
    std::vector<BYTE> ids;
    ASSERT_TRUE(section.ReadBinary(L"IDs", ids, 4096));
    ASSERT_EQ(ids.size(), 24u);
    EXPECT_EQ(ids[8], 0) << "a band without window stores id 0";
    EXPECT_TRUE(kez::ui::RestoreReBarBandLayout(&frame, kProfile));
}

TEST(ReBarBands, AddBarNeedsWindowsAndTheRebarNeverFloats)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", 0, RECT{0, 0, 100, 100}, nullptr, 0));
    CMFCReBar rebar;
    CWnd notCreated;
    // The frame is a created window, so it is the rebar's own missing window that makes this call
    // fail.
    EXPECT_FALSE(rebar.AddBar(&frame)) << "no rebar window yet";
    ASSERT_TRUE(rebar.Create(&frame));
    EXPECT_FALSE(rebar.AddBar(&notCreated));
    EXPECT_FALSE(rebar.AddBar(nullptr));
    EXPECT_FALSE(rebar.AddBar(&rebar));
    // No band was added, so even 0 to 0 names no valid position.
    EXPECT_FALSE(rebar.MoveBand(0, 0));
    EXPECT_EQ(rebar.IDToIndex(1), -1);
    EXPECT_FALSE(rebar.CanFloat());
    EXPECT_FALSE(rebar.DoesAllowDynInsertBefore());
    EXPECT_EQ(rebar.GetDlgCtrlID(), static_cast<int>(AFX_IDW_REBAR));
}

} // namespace
