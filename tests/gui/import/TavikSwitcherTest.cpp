// The group switcher on a small window: a frame with two controls inside (one on its caption
// line), one control outside and an alternative frame over the same place.

#include "gui/import/TavikImportGroupSwitcher.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/Wnd.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The ids start at 1 because Init takes 0 to mean that no frame or no alternative is given.
enum : UINT
{
    kFrame = 1,
    kInside = 2,
    kCaptionLine = 3,
    kOutside = 4,
    kAlternative = 5,
};

class TavikSwitcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 400, 200}, nullptr, 0));
        // The caption line control lies just below the frame's top edge, at 15 to 22 against 10,
        // and the alternative has exactly the frame's rectangle.
        Add(kFrame, {10, 10, 210, 110});
        Add(kInside, {20, 40, 100, 60});
        Add(kCaptionLine, {20, 15, 100, 22});
        Add(kOutside, {300, 10, 380, 30});
        Add(kAlternative, {10, 10, 210, 110});
        QCoreApplication::processEvents();
    }

    void Add(UINT id, RECT rect)
    {
        auto control = std::make_unique<CStatic>();
        ASSERT_TRUE(control->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rect, &m_parent, id));
        m_controls.push_back(std::move(control));
    }

    // IsWindowVisible also looks at the parents, so the parent window has to be created visible
    // for this to tell anything about the control.
    bool Visible(UINT id) const { return m_parent.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != FALSE; }

    // Declared before the controls: members are destroyed in reverse order, so the controls go
    // before their parent.
    CWnd m_parent;
    std::vector<std::unique_ptr<CStatic>> m_controls;
};

TEST_F(TavikSwitcherTest, InitTakesTheControlsInsideAndMovesTheAlternative)
{
    CTavikImportGroupSwitcher switcher(&m_parent, kFrame, kAlternative);
    // The frame's own bottom-right corner lies on its edge, so it is appended after the rest.
    EXPECT_EQ(switcher.GetFirstGroup(), (std::vector<UINT>{kInside, kCaptionLine, kFrame}));
    EXPECT_EQ(switcher.GetSecondGroup(), (std::vector<UINT>{kAlternative}));
    EXPECT_TRUE(switcher.IsFirstShown());
    // Building the switcher already hides the second group; no call to ShowFirst is needed.
    EXPECT_FALSE(Visible(kAlternative));
    EXPECT_TRUE(Visible(kOutside));
}

TEST_F(TavikSwitcherTest, InitAndToggleRefuseWithoutWindowOrFrame)
{
    CTavikImportGroupSwitcher empty;
    EXPECT_FALSE(empty.Init(nullptr, kFrame, 0));
    EXPECT_FALSE(empty.Toggle());
    EXPECT_FALSE(empty.Toggle());
    CTavikImportGroupSwitcher noFrame;
    EXPECT_FALSE(noFrame.Init(&m_parent, 0, 0));
    // 99 is an id that no control on the window has.
    EXPECT_FALSE(noFrame.Init(&m_parent, 99, 0));
    EXPECT_TRUE(noFrame.GetFirstGroup().empty());
    EXPECT_FALSE(noFrame.Toggle());
    // A frame given earlier is kept when a later call gives none.
    EXPECT_TRUE(empty.Init(&m_parent, 0, 0));
    // Init succeeds with a frame id of 0 because the failed call above had already stored kFrame.
    // The frame itself is missing from the group: without an alternative it has nothing to be
    // swapped with.
    EXPECT_EQ(empty.GetFirstGroup(), (std::vector<UINT>{kInside, kCaptionLine}));

    CTavikImportGroupSwitcher plain;
    EXPECT_TRUE(plain.Init(&m_parent, kFrame, 0));
    EXPECT_EQ(plain.GetFirstGroup(), (std::vector<UINT>{kInside, kCaptionLine}));
    EXPECT_TRUE(plain.GetSecondGroup().empty());
}

TEST_F(TavikSwitcherTest, ToggleSwapsTheGroupsAndKeepsTheCaptionLine)
{
    CTavikImportGroupSwitcher switcher(&m_parent, kFrame, kAlternative);
    struct SStep
    {
        bool second;
        bool frame, inside, alternative, firstShown;
    };
    // Each direction is asked for twice in a row. The repeated call must report success and change
    // nothing.
    const SStep steps[] = {
        {true, false, false, true, false},
        {true, false, false, true, false},
        {false, true, true, false, true},
        {false, true, true, false, true},
    };
    for (const SStep& step : steps) {
        EXPECT_TRUE(step.second ? switcher.ShowSecond() : switcher.ShowFirst());
        EXPECT_EQ(Visible(kFrame), step.frame);
        EXPECT_EQ(Visible(kInside), step.inside);
        EXPECT_EQ(Visible(kAlternative), step.alternative);
        EXPECT_EQ(switcher.IsFirstShown(), step.firstShown);
        // The caption line control belongs to the first group and yet stays visible when that
        // group is hidden.
        EXPECT_TRUE(Visible(kCaptionLine));
        EXPECT_TRUE(Visible(kOutside));
    }
    // The steps end with the first group shown, so toggling leads to the second.
    EXPECT_TRUE(switcher.Toggle());
    EXPECT_FALSE(switcher.IsFirstShown());
}

TEST_F(TavikSwitcherTest, MoveToSecondHidesAndSwitchesWithTheAlternative)
{
    CTavikImportGroupSwitcher switcher(&m_parent, kFrame, kAlternative);
    // The first group is showing, so a control moved to the second disappears at once. It leaves
    // its old list and is appended after the alternative.
    switcher.MoveToSecond(kInside);
    EXPECT_FALSE(Visible(kInside));
    EXPECT_EQ(switcher.GetFirstGroup(), (std::vector<UINT>{kCaptionLine, kFrame}));
    EXPECT_EQ(switcher.GetSecondGroup(), (std::vector<UINT>{kAlternative, kInside}));
    switcher.ShowSecond();
    EXPECT_TRUE(Visible(kInside));
    switcher.ShowFirst();
    EXPECT_FALSE(Visible(kInside));
}

TEST_F(TavikSwitcherTest, AnchorsOfTheFrameReachItsAlternative)
{
    using Anchor = CTavikImportGroupSwitcher::Anchor;
    CTavikImportGroupSwitcher switcher(&m_parent, kFrame, kAlternative);
    struct SCase
    {
        Anchor bottomRight;
        Anchor alternativeBottomRight;
    };
    // The alternative keeps the first number of the frame's bottom-right anchor but not always the
    // second. In these cases its second number is the frame's second less its first: 100 - 100 =
    // 0, 100 - 50 = 50, 0 - 0 = 0.
    const SCase cases[] = {{{100, 100}, {100, 0}}, {{50, 100}, {50, 50}}, {{0, 0}, {0, 0}}};
    for (const SCase& c : cases) {
        // Adding an anchor for the same control again replaces the earlier one, for the frame and
        // its alternative alike.
        switcher.AddAnchor(kFrame, {0, 10}, c.bottomRight);
        const auto& anchors = switcher.GetAnchors();
        ASSERT_EQ(anchors.count(kAlternative), 1u);
        EXPECT_EQ(anchors.at(kFrame).second, c.bottomRight);
        EXPECT_EQ(anchors.at(kAlternative).first, (Anchor{0, 10}));
        EXPECT_EQ(anchors.at(kAlternative).second, c.alternativeBottomRight);
    }
    switcher.AddAnchor(kInside, {0, 0}, {100, 100});
    // The frame, its alternative and kInside: an ordinary control adds one entry, only the frame
    // brings a second with it.
    EXPECT_EQ(switcher.GetAnchors().size(), 3u);
}

} // namespace
