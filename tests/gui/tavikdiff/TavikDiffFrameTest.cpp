/*
 * Checks the window as a whole: when it opens, when it refuses to close, its panes, its saved
 * layout, what it passes on to its views, and how the menu and the checksum page reach it. A case
 * opens the window with Open(), acts on it by message, key or direct call, and lets Pump() or
 * Until() deliver the results before it looks again. The busy state is set by hand through SetBusy
 * instead of running a comparison, so those cases do not depend on timing. Whatever a case leaves
 * open is closed by the fixture's TearDown.
 */
#include "TavikDiffFixture.h"

#include "base/servers/KezDbServers.h"
#include "gui/controls/WindowsManager.h"
#include "gui/properties/DlgPropPageServerWindows.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/tavikdiff/TavikDiffInstaller.h"

#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <array>
#include <utility>

namespace kez::tavikdiff::test {
namespace {

// The overview view's operation-running state, as an operation sets it before its thread.
void SetBusy(CVTavikDiffOverviewView& overview, bool busy)
{
    // No comparison runs behind this state, so it lasts until SetBusy is called with false.
    if (busy)
        overview.PrepareOperation();
    else
        overview.StopOperation(false);
}

std::uint16_t Selected(CCbServer& box)
{
    const int index = box.GetCurSel();
    // 0 stands for no selection; an attached server's id is compared against it, so an empty box
    // fails the comparison.
    return index < 0 ? 0 : box.GetServerOfItem(index);
}

// The main menu's "&Differences..." of the "&Tavik" popup.
constexpr UINT kCommandDifferences = 33139;

std::wstring Text(const CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

class TavikDiffFrameTest : public TavikDiffTest
{
protected:
    // A case that stopped at a fatal assertion may leave the busy state set. The base TearDown
    // would then wait for a comparison that was never started, so the state is lifted first.
    void TearDown() override
    {
        if (CVTavikDiffOverviewView* overview = Overview())
            SetBusy(*overview, false);
        TavikDiffTest::TearDown();
    }
};

// Unregistering takes the server off the list but leaves its connection open and logged in, so the
// same object can be registered again for the second half of the case.
TEST_F(TavikDiffFrameTest, OpensOnlyWithTwoLoggedInServers)
{
    // The right server leaves the server list: one logged-in server is not enough.
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(right.connection.get()));
    ASSERT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), 1);
    EXPECT_EQ(Open(), nullptr);
    // The refused opening must not leave an entry with the windows manager, which would count as
    // an open window later.
    EXPECT_EQ(CVWindowsManager::GetManagedWindows().count(kWindowId), 0U);
    CKezDbServers::Instance()->RegisterServer(right.connection.get());
    ASSERT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), 2);
    CVTavikDiffFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Text(*frame), L"Tavik data differences");
    // This style gives the window a taskbar button of its own although it has a parent.
    EXPECT_NE(frame->GetExStyle() & WS_EX_APPWINDOW, 0U);
    // Covers the refused opening too, since the reports were not reset in between: the refusal is
    // silent.
    EXPECT_EQ(Reports(), "");
}

TEST_F(TavikDiffFrameTest, SecondDisplayBringsTheFirstWindowBack)
{
    CVTavikDiffFrame* first = Open();
    ASSERT_NE(first, nullptr);
    // The same pointer and a count of 1 show that the second Display reused the window and did not
    // build another.
    EXPECT_EQ(Open(), first);
    EXPECT_EQ(CVWindowsManager::GetManagedWindows().count(kWindowId), 1U);
    // A minimised window is restored.
    first->GetMainWindowWidget()->setWindowState(Qt::WindowMinimized);
    // The window state changes through events, so it is awaited. It is asserted because the next
    // Open() would prove nothing on a window that was never minimised.
    ASSERT_TRUE(Until([&] { return first->IsIconic() != FALSE; }));
    EXPECT_EQ(Open(), first);
    EXPECT_TRUE(Until([&] { return first->IsIconic() == FALSE; }));
    EXPECT_EQ(CVWindowsManager::GetManagedWindows().count(kWindowId), 1U);
}

// SetUp has removed the saved layout, so the window falls back to its default place, worked out
// from the parent.
TEST_F(TavikDiffFrameTest, FirstOpeningSitsBelowAndRightOfItsParent)
{
    // Frames delete themselves with their windows.
    auto* parent = new CFrameWnd;
    ASSERT_TRUE(parent->Create(nullptr, L"parent", WS_OVERLAPPEDWINDOW, CRect(100, 50, 700, 450)));
    parent->ShowWindow(SW_SHOW);
    // Worked out before the window exists, from the parent's rectangle and the default size of
    // 1200 x 800.
    const RECT expected = CVWindowsManager::GetDefaultFrameRect(parent, 1200, 800);
    CVTavikDiffFrame* frame = Open(parent);
    ASSERT_NE(frame, nullptr);
    // Its default size, as much of it as the work area holds, over its parent.
    QMainWindow* widget = frame->GetMainWindowWidget();
    EXPECT_EQ(widget->geometry(),
              QRect(expected.left, expected.top, expected.right - expected.left, expected.bottom - expected.top));
    const QRect area = widget->screen()->availableGeometry();
    const QSize decoration = widget->frameGeometry().size() - widget->size();
    // The widget's size leaves out the window decoration, so that is taken off the work area
    // first. With an area 1000 wide and a decoration of 4, the expected width is min(1200, 996) =
    // 996.
    EXPECT_EQ(widget->width(), std::min(1200, area.width() - decoration.width()));
    EXPECT_EQ(widget->height(), std::min(800, area.height() - decoration.height()));
    EXPECT_TRUE(area.contains(widget->frameGeometry()));
    EXPECT_TRUE(widget->frameGeometry().intersects(parent->GetWidget()->frameGeometry()));
    // The window goes before its parent, and both are gone before TearDown, which then finds no
    // window to close.
    frame->DestroyWindow();
    parent->DestroyWindow();
}

TEST_F(TavikDiffFrameTest, PanesHaveTheirCaptionsIdsAndSides)
{
    CVTavikDiffFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    const CVDockablePanesManagerBase* manager = frame->GetPanesManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetPanes().size(), 3U);
    struct SCase
    {
        unsigned key;
        const wchar_t* caption;
        int controlId;
        CWnd* pane;
        CWnd* view;
    };
    // Keys, captions and control ids are written out here, so a renumbered or swapped pane fails
    // with its key in the message.
    const SCase cases[] = {
        {1, L"Overview", 642, frame->GetOverviewPane(), frame->GetOverviewView()},
        {2, L"Tables left", 643, frame->GetTablesPane(true), frame->GetTablesView(true)},
        {3, L"Tables right", 644, frame->GetTablesPane(false), frame->GetTablesView(false)},
    };
    for (const SCase& c : cases) {
        CVDockablePaneBase* pane = manager->GetPane(c.key);
        ASSERT_NE(pane, nullptr) << c.key;
        // The frame's own getter and the panes manager must name the same pane for a key.
        EXPECT_EQ(c.pane, pane) << c.key;
        EXPECT_EQ(Text(*pane), c.caption) << c.key;
        EXPECT_EQ(pane->GetDlgCtrlID(), c.controlId) << c.key;
        EXPECT_NE(c.view, nullptr) << c.key;
    }
    // The loop only used EXPECT, which lets a null view pass on to here; these two checks stop
    // before the views are used.
    ASSERT_NE(frame->GetTablesView(true), nullptr);
    ASSERT_NE(frame->GetTablesView(false), nullptr);
    EXPECT_TRUE(frame->GetTablesView(true)->IsLeftSide());
    EXPECT_FALSE(frame->GetTablesView(false)->IsLeftSide());
    // The client view is the tabs view, a child of the window.
    ASSERT_NE(frame->GetDiffView(), nullptr);
    EXPECT_EQ(frame->GetDiffView()->GetParent(), frame);
    // Tabs come only with differences that are opened, so a new window has none.
    EXPECT_EQ(frame->GetDiffView()->GetTabCount(), 0);
    EXPECT_EQ(Reports(), "");
}

TEST_F(TavikDiffFrameTest, GetFrameReportsAMissingWindowOnlyWhenAsked)
{
    for (const bool report : {false, true}) {
        // Reset in each round, so the count is that round's alone: 0 without a report asked for, 1
        // with it.
        KezDebug::GetRecordingErrorReportUi().Reset();
        EXPECT_EQ(CVTavikDiffFrame::GetFrame(report), nullptr) << report;
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), report ? 1U : 0U) << report;
    }
    KezDebug::GetRecordingErrorReportUi().Reset();
    CVTavikDiffFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(CVTavikDiffFrame::GetFrame(true), frame);
    EXPECT_EQ(Reports(), "");
}

// The round that closes the window comes last, so the earlier rounds get the same window back from
// Open() and show that it survived each refused key.
TEST_F(TavikDiffFrameTest, EscapeClosesWithoutModifiersUnlessBusy)
{
    struct SCase
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool busy;
        bool closes;
    };
    const SCase cases[] = {
        {"Ctrl+Esc", Qt::ControlModifier, false, false},
        {"Shift+Esc", Qt::ShiftModifier, false, false},
        {"Alt+Esc", Qt::AltModifier, false, false},
        {"Esc while busy", Qt::NoModifier, true, false},
        {"Esc", Qt::NoModifier, false, true},
    };
    for (const SCase& c : cases) {
        CVTavikDiffFrame* frame = Open();
        ASSERT_NE(frame, nullptr) << c.name;
        ASSERT_NE(Overview(), nullptr) << c.name;
        SetBusy(*Overview(), c.busy);
        EXPECT_EQ(frame->IsBusy(), c.busy) << c.name;
        // Leaving the application follows the same rule as Escape: a busy window holds it up.
        EXPECT_EQ(frame->CanCloseOnExit(), !c.busy) << c.name;
        // The key goes to the tabs view, not to the frame, so it also has to find its way from the
        // client view up to the window.
        QTest::keyClick(frame->GetDiffView()->GetWidget(), Qt::Key_Escape, c.modifiers);
        Pump();
        EXPECT_EQ(Frame() == nullptr, c.closes) << c.name;
        // After the round that closes the window there is no overview, and SetBusy needs one.
        if (Frame())
            SetBusy(*Overview(), false);
    }
}

// Sends the same message twice, busy and idle, so that the busy state is the only difference
// between the refusal and the close.
TEST_F(TavikDiffFrameTest, CloseIsRefusedWhileBusy)
{
    CVTavikDiffFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    SetBusy(*Overview(), true);
    frame->SendMessage(WM_CLOSE);
    Pump();
    ASSERT_EQ(Frame(), frame);
    // A refused close must not save the layout; the section appears only with the close that
    // succeeds below.
    EXPECT_FALSE(app->IsStateExists(kLayoutSection));
    SetBusy(*Overview(), false);
    frame->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_TRUE(app->IsStateExists(kLayoutSection));
}

TEST_F(TavikDiffFrameTest, CannotBeMadeSmallerThanItsMinimum)
{
    CVTavikDiffFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    QMainWindow* widget = frame->GetMainWindowWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->minimumSize(), QSize(600, 600));
    widget->resize(300, 200);
    // Qt holds resize() to the minimum size, so asking for 300 x 200 still leaves at least 600 x
    // 600.
    EXPECT_GE(widget->width(), 600);
    EXPECT_GE(widget->height(), 600);
}

TEST_F(TavikDiffFrameTest, LayoutIsSavedAtCloseAndRestoredAtOpen)
{
    CVTavikDiffFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // Above the minimum of 600 x 600 and different from the default 1200 x 800, so the size seen
    // after reopening has to come from the saved layout.
    const QRect placed(40, 30, 900, 700);
    frame->GetMainWindowWidget()->setGeometry(placed);
    Pump();
    frame->SendMessage(WM_CLOSE);
    Pump();
    ASSERT_EQ(Frame(), nullptr);
    EXPECT_TRUE(app->IsStateExists(kLayoutSection));
    // The old pointer went with the closed window, so everything below uses the new one.
    frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetMainWindowWidget()->geometry().size(), placed.size());
    EXPECT_EQ(frame->GetMainWindowWidget()->geometry().topLeft(), placed.topLeft());
    EXPECT_EQ(Reports(), "");
}

TEST_F(TavikDiffFrameTest, RoutingWithoutTabsDoesNothing)
{
    CVTavikDiffFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->CloseAllDifferences();
    // A null table id and a real one are both tried; neither may open a tab or make a report when
    // there is nothing to refresh.
    frame->RefreshOutdated(CUUID());
    frame->RefreshOutdated(ElementsTableId());
    EXPECT_EQ(Tabs()->GetTabCount(), 0);
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_FALSE(frame->IsLocked());
    EXPECT_EQ(Reports(), "");
}

TEST_F(TavikDiffFrameTest, CloseAllDifferencesClosesEveryTab)
{
    CVTavikDiffFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CVTavikDiffView* tabs = Tabs();
    // Three different tables, so that each call has to create a tab and not return an existing
    // one.
    for (const CUUID& table : {KindsTableId(), ElementsTableId(), LinksTableId()})
        ASSERT_NE(tabs->GetOrCreateDifferencesFrame(table, true, L"table"), nullptr);
    ASSERT_EQ(tabs->GetTabCount(), 3);
    frame->CloseAllDifferences();
    EXPECT_EQ(tabs->GetTabCount(), 0);
    // The tab map is checked besides the count, because an entry left behind would still point to
    // a closed tab.
    EXPECT_TRUE(tabs->GetTabMap().empty());
}

// Looks for the server by its id and not by the text shown, so the answer does not depend on how
// the box names its entries.
bool Lists(CCbServer& box, std::uint16_t serverId)
{
    for (int i = 0; i < box.GetCount(); ++i) {
        if (box.GetServerOfItem(i) == serverId)
            return true;
    }
    return false;
}

// Calls the frame's handlers directly while the server in fact stays attached, so only the way
// from the frame to the overview's server box is tested.
TEST_F(TavikDiffFrameTest, ServersDetachedAndAttachedReachTheOverview)
{
    CVTavikDiffFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCbServer& box = Overview()->GetCbServerLeft();
    ASSERT_TRUE(Lists(box, right.id));
    const unsigned short id = right.id;
    EXPECT_TRUE(frame->OnServerDetached(&id, false));
    Pump();
    EXPECT_FALSE(Lists(box, right.id));
    EXPECT_TRUE(frame->OnServerAttached(nullptr, &id, false));
    // Awaited and not just pumped, as the server need not be back in the box when the handler
    // returns.
    EXPECT_TRUE(Until([&] { return Lists(box, right.id); }));
    // Without a server id there is nothing to pass on, and both handlers answer false.
    EXPECT_FALSE(frame->OnServerDetached(nullptr, false));
    EXPECT_FALSE(frame->OnServerAttached(nullptr, nullptr, false));
}

// The checksum page's windows installed before, which the Tavik window keeps.
class CRecordingPageWindows : public kez::properties::IServerPageWindows
{
public:
    bool IsMonitorDetailsAvailable() override { return true; }
    bool ShowMonitorDetails(std::uint16_t serverId) override
    {
        shown = serverId;
        return true;
    }
    kez::properties::IServerComparison* GetServerComparison() override { return comparison; }
    // Has no Tavik comparison of its own, so a non-null answer after the installation must come
    // from the Tavik window.
    kez::properties::ITavikComparison* GetTavikComparison() override { return nullptr; }

    // The last server id passed on to these windows; 0 until then.
    std::uint16_t shown = 0;
    kez::properties::IServerComparison* comparison = nullptr;
};

TEST_F(TavikDiffFrameTest, InstallerOpensTheWindowFromTheMenuAndTheChecksumPage)
{
    CRecordingPageWindows previous;
    // The page windows are one setting for the whole process, and previous lives only as long as
    // this case. The earlier value is therefore kept and put back at the end.
    kez::properties::IServerPageWindows* before = kez::properties::SetServerPageWindows(&previous);
    kez::shell::CFeatureWindowsTable table;
    EXPECT_FALSE(table.IsAvailable(kCommandDifferences));
    InstallTavikDiffWindow(table);
    // Installing twice must not stack up: the single removal below has to lead straight back to
    // &previous.
    InstallTavikDiffWindow(table);
    EXPECT_TRUE(table.IsAvailable(kCommandDifferences));

    // The page windows of before keep their answers.
    kez::properties::IServerPageWindows& windows = kez::properties::GetServerPageWindows();
    EXPECT_TRUE(windows.IsMonitorDetailsAvailable());
    // 7 is any id; it only has to arrive unchanged at the windows installed before.
    EXPECT_TRUE(windows.ShowMonitorDetails(7));
    EXPECT_EQ(previous.shown, 7);
    EXPECT_EQ(windows.GetServerComparison(), nullptr);

    kez::properties::ITavikComparison* tavik = windows.GetTavikComparison();
    ASSERT_NE(tavik, nullptr);
    EXPECT_FALSE(tavik->IsBusy());
    EXPECT_TRUE(tavik->Display());
    CVTavikDiffFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Overview(), nullptr);
    // Both orders: the boxes follow the page's pair, not their own first entries.
    for (const auto& [own, other] : {std::pair(right.id, left.id), std::pair(left.id, right.id)}) {
        tavik->SelectServers(own, other);
        Pump();
        EXPECT_EQ(Selected(Overview()->GetCbServerLeft()), own);
        EXPECT_EQ(Selected(Overview()->GetCbServerRight()), other);
    }
    SetBusy(*Overview(), true);
    EXPECT_TRUE(tavik->IsBusy());
    SetBusy(*Overview(), false);
    // Closed here so that the menu command below has to open a new window and cannot just bring
    // this one back.
    frame->DestroyWindow();
    Pump();

    // The menu command opens it with the main frame as parent.
    kez::shell::SFeatureWindowRequest request;
    request.command = kCommandDifferences;
    request.parent = app->m_pMainWnd;
    EXPECT_TRUE(table.Display(request));
    EXPECT_NE(Frame(), nullptr);

    RemoveTavikDiffWindow(table);
    EXPECT_FALSE(table.IsAvailable(kCommandDifferences));
    // Compares addresses: the removal has to give back the very object that was installed before.
    EXPECT_EQ(&kez::properties::GetServerPageWindows(), &previous);
    kez::properties::SetServerPageWindows(before);
}

class TavikDiffFramePlainUserTest : public TavikDiffTest
{
protected:
    // Set in the constructor because GoogleTest calls SetUp only afterwards, and CreateServer and
    // Attach read the flag there.
    TavikDiffFramePlainUserTest() { administrator = false; }
};

TEST_F(TavikDiffFramePlainUserTest, OpensForAConsoleThatIsNoAdministrator)
{
    // Confirms who is logged in; with an Administrator on the connections, the opening below would
    // prove nothing about a plain user.
    EXPECT_STREQ(left.connection->GetUser().GetName(), "paul");
    EXPECT_STREQ(right.connection->GetUser().GetName(), "paul");
    ASSERT_NE(Open(), nullptr);
    EXPECT_NE(Overview(), nullptr);
}

} // namespace
} // namespace kez::tavikdiff::test
