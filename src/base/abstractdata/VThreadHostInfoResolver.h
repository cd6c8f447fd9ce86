#pragma once

#include "base/utilities/VThread.h"
#include "base/utilities/VThreadStopper.h"

#include <string>

// Looks one address up for CVHosts and reports what it found with the time the look-up
// took. Deletes itself once its body has returned.
class CVThreadHostInfoResolver : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    explicit CVThreadHostInfoResolver(const std::wstring& address);
    ~CVThreadHostInfoResolver() override = default;

    DWORD DoProcessing() override;

    // Starts a resolver for the address; false (nothing left behind) when no thread could
    // be started.
    static bool StartFor(const std::wstring& address);

private:
    const std::wstring m_strAddress;
};
