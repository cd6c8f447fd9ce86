/*
 * Panes are put through their life in a real frame: creation with an inner frame, showing and
 * hiding, floating, tabbing, auto-hide, and saving to and loading from the registry. The fixture
 * builds two panes through a callback that runs while the frame is being created, and the test
 * classes write each hook call to a shared log, which the tests clear just before the step they
 * judge. Log, class-wide switches and registry keys outlive a single test, so they are reset
 * around each one. Tests that depend on the screen show the frame first and wait for it.
 */
#include "PaneTestClasses.h"

#include <QToolButton>

#include "base/platform/win/Registry.h"
#include "gui/platform/ui/AutoHide.h"
#include "gui/platform/ui/DockingManager.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kez::shell;
using namespace kez::shell::test;

namespace {

constexpr UINT kPaneId = 621;
constexpr UINT kOtherPaneId = 622;
// Ends in a backslash because Section appends the rest of the key directly.
const wchar_t* const kProfile = L"Software\\KezTest\\PaneState\\";

class DockablePaneBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log().Clear();
        // These members are static and keep what an earlier test left in them, so each one gets
        // its starting value here.
        CTestPane::deleted = 0;
        CTestInnerFrame::allowClose = true;
        CTestFeatureFrame::allowClose = true;
        CTestPanesManager::useBase = false;
        // Has to be set before CreateFeatureFrame, which leads to this call and so fills in pane
        // and other. The second pane is only created if the first one was, and a failure of either
        // is returned as false.
        CTestPanesManager::build = [this](CTestPanesManager& manager, CFrameWndEx* frame) {
            pane = new CTestPane("pane");
            other = new CTestPane("other");
            manager.AddPane(1, pane);
            manager.AddPane(2, other);
            return pane->CreateIn(frame, kPaneId) && other->CreateIn(frame, kOtherPaneId);
        };
        frame = CreateFeatureFrame();
        ASSERT_NE(frame, nullptr);
        // Drops the calls logged while the frame and panes were created, so a test sees only its
        // own.
        Log().Clear();
        SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KezTest");
    }

    void TearDown() override
    {
        // The callback holds a pointer to this fixture, so it must not stay behind in the static
        // member.
        CTestPanesManager::build = nullptr;
        // Null when SetUp failed before it had a frame. Otherwise the panes are taken down first,
        // while their frame still exists.
        if (frame) {
            frame->GetPanesManager()->DestroyAllPanes(false, false);
            frame->DestroyWindow();
        }
        SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KezTest");
    }

    CTestFeatureFrame* frame = nullptr;
    CTestPane* pane = nullptr;
    CTestPane* other = nullptr;
};

TEST_F(DockablePaneBaseTest, CreatesItsInnerFrameThatFillsIt)
{
    ASSERT_NE(pane->GetInnerWindow(), nullptr);
    auto* inner = dynamic_cast<CTestInnerFrame*>(pane->GetInnerWindow());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetParent(), pane);
    std::wstring title;
    inner->GetWindowText(title);
    EXPECT_EQ(title, L"Frame within Wnd");
    ASSERT_NE(inner->GetViewTyped(), nullptr);
    // Exactly one initial update: a second one would mean that the view was set up twice.
    EXPECT_EQ(inner->GetViewTyped()->initialUpdates, 1);

    pane->SetWindowPos(nullptr, 0, 0, 240, 180, SWP_NOZORDER | SWP_NOMOVE);
    // The size message is also sent by hand, so the inner frame's layout does not depend on when
    // the move itself reports it.
    pane->SendMessage(WM_SIZE, 0, MAKELPARAM(240, 180));
    CRect rect;
    inner->GetClientRect(&rect);
    EXPECT_EQ(rect.Width(), 240);
    EXPECT_EQ(rect.Height(), 180);
}

TEST_F(DockablePaneBaseTest, FailsWithoutFrameManager)
{
    CTestPane failing("failing");
    // Without a frame manager there is no inner frame to make, so the creation must fail as a
    // whole and leave no window.
    failing.makeManager = false;
    EXPECT_FALSE(failing.CreateIn(frame, 700));
    EXPECT_EQ(failing.GetSafeHwnd(), nullptr);
}

struct ShowCase
{
    const char* name;
    BOOL show;
    std::vector<std::string> expected;
};

TEST_F(DockablePaneBaseTest, ShowPaneTellsTheHooksInOrder)
{
    const std::vector<ShowCase> cases = {
        {"hide", FALSE, {"pane:beforeHide", "pane:hideChildren", "pane:afterHide"}},
        {"show", TRUE, {"pane:beforeShow", "pane:restoreChildren", "pane:afterShow"}},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Log().Clear();
        pane->ShowPane(c.show, FALSE, FALSE);
        // Compares the entire log, so a hook that is missing, extra or out of order fails.
        EXPECT_EQ(Log().calls, c.expected);
        EXPECT_EQ(pane->IsVisible() != FALSE, c.show != FALSE);
    }
}

TEST_F(DockablePaneBaseTest, HidingWithoutWindowTellsNothing)
{
    CTestPane windowless("windowless");
    windowless.ShowPane(FALSE, FALSE, FALSE);
    EXPECT_TRUE(Log().calls.empty());
}

TEST_F(DockablePaneBaseTest, LeavingAutoHideTellsNoHook)
{
    frame->EnableAutoHidePanes(CBRS_ALIGN_ANY);
    pane->SetAutoHideMode(TRUE, CBRS_ALIGN_LEFT, nullptr, FALSE);
    ASSERT_TRUE(pane->IsAutoHideMode());
    // Entering auto-hide may log calls of its own; only those made on the way out count. The loop
    // rules out the two hooks for children and lets others pass.
    Log().Clear();
    pane->UnSetAutoHideMode(nullptr);
    for (const std::string& call : Log().calls) {
        EXPECT_NE(call, "pane:hideChildren");
        EXPECT_NE(call, "pane:restoreChildren");
    }
    EXPECT_FALSE(pane->IsAutoHideMode());
}

TEST_F(DockablePaneBaseTest, HideTemporarilyLeavesDockedPanesAlone)
{
    // The call is meant for floating panes: a docked one stays visible, gets no mark and logs
    // nothing.
    pane->HideTemporarily();
    EXPECT_TRUE(pane->IsVisible());
    EXPECT_FALSE(pane->IsProgrammaticallyHidden());
    EXPECT_TRUE(Log().calls.empty());
}

TEST_F(DockablePaneBaseTest, FloatingPaneHiddenTemporarilyComesBackAfterSaveAndLoad)
{
    ASSERT_TRUE(pane->FloatPane(CRect(100, 100, 300, 300)));
    ASSERT_NE(pane->GetParentMiniFrame(), nullptr);
    pane->HideTemporarily();
    EXPECT_FALSE(pane->IsVisible());
    EXPECT_TRUE(pane->IsProgrammaticallyHidden());

    ASSERT_TRUE(pane->SaveState(kProfile));
    CTestPane restored("restored");
    ASSERT_TRUE(restored.CreateIn(frame, kPaneId + 100));
    // The new pane has the id 721, but the state was saved under 621, so the id to load has to be
    // given explicitly.
    ASSERT_TRUE(restored.LoadState(kProfile, kPaneId));
    EXPECT_TRUE(restored.IsProgrammaticallyHidden());
    // The loaded mark must be enough for a pane that was never hidden itself to be shown again and
    // to lose the mark.
    restored.RestoreTemporarilyHidden();
    EXPECT_FALSE(restored.IsProgrammaticallyHidden());
    EXPECT_TRUE(restored.IsVisible());
    restored.DestroyWindow();

    // Neither the save nor the other pane's restore may have used up the mark of the original.
    pane->RestoreTemporarilyHidden();
    EXPECT_TRUE(pane->IsVisible());
    EXPECT_FALSE(pane->IsProgrammaticallyHidden());
}

// Section(L"Panes", L"Pane", 621) gives "Software\KezTest\PaneState\Panes\Pane-621".
std::wstring Section(const wchar_t* postfix, const wchar_t* stem, UINT index)
{
    return std::wstring(kProfile) + postfix + L"\\" + stem + L"-" + std::to_wstring(index);
}

// Creates the key if needed. A failed ASSERT leaves only this helper, so the calling test goes on
// and fails at its own checks.
void WriteDword(const std::wstring& key, const wchar_t* name, DWORD value)
{
    HKEY hkey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hkey, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(hkey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(hkey);
}

TEST_F(DockablePaneBaseTest, StoredHiddenMarkOtherThanOneLoadsAsFalse)
{
    // The mark is compared with 1 and not merely tested for nonzero: 2 and 0xFFFFFFFF both load as
    // false.
    const std::vector<std::pair<DWORD, bool>> cases = {{0, false}, {1, true}, {2, false}, {0xFFFFFFFF, false}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        // Some value in the pane's own section makes that section exist; the mark itself is in the
        // second one.
        WriteDword(Section(L"Panes", L"Pane", kPaneId), L"ID", kPaneId);
        WriteDword(Section(L"BasePanes", L"BasePane", kPaneId), L"IsProgrammaticallyHidden", stored);
        EXPECT_TRUE(pane->LoadState(kProfile));
        EXPECT_EQ(pane->IsProgrammaticallyHidden(), expected);
    }
}

// Loading is not all or nothing: the width of 123 is already applied when the second section turns
// out to be missing, and it stays although the result is false.
TEST_F(DockablePaneBaseTest, LoadWithOnlyThePaneSectionFailsAfterApplyingIt)
{
    WriteDword(Section(L"Panes", L"Pane", kPaneId), L"MRUWidth", 123);
    EXPECT_FALSE(pane->LoadState(kProfile));
    EXPECT_EQ(pane->GetMRUWidth(), 123);
}

TEST_F(DockablePaneBaseTest, SaveWritesBothSections)
{
    EXPECT_TRUE(pane->SaveState(kProfile));
    HKEY hkey = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Section(L"BasePanes", L"BasePane", kPaneId).c_str(), 0, KEY_READ, &hkey),
              ERROR_SUCCESS);
    // Starts at 7, which is neither expected value, so a query that writes nothing cannot pass.
    // The size is both input and output and is set again before the next query.
    DWORD value = 7;
    DWORD size = sizeof value;
    EXPECT_EQ(
        RegQueryValueExW(hkey, L"IsProgrammaticallyHidden", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(value, 0u);
    value = 7;
    size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(hkey, L"IsVisible", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    RegCloseKey(hkey);
    // For this section it is enough that the key can be opened.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Section(L"Panes", L"Pane", kPaneId).c_str(), 0, KEY_READ, &hkey),
              ERROR_SUCCESS);
    RegCloseKey(hkey);
}

TEST_F(DockablePaneBaseTest, IsPaneShownFollowsVisibilityAndResetsOutputs)
{
    // Pointers that are not null and never followed: they only show that the call clears its
    // outputs even when it has nothing to report.
    CMFCAutoHideButton* button = reinterpret_cast<CMFCAutoHideButton*>(1);
    CMFCBaseTabCtrl* tabs = reinterpret_cast<CMFCBaseTabCtrl*>(1);
    int index = 5;
    EXPECT_TRUE(pane->IsPaneShown(true, true, &button, &tabs, &index));
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(tabs, nullptr);
    EXPECT_EQ(index, 0);
    pane->ShowPane(FALSE, FALSE, FALSE);
    EXPECT_FALSE(pane->IsPaneShown(true, true));
    // Activating a hidden pane has to show it again, not just give it the focus.
    pane->ActivatePane();
    EXPECT_TRUE(pane->IsVisible());
    EXPECT_TRUE(pane->IsPaneShown(true, true));
}

TEST_F(DockablePaneBaseTest, TabbedPaneShowsOnlyTheActiveTab)
{
    CDockablePane* tabbed = other->AttachToTabWnd(pane, DM_SHOW, TRUE);
    ASSERT_NE(tabbed, nullptr);
    EXPECT_TRUE(tabbed->IsKindOf(RUNTIME_CLASS(CVTabbedPane)));
    CMFCBaseTabCtrl* tabs = nullptr;
    int otherIndex = -1;
    const bool otherShown = other->IsPaneShown(false, true, nullptr, &tabs, &otherIndex);
    const bool paneShown = pane->IsPaneShown(false, true);
    // Exactly one of the two is shown. Which one is left open, so the test picks the hidden pane
    // by itself and activates that.
    EXPECT_NE(otherShown, paneShown);
    ASSERT_NE(tabs, nullptr);
    CTestPane* hidden = otherShown ? pane : other;
    hidden->ActivatePane();
    EXPECT_TRUE(hidden->IsPaneShown(false, true));
}

} // namespace

namespace {

// Inner frames that refuse their creation before they have a window, or in WM_CREATE.
class CRefusedBeforeWindow : public CVFrameWnd<CTestView>
{
protected:
    // FALSE here stops the creation before any window exists.
    BOOL PreCreateWindow(CREATESTRUCT& /*cs*/) override { return FALSE; }
};

class CRefusedInCreate : public CVFrameWnd<CTestView>
{
protected:
    // FALSE here makes WM_CREATE fail, so a window that already exists is destroyed again.
    BOOL OnCreateClient(LPCREATESTRUCT /*lpcs*/, CCreateContext* /*pContext*/) override { return FALSE; }
};

// A pane whose inner frame class is chosen by the template argument, so each way of failing can be
// tried on the same pane code.
template <class Frame> class CPaneOf : public CVDockablePaneBase
{
public:
    CVFrameManagerBase* CreateFrameManager() override { return new CVFrameManager<Frame>; }
};

TEST_F(DockablePaneBaseTest, PaneWhoseInnerFrameFailsIsNotCreated)
{
    CPaneOf<CRefusedBeforeWindow> before;
    EXPECT_FALSE(before.Create(L"Before", frame, CRect(0, 0, 100, 100), TRUE, 710, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(before.GetSafeHwnd(), nullptr);
    CPaneOf<CRefusedInCreate> inCreate;
    EXPECT_FALSE(inCreate.Create(L"In create", frame, CRect(0, 0, 100, 100), TRUE, 711, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(inCreate.GetSafeHwnd(), nullptr);
    // The refused frame had a window for a moment, so the pane must not be left with a pointer to
    // it.
    EXPECT_EQ(inCreate.GetInnerWindow(), nullptr);
}

} // namespace

namespace {

// Answers whether a context request on the pane opened a pop-up menu (closing it).
bool OpensMenu(CWnd* pane, QPoint global)
{
    // The timer is started before the message is sent, because an open menu can hold up
    // SendMessage until something closes it. It writes to this local by reference, so the 150 ms
    // wait at the end has to outlast its 100 ms.
    bool opened = false;
    QTimer::singleShot(100, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    // Goes through SHORT so that negative coordinates keep their 16-bit form: -1 becomes 0xFFFF,
    // and a pair of them is how a request from the keyboard is marked.
    const auto x = static_cast<WORD>(static_cast<SHORT>(global.x()));
    const auto y = static_cast<WORD>(static_cast<SHORT>(global.y()));
    pane->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane->GetSafeHwnd()), MAKELPARAM(x, y));
    QTest::qWait(150);
    return opened;
}

TEST_F(DockablePaneBaseTest, DockingMenuOnlyOnTheCaption)
{
    frame->ShowWindow(SW_SHOW);
    // The caption needs its final place on the screen, as the requests are told apart by global
    // position.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->GetWidget()->window()));
    QWidget* dock = pane->GetDockingWidget();
    ASSERT_NE(dock, nullptr);
    auto* caption = dock->findChild<QWidget*>(QStringLiteral("PaneCaption"));
    ASSERT_NE(caption, nullptr);
    ASSERT_TRUE(caption->isVisible());
    CWnd* inner = pane->GetInnerWindow();
    ASSERT_NE(inner, nullptr);

    EXPECT_FALSE(OpensMenu(pane, QPoint(-1, -1))) << "a keyboard request shows nothing";
    EXPECT_FALSE(OpensMenu(pane, inner->GetWidget()->mapToGlobal(inner->GetWidget()->rect().center())))
        << "a right click in the inner window is the inner window's";
    EXPECT_TRUE(OpensMenu(pane, caption->mapToGlobal(caption->rect().center())));
}

TEST_F(DockablePaneBaseTest, AutoHiddenPaneIsShownOnlyWhenSlidOut)
{
    frame->ShowWindow(SW_SHOW);
    ASSERT_NE(pane->SetAutoHideMode(TRUE, CBRS_ALIGN_LEFT, nullptr, FALSE), nullptr);
    // The switch belongs to the class and so applies to every pane; it is put back after the loop.
    const BOOL saved = CDockablePane::m_bHideInAutoHideMode;
    for (BOOL hideInAutoHide : {FALSE, TRUE}) {
        SCOPED_TRACE(hideInAutoHide);
        CDockablePane::m_bHideInAutoHideMode = hideInAutoHide;
        // Each round starts with the pane slid in, as the round before left it out. The slide
        // takes time, so both waits also require that it has stopped moving.
        pane->Slide(FALSE, FALSE);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->IsSlidOut() && !pane->IsSliding(); }, 5000));
        CMFCAutoHideButton* button = nullptr;
        // Not shown while slid in, whichever way the switch is set, but the button is still handed
        // out.
        EXPECT_FALSE(pane->IsPaneShown(true, false, &button));
        EXPECT_NE(button, nullptr) << "the pane's button on the bar is reported";
        pane->ActivatePane();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->IsSlidOut() && !pane->IsSliding(); }, 5000));
        // Without the switch an auto-hidden pane never counts as shown.
        EXPECT_EQ(pane->IsPaneShown(true, false), hideInAutoHide != FALSE);
    }
    CDockablePane::m_bHideInAutoHideMode = saved;
}

} // namespace
