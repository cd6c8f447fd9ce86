#pragma once

// The open archive that the jobs of one archive share, as the job manager keeps it: loaded to
// the level a job needs, reopened for a change, unloaded; the library's progress reaches the
// receiver of the running job as messages.

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/archives/VDBArchiveForQZM.h"

#include <cstdint>

class CVJobMessage;
class CVThreadJobsBase;

class CVDBArchiveForJobs : public CVDBArchiveForQZM, public IArchiveJobHandle
{
public:
    // The type of the plain message that a full load begins.
    static constexpr std::uint32_t kMessageTypeLoadAllStarted = 4;
    // Load mode words: header and tables, and the whole content.
    static constexpr std::uint32_t kModeHeader = 0x10000200;
    static constexpr std::uint32_t kModeContent = 0x10003C00;

    CVDBArchiveForJobs();
    ~CVDBArchiveForJobs() override;

    // Loads the archive named by the file name up to the level (1 header, 2 header and tables,
    // 3 whole content); force loads again from level 0. A full load, and every failed one,
    // ends with a load-finished message to the running job's receiver.
    bool LoadToLevel(int level, bool force) override;
    bool ReOpenArchive(std::uint32_t mode) override;
    bool Unload() override;
    int GetLoadLevel() const override { return m_iLoadLevel; }
    CVDBArchive& GetArchive() override { return *this; }

    // Posts a progress message at most once a second; false (abort) when the running job is to
    // stop.
    bool OnNotify(CAFileNameBase* entry, std::uint32_t flags) override;

    // Result 0 loaded, else 3 in use, else 4 not found, else 2 cancelled, else 1.
    void PostLoadAllFinished(bool loaded, bool inUse, bool notFound, bool cancelled);

    // The job thread that serves the archive, set by that thread while it exists.
    CVThreadJobsBase* GetJobThread() const { return m_pJobThread; }
    void SetJobThread(CVThreadJobsBase* pThread) { m_pJobThread = pThread; }

private:
    // Hands the message to the running job to post; deletes it without a running job.
    void PostToRunningJob(CVJobMessage* pMessage);
    // Whether the running job is to stop; false without a job thread.
    bool ShouldStopRunningJob();

    int m_iLoadLevel = 0;
    CVThreadJobsBase* m_pJobThread = nullptr;
    std::int64_t m_llLastNotice = 0; // seconds since 1970
};
