/*
 * Checks the docking classes, from their runtime class data up to saved floating groups. The first
 * tests need no frame: they look classes up by name, construct panes and work out the docking side
 * of a point. DockingClassesFrameTest then builds a real frame for each test, and MakePane docks
 * panes on its left for the tests to float, hide or pin. FloatingGroupTest adds group frames that
 * write their panes to a byte vector and read them back, which works only once a group has the
 * docking manager of the frame.
 */
#include "PaneTestClasses.h"

#include "base/platform/win/Archive.h"
#include "gui/platform/ui/AutoHide.h"
#include "gui/platform/ui/DockingManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kez::shell;
using namespace kez::shell::test;

namespace {

struct ClassCase
{
    const char* name;
    // The direct base, compared by pointer, so a class inserted between the two makes the case
    // fail.
    const CRuntimeClass* base;
    // When true, the schema must be 2 as well. The divider is the one case that can be created by
    // name but not serialized.
    bool serializable;
};

TEST(DockingClassesTest, RuntimeClassesAreEnrolledByName)
{
    const std::vector<ClassCase> cases = {
        {"CFDockablePane", RUNTIME_CLASS(CDockablePane), true},
        {"CFTabbedPane", RUNTIME_CLASS(CTabbedPane), true},
        {"CFPaneDialog", RUNTIME_CLASS(CPaneDialog), true},
        {"CFPaneDivider", RUNTIME_CLASS(CPaneDivider), false},
        {"CFPaneFrameWnd", RUNTIME_CLASS(CPaneFrameWnd), true},
        {"CFMultiPaneFrameWnd", RUNTIME_CLASS(CMultiPaneFrameWnd), true},
        {"CVDockablePaneBase", RUNTIME_CLASS(CFDockablePane), true},
        {"CVTabbedPane", RUNTIME_CLASS(CFTabbedPane), true},
        {"CVPaneDialog", RUNTIME_CLASS(CFPaneDialog), true},
        {"CVMultiPaneFrameWnd", RUNTIME_CLASS(CFMultiPaneFrameWnd), true},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CRuntimeClass* rtc = CRuntimeClass::FromName(c.name);
        // A missing name ends the whole test, because the lines below dereference rtc; the cases
        // after it then do not run.
        ASSERT_NE(rtc, nullptr);
        EXPECT_EQ(rtc->m_pBaseClass, c.base);
        std::unique_ptr<CObject> object(rtc->CreateObject());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetRuntimeClass(), rtc);
        EXPECT_EQ(object->IsSerializable(), c.serializable);
        if (c.serializable) {
            EXPECT_EQ(rtc->m_wSchema, 2u);
        }
    }
}

TEST(DockingClassesTest, ConstructedPanesHandTheirClassesToTheEngine)
{
    // Construction alone sets these classes; no window is created. Both families float a single
    // pane in CFPaneFrameWnd, but CVDockablePaneBase collects tabs in CVTabbedPane where
    // CFDockablePane uses CFTabbedPane.
    CFDockablePane pane;
    EXPECT_EQ(pane.GetMiniFrameRTC(), RUNTIME_CLASS(CFPaneFrameWnd));
    EXPECT_EQ(pane.GetTabbedPaneRTC(), RUNTIME_CLASS(CFTabbedPane));
    CVDockablePaneBase framework;
    EXPECT_EQ(framework.GetMiniFrameRTC(), RUNTIME_CLASS(CFPaneFrameWnd));
    EXPECT_EQ(framework.GetTabbedPaneRTC(), RUNTIME_CLASS(CVTabbedPane));
    CVTabbedPane tabbed;
    EXPECT_EQ(tabbed.GetTabbedPaneRTC(), RUNTIME_CLASS(CVTabbedPane));
    EXPECT_FALSE(tabbed.IsAutoDestroy());
    CVPaneDialog dialog;
    EXPECT_EQ(dialog.GetTabbedPaneRTC(), RUNTIME_CLASS(CVTabbedPane));
}

TEST(DockingClassesTest, AlignmentAtPoint)
{
    // The edges lie at 100 and 300 and the reach passed below is 10. An outer point at y 95 is 5
    // above the top and counts, while 200,200 is 100 away from each edge and gives 0 both inside
    // and outside.
    const CRect rect(100, 100, 300, 300);
    struct Case
    {
        const char* name;
        CPoint point;
        bool outer;
        DWORD enabled;
        bool marker;
        int markerIndex;
        DWORD expected;
    };
    // The inner top point is 15 below the edge, beyond the reach of 10, and still hits because the
    // caption height of 20 extends the top. The point 101,101 is within reach of top and left, and
    // top must win. Marker cases enable no side and pass a point far from the rectangle, so their
    // result has to come from the marker index and the outer flag alone.
    const std::vector<Case> cases = {
        {"outer top", {200, 95}, true, CBRS_ALIGN_ANY, false, 0, CBRS_ALIGN_TOP},
        {"outer left", {95, 200}, true, CBRS_ALIGN_ANY, false, 0, CBRS_ALIGN_LEFT},
        {"outer bottom", {200, 305}, true, CBRS_ALIGN_ANY, false, 0, CBRS_ALIGN_BOTTOM},
        {"outer right", {305, 200}, true, CBRS_ALIGN_ANY, false, 0, CBRS_ALIGN_RIGHT},
        {"outer inside is none", {200, 200}, true, CBRS_ALIGN_ANY, false, 0, 0},
        {"outer top disabled", {200, 95}, true, CBRS_ALIGN_LEFT, false, 0, 0},
        {"inner top with caption", {200, 115}, false, CBRS_ALIGN_ANY, false, 0, CBRS_ALIGN_TOP},
        {"inner left", {102, 200}, false, CBRS_ALIGN_ANY, false, 0, CBRS_ALIGN_LEFT},
        {"inner middle is none", {200, 200}, false, CBRS_ALIGN_ANY, false, 0, 0},
        {"top wins the corner", {101, 101}, false, CBRS_ALIGN_ANY, false, 0, CBRS_ALIGN_TOP},
        {"outer marker right", {0, 0}, true, 0, true, 1, CBRS_ALIGN_RIGHT},
        {"outer marker bottom", {0, 0}, true, 0, true, 3, CBRS_ALIGN_BOTTOM},
        {"inner marker left", {0, 0}, false, 0, true, 4, CBRS_ALIGN_LEFT},
        {"inner marker top", {0, 0}, false, 0, true, 6, CBRS_ALIGN_TOP},
        {"inner test ignores outer marker", {0, 0}, false, 0, true, 0, 0},
        {"centre marker has no side", {0, 0}, false, 0, true, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AlignmentAtPoint(c.point, rect, 10, c.outer, c.enabled, 20, c.marker, c.markerIndex), c.expected);
    }
}

class DockingClassesFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log and the two statics outlive a test, so they are reset before the frame is built;
        // otherwise the settings of an earlier test would carry over.
        Log().Clear();
        CTestPanesManager::useBase = false;
        CTestPanesManager::build = nullptr;
        frame = CreateFeatureFrame();
        ASSERT_NE(frame, nullptr);
    }

    void TearDown() override
    {
        // The pane objects go first, while the frame that is their parent still exists. The frame
        // is null only when SetUp could not create it.
        panes.clear();
        if (frame)
            frame->DestroyWindow();
    }

    // A console pane of the frame, docked on the left.
    template <class Pane> Pane* MakePane(UINT id, DWORD extraStyle = 0)
    {
        // The local pointer owns the pane until the vector takes it, so a failed Create frees the
        // pane and the caller gets null.
        auto pane = std::make_unique<Pane>();
        const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_LEFT | extraStyle;
        if (!pane->Create(L"Pane", frame, CRect(0, 0, 200, 200), TRUE, id, style))
            return nullptr;
        pane->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockPane(pane.get());
        // Taken before the move, which empties the local pointer. The caller only borrows the pane
        // and may use it until TearDown clears the vector.
        Pane* raw = pane.get();
        panes.push_back(std::move(pane));
        return raw;
    }

    CTestFeatureFrame* frame = nullptr;
    // Owns what MakePane returns, including panes a test has floated or whose window it has
    // destroyed.
    std::vector<std::unique_ptr<CDockablePane>> panes;
};

struct FloatCase
{
    const char* name;
    DWORD style;
    // Picks CTestPane instead of CFDockablePane. The choice shows only with CBRS_FLOAT_MULTI,
    // since both kinds float alone in the same frame class.
    bool framework;
    const CRuntimeClass* expected;
};

TEST_F(DockingClassesFrameTest, PanesFloatInTheConsolesFloatingFrames)
{
    const std::vector<FloatCase> cases = {
        {"plain pane", 0, false, RUNTIME_CLASS(CFPaneFrameWnd)},
        {"plain pane, several", CBRS_FLOAT_MULTI, false, RUNTIME_CLASS(CFMultiPaneFrameWnd)},
        {"framework pane", 0, true, RUNTIME_CLASS(CFPaneFrameWnd)},
        {"framework pane, several", CBRS_FLOAT_MULTI, true, RUNTIME_CLASS(CVMultiPaneFrameWnd)},
    };
    // Raised before each use, so the four panes get ids 701 to 704. They stay in the one frame
    // until TearDown and must not share an id.
    UINT id = 700;
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives both branches of the conditional the type CDockablePane*.
        CDockablePane* pane = c.framework ? static_cast<CDockablePane*>(MakePane<CTestPane>(++id, c.style))
                                          : MakePane<CFDockablePane>(++id, c.style);
        ASSERT_NE(pane, nullptr);
        // A docked pane has no mini frame, so the one found after FloatPane must come from the
        // floating itself.
        EXPECT_EQ(pane->GetParentMiniFrame(), nullptr);
        ASSERT_TRUE(pane->FloatPane(CRect(50, 50, 250, 250)));
        CPaneFrameWnd* miniFrame = pane->GetParentMiniFrame();
        ASSERT_NE(miniFrame, nullptr);
        EXPECT_EQ(miniFrame->GetRuntimeClass(), c.expected);
        EXPECT_EQ(GetDockingManagerOf(miniFrame), frame->GetDockingManager());
    }
}

TEST_F(DockingClassesFrameTest, DockingManagerOfWindows)
{
    CFDockablePane* pane = MakePane<CFDockablePane>(710);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(GetDockingManagerOf(frame), frame->GetDockingManager());
    // Null although the pane's parent frame has a manager: the lookup answers for the frame
    // windows, not for a pane docked in them.
    EXPECT_EQ(GetDockingManagerOf(pane), nullptr);
    EXPECT_EQ(GetDockingManagerOf(nullptr), nullptr);
    // Never created and never given a manager, unlike the mini frames that FloatPane makes.
    CFPaneFrameWnd orphan;
    EXPECT_EQ(GetDockingManagerOf(&orphan), nullptr);
}

TEST_F(DockingClassesFrameTest, OnePaneFrameCountsItsPane)
{
    CFDockablePane* pane = MakePane<CFDockablePane>(720);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->FloatPane(CRect(50, 50, 250, 250)));
    auto* miniFrame = dynamic_cast<CFPaneFrameWnd*>(pane->GetParentMiniFrame());
    ASSERT_NE(miniFrame, nullptr);
    EXPECT_EQ(miniFrame->GetPaneCount(), 1);
    EXPECT_EQ(miniFrame->GetVisiblePaneCount(), 1);
    // Hiding leaves the pane in its mini frame, so the pane count stays 1 while the visible count
    // drops to 0.
    pane->ShowPane(FALSE, FALSE, FALSE);
    EXPECT_EQ(miniFrame->GetPaneCount(), 1);
    EXPECT_EQ(miniFrame->GetVisiblePaneCount(), 0);

    // All three start with values opposite to the expected ones, so the checks prove that the call
    // clears them rather than leaving them alone.
    CRect rect(1, 2, 3, 4);
    BOOL drawTab = TRUE;
    CDockablePane* target = pane;
    miniFrame->CalcExpectedDockedRect(pane, CPoint(60, 60), rect, drawTab, &target);
    EXPECT_TRUE(rect.IsRectEmpty());
    EXPECT_FALSE(drawTab);
    EXPECT_EQ(target, nullptr);
}

TEST_F(DockingClassesFrameTest, AutoHideNeedsTheStyleAndAnEnabledSide)
{
    // A separate frame is needed because auto-hide must start out disabled; the fixture's frame
    // already lets a left pane hide.
    auto* plain = new CFrameWndEx;
    ASSERT_TRUE(plain->Create(nullptr, L"Plain", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
    plain->EnableDocking(CBRS_ALIGN_ANY);
    CFDockablePane pane;
    ASSERT_TRUE(pane.Create(L"Pane", plain, CRect(0, 0, 200, 200), TRUE, 731, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
    pane.EnableDocking(CBRS_ALIGN_ANY);
    plain->DockPane(&pane, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_FALSE(pane.CanAutoHide()) << "no side of the frame hides panes";
    // The pane is docked on the left, so enabling the right side alone must change nothing for it.
    plain->EnableAutoHidePanes(CBRS_ALIGN_RIGHT);
    EXPECT_FALSE(pane.CanAutoHide()) << "the pane's side does not hide panes";
    plain->EnableAutoHidePanes(CBRS_ALIGN_LEFT);
    EXPECT_TRUE(pane.CanAutoHide());
    // Removes just the auto-hide bit. The left side is still enabled here, so the style is shown
    // to be a condition of its own.
    pane.SetControlBarStyle(pane.GetControlBarStyle() & ~AFX_CBRS_AUTOHIDE);
    EXPECT_FALSE(pane.CanAutoHide());
    // The pane lives on the stack and outlasts the frame, so its window is destroyed before its
    // parent's.
    pane.DestroyWindow();
    plain->DestroyWindow();

    CFDockablePane windowless;
    EXPECT_FALSE(windowless.CanAutoHide());
}

TEST_F(DockingClassesFrameTest, AutoHiddenPaneIsVisibleWithItsBar)
{
    frame->EnableAutoHidePanes(CBRS_ALIGN_ANY);
    CFDockablePane* pane = MakePane<CFDockablePane>(740);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->SetAutoHideMode(TRUE, CBRS_ALIGN_LEFT, nullptr, FALSE), nullptr);
    ASSERT_TRUE(pane->IsAutoHideMode());
    CMFCAutoHideBar* bar = pane->GetAutoHideToolBar();
    ASSERT_NE(bar, nullptr);
    // This static is shared by all dockable panes, so it is put back at the end. The checks in
    // between use EXPECT, which does not return early and so cannot skip the restore.
    const BOOL saved = CDockablePane::m_bHideInAutoHideMode;
    CDockablePane::m_bHideInAutoHideMode = FALSE;
    EXPECT_FALSE(pane->IsVisible());
    CDockablePane::m_bHideInAutoHideMode = TRUE;
    // With the flag set, the pane reports whatever its auto-hide bar reports, whether shown or
    // not.
    EXPECT_EQ(pane->IsVisible(), bar->IsWindowVisible());
    CDockablePane::m_bHideInAutoHideMode = saved;
}

class FloatingGroupTest : public DockingClassesFrameTest
{
protected:
    // A floating group frame of the frame holding the panes.
    std::unique_ptr<CFMultiPaneFrameWnd> MakeGroup(const std::vector<CDockablePane*>& members)
    {
        auto group = std::make_unique<CFMultiPaneFrameWnd>();
        // Must precede any load: Serialize throws on a loading archive when the group has no
        // docking manager. An empty member list gives a group ready to be restored into.
        group->SetDockingManager(frame->GetDockingManager());
        if (!group->Create(L"Group", 0, CRect(10, 10, 300, 300), frame))
            return nullptr;
        for (CDockablePane* pane : members)
            group->AddPane(pane);
        return group;
    }
};

TEST_F(FloatingGroupTest, RestoreLeavesOutPanesThatNoLongerExist)
{
    CFDockablePane* first = MakePane<CFDockablePane>(801);
    CFDockablePane* second = MakePane<CFDockablePane>(802);
    CFDockablePane* third = MakePane<CFDockablePane>(803);
    ASSERT_TRUE(first && second && third);
    auto saved = MakeGroup({first, second, third});
    ASSERT_NE(saved, nullptr);
    std::vector<std::uint8_t> bytes;
    {
        // The inner scope ends the storing archive before its bytes are read.
        CArchive ar(bytes, CArchive::store);
        saved->Serialize(ar);
    }
    saved->DestroyWindow();
    // Only the window goes; the object stays in the fixture's vector. Its id is still in the saved
    // bytes but no longer leads to a pane.
    second->DestroyWindow();

    auto restored = MakeGroup({});
    ASSERT_NE(restored, nullptr);
    CArchive ar(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    restored->Serialize(ar);
    const std::vector<CDockablePane*> expected = {first, third};
    EXPECT_EQ(restored->GetPaneContainerManager().GetPanes(), expected);
    // The id of the missing pane must be read as well, or data stored after the group would be
    // read from the wrong place.
    EXPECT_TRUE(ar.IsBufferEmpty());
    restored->DestroyWindow();
}

TEST_F(FloatingGroupTest, RestoreFindsTabbedPanesByTheirOwnId)
{
    CFDockablePane* first = MakePane<CFDockablePane>(811);
    CFDockablePane* second = MakePane<CFDockablePane>(812);
    ASSERT_TRUE(first && second);
    CDockablePane* tabbed = second->AttachToTabWnd(first, DM_SHOW, TRUE);
    ASSERT_NE(tabbed, nullptr);
    ASSERT_TRUE(tabbed->IsKindOf(RUNTIME_CLASS(CBaseTabbedPane)));
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes, CArchive::store);
        // Written by hand as four values of 4 bytes: a count of 2, then -1, which says that the id
        // of a tabbed pane follows, then that id, then 9999. No pane has the id 9999, so that
        // entry is dropped and one pane remains.
        ar << static_cast<DWORD>(2) << static_cast<LONG>(-1) << static_cast<DWORD>(tabbed->GetDlgCtrlID())
           << static_cast<DWORD>(9999);
    }
    auto restored = MakeGroup({});
    ASSERT_NE(restored, nullptr);
    CArchive ar(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    restored->Serialize(ar);
    const std::vector<CDockablePane*> expected = {tabbed};
    EXPECT_EQ(restored->GetPaneContainerManager().GetPanes(), expected);
    restored->DestroyWindow();
}

TEST_F(FloatingGroupTest, DamagedDataIsRefused)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Values are little-endian. The second case announces 0x7FFFFFFF panes but holds a single id,
    // the third ends after the -1 that promises a tabbed pane's id, and the last has 2 of the 4
    // bytes of an id.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"count beyond the data", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},
        {"tabbed id missing", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"short id", {1, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto group = MakeGroup({});
        ASSERT_NE(group, nullptr);
        CArchive ar(std::span<const std::uint8_t>(c.bytes.data(), c.bytes.size()));
        EXPECT_THROW(group->Serialize(ar), CArchiveException);
        EXPECT_TRUE(group->GetPaneContainerManager().GetPanes().empty());
        group->DestroyWindow();
    }
}

TEST_F(FloatingGroupTest, LoadingWithoutDockingManagerIsRefused)
{
    // A count of zero is complete data, so the exception can only come from the missing docking
    // manager.
    const std::vector<std::uint8_t> bytes = {0, 0, 0, 0};
    CFMultiPaneFrameWnd group;
    CArchive ar(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    EXPECT_THROW(group.Serialize(ar), CArchiveException);
}

} // namespace

namespace {

TEST_F(DockingClassesFrameTest, CtrlWithThePinHidesEveryPaneOfTheSide)
{
    CFDockablePane* first = MakePane<CFDockablePane>(750);
    CFDockablePane* second = MakePane<CFDockablePane>(751);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->CanAutoHide());
    // TRUE stands for Ctrl being held. The presses build on each other: the first hides both
    // panes, the second brings both back from the other pane, and the last, without Ctrl, hides
    // its own pane only.
    first->OnPressPinButton(TRUE);
    EXPECT_TRUE(first->IsAutoHideMode());
    EXPECT_TRUE(second->IsAutoHideMode());
    second->OnPressPinButton(TRUE);
    EXPECT_FALSE(first->IsAutoHideMode());
    EXPECT_FALSE(second->IsAutoHideMode());
    first->OnPressPinButton(FALSE);
    EXPECT_TRUE(first->IsAutoHideMode());
    EXPECT_FALSE(second->IsAutoHideMode());
}

} // namespace
