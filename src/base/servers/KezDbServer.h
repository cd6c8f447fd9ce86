#pragma once

// The connection the login makes for each server the user works with: one per logged-in
// server, held by the server registry. It hands the library's callbacks, on the library's
// threads, to the receivers registered with its distributors, and keeps the library's
// notification mask in step with the message and database-engine receivers.
//
// The distributors' operations share their names; the receiver's type selects the one meant.

#include "base/servers/KezDbIGroupChangedDistributor.h"
#include "base/servers/KezDbIKeywChangedDistributor.h"
#include "base/servers/KezDbIMessageDistributor.h"
#include "base/servers/KezDbITypeChangedDistributor.h"
#include "base/servers/KezDbIUpdateInDBEngineDistributor.h"
#include "base/servers/KezDbIUserChangedDistributor.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServerServerChangedDistributor.h"

#include <atomic>
#include <map>
#include <mutex>

class CKezDbServer : public CKezDbServerBase,
                     public CKezDbServerServerChangedDistributor,
                     public CKezDbIUserChangedDistributor,
                     public CKezDbIGroupChangedDistributor,
                     public CKezDbITypeChangedDistributor,
                     public CKezDbIKeywChangedDistributor,
                     public CKezDbIMessageDistributor,
                     public CKezDbIUpdateInDBEngineDistributor
{
public:
    // The mask bits that follow the receivers.
    static constexpr std::uint32_t kMessageBits = eReceiveServerMsg | eReceiveUserMsg;
    static constexpr std::uint32_t kUpdateInDBEngineBits = eReceiveUpdateInDBEngine;

    CKezDbServer(const std::wstring& name, const std::wstring& host, const std::uint16_t& port,
                 const eSessionPriority& priority, const std::wstring& appName, const eSessionAccess& access,
                 const eReceiveNotification& mask, const std::wstring& appDetail, const std::uint32_t& failSafeMs,
                 const bool& flag);
    // Receivers must be unregistered before: nobody is told.
    ~CKezDbServer() override;

    using CConnectionLostDistributor::Activate;
    using CConnectionLostDistributor::IsRegistered;
    using CConnectionLostDistributor::NotifyReceiver;
    using CConnectionLostDistributor::Register;
    using CConnectionLostDistributor::UnRegister;
    using CKezDbIGroupChangedDistributor::Activate;
    using CKezDbIGroupChangedDistributor::IsRegistered;
    using CKezDbIGroupChangedDistributor::NotifyReceiver;
    using CKezDbIGroupChangedDistributor::Register;
    using CKezDbIGroupChangedDistributor::UnRegister;
    using CKezDbIKeywChangedDistributor::Activate;
    using CKezDbIKeywChangedDistributor::IsRegistered;
    using CKezDbIKeywChangedDistributor::NotifyReceiver;
    using CKezDbIKeywChangedDistributor::Register;
    using CKezDbIKeywChangedDistributor::UnRegister;
    using CKezDbIMessageDistributor::IsRegistered;
    using CKezDbIMessageDistributor::NotifyReceiver;
    using CKezDbIMessageDistributor::UnRegister;
    using CKezDbITypeChangedDistributor::Activate;
    using CKezDbITypeChangedDistributor::IsRegistered;
    using CKezDbITypeChangedDistributor::NotifyReceiver;
    using CKezDbITypeChangedDistributor::Register;
    using CKezDbITypeChangedDistributor::UnRegister;
    using CKezDbIUpdateInDBEngineDistributor::IsRegistered;
    using CKezDbIUpdateInDBEngineDistributor::NotifyReceiver;
    using CKezDbIUpdateInDBEngineDistributor::UnRegister;
    using CKezDbIUserChangedDistributor::Activate;
    using CKezDbIUserChangedDistributor::IsRegistered;
    using CKezDbIUserChangedDistributor::NotifyReceiver;
    using CKezDbIUserChangedDistributor::Register;
    using CKezDbIUserChangedDistributor::UnRegister;
    using CKezDbServerServerChangedDistributor::Activate;
    using CKezDbServerServerChangedDistributor::NotifyReceiver;
    using CKezDbServerServerChangedDistributor::Register;
    using CKezDbServerServerChangedDistributor::UnRegister;

    // The first active receiver turns the kind's mask bits on, the last one leaving turns
    // them off.
    bool Register(CKezDbIMessageReceiver* receiver, bool active, std::size_t* activeCount = nullptr) override;
    bool Activate(CKezDbIMessageReceiver* receiver, bool active, std::size_t* activeCount = nullptr) override;
    bool Register(CKezDbIUpdateInDBEngineReceiver* receiver, bool active, std::size_t* activeCount = nullptr) override;
    bool Activate(CKezDbIUpdateInDBEngineReceiver* receiver, bool active, std::size_t* activeCount = nullptr) override;

    // Unregistering that keeps the mask in step unless keep is set (UnRegister never changes
    // the mask).
    virtual bool UnRegisterUpdateInDBEngineReceiver(CKezDbIUpdateInDBEngineReceiver* receiver, std::size_t* activeCount,
                                                    bool keep);
    virtual bool UnRegisterUserChangedReceiver(CKezDbIUserChangedReceiver* receiver, std::size_t* activeCount,
                                               bool keep);
    virtual bool UnRegisterGroupChangedReceiver(CKezDbIGroupChangedReceiver* receiver, std::size_t* activeCount,
                                                bool keep);
    virtual bool UnRegisterTypeChangedReceiver(CKezDbITypeChangedReceiver* receiver, std::size_t* activeCount,
                                               bool keep);
    virtual bool UnRegisterKeywChangedReceiver(CKezDbIKeywChangedReceiver* receiver, std::size_t* activeCount,
                                               bool keep);
    virtual bool UnRegisterMessageReceiver(CKezDbIMessageReceiver* receiver, std::size_t* activeCount, bool keep);

    // The library's path of the object ("/a/b/c"), widened; the flag is passed on.
    std::wstring GetPathName(const GUID& uuid, bool flag) const;

    // Set the first time the connection reports a change of server; never reset.
    bool IsServerChangeReported() const noexcept { return m_bServerChangeReported.load(); }
    // Tells the server-changed receivers that the console noticed a change of server, the
    // first time only; true when it told them.
    bool ReportDetectedServerChange();
    // The console ends its sessions of the server: the own user's logout row, unless the
    // notice of it came first. Its callbacks end before the last session's notice would come.
    void NoteOwnLogout();

protected:
    void OnChanged(short id, int kind, unsigned flags) override;
    void OnMessage(const char* message, const char* sender) override;
    void OnCommandAnswer(const char* sender, const char* answer) override;
    void OnUpdateInDBEngine(const SUpdateInDBEngine& update) override;
    // An Info row, then the receivers hear it.
    void OnServerChanged(ESrvChng change) override;
    // A login connection also answers kCheckServerChanged while the library's session state
    // says so.
    int OnCheckServer(const char* serverName, const char* namingServiceName) override;

private:
    void SetMaskBits(std::uint32_t bits, bool on);
    // Whether a user's login (or logout) gets its events-log row. The console logs its own
    // user in with several sessions (this connection and its pools' sessions): for that
    // user the log tells the coming and the going once.
    bool TakeUserPresenceChange(short userId, bool loggedIn);

    std::atomic<bool> m_bServerChangeReported{false};
    std::mutex m_usersLock;
    // Whether the own user's login row was written and its logout row is still due.
    bool m_bOwnUserPresent = false;
    // The users' presence as their notices told it before the own user was known.
    std::map<short, bool> m_presenceBeforeOwnUser;
};
