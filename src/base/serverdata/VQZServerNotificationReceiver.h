#pragma once

// Base of the receivers of the per-server distributors. Receivers are called on the
// user-interface thread only.

#include "base/servers/VUpdateReceiver.h"

#include <cstdint>

template <class T> class IVQZServerNotificationReceiver : public IVUpdateReceiver
{
public:
    ~IVQZServerNotificationReceiver() override = default;

    // Whether this receiver wants the notification; asked before the distributor reads
    // anything from the server for it.
    virtual bool OnNotification(const std::uint16_t& serverId, const T& item) = 0;
};
