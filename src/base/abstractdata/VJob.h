#pragma once

#include "base/platform/win/WinTypes.h"

class CVJobMessage;
class CVJobMessageFinished;
class CVJobUserData;
class CVThreadJobsBase;

// An archive job: built by a window, cloned onto the archive's job thread and run there.
// Results go back as heap messages to the job's receiver window. The user data is the
// requester's and shared by every clone of the job, never copied.
class CVJob
{
public:
    explicit CVJob(CVJobUserData* pUserData = nullptr, bool abortable = false)
        : m_pUserData(pUserData), m_bAbortable(abortable)
    {
    }
    CVJob& operator=(const CVJob&) = delete;

    virtual CVJob* Clone() const = 0;
    // Posts the message to the receiver window, which then owns it. A message that
    // cannot be delivered is deleted here; without a receiver window every message is
    // deleted and the answer is true.
    virtual bool PostMessage(UINT messageId, CVJobMessage* pMessage) = 0;
    virtual CVJobMessageFinished* CreateFinishedMessage() const = 0;
    virtual ~CVJob() = default;
    // The job thread while the job runs, else null.
    virtual void SetOwner(CVThreadJobsBase* pOwner) = 0;
    virtual void Run() = 0;

    CVJobUserData* m_pUserData;
    bool m_bAbortable; // stop at the next check once the receiver has gone

protected:
    CVJob(const CVJob&) = default;
};
