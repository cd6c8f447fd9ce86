#pragma once

#include "base/archives/VWaitOnHandles.h"

#include <map>
#include <string>

class CVThreadBase;

// Waits on the handles of threads it owns and deletes each thread object whose thread has
// ended. The derived class supplies the commands that add threads.
class CVWaitOnThreads : public CVWaitOnHandles
{
public:
    explicit CVWaitOnThreads(const std::string& strThreadName);
    ~CVWaitOnThreads() override;

protected:
    bool OnStart() override;
    void OnStopped() override;
    bool OnHandleSignaled(WORD wIndex) override;
    // A thread has ended; the derived class forgets its own references to it here, before
    // the object is deleted.
    virtual void OnThreadEnded(HANDLE hThread, CVThreadBase* pThread);

    // Inside OnCommand: takes over a started thread object. Refuses null objects, objects
    // that delete themselves or may be switched to do so, objects without a thread handle,
    // known handles and a full list.
    bool AddThread(CVThreadBase* pThread);

    // Ordered by handle value; touched only on the waiting thread (or while it does not
    // run).
    std::map<HANDLE, CVThreadBase*> m_mapThreads;
};
