#pragma once

// The synchronisation classes of the application framework over the kernel objects: an
// event, a critical section and a lock that takes either for a scope.

#include "base/platform/win/Kernel.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

class CSyncObject
{
public:
    virtual ~CSyncObject() = default;
    // TRUE when the object was taken (signalled) within the time-out.
    virtual BOOL Lock(DWORD timeoutMs = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

class CEvent : public CSyncObject
{
public:
    // The name is accepted and ignored.
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCWSTR /*name*/ = nullptr)
        : m_hObject(::CreateEventW(nullptr, manualReset, initiallyOwn, nullptr))
    {
    }
    ~CEvent() override
    {
        if (m_hObject)
            ::CloseHandle(m_hObject);
    }
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    BOOL SetEvent() { return ::SetEvent(m_hObject); }
    BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
    // A wait on an auto-reset event consumes the signal.
    BOOL Lock(DWORD timeoutMs = INFINITE) override
    {
        return ::WaitForSingleObject(m_hObject, timeoutMs) == WAIT_OBJECT_0;
    }
    BOOL Unlock() override { return TRUE; }
    HANDLE GetHandle() const { return m_hObject; }
    operator HANDLE() const { return m_hObject; }

private:
    HANDLE m_hObject;
};

// Re-entrant for its owner, as the platform's: each Lock that succeeds is matched by an
// Unlock. An Unlock by a thread that does not own it fails and changes nothing.
class CCriticalSection : public CSyncObject
{
public:
    BOOL Lock(DWORD timeoutMs = INFINITE) override
    {
        if (timeoutMs == INFINITE)
            m_mutex.lock();
        else if (!m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs)))
            return FALSE;
        if (m_depth++ == 0)
            m_owner = std::this_thread::get_id();
        return TRUE;
    }
    BOOL Unlock() override
    {
        if (m_owner.load() != std::this_thread::get_id())
            return FALSE;
        if (--m_depth == 0)
            m_owner = std::thread::id();
        m_mutex.unlock();
        return TRUE;
    }

private:
    std::recursive_timed_mutex m_mutex;
    // Written by the owner only; read by any thread to tell whether it is the owner.
    std::atomic<std::thread::id> m_owner;
    int m_depth = 0;
};

// Takes the object for its scope when asked to, or with Lock.
class CSingleLock
{
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE) : m_pObject(object)
    {
        if (initialLock)
            Lock();
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    // Takes the object once, however often it is called; FALSE without an object.
    BOOL Lock(DWORD timeoutMs = INFINITE)
    {
        if (m_bLocked)
            return TRUE;
        if (!m_pObject)
            return FALSE;
        m_bLocked = m_pObject->Lock(timeoutMs);
        return m_bLocked;
    }
    // TRUE once the object is no longer held through this lock.
    BOOL Unlock()
    {
        if (m_bLocked && m_pObject->Unlock())
            m_bLocked = FALSE;
        return m_bLocked ? FALSE : TRUE;
    }
    BOOL IsLocked() const { return m_bLocked; }

private:
    CSyncObject* m_pObject;
    BOOL m_bLocked = FALSE;
};
