#pragma once

// A deploy task of a server's scheduler table as the scheduled-tasks list shows it: the table's
// row plus the server it came from, its owner's user name, its "Triggers in" record and the
// colours that mark paused tasks and tasks whose deploy agent is not known.

#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADTriggersIn.h"
#include "base/abstractdata/RowSysTask.h"

#include <cstdint>
#include <string>
#include <vector>

class CRowSysTaskScheduled : public CRowSysTask
{
public:
    enum EColumn : unsigned int
    {
        eColServerName = 15, // ADp<std::wstring>: the server list's name
        eColOwnerName = 16,  // ADp<ADpMT<std::wstring>>: the user cache's name
        eColTriggersIn = 17, // AD<STriggersIn>
    };

    // The colour states, read back from the whole row's background.
    enum EColorState : int
    {
        eColorStateNone = 0,
        eColorStateAgentMissing = 1,
        eColorStatePaused = 2,
        eColorStatePausedAutoContinue = 3,
        eColorStatePausedByAgent = 4,
    };

    static constexpr unsigned long kColorAgentMissing = 0x9999FF;
    static constexpr unsigned long kColorPaused = 0xBFFFFF;
    static constexpr unsigned long kColorPausedAutoContinue = 0x00FFFF;
    static constexpr unsigned long kColorPausedByAgent = 0x3FFFFF;

    CRowSysTaskScheduled();
    // The row of one result row; serverName (kept by the server list) may be null.
    CRowSysTaskScheduled(std::uint16_t serverId, const std::wstring* serverName, const std::vector<CVDBField>& fields,
                         const std::vector<CVDBColumnInfo>& columns, const bool& keyFromFields);
    CRowSysTaskScheduled(const CRowSysTaskScheduled&) = default;
    CRowSysTaskScheduled& operator=(const CRowSysTaskScheduled&) = default;
    ~CRowSysTaskScheduled() override;

    CRow* CreateNew() const override { return new CRowSysTaskScheduled(); }
    CRow* Clone() const override { return new CRowSysTaskScheduled(*this); }

    std::uint16_t GetServerId() const { return m_usServerId; }
    // The name column 15 refers to, or null.
    const std::wstring* GetServerName() const;

    // Column 16 from the server's user cache; false when the owner is 0 or not cached.
    bool SetOwnerNameFromUserCache();

    // Fills the trigger record from the row and, when the row names a host and the agent
    // registry answers at once, sets the agent's clock offset and the agent colours.
    void FillTriggersIn(STriggersIn& trigger);
    AD<STriggersIn>* SetTriggersIn(const STriggersIn& trigger);
    // True when the value changed.
    static bool UpdateTriggersIn(AD<STriggersIn>& value, const STriggersIn& trigger);
    AD<STriggersIn>* GetTriggersIn() const { return GetColumnHolder<STriggersIn>(eColTriggersIn); }

    // Assigns column 12 when present; true when the value changed.
    bool SetPaused(short paused);

    EColorState GetColorState() const;
    // True when a colour changed.
    bool SetColorsForDeployAgent(bool agentFound);
    bool SetColorsForPaused();

    // The colour of a pause state, 0 for "not paused".
    static unsigned long GetPausedColor(std::int32_t paused);

    // Whether every task came from one server; its id and name. An empty list is a failed
    // check and answers true with 0 and null.
    static bool AreAllTasksOnSameServer(const std::vector<CRowSysTask*>& tasks, std::uint16_t& serverId,
                                        const std::wstring** serverName = nullptr);

private:
    void SetRowBackground(unsigned long color);
    void RemoveRowBackground();
    void SetPausedCellBackground(unsigned long color);
    void RemovePausedCellBackground();

    std::uint16_t m_usServerId = 0;
};
