/*
 * Fills the columns a scheduled task's row has beyond its table data and keeps its background
 * colours in step with pause state and deploy agent. The colour state has no field of its own:
 * GetColorState derives it from the row background, which SetColorsForDeployAgent and
 * SetColorsForPaused read before they paint. An unknown agent takes the whole row and pushes the
 * pause colour into the paused column's cell; otherwise the pause colour fills the row.
 * FillTriggersIn asks the agent registry and so can recolour the row as well.
 */
#include "gui/taskviews/scheduled/RowSysTaskScheduled.h"

#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/abstractdata/ServerObjectKeys.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/KezDebug.h"

namespace {

constexpr int kBackground = CVListCtrlColorInfo::kBackgroundColor;

// The colour state a pause state gives a row whose agent is known.
CRowSysTaskScheduled::EColorState PausedState(std::int32_t paused)
{
    switch (paused) {
    case 0:
        return CRowSysTaskScheduled::eColorStateNone;
    case 1:
        return CRowSysTaskScheduled::eColorStatePaused;
    case 3:
        return CRowSysTaskScheduled::eColorStatePausedAutoContinue;
    default:
        return CRowSysTaskScheduled::eColorStatePausedByAgent;
    }
}

} // namespace

CRowSysTaskScheduled::CRowSysTaskScheduled() = default;

CRowSysTaskScheduled::CRowSysTaskScheduled(std::uint16_t serverId, const std::wstring* serverName,
                                           const std::vector<CVDBField>& fields,
                                           const std::vector<CVDBColumnInfo>& columns, const bool& keyFromFields)
    : CRowSysTask(fields, columns, keyFromFields), m_usServerId(serverId)
{
    // The column refers to the caller's string, which must outlive the row. Without a name the
    // column is not added, and GetServerName then answers null.
    if (serverName)
        AddReference(eColServerName, serverName);
}

CRowSysTaskScheduled::~CRowSysTaskScheduled() = default;

const std::wstring* CRowSysTaskScheduled::GetServerName() const
{
    const auto* name = KezAD::ADCast<std::wstring>(FindValue(eColServerName));
    return name ? name->Get() : nullptr;
}

// On false, column 16 stays as it was.
bool CRowSysTaskScheduled::SetOwnerNameFromUserCache()
{
    const AD<unsigned short>* owner = GetOwnerID();
    if (!owner || owner->IsNull())
        return false;
    const ADpMT<std::wstring>* name = CVQZServersData::GetpUserName(m_usServerId, CVRowDbUserPrimaryKey(*owner->Get()));
    if (!name)
        return false;
    SetOrAddHolder(eColOwnerName, ADp<ADpMT<std::wstring>>(name));
    return true;
}

void CRowSysTaskScheduled::FillTriggersIn(STriggersIn& trigger)
{
    trigger.Realtime = GetEDeployMode() == static_cast<EDeployMode>(3);
    // A start or end column that is absent leaves the record's field untouched, while a null value
    // sets it to 0.
    if (const AD<CTimeVQZA>* start = GetStartDateTime())
        trigger.Start = start->IsNull() ? 0 : start->Get()->GetTime();
    if (const AD<CTimeVQZA>* end = GetEndDateTime())
        trigger.End = end->IsNull() ? 0 : end->Get()->GetTime();
    const AD<std::wstring>* host = GetHost();
    if (host && !host->IsNull()) {
        CKezQZDeployAgentInfo info;
        DWORD wait = 0;
        bool timedOut = false;
        const bool found = CKezQZDeployAgents::Instance()->GetDeployAgent(*host->Get(), info, wait, &timedOut);
        // A timeout says nothing about whether the agent exists, so clock offset and colours then
        // stay as they are. An answer of "not found" does mark the row.
        if (found || !timedOut) {
            if (found)
                trigger.ClockOffset = info.m_i64ClockDifference;
            SetColorsForDeployAgent(found);
        }
    }
    const AD<long>* interval = GetInterval();
    trigger.Interval = interval && !interval->IsNull() ? static_cast<std::int32_t>(*interval->Get()) : 0;
}

AD<STriggersIn>* CRowSysTaskScheduled::SetTriggersIn(const STriggersIn& trigger)
{
    SetOrAddColumn(eColTriggersIn, trigger);
    return GetTriggersIn();
}

bool CRowSysTaskScheduled::UpdateTriggersIn(AD<STriggersIn>& value, const STriggersIn& trigger)
{
    bool changed = false;
    value.Assign(AD<STriggersIn>(trigger), &changed);
    return changed;
}

// Changes the value alone; the colours follow with SetColorsForPaused. False means either that the
// column is absent or that it already held this value.
bool CRowSysTaskScheduled::SetPaused(short paused)
{
    bool changed = false;
    return SetColumn(eColPaused, paused, &changed) && changed;
}

unsigned long CRowSysTaskScheduled::GetPausedColor(std::int32_t paused)
{
    switch (PausedState(paused)) {
    case eColorStatePaused:
        return kColorPaused;
    case eColorStatePausedAutoContinue:
        return kColorPausedAutoContinue;
    case eColorStatePausedByAgent:
        return kColorPausedByAgent;
    default:
        return 0;
    }
}

// Works because the four state colours differ from each other; a background of another colour
// counts as eColorStateNone.
CRowSysTaskScheduled::EColorState CRowSysTaskScheduled::GetColorState() const
{
    CVListCtrlColor color;
    if (!GetColor(color, 0, kBackground, true) || !color.HasColor())
        return eColorStateNone;
    switch (color.GetColor()) {
    case kColorAgentMissing:
        return eColorStateAgentMissing;
    case kColorPaused:
        return eColorStatePaused;
    case kColorPausedAutoContinue:
        return eColorStatePausedAutoContinue;
    case kColorPausedByAgent:
        return eColorStatePausedByAgent;
    default:
        return eColorStateNone;
    }
}

void CRowSysTaskScheduled::SetRowBackground(unsigned long color)
{
    SetColor(CVListCtrlColor(color, true), 0, kBackground);
}

void CRowSysTaskScheduled::RemoveRowBackground()
{
    RemoveColor(0, kBackground);
}

void CRowSysTaskScheduled::SetPausedCellBackground(unsigned long color)
{
    SetColor(CVListCtrlColor(color, true), eColPaused, kBackground);
}

void CRowSysTaskScheduled::RemovePausedCellBackground()
{
    RemoveColor(eColPaused, kBackground);
}

// Example with pause state 3: when the agent goes missing, the row turns from 0x00FFFF to 0x9999FF
// and the paused cell gets 0x00FFFF. When the agent is back, the cell colour is removed and the
// row is 0x00FFFF again.
bool CRowSysTaskScheduled::SetColorsForDeployAgent(bool agentFound)
{
    const EColorState state = GetColorState();
    const std::int32_t paused = GetPausedValue();
    if (!agentFound) {
        // The row is already marked; a pause change in this state is handled by
        // SetColorsForPaused.
        if (state == eColorStateAgentMissing)
            return false;
        SetRowBackground(kColorAgentMissing);
        if (paused != 0)
            SetPausedCellBackground(GetPausedColor(paused));
        return true;
    }
    if (state == eColorStateAgentMissing) {
        if (paused == 0) {
            RemoveRowBackground();
        } else {
            // The cell colour was needed only while the row showed the missing agent; now the row
            // itself carries the pause colour.
            RemovePausedCellBackground();
            SetRowBackground(GetPausedColor(paused));
        }
        return true;
    }
    if (state == eColorStateNone) {
        if (paused == 0)
            return false;
        SetRowBackground(GetPausedColor(paused));
        return true;
    }
    // Paused look: settled by SetColorsForPaused when the kind of pause differs.
    if (paused != 0)
        return false;
    RemoveRowBackground();
    return true;
}

bool CRowSysTaskScheduled::SetColorsForPaused()
{
    const EColorState state = GetColorState();
    const std::int32_t paused = GetPausedValue();
    if (paused == 0) {
        if (state == eColorStateNone)
            return false;
        // The row must keep its missing-agent colour here, so just the cell is cleared.
        if (state == eColorStateAgentMissing)
            RemovePausedCellBackground();
        else
            RemoveRowBackground();
        return true;
    }
    if (state == eColorStateAgentMissing) {
        SetPausedCellBackground(GetPausedColor(paused));
        return true;
    }
    // The kind of pause is compared too: going from 1 to 3 repaints the row, while 1 to 1 leaves
    // it alone.
    if (state != eColorStateNone && state == PausedState(paused))
        return false;
    SetRowBackground(GetPausedColor(paused));
    return true;
}

bool CRowSysTaskScheduled::AreAllTasksOnSameServer(const std::vector<CRowSysTask*>& tasks, std::uint16_t& serverId,
                                                   const std::wstring** serverName)
{
    // The outputs are reset first, so each false return leaves 0 and null behind.
    serverId = 0;
    if (serverName)
        *serverName = nullptr;
    if (tasks.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The task list is empty.", true);
        return true;
    }
    const auto* first = dynamic_cast<const CRowSysTaskScheduled*>(tasks.front());
    if (!first)
        return false;
    // A null entry or a row of another class fails the cast and makes the answer false.
    for (const CRowSysTask* task : tasks) {
        const auto* scheduled = dynamic_cast<const CRowSysTaskScheduled*>(task);
        if (!scheduled || scheduled->GetServerId() != first->GetServerId())
            return false;
    }
    serverId = first->GetServerId();
    if (serverName)
        *serverName = first->GetServerName();
    return true;
}
