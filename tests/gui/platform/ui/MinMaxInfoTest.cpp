#include "support/UiTestSupport.h"

#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/MinMaxInfo.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Answers the tracking sizes it is given; counts the questions.
class CTrackedFrame : public CFrameWnd
{
public:
    std::optional<POINT> minTrack;
    std::optional<POINT> maxTrack;
    int asked = 0;

    void OnGetMinMaxInfo(MINMAXINFO* lpMMI)
    {
        ++asked;
        if (minTrack)
            lpMMI->ptMinTrackSize = *minTrack;
        if (maxTrack)
            lpMMI->ptMaxTrackSize = *maxTrack;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTrackedFrame, CFrameWnd)
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

class CTrackedChild : public CWnd
{
public:
    POINT minTrack{0, 0};
    int asked = 0;

    void OnGetMinMaxInfo(MINMAXINFO* lpMMI)
    {
        ++asked;
        lpMMI->ptMinTrackSize = minTrack;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTrackedChild, CWnd)
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

TEST(MinMaxInfoTest, CreationAppliesTheTrackingSizesTheHandlerAnswers)
{
    struct Case
    {
        const char* name;
        std::optional<POINT> minTrack;
        std::optional<POINT> maxTrack;
        QSize minimum;
        QSize maximum;
    };
    const Case cases[] = {
        {"minimum only", POINT{532, 148}, std::nullopt, QSize(532, 148), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)},
        {"both", POINT{300, 200}, POINT{900, 700}, QSize(300, 200), QSize(900, 700)},
        {"nothing changed", std::nullopt, std::nullopt, QSize(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames delete themselves with their windows.
        auto* frame = new CTrackedFrame;
        frame->minTrack = c.minTrack;
        frame->maxTrack = c.maxTrack;
        ASSERT_TRUE(frame->Create(nullptr, L"tracked", WS_OVERLAPPEDWINDOW, CRect(10, 10, 110, 60)));
        EXPECT_EQ(frame->asked, 1);
        QWidget* widget = frame->GetWidget();
        EXPECT_EQ(widget->minimumSize(), c.minimum);
        EXPECT_EQ(widget->maximumSize(), c.maximum);
        // Shown, the window is never below its minimum; showing does not ask again.
        frame->ShowWindow(SW_SHOW);
        EXPECT_GE(widget->width(), c.minimum.width());
        EXPECT_GE(widget->height(), c.minimum.height());
        frame->ShowWindow(SW_HIDE);
        frame->ShowWindow(SW_SHOW);
        EXPECT_EQ(frame->asked, 1);
        frame->DestroyWindow();
    }
}

TEST(MinMaxInfoTest, AChildWindowGetsItsMinimumTooAndOthersAreNotAsked)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"host", WS_OVERLAPPEDWINDOW, CRect(10, 10, 610, 410)));
    CTrackedChild child;
    child.minTrack = POINT{120, 80};
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 50, 50), frame, 5));
    CWnd plain;
    ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_VISIBLE, CRect(60, 0, 110, 50), frame, 6));
    frame->ShowWindow(SW_SHOW);
    EXPECT_EQ(child.asked, 1);
    EXPECT_EQ(child.GetWidget()->minimumSize(), QSize(120, 80));
    EXPECT_EQ(plain.GetWidget()->minimumSize(), QSize(0, 0));
    child.DestroyWindow();
    plain.DestroyWindow();
    frame->DestroyWindow();
}

} // namespace
