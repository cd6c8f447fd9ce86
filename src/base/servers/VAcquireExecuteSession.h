#pragma once

#include "base/servers/VAcquireSessionBase.h"

// A scoped borrow from the execute pool, for the user interface.
class CVAcquireExecuteSession : public CVAcquireSessionBase
{
public:
    CVAcquireExecuteSession();
    // Borrows silently.
    CVAcquireExecuteSession(std::uint16_t serverId, const std::wstring& module, IVExecuteSessionThread* holder,
                            bool clearState = false, CKezDbServer** server = nullptr);
    // Borrows, showing the texts on failure.
    CVAcquireExecuteSession(const std::wstring& module, std::uint16_t serverId, IVExecuteSessionThread* holder,
                            const std::wstring& serverGoneText, const std::wstring& noSessionText,
                            bool clearState = false, CKezDbServer** server = nullptr);
};
