#include "gui/shell/panes/StandardListViewBase.h"

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/StatusBar.h"
#include "gui/platform/ui/StringTable.h"
#include "gui/platform/ui/ToolBar.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "support/UiTestSupport.h"
#include "support/Wait.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <vector>

using namespace kez::shell;
using kez::test::WaitUntil;
using kez::ui::test::RunLoopUntil;

namespace {

constexpr UINT kToolBarResource = 39801;
constexpr UINT kMenuResource = 39802;
constexpr UINT kEmptyMenuResource = 39803;
constexpr UINT kListId = 39804;
constexpr UINT kOwnCommand = 39805;

const kez::ui::CToolBarTemplateRegistrar
    g_toolBar(kToolBarResource, {{kIdToggleFilterPane, kIdToggleDetailsPane, 0, kIdToggleToolBar, kIdToggleStatusBar}});
const kez::ui::CMenuTemplateRegistrar g_menu(kMenuResource,
                                             {kez::ui::MenuPopup(L"List", {kez::ui::MenuItem(kOwnCommand, L"&Open")})});
const kez::ui::CMenuTemplateRegistrar g_emptyMenu(kEmptyMenuResource, {kez::ui::MenuPopup(L"List", {})});

// Fills the list with plain rows; it holds before the row at holdAt until that moves or
// it is asked to stop.
class CTestFillThread : public CVListFillThread
{
public:
    static const UINT m_stcuiStartFillList;
    static const UINT m_stcuiAddEntryToList;
    static const UINT m_stcuiEndFillList;

    static inline std::atomic<std::size_t> rows{25};
    static inline std::atomic<std::size_t> holdAt{SIZE_MAX};
    static inline std::atomic<bool> holding{false};
    static inline std::atomic<int> alive{0};

    explicit CTestFillThread(HWND owner)
        : CVListFillThread(owner, {m_stcuiStartFillList, m_stcuiAddEntryToList, m_stcuiEndFillList})
    {
        ++alive;
    }
    ~CTestFillThread() override { --alive; }

protected:
    std::size_t GetNumberOfRows() override { return rows; }
    CRowForVListCtrl* CreateRow(std::size_t index) override
    {
        while (index == holdAt && !IsStopRequested(nullptr)) {
            holding = true;
            ::Sleep(1);
        }
        holding = false;
        return IsStopRequested(nullptr) ? nullptr : new CRowForVListCtrl;
    }
};

const UINT CTestFillThread::m_stcuiStartFillList = RegisterStartFillListMessage(L"CTestFillThread");
const UINT CTestFillThread::m_stcuiAddEntryToList = RegisterAddEntryToListMessage(L"CTestFillThread");
const UINT CTestFillThread::m_stcuiEndFillList = RegisterEndFillListMessage(L"CTestFillThread");

class CTestListView;

// The inner frame's bars; a test may leave either out.
class CTestInnerManager : public CVDockablePanesManagerInnerStandard<CFMFCToolBarNonFloatable>
{
public:
    static inline bool withToolBar = true;
    static inline bool withStatusBar = true;
    static inline UINT toolBarResource = kToolBarResource;
    unsigned GetToolBarId() override { return withToolBar ? 39810 : 0; }
    unsigned GetToolBarResourceId() override { return toolBarResource; }
    unsigned GetStatusBarId() override { return withStatusBar ? 213 : 0; }
};

class CTestPanesManager;
using CTestOuterBase = CVFrameWndExStandard<CTestListView, CTestPanesManager, CTestInnerManager>;
using CTestInnerFrame = CTestOuterBase::InnerStandardFrame;

class CTestListView : public CVStandardListViewBase<CTestInnerFrame, CTestFillThread>
{
public:
    CTestListView() : CVStandardListViewBase<CTestInnerFrame, CTestFillThread>(0) {}

    static inline UINT contextMenuId = kMenuResource;

    CVListCtrl* GetListCtrl() override { return m_list.GetSafeHwnd() ? &m_list : nullptr; }
    void OnInitialUpdate() override
    {
        CVStandardListViewBase::OnInitialUpdate();
        if (!m_list.GetSafeHwnd())
            m_list.Create(L"ListView", nullptr,
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                          CRect(0, 0, 300, 200), this, kListId);
        m_list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    }
    using CVStandardListViewBase::GetStatusBar;

protected:
    CTestFillThread* CreateFillThread() override { return new CTestFillThread(GetSafeHwnd()); }
    const wchar_t* GetListSettingsName() const override { return L"testlist"; }
    UINT GetContextMenuId() const override { return contextMenuId; }

private:
    CVListCtrl m_list;
};

// The filter form: its button starts the list's fill through the master frame.
class CTestFilterView : public CVViewWithMasterFrameBase<CTestOuterBase, CTestListView>
{
public:
    CTestFilterView() : CVViewWithMasterFrameBase(0) {}
    bool OnStartButton()
    {
        CTestListView* list = GetMasterView();
        return list && list->StartFilling();
    }
};

class CTestDetailsView : public CVViewWithMasterFrameBase<CTestOuterBase, CTestListView>
{
public:
    CTestDetailsView() : CVViewWithMasterFrameBase(0) {}
};

class CTestPanesManager : public CVDockablePanesManagerStandard
{
public:
    static inline bool withPanes = true;
    static inline bool detailsFails = false;
    bool DoCreateDockablePanes(CFrameWndEx* frame) override
    {
        if (!withPanes)
            return true;
        if (detailsFails)
            return CreateFormPane<CTestFilterView>(frame, kStandardFilterPaneKey, L"Filter", 39811, CSize(200, 120),
                                                   0) &&
                   CreateFormPane<CTestDetailsView>(nullptr, kStandardDetailsPaneKey, L"Details", 39812,
                                                    CSize(200, 120), 0);
        return CreateFormPane<CTestFilterView>(frame, kStandardFilterPaneKey, L"Filter", 39811, CSize(200, 120), 0) &&
               CreateFormPane<CTestDetailsView>(frame, kStandardDetailsPaneKey, L"Details", 39812, CSize(200, 120), 0);
    }
    using CVDockablePanesManagerStandard::GetPane;
};

class CTestOuterFrame : public CTestOuterBase
{
};

class StandardListWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTestFillThread::rows = 25;
        CTestFillThread::holdAt = SIZE_MAX;
        CTestInnerManager::withToolBar = true;
        CTestInnerManager::withStatusBar = true;
        CTestPanesManager::withPanes = true;
        CTestPanesManager::detailsFails = false;
        CTestInnerManager::toolBarResource = kToolBarResource;
        CTestListView::contextMenuId = kMenuResource;
    }
    void TearDown() override
    {
        CTestFillThread::holdAt = SIZE_MAX;
        if (frame)
            frame->DestroyWindow();
        EXPECT_EQ(CTestFillThread::alive, 0);
    }

    void Create()
    {
        frame = new CTestOuterFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Standard", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, nullptr, 0,
                                  nullptr));
        frame->ShowWindow(SW_SHOW);
        inner = dynamic_cast<CTestInnerFrame*>(frame->GetInnerFrameWnd());
        ASSERT_NE(inner, nullptr);
        view = frame->GetListView();
        ASSERT_NE(view, nullptr);
        panes = dynamic_cast<CTestPanesManager*>(frame->GetPanesManager());
        ASSERT_NE(panes, nullptr);
    }

    CMFCStatusBar* StatusBar() { return view->GetStatusBar(); }
    std::wstring StatusText() { return StatusBar() ? StatusBar()->GetPaneText(0) : L"no status bar"; }
    bool FillDone() { return !view->IsFilling() && StatusText() == FormatObjectCount(CTestFillThread::rows); }

    // The visibility of the part a toggle command acts on.
    bool IsPartVisible(UINT id)
    {
        switch (id) {
        case kIdToggleStatusBar:
            return inner->IsStatusBarVisible();
        case kIdToggleToolBar:
            return inner->IsToolBarVisible();
        case kIdToggleDetailsPane:
            return panes->IsDetailsPaneVisible();
        default:
            return panes->IsFilterPaneVisible();
        }
    }

    std::wstring ToolTip(UINT id)
    {
        CMFCToolBar* toolBar = inner->GetToolBar();
        CMFCToolBarButton* button = toolBar ? toolBar->GetButton(toolBar->CommandToIndex(id)) : nullptr;
        std::wstring text;
        if (!button || !inner->GetToolbarButtonToolTipText(button, text))
            return L"none";
        return text;
    }

    // The menu's items as text, "-" for a separator, "[x]" before a checked one.
    static std::vector<std::wstring> Items(CMenu& menu)
    {
        std::vector<std::wstring> items;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            const UINT state = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
            if (state & MF_SEPARATOR) {
                items.emplace_back(L"-");
                continue;
            }
            std::wstring text;
            menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            items.push_back(((state & MF_CHECKED) ? L"[x]" : L"") + text);
        }
        return items;
    }

    CTestOuterFrame* frame = nullptr;
    CTestInnerFrame* inner = nullptr;
    CTestListView* view = nullptr;
    CTestPanesManager* panes = nullptr;
};

TEST_F(StandardListWindowTest, CreatesInnerFrameWithListViewBarsAndBothPanes)
{
    Create();
    EXPECT_EQ(inner->GetParent(), frame->GetPlaceholderView());
    std::wstring title;
    inner->GetWindowText(title);
    EXPECT_EQ(title, L"Frame within Wnd");
    EXPECT_EQ(view->GetFrame(), inner);
    ASSERT_NE(inner->GetToolBar(), nullptr);
    ASSERT_NE(inner->GetStatusBar(), nullptr);
    EXPECT_EQ(inner->GetOuterPanesManager(), panes);
    for (unsigned key : {kStandardFilterPaneKey, kStandardDetailsPaneKey}) {
        CVDockablePaneBase* pane = panes->GetPane(key);
        ASSERT_NE(pane, nullptr) << key;
        EXPECT_NE(pane->GetSafeHwnd(), nullptr) << key;
    }
    EXPECT_EQ(panes->GetFilterPane()->GetStyle() & 0xFFFF, 0x1440u);
    EXPECT_EQ(panes->GetDetailsPane()->GetStyle() & 0xFFFF, 0x4140u);
    for (UINT id : {kIdToggleStatusBar, kIdToggleToolBar, kIdToggleDetailsPane, kIdToggleFilterPane})
        EXPECT_TRUE(IsPartVisible(id)) << id;
}

TEST_F(StandardListWindowTest, CreationFailsWhenAPaneOrTheInnerFrameCannotBeMade)
{
    struct SCase
    {
        const char* name;
        bool detailsFails;
        UINT toolBarResource;
    };
    for (const SCase& c : {SCase{"details pane", true, kToolBarResource}, SCase{"inner toolbar", false, 39899u}}) {
        CTestPanesManager::detailsFails = c.detailsFails;
        CTestInnerManager::toolBarResource = c.toolBarResource;
        auto* failed = new CTestOuterFrame;
        EXPECT_FALSE(failed->Create(nullptr, L"Standard", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, nullptr,
                                    0, nullptr))
            << c.name;
        // A frame whose creation failed does not delete itself.
        delete failed;
    }
}

TEST_F(StandardListWindowTest, EachToggleCommandHidesItsPartAndShowsItAgain)
{
    Create();
    for (UINT id : {kIdToggleStatusBar, kIdToggleToolBar, kIdToggleDetailsPane, kIdToggleFilterPane}) {
        inner->SendMessage(WM_COMMAND, id, 0);
        EXPECT_FALSE(IsPartVisible(id)) << id;
        // From the list view's context menu the command reaches the frame the same way.
        view->SendMessage(WM_COMMAND, id, 0);
        EXPECT_TRUE(IsPartVisible(id)) << id;
    }
}

TEST_F(StandardListWindowTest, ShiftCtrlKeysToggleTheirPartsButNotWithAlt)
{
    Create();
    CVListCtrl* list = view->GetListCtrl();
    ASSERT_NE(list, nullptr);
    QWidget* target = list->GetWidget();
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    struct SCase
    {
        Qt::Key key;
        UINT id;
    };
    for (const SCase& c : {SCase{Qt::Key_F, kIdToggleFilterPane}, SCase{Qt::Key_D, kIdToggleDetailsPane},
                           SCase{Qt::Key_S, kIdToggleStatusBar}, SCase{Qt::Key_T, kIdToggleToolBar}}) {
        QTest::keyClick(target, c.key, shiftCtrl);
        EXPECT_FALSE(IsPartVisible(c.id)) << c.id;
        QTest::keyClick(target, c.key, shiftCtrl);
        EXPECT_TRUE(IsPartVisible(c.id)) << c.id;
        QTest::keyClick(target, c.key, shiftCtrl | Qt::AltModifier);
        EXPECT_TRUE(IsPartVisible(c.id)) << c.id;
        QTest::keyClick(target, c.key, Qt::ControlModifier);
        EXPECT_TRUE(IsPartVisible(c.id)) << c.id;
    }
}

TEST_F(StandardListWindowTest, ToolTipsAndButtonsFollowTheirParts)
{
    Create();
    EXPECT_EQ(ToolTip(kIdToggleFilterPane), L"Hide the filter\tShift+Ctrl+F");
    EXPECT_EQ(ToolTip(kIdToggleDetailsPane), L"Hide the details\tShift+Ctrl+D");
    EXPECT_EQ(ToolTip(kIdToggleStatusBar), L"Hide the statusbar\tShift+Ctrl+S");
    EXPECT_EQ(ToolTip(kIdToggleToolBar),
              L"Hide this toolbar\tShift+Ctrl+T\nNote: Use the shortcut or the context menu to show it again!");

    CMFCToolBar* toolBar = inner->GetToolBar();
    const auto buttonState = [&](UINT id) {
        const int index = toolBar->CommandToIndex(id);
        const bool pressed = (toolBar->GetButtonStyle(index) & TBBS_CHECKED) != 0;
        return (pressed ? L"[x]" : L"") + toolBar->GetButtonText(index);
    };
    toolBar->OnUpdateCmdUI(inner, TRUE);
    EXPECT_EQ(buttonState(kIdToggleFilterPane), L"[x]Hide filter");
    EXPECT_EQ(buttonState(kIdToggleStatusBar), L"[x]Hide statusbar");

    inner->SendMessage(WM_COMMAND, kIdToggleFilterPane, 0);
    inner->SendMessage(WM_COMMAND, kIdToggleStatusBar, 0);
    toolBar->OnUpdateCmdUI(inner, TRUE);
    EXPECT_EQ(buttonState(kIdToggleFilterPane), L"Show filter");
    EXPECT_EQ(buttonState(kIdToggleStatusBar), L"Show statusbar");
    EXPECT_EQ(buttonState(kIdToggleDetailsPane), L"[x]Hide details");
    EXPECT_EQ(ToolTip(kIdToggleFilterPane), L"Show the filter\tShift+Ctrl+F");
    EXPECT_EQ(ToolTip(kIdToggleStatusBar), L"Show the statusbar\tShift+Ctrl+S");

    // The toolbar hidden by its own button: its tip reads "Show", Shift+Ctrl+T brings it back.
    inner->SendMessage(WM_COMMAND, kIdToggleToolBar, 0);
    EXPECT_FALSE(inner->IsToolBarVisible());
    EXPECT_EQ(ToolTip(kIdToggleToolBar), L"Show this toolbar\tShift+Ctrl+T");
    QTest::keyClick(view->GetListCtrl()->GetWidget(), Qt::Key_T, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(inner->IsToolBarVisible());

    // The status-bar toggle's own table entry is its tip for toolbars of other frames.
    EXPECT_EQ(kez::ui::FindString(kIdToggleStatusBar), std::wstring(L"\nToggle display of statusbar"));

    std::wstring text;
    CMFCToolBarButton other(kOwnCommand, -1);
    EXPECT_FALSE(inner->GetToolbarButtonToolTipText(&other, text));
    EXPECT_FALSE(inner->GetToolbarButtonToolTipText(nullptr, text));
}

TEST_F(StandardListWindowTest, ContextMenuAppendsTheTogglesOfTheExistingParts)
{
    Create();
    inner->SendMessage(WM_COMMAND, kIdToggleDetailsPane, 0);
    CMenu menu;
    CMenu* popup = BuildStandardListContextMenu(menu, kMenuResource, inner);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Items(*popup), (std::vector<std::wstring>{
                                 L"&Open", L"-", L"[x]Hide &filter\tShift+Ctrl+F", L"Show &details\tShift+Ctrl+D", L"-",
                                 L"[x]Hide &toolbar\tShift+Ctrl+T", L"[x]Hide &statusbar\tShift+Ctrl+S"}));
    EXPECT_EQ(popup->GetMenuItemID(2), kIdToggleFilterPane);
    EXPECT_EQ(popup->GetMenuItemID(6), kIdToggleStatusBar);
}

TEST_F(StandardListWindowTest, ContextMenuWithoutItemsOrPanesHasNoLeadingSeparator)
{
    CTestPanesManager::withPanes = false;
    Create();
    EXPECT_FALSE(panes->IsFilterPaneVisible());
    // Toggles of missing panes do nothing and have no tip.
    inner->SendMessage(WM_COMMAND, kIdToggleFilterPane, 0);
    EXPECT_EQ(ToolTip(kIdToggleFilterPane), L"none");
    for (UINT menuId : {kEmptyMenuResource, 0u}) {
        CMenu menu;
        CMenu* popup = BuildStandardListContextMenu(menu, menuId, inner);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Items(*popup),
                  (std::vector<std::wstring>{L"[x]Hide &toolbar\tShift+Ctrl+T", L"[x]Hide &statusbar\tShift+Ctrl+S"}))
            << menuId;
    }
}

TEST_F(StandardListWindowTest, ContextMenuOfAWindowWithoutToolBarSeparatesTheStatusBarItem)
{
    CTestInnerManager::withToolBar = false;
    Create();
    EXPECT_EQ(inner->GetToolBar(), nullptr);
    inner->SendMessage(WM_COMMAND, kIdToggleToolBar, 0);
    CMenu menu;
    CMenu* popup = BuildStandardListContextMenu(menu, kMenuResource, inner);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Items(*popup), (std::vector<std::wstring>{L"&Open", L"-", L"[x]Hide &filter\tShift+Ctrl+F",
                                                        L"[x]Hide &details\tShift+Ctrl+D", L"-",
                                                        L"[x]Hide &statusbar\tShift+Ctrl+S"}));
}

TEST_F(StandardListWindowTest, ContextMenuPointOutsideTheListShowsNothing)
{
    Create();
    CVListCtrl* list = view->GetListCtrl();
    CRect window;
    list->GetWindowRect(&window);
    CPoint inside = window.CenterPoint();
    EXPECT_TRUE(ResolveListContextMenuPoint(*list, inside));
    CPoint outside(window.right + 50, window.bottom + 50);
    EXPECT_FALSE(ResolveListContextMenuPoint(*list, outside));
    // A menu for another window than the list is not shown at all.
    view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->GetSafeHwnd()), MAKELPARAM(inside.x, inside.y));
}

TEST_F(StandardListWindowTest, FillShowsEveryTenthCountAndTheFinalOne)
{
    Create();
    CTestFillThread::holdAt = 15;
    auto* filter = dynamic_cast<CTestFilterView*>(
        dynamic_cast<CVFrameWnd<CTestFilterView>*>(panes->GetFilterPane()->GetInnerWindow())->GetViewTyped());
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->OnStartButton());
    EXPECT_EQ(StatusText(), L"0 objects");
    ASSERT_TRUE(RunLoopUntil([&] { return CTestFillThread::holding && view->GetListCtrl()->GetRowCount() == 15; }));
    EXPECT_EQ(StatusText(), L"10 objects");
    EXPECT_TRUE(StatusBar()->IsPaneProgressBarEnabled(1));
    EXPECT_EQ(StatusBar()->GetPaneProgress(1), 10);
    EXPECT_EQ(view->GetListCtrl()->GetItemCount(), 10);

    CTestFillThread::holdAt = 22;
    ASSERT_TRUE(RunLoopUntil([&] { return CTestFillThread::holding && view->GetListCtrl()->GetRowCount() == 22; }));
    EXPECT_EQ(StatusText(), L"20 objects");

    CTestFillThread::holdAt = SIZE_MAX;
    ASSERT_TRUE(RunLoopUntil([&] { return FillDone(); }));
    EXPECT_EQ(view->GetListCtrl()->GetItemCount(), 25);
    EXPECT_FALSE(StatusBar()->IsPaneProgressBarEnabled(1));
}

TEST_F(StandardListWindowTest, RestartStopsTheRunningFillAndDropsItsQueuedRows)
{
    Create();
    CTestFillThread::holdAt = 5;
    ASSERT_TRUE(view->StartFilling());
    // Five rows posted and not yet delivered when the fill starts again.
    ASSERT_TRUE(WaitUntil([] { return CTestFillThread::holding.load(); }));
    CTestFillThread::holdAt = SIZE_MAX;
    ASSERT_TRUE(view->StartFilling());
    EXPECT_EQ(CTestFillThread::alive, 1);
    EXPECT_EQ(StatusText(), L"0 objects");
    ASSERT_TRUE(RunLoopUntil([&] { return FillDone(); }));
    EXPECT_EQ(view->GetListCtrl()->GetRowCount(), 25u);
}

TEST_F(StandardListWindowTest, StopKeepsTheRowsAndAnAddWithoutRowIsIgnored)
{
    Create();
    CTestFillThread::holdAt = 12;
    ASSERT_TRUE(view->StartFilling());
    ASSERT_TRUE(RunLoopUntil([&] { return CTestFillThread::holding && view->GetListCtrl()->GetRowCount() == 12; }));
    view->StopFilling();
    EXPECT_FALSE(view->IsFilling());
    EXPECT_EQ(CTestFillThread::alive, 0);
    ASSERT_TRUE(RunLoopUntil([&] { return !StatusBar()->IsPaneProgressBarEnabled(1); }));
    EXPECT_EQ(view->GetListCtrl()->GetRowCount(), 12u);
    EXPECT_EQ(StatusText(), L"12 objects");

    view->SendMessage(CTestFillThread::m_stcuiAddEntryToList, 0, 0);
    EXPECT_EQ(view->GetListCtrl()->GetRowCount(), 12u);
}

TEST_F(StandardListWindowTest, ClosingDuringAFillStopsTheThreadFirst)
{
    Create();
    CTestFillThread::holdAt = 3;
    ASSERT_TRUE(view->StartFilling());
    ASSERT_TRUE(WaitUntil([] { return CTestFillThread::holding.load(); }));
    frame->DestroyWindow();
    frame = nullptr;
    EXPECT_EQ(CTestFillThread::alive, 0);
    // What the thread had posted goes with the window.
    RunLoopUntil([] { return false; }, 50);
}

TEST_F(StandardListWindowTest, ListSettingsGoBelowTheLayoutKey)
{
    Create();
    const std::wstring root = GetRegistryRootKeyPath();
    view->SaveListSettings(L"layouts\\Evening");
    CRegistryUtilityCU saved(root + L"\\layouts\\Evening\\testlist\\listcontrols\\main");
    EXPECT_TRUE(saved.ExistsKey());
    view->LoadListSettings(L"layouts\\Evening");

    EXPECT_EQ(ListSettingsKey(L""), L"");
    EXPECT_EQ(ListSettingsKey(L"layouts\\..\\..\\other"), L"");
    EXPECT_EQ(ListSettingsKey(L"layouts\\\\x"), L"");
    EXPECT_EQ(ListSettingsKey(L"layouts\\Evening"), root + L"\\layouts\\Evening");
}

} // namespace
