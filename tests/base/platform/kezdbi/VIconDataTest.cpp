/*
 * Checks the byte form in which CVIconData stores small icons, and that database enumeration hands
 * such icons to its callback. The first two tests work on bytes alone: a round trip through Encode
 * and Decode, then damaged copies of one good encoding. The fixture tests store pictures through
 * the engine session, enumerate through m_db, and let Collect gather what each record carries so
 * that Find can look it up by UUID.
 */
#include "base/platform/dbcommon/VIconData.h"
#include "FilePoolFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using kez::test::FilePoolFixture;

namespace {

std::vector<std::uint8_t> Pixels(std::size_t count)
{
    std::vector<std::uint8_t> pixels(count);
    // Because 7 is odd, the values repeat only after 256 bytes, and neighbours differ: 3, 10, 17
    // and so on. Shifted or swapped pixels therefore show up in a comparison.
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return pixels;
}

kez::engine::PictureRecord Picture(std::uint32_t side, std::uint32_t bits)
{
    kez::engine::PictureRecord picture;
    picture.width = side;
    picture.height = side;
    picture.bitsPerPixel = bits;
    // Counts whole bytes per pixel, so bits should be a multiple of 8; side 16 with 24 bits gives
    // 768 bytes.
    picture.pixels = Pixels(std::size_t(side) * side * (bits / 8));
    return picture;
}

} // namespace

TEST(VIconDataTest, EncodesAndDecodesEverySmallIcon)
{
    struct SCase
    {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t bits;
    };
    // Covers the limit of 64 on both sides, and 64x3 would reveal width and height being swapped.
    for (const SCase& c : {SCase{1, 1, 8}, SCase{16, 16, 24}, SCase{64, 64, 32}, SCase{64, 3, 24}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
        const std::vector<std::uint8_t> pixels = Pixels(std::size_t(c.width) * c.height * (c.bits / 8));
        const std::vector<std::uint8_t> data = CVIconData::Encode(c.width, c.height, c.bits, pixels);
        ASSERT_EQ(data.size(), CVIconData::kHeaderBytes + pixels.size());
        CVPBM icon;
        ASSERT_TRUE(CVIconData::Decode(data, icon));
        EXPECT_EQ(icon.GetWidth(), c.width);
        EXPECT_EQ(icon.GetHeight(), c.height);
        EXPECT_EQ(icon.GetBitsPerPixel(), c.bits);
        EXPECT_EQ(icon.GetPixels(), pixels);
        EXPECT_EQ(CVIconData::Encode(icon), data);
    }
    // Nothing too large, empty or inconsistent is encoded.
    EXPECT_TRUE(CVIconData::Encode(65, 1, 8, Pixels(65)).empty());
    EXPECT_TRUE(CVIconData::Encode(0, 0, 8, {}).empty());
    // 2x2 at 24 bits needs 12 bytes, so 11 are refused. In the next case 8 bytes do match 16 bits
    // per pixel, and the depth itself is what is refused.
    EXPECT_TRUE(CVIconData::Encode(2, 2, 24, Pixels(11)).empty());
    EXPECT_TRUE(CVIconData::Encode(2, 2, 16, Pixels(8)).empty());
}

TEST(VIconDataTest, RefusesEveryMalformedForm)
{
    const std::vector<std::uint8_t> good = CVIconData::Encode(4, 4, 24, Pixels(48));
    ASSERT_FALSE(good.empty());
    // Changes one byte in a copy, so good stays intact for the other cases. The position is not
    // checked and has to lie inside the data.
    const auto with = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> data = good;
        data[at] = value;
        return data;
    };
    struct SCase
    {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    // Sizes are stored low byte first: a 1 in byte 7 turns height 4 into 260. Declaring 8 bits
    // calls for 16 pixel bytes where 48 follow.
    const std::vector<SCase> cases = {
        {"empty", {}},
        {"header cut short", {good.begin(), good.begin() + 11}},
        {"pixels cut short", {good.begin(), good.end() - 1}},
        {"a byte too many", longer},
        {"other magic", with(3, '2')},
        {"reserved byte set", with(10, 1)},
        {"width 0", with(4, 0)},
        {"width above 64", with(4, 65)},
        {"height above 64 in the high byte", with(7, 1)},
        {"16 bits per pixel", with(8, 16)},
        {"grey: size of RGB pixels", with(8, 8)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVPBM icon;
        // Filled beforehand, so the check for an empty icon proves that a failed Decode clears its
        // output.
        ASSERT_TRUE(icon.Set(1, 1, 8, {9}));
        EXPECT_FALSE(CVIconData::Decode(c.data, icon));
        EXPECT_TRUE(icon.IsEmpty());
    }
    CVPBM icon;
    EXPECT_FALSE(CVIconData::Decode(nullptr, 12, icon));
}

class IconEnumerationTest : public FilePoolFixture
{
protected:
    void SetUp() override
    {
        FilePoolFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself before using m_db.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_db.GetEngineSession(m_engine, m_session));
    }

    bool SetIcon(const CUUID& file, const kez::engine::PictureRecord& picture)
    {
        CVDBConstants::DBERROR error;
        const bool set = m_engine->SetPicture(m_session, file, kez::engine::PictureRecord::eIcon, picture, error);
        EXPECT_TRUE(set) << error.GetText();
        return set;
    }

    struct SSeen
    {
        CUUID uuid;
        bool hasIcon = false;
        CVPBM icon;
    };
    // Enumeration callback; userData must point to a vector of SSeen. The icon is fetched during
    // the call, so the tests need no record afterwards.
    static bool Collect(const char*, const VDBFD* record, void* userData)
    {
        SSeen seen;
        seen.uuid = record->uuid;
        seen.hasIcon = record->GetIcon(seen.icon);
        static_cast<std::vector<SSeen>*>(userData)->push_back(std::move(seen));
        return true;
    }
    // The result points into the vector and is valid only until that changes; null means the UUID
    // was not reported.
    static const SSeen* Find(const std::vector<SSeen>& seen, const CUUID& uuid)
    {
        for (const SSeen& s : seen) {
            if (s.uuid == uuid)
                return &s;
        }
        return nullptr;
    }

    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_session = 0;
};

TEST_F(IconEnumerationTest, RequestForFolderLinksCarriesTheStoredIcon)
{
    const kez::engine::PictureRecord icon = Picture(16, 24);
    ASSERT_TRUE(SetIcon(m_scene, icon));
    // A preview is no icon, and a picture larger than an icon is not carried.
    CVDBConstants::DBERROR error;
    // Same size and depth as the icon above, so only the picture kind can keep it out.
    ASSERT_TRUE(m_engine->SetPicture(m_session, m_image, kez::engine::PictureRecord::ePreview, Picture(16, 24), error));

    // 0x40004 does not contain bit 0x10000, yet has to bring icons as well.
    for (std::uint32_t request : {0x10000u, 0x10006u, 0x40004u, 0x40004u | 0x10000u}) {
        SCOPED_TRACE(std::to_string(request));
        std::vector<SSeen> below;
        ASSERT_EQ(m_db.EnumTree(m_show, &Collect, &below, request), 2);
        std::vector<SSeen> listed;
        ASSERT_EQ(m_db.EnumTree(std::vector<CUUID>{m_scene, m_image, m_show}, &Collect, &listed, request), 3);
        for (const auto* seen : {&below, &listed}) {
            const SSeen* scene = Find(*seen, m_scene);
            ASSERT_NE(scene, nullptr);
            ASSERT_TRUE(scene->hasIcon);
            EXPECT_EQ(scene->icon.GetWidth(), 16u);
            EXPECT_EQ(scene->icon.GetPixels(), icon.pixels);
            const SSeen* image = Find(*seen, m_image);
            ASSERT_NE(image, nullptr);
            EXPECT_FALSE(image->hasIcon);
        }
        EXPECT_FALSE(Find(listed, m_show)->hasIcon);
    }

    // Without the request no icon is read.
    std::vector<SSeen> plain;
    ASSERT_EQ(m_db.EnumTree(std::vector<CUUID>{m_scene}, &Collect, &plain, 0x400046), 1);
    EXPECT_FALSE(plain.front().hasIcon);

    // Storing a side of 128 succeeds, but it exceeds the limit of 64, so the record reports no
    // icon.
    ASSERT_TRUE(SetIcon(m_image, Picture(128, 8)));
    std::vector<SSeen> large;
    ASSERT_EQ(m_db.EnumTree(std::vector<CUUID>{m_image}, &Collect, &large, 0x10000), 1);
    EXPECT_FALSE(large.front().hasIcon);
}
