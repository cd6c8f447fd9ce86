#pragma once

// ACE tasks that run one event loop on a thread of their own, started with ACE's
// activate(). The console runs the reactor task from its initialisation to its exit;
// the TCP connections register with the same reactor and are dispatched on that thread.

#include <ace/Proactor.h>
#include <ace/Reactor.h>
#include <ace/Task.h>

// WinTypes.h restores the wait limit that ACE defines as 0 on this platform.
#include "base/platform/win/WinTypes.h"

#include <string>

namespace KezUtilityLib::KezServices {

class Reactor : public ACE_Task_Base
{
public:
    // No reactor: give one with SetReactor before activating.
    Reactor();
    // A null reactor stands for ACE_Reactor::instance(). The reactor is not owned.
    explicit Reactor(ACE_Reactor* reactor);
    // Ends the loop and waits for the task's threads.
    ~Reactor() override;

    Reactor(const Reactor&) = delete;
    Reactor& operator=(const Reactor&) = delete;

    ACE_Reactor* GetReactor() const { return m_pReactor; }
    void SetReactor(ACE_Reactor* reactor) { m_pReactor = reactor; }

    // The name the task's thread gives itself; set it before activating. Empty leaves
    // the thread's name as it is.
    const std::string& GetThreadName() const { return m_strThreadName; }
    void SetThreadName(const std::string& name) { m_strThreadName = name; }

    // Ends the reactor's event loop. When bWait is set and the task has threads, waits
    // for them and returns ACE's wait result; the loop is then re-armed, so a later
    // activation runs it again. Otherwise 0.
    int Stop(bool bWait);

    // On the task's thread: takes ownership of the reactor and runs its event loop until
    // it is ended; -1 at once without a reactor.
    int svc() override;

private:
    ACE_Reactor* m_pReactor = nullptr;
    std::string m_strThreadName;
};

class Proactor : public ACE_Task_Base
{
public:
    // A null proactor stands for ACE_Proactor::instance(). The proactor is not owned.
    explicit Proactor(ACE_Proactor* proactor = nullptr);
    // Ends the loop and waits for the task's threads.
    ~Proactor() override;

    Proactor(const Proactor&) = delete;
    Proactor& operator=(const Proactor&) = delete;

    ACE_Proactor* GetProactor() const { return m_pProactor; }

    const std::string& GetThreadName() const { return m_strThreadName; }
    void SetThreadName(const std::string& name) { m_strThreadName = name; }

    // As Reactor::Stop, with the proactor's event loop.
    int Stop(bool bWait);

    // On the task's thread: runs the proactor's event loop until it is ended; -1 at once
    // without a proactor.
    int svc() override;

private:
    ACE_Proactor* m_pProactor = nullptr;
    std::string m_strThreadName;
};

} // namespace KezUtilityLib::KezServices
