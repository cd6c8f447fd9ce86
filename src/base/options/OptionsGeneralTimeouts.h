#pragma once

// Time-outs and the transfer buffer handed to the client library and to every server
// connection: "\options\general\timeouts", always in the current user's tree.

#include "base/options/OptionsRegistryBased.h"

class COptionsGeneralTimeouts : public COptionsRegistryBased
{
public:
    // Seconds; the two arguments of the client library's start-up call.
    static constexpr unsigned int idServerCommunicationTimeoutInSeconds = 1;
    static constexpr unsigned int idServerOpenTimeoutInSeconds = 2;
    // Seconds; every new server connection gets it in milliseconds.
    static constexpr unsigned int idClusterFailoverTimeoutInSeconds = 3;
    // In units of g_nTransferBufferBlockSize bytes.
    static constexpr unsigned int idTransferBufferSize = 4;

    static constexpr unsigned int g_nTransferBufferBlockSize = 51200;
    // The range the time-outs page accepts.
    static constexpr unsigned int g_nTransferBufferSizeMin = 1;
    static constexpr unsigned int g_nTransferBufferSizeMax = 100;

    COptionsGeneralTimeouts();
    ~COptionsGeneralTimeouts() override;

    // Also brings a stored TransferBufferSize into its range: the value is multiplied by
    // the block size in 32 bits, and 0 would ask for an empty buffer.
    bool Load() override;
};
