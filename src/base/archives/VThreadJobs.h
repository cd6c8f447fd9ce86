#pragma once

// A thread that runs the queued jobs of one archive one after another and ends as soon as its
// queue is empty. Whoever changes the queue from outside pauses the thread first: the pause
// handshake (run gate closed, pause event awaited) is the queue's only synchronisation.

#include "base/abstractdata/VJobArchive.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/VThread.h"

#include <atomic>
#include <cstdint>
#include <string>

template <class Job, class Data>
class CVThreadJobs : public CVThread<Data, CVThreadStopper<void*>, CVThreadManager>, public CVThreadJobsBase
{
    using ThreadBase = CVThread<Data, CVThreadStopper<void*>, CVThreadManager>;

public:
    // How long the destructor waits after the stop timeout before it gives up on a bounded
    // wait.
    static constexpr DWORD kEndWaitMs = 300000;

    // No manager, normal priority, default stack, with a pause event, not deleting itself.
    explicit CVThreadJobs(const std::string& strName) : ThreadBase(nullptr, 3, 0, strName, true, false)
    {
        this->m_stopper.Create();
    }
    ~CVThreadJobs() override { StopAndWait(); }

    using ThreadBase::IsStopRequested;
    bool IsStopRequested() override { return ThreadBase::IsStopRequested(nullptr); }

    CVJobArchive* GetCurrentJob() const override { return m_pCurrentJob; }

    // The request code of the running job, readable from any thread without touching the job
    // (which its thread may delete meanwhile); false between jobs.
    bool GetCurrentJobType(std::uint32_t& jobType) const
    {
        const std::int64_t llType = m_llCurrentJobType.load();
        if (llType < 0)
            return false;
        jobType = static_cast<std::uint32_t>(llType);
        return true;
    }

    // Asked by the running job between its steps and by the archive handle during library
    // work; serves a requested pause. True when the job is to stop now.
    bool ShouldStopJob() override
    {
        for (;;) {
            // Asked from any other thread there is no running job to serve.
            if (GetCurrentThreadId() != this->GetThreadIdValue())
                return true;
            if (IsStopRequested())
                return true;
            Sleep(0);
            if (m_pCurrentJob == nullptr)
                return true;
            if (m_bCancel && m_pCurrentJob->m_bAbortable)
                return true;
            if (this->GetPauseCode() == 0)
                return false;
            this->PausePoint();
        }
    }

    // For the manager, while the thread stands at a pause point or has ended: the window's
    // queued jobs are deleted unrun (their owned user data with them), and the running one
    // loses its receiver and is cancelled.
    bool RemoveJobsOfWindow(HWND hWnd)
    {
        for (auto it = m_queJobs.end(); it != m_queJobs.begin();) {
            --it;
            if ((*it)->m_hWndReceiver == hWnd) {
                DeleteJobWithUserData(*it);
                it = m_queJobs.erase(it);
            }
        }
        if (m_pCurrentJob != nullptr && m_pCurrentJob->m_hWndReceiver == hWnd) {
            m_pCurrentJob->m_hWndReceiver = nullptr;
            m_bCancel = true;
        }
        return true;
    }

    DWORD DoProcessing() override
    {
        for (;;) {
            if (IsStopRequested())
                break;
            Sleep(0);
            this->PausePoint();
            if (m_queJobs.empty())
                break;
            CVJobArchive* pJob = m_queJobs.front();
            m_queJobs.pop_front();
            m_pCurrentJob = pJob;
            m_llCurrentJobType = pJob->m_uiJobType;
            m_bCancel = false;
            this->PausePoint();
            RunJob(pJob);
            this->PausePoint();
            m_pCurrentJob = nullptr;
            m_llCurrentJobType = -1;
            this->PausePoint();
            delete pJob;
        }
        return 0;
    }

protected:
    // Stops a running thread that was not asked to stop yet and waits for its end. A thread is
    // never ended by force: one that outlasts the bounded wait is waited for without limit,
    // since its body still uses this object.
    void StopAndWait()
    {
        if (!this->IsRunning())
            return;
        if (!ThreadBase::IsStopRequested(nullptr))
            this->Stop(nullptr, 1);
        if (WaitForSingleObject(this->GetThreadHandle(), kEndWaitMs) == WAIT_TIMEOUT)
            WaitForSingleObject(this->GetThreadHandle(), INFINITE);
    }

    CVJobArchive* m_pCurrentJob = nullptr;
    std::atomic<std::int64_t> m_llCurrentJobType{-1};
};
