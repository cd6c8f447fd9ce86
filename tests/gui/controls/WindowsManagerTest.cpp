/*
 * Exercises the registry of windows that may be open once per id, along with the command table and
 * the placing of new frames. The registry is static state shared by the whole process, so the
 * fixture installs the table, clears the recorded reports and checks that nothing is registered
 * before a test body runs, then closes leftovers afterwards. The test window registers itself on
 * construction and unregisters on destruction, which lets the tests reach states between the two.
 * Misuse shows up as recorded reports, and many tests compare their kinds and order as well as the
 * returned values.
 */
#include "gui/controls/WindowsManager.h"

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/Wnd.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Menu commands of the test's own, one window with two commands.
constexpr unsigned kCmdShutdown = 1001;
constexpr unsigned kCmdSessions = 1002;
constexpr unsigned kCmdUserTables = 1003;
constexpr unsigned kCmdKeywords = 1004;
constexpr unsigned kCmdOfUnknownWindow = 1005;
constexpr unsigned kCmdUnknown = 1999;

constexpr SManagedWindowCommand kCommands[] = {
    {kCmdShutdown, IDW_MANAGED_ONLINE_USERS},
    {kCmdSessions, IDW_MANAGED_ONLINE_USERS},
    {kCmdUserTables, IDW_MANAGED_USER_TABLES},
    {kCmdKeywords, IDW_MANAGED_KEYWORDS},
    {kCmdOfUnknownWindow, 4242},
};

KezDebug::CRecordingErrorReportUi& Recorder()
{
    return KezDebug::GetRecordingErrorReportUi();
}

// Kinds in the order of reporting, duplicates kept, so an expected list checks how many reports
// came and in which sequence.
std::vector<int> ReportKinds()
{
    std::vector<int> kinds;
    for (const KezDebug::SRecordedReport& r : Recorder().GetReports())
        kinds.push_back(r.report.kind);
    return kinds;
}

// A top-level window that exists at most once, deleted with its window as frames are.
class CManagedTestWnd : public CWnd, public IVWindowManaged
{
public:
    static inline int s_created = 0;

    // Registration happens here, before a window handle exists. CWnd is the first base, so m_hWnd
    // is constructed before its address is handed to IVWindowManaged and outlives that base's
    // destructor. Swapping the two bases would break both.
    explicit CManagedTestWnd(unsigned windowId) : IVWindowManaged(&windowId, &m_hWnd) {}

    // The Display pattern: the open window comes to the front, otherwise a new one opens.
    static CManagedTestWnd* Display(unsigned windowId)
    {
        // Activation answers true just for an open window, so the lookup that follows has an
        // object to cast. The cast gives null if the id is held by an object of another class.
        if (CVWindowsManager::ActivateManagedWindow(&windowId))
            return dynamic_cast<CManagedTestWnd*>(CVWindowsManager::FindManagedWindow(&windowId));
        auto* pWnd = new CManagedTestWnd(windowId);
        const RECT rect = CVWindowsManager::GetDefaultFrameRect(nullptr, 320, 200);
        if (!pWnd->CreateEx(0, nullptr, L"Managed", WS_POPUP | WS_VISIBLE, rect, nullptr, 0)) {
            delete pWnd;
            return nullptr;
        }
        // Counts created windows only; an activated or failed one leaves the number alone. Tests
        // read it to tell a new window from one found again.
        ++s_created;
        return pWnd;
    }

    // Answers for the overrides below, set by a test on the live object to steer what the manager
    // gets back.
    bool closable = true;
    bool openForCommand = true;
    int activations = 0;

    bool CanCloseOnExit() override { return closable; }
    bool IsOpenForCommand(const unsigned*) override { return openForCommand; }
    void OnMainFrameActivated() override { ++activations; }

protected:
    // Runs once the window is gone and frees the object, whose destructor then unregisters the id.
    // Pointers to it are dead after DestroyWindow(), and an object given a window must therefore
    // come from new.
    void PostNcDestroy() override { delete this; }
};

class WindowsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Recorder().SetEcho(false);
        // The command table has to be in place before the ids are filled, because the fill reads
        // it. The fill happens once per process; for later tests these two calls repeat the same
        // table and change nothing.
        CVWindowsManager::SetCommandTable(kCommands);
        CVWindowsManager::InitIdTable();
        // Clears the record after the table calls, so counts in a test body start at zero.
        Recorder().Reset();
        CManagedTestWnd::s_created = 0;
        // A fatal failure in SetUp keeps the test body from running, so a window left by another
        // test can't distort the results.
        ASSERT_TRUE(CVWindowsManager::HasNoManagedWindows());
    }
    // Closes whatever a test left open; the windows delete themselves through PostNcDestroy. An
    // entry without a window yields null and is passed over, which the final check would then
    // show.
    void TearDown() override
    {
        for (const auto& [id, window] : CVWindowsManager::GetManagedWindows()) {
            if (CWnd* pWnd = CVWindowsManager::GetManagedWnd(&id))
                pWnd->DestroyWindow();
        }
        EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
        Recorder().SetEcho(true);
    }
};

TEST_F(WindowsManagerTest, CommandTableMapsTheInstalledCommands)
{
    struct Case
    {
        unsigned command;
        unsigned window;
    };
    const Case cases[] = {
        {kCmdShutdown, IDW_MANAGED_ONLINE_USERS},
        {kCmdSessions, IDW_MANAGED_ONLINE_USERS},
        {kCmdUserTables, IDW_MANAGED_USER_TABLES},
        {kCmdKeywords, IDW_MANAGED_KEYWORDS},
    };
    for (const Case& c : cases) {
        // Starts at 0 so that a lookup answering true without writing its result is noticed.
        unsigned window = 0;
        EXPECT_TRUE(CVWindowsManager::GetWindowIdOfCommand(&c.command, &window)) << c.command;
        EXPECT_EQ(window, c.window) << c.command;
    }
    // Checked before the failing lookups, since each of those adds a report of its own. They also
    // show that a null result pointer is accepted.
    EXPECT_EQ(Recorder().GetReportCount(), 0u);

    // An entry naming no managed window was left out when the table was filled.
    EXPECT_FALSE(CVWindowsManager::GetWindowIdOfCommand(&kCmdOfUnknownWindow, nullptr));
    EXPECT_FALSE(CVWindowsManager::GetWindowIdOfCommand(&kCmdUnknown, nullptr));
    EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eInvalidCaseValue, KezDebug::eInvalidCaseValue}));
}

TEST_F(WindowsManagerTest, WindowIdsAreKnownWithoutCommands)
{
    // These ids are known although kCommands names only three of the managed windows: being known
    // doesn't depend on having a command.
    for (unsigned id : {157u, 171u, 212u, 289u, 291u, 382u, 446u, 694u, 714u, 715u, 716u, 717u, 718u, 719u, 720u, 721u})
        EXPECT_TRUE(CVWindowsManager::IsKnownWindowId(&id)) << id;
    EXPECT_EQ(Recorder().GetReportCount(), 0u);
    const unsigned unknownWindow = 4242;
    EXPECT_FALSE(CVWindowsManager::IsKnownWindowId(&unknownWindow));
    // A null id is answered like an unknown one, with false and a report of the same kind, hence
    // two equal entries below.
    EXPECT_FALSE(CVWindowsManager::IsKnownWindowId(nullptr));
    EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eInvalidCaseValue, KezDebug::eInvalidCaseValue}));
}

TEST_F(WindowsManagerTest, TableIsFilledOnceAndRefusesLaterChanges)
{
    EXPECT_TRUE(CVWindowsManager::IsIdTableFilled());
    // SetUp has already filled the table, so this is a repeat. Repeating the fill or handing over
    // the identical table is silent; only a differing change is refused.
    CVWindowsManager::InitIdTable();
    CVWindowsManager::SetCommandTable(kCommands);
    EXPECT_EQ(Recorder().GetReportCount(), 0u);

    const unsigned window = IDW_MANAGED_DUPLICATES;
    // A late pair is refused with two reports, the failed precondition first. The command keeps
    // its old window, as the lookup below shows.
    CVWindowsManager::AddIdPair(&window, &kCmdShutdown);
    EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eFailedPrecondition, KezDebug::eInvalidCaseValue}));
    unsigned found = 0;
    EXPECT_TRUE(CVWindowsManager::GetWindowIdOfCommand(&kCmdShutdown, &found));
    EXPECT_EQ(found, IDW_MANAGED_ONLINE_USERS);

    Recorder().Reset();
    // A table with other content draws a single report and none of it is taken over: its command
    // stays unknown.
    const SManagedWindowCommand other[] = {{kCmdUnknown, IDW_MANAGED_DUPLICATES}};
    CVWindowsManager::SetCommandTable(other);
    EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eFailedPrecondition}));
    EXPECT_FALSE(CVWindowsManager::GetWindowIdOfCommand(&kCmdUnknown, nullptr));
}

TEST_F(WindowsManagerTest, WindowOpensOnceAndIsFoundAgain)
{
    CManagedTestWnd* first = CManagedTestWnd::Display(IDW_MANAGED_ALERTS);
    ASSERT_NE(first, nullptr);
    const unsigned id = IDW_MANAGED_ALERTS;
    EXPECT_EQ(CVWindowsManager::FindManagedWindow(&id), first);
    // The manager hands out the address of the object's own m_hWnd, not a separate handle, so the
    // pointer is valid only as long as the object.
    EXPECT_EQ(CVWindowsManager::GetWindowHandlePtr(&id), &first->m_hWnd);
    EXPECT_EQ(CVWindowsManager::GetManagedWnd(&id), first);

    EXPECT_EQ(CManagedTestWnd::Display(IDW_MANAGED_ALERTS), first);
    EXPECT_EQ(CManagedTestWnd::s_created, 1);

    // A minimised window is restored by the second Display.
    first->ShowWindow(SW_SHOWMINIMIZED);
    // Makes sure the window really is minimised; otherwise the check after the next Display would
    // pass without anything having been restored.
    ASSERT_TRUE(first->GetWidget()->isMinimized());
    EXPECT_EQ(CManagedTestWnd::Display(IDW_MANAGED_ALERTS), first);
    EXPECT_FALSE(first->GetWidget()->isMinimized());
    EXPECT_EQ(CManagedTestWnd::s_created, 1);
    EXPECT_EQ(Recorder().GetReportCount(), 0u);
}

TEST_F(WindowsManagerTest, ClosingUnregistersAndTheNextDisplayOpensAnew)
{
    CManagedTestWnd* first = CManagedTestWnd::Display(IDW_MANAGED_USERS);
    ASSERT_NE(first, nullptr);
    CManagedTestWnd* other = CManagedTestWnd::Display(IDW_MANAGED_GROUPS);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(CVWindowsManager::HasNoManagedWindows());

    // Destroying the window deletes the object, and its destructor takes the id out. From here on
    // first must not be used.
    first->DestroyWindow();
    const unsigned id = IDW_MANAGED_USERS;
    EXPECT_EQ(CVWindowsManager::FindManagedWindow(&id), nullptr);
    // Still false because the groups window is open: closing one id leaves the others registered.
    EXPECT_FALSE(CVWindowsManager::HasNoManagedWindows());

    CManagedTestWnd* second = CManagedTestWnd::Display(IDW_MANAGED_USERS);
    ASSERT_NE(second, nullptr);
    // Three creations: first, other and second. The count proves that a new window was opened;
    // comparing pointers could not, as a new object may land at the freed address.
    EXPECT_EQ(CManagedTestWnd::s_created, 3);

    second->DestroyWindow();
    other->DestroyWindow();
    EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
    EXPECT_EQ(Recorder().GetReportCount(), 0u);
}

TEST_F(WindowsManagerTest, CanCloseOnExitAsksOnlyOpenWindows)
{
    const unsigned tavik = IDW_MANAGED_TAVIK_DIFF;
    const unsigned unknown = 99999;
    // With no window open under the id there is nobody to object, so the answer is true. The same
    // holds for an id that isn't managed at all.
    EXPECT_TRUE(CVWindowsManager::CanCloseOnExit(&tavik));
    EXPECT_TRUE(CVWindowsManager::CanCloseOnExit(&unknown));

    CManagedTestWnd* comparison = CManagedTestWnd::Display(IDW_MANAGED_TAVIK_DIFF);
    ASSERT_NE(comparison, nullptr);
    // The open window's own answer decides, and it is asked anew on each call: flipping the flag
    // flips the result.
    comparison->closable = false;
    EXPECT_FALSE(CVWindowsManager::CanCloseOnExit(&tavik));
    comparison->closable = true;
    EXPECT_TRUE(CVWindowsManager::CanCloseOnExit(&tavik));
}

TEST_F(WindowsManagerTest, IsOpenForCommandGivesWindowAndItsAnswer)
{
    const unsigned shutdown = kCmdShutdown;
    const unsigned sessions = kCmdSessions;
    // Non-null start values prove that the call clears both results when the window isn't open,
    // rather than leaving them as they were.
    HWND hWnd = reinterpret_cast<HWND>(1);
    IVWindowManaged* window = reinterpret_cast<IVWindowManaged*>(1);
    EXPECT_FALSE(CVWindowsManager::IsOpenForCommand(&shutdown, &hWnd, &window));
    EXPECT_EQ(hWnd, nullptr);
    EXPECT_EQ(window, nullptr);

    CManagedTestWnd* dialog = CManagedTestWnd::Display(IDW_MANAGED_ONLINE_USERS);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(CVWindowsManager::IsOpenForCommand(&shutdown, &hWnd, &window));
    EXPECT_EQ(hWnd, dialog->GetSafeHwnd());
    EXPECT_EQ(window, dialog);
    // The window may say no while being open. Both results are still filled, so a caller must look
    // at them, not at the return value, to learn whether the window exists. Sessions and shutdown
    // share one window, so either command finds it.
    dialog->openForCommand = false;
    EXPECT_FALSE(CVWindowsManager::IsOpenForCommand(&sessions, &hWnd, &window));
    EXPECT_EQ(hWnd, dialog->GetSafeHwnd());
    EXPECT_EQ(window, dialog);
    EXPECT_EQ(Recorder().GetReportCount(), 0u);

    // Known, but no window ever registers it.
    const unsigned userTables = kCmdUserTables;
    EXPECT_FALSE(CVWindowsManager::IsOpenForCommand(&userTables, &hWnd, &window));
    EXPECT_EQ(Recorder().GetReportCount(), 0u);

    const unsigned unknown = kCmdUnknown;
    // A command missing from the table clears the results too, but unlike a closed window it is
    // reported.
    EXPECT_FALSE(CVWindowsManager::IsOpenForCommand(&unknown, &hWnd, &window));
    EXPECT_EQ(hWnd, nullptr);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eInvalidCaseValue}));
}

TEST_F(WindowsManagerTest, RegisteredObjectWithoutWindowIsAReportedFault)
{
    {
        // Registered by its constructor but never given a window, so it may live on the stack:
        // PostNcDestroy, which would delete it, isn't reached. The inner block ends its life
        // before the registry is checked for emptiness.
        CManagedTestWnd notCreated(IDW_MANAGED_KEYWORDS);
        const unsigned keywords = kCmdKeywords;
        EXPECT_FALSE(CVWindowsManager::IsOpenForCommand(&keywords, nullptr, nullptr));
        EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eInvalidCaseValue}));
    }
    EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
}

TEST_F(WindowsManagerTest, SecondObjectOfAnOpenIdIsRefusedAndLeavesTheFirst)
{
    CManagedTestWnd* open = CManagedTestWnd::Display(IDW_MANAGED_DUPLICATES);
    ASSERT_NE(open, nullptr);
    const unsigned id = IDW_MANAGED_DUPLICATES;
    {
        // The constructor reports twice and the entry keeps pointing at the first object. The
        // reports are compared inside the block, before the refused object's destructor runs.
        CManagedTestWnd second(IDW_MANAGED_DUPLICATES);
        EXPECT_EQ(CVWindowsManager::FindManagedWindow(&id), open);
        EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eInvalidCaseValue, KezDebug::eFailedAssertion}));
    }
    // The refused object's end leaves the open window registered.
    EXPECT_EQ(CVWindowsManager::FindManagedWindow(&id), open);
}

TEST_F(WindowsManagerTest, UnregisteringALiveWindowRemovesItAndReports)
{
    auto* pWnd = new CManagedTestWnd(IDW_MANAGED_SERVER_DIFF);
    ASSERT_TRUE(pWnd->CreateEx(0, nullptr, L"Diff", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
    const unsigned id = IDW_MANAGED_SERVER_DIFF;
    // False here doesn't mean that nothing happened: the entry is removed, but taking out an id
    // whose window is still alive counts as a fault. The second call is false because the entry is
    // already gone.
    EXPECT_FALSE(CVWindowsManager::Unregister(&id));
    EXPECT_EQ(CVWindowsManager::FindManagedWindow(&id), nullptr);
    EXPECT_FALSE(CVWindowsManager::Unregister(&id));
    EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eInvalidCaseValue, KezDebug::eInvalidCaseValue}));
    // Drops the two reports above so that the list below holds only what the destruction adds.
    Recorder().Reset();
    Recorder().SetEcho(false);
    // The window is no longer registered, so TearDown would not find it; it has to be closed here.
    pWnd->DestroyWindow();
    // Its own end then finds nothing to unregister.
    EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eFailedAssertion}));
}

TEST_F(WindowsManagerTest, NotificationsReachOnlyOpenWindows)
{
    const unsigned alerts = IDW_MANAGED_ALERTS;
    const unsigned short server = 3;
    // Without an open window the server notifications answer false and the activation is simply
    // dropped.
    EXPECT_FALSE(CVWindowsManager::NotifyServerAttached(&alerts, &server, false));
    EXPECT_FALSE(CVWindowsManager::NotifyServerDetached(&alerts, &server, false));
    CVWindowsManager::NotifyMainFrameActivated(&alerts);

    CManagedTestWnd* frame = CManagedTestWnd::Display(IDW_MANAGED_ALERTS);
    ASSERT_NE(frame, nullptr);
    // The defaults do nothing and answer false.
    EXPECT_FALSE(CVWindowsManager::NotifyServerAttached(&alerts, &server, true));
    EXPECT_FALSE(CVWindowsManager::NotifyServerDetached(&alerts, &server, true));
    CVWindowsManager::NotifyMainFrameActivated(&alerts);
    // Exactly one: the activation sent before the window opened was not kept for later delivery.
    EXPECT_EQ(frame->activations, 1);
}

TEST_F(WindowsManagerTest, DefaultFrameRectSitsBelowAndRightOfTheParent)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Parent", WS_POPUP, RECT{50, 60, 450, 360}, nullptr, 0));
    RECT parentRect{};
    parent.GetWindowRect(&parentRect);
    const RECT rect = CVWindowsManager::GetDefaultFrameRect(&parent, 300, 200);
    EXPECT_GT(rect.left, parentRect.left);
    // The offset itself isn't fixed here, only that it is positive and equal in both directions.
    // With an offset of d, this parent at 50, 60 gives a rectangle from 50+d, 60+d to 350+d,
    // 260+d.
    EXPECT_EQ(rect.left - parentRect.left, rect.top - parentRect.top);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    parent.DestroyWindow();
}

// The place is the new window's inside: its frame, as wide as the parent's, has its corner where
// the parent's corner moved by the offset is, so its caption shows below the parent's one.
TEST_F(WindowsManagerTest, DefaultFrameRectLeavesRoomForTheFrameAroundTheInside)
{
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{50, 60, 450, 360}, nullptr, 0));
    parent.ShowWindow(SW_SHOW);
    // The frame's size can be read reliably only once the window is shown, so the event loop runs
    // until then.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return parent.IsWindowVisible() != FALSE; }));
    QWidget* widget = parent.GetWidget();
    // geometry() leaves the window frame out and frameGeometry() includes it, so the difference is
    // the thickness of the frame at the left and at the top.
    const QPoint inside = widget->geometry().topLeft() - widget->frameGeometry().topLeft();
    // Without a frame the expected place would equal the frameless one, and the test would prove
    // nothing.
    ASSERT_FALSE(inside.isNull());
    RECT parentRect{};
    parent.GetWindowRect(&parentRect);
    CWnd frameless;
    ASSERT_TRUE(frameless.CreateEx(0, nullptr, L"Frameless", WS_POPUP, RECT{50, 60, 450, 360}, nullptr, 0));
    const RECT plain = CVWindowsManager::GetDefaultFrameRect(&frameless, 300, 200);
    // The frameless parent at left 50 gives the bare offset. If plain.left were 74, the offset
    // would be 24; a frame of 8 at the left and 31 at the top would then put the new inside 32 to
    // the right of and 55 below the framed parent's corner.
    const int offset = plain.left - 50;
    const RECT rect = CVWindowsManager::GetDefaultFrameRect(&parent, 300, 200);
    EXPECT_EQ(rect.left, parentRect.left + offset + inside.x());
    EXPECT_EQ(rect.top, parentRect.top + offset + inside.y());
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    frameless.DestroyWindow();
    parent.DestroyWindow();
}

// The cascaded place stays on the work area of the parent's screen: a window larger than the
// area gets the area's size, one that would run off its edges is moved back inside it.
TEST_F(WindowsManagerTest, DefaultFrameRectStaysOnTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Computed from x and width because QRect::right() is one less than that sum, while the right
    // edge of a RECT lies just outside the rectangle.
    const int areaRight = area.x() + area.width();
    const int areaBottom = area.y() + area.height();
    struct Case
    {
        const char* name;
        RECT parent;
        int width;
        int height;
    };
    // On an area of 1920 by 1080 at 0, 0 the second parent spans 1770 to 1910. A window 300 wide
    // placed beyond its left edge would end past 2070, so it must move back until its left is at
    // most 1620.
    const Case cases[] = {
        {"small, upper left", RECT{area.x() + 20, area.y() + 30, area.x() + 320, area.y() + 330}, 200, 150},
        {"parent at the lower right corner", RECT{areaRight - 150, areaBottom - 120, areaRight - 10, areaBottom - 10},
         300, 250},
        {"wider than the area", RECT{area.x() + 40, area.y() + 40, area.x() + 400, area.y() + 300}, area.width() + 300,
         200},
        {"larger than the area", RECT{area.x() + 40, area.y() + 40, area.x() + 400, area.y() + 300}, area.width() + 300,
         area.height() + 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Parent", WS_POPUP, c.parent, nullptr, 0));
        RECT parentRect{};
        parent.GetWindowRect(&parentRect);
        const RECT rect = CVWindowsManager::GetDefaultFrameRect(&parent, c.width, c.height);
        // A size that fits is kept; a larger one is cut to the area in that direction alone. The
        // third case shrinks in width but keeps its height of 200.
        EXPECT_EQ(rect.right - rect.left, std::min(c.width, area.width()));
        EXPECT_EQ(rect.bottom - rect.top, std::min(c.height, area.height()));
        EXPECT_GE(rect.left, area.x());
        EXPECT_GE(rect.top, area.y());
        EXPECT_LE(rect.right, areaRight);
        EXPECT_LE(rect.bottom, areaBottom);
        const QRect placed(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        const QRect owner(parentRect.left, parentRect.top, parentRect.right - parentRect.left,
                          parentRect.bottom - parentRect.top);
        // Moving the window back must not tear it away from its parent: the two still overlap.
        EXPECT_TRUE(placed.intersects(owner));
        parent.DestroyWindow();
    }
}

// A new managed frame is cascaded a step further past each shown managed window whose corner
// sits at its place; hidden and closed windows leave the place free.
TEST_F(WindowsManagerTest, DefaultFrameRectCascadesPastOpenManagedWindows)
{
    struct SOpen
    {
        unsigned id;
        bool shown;
    };
    struct Case
    {
        const char* name;
        std::vector<SOpen> open;
        std::vector<unsigned> closed;
        // Expected distance from the first place, counted in steps.
        int steps;
    };
    // The search takes the first free place, not one past the last window. With two open and the
    // first closed, the remaining window sits one step on but the first place is free, giving 0.
    // With the second closed, the first place is taken and the next one free, giving 1.
    const Case cases[] = {
        {"none open", {}, {}, 0},
        {"one open", {{IDW_MANAGED_USERS, true}}, {}, 1},
        {"two open", {{IDW_MANAGED_USERS, true}, {IDW_MANAGED_ALERTS, true}}, {}, 2},
        {"three open", {{IDW_MANAGED_USERS, true}, {IDW_MANAGED_ALERTS, true}, {IDW_MANAGED_ADDONS, true}}, {}, 3},
        {"one hidden", {{IDW_MANAGED_USERS, false}}, {}, 0},
        {"first of two closed", {{IDW_MANAGED_USERS, true}, {IDW_MANAGED_ALERTS, true}}, {IDW_MANAGED_USERS}, 0},
        {"second of two closed", {{IDW_MANAGED_USERS, true}, {IDW_MANAGED_ALERTS, true}}, {IDW_MANAGED_ALERTS}, 1},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A plain CWnd, so it isn't in the managed list: it takes no place in the cascade and outlives
    // the clean-up after each case. Lying near the upper left corner, it keeps the steps away from
    // the edges where windows are moved back.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE,
                                RECT{area.x() + 20, area.y() + 20, area.x() + 620, area.y() + 420}, nullptr, 0));
    RECT parentRect{};
    parent.GetWindowRect(&parentRect);
    // Measured while no managed window is open, which makes it the place for zero steps.
    const RECT first = CVWindowsManager::GetDefaultFrameRect(&parent, 200, 150);
    // The first place leaves room for the parent's frame as well; each step adds the offset only.
    const int inside = parent.GetWidget()->geometry().left() - parent.GetWidget()->frameGeometry().left();
    // With the parent at 20, a frame of 8 and a first place at 52, the step is 24; three open
    // windows then lead to 52 + 3 * 24 = 124.
    const int step = first.left - parentRect.left - inside;
    // A step of 0 would make the expected places of all cases equal, and the comparison would say
    // nothing.
    ASSERT_GT(step, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const SOpen& open : c.open) {
            auto* pWnd = new CManagedTestWnd(open.id);
            // The object is already registered but has no window yet, so it doesn't count as an
            // occupied place. Each frame thus takes the place left by those created before it.
            const RECT rect = CVWindowsManager::GetDefaultFrameRect(&parent, 200, 150);
            ASSERT_TRUE(
                pWnd->CreateEx(0, nullptr, L"Managed", WS_POPUP | (open.shown ? WS_VISIBLE : 0), rect, nullptr, 0));
        }
        for (unsigned id : c.closed)
            CVWindowsManager::GetManagedWnd(&id)->DestroyWindow();
        const RECT rect = CVWindowsManager::GetDefaultFrameRect(&parent, 200, 150);
        EXPECT_EQ(rect.left, first.left + c.steps * step);
        EXPECT_EQ(rect.top, first.top + c.steps * step);
        EXPECT_EQ(rect.right - rect.left, 200);
        EXPECT_EQ(rect.bottom - rect.top, 150);
        // Empties the registry before the next case, whose windows reuse the same ids.
        for (const auto& [id, window] : CVWindowsManager::GetManagedWindows()) {
            if (CWnd* pWnd = CVWindowsManager::GetManagedWnd(&id))
                pWnd->DestroyWindow();
        }
        ASSERT_TRUE(CVWindowsManager::HasNoManagedWindows());
    }
    parent.DestroyWindow();
    // Asking for a place while a registered object still lacks its window raises no report, unlike
    // IsOpenForCommand.
    EXPECT_EQ(Recorder().GetReportCount(), 0u);
}

} // namespace
