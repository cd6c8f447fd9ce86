/*
 * Registers the timeouts and the buffer size, and extends loading so that the size is back in
 * range when Load returns.
 */
#include "base/options/OptionsGeneralTimeouts.h"

#include "base/utilities/RegistryAccess.h"

#include <algorithm>

COptionsGeneralTimeouts::COptionsGeneralTimeouts()
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\general\\timeouts", HKEY_CURRENT_USER)
{
    AddOption<unsigned int>(idServerCommunicationTimeoutInSeconds, L"ServerCommunicationTimeoutInSeconds", 30);
    AddOption<unsigned int>(idServerOpenTimeoutInSeconds, L"ServerOpenTimeoutInSeconds", 15);
    AddOption<unsigned int>(idClusterFailoverTimeoutInSeconds, L"ClusterFailoverTimeoutInSeconds", 15);
    AddOption<unsigned int>(idTransferBufferSize, L"TransferBufferSize", 1);
}

COptionsGeneralTimeouts::~COptionsGeneralTimeouts() = default;

bool COptionsGeneralTimeouts::Load()
{
    // The base must load first, since the clamp works on the value it read; a correction does not
    // change the returned result.
    const bool result = COptionsRegistryBased::Load();
    const unsigned int size = GetValue<unsigned int>(idTransferBufferSize);
    // A stored 0 becomes 1 and 500 becomes 100, or 5,120,000 bytes; 40 stays.
    const unsigned int bounded = std::clamp(size, g_nTransferBufferSizeMin, g_nTransferBufferSizeMax);
    if (bounded != size)
        SetOptionValue<unsigned int>(idTransferBufferSize, bounded);
    return result;
}
