/*
 * Runs CDlgActionLog windows against a test worker whose behaviour and counters live in a shared
 * SWorkerControl. A test opens a window with Open, starts or stops it with OnAction and spins the
 * message loop with RunLoopUntil until the expected state shows. Runs work on a thread of their
 * own, so a test that must look inside a run sets blockAt before OnAction, waits in
 * WaitUntilBlocked, and calls Release before WaitForRunEnd. Open reuses a window of the same
 * worker type and server by default, which is why loops give each case its own server number or
 * ask for no reuse. TearDown destroys whatever windows a test leaves open.
 */
#include "gui/actionlog/DlgActionLog.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/LocalFolders.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/actionlog/ActionLogWork.h"
#include "gui/actionlog/ActionLogWorkerNotInserted.h"
#include "gui/actionlog/TestActionLogWorker.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "support/MessageBoxResponder.h"
#include "support/RecordingWindowTarget.h"
#include "support/UiTestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

namespace kez::actionlog::test {
namespace {

using kez::ui::test::RunLoopUntil;

// Wraps the out parameter of GetWindowText so that a caption can stand directly inside an
// EXPECT_EQ.
std::wstring TextOf(const CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

// Binary mode keeps the carriage return at the end of each line, which the log file test compares
// as a trailing \r. A file that cannot be opened gives an empty list, so the callers' checks on
// the number of lines catch it.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
        lines.push_back(line);
    return lines;
}

// GoogleTest builds a new fixture object for each test, so m_control and m_boxes start fresh per
// test but are shared by the cases of a loop inside one test. Such a loop either replaces
// m_control, or counts runs across all its cases.
class DlgActionLogTest : public kez::test::AppFixture
{
protected:
    // Release comes first because destroying a window waits for the entry its worker is busy with;
    // a worker still blocked would hold up the loop below. It reaches just the control held at
    // this moment, so a test that swaps m_control must not leave an earlier one blocked.
    void TearDown() override
    {
        m_control->Release();
        std::vector<CDlgActionLog*> windows;
        // The type name holds no server number, so a prototype for server 1 finds the test windows
        // of every server. They are collected before the first is destroyed, so the loop does not
        // depend on a list that changes under it.
        CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(CTestWorker(1, m_control)), windows);
        for (CDlgActionLog* window : windows)
            window->DestroyWindow();
        // Asked for after the loop above, because a duplicates window opened by a source window is
        // destroyed with it. A list taken earlier could hold pointers to windows that are gone.
        for (CDlgActionLog* window : DuplicateWindows())
            window->DestroyWindow();
        // Any report raised during a test fails it here, so a test that provokes reports on
        // purpose has to call Reset before it ends.
        EXPECT_EQ(Reports().GetReportCount(), 0u);
        AppFixture::TearDown();
    }

    // The common starting point; tests change named members of the result instead of repeating the
    // long positional list. The first text reappears in lower case in the layout key, the second
    // is the window's title and the third the caption of the action button.
    static SActionLogParams Params()
    {
        SActionLogParams params(L"Test items...", L"Test items... (on server 'S')", L"&Test", 0, true, false, false,
                                false, true, true, false, false, false, false, false, false, false, true, false, false,
                                false);
        return params;
    }

    // Finds or opens a window and appends one row per id. When a window is reused the ids join its
    // existing entries, so a test that needs a separate window must pass another server or reuse
    // as false. A null result is handed back without adding, and the tests assert on it.
    CDlgActionLog* Open(const std::vector<int>& ids, const SActionLogParams& params, std::uint16_t server = 1,
                        bool reuse = true, HWND notify = nullptr)
    {
        // The prototype ends with this call, so tests that need the worker ask the window for it
        // through GetWorker.
        const CTestWorker prototype(server, m_control);
        CDlgActionLog* window = CDlgActionLog::Open(params, prototype, nullptr, reuse, notify);
        if (window)
            Add(*window, ids);
        return window;
    }

    // The rows are owned by items and freed on return, although a large batch is still being added
    // in later turns of the loop. The window can therefore not depend on the caller's rows after
    // AddToActionLog has returned.
    void Add(CDlgActionLog& window, const std::vector<int>& ids)
    {
        std::vector<std::unique_ptr<CRowTestItem>> items;
        std::vector<CRow*> rows;
        for (int id : ids) {
            items.push_back(std::make_unique<CRowTestItem>(id, L"Item " + std::to_wstring(id)));
            rows.push_back(items.back().get());
        }
        window.GetWorker()->AddToActionLog(rows);
    }

    // The run has ended and its end-of-run step has run.
    bool WaitForRunEnd(CDlgActionLog& window, int runs)
    {
        // The number of runs is the total of m_control, not of this window: a second run with the
        // same control is awaited with 2. The comparison is for equality, so one run too many also
        // fails after ten seconds. The Cancel button is disabled while a run goes on, and its
        // return shows that the window has finished its own clean-up.
        return RunLoopUntil(
            [&] {
                return !window.IsRunning() && m_control->ends.load() == runs &&
                       window.GetCancelButton().IsWindowEnabled();
            },
            10000);
    }

    bool WaitUntilBlocked()
    {
        // Waits by serving the loop instead of sleeping, so that anything the run needs from the
        // GUI thread on its way to the blocked entry is still handled.
        return RunLoopUntil([&] { return m_control->blocked.load(); }, 10000);
    }

    // Statuses in entry order, so one comparison covers which entries ran and which were left.
    std::vector<CDlgActionLog::EStatus> Statuses(const CDlgActionLog& window) const
    {
        std::vector<CDlgActionLog::EStatus> statuses;
        for (std::size_t i = 0; i < window.GetEntryCount(); ++i)
            statuses.push_back(window.GetEntryAt(i)->GetStatus());
        return statuses;
    }

    // A window that skips duplicates and, with warn, lists them.
    static SActionLogParams DuplicateParams(bool warn)
    {
        // The reuse options must be shown for the warn flag to count: with them hidden a refused
        // duplicate is dropped without being listed, even when warn is set.
        SActionLogParams params = Params();
        params.m_bShowReuseOptions = true;
        params.m_bSkipDuplicates = true;
        params.m_bShowWarnNotInserted = true;
        params.m_bWarnNotInserted = warn;
        return params;
    }

    // Only the type name is needed here, so the source may be a local worker without a control. It
    // must be a real object all the same, since building a CActionLogWorkerNotInserted from null
    // raises a report, and TearDown expects none.
    static std::vector<CDlgActionLog*> DuplicateWindows()
    {
        std::vector<CDlgActionLog*> windows;
        CTestWorker source(1, nullptr);
        CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(CActionLogWorkerNotInserted(&source)),
                                        windows);
        return windows;
    }

    // Open passes the current control to the worker, so putting a new one here before Open gives a
    // case fresh counters and settings, and WaitForRunEnd counts from 1 again.
    std::shared_ptr<SWorkerControl> m_control = std::make_shared<SWorkerControl>();
    // Keeps the boxes shown so far and answers them from a queue. A loop has to call Clear before
    // it counts boxes or reads the first one, or it sees those of the case before.
    kez::test::MessageBoxResponder m_boxes;
};

// Three more calls follow the first window, each with id 10. Only the one with the same server and
// reuse asked lands in it, so it ends with 1 + 1 = 2 entries.
TEST_F(DlgActionLogTest, OpenReusesAWindowOfTheSameWorkerAndServerOnly)
{
    CDlgActionLog* first = Open({1}, Params());
    ASSERT_NE(first, nullptr);
    struct Case
    {
        const char* name;
        std::uint16_t server;
        bool reuse;
        bool same;
    };
    const Case cases[] = {
        {"same server, reuse", 1, true, true},
        {"other server", 2, true, false},
        {"same server, no reuse asked", 1, false, false},
    };
    for (const Case& c : cases) {
        CDlgActionLog* window = Open({10}, Params(), c.server, c.reuse);
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(window == first, c.same) << c.name;
        // A further window opens to the right of the first, so that it does not cover it exactly.
        // It is destroyed at once to leave the first as the sole candidate for the next case.
        if (window != first) {
            RECT a{}, b{};
            first->GetWindowRect(&a);
            window->GetWindowRect(&b);
            EXPECT_GT(b.left, a.left) << c.name;
            window->DestroyWindow();
        }
    }
    EXPECT_EQ(first->GetEntryCount(), 2u);
    EXPECT_EQ(first->GetWorker()->GetDropTarget().GetRegisteredWindow(), &first->GetList());
    // The key comes from the text without the server, not from the title, so windows of the same
    // action share their column layout across servers.
    EXPECT_EQ(first->GetLayoutKey(), L"settings\\action log\\test items...\\layout\\");
    EXPECT_EQ(TextOf(*first), L"Test items... (on server 'S')");

    // A window whose reuse box was cleared is not offered again.
    SActionLogParams noReuse = Params();
    // Server 3 has no window yet, so this call is certain to open one with the flag cleared
    // instead of finding the first window.
    noReuse.m_bReuse = false;
    CDlgActionLog* closed = Open({1}, noReuse, 3);
    ASSERT_NE(closed, nullptr);
    // Nor does it take drops.
    EXPECT_EQ(closed->GetWorker()->GetDropTarget().OnDragOver(&closed->GetList(), nullptr, 0, CPoint()),
              DROPEFFECT_NONE);
    // Reuse is asked for and the server matches; the cleared flag of the open window alone makes
    // Open build another. As the row goes to that new window, no refusal box appears.
    EXPECT_NE(Open({2}, Params(), 3), closed);
    EXPECT_EQ(m_boxes.Last().text, L"");
}

// Relies on no other action log window being open, since later ones are placed with an offset.
// TearDown of the test before ensures that.
TEST_F(DlgActionLogTest, TheFirstWindowIsCentredWithItsStatusBarAlongTheBottom)
{
    CDlgActionLog* window = Open({1}, Params());
    ASSERT_NE(window, nullptr);
    window->ShowWindow(SW_SHOW);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    RECT frame{};
    window->GetWindowRect(&frame);
    // Two pixels of tolerance absorb the integer halving on both sides and QRect's right and
    // bottom edges, which lie one pixel inside the area.
    EXPECT_NEAR((frame.left + frame.right) / 2, area.center().x(), 2);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, area.center().y(), 2);

    // The bar keeps to the bottom strip when the window grows.
    window->SetWindowPos(nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 80,
                         SWP_NOMOVE | SWP_NOZORDER);
    CWnd* bar = window->GetDlgItem(CDlgActionLog::IDC_STATUS_BAR);
    ASSERT_NE(bar, nullptr);
    RECT client{};
    window->GetClientRect(&client);
    RECT barRect{};
    bar->GetWindowRect(&barRect);
    // GetWindowRect answers in screen coordinates; after the conversion the bar's edges can be
    // compared with the client rectangle, which starts at 0, 0.
    window->ScreenToClient(&barRect);
    EXPECT_EQ(barRect.bottom, client.bottom);
    EXPECT_EQ(barRect.right, client.right);
    // The bottom and right edges would also match if the bar filled the whole client area. Its top
    // lying in the lower half shows that it is a strip.
    EXPECT_GT(barRect.top, client.bottom / 2);
}

// The times part of the status bar shows its whole line when a run ends, in the window's
// first size and in a narrow one.
TEST_F(DlgActionLogTest, TheFinishedLineShowsWhole)
{
    for (const int narrower : {0, 200}) {
        SCOPED_TRACE(narrower);
        m_control = std::make_shared<SWorkerControl>();
        // The server becomes 40 in the first pass and 240 in the second, so the passes do not
        // share a window.
        CDlgActionLog* window = Open({1, 2}, Params(), static_cast<std::uint16_t>(40 + narrower));
        ASSERT_NE(window, nullptr);
        window->ShowWindow(SW_SHOW);
        if (narrower) {
            RECT frame{};
            window->GetWindowRect(&frame);
            window->SetWindowPos(nullptr, 0, 0, frame.right - frame.left - narrower, frame.bottom - frame.top,
                                 SWP_NOMOVE | SWP_NOZORDER);
        }
        window->OnAction();
        ASSERT_TRUE(WaitForRunEnd(*window, 1));
        const QString line = QString::fromStdWString(window->GetStatusText(2));
        ASSERT_TRUE(line.contains(QStringLiteral("Finished at: "))) << line.toStdString();
        CWnd* bar = window->GetDlgItem(CDlgActionLog::IDC_STATUS_BAR);
        ASSERT_NE(bar, nullptr);
        QLabel* part = nullptr;
        // The part is found by the text it shows. A label whose text had been shortened would not
        // match, and the check for null below would fail.
        for (QLabel* label : bar->GetWidget()->findChildren<QLabel*>())
            if (label->text() == line)
                part = label;
        ASSERT_NE(part, nullptr);
        // A label at least as wide as its size hint shows its text uncut.
        EXPECT_GE(part->width(), part->sizeHint().width()) << line.toStdString();
        window->DestroyWindow();
    }
}

// The results of a run, longer than the entries' first info, show whole in their column.
TEST_F(DlgActionLogTest, TheResultsOfARunShowWholeInTheirColumn)
{
    m_control = std::make_shared<SWorkerControl>();
    // Longer than the text an entry starts with, so the column has to be widened when the results
    // come in.
    m_control->doneInfo = L"Checked out successfully and kept as it was";
    // As on a fresh profile: no column widths stored by an earlier window.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, (GetRegistryRootKeyPath() + L"\\settings\\action log").c_str());
    CDlgActionLog* window = Open({1, 2}, Params());
    ASSERT_NE(window, nullptr);
    window->ShowWindow(SW_SHOW);
    // Pending layout and resize events are served first, so that the width taken as before belongs
    // to the list as it is shown.
    QCoreApplication::processEvents();
    CVListCtrl& list = window->GetList();
    ASSERT_NE(list.View(), nullptr);
    const int before = list.GetColumnWidthById(CDlgActionLog::eColInfo);
    window->OnAction();
    ASSERT_TRUE(WaitForRunEnd(*window, 1));
    const int needed = list.View()->fontMetrics().horizontalAdvance(QString::fromStdWString(m_control->doneInfo));
    // Guards the premise: if the text took half of the list or more, the room in the window could
    // decide the column's width and the checks below would prove little.
    ASSERT_LT(needed, list.View()->viewport()->width() / 2) << "the window is too narrow for the case";
    // Strictly more than the bare text width, because a cell also needs some room around its text.
    // The next check adds that a run does not make the column narrower than it was.
    EXPECT_GT(list.GetColumnWidthById(CDlgActionLog::eColInfo), needed);
    EXPECT_GE(list.GetColumnWidthById(CDlgActionLog::eColInfo), before);
    window->DestroyWindow();
}

// The last column takes the rest of the list's width, also after the window grows or narrows.
TEST_F(DlgActionLogTest, TheLastColumnFillsTheListAsTheWindowResizes)
{
    CDlgActionLog* window = Open({1}, Params());
    ASSERT_NE(window, nullptr);
    window->ShowWindow(SW_SHOW);
    CVListCtrl& list = window->GetList();
    const auto columnsWidth = [&list] {
        int sum = 0;
        for (int i = 0, count = list.GetColumnCount(); i < count; ++i)
            sum += list.GetColumnWidth(i);
        return sum;
    };
    ASSERT_NE(list.View(), nullptr);
    const auto listWidth = [&list] { return list.View()->viewport()->width(); };
    RECT frame{};
    window->GetWindowRect(&frame);
    // Each width is measured from the original frame, not from the last step: 200 grows the
    // window, 100 then narrows it from there, and 0 brings it back to its first size. Both
    // directions are covered.
    for (const int grow : {200, 100, 0}) {
        SCOPED_TRACE(grow);
        window->SetWindowPos(nullptr, 0, 0, frame.right - frame.left + grow, frame.bottom - frame.top,
                             SWP_NOMOVE | SWP_NOZORDER);
        // Polled for up to half a second, as the columns may be adjusted in a later turn of the
        // loop than the resize itself.
        EXPECT_TRUE(RunLoopUntil([&] { return columnsWidth() == listWidth(); }, 500))
            << columnsWidth() << " of " << listWidth();
    }
}

// Info, shown last, takes the room the other columns leave and ends at the list's edge,
// however long the results' texts are; the other columns show their headers whole.
TEST_F(DlgActionLogTest, TheInfoColumnEndsAtTheListsEdge)
{
    // The short text leaves room to fill; the long ones are meant to exceed what the list can
    // show, where a column sized to its text would run past the edge. Each kind is tried with and
    // without the status column.
    const struct
    {
        bool statusColumn;
        std::wstring info;
    } cases[] = {
        {false, L"Done!"},
        {true, L"Done!"},
        {false, L"File not overwritten! (Reason: the file is checked out by another user on another server, "
                L"so that nothing of it may be changed before that user has checked it in again)"},
        {true, L"Not copied! (Reason: a file of that name is in the target folder already and replacing files "
               L"was not chosen for this run of the window)"},
    };
    std::uint16_t server = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(server);
        m_control->doneInfo = c.info;
        SActionLogParams params = Params();
        params.m_bStatusColumn = c.statusColumn;
        CDlgActionLog* window = Open({1, 2}, params, server++, false);
        ASSERT_NE(window, nullptr);
        window->ShowWindow(SW_SHOW);
        window->OnAction();
        // m_control is kept through this loop, so its count of ends grows with each case. Open has
        // already advanced server, which gives 21 - 20 = 1 for the first case and 24 - 20 = 4 for
        // the last.
        ASSERT_TRUE(WaitForRunEnd(*window, server - 20));
        CVListCtrl& list = window->GetList();
        QTableView* view = list.View();
        ASSERT_NE(view, nullptr);
        const QHeaderView* header = view->horizontalHeader();
        const int info = static_cast<int>(list.GetColumnIndexById(CDlgActionLog::eColInfo));
        // Info must be the last column shown, although the definitions list an error code column
        // after it. The loop below relies on this: running up to info then covers all the other
        // columns shown.
        ASSERT_EQ(info, list.GetColumnCount() - 1);
        EXPECT_TRUE(RunLoopUntil(
            [&] { return header->sectionPosition(info) + header->sectionSize(info) == view->viewport()->width(); },
            500))
            << header->sectionPosition(info) + header->sectionSize(info) << " of " << view->viewport()->width();
        for (int i = 0; i < info; ++i) {
            const QString title = view->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_GE(list.GetColumnWidth(i), view->fontMetrics().horizontalAdvance(title)) << title.toStdString();
        }
        window->DestroyWindow();
    }
}

// Without a status column the waiting state of an entry is told in Info; with one it moves to
// Status. The definitions are compared as a whole list, so the order counts too: worker columns
// first, then the window's.
TEST_F(DlgActionLogTest, EntriesShowTheWorkerColumnsThenTheWindowsOwn)
{
    struct Case
    {
        bool statusColumn;
        std::vector<std::wstring> titles;
        std::wstring statusText;
        std::wstring infoText;
    };
    const Case cases[] = {
        {false, {L"Name", L"Id", L"Info", L"Error code"}, L"N/A", L"Not yet processed!"},
        {true, {L"Name", L"Id", L"Status", L"Info", L"Error code"}, L"not yet processed!", L""},
    };
    std::uint16_t server = 10;
    for (const Case& c : cases) {
        SActionLogParams params = Params();
        params.m_bStatusColumn = c.statusColumn;
        // Each case needs its own server, because the first window stays open and would otherwise
        // be reused with the columns it already has.
        CDlgActionLog* window = Open({7}, params, server++);
        ASSERT_NE(window, nullptr);
        std::vector<std::wstring> titles;
        for (const auto& [id, column] : window->GetList().GetColumnDefinitions())
            titles.push_back(column.m_strName);
        EXPECT_EQ(titles, c.titles);
        const CDlgActionLog::CRowForActionLog* entry = window->GetEntryAt(0);
        ASSERT_NE(entry, nullptr);
        std::wstring name;
        entry->FindValue(CRowTestItem::eColName)->GetText(name);
        EXPECT_EQ(name, L"Item 7");
        EXPECT_EQ(entry->GetText(CDlgActionLog::eColInfo), c.infoText);
        if (c.statusColumn) {
            EXPECT_EQ(entry->GetText(CDlgActionLog::eColStatus), c.statusText);
        }
        // The text switches between singular and plural, so it is checked with one entry and again
        // after the second is added.
        EXPECT_EQ(window->GetStatusText(0), L"1 entry to be processed.");
        Add(*window, {8});
        EXPECT_EQ(window->GetStatusText(0), L"2 entries to be processed.");
        EXPECT_EQ(TextOf(window->GetActionButton()), L"&Test");
        EXPECT_TRUE(window->GetActionButton().IsWindowEnabled());
    }
}

// An icon needs both an id and the flag for its place. The field has one more condition: in the
// last case its flag is set, but the continue box takes the room, so the field is hidden while the
// window keeps its icon.
TEST_F(DlgActionLogTest, TheOperationsIconGoesToTheWindowAndTheFieldAsAsked)
{
    constexpr UINT kIcon = 340;
    struct Case
    {
        const char* name;
        std::uint32_t iconId;
        bool forWindow;
        bool inDialog;
        bool continueOnError;
        bool windowIcon;
        bool fieldIcon;
    };
    const Case cases[] = {
        {"both", kIcon, true, true, false, true, true},
        {"field only", kIcon, false, true, false, false, true},
        {"window only", kIcon, true, false, false, true, false},
        {"no icon", 0, true, true, false, false, false},
        {"the continue box takes the field's place", kIcon, true, true, true, true, false},
    };
    std::uint16_t server = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SActionLogParams params = Params();
        params.m_uiIconId = c.iconId;
        params.m_bIconForWindow = c.forWindow;
        params.m_bIconInDialog = c.inDialog;
        params.m_bShowContinueOnError = c.continueOnError;
        CDlgActionLog* window = Open({1}, params, server++, false);
        ASSERT_NE(window, nullptr);
        // Compared by handle, which relies on LoadIcon giving the same handle for the same id. It
        // is loaded in the case without an icon as well, to show that the window does not carry
        // it.
        const HICON icon = ::LoadIcon(kIcon);
        for (WPARAM size : {ICON_BIG, ICON_SMALL})
            EXPECT_EQ(window->SendMessage(WM_GETICON, size, 0) == reinterpret_cast<LRESULT>(icon), c.windowIcon);
        CStatic& field = window->GetIconField();
        EXPECT_EQ(field.GetDlgCtrlID(), CDlgActionLog::IDC_ST_ICON);
        EXPECT_EQ(field.GetIcon() == icon, c.fieldIcon);
        EXPECT_EQ(!field.GetWidget()->isHidden(), c.fieldIcon);
        window->DestroyWindow();
    }
}

// Three refusals are covered: a window not marked as reusable, a duplicate where duplicates are
// skipped, and a window with a run going on. The first and the last tell the user with a box.
TEST_F(DlgActionLogTest, AddingIsRefusedWhereTheWindowSaysSo)
{
    SActionLogParams params = Params();
    params.m_bReuse = false;
    CDlgActionLog* window = Open({1}, params);
    ASSERT_NE(window, nullptr);
    Add(*window, {2});
    EXPECT_EQ(window->GetEntryCount(), 1u);
    EXPECT_EQ(m_boxes.Last().text, L"You may not add additional entries here,\nsince this dialog is not marked as "
                                   L"reusable!");

    SActionLogParams skip = Params();
    skip.m_bSkipDuplicates = true;
    CDlgActionLog* skipping = Open({1, 2}, skip, 5);
    ASSERT_NE(skipping, nullptr);
    // The window holds 1 and 2: the offered 2 is refused and both 3s go in, which makes 2 + 2 = 4.
    Add(*skipping, {2, 3, 3});
    // The offered duplicate of an entry is dropped; equal rows of one call both go in.
    EXPECT_EQ(skipping->GetEntryCount(), 4u);

    // Holding the worker at its first entry keeps the run alive for certain while the refusals
    // below are checked.
    m_control->blockAt = 1;
    skipping->OnAction();
    ASSERT_TRUE(WaitUntilBlocked());
    Add(*skipping, {9});
    EXPECT_EQ(skipping->GetEntryCount(), 4u);
    EXPECT_EQ(m_boxes.Last().text, L"Please stop the action first before adding additional entries!");
    skipping->OnClose();
    // A close request is ignored during a run, so the window pointer stays valid for the rest of
    // the test.
    EXPECT_TRUE(skipping->IsRunning());
    m_control->Release();
    ASSERT_TRUE(WaitForRunEnd(*skipping, 1));
}

// One button serves three purposes here: OnAction starts a run, asks a running one to stop, and
// resumes after the stop. A stop takes effect between entries, so the entry being worked on is
// still finished.
TEST_F(DlgActionLogTest, StopAndGoOnProcessOnlyTheRemainingEntries)
{
    CDlgActionLog* window = Open({1, 2, 3}, Params());
    ASSERT_NE(window, nullptr);
    m_control->blockAt = 2;
    window->OnAction();
    EXPECT_EQ(TextOf(window->GetActionButton()), L"&Stop");
    EXPECT_FALSE(window->GetCancelButton().IsWindowEnabled());
    ASSERT_TRUE(WaitUntilBlocked());
    // An entry that takes long shows while it runs.
    EXPECT_TRUE(RunLoopUntil([&] { return window->GetStatusText(0) == L"Processing 2 of 3 entries..."; }, 2000));
    // The elapsed time shows while the run waits.
    ASSERT_TRUE(RunLoopUntil([&] { return window->GetStatusText(2).rfind(L"Running since: ", 0) == 0; }, 5000));
    EXPECT_NE(window->GetStatusText(2).find(L" / Time left: ~"), std::wstring::npos);

    // This call asks for the stop. The caption changes at once, but the button stays disabled
    // until the run has really ended, so a new run cannot be started over the old one from it.
    window->OnAction();
    EXPECT_EQ(TextOf(window->GetActionButton()), L"&Go on");
    EXPECT_FALSE(window->GetActionButton().IsWindowEnabled());
    m_control->Release();
    ASSERT_TRUE(WaitForRunEnd(*window, 1));
    // The second entry was blocked when the stop was asked for and still succeeds; the third was
    // not begun.
    EXPECT_EQ(Statuses(*window),
              (std::vector<CDlgActionLog::EStatus>{CDlgActionLog::eSucceeded, CDlgActionLog::eSucceeded,
                                                   CDlgActionLog::eNotProcessed}));
    EXPECT_EQ(window->GetStatusText(0), L"Processed 2 of 3 entries.");
    // A search with rfind from position 0 can match at the start only, so this tests for a prefix.
    EXPECT_EQ(window->GetStatusText(2).rfind(L"Duration: ", 0), 0u);
    EXPECT_NE(window->GetStatusText(2).find(L" / Stopped at: "), std::wstring::npos);
    EXPECT_TRUE(window->GetActionButton().IsWindowEnabled());
    EXPECT_EQ(TextOf(window->GetCancelButton()), L"&Close");
    EXPECT_EQ(window->GetEntryAt(1)->GetText(CDlgActionLog::eColInfo), L"Done!");

    window->OnAction();
    ASSERT_TRUE(WaitForRunEnd(*window, 2));
    // The list gathers the entries of both runs. Entries 1 and 2 appear once, so the second run
    // took up just the remaining one.
    EXPECT_EQ(m_control->Processed(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m_control->threadName, "CDlgActionLog::Action");
    EXPECT_EQ(window->GetStatusText(0), L"Processed 3 of 3 entries.");
    EXPECT_NE(window->GetStatusText(2).find(L" / Finished at: "), std::wstring::npos);
    EXPECT_EQ(TextOf(window->GetActionButton()), L"Finished");
    EXPECT_FALSE(window->GetActionButton().IsWindowEnabled());
    EXPECT_EQ(m_control->begins.load(), 2);

    // Entries added after the run make the button start again.
    Add(*window, {4});
    EXPECT_EQ(window->GetStatusText(0), L"Processed 3 of 4 entries.");
    EXPECT_EQ(TextOf(window->GetActionButton()), L"&Test");
    EXPECT_TRUE(window->GetActionButton().IsWindowEnabled());
}

// The worker thread must be able to go through all entries while the GUI thread is busy elsewhere.
// Were each entry to wait for the GUI thread, this test would run into its deadline.
TEST_F(DlgActionLogTest, TheRunNeverWaitsForTheGuiThreadBetweenItsStartAndEnd)
{
    std::vector<int> ids;
    for (int id = 1; id <= 40; ++id)
        ids.push_back(id);
    CDlgActionLog* window = Open(ids, Params());
    ASSERT_NE(window, nullptr);
    // Blocking at the first entry makes sure that the start of the run, which may need the GUI
    // thread, is over before this thread stops serving its loop.
    m_control->blockAt = 1;
    window->OnAction();
    ASSERT_TRUE(WaitUntilBlocked());
    // From here the GUI thread serves nothing until every entry is processed; only the
    // run's end waits for it.
    m_control->Release();
    // Sleeps on purpose instead of using RunLoopUntil, since serving the loop would hide a run
    // that waits for it. The deadline turns such a wait into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_control->Processed().size() < ids.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(m_control->Processed(), ids);
    // All entries are done, yet the run still counts as going on, because its end needs the loop,
    // which WaitForRunEnd serves next.
    EXPECT_TRUE(window->IsRunning());
    ASSERT_TRUE(WaitForRunEnd(*window, 1));
    EXPECT_EQ(Statuses(*window), std::vector<CDlgActionLog::EStatus>(ids.size(), CDlgActionLog::eSucceeded));
    EXPECT_EQ(window->GetStatusText(0), L"Processed 40 of 40 entries.");
    EXPECT_EQ(window->GetList().GetDropHighlight(), -1);
}

// With stopAfter at 1, entries 2 and 3 are left and the button offers to go on. With 3 the false
// result comes after the last entry, where nothing is left to stop, so the window counts as
// finished.
TEST_F(DlgActionLogTest, AFalseResultOfTheWorkerEndsTheRunWithGoOn)
{
    struct Case
    {
        int stopAfter;
        std::vector<int> processed;
        std::wstring button;
        bool enabled;
    };
    const Case cases[] = {
        {1, {1}, L"&Go on", true},
        // After the last entry it changes nothing.
        {3, {1, 2, 3}, L"Finished", false},
    };
    std::uint16_t server = 50;
    for (const Case& c : cases) {
        // A new control sets the counters back, so one end is expected in each case.
        m_control = std::make_shared<SWorkerControl>();
        m_control->stopAfter = c.stopAfter;
        CDlgActionLog* window = Open({1, 2, 3}, Params(), server++);
        ASSERT_NE(window, nullptr);
        window->OnAction();
        ASSERT_TRUE(WaitForRunEnd(*window, 1));
        EXPECT_EQ(m_control->Processed(), c.processed);
        EXPECT_EQ(TextOf(window->GetActionButton()), c.button);
        // IsWindowEnabled returns a BOOL; comparing it with FALSE gives a real bool to match
        // against the expected one.
        EXPECT_EQ(window->GetActionButton().IsWindowEnabled() != FALSE, c.enabled);
    }
    // A run over nothing left to do ends at once.
    m_control = std::make_shared<SWorkerControl>();
    CDlgActionLog* done = Open({1}, Params(), server++);
    ASSERT_NE(done, nullptr);
    done->OnAction();
    ASSERT_TRUE(WaitForRunEnd(*done, 1));
    // Calls the handler directly, as the button is disabled by now. The empty run still goes
    // through its end, so the count of ends reaches 2 while the number of processed entries stays
    // 1.
    done->OnAction();
    ASSERT_TRUE(WaitForRunEnd(*done, 2));
    EXPECT_EQ(TextOf(done->GetActionButton()), L"Finished");
    EXPECT_EQ(done->GetStatusText(0), L"Processed 1 of 1 entries.");
}

TEST_F(DlgActionLogTest, FailedEntriesAreRetriedWhenTheUserAgrees)
{
    struct Case
    {
        const char* name;
        int answer;
        CDlgActionLog::EStatus second;
        int clears;
    };
    const Case cases[] = {
        {"yes", IDYES, CDlgActionLog::eSucceeded, 1},
        {"no", IDNO, CDlgActionLog::eFailed, 0},
    };
    std::uint16_t server = 20;
    for (const Case& c : cases) {
        m_control = std::make_shared<SWorkerControl>();
        // Entries 2 and 3 fail, and the budget of 2 failures is used up by the first run. A retry
        // of the same entries therefore succeeds.
        m_control->failing = {2, 3};
        m_control->failuresLeft = 2;
        SActionLogParams params = Params();
        params.m_bOfferRetry = true;
        CDlgActionLog* window = Open({1, 2, 3}, params, server++);
        ASSERT_NE(window, nullptr);
        m_boxes.Clear();
        // The answer is queued before the run starts, because the box comes up while the loop is
        // being served inside WaitForRunEnd.
        m_boxes.QueueAnswer(c.answer);
        window->OnAction();
        // Agreeing starts the second run without another OnAction, so two ends are awaited; after
        // a no there is just one.
        ASSERT_TRUE(WaitForRunEnd(*window, c.answer == IDYES ? 2 : 1)) << c.name;
        ASSERT_GE(m_boxes.Count(), 1u) << c.name;
        EXPECT_EQ(m_boxes.Boxes()[0].text, L"There were 2 errors!\nDo you want to retry those again?") << c.name;
        // Owned by the window, so it goes with it.
        EXPECT_EQ(m_boxes.Boxes()[0].owner, window->GetSafeHwnd()) << c.name;
        EXPECT_EQ(window->GetEntryAt(1)->GetStatus(), c.second) << c.name;
        // Expected for both answers: the error code of the failed attempt stays readable even
        // after the retry has succeeded.
        EXPECT_EQ(window->GetEntryAt(1)->GetText(CDlgActionLog::eColErrorCode), L"[1,2,3,4]") << c.name;
        // The caches are cleared once when the user agrees to the retry and not at all when the
        // user declines.
        EXPECT_EQ(m_control->cacheClears.load(), c.clears) << c.name;
        EXPECT_EQ(window->GetFailedTotal(), c.answer == IDYES ? 0u : 2u) << c.name;
        if (c.answer == IDNO) {
            // The context menu's retry command takes them again, without clearing caches.
            window->SendMessage(WM_COMMAND, CDlgActionLog::kCommandRetryFailed, 0);
            ASSERT_TRUE(WaitForRunEnd(*window, 2)) << c.name;
            EXPECT_EQ(Statuses(*window), std::vector<CDlgActionLog::EStatus>(3, CDlgActionLog::eSucceeded));
            EXPECT_EQ(window->GetStatusText(0), L"Processed 3 of 3 entries.");
        }
        window->DestroyWindow();
    }
}

TEST_F(DlgActionLogTest, ALostSessionAbortsAndLeavesTheRestUnprocessed)
{
    CDlgActionLog* window = Open({1, 2, 3, 4}, Params());
    ASSERT_NE(window, nullptr);
    m_control->blockAt = 2;
    window->OnAction();
    ASSERT_TRUE(WaitUntilBlocked());
    // The session pool asks from a thread of its own.
    std::thread pool([window] { window->AbortRun(L"Aborted, because server is not available anymore!"); });
    // The loop is served before the join, because AbortRun may need the GUI thread to finish its
    // work. Joining first could leave both threads waiting for each other.
    ASSERT_TRUE(RunLoopUntil([&] { return TextOf(window->GetActionButton()) == L"&Retry"; }));
    pool.join();
    m_control->Release();
    ASSERT_TRUE(WaitForRunEnd(*window, 1));
    // The abort does not break off the entry in progress: entry 2 still succeeds, while 3 and 4
    // stay open for the retry that the button now offers.
    EXPECT_EQ(Statuses(*window),
              (std::vector<CDlgActionLog::EStatus>{CDlgActionLog::eSucceeded, CDlgActionLog::eSucceeded,
                                                   CDlgActionLog::eNotProcessed, CDlgActionLog::eNotProcessed}));
    EXPECT_EQ(window->GetStatusText(1), L"Aborted, because server is not available anymore!");
    EXPECT_NE(window->GetStatusText(2).find(L" / Aborted at: "), std::wstring::npos);
    EXPECT_TRUE(window->GetActionButton().IsWindowEnabled());
    EXPECT_EQ(m_control->ends.load(), 1);
}

TEST_F(DlgActionLogTest, DestroyingDuringARunStopsAfterTheCurrentEntry)
{
    CDlgActionLog* window = Open({1, 2, 3}, Params());
    ASSERT_NE(window, nullptr);
    m_control->blockAt = 1;
    window->OnAction();
    // Makes sure the run is inside its first entry when the window is destroyed, so exactly one
    // processed entry can be expected.
    ASSERT_TRUE(WaitUntilBlocked());
    // Released from the GUI thread's own loop, which the destruction keeps serving.
    QTimer::singleShot(0, [control = m_control] { control->Release(); });
    window->DestroyWindow();
    // Checked without a further wait: DestroyWindow returns after the run has ended, so the
    // processed entries and the count of ends are final here.
    EXPECT_EQ(m_control->Processed(), (std::vector<int>{1}));
    EXPECT_EQ(m_control->ends.load(), 1);
    std::vector<CDlgActionLog*> windows;
    EXPECT_EQ(CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(CTestWorker(1, m_control)), windows),
              0u);
}

TEST_F(DlgActionLogTest, ClosesByItselfOnlyWhenNothingFailed)
{
    struct Case
    {
        const char* name;
        std::set<int> failing;
        bool closed;
    };
    const Case cases[] = {{"all fine", {}, true}, {"one failed", {2}, false}};
    // Stands in for the window that asked to be told about the result; messages posted to it are
    // kept for the checks at the end.
    auto target = std::make_shared<kez::test::RecordingWindowTarget>();
    const HWND notify = kez::win::CreateWindowHandle(target);
    std::uint16_t server = 30;
    for (const Case& c : cases) {
        m_control = std::make_shared<SWorkerControl>();
        m_control->failing = c.failing;
        SActionLogParams params = Params();
        params.m_bCloseIfNoProblems = true;
        const std::uint16_t id = server++;
        CDlgActionLog* window = Open({1, 2}, params, id, true, notify);
        ASSERT_NE(window, nullptr);
        window->OnAction();
        // Looks for the pointer among the open windows and does not use it otherwise, since the
        // window may have been destroyed by then.
        const auto gone = [&] {
            std::vector<CDlgActionLog*> windows;
            CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(CTestWorker(1, m_control)), windows);
            return std::find(windows.begin(), windows.end(), window) == windows.end();
        };
        ASSERT_TRUE(RunLoopUntil([&] { return m_control->ends.load() == 1; }, 10000)) << c.name;
        // The waiting time depends on what is expected: up to five seconds for a window that
        // should close, and 300 milliseconds of watching one that should stay open. RunLoopUntil
        // gives false when the time runs out.
        EXPECT_EQ(RunLoopUntil(gone, c.closed ? 5000 : 300), c.closed) << c.name;
    }
    const std::vector<MSG> posted = target->Pending();
    // Both windows were opened with the same notify handle, yet the two runs together leave a
    // single message.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, CDlgActionLog::GetMessageIdActionLogDone());
    EXPECT_EQ(posted[0].wParam, 1u);
    // The window with the failed entry is still open, so the handle is withdrawn from notification
    // before it is destroyed.
    CDlgActionLog::RemoveNotifyWindow(notify);
    kez::win::DestroyWindowHandle(notify);
}

TEST_F(DlgActionLogTest, EscapeClosesAnIdleWindowOnly)
{
    CDlgActionLog* window = Open({1, 2}, Params());
    ASSERT_NE(window, nullptr);
    const auto gone = [&] {
        std::vector<CDlgActionLog*> windows;
        CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(CTestWorker(1, m_control)), windows);
        return windows.empty();
    };
    MSG escape{};
    escape.hwnd = window->GetSafeHwnd();
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    m_control->blockAt = 1;
    window->OnAction();
    ASSERT_TRUE(WaitUntilBlocked());
    // The key counts as handled during a run too, although it does not close the window. The next
    // check watches for 300 milliseconds that the window really stays.
    EXPECT_TRUE(window->PreTranslateMessage(&escape));
    EXPECT_FALSE(RunLoopUntil(gone, 300));
    m_control->Release();
    ASSERT_TRUE(WaitForRunEnd(*window, 1));
    EXPECT_TRUE(window->PreTranslateMessage(&escape));
    EXPECT_TRUE(RunLoopUntil(gone));
}

// The run stops after the first entry, which leaves one processed and two open. The selection then
// mixes both kinds: the processed one is kept with a message and the open one is removed, so 3
// becomes 2.
TEST_F(DlgActionLogTest, OnlyUnprocessedEntriesAreRemoved)
{
    CDlgActionLog* window = Open({1, 2, 3}, Params());
    ASSERT_NE(window, nullptr);
    m_control->stopAfter = 1;
    window->OnAction();
    ASSERT_TRUE(WaitForRunEnd(*window, 1));
    window->GetList().SelectRowAt(0, true, false);
    // The second argument is false here so that row 1 joins row 0 in the selection instead of
    // replacing it.
    window->GetList().SelectRowAt(1, false, false);
    window->SendMessage(WM_COMMAND, CDlgActionLog::kCommandRemoveSelected, 0);
    ASSERT_EQ(window->GetEntryCount(), 2u);
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eSucceeded);
    EXPECT_EQ(m_boxes.Last().text, L"Already processed entries can not be removed!");
    EXPECT_EQ(window->GetStatusText(0), L"Processed 1 of 2 entries.");

    // Removing the last unprocessed entry leaves nothing to do.
    window->GetList().SelectRowAt(1, true, false);
    m_boxes.Clear();
    window->SendMessage(WM_COMMAND, CDlgActionLog::kCommandRemoveSelected, 0);
    EXPECT_EQ(window->GetEntryCount(), 1u);
    EXPECT_EQ(m_boxes.Count(), 0u);
    // With no open entry left the window behaves as after a complete run, although the entries
    // were removed and not processed.
    EXPECT_EQ(TextOf(window->GetActionButton()), L"Finished");
    EXPECT_FALSE(window->GetActionButton().IsWindowEnabled());
}

TEST_F(DlgActionLogTest, TheLogFileHasALineForEveryFinishedItem)
{
    SActionLogParams params = Params();
    params.m_bWriteLogFile = true;
    params.m_bStatusColumn = true;
    CDlgActionLog* window = Open({1, 2, 3}, params);
    ASSERT_NE(window, nullptr);
    // Stops the run inside the second item, so the file can be read while the run is still going
    // on.
    m_control->blockAt = 2;
    m_control->failing = {3};
    window->OnAction();
    ASSERT_TRUE(WaitUntilBlocked());
    const std::string path = window->GetLogFilePath();
    std::wstring folder;
    ASSERT_TRUE(GetLogFilesFolder(folder));
    const std::string expectedFolder = std::string(folder.begin(), folder.end()) + "/Actions/server/TestItems/user/";
    ASSERT_EQ(path.rfind(expectedFolder + "Action_server_TestItems_user_", 0), 0u) << path;

    std::vector<std::string> lines = ReadLines(path);
    // The header and the line for item 1. The line is in the file before the run ends, so finished
    // items are logged as they are done.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Date\tTime\tName\tId\tStatus\tInfo\tError code\t\r");
    // Each field is followed by a tab, so the missing error code shows as two tabs in a row before
    // the carriage return.
    EXPECT_NE(lines[1].find("\tItem 1\t1\tprocessed successfully\tDone!\t\t\r"), std::string::npos) << lines[1];
    // The time carries three digits of milliseconds after a third colon, as in 12:34:56:789.
    EXPECT_TRUE(std::regex_search(lines[1], std::regex(R"(^\d{4}-\d{2}-\d{2}\t\d{2}:\d{2}:\d{2}:\d{3}\t)")))
        << lines[1];

    m_control->Release();
    ASSERT_TRUE(WaitForRunEnd(*window, 1));
    lines = ReadLines(path);
    // One header plus three items. The failed third item gets its line as well, with its error
    // code.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find("\tItem 3\t3\tprocessed unsuccessfully\tFailed!\t[1,2,3,4]\t\r"), std::string::npos);

    // A second run of the same window goes on in the same file.
    Add(*window, {4});
    window->OnAction();
    ASSERT_TRUE(WaitForRunEnd(*window, 2));
    EXPECT_EQ(window->GetLogFilePath(), path);
    // 4 + 1 = 5: the second run adds the line for item 4 and writes no second header.
    EXPECT_EQ(ReadLines(path).size(), 5u);
}

TEST_F(DlgActionLogTest, RunningWindowsKeepTheirServerBusy)
{
    const std::string type = CDlgActionLog::GetWorkerTypeName(CTestWorker(1, m_control));
    EXPECT_EQ(type, "kez::actionlog::test::CTestWorker");
    CDlgActionLog* window = Open({1, 2}, Params(), 7);
    ASSERT_NE(window, nullptr);
    // An open window with entries waiting does not make its server busy; a run does.
    EXPECT_FALSE(CDlgActionLog::IsWorkerRunningOnServer(type, 7));
    m_control->blockAt = 1;
    window->OnAction();
    ASSERT_TRUE(WaitUntilBlocked());
    struct Case
    {
        std::string type;
        std::uint16_t server;
        bool busy;
    };
    // kNoServer as the server asks for a run on any server, which is why it is busy here while
    // server 8 is not. Another worker type on server 7 is not affected.
    const Case cases[] = {
        {type, 7, true}, {type, 8, false}, {type, CActionLogWorkerBase::kNoServer, true}, {"COtherWorker", 7, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CDlgActionLog::IsWorkerRunningOnServer(c.type, c.server), c.busy) << c.type << c.server;
    // The test worker running on server 7 is taken neither for a lock nor for an unlock.
    CActionLogWork work;
    EXPECT_FALSE(work.IsLockRunning(7));
    EXPECT_FALSE(work.IsUnlockRunning(7));
    m_control->Release();
    ASSERT_TRUE(WaitForRunEnd(*window, 1));
    EXPECT_FALSE(CDlgActionLog::IsWorkerRunningOnServer(type, 7));
}

} // namespace
} // namespace kez::actionlog::test

namespace kez::actionlog::test {
namespace {

// The cast is unchecked, so this suits windows whose rows came from CRowTestItem. That includes
// the duplicates windows here, which are filled with rows of the test windows.
std::vector<int> EntryIds(const CDlgActionLog& window)
{
    std::vector<int> ids;
    for (std::size_t i = 0; i < window.GetEntryCount(); ++i)
        ids.push_back(static_cast<CRowTestItem*>(window.GetEntryAt(i)->GetItem())->GetId());
    return ids;
}

TEST_F(DlgActionLogTest, RefusedDuplicatesAreListedOnlyWhenWarnIsChecked)
{
    struct Case
    {
        const char* name;
        bool showOptions;
        bool warn;
        bool listed;
    };
    const Case cases[] = {
        {"warn checked", true, true, true},
        {"warn unchecked", true, false, false},
        {"options hidden", false, true, false},
    };
    std::uint16_t server = 40;
    for (const Case& c : cases) {
        SActionLogParams params = DuplicateParams(c.warn);
        params.m_bShowReuseOptions = c.showOptions;
        CDlgActionLog* window = Open({1, 2}, params, server++);
        ASSERT_NE(window, nullptr) << c.name;
        // The window holds 1 and 2, so 3 goes in and 2 is refused. Each case ends with the entries
        // 1, 2, 3; the cases differ only in whether the refused 2 is listed in a window.
        Add(*window, {2, 3});
        EXPECT_EQ(EntryIds(*window), (std::vector<int>{1, 2, 3})) << c.name;
        const std::vector<CDlgActionLog*> duplicates = DuplicateWindows();
        ASSERT_EQ(duplicates.size(), c.listed ? 1u : 0u) << c.name;
        if (c.listed) {
            CDlgActionLog& shown = *duplicates[0];
            EXPECT_EQ(TextOf(shown), L"ATTENTION: Duplicates not inserted for action 'Test items... (on server 'S')'");
            EXPECT_TRUE(shown.IsWindowVisible());
            EXPECT_EQ(EntryIds(shown), std::vector<int>{2});
            // The source operation's columns, then the window's own.
            const auto& columns = shown.GetList().GetColumnDefinitions();
            ASSERT_GE(columns.size(), 2u);
            EXPECT_EQ(columns[0].first, static_cast<std::int32_t>(CRowTestItem::eColName));
            EXPECT_EQ(columns[1].first, static_cast<std::int32_t>(CRowTestItem::eColId));
            EXPECT_EQ(TextOf(shown.GetActionButton()), L"&OK");
            // Destroyed before its source, because destroying the source would take this window
            // along and leave the pointer dangling.
            shown.DestroyWindow();
        }
        window->DestroyWindow();
    }
}

// Two source windows on different servers share one duplicates window. It keeps its rows in the
// order they were refused and does not skip repeats itself, so refusing 1, 7 and 1 again gives
// three entries.
TEST_F(DlgActionLogTest, TheDuplicatesWindowCollectsAllOperationsAndClosesAfterOk)
{
    CDlgActionLog* first = Open({1}, DuplicateParams(true), 50);
    CDlgActionLog* second = Open({7}, DuplicateParams(true), 51);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    Add(*first, {1});
    Add(*second, {7});
    Add(*first, {1});
    const std::vector<CDlgActionLog*> duplicates = DuplicateWindows();
    ASSERT_EQ(duplicates.size(), 1u);
    CDlgActionLog* shown = duplicates[0];
    EXPECT_EQ(EntryIds(*shown), (std::vector<int>{1, 7, 1}));

    // Nothing is pasted or dropped onto it.
    EXPECT_FALSE(shown->GetWorker()->CanAddItems());
    EXPECT_FALSE(shown->GetWorker()->CanPaste(true, nullptr));
    EXPECT_EQ(shown->GetWorker()->OnDrop(&shown->GetList(), nullptr, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint()),
              DROPEFFECT_NONE);

    // This is the OK button: the window runs over its own entries, which changes nothing in the
    // source windows, and then closes by itself.
    shown->OnAction();
    ASSERT_TRUE(RunLoopUntil([&] { return DuplicateWindows().empty(); }, 10000));
    // The source windows are untouched and their workers never ran.
    EXPECT_EQ(first->GetEntryCount(), 1u);
    EXPECT_EQ(second->GetEntryCount(), 1u);
    EXPECT_TRUE(m_control->Processed().empty());
}

TEST_F(DlgActionLogTest, TheDuplicatesWindowOutlivesItsSourceSafely)
{
    // The window that AddEntries opens is owned by its source and goes with it.
    CDlgActionLog* owner = Open({1}, DuplicateParams(true), 60);
    ASSERT_NE(owner, nullptr);
    Add(*owner, {1});
    ASSERT_EQ(DuplicateWindows().size(), 1u);
    owner->DestroyWindow();
    EXPECT_TRUE(DuplicateWindows().empty());

    // One without owner forgets the source's worker when the source goes.
    CDlgActionLog* window = Open({1}, DuplicateParams(true), 61);
    ASSERT_NE(window, nullptr);
    // Built from the worker of the open window, not from a local one, so that destroying that
    // window below is what ends the source.
    const CActionLogWorkerNotInserted prototype(window->GetWorker());
    CDlgActionLog* shown =
        CDlgActionLog::Open(CActionLogWorkerNotInserted::MakeParams(L"T"), prototype, nullptr, true, nullptr);
    ASSERT_NE(shown, nullptr);
    Add(*shown, {4});
    auto* worker = dynamic_cast<CActionLogWorkerNotInserted*>(shown->GetWorker());
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->GetSource(), window->GetWorker());
    EXPECT_EQ(shown->GetList().GetColumnDefinitions()[0].first, static_cast<std::int32_t>(CRowTestItem::eColName));
    window->DestroyWindow();
    ASSERT_EQ(DuplicateWindows().size(), 1u);
    // The worker holds a plain pointer to its source, so it has to be cleared when the source
    // goes. Afterwards questions it would pass on get a neutral answer: no double click command
    // and no columns.
    EXPECT_EQ(worker->GetSource(), nullptr);
    EXPECT_EQ(worker->GetDoubleClickCommand(), 0);
    CVListCtrl::ColumnDefinitions columns;
    worker->DefineColumns(columns);
    EXPECT_TRUE(columns.empty());
    // The entry does not depend on the source window and is still there after that window has
    // gone.
    EXPECT_EQ(EntryIds(*shown), std::vector<int>{4});
}

TEST_F(DlgActionLogTest, TheDuplicatesWorkerAddsNothingWhenARowCannotBeCopied)
{
    CDlgActionLog* window = Open({1}, DuplicateParams(true), 70);
    ASSERT_NE(window, nullptr);
    Add(*window, {1});
    ASSERT_EQ(DuplicateWindows().size(), 1u);
    CDlgActionLog* shown = DuplicateWindows()[0];
    CRowTestItem item(5, L"Item 5");
    // All rows go in or none do: the first row could be copied, but the null beside it makes the
    // call fail, and the window keeps its single entry.
    EXPECT_EQ(shown->GetWorker()->AddToActionLog({&item, nullptr}), CActionLogWorkerBase::eNotPrepared);
    EXPECT_EQ(EntryIds(*shown), std::vector<int>{1});
    // The row stays the caller's and the worker's run marks entries only.
    bool ok = false;
    EXPECT_TRUE(shown->GetWorker()->ProcessItem(shown, &item, ok));
    EXPECT_TRUE(ok);
}

TEST_F(DlgActionLogTest, TheDuplicatesWorkerReportsWhatItCannotUse)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
    };
    CTestWorker source(1, m_control);
    const CActionLogWorkerNotInserted worker(&source);
    const Case cases[] = {
        {"no source", [] { CActionLogWorkerNotInserted none(nullptr); }},
        {"other worker type", [&] { EXPECT_TRUE(worker.IsSameSource(&source)); }},
        {"no window", [&] { EXPECT_EQ(CActionLogWorkerNotInserted(worker).PrepareAddToActionLog({}), 4); }},
    };
    // The names build on those of the source: the log folder is a subfolder of the source's own,
    // and the file name part is taken over unchanged.
    EXPECT_EQ(worker.GetLogSubFolder(), L"server\\TestItems\\user\\DuplicatesNotInserted");
    EXPECT_EQ(worker.GetFileNamePart(), L"server_TestItems_user");
    EXPECT_EQ(worker.GetWorkerName(), L"DuplicatesNotInserted");
    // A worker of the same kind is a valid question and needs no report; a worker of another type
    // is one of the cases above.
    EXPECT_TRUE(worker.IsSameSource(&worker));
    for (const Case& c : cases) {
        // Reset for each case, so the count of 1 belongs to that case alone.
        Reports().Reset();
        Reports().SetEcho(false);
        c.act();
        EXPECT_EQ(Reports().GetReportCount(), 1u) << c.name;
    }
    // Takes back the report of the last case, which would otherwise fail the check in TearDown.
    Reports().Reset();
}

// Consecutive ids: IdRange(1, 3) gives 1, 2, 3. Used both to fill large windows and as the
// expected order afterwards.
std::vector<int> IdRange(int first, std::size_t count)
{
    std::vector<int> ids(count);
    for (std::size_t i = 0; i < count; ++i)
        ids[i] = first + static_cast<int>(i);
    return ids;
}

constexpr std::size_t kSlice = CDlgActionLog::kEntriesPerSlice;

TEST_F(DlgActionLogTest, LargeBatchesAreAddedInSlicesAndEnableTheButtonAfterTheLast)
{
    struct Case
    {
        const char* name;
        std::size_t rows;
    };
    // The middle case marks the border: a batch of exactly one slice is complete at once. The last
    // needs three turns, two with full slices and one with the remaining 7.
    const Case cases[] = {
        {"below one slice", 3},
        {"exactly one slice", kSlice},
        {"several slices", 2 * kSlice + 7},
    };
    std::uint16_t server = 10;
    for (const Case& c : cases) {
        CDlgActionLog* window = Open(IdRange(1, c.rows), Params(), server++, false);
        ASSERT_NE(window, nullptr) << c.name;
        const bool sliced = c.rows > kSlice;
        // The first slice is there at once; a batch that fits is complete with its button.
        EXPECT_EQ(window->GetEntryCount(), std::min(c.rows, kSlice)) << c.name;
        EXPECT_EQ(window->IsAddingEntries(), sliced) << c.name;
        EXPECT_EQ(window->GetActionButton().IsWindowEnabled() != FALSE, !sliced) << c.name;
        if (sliced) {
            // Later turns of the loop add whole slices, the last one the rest (a busy loop may
            // have run more than one turn before the check).
            ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() > kSlice; })) << c.name;
            const std::size_t count = window->GetEntryCount();
            // A count between two whole slices is allowed only when it is the complete batch.
            EXPECT_TRUE(count % kSlice == 0 || count == c.rows) << c.name << ": " << count;
        }
        ASSERT_TRUE(RunLoopUntil([&] { return !window->IsAddingEntries(); })) << c.name;
        EXPECT_EQ(EntryIds(*window), IdRange(1, c.rows)) << c.name;
        EXPECT_TRUE(window->GetActionButton().IsWindowEnabled()) << c.name;
        EXPECT_EQ(TextOf(window->GetActionButton()), L"&Test") << c.name;
        EXPECT_EQ(window->GetStatusText(0), std::to_wstring(c.rows) + L" entries to be processed.") << c.name;
        // Adding entries, even in several slices, does not start a run.
        EXPECT_EQ(m_control->begins.load(), 0) << c.name;
        window->DestroyWindow();
    }
}

TEST_F(DlgActionLogTest, AStartImmediatelyWindowStartsAfterTheLastSlice)
{
    SActionLogParams params = Params();
    params.m_bStartImmediately = true;
    // One row more than a slice is the smallest batch that still needs a second turn, so the
    // window cannot start inside Open.
    const std::size_t rows = kSlice + 1;
    CDlgActionLog* window = Open(IdRange(1, rows), params);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsRunning());
    EXPECT_EQ(m_control->begins.load(), 0);
    // Starting by hand waits for the slices too.
    window->OnAction();
    EXPECT_EQ(m_control->begins.load(), 0);
    ASSERT_TRUE(WaitForRunEnd(*window, 1));
    // One start in all: the early OnAction neither began a run over the first slice nor was kept
    // as a second start for later.
    EXPECT_EQ(m_control->begins.load(), 1);
    EXPECT_EQ(m_control->Processed(), IdRange(1, rows));
}

TEST_F(DlgActionLogTest, RowsAddedDuringSlicingFollowTheBatchAndItsDuplicatesAreRefused)
{
    // Ten rows are left waiting after the first slice, so the number kSlice + 5 used below is one
    // that was offered but is not yet an entry.
    const std::size_t rows = kSlice + 10;
    const int next = static_cast<int>(rows) + 1;
    CDlgActionLog* window = Open(IdRange(1, rows), DuplicateParams(false));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsAddingEntries());
    // 5 is an entry already, the other duplicate still waits in the first batch.
    Add(*window, {5, next, static_cast<int>(kSlice) + 5, next + 1});
    // New rows queue behind the waiting ones, so the number of entries does not change until the
    // loop turns again.
    EXPECT_EQ(window->GetEntryCount(), kSlice);
    EXPECT_FALSE(window->GetActionButton().IsWindowEnabled());
    ASSERT_TRUE(RunLoopUntil([&] { return !window->IsAddingEntries(); }));
    // The two new ids follow the whole first batch. Both duplicates are missing, so the check
    // covers waiting rows as well as existing entries.
    std::vector<int> expected = IdRange(1, rows);
    expected.push_back(next);
    expected.push_back(next + 1);
    EXPECT_EQ(EntryIds(*window), expected);
    EXPECT_TRUE(window->GetActionButton().IsWindowEnabled());
    EXPECT_TRUE(DuplicateWindows().empty());
    EXPECT_EQ(m_boxes.Last().text, L"");
}

// Unlike a run, slicing does not keep a window from being closed. OnClose and DestroyWindow both
// remove it at once, with two of its three slices still waiting.
TEST_F(DlgActionLogTest, AWindowClosedWhileSlicingDropsTheRestOfItsRows)
{
    struct Case
    {
        const char* name;
        bool destroy;
    };
    const Case cases[] = {
        {"closed", false},
        {"destroyed", true},
    };
    for (const Case& c : cases) {
        CDlgActionLog* window = Open(IdRange(1, 3 * kSlice), Params(), 1, false);
        ASSERT_NE(window, nullptr) << c.name;
        ASSERT_TRUE(window->IsAddingEntries()) << c.name;
        if (c.destroy)
            window->DestroyWindow();
        else
            window->OnClose();
        std::vector<CDlgActionLog*> windows;
        EXPECT_EQ(CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(CTestWorker(1, m_control)), windows),
                  0u)
            << c.name;
        // The slice message posted before the end finds no window.
        RunLoopUntil([] { return false; }, 50);
        EXPECT_EQ(m_control->begins.load(), 0) << c.name;
    }
}

} // namespace
} // namespace kez::actionlog::test
