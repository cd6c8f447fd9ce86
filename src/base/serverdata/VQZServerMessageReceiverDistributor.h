#pragma once

// The per-server distributor of the text messages between console users: it queues the
// connection's message records and hands each one, unchanged and without any look-up, to
// its receivers on the user-interface thread, visible ones first.

#include "base/serverdata/VQZServerNotificationReceiverDistributorBase.h"
#include "base/servers/KezDbIMessageDistributor.h"

#include <cstdint>
#include <string>

class IVMessageReceiver : public IVQZServerNotificationReceiver<CKezDbIMessageDistributor::SPara>
{
public:
    using SPara = CKezDbIMessageDistributor::SPara;

    ~IVMessageReceiver() override = default;

    bool OnNotification(const std::uint16_t& serverId, const SPara& item) override = 0;
    virtual bool IsVisible() { return false; }
    virtual void OnMessageReceived(const std::uint16_t& serverId, const SPara& item) {}
};

class CVQZServerMessageReceiverDistributor
    : public CVQZServerNotificationReceiverDistributorBaseSimple<CKezDbIMessageDistributor::SPara,
                                                                 CKezDbIMessageReceiver>
{
public:
    using SPara = CKezDbIMessageDistributor::SPara;

    static constexpr const char* kThreadNamePrefix = "DispServerMssgRecvDist-";

    CVQZServerMessageReceiverDistributor(const std::uint16_t& serverId, const DBVERSION& serverVersion);
    ~CVQZServerMessageReceiverDistributor() override;

    // Never a session for a message.
    bool GetProcessingText(const SPara& item, std::wstring& text) override;
    bool ProcessNotification(const SPara& item, ReceiverMap& receivers, CKezDbServerBase*& session,
                             CVExecuteSessions* pool) override;
    void OnActivityChanged(IVUpdateDistributor* set, bool active) override;

    // Callback thread: queues a copy.
    void OnNotification(const SPara& item) override;
};
