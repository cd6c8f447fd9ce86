#pragma once

#include "base/servers/VAcquireSessionBase.h"

// A scoped borrow from the work pool, for workers.
class CVAcquireWorkerSession : public CVAcquireSessionBase
{
public:
    CVAcquireWorkerSession();
    // Borrows silently.
    CVAcquireWorkerSession(std::uint16_t serverId, const std::wstring& module, IVExecuteSessionThread* holder,
                           bool clearState = false, CKezDbServer** server = nullptr);
    // Borrows, showing the texts on failure.
    CVAcquireWorkerSession(const std::wstring& module, std::uint16_t serverId, IVExecuteSessionThread* holder,
                           const std::wstring& serverGoneText, const std::wstring& noSessionText,
                           bool clearState = false, CKezDbServer** server = nullptr);
};
