/*
 * Pairs a free/busy event with the borrow history of one session. Create hands out a record that
 * is already borrowed; after that MarkFree and MarkBorrowed alternate, each updating event and
 * history.
 */
#include "base/servers/VExecuteSessionRecord.h"

#include "base/platform/win/Kernel.h"

std::unique_ptr<CVExecuteSessionRecord>
CVExecuteSessionRecord::Create(std::uint64_t depth, IVExecuteSessionThread* holder, const std::wstring& module)
{
    // Manual reset, so that the zero wait in IsFree reads the signal without consuming it.
    HANDLE freeEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (freeEvent == nullptr)
        return nullptr;
    std::unique_ptr<CVExecuteSessionRecord> record(new CVExecuteSessionRecord(freeEvent, depth, holder));
    record->MarkBorrowed(module);
    return record;
}

CVExecuteSessionRecord::CVExecuteSessionRecord(HANDLE freeEvent, std::uint64_t depth, IVExecuteSessionThread* holder)
    : m_hFreeEvent(freeEvent), m_history(depth), m_pHolder(holder)
{
}

CVExecuteSessionRecord::~CVExecuteSessionRecord()
{
    CloseHandle(m_hFreeEvent);
}

void CVExecuteSessionRecord::MarkBorrowed(const std::wstring& module)
{
    ResetEvent(m_hFreeEvent);
    const std::int64_t now = CVExecuteSessionHistory::ReadCounter();
    // The calling thread is recorded, so the borrower's own thread has to make this call.
    m_history.AddBorrow(module, GetCurrentThreadId(), now);
}

void CVExecuteSessionRecord::MarkFree()
{
    m_history.SetReleaseTime(CVExecuteSessionHistory::ReadCounter());
    SetEvent(m_hFreeEvent);
}

bool CVExecuteSessionRecord::IsFree() const
{
    return WaitForSingleObject(m_hFreeEvent, 0) == WAIT_OBJECT_0;
}
