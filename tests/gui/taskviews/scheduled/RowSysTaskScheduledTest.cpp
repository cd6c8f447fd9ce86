// The scheduled rows' colours for paused tasks and missing agents, their trigger records, the
// server check of a selection and the interval texts.

#include "gui/taskviews/scheduled/RowSysTaskScheduled.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/taskviews/scheduled/TaskIntervalTexter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Row = CRowSysTaskScheduled;
constexpr int kBackground = CVListCtrlColorInfo::kBackgroundColor;

// The colour of the whole row or of one cell alone, 0 for none.
unsigned long Background(const Row& row, unsigned int columnId)
{
    // A lookup that fails and a colour object without a colour both come back as 0, so a 0 in the
    // table below means that nothing was set at that level. A cell lookup does not fall back to
    // the row: a row coloured for a pause still gives 0 for its paused cell.
    CVListCtrlColor color;
    if (!row.GetColor(color, columnId, kBackground, true) || !color.HasColor())
        return 0;
    return color.GetColor();
}

Row PausedRow(short paused)
{
    Row row;
    // The column has to exist before a test calls SetPaused, which changes a present column but
    // never adds one.
    row.SetOrAddColumn<short>(CRowSysTask::eColPaused, paused);
    return row;
}

TEST(RowSysTaskScheduled, ColorsFollowTheAgentAndThePauseState)
{
    // Each case: the pause state, the agent as first seen, then a new pause state applied with
    // SetColorsForPaused (or -1 for none) and the agent seen again.
    struct Case
    {
        const char* name;
        short paused;
        bool agentFirst;
        short pausedAfter;
        bool agentAfter;
        // Expected result of the second SetColorsForDeployAgent call only; the result of the first
        // is not checked.
        bool changedLast;
        // The state is not the pause value: pause 1 gives state 2, 3 gives 3, and 2 or 7 gives 4.
        // A missing agent gives 1 whatever the pause value is, and 0 means no colour.
        int state;
        unsigned long row;
        unsigned long cell;
    };
    const Case cases[] = {
        {"running, agent known", 0, true, -1, true, false, 0, 0, 0},
        {"paused by user", 1, true, -1, true, false, 2, Row::kColorPaused, 0},
        {"paused, continues by itself", 3, true, -1, true, false, 3, Row::kColorPausedAutoContinue, 0},
        {"paused by agent", 2, true, -1, true, false, 4, Row::kColorPausedByAgent, 0},
        {"other pause value like 2", 7, true, -1, true, false, 4, Row::kColorPausedByAgent, 0},
        {"agent gone", 0, true, -1, false, true, 1, Row::kColorAgentMissing, 0},
        {"agent gone, paused cell keeps its colour", 1, true, -1, false, true, 1, Row::kColorAgentMissing,
         Row::kColorPaused},
        {"agent back, paused colour returns", 1, false, -1, true, true, 2, Row::kColorPaused, 0},
        {"agent back, not paused", 0, false, -1, true, true, 0, 0, 0},
        {"agent still gone", 0, false, -1, false, false, 1, Row::kColorAgentMissing, 0},
        {"paused kind changes: agent check keeps it", 1, true, 3, true, false, 3, Row::kColorPausedAutoContinue, 0},
        {"continued", 1, true, 0, true, false, 0, 0, 0},
        {"paused while the agent is gone", 0, false, 1, false, false, 1, Row::kColorAgentMissing, Row::kColorPaused},
        {"continued while the agent is gone", 2, false, 0, false, false, 1, Row::kColorAgentMissing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row = PausedRow(c.paused);
        row.SetColorsForDeployAgent(c.agentFirst);
        // Zero is a real new value here, the continued task, so only a negative number skips this
        // step.
        if (c.pausedAfter >= 0) {
            row.SetPaused(c.pausedAfter);
            // SetColorsForPaused takes no argument and works from the value just stored, so
            // SetPaused comes first. It reports a change even while the agent is gone: going from
            // 0 to 1 keeps state 1 but colours the paused cell.
            EXPECT_TRUE(row.SetColorsForPaused());
        }
        // This call recolours the row as well as reporting a change, so it must run before the
        // checks below. With pause 1 and the agent going from known to gone, it returns true, the
        // state goes from 2 to 1, and the pause colour remains on the paused cell alone.
        EXPECT_EQ(row.SetColorsForDeployAgent(c.agentAfter), c.changedLast);
        EXPECT_EQ(row.GetColorState(), c.state);
        EXPECT_EQ(Background(row, 0), c.row);
        EXPECT_EQ(Background(row, CRowSysTask::eColPaused), c.cell);
    }
}

TEST(RowSysTaskScheduled, SetPausedChangesOnlyAPresentColumn)
{
    Row without;
    EXPECT_FALSE(without.SetPaused(1));
    EXPECT_FALSE(without.HasColumn(CRowSysTask::eColPaused));
    Row row = PausedRow(0);
    EXPECT_TRUE(row.SetPaused(1));
    // Storing the value that is already there counts as no change.
    EXPECT_FALSE(row.SetPaused(1));
    EXPECT_EQ(row.GetPausedValue(), 1);
}

TEST(RowSysTaskScheduled, TriggerRecordFromTheRow)
{
    Row row;
    row.SetOrAddColumn(CRowSysTask::eColStartDateTime, CTimeVQZA(1000));
    row.SetOrAddColumn(CRowSysTask::eColEndDateTime, CTimeVQZA(5000));
    row.SetOrAddColumn(CRowSysTask::eColInterval, 3600L);
    STriggersIn trigger;
    // Preset to a value the row cannot supply, so that an overwrite would show.
    trigger.ClockOffset = 42;
    row.FillTriggersIn(trigger);
    EXPECT_FALSE(trigger.Realtime);
    EXPECT_EQ(trigger.Start, 1000);
    EXPECT_EQ(trigger.End, 5000);
    EXPECT_EQ(trigger.Interval, 3600);
    EXPECT_EQ(trigger.ClockOffset, 42) << "a row without host keeps the agent's offset";
    EXPECT_EQ(row.GetColorState(), Row::eColorStateNone);

    AD<STriggersIn>* value = row.SetTriggersIn(trigger);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(row.GetTriggersIn(), value);
    // An equal record is left alone and reported as unchanged; only a differing one is written.
    EXPECT_FALSE(Row::UpdateTriggersIn(*value, trigger));
    trigger.Start = 2000;
    EXPECT_TRUE(Row::UpdateTriggersIn(*value, trigger));
    // The update went through the pointer that SetTriggersIn returned, which is the row's own
    // value, so the row shows the new start without being set again.
    EXPECT_EQ(row.GetTriggersIn()->Get()->Start, 2000);

    Row empty;
    empty.SetOrAddColumn(CRowSysTask::eColStartDateTime, CTimeVQZA(0));
    ASSERT_NE(empty.GetStartDateTime(), nullptr);
    // A column that is present but null differs from a missing one: null overwrites the preset 7
    // with 0, while the absent end column leaves 9 in place.
    empty.GetStartDateTime()->SetNull();
    STriggersIn unset;
    unset.Start = 7;
    unset.End = 9;
    empty.FillTriggersIn(unset);
    EXPECT_EQ(unset.Start, 0) << "a null start";
    EXPECT_EQ(unset.End, 9) << "a missing end column leaves the field";
    EXPECT_EQ(unset.Interval, 0);
}

TEST(RowSysTaskScheduled, AllTasksOnSameServer)
{
    // The rows hand back the address of the name they were given, not a copy, so these strings
    // must outlive them.
    const std::wstring first = L"First";
    const std::wstring second = L"Second";
    Row a(3, &first, {}, {}, true);
    Row b(3, &first, {}, {}, true);
    Row c(4, &second, {}, {}, true);
    EXPECT_EQ(a.GetServerName(), &first);
    EXPECT_EQ(Row().GetServerName(), nullptr);

    std::uint16_t id = 99;
    const std::wstring* name = nullptr;
    EXPECT_TRUE(Row::AreAllTasksOnSameServer({&a, &b}, id, &name));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(name, &first);
    // The odd row sits in the middle, so comparing just the first and last would miss it. On a
    // mismatch both outputs are cleared, not left at the earlier server.
    EXPECT_FALSE(Row::AreAllTasksOnSameServer({&a, &c, &b}, id, &name));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(name, nullptr);

    KezDebug::GetRecordingErrorReportUi().Reset();
    KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    // An empty selection returns true but with id 0, so the result alone does not prove that a
    // server was found.
    EXPECT_TRUE(Row::AreAllTasksOnSameServer({}, id, &name));
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(KezDebug::GetRecordingErrorReportUi().GetReports().empty()) << "an empty list is a failed check";
    KezDebug::GetRecordingErrorReportUi().Reset();
}

TEST(RowSysTaskScheduled, OwnerNameNeedsAnOwner)
{
    Row row;
    EXPECT_FALSE(row.SetOwnerNameFromUserCache());
    // Owner 0 counts as no owner, just like a missing column, and neither case adds the name
    // column.
    row.SetOrAddColumn<unsigned short>(CRowSysTask::eColOwnerID, 0);
    EXPECT_FALSE(row.SetOwnerNameFromUserCache());
    EXPECT_FALSE(row.HasColumn(Row::eColOwnerName));
}

TEST(RowSysTaskScheduled, CloneKeepsServerColoursAndColumns)
{
    const std::wstring server = L"Source";
    Row row(7, &server, {}, {}, true);
    row.SetOrAddColumn<short>(CRowSysTask::eColPaused, 1);
    // Pause 1 with a missing agent colours both the row and the paused cell, so the clone has to
    // carry over both levels.
    row.SetColorsForDeployAgent(false);
    std::unique_ptr<CRow> clone(row.Clone());
    const auto* copy = dynamic_cast<const Row*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetServerId(), 7);
    EXPECT_EQ(copy->GetServerName(), &server);
    EXPECT_EQ(copy->GetColorState(), Row::eColorStateAgentMissing);
    EXPECT_EQ(Background(*copy, CRowSysTask::eColPaused), Row::kColorPaused);
    // CreateNew gives an empty row of the same type, without the server id 7 that Clone keeps.
    std::unique_ptr<CRow> fresh(row.CreateNew());
    EXPECT_EQ(dynamic_cast<const Row*>(fresh.get())->GetServerId(), 0);
}

TEST(TaskIntervalTexter, Texts)
{
    struct Case
    {
        long interval;
        const wchar_t* text;
    };
    // Positive intervals use the largest unit that divides them evenly: 604800 is a week rather
    // than 7 days, and 90 stays in seconds because it is not a whole number of minutes. Negative
    // values are codes, not durations, and unknown ones such as -8 read as "Once".
    const Case cases[] = {
        {0, L"Once"},
        {1, L"Once"},
        {-8, L"Once"},
        {-1000, L"Once"},
        {60, L"Each minute"},
        {90, L"Every 90 seconds"},
        {2, L"Every 2 seconds"},
        {3600, L"Each hour"},
        {7200, L"Every 2 hours"},
        {86400, L"Each day"},
        {172800, L"Every 2 days"},
        {604800, L"Each week"},
        {1209600, L"Every 2 weeks"},
        {-1, L"Monthly"},
        {-2, L"Monthly ultimo"},
        {-3, L"Quarterly"},
        {-4, L"Quarterly"},
        {-7, L"Quarterly ultimo"},
        {-5, L"Half-yearly"},
        {-6, L"Yearly"},
        {-100, L"On modification events"},
    };
    const ADTexterTaskInterval texter;
    for (const Case& c : cases) {
        const AD<long> value(c.interval);
        std::wstring text;
        texter.GetText(text, &value);
        EXPECT_EQ(text, c.text) << c.interval;
    }
    // One day and one second is counted in seconds, with the locale's grouping.
    std::wstring grouped;
    // The expected number comes from the default texter, so the check holds whatever grouping sign
    // the locale uses.
    KezAD::ADTexterDataDefault().GetText(grouped, 86401);
    EXPECT_EQ(kez::taskviews::FormatTaskInterval(86401), L"Every " + grouped + L" seconds");

    // Starts non-empty to show that a missing value clears the text instead of leaving it.
    std::wstring text = L"x";
    texter.GetText(text, nullptr);
    EXPECT_EQ(text, L"") << "no value";
    // Read as a long, 60 would give "Each minute"; the empty text shows that the type is checked.
    const AD<short> other(static_cast<short>(60));
    texter.GetText(text, &other);
    EXPECT_EQ(text, L"") << "a value of another type";
    AD<long> null(60L);
    // The 60 stored before must not show through once the value is null.
    null.SetNull();
    texter.GetText(text, &null);
    EXPECT_EQ(text, L"Once") << "a null value reads as 0";
}

} // namespace
