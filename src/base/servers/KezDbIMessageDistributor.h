#pragma once

// Text messages and command answers that reached a login connection.

#include "base/servers/VTypedUpdateDistributor.h"

#include <cstdint>
#include <string>

class CKezDbServer;
class CKezDbIMessageReceiver;

struct SKezDbIMessagePara
{
    CKezDbServer* server = nullptr;
    std::wstring serverDisplayName;
    // Seconds since 1970.
    std::int64_t received = 0;
    // The steady clock's nanoseconds when the client library delivered it, for delay figures.
    std::int64_t deliveredNs = 0;
    std::wstring message;
    // Exactly "Server" for a notice of the server itself.
    std::wstring sender;
};

class CKezDbIMessageDistributor : public TVTypedUpdateDistributor<CKezDbIMessageReceiver, SKezDbIMessagePara>
{
public:
    using SPara = SKezDbIMessagePara;

    virtual bool IsRegistered(CKezDbIMessageReceiver* receiver, bool* active = nullptr)
    {
        return IsRegisteredImpl(receiver, active);
    }
};

class CKezDbIMessageReceiver : public IVUpdateReceiver
{
public:
    // On the client library's thread: return quickly and do no window work.
    virtual void OnNotification(const CKezDbIMessageDistributor::SPara& para) = 0;
};
