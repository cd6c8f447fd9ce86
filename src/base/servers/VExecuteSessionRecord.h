#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/servers/VExecuteSessionHistory.h"

#include <cstdint>
#include <memory>
#include <string>

class IVExecuteSessionThread;

// The pool's bookkeeping of one pooled session. Not locked: the pool's lock guards it.
class CVExecuteSessionRecord
{
public:
    // A record whose session is borrowed by module at once; null when its free event cannot be
    // created.
    static std::unique_ptr<CVExecuteSessionRecord> Create(std::uint64_t depth, IVExecuteSessionThread* holder,
                                                          const std::wstring& module);
    ~CVExecuteSessionRecord();
    CVExecuteSessionRecord(const CVExecuteSessionRecord&) = delete;
    CVExecuteSessionRecord& operator=(const CVExecuteSessionRecord&) = delete;

    // Resets the free event and records who borrows the session, on this thread, now.
    void MarkBorrowed(const std::wstring& module);
    // Records the release and signals the free event.
    void MarkFree();
    // A zero wait on the free event: nobody ever waits on it.
    bool IsFree() const;

    IVExecuteSessionThread* GetHolder() const noexcept { return m_pHolder; }
    void SetHolder(IVExecuteSessionThread* holder) noexcept { m_pHolder = holder; }
    CVExecuteSessionHistory& GetHistory() noexcept { return m_history; }
    const CVExecuteSessionHistory& GetHistory() const noexcept { return m_history; }

private:
    CVExecuteSessionRecord(HANDLE freeEvent, std::uint64_t depth, IVExecuteSessionThread* holder);

    HANDLE m_hFreeEvent;
    CVExecuteSessionHistory m_history;
    IVExecuteSessionThread* m_pHolder;
};
