#include "base/abstractdata/RowDeployTaskRunning.h"

#include "base/abstractdata/RowTestHelpers.h"
#include "base/abstractdata/VListCtrlColor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using RunningRow = CRowDeployTaskRunning;

CUUID MakeUUID(const char* text)
{
    CUUID uuid;
    EXPECT_TRUE(uuid.initFromString(text));
    return uuid;
}

const CUUID kTask = MakeUUID("11111111-2222-3333-4444-555555555555");
const CUUID kObjectA = MakeUUID("aaaaaaaa-0000-0000-0000-000000000001");
const CUUID kObjectB = MakeUUID("bbbbbbbb-0000-0000-0000-000000000002");

RunningRow MakeRow(const std::wstring& agent = L"AGENT-A", unsigned int threadId = 4711)
{
    return RunningRow(agent, threadId, L"Nightly", kTask, L"Main", 100, 10, CTimeVQZA(1700000000), true, 0, L"admin", 1,
                      2, 30, 40, kObjectA, L"/data/a.png", L"Mirror", 50);
}

// What one position report changes, as the running-tasks list applies it: the setters in
// its order, then the progress, each change naming the column it redraws.
struct SReport
{
    int state;
    unsigned int actual;
    unsigned int total;
    unsigned long updateQueue;
    unsigned long verifiedQueue;
    CUUID currentUUID;
    std::wstring currentObject;
    std::wstring currentTargetServer;
    short progress;
};

std::vector<unsigned int> ApplyReport(RunningRow& row, const SReport& r)
{
    std::vector<unsigned int> redrawn;
    if (row.SetOrAddState(r.state))
        redrawn.push_back(RunningRow::eColState);
    if (row.SetOrAddActual(r.actual))
        redrawn.push_back(RunningRow::eColActual);
    if (row.SetOrAddTotal(r.total))
        redrawn.push_back(RunningRow::eColTotal);
    if (row.SetOrAddSizeOfUpdateQueue(r.updateQueue))
        redrawn.push_back(RunningRow::eColSizeOfUpdateQueue);
    if (row.SetOrAddSizeOfVerifiedQueue(r.verifiedQueue))
        redrawn.push_back(RunningRow::eColSizeOfVerifiedQueue);
    if (row.SetCurrentUUID(r.currentUUID))
        redrawn.push_back(RunningRow::eColCurrentUUID);
    if (row.SetCurrentObject(r.currentObject))
        redrawn.push_back(RunningRow::eColCurrentObject);
    if (row.SetCurrentTargetServer(r.currentTargetServer))
        redrawn.push_back(RunningRow::eColCurrentTargetServer);
    if (row.GetCurrentPosition().m_sProgress != r.progress) {
        row.GetCurrentPosition().m_sProgress = r.progress;
        redrawn.push_back(RunningRow::eColCurrentProgress);
    }
    return redrawn;
}

TEST(RowDeployTaskRunningTest, NewRowHasEveryColumnWithNeutralValues)
{
    const RunningRow prototype = MakeRow();
    std::unique_ptr<CRow> created(prototype.CreateNew());
    auto* row = dynamic_cast<RunningRow*>(created.get());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetColumnCount(), 19u);
    for (unsigned int id = 1; id <= 19; ++id) {
        EXPECT_TRUE(row->HasColumn(id)) << id;
        EXPECT_FALSE(row->FindValue(id)->IsNull()) << id;
    }
    for (unsigned int id : {1u, 3u, 5u, 11u, 17u, 18u})
        EXPECT_EQ(TextOf(*row, id), L"") << id;
    EXPECT_TRUE(row->GetColumn<CUUID>(RunningRow::eColTaskUUID).IsNull());
    EXPECT_TRUE(row->GetColumn<CUUID>(RunningRow::eColCurrentUUID).IsNull());
    EXPECT_EQ(row->GetColumn<CTimeVQZA>(RunningRow::eColStarted).GetTime(), 0);
    for (unsigned int id : {2u, 6u, 7u})
        EXPECT_EQ(row->GetColumn<unsigned int>(id), 0u) << id;
    EXPECT_EQ(row->GetColumn<short>(RunningRow::eColPaused), 0);
    EXPECT_EQ(row->GetColumn<int>(RunningRow::eColType), 0);
    EXPECT_EQ(row->GetColumn<int>(RunningRow::eColState), 0);
    EXPECT_EQ(row->GetColumn<unsigned long>(RunningRow::eColSizeOfUpdateQueue), 0UL);
    EXPECT_EQ(row->GetColumn<unsigned long>(RunningRow::eColSizeOfVerifiedQueue), 0UL);
    EXPECT_EQ(row->GetColumn<short>(RunningRow::eColCurrentProgress), 0);
    EXPECT_FALSE(row->GetColumn<bool>(RunningRow::eColRecovered));
}

TEST(RowDeployTaskRunningTest, ConstructorFillsEveryColumn)
{
    const RunningRow row = MakeRow();
    EXPECT_EQ(row.GetColumnCount(), 19u);
    EXPECT_EQ(row.GetAgentName(), L"AGENT-A");
    EXPECT_EQ(row.GetThreadId(), 4711u);
    EXPECT_EQ(TextOf(row, RunningRow::eColName), L"Nightly");
    EXPECT_EQ(row.GetColumn<CUUID>(RunningRow::eColTaskUUID), kTask);
    EXPECT_EQ(TextOf(row, RunningRow::eColSourceServer), L"Main");
    EXPECT_EQ(row.GetColumn<unsigned int>(RunningRow::eColTotal), 100u);
    EXPECT_EQ(row.GetColumn<unsigned int>(RunningRow::eColActual), 10u);
    EXPECT_EQ(row.GetColumn<CTimeVQZA>(RunningRow::eColStarted).GetTime(), 1700000000);
    EXPECT_TRUE(row.GetColumn<bool>(RunningRow::eColRecovered));
    EXPECT_EQ(row.GetColumn<short>(RunningRow::eColPaused), 0);
    EXPECT_EQ(TextOf(row, RunningRow::eColOwner), L"admin");
    EXPECT_EQ(row.GetColumn<int>(RunningRow::eColType), 1);
    EXPECT_EQ(row.GetColumn<int>(RunningRow::eColState), 2);
    EXPECT_EQ(row.GetColumn<unsigned long>(RunningRow::eColSizeOfUpdateQueue), 30UL);
    EXPECT_EQ(row.GetColumn<unsigned long>(RunningRow::eColSizeOfVerifiedQueue), 40UL);
    EXPECT_EQ(row.GetColumn<CUUID>(RunningRow::eColCurrentUUID), kObjectA);
    EXPECT_EQ(TextOf(row, RunningRow::eColCurrentObject), L"/data/a.png");
    EXPECT_EQ(TextOf(row, RunningRow::eColCurrentTargetServer), L"Mirror");
    EXPECT_EQ(row.GetColumn<short>(RunningRow::eColCurrentProgress), 50);
}

TEST(RowDeployTaskRunningTest, PositionReportRedrawsOnlyTheChangedColumns)
{
    struct Case
    {
        const char* name;
        SReport report;
        std::vector<unsigned int> redrawn;
    };
    const SReport same{2, 10, 100, 30, 40, kObjectA, L"/data/a.png", L"Mirror", 50};
    const std::vector<Case> cases = {
        {"nothing new", same, {}},
        {"progress of the same object", {2, 10, 100, 30, 40, kObjectA, L"/data/a.png", L"Mirror", 75}, {19}},
        {"next object", {2, 11, 100, 29, 41, kObjectB, L"/data/b.png", L"Mirror", 0}, {7, 14, 15, 16, 17, 19}},
        {"everything", {5, 12, 120, 1, 2, kObjectA, L"/data/c.png", L"Backup", 1}, {13, 7, 6, 14, 15, 16, 17, 18, 19}},
        {"object text differs in case only", {5, 12, 120, 1, 2, kObjectA, L"/DATA/C.PNG", L"Backup", 1}, {17}},
    };
    RunningRow row = MakeRow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplyReport(row, c.report), c.redrawn);
        EXPECT_EQ(row.GetColumn<int>(RunningRow::eColState), c.report.state);
        EXPECT_EQ(row.GetColumn<unsigned int>(RunningRow::eColActual), c.report.actual);
        EXPECT_EQ(row.GetColumn<unsigned int>(RunningRow::eColTotal), c.report.total);
        EXPECT_EQ(row.GetColumn<CUUID>(RunningRow::eColCurrentUUID), c.report.currentUUID);
        EXPECT_EQ(TextOf(row, RunningRow::eColCurrentObject), c.report.currentObject);
        EXPECT_EQ(TextOf(row, RunningRow::eColCurrentTargetServer), c.report.currentTargetServer);
        EXPECT_EQ(row.GetColumn<short>(RunningRow::eColCurrentProgress), c.report.progress);
        EXPECT_EQ(ApplyReport(row, c.report), std::vector<unsigned int>{});
    }
}

TEST(RowDeployTaskRunningTest, CountersAreAddedBackWhenMissing)
{
    RunningRow row = MakeRow();
    for (unsigned int id : {6u, 7u, 13u, 14u, 15u})
        row.RemoveValue(id);
    EXPECT_TRUE(row.SetOrAddTotal(0));
    EXPECT_TRUE(row.SetOrAddActual(0));
    EXPECT_TRUE(row.SetOrAddState(0));
    EXPECT_TRUE(row.SetOrAddSizeOfUpdateQueue(0));
    EXPECT_TRUE(row.SetOrAddSizeOfVerifiedQueue(0));
    for (unsigned int id : {6u, 7u, 13u, 14u, 15u})
        EXPECT_TRUE(row.HasColumn(id)) << id;
}

TEST(RowDeployTaskRunningTest, PausedCodeAnswersWhetherItsColumnExists)
{
    RunningRow row = MakeRow();
    EXPECT_TRUE(row.SetPaused(0));
    EXPECT_TRUE(row.SetPaused(3));
    EXPECT_TRUE(row.SetPaused(3));
    EXPECT_EQ(row.GetColumn<short>(RunningRow::eColPaused), 3);
    row.RemoveValue(RunningRow::eColPaused);
    EXPECT_FALSE(row.SetPaused(1));
    EXPECT_FALSE(row.HasColumn(RunningRow::eColPaused));
}

TEST(RowDeployTaskRunningTest, CopiesShowTheirOwnPosition)
{
    auto original = std::make_unique<RunningRow>(MakeRow());
    original->SetColor(CVListCtrlColor(0xFF00, true), RunningRow::eColState, 2);
    std::unique_ptr<CRow> cloned(original->Clone());
    auto* clone = dynamic_cast<RunningRow*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    RunningRow assigned = MakeRow(L"AGENT-B", 1);
    assigned = *original;

    original->SetCurrentObject(L"/data/changed.png");
    original->SetCurrentTargetServer(L"Elsewhere");
    original->SetCurrentUUID(kObjectB);
    original->GetCurrentPosition().m_sProgress = 99;
    original.reset();

    for (const RunningRow* row : {static_cast<const RunningRow*>(clone), static_cast<const RunningRow*>(&assigned)}) {
        EXPECT_EQ(TextOf(*row, RunningRow::eColCurrentObject), L"/data/a.png");
        EXPECT_EQ(TextOf(*row, RunningRow::eColCurrentTargetServer), L"Mirror");
        EXPECT_EQ(row->GetColumn<CUUID>(RunningRow::eColCurrentUUID), kObjectA);
        EXPECT_EQ(row->GetColumn<short>(RunningRow::eColCurrentProgress), 50);
        EXPECT_TRUE(row->HasColor(RunningRow::eColState, 2));
        EXPECT_EQ(row->GetAgentName(), L"AGENT-A");
    }
    clone->SetCurrentObject(L"/data/own.png");
    EXPECT_EQ(TextOf(*clone, RunningRow::eColCurrentObject), L"/data/own.png");
    EXPECT_EQ(TextOf(assigned, RunningRow::eColCurrentObject), L"/data/a.png");
}

TEST(RowDeployTaskRunningTest, RunningTaskIsNamedByAgentAndThreadId)
{
    const RunningRow row = MakeRow(L"AGENT-A", 4711);
    RunningRow differentData = MakeRow(L"AGENT-A", 4711);
    differentData.SetOrAddState(7);
    differentData.SetCurrentObject(L"/other");

    struct Case
    {
        const char* name;
        CRowDeployTaskRunningPrimaryKey probe;
        bool same;
    };
    const std::vector<Case> cases = {
        {"same agent and thread", CRowDeployTaskRunningPrimaryKey(L"AGENT-A", 4711), true},
        {"other thread", CRowDeployTaskRunningPrimaryKey(L"AGENT-A", 4712), false},
        {"other agent", CRowDeployTaskRunningPrimaryKey(L"AGENT-B", 4711), false},
        {"agent name in other case", CRowDeployTaskRunningPrimaryKey(L"agent-a", 4711), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row.IsEqualInKey(c.probe, row.GetUniqueKey()), c.same);
    }
    EXPECT_TRUE(row.IsEqualInKey(differentData, RunningRow::GetKey()));
    EXPECT_EQ(&row.GetUniqueKey(), &CRowDeployTaskRunningPrimaryKey::GetKey());
    EXPECT_EQ(&cases[0].probe.GetUniqueKey(), &CRowDeployTaskRunningPrimaryKey::GetKey());
}

} // namespace
