/*
 * Checks the small pictures of the terminals window at pixel level, and the mapping from a row's
 * image index to the picture it shows. Neither test needs a window.
 */
#include "gui/sessions/DlgTerminalsPictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace kez::sessions::test {
namespace {

using Pictures = CDlgTerminalsPictures;

TEST(DlgTerminalsPicturesTest, EachPictureIsItsOwnOnATransparentGround)
{
    const std::vector<UINT> ids = {Pictures::IDI_NONE_UP,
                                   Pictures::IDI_BOTH_UP,
                                   Pictures::IDI_NAMING_SERVICE_UP,
                                   Pictures::IDI_SERVER_UP,
                                   Pictures::IDB_START_NAMING_SERVICE,
                                   Pictures::IDB_START_SERVER};
    std::vector<QImage> images;
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        // One common format makes the alpha values readable and lets two images be compared pixel
        // by pixel.
        const QImage image = Pictures::Draw(id).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(15, 0)), 0);
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        // Counts the pixels that are more than half opaque; over 40 of the 256 are required.
        EXPECT_GT(drawn, 40) << "a clear shape, not a speck";
        // Each picture is compared with those before it, so every pair is checked once.
        for (const QImage& other : images)
            EXPECT_NE(image, other);
        images.push_back(image);
    }
    // An id without a picture gives a null picture.
    EXPECT_TRUE(Pictures::Draw(384).isNull());
    EXPECT_TRUE(Pictures::Draw(389).isNull());
}

TEST(DlgTerminalsPicturesTest, ImageIndexesFollowTheRowStates)
{
    // Index 1 is the naming service alone, 2 the server alone and 3, their sum, both. Indexes
    // outside 0 to 3, here 4 and -1, give the id 0.
    const struct
    {
        int image;
        UINT id;
    } cases[] = {{0, Pictures::IDI_NONE_UP},
                 {1, Pictures::IDI_NAMING_SERVICE_UP},
                 {2, Pictures::IDI_SERVER_UP},
                 {3, Pictures::IDI_BOTH_UP},
                 {4, 0u},
                 {-1, 0u}};
    for (const auto& c : cases)
        EXPECT_EQ(Pictures::StateImageId(c.image), c.id) << c.image;
}

} // namespace
} // namespace kez::sessions::test
