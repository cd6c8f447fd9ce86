#pragma once

#include "gui/platform/ui/FrameWnd.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace kez::ui::test {

// A window with its own taskbar entry: TFrame::Display over a new owner frame opens a top-level
// widget without a Qt parent, still owned by that frame, and the owner's end takes it along.
// TFrame deletes itself with its window.
template <class TFrame> void ExpectOpensAsOwnTopLevelWindowOwnedByItsParent()
{
    auto* owner = new CFrameWnd;
    ASSERT_TRUE(owner->Create(nullptr, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 40, 700, 500)));
    TFrame::Display(owner);
    TFrame* window = TFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWidget()->parentWidget(), nullptr);
    EXPECT_TRUE(window->GetWidget()->isWindow());
    EXPECT_EQ(window->GetParent(), owner);
    owner->DestroyWindow();
    EXPECT_EQ(TFrame::FindOpen(), nullptr);
}

} // namespace kez::ui::test
