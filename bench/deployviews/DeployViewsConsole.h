#pragma once

// The console's side of the deploy-task views benchmark: the main frame's running and finished
// windows, made by showing their panes, and what the benchmark sees of their lists: every
// change of the running list's model as the (agent, event code, TID) it shows, with its
// monotonic moment, for matching with the agents' stamps.

#include "DeployViewsFleet.h"

#include "support/BenchWindowWaits.h"

#include "base/abstractdata/RowDeployTaskRunning.h"
#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/connection/DeployAgentTCPCommunicationManager.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainFramePanes.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"

#include <ace/INET_Addr.h>

#include <QAbstractItemModel>
#include <QTableView>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kez::bench::deployviews {

// Shows the pane and serves the loop until its window is made; null after the time-out.
template <class Frame> Frame* ShowDeployTaskWindow(CMainFrame& main, CVDeployTasksDockablePaneBase* pane)
{
    if (pane == nullptr)
        return nullptr;
    pane->ShowPane(TRUE, FALSE, FALSE);
    Frame* frame = nullptr;
    kez::bench::WaitFor(
        [&] {
            main.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            frame = dynamic_cast<Frame*>(pane->GetDeployTaskFrame());
            return frame != nullptr && frame->GetViewMain() != nullptr;
        },
        20, 10);
    return frame != nullptr && frame->GetViewMain() != nullptr ? frame : nullptr;
}

// The fleet index of an agent name ("BENCHVIEWS07" in any case); none for another name.
inline std::optional<std::size_t> FleetIndexOf(const std::wstring& name)
{
    const std::string text = kez::utils::WideToUtf8(name);
    const std::string prefix = "BENCHVIEWS";
    if (text.size() <= prefix.size())
        return std::nullopt;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i])
            return std::nullopt;
    std::size_t index = 0;
    for (std::size_t i = prefix.size(); i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        index = index * 10 + static_cast<std::size_t>(text[i] - '0');
    }
    return index;
}

// The running list's model changes as task events: a row that appears shows 600, its total
// known 601, its removal 602, its pause 603 and its continuation 604.
class CRunningModelWatch
{
public:
    using Seen = Sightings;

    explicit CRunningModelWatch(CVDeployTasksRunningView& view) : m_view(view)
    {
        QAbstractItemModel* model = view.GetList().View() ? view.GetList().View()->model() : nullptr;
        if (model == nullptr)
            return;
        m_connections.push_back(
            QObject::connect(model, &QAbstractItemModel::rowsInserted,
                             [this](const QModelIndex&, int first, int last) { Look(first, last, false); }));
        m_connections.push_back(QObject::connect(model, &QAbstractItemModel::dataChanged,
                                                 [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                                     Look(topLeft.row(), bottomRight.row(), false);
                                                 }));
        m_connections.push_back(
            QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved,
                             [this](const QModelIndex&, int first, int last) { Look(first, last, true); }));
        m_connections.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, [this] { LookAll(); }));
        m_connections.push_back(QObject::connect(model, &QAbstractItemModel::layoutChanged, [this] { LookAll(); }));
        m_watching = true;
        LookAll();
    }
    ~CRunningModelWatch()
    {
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
    }
    CRunningModelWatch(const CRunningModelWatch&) = delete;
    CRunningModelWatch& operator=(const CRunningModelWatch&) = delete;

    bool Watching() const { return m_watching; }
    std::size_t Rows() const { return m_view.GetList().GetRowCount(); }
    Seen TakeSeen() { return std::exchange(m_seen, {}); }

private:
    struct SRowState
    {
        bool total = false;
        bool paused = false;
    };
    using TaskKey = std::pair<std::size_t, std::uint32_t>;

    const CRowDeployTaskRunning* RowAt(int index) const
    {
        if (index < 0)
            return nullptr;
        return dynamic_cast<const CRowDeployTaskRunning*>(m_view.GetList().GetRowAt(static_cast<std::uint64_t>(index)));
    }

    void Note(const TaskKey& task, int code, std::int64_t now)
    {
        m_seen[{task.first, code, task.second}].push_back(now);
    }

    void LookAt(const CRowDeployTaskRunning& row, bool removed, std::int64_t now)
    {
        const std::optional<std::size_t> agent = FleetIndexOf(row.GetAgentName());
        if (!agent)
            return;
        const TaskKey task{*agent, row.GetThreadId()};
        if (removed) {
            if (m_rows.erase(task) != 0)
                Note(task, 602, now);
            return;
        }
        const SRowState state{row.GetTotal() > 0, row.GetPaused() != 0};
        const auto [found, added] = m_rows.try_emplace(task, SRowState{});
        if (added)
            Note(task, 600, now);
        if (state.total && !found->second.total)
            Note(task, 601, now);
        if (state.paused != found->second.paused)
            Note(task, state.paused ? 603 : 604, now);
        found->second = state;
    }

    void Look(int first, int last, bool removed)
    {
        const std::int64_t now = MonotonicMicroseconds();
        for (int i = first; i <= last; ++i)
            if (const CRowDeployTaskRunning* row = RowAt(i))
                LookAt(*row, removed, now);
    }

    // After a reset or a new order: rows that came and went.
    void LookAll()
    {
        const std::int64_t now = MonotonicMicroseconds();
        std::map<TaskKey, SRowState> before = m_rows;
        for (std::size_t i = 0; i < m_view.GetList().GetRowCount(); ++i) {
            const CRowDeployTaskRunning* row = RowAt(static_cast<int>(i));
            if (row == nullptr)
                continue;
            LookAt(*row, false, now);
            if (const std::optional<std::size_t> agent = FleetIndexOf(row->GetAgentName()))
                before.erase({*agent, row->GetThreadId()});
        }
        for (const auto& [task, state] : before) {
            m_rows.erase(task);
            Note(task, 602, now);
        }
    }

    CVDeployTasksRunningView& m_view;
    std::vector<QMetaObject::Connection> m_connections;
    std::map<TaskKey, SRowState> m_rows;
    Seen m_seen;
    bool m_watching = false;
};

// Watches every agent of the fleet in the running view, as the agents pane does for a ticked
// agent with an established connection, and asks each agent for its events; false, with the
// reason on standard error, when one is not polled within the time-out.
inline bool PollFleet(CVDeployTasksRunningFrame& frame, CAgentFleet& fleet)
{
    CVDeployTasksRunningView& view = *frame.GetViewMain();
    CDeployAgentTCPCommunicationManager& manager = CDeployAgentTCPCommunication::Instance()->GetManager();
    std::vector<ACE_INET_Addr> addresses;
    for (std::size_t i = 0; i < fleet.Agents(); ++i) {
        addresses.emplace_back(fleet.TcpPort(i), CAgentFleet::AgentHost(i).c_str());
        const std::wstring name = kez::utils::FromUtf8(CAgentFleet::AgentName(i));
        if (!view.InitiatePollingOfOneDeployAgent(frame.GetViewFilter(), addresses.back(), name)) {
            std::fprintf(stderr, "the running view does not poll %s\n", CAgentFleet::AgentName(i).c_str());
            return false;
        }
    }
    std::vector<bool> subscribed(addresses.size(), false);
    std::size_t left = addresses.size();
    const bool all = kez::bench::WaitFor(
        [&] {
            for (std::size_t i = 0; i < addresses.size(); ++i)
                if (!subscribed[i] && manager.Send(addresses[i], BuildCommandSetReceiveEvents(1, 1),
                                                   CDeployAgentTCPCommunicationManager::kSendTimeoutMs)) {
                    subscribed[i] = true;
                    --left;
                }
            return left == 0;
        },
        30, 20);
    if (!all)
        std::fprintf(stderr, "%zu agents did not take the events' subscription\n", left);
    return all;
}

} // namespace kez::bench::deployviews
