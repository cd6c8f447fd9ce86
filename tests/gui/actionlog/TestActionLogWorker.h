/*
 * Lets a test steer and watch an action-log run from outside through a control block. The test and
 * the worker hold the same block by shared pointer, and a cloned worker keeps pointing to it.
 * ProcessItem works under the block's mutex and gives it up only while it waits at the blocking
 * id; after that it records the item, picks failure or success and says whether the run goes on.
 * PrepareAddToActionLog fills the window with copies of the test rows.
 */
#pragma once

// A worker for the window's tests: items are CRowTestItem rows (key: the id in column 1,
// the name in column 2); a control block shared by the prototype and its clones says which
// ids fail, where the run blocks until the test releases it, and counts the calls.

#include "base/abstractdata/RowSpecialized.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/ThreadNames.h"
#include "gui/actionlog/ActionLogWorkerBase.h"
#include "gui/actionlog/DlgActionLog.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kez::actionlog::test {

class CRowTestItem : public CRowSpecialized
{
public:
    enum EColumn : unsigned
    {
        eColId = 1,
        eColName = 2,
    };
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColId}) {}
    };

    CRowTestItem(int id, const std::wstring& name)
    {
        AddColumn<int>(eColId, id);
        AddColumn<std::wstring>(eColName, name);
    }
    CRow* CreateNew() const override { return new CRowTestItem(0, L""); }
    CRow* Clone() const override { return new CRowTestItem(*this); }
    const CUniqueKeyOfRow& GetUniqueKey() const override
    {
        // Returned by reference, so it has to outlive the call; one instance serves all rows
        // because it names a column and holds no row's value.
        static const CKey key;
        return key;
    }
    int GetId() const { return GetColumn<int>(eColId); }
};

struct SWorkerControl
{
    std::mutex mutex;
    std::condition_variable changed;
    // The run waits before processing this id until Release.
    int blockAt = -1;
    // Stays true once set, so later passes over blockAt don't wait unless the test resets it.
    bool released = false;
    // True only while the run is waiting; atomic, so a test can poll it without taking the mutex.
    std::atomic<bool> blocked{false};
    // Ids that fail while failuresLeft > 0 (each failure uses one).
    std::set<int> failing;
    // With failing {7} and a value of 1, the first pass over 7 fails (1 > 0, leaving 0) and the
    // next one succeeds.
    std::atomic<int> failuresLeft{1000};
    // ProcessItem answers false (end the run) for this id.
    int stopAfter = -1;
    // The info text of an item that went well.
    std::wstring doneInfo = L"Done!";
    bool allowBegin = true;
    // Counts refused starts too, as BeginProcessing raises it before it answers allowBegin.
    std::atomic<int> begins{0};
    std::atomic<int> ends{0};
    std::atomic<int> cacheClears{0};
    std::vector<int> processed;
    // The name of the thread that processed the last item.
    std::string threadName;

    void Release()
    {
        // Setting the flag under the mutex keeps the wake-up from slipping in between the worker's
        // check of the flag and its wait.
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::vector<int> Processed()
    {
        // Can be called while the run is blocked, since the wait releases the mutex; the caller
        // gets a copy that later items don't change.
        std::lock_guard lock(mutex);
        return processed;
    }
};

class CTestWorker : public CActionLogWorkerBase
{
public:
    CTestWorker(std::uint16_t serverId, std::shared_ptr<SWorkerControl> control)
        : CActionLogWorkerBase(L"TestItems", L"server\\TestItems\\user", L"server_TestItems_user"),
          m_serverId(serverId), m_control(std::move(control))
    {
    }

    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override
    {
        const KezAD::ADTexterNullGlobalDefault nullTexter;
        const KezAD::ADLesserNullGlobalDefault nullLesser;
        for (const auto& [id, title] :
             {std::pair{CRowTestItem::eColName, L"Name"}, std::pair{CRowTestItem::eColId, L"Id"}}) {
            SVListCtrlColumn column;
            // The id is also the row's column number, which is how a cell's value is found for
            // this list column.
            column.m_iId = static_cast<std::int32_t>(id);
            column.m_strName = title;
            column.m_uiWidth = 100;
            column.m_ValueText = SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), nullTexter, L"N/A");
            column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser);
            columns.emplace_back(static_cast<std::int32_t>(id), column);
        }
    }
    bool HasToBePrepared(const std::vector<CRow*>&) override { return false; }
    CActionLogWorkerBase* Clone() const override { return new CTestWorker(*this); }
    bool BeginProcessing() override
    {
        ++m_control->begins;
        return m_control->allowBegin;
    }
    void EndProcessing() override { ++m_control->ends; }
    void ClearCaches() override { ++m_control->cacheClears; }
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override
    {
        const int id = static_cast<CRowTestItem*>(item)->GetId();
        std::unique_lock lock(m_control->mutex);
        if (id == m_control->blockAt && !m_control->released) {
            m_control->blocked = true;
            m_control->changed.wait(lock, [&] { return m_control->released; });
            m_control->blocked = false;
        }
        m_control->processed.push_back(id);
        m_control->threadName = kez::win::GetThreadFullName(::GetCurrentThreadId());
        // The order matters: an id outside failing never touches failuresLeft.
        if (m_control->failing.count(id) && m_control->failuresLeft-- > 0) {
            ok = false;
            window->SetInfo(L"Failed!");
            window->SetErrorCode(L"[1,2,3,4]");
        } else {
            window->SetInfo(m_control->doneInfo.c_str());
        }
        // The stopping item is already recorded and has its info text, so it counts as processed.
        return id != m_control->stopAfter;
    }
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override
    {
        std::vector<CRow*> entries;
        for (const CRow* item : items)
            entries.push_back(item->Clone());
        GetWindow()->AddEntries(std::move(entries));
        return eAdded;
    }
    bool IsSameSource(const CActionLogWorkerBase* other) const override
    {
        // A null pointer or a worker of another class casts to null and gives false; the control
        // block plays no part in the comparison.
        const auto* worker = dynamic_cast<const CTestWorker*>(other);
        return worker && worker->m_serverId == m_serverId;
    }
    std::uint16_t GetSourceServerId() const override { return m_serverId; }

private:
    std::uint16_t m_serverId;
    std::shared_ptr<SWorkerControl> m_control;
};

} // namespace kez::actionlog::test
