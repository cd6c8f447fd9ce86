/*
 * Compares the pictures in a dialog's static controls with the frames that show them. PicturesOf
 * gathers the pairs of sizes and ExpectPicturesFillTheirFrames judges them.
 */
#pragma once

#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/WindowDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace kez::login::test {

// The pictures of the dialog's bitmap statics: the picture's size and its frame's.
inline std::vector<std::pair<QSize, QSize>> PicturesOf(CWnd& dialog)
{
    std::vector<std::pair<QSize, QSize>> pictures;
    // Walks the direct children only; a static inside a nested child window is not found.
    for (CWnd* child = dialog.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        auto* picture = dynamic_cast<CStatic*>(child);
        if (!picture || !picture->GetBitmap() || !picture->GetWidget())
            continue;
        pictures.emplace_back(CBitmap::FromHandle(picture->GetBitmap())->Pixmap().size(),
                              picture->GetWidget()->contentsRect().size());
    }
    return pictures;
}

// A picture fills most of its frame and fits in it.
inline void ExpectPicturesFillTheirFrames(CWnd& dialog)
{
    const std::vector<std::pair<QSize, QSize>> pictures = PicturesOf(dialog);
    // Without this a dialog that lost its pictures would pass, as the loop would have nothing to
    // judge.
    ASSERT_FALSE(pictures.empty());
    for (const auto& [picture, frame] : pictures) {
        // The shorter sides are compared, so a picture need not have the frame's proportions. In a
        // frame of 40x30 the side is 30 and the picture's shorter side must be at least 22 (90 /
        // 4, rounded down).
        const int side = std::min(frame.width(), frame.height());
        EXPECT_GE(std::min(picture.width(), picture.height()), side * 3 / 4)
            << picture.width() << "x" << picture.height() << " in " << frame.width() << "x" << frame.height();
        EXPECT_LE(picture.width(), frame.width());
        EXPECT_LE(picture.height(), frame.height());
    }
}

} // namespace kez::login::test
