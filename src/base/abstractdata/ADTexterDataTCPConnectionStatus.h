#pragma once

// The TCP connection column of the deploy agents list: the text of a connection status
// code (CRowDeployAgent::ETCPConnectionStatus).

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"

#include <string>

struct ADTexterDataTCPConnectionStatus
{
    // "invalid" for a code outside the table.
    static const wchar_t* GetStatusText(unsigned char status);

    std::wstring& GetText(std::wstring& out, const unsigned char& status) const
    {
        out = GetStatusText(status);
        return out;
    }
};
