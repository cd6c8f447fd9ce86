/*
 * Paints into a QImage through a CDC and reads the pixels back, so that each drawing call is
 * judged by what it leaves behind. Where drawn pixels are examined, an inner block ends the CDC
 * first, and At is then asked about points just inside and just outside the shape. Text has no
 * fixed pixels, so InkColumns reduces it to its first and last marked column. The remaining tests
 * check returned values alone: colour packing, saved state, font records and rectangle arithmetic.
 */
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A new QImage holds uninitialised pixels, so the fill is what lets a white pixel mean that
// nothing was drawn there.
QImage WhiteImage(int width = 200, int height = 60)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Returns the pixel as a COLORREF so it compares directly with RGB(). The point must lie inside
// the image, because pixelColor gives an invalid colour elsewhere.
COLORREF At(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}

// The columns holding any pixel that is not white, as [first, last]; {-1, -1} when none.
std::pair<int, int> InkColumns(const QImage& image)
{
    int first = -1;
    int last = -1;
    // The break leaves the inner loop only, so one marked pixel settles a column and last keeps
    // moving right. Ink in columns 5 and 9 gives {5, 9}; the gap between them is not reported.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST(GdiTest, ColoursConvertBothWays)
{
    // Red sits in the lowest byte: 1 + 2 * 256 + 3 * 65536 is 0x00030201. Three different
    // components make a swap of red and blue show up.
    EXPECT_EQ(RGB(1, 2, 3), 0x00030201u);
    EXPECT_EQ(GetRValue(0x00030201u), 1);
    EXPECT_EQ(GetGValue(0x00030201u), 2);
    EXPECT_EQ(GetBValue(0x00030201u), 3);
    EXPECT_EQ(ToQColor(RGB(10, 20, 30)), QColor(10, 20, 30));
    EXPECT_EQ(FromQColor(QColor(10, 20, 30)), RGB(10, 20, 30));
    // The exact system colours are left open; what must hold is that text and selection stand out
    // from the window.
    EXPECT_NE(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW));
    // The background of an inactive window, never the black of an unknown index.
    EXPECT_EQ(GetSysColor(COLOR_INACTIVECAPTION),
              FromQColor(QApplication::palette().color(QPalette::Inactive, QPalette::Window)));
    EXPECT_NE(GetSysColor(COLOR_INACTIVECAPTION), kBlack);
}

TEST(GdiTest, FillSolidRectLeavesRightAndBottomOut)
{
    QImage image = WhiteImage();
    {
        CDC dc(&image);
        // The arguments are a corner and a size, so this covers columns 10 to 29 and rows 5 to 14.
        dc.FillSolidRect(10, 5, 20, 10, RGB(200, 0, 0));
        // The fill also leaves its colour behind as the background colour, which later code on the
        // same context will find.
        EXPECT_EQ(dc.GetBkColor(), RGB(200, 0, 0));
        // Left equals right, so the width is zero and nothing may be painted; the pixel at (40,
        // 10) is checked for that below.
        const CRect empty(40, 5, 40, 15);
        dc.FillSolidRect(&empty, kBlack);
    }
    EXPECT_EQ(At(image, 10, 5), RGB(200, 0, 0));
    EXPECT_EQ(At(image, 29, 14), RGB(200, 0, 0));
    EXPECT_EQ(At(image, 30, 14), kWhite);
    EXPECT_EQ(At(image, 29, 15), kWhite);
    EXPECT_EQ(At(image, 9, 5), kWhite);
    EXPECT_EQ(At(image, 40, 10), kWhite);
}

TEST(GdiTest, LinesDrawTheirStartAndLeaveTheirEndOutInEveryDirection)
{
    struct Case
    {
        CPoint from;
        CPoint to;
    };
    // Horizontal, vertical, steep and shallow lines, each drawn both ways, because a line running
    // backwards could leave out the wrong end.
    const std::vector<Case> cases = {
        {{20, 20}, {30, 20}}, {{30, 20}, {20, 20}}, {{20, 20}, {20, 30}}, {{20, 30}, {20, 20}},
        {{20, 20}, {25, 30}}, {{25, 30}, {20, 20}}, {{30, 20}, {20, 25}}, {{20, 25}, {30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        QImage image = WhiteImage();
        {
            CDC dc(&image);
            dc.MoveTo(c.from.x, c.from.y);
            dc.LineTo(c.to.x, c.to.y);
            // MoveTo returns the position it replaces. That reveals where LineTo stopped: on the
            // end point, although that pixel is not drawn.
            EXPECT_EQ(dc.MoveTo(0, 0), c.to);
        }
        EXPECT_EQ(At(image, c.from.x, c.from.y), kBlack);
        EXPECT_EQ(At(image, c.to.x, c.to.y), kWhite);
        // Integer division picks the pixel to probe: {20, 20} to {25, 30} gives (22, 25). No pen
        // was selected, so black is the context's default.
        const CPoint middle((c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2);
        EXPECT_EQ(At(image, middle.x, middle.y), kBlack);
    }
}

TEST(GdiTest, FramesAndLines)
{
    QImage image = WhiteImage();
    {
        CDC dc(&image);
        // Takes a corner and a size, so the frame spans 10 to 19 both ways. The first colour is
        // for the left and top sides, the second for the right and bottom, which own the corner at
        // (19, 19).
        dc.Draw3dRect(10, 10, 10, 10, RGB(0, 0, 255), RGB(0, 255, 0));
        dc.MoveTo(50, 20);
        dc.LineTo(60, 20);
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        CBrush brush(RGB(0, 0, 200));
        // The previous objects are kept and selected again below, because pen and brush are
        // declared after dc and so are destroyed before it.
        CPen* oldPen = dc.SelectObject(&pen);
        CBrush* oldBrush = dc.SelectObject(&brush);
        // Unlike Draw3dRect, this takes right and bottom coordinates and leaves them out: the
        // outline lies on 100 and 109, and column 110 stays white.
        dc.Rectangle(100, 10, 110, 20);
        EXPECT_EQ(dc.SelectObject(oldPen), &pen);
        EXPECT_EQ(dc.SelectObject(oldBrush), &brush);
    }
    EXPECT_EQ(At(image, 10, 10), RGB(0, 0, 255));
    EXPECT_EQ(At(image, 19, 19), RGB(0, 255, 0));
    EXPECT_EQ(At(image, 15, 15), kWhite);
    EXPECT_EQ(At(image, 50, 20), kBlack);
    EXPECT_EQ(At(image, 59, 20), kBlack);
    // The end point is not drawn.
    EXPECT_EQ(At(image, 60, 20), kWhite);
    EXPECT_EQ(At(image, 100, 10), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 109, 19), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 105, 15), RGB(0, 0, 200));
    EXPECT_EQ(At(image, 110, 15), kWhite);
}

TEST(GdiTest, DrawTextAligns)
{
    struct Case
    {
        const char* name;
        UINT format;
    };
    const std::vector<Case> cases = {
        {"left", DT_LEFT | DT_VCENTER | DT_SINGLELINE},
        {"centre", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {"right", DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
    };
    const CRect rect(20, 0, 180, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = WhiteImage();
        int width = 0;
        {
            CDC dc(&image);
            // Without a painted background only the glyphs themselves can count as ink.
            dc.SetBkMode(TRANSPARENT);
            width = dc.GetTextExtent(L"MMMM").cx;
            CRect target = rect;
            EXPECT_GT(dc.DrawText(L"MMMM", target, c.format), 0);
        }
        const auto [first, last] = InkColumns(image);
        ASSERT_GE(first, 0);
        // Glyphs need not fill their whole advance width, so the ink may begin or end a few pixels
        // away from the aligned edge.
        const int slack = 3;
        // DT_LEFT is zero and cannot be found with a mask, so left alignment has to be the case
        // that remains.
        if (c.format & DT_CENTER)
            EXPECT_NEAR((first + last) / 2, rect.CenterPoint().x, slack);
        else if (c.format & DT_RIGHT)
            EXPECT_NEAR(last, rect.right - 1, slack);
        else
            EXPECT_NEAR(first, rect.left, slack);
        EXPECT_LE(last - first + 1, width);
        EXPECT_GE(first, rect.left);
        EXPECT_LT(last, rect.right);
    }
}

TEST(GdiTest, CalcRectMeasuresWithoutDrawing)
{
    QImage image = WhiteImage();
    CDC dc(&image);
    const CSize extent = dc.GetTextExtent(L"File");

    // Starts as a single pixel, so the size found afterwards can only come from the measurement.
    // The left edge must stay at 10.
    CRect single(10, 10, 11, 11);
    const int height = dc.DrawText(L"File", single, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(single.left, 10);
    EXPECT_EQ(single.Width(), extent.cx);
    EXPECT_EQ(single.Height(), height);
    EXPECT_EQ(InkColumns(image).first, -1);

    // The mnemonic marker takes no room unless DT_NOPREFIX keeps it.
    CRect prefixed(0, 0, 1, 1);
    dc.DrawText(L"&File", prefixed, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(prefixed.Width(), extent.cx);
    CRect kept(0, 0, 1, 1);
    dc.DrawText(L"&File", kept, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_GT(kept.Width(), extent.cx);

    // Four words in the width of two must break at least once, which gives at least two line
    // heights.
    CRect wrapped(0, 0, extent.cx * 2, 1);
    dc.DrawText(L"File File File File", wrapped, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(wrapped.Height(), 2 * height);
    EXPECT_LE(wrapped.Width(), extent.cx * 2);
}

TEST(GdiTest, EllipsisKeepsTextInside)
{
    QImage image = WhiteImage();
    {
        CDC dc(&image);
        dc.SetBkMode(TRANSPARENT);
        CRect rect(0, 0, 40, 30);
        dc.DrawText(L"a very long text that does not fit", rect, DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    const auto [first, last] = InkColumns(image);
    // Some ink is required first; otherwise a call that drew nothing would pass as text that fits.
    ASSERT_GE(first, 0);
    EXPECT_LT(last, 40);
}

TEST(GdiTest, SaveAndRestoreAndCaps)
{
    QImage image = WhiteImage();
    CDC dc(&image);
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    dc.SetTextColor(RGB(1, 1, 1));
    // The return value is the depth of the stack of saved states, so the first save gives 1.
    const int saved = dc.SaveDC();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(dc.SetTextColor(RGB(2, 2, 2)), RGB(1, 1, 1));
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    // -1 means the latest saved state. Restoring it also removes it, so the same call fails a few
    // lines below, as does level 5, which was never saved.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 1, 1));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(5));
}

TEST(GdiTest, FontsRoundTripTheirLogFont)
{
    LOGFONTW in;
    // A negative height asks for a character height instead of a line cell height, and the sign
    // must survive the round trip.
    in.lfHeight = -15;
    in.lfWeight = FW_BOLD;
    in.lfItalic = 1;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&in));
    LOGFONTW out;
    EXPECT_GT(font.GetLogFont(&out), 0);
    EXPECT_EQ(out.lfHeight, -15);
    EXPECT_EQ(out.lfWeight, FW_BOLD);
    EXPECT_EQ(out.lfItalic, 1);
    // The handle must lead back to the very same object, not to another wrapper around it.
    EXPECT_EQ(CFont::FromHandle(static_cast<HFONT>(font)), &font);

    CFont points;
    ASSERT_TRUE(points.CreatePointFont(90, nullptr));
    points.GetLogFont(&out);
    // The size is in tenths of a point: 90 is 9 points, and 9 * 96 / 72 is 12 pixels, negative
    // because it is a character height.
    EXPECT_EQ(out.lfHeight, -12);

    QImage image = WhiteImage();
    CDC dc(&image);
    const CSize before = dc.GetTextExtent(L"Text");
    CFont* previous = dc.SelectObject(&font);
    // A fresh context must already hand out a font here, or there would be nothing to select again
    // afterwards.
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(dc.GetCurrentFont(), &font);
    EXPECT_GT(dc.GetTextExtent(L"Text").cy, 0);
    dc.SelectObject(previous);
    EXPECT_EQ(dc.GetTextExtent(L"Text"), before);
}

TEST(GdiTest, MemoryContextsAndBitmaps)
{
    QImage image = WhiteImage();
    {
        CDC target(&image);
        {
            // The memory context covers 20 by 10 pixels at (10, 10) but is drawn on with the
            // target's coordinates. Its block ends before the target is used again, and the fill
            // must then show up in the image.
            CMemDC memory(target, CRect(10, 10, 30, 20));
            memory.FillSolidRect(10, 10, 20, 10, RGB(0, 128, 0));
        }
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&target, 8, 6));
        CBitmap::BITMAP info;
        ASSERT_GT(bitmap.GetBitmap(&info), 0);
        EXPECT_EQ(info.bmWidth, 8);
        EXPECT_EQ(info.bmHeight, 6);
        EXPECT_EQ(info.bmBitsPixel, 32);
        CDC compatible;
        ASSERT_TRUE(compatible.CreateCompatibleDC(&target));
        // Selecting the bitmap makes it the surface that the next fill paints on; it stays
        // selected until BitBlt has read it.
        CBitmap* old = compatible.SelectObject(&bitmap);
        compatible.FillSolidRect(0, 0, 8, 6, RGB(0, 0, 255));
        // Copies 8 by 6 pixels to (50, 10), so column 57 and row 15 are the last ones covered.
        target.BitBlt(50, 10, 8, 6, &compatible, 0, 0, SRCCOPY);
        compatible.SelectObject(old);
    }
    EXPECT_EQ(At(image, 10, 10), RGB(0, 128, 0));
    EXPECT_EQ(At(image, 29, 19), RGB(0, 128, 0));
    EXPECT_EQ(At(image, 30, 19), kWhite);
    EXPECT_EQ(At(image, 50, 10), RGB(0, 0, 255));
    EXPECT_EQ(At(image, 57, 15), RGB(0, 0, 255));
    EXPECT_EQ(At(image, 58, 15), kWhite);
}

TEST(GdiTest, EdgesPaintTheirBorderOnly)
{
    QImage image = WhiteImage();
    CRect rect(10, 10, 30, 30);
    {
        CDC dc(&image);
        // BF_ADJUST shrinks the rectangle by the two pixels of the edge on each side, from 10..30
        // to 12..28. BF_MIDDLE is not given, so the inside keeps its white.
        ASSERT_TRUE(dc.DrawEdge(rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
    }
    EXPECT_EQ(rect, CRect(12, 12, 28, 28));
    EXPECT_NE(At(image, 10, 20), kWhite);
    EXPECT_EQ(At(image, 20, 20), kWhite);
}

TEST(GdiTest, ImageListsDrawWithTheirOverlay)
{
    CImageList images;
    ASSERT_TRUE(images.Create(4, 4, ILC_COLOR32, 0, 0));
    // Each call adds one plain image: red becomes index 0 and blue index 1.
    images.Add(RGB(255, 0, 0));
    images.Add(RGB(0, 0, 255));
    EXPECT_EQ(images.GetOverlayImage(1), -1);
    // Both calls must be refused: 16 is no valid overlay number, and image 2 does not exist.
    EXPECT_FALSE(images.SetOverlayImage(1, 16));
    EXPECT_FALSE(images.SetOverlayImage(2, 1));
    ASSERT_TRUE(images.SetOverlayImage(1, 1));
    QImage image = WhiteImage();
    {
        CDC dc(&image);
        EXPECT_TRUE(images.Draw(&dc, 0, POINT{0, 0}, ILD_NORMAL));
        // The overlay number travels in the style bits. Overlay 1 was tied to the blue image,
        // which therefore covers the red one at (10, 0).
        EXPECT_TRUE(images.Draw(&dc, 0, POINT{10, 0}, ILD_NORMAL | INDEXTOOVERLAYMASK(1)));
        EXPECT_FALSE(images.Draw(&dc, 2, POINT{20, 0}, ILD_NORMAL));
    }
    EXPECT_EQ(At(image, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 11, 1), RGB(0, 0, 255));
    EXPECT_EQ(At(image, 21, 1), kWhite);
}

TEST(GdiTest, RectsBehaveAsThePlatformsDo)
{
    CRect rect(0, 0, 10, 10);
    EXPECT_TRUE(rect.PtInRect(CPoint(9, 9)));
    EXPECT_FALSE(rect.PtInRect(CPoint(10, 9)));
    CRect other(5, 5, 20, 20);
    CRect both;
    EXPECT_TRUE(both.IntersectRect(rect, other));
    EXPECT_EQ(both, CRect(5, 5, 10, 10));
    // The two rectangles meet only at (10, 10), which the first one leaves out, so they share no
    // area. The earlier result in both must be cleared, not kept.
    EXPECT_FALSE(both.IntersectRect(rect, CRect(10, 10, 12, 12)));
    EXPECT_TRUE(both.IsRectNull());
}

} // namespace
