#pragma once

// The console's side of the deploy-task views benchmark: the main frame's running and finished
// windows, made by showing their panes, and what the benchmark sees of their lists: every
// change of the running list's model as the (agent, event code, TID) it shows, with its
// monotonic moment, for matching with the agents' stamps.

// The finished filter pane's controls need these complete before its header.
#include <QCheckBox>
#include <QDateTimeEdit>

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
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"
#include "gui/taskviews/frames/DeployTasksRunningFrame.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"

#include <ace/INET_Addr.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QTableView>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwctype>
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
    static constexpr wchar_t kPrefix[] = L"BENCHVIEWS";
    constexpr std::size_t kLength = sizeof kPrefix / sizeof kPrefix[0] - 1;
    if (name.size() <= kLength)
        return std::nullopt;
    for (std::size_t i = 0; i < kLength; ++i)
        if (std::towupper(name[i]) != static_cast<std::wint_t>(kPrefix[i]))
            return std::nullopt;
    std::size_t index = 0;
    for (std::size_t i = kLength; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            return std::nullopt;
        index = index * 10 + static_cast<std::size_t>(name[i] - L'0');
    }
    return index;
}

inline std::int64_t ThisThreadCpuMicroseconds()
{
    timespec used{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<std::int64_t>(used.tv_sec) * 1'000'000 + used.tv_nsec / 1000;
}

// The running list's changes as task events: a row that appears shows 600, its total known
// 601, its removal 602, its pause 603 and its continuation 604. The list is virtual: a row's
// values change in its row and only a repaint of the row follows, so besides at each signal of
// the list's model (rows added, removed, reordered) the rows are looked at once the GUI thread
// has handled the messages it was posted (the agents' answers and events among them). The
// watch's own CPU time is kept, to be taken from the console's.
class CRunningModelWatch : public QObject
{
public:
    using Seen = Sightings;

    explicit CRunningModelWatch(CVDeployTasksRunningView& view) : m_view(view)
    {
        QAbstractItemModel* model = view.GetList().View() ? view.GetList().View()->model() : nullptr;
        if (model == nullptr)
            return;
        const auto all = [this] { Timed([this] { LookAll(); }); };
        m_connections.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, all));
        m_connections.push_back(QObject::connect(model, &QAbstractItemModel::rowsRemoved, all));
        m_connections.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, all));
        m_connections.push_back(QObject::connect(model, &QAbstractItemModel::layoutChanged, all));
        m_connections.push_back(QObject::connect(model, &QAbstractItemModel::dataChanged,
                                                 [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                                     Timed([&] { Look(topLeft.row(), bottomRight.row()); });
                                                 }));
        QCoreApplication::instance()->installEventFilter(this);
        m_watching = true;
        LookAll();
    }
    ~CRunningModelWatch() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
    }
    CRunningModelWatch(const CRunningModelWatch&) = delete;
    CRunningModelWatch& operator=(const CRunningModelWatch&) = delete;

    bool Watching() const { return m_watching; }
    std::size_t Rows() const { return m_view.GetList().GetRowCount(); }
    Seen TakeSeen() { return std::exchange(m_seen, {}); }
    std::int64_t CpuMicroseconds() const { return m_cpu; }

    // A posted message (an event of the application's own types): the rows are looked at once
    // the loop has handled what it holds now.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() >= QEvent::User && event->type() <= QEvent::MaxUser && !m_lookQueued) {
            m_lookQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_lookQueued = false;
                Timed([this] { LookAll(); });
            });
        }
        return false;
    }

private:
    struct SRowState
    {
        bool total = false;
        bool paused = false;
        std::uint64_t pass = 0;
    };
    using TaskKey = std::pair<std::size_t, std::uint32_t>;

    template <class F> void Timed(F&& look)
    {
        const std::int64_t before = ThisThreadCpuMicroseconds();
        look();
        m_cpu += ThisThreadCpuMicroseconds() - before;
    }

    const CRowDeployTaskRunning* RowAt(std::size_t index) const
    {
        return dynamic_cast<const CRowDeployTaskRunning*>(m_view.GetList().GetRowAt(index));
    }

    void Note(const TaskKey& task, int code, std::int64_t now)
    {
        m_seen[{task.first, code, task.second}].push_back(now);
    }

    void LookAt(const CRowDeployTaskRunning& row, std::int64_t now)
    {
        const std::optional<std::size_t> agent = FleetIndexOf(row.GetAgentName());
        if (!agent)
            return;
        const TaskKey task{*agent, row.GetThreadId()};
        const SRowState state{row.GetTotal() > 0, row.GetPaused() != 0, m_pass};
        const auto [found, added] = m_rows.try_emplace(task, SRowState{});
        if (added)
            Note(task, 600, now);
        if (state.total && !found->second.total)
            Note(task, 601, now);
        if (state.paused != found->second.paused)
            Note(task, state.paused ? 603 : 604, now);
        found->second = state;
    }

    void Look(int first, int last)
    {
        const std::int64_t now = MonotonicMicroseconds();
        const std::size_t rows = m_view.GetList().GetRowCount();
        for (int i = std::max(first, 0); i <= last && static_cast<std::size_t>(i) < rows; ++i)
            if (const CRowDeployTaskRunning* row = RowAt(static_cast<std::size_t>(i)))
                LookAt(*row, now);
    }

    // Every row: those not seen before came (600), those seen before and gone now went (602).
    void LookAll()
    {
        const std::int64_t now = MonotonicMicroseconds();
        ++m_pass;
        for (std::size_t i = 0; i < m_view.GetList().GetRowCount(); ++i)
            if (const CRowDeployTaskRunning* row = RowAt(i))
                LookAt(*row, now);
        for (auto row = m_rows.begin(); row != m_rows.end();) {
            if (row->second.pass == m_pass) {
                ++row;
                continue;
            }
            Note(row->first, 602, now);
            row = m_rows.erase(row);
        }
    }

    CVDeployTasksRunningView& m_view;
    std::vector<QMetaObject::Connection> m_connections;
    bool m_lookQueued = false;
    std::map<TaskKey, SRowState> m_rows;
    Seen m_seen;
    std::uint64_t m_pass = 0;
    std::int64_t m_cpu = 0;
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
