/*
 * Drives the run logic of CServerDiffTypeBaseFrame with the smallest possible comparison and gives
 * the tests a window to run it in. Names go from items through the retrieve threads into
 * retrieved, and from there through the compare thread into CDiffRow rows that both lists show.
 * The worker threads read items, gate and showDifferences without a lock, so a test sets them
 * before it starts a run. The fixture builds host, tab and kind frame in that order, and its run
 * helpers keep the event loop going, which the steps between the threads depend on.
 */
#pragma once

// A kind of the test's own over plain lists of names: each side's retrieve thread reads
// its names (optionally held at a gate until the test opens it), and the compare thread
// makes one row per name that differs (or, with "Show differences" off, that both sides
// hold). Its sides are archive handles, which need no session.

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/VListCtrlColumn.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"
#include "gui/serverdiff/window/ServerDiffTabFrame.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kez::serverdiff::test {

constexpr std::int32_t kColName = 1;
constexpr std::int32_t kColSide = 2;
// The offset that separates the right side's column ids from the left's, as a signed number to
// match the ids here.
constexpr std::int32_t kOffset = static_cast<std::int32_t>(kRightColumnOffset);

// One result row: the name (column 1) and, for each side that holds it, column 2 (left)
// or 202 (right).
class CDiffRow : public CRowForVListCtrl
{
public:
    // Atomic because rows can be destroyed on the compare thread as well as on the UI thread.
    // Clones count too, and the number runs on over the tests of a program.
    static inline std::atomic<int> deleted{0};

    // The name alone identifies a row. That is enough because the compare makes at most one row
    // per name.
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({static_cast<unsigned int>(kColName)}) {}
    };

    // A side that lacks the name gets no column at all, not an empty text: a name found on the
    // left only has columns 1 and 2, one found on both sides 1, 2 and 202.
    CDiffRow(const std::wstring& name, bool left, bool right)
    {
        AddColumn<std::wstring>(kColName, name);
        if (left)
            AddColumn<std::wstring>(kColSide, name);
        if (right)
            AddColumn<std::wstring>(kColSide + kOffset, name);
    }
    CDiffRow(const CDiffRow&) = default;
    ~CDiffRow() override { ++deleted; }
    // A blank row of the same type, with an empty name and neither side column.
    CRow* CreateNew() const override { return new CDiffRow(L"", false, false); }
    CRow* Clone() const override { return new CDiffRow(*this); }
    const CUniqueKeyOfRow& GetUniqueKey() const override
    {
        // One key shared by all rows, as it names columns and holds no values; being static, it
        // outlives the returned reference.
        static const CKey key;
        return key;
    }
    // Refers into the row, so the text must not be used after the row is deleted.
    const std::wstring& Name() const { return GetColumn<std::wstring>(kColName); }
};

// The test's columns differ only in id and title. They sort and print as plain values, with <null>
// as the text for a null.
inline SVListCtrlColumn TextColumn(std::int32_t id, const std::wstring& name)
{
    const KezAD::ADTexterNull nullTexter(L"<null>");
    const SVListCtrlColumnNullInfo order{KezAD::ADLesserBase(), KezAD::ADLesserNullGlobalDefault()};
    const SVListCtrlColumnADInfo text{KezAD::ADTexterBase(), nullTexter, L""};
    return SVListCtrlColumn(id, name, 80, SVListCtrlColumn::kAlignLeft, true, text, order, false, 0, false, 0, false,
                            false, true);
}

class CTestKindFrame : public CServerDiffTypeBaseFrame
{
    DECLARE_DYNCREATE(CTestKindFrame)

public:
    CTestKindFrame() : CServerDiffTypeBaseFrame(L"test kind") {}

    // Index 0 the left side, 1 the right side.
    std::array<std::vector<std::wstring>, 2> items;
    // Both numbers are in the archive range, which is why the managers accept them with a null
    // session. A test that wants a refusal puts other handles here.
    std::array<std::uint16_t, 2> handles{257, 258};
    bool showDifferences = true;
    // Manual-reset; while not set the retrieve threads wait (and watch their stop event).
    HANDLE gate = nullptr;
    // Set when a side's thread is about to wait at the gate and never cleared again, so the flags
    // tell something about the first run of a frame only.
    std::array<std::atomic<bool>, 2> waiting{false, false};
    // Counted so that a test can tell one start from two, or from none after a cancel.
    std::atomic<int> compareStarts{0};
    int runsFinished = 0;

    bool PrepareRetrieveManagers() override
    {
        // A refused left side ends the expression, so the right one is not set up and adds no
        // report of its own.
        return GetLeftRetrieveManager()->InitSide(this, handles[0], nullptr, true) &&
               GetRightRetrieveManager()->InitSide(this, handles[1], nullptr, false);
    }
    void StartRetrieveThreads() override
    {
        // Both sides share one thread function; the manager handed over as the parameter tells it
        // which side it reads. The thread names carry side and handle, such as
        // SDTestRetrieveL-257.
        for (CRetrieveDataThreadManager* side : {GetLeftRetrieveManager(), GetRightRetrieveManager()}) {
            const std::string name = std::string(side->IsLeft() ? "SDTestRetrieveL-" : "SDTestRetrieveR-") +
                                     std::to_string(side->GetSideHandle());
            side->AddThread(&Retrieve, true, reinterpret_cast<DWORD_PTR>(side), name);
        }
    }
    void StartCompareThread() override
    {
        ++compareStarts;
        GetCompareManager()->AddThread(&Compare, true, reinterpret_cast<DWORD_PTR>(GetCompareManager()),
                                       "SDTestCompare");
    }
    void OnRunFinished() override { ++runsFinished; }
    bool GetShowDifferences() override { return showDifferences; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        const BOOL result = CServerDiffTypeBaseFrame::PreCreateWindow(cs);
        // Comes after the base call so that a view class set there cannot replace this one.
        SetViewClass(RUNTIME_CLASS(CServerDiffTypeBaseView));
        return result;
    }

    // Both lists know the name column and their side's column.
    void DefineColumns()
    {
        GetLeftView()->GetList().SetColumns(
            {{kColName, TextColumn(kColName, L"Name")}, {kColSide, TextColumn(kColSide, L"Left")}});
        // The right list has one more column, 205, which no CDiffRow fills.
        GetRightView()->GetList().SetColumns({{kColName, TextColumn(kColName, L"Name")},
                                              {kColSide + kOffset, TextColumn(kColSide + kOffset, L"Right")},
                                              {5 + kOffset, TextColumn(5 + kOffset, L"Five")}});
        ShowColumnsLeft({});
        ShowColumnsRight({});
    }

private:
    // Returns 1 when it was stopped and 0 when it has read all names. The path to its data goes
    // from the thread record to the manager and from there to the frame, so both must outlive the
    // thread.
    static unsigned Retrieve(void* record)
    {
        auto* thread = static_cast<RendezVous::CBaseThread*>(record);
        kez::utils::SetThreadName(GetCurrentThreadId(), thread->GetName());
        auto* side = reinterpret_cast<CRetrieveDataThreadManager*>(thread->GetParam());
        auto* frame = static_cast<CTestKindFrame*>(side->GetFrame());
        const std::size_t index = side->IsLeft() ? 0 : 1;
        const std::vector<std::wstring>& names = frame->items[index];
        // The total is in place before the first progress post, so the count is known from the
        // start.
        side->m_nTotal = names.size();
        frame->PostProgressRange(side->GetChannel(), L"Reading ", static_cast<std::uint32_t>(names.size()));
        frame->waiting[index] = true;
        // Waits in steps of 2 ms so that a stop is noticed even if the gate never opens. Without a
        // gate the loop is skipped; with an open one the first wait ends it.
        while (frame->gate && WaitForSingleObject(frame->gate, 2) != WAIT_OBJECT_0) {
            if (WaitForSingleObject(thread->GetStopEvent(), 0) == WAIT_OBJECT_0)
                return 1;
        }
        // Drops the names of the run before. A thread stopped at the gate does not get here and
        // leaves the old names, which is harmless as long as a cancelled run starts no compare.
        frame->retrieved[index].clear();
        for (const std::wstring& name : names) {
            // Asked before each name, so a stopped side may hold a part of its names.
            if (WaitForSingleObject(thread->GetStopEvent(), 0) == WAIT_OBJECT_0)
                return 1;
            frame->retrieved[index].push_back(name);
            ++side->m_nDone;
            // Posted after counting, so the position is the number of names already read: 1 after
            // the first.
            frame->PostProgressPos(side->GetChannel(), L"Reading " + name, static_cast<std::uint32_t>(side->m_nDone));
        }
        return 0;
    }

    static unsigned Compare(void* record)
    {
        auto* thread = static_cast<RendezVous::CBaseThread*>(record);
        kez::utils::SetThreadName(GetCurrentThreadId(), thread->GetName());
        auto* manager = reinterpret_cast<CCompareDataThreadManager*>(thread->GetParam());
        auto* frame = static_cast<CTestKindFrame*>(manager->GetFrame());
        // Merges both sides by name, each flag starting as false, so a name repeated within a side
        // counts once. {a, b, c} and {b, c, d} give a as (true, false), b and c as (true, true)
        // and d as (false, true), in sorted order.
        std::map<std::wstring, std::pair<bool, bool>> names;
        for (const std::wstring& name : frame->retrieved[0])
            names[name].first = true;
        for (const std::wstring& name : frame->retrieved[1])
            names[name].second = true;
        for (const auto& [name, sides] : names) {
            if (WaitForSingleObject(thread->GetStopEvent(), 0) == WAIT_OBJECT_0)
                return 1;
            const bool same = sides.first && sides.second;
            // One test serves both modes. With showDifferences on, a name held by both sides has
            // same == true and is skipped; with it off, a name held by one side has same == false
            // and is skipped.
            if (same == frame->showDifferences)
                continue;
            // An accepted row belongs to the frame from then on; a refused one is still this
            // thread's and would leak without the delete.
            auto* row = new CDiffRow(name, sides.first, sides.second);
            if (!frame->AppendResultRow(row))
                delete row;
        }
        return 0;
    }

    // Each written by its side's thread alone, read by the compare after both ended.
    std::array<std::vector<std::wstring>, 2> retrieved;
};

// A shown top-level window holding the window's tab frame with a test kind frame.
class SDFrameworkFixture : public ::testing::Test
{
protected:
    const CRect kHostRect{0, 0, 900, 400};

    void SetUp() override
    {
        // The recorder is shared by the whole program, so reports of an earlier test would
        // otherwise count for this one.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        host = new CWnd;
        ASSERT_TRUE(host->CreateEx(0, L"Window", L"server diff", WS_OVERLAPPED | WS_VISIBLE, kHostRect, nullptr, 0));
        tab = new CServerDiffTabFrame;
        CCreateContext context;
        // The tab frame creates its kind frame from this runtime class, which is how the test's
        // own kind gets into the real window.
        context.m_pNewViewClass = RUNTIME_CLASS(CTestKindFrame);
        // A tab frame whose creation failed is deleted here; after a success the fixture leaves it
        // to the destruction of the host and never deletes it itself.
        if (!tab->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kHostRect, host, nullptr, 0, &context)) {
            delete tab;
            tab = nullptr;
            FAIL() << "no tab frame";
        }
        // Gives null if the tab holds another kind of frame, and the assertion below then stops
        // the test before frame is used.
        frame = dynamic_cast<CTestKindFrame*>(tab->GetKindFrame());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetTabFrame(), tab);
        EXPECT_EQ(ReportCount(), 0u) << LastReport();
        baseReports = ReportCount();
        ASSERT_NE(frame->GetLeftView(), nullptr);
        ASSERT_NE(frame->GetRightView(), nullptr);
        frame->DefineColumns();
        // Tests check the visibility of child windows, which means nothing before the host itself
        // is visible.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return host->GetWidget()->isVisible(); }));
    }

    void TearDown() override
    {
        // The host goes before the gate is closed: retrieve threads may still be waiting on that
        // handle, and destroying the window is what ends them. The host is null after a test that
        // deleted it itself.
        if (host) {
            host->DestroyWindow();
            delete host;
        }
        if (gate)
            CloseHandle(gate);
    }

    static std::size_t ReportCount() { return KezDebug::GetRecordingErrorReportUi().GetReportCount(); }
    static std::string LastReport()
    {
        return kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
    }

    // Runs one run on the UI thread to its end; false when it did not end in time.
    bool RunToEnd(int timeoutMs = 10000)
    {
        // A refused preparation gives false at once, without waiting for the timeout.
        if (!frame->PrepareRun())
            return false;
        frame->StartRun();
        return WaitForRunEnd(timeoutMs);
    }

    // Polls the event with the event loop running. A plain wait on the UI thread would hold up the
    // finished messages that lead to the signal.
    bool WaitForRunEnd(int timeoutMs = 10000)
    {
        // The event resets as it is seen: the condition remembers it.
        bool ended = false;
        return kez::ui::test::RunLoopUntil(
            [&] { return ended || (ended = WaitForSingleObject(frame->GetRunFinishedEvent(), 0) == WAIT_OBJECT_0); },
            timeoutMs);
    }

    CVListCtrl& Left() { return frame->GetLeftView()->GetList(); }
    CVListCtrl& Right() { return frame->GetRightView()->GetList(); }

    std::wstring TabStatusText() { return tab->GetStatusBar()->GetPaneText(0); }

    CWnd* host = nullptr;
    CServerDiffTabFrame* tab = nullptr;
    CTestKindFrame* frame = nullptr;
    HANDLE gate = nullptr;
    std::size_t baseReports = 0;
};

} // namespace kez::serverdiff::test
