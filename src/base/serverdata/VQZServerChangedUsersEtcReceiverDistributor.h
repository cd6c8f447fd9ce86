#pragma once

// The per-server distributor of added, modified and deleted users, groups, keywords and
// object types, and of users logging in and out. It receives the connection's four kinds
// of change, reads an added or modified object back from the server on the user-interface
// thread, and calls the receivers of that kind.

#include "base/abstractdata/RowDbGroup.h"
#include "base/abstractdata/RowDbKeyword.h"
#include "base/abstractdata/RowDbType.h"
#include "base/abstractdata/RowDbUser.h"
#include "base/abstractdata/ServerObjectKeys.h"
#include "base/serverdata/VQZServerNotificationReceiverDistributorBase.h"
#include "base/servers/KezDbIGroupChangedDistributor.h"
#include "base/servers/KezDbIKeywChangedDistributor.h"
#include "base/servers/KezDbITypeChangedDistributor.h"
#include "base/servers/KezDbIUserChangedDistributor.h"

#include <cstdint>
#include <string>

struct SVChangedUsersEtc
{
    // nKind
    static constexpr std::uint32_t kKindUser = 16;
    static constexpr std::uint32_t kKindGroup = 17;
    static constexpr std::uint32_t kKindKeyword = 18;
    static constexpr std::uint32_t kKindType = 19;
    // nFlags
    static constexpr std::uint32_t kFlagsLoggedIn = 0;
    static constexpr std::uint32_t kFlagsLoggedOut = 1;
    static constexpr std::uint32_t kFlagsAdded = 0x100;
    static constexpr std::uint32_t kFlagsDeleted = 0x200;
    static constexpr std::uint32_t kFlagsModified = 0x400;

    // The operations the receivers' filters see.
    enum EOperation : std::uint32_t
    {
        eAdded = 0,
        eModified = 1,
        eDeleted = 2,
        // Users only.
        eLoggedIn = 3,
        eLoggedOut = 4,
    };

    std::uint32_t nKind = 0;
    std::uint32_t nFlags = 0;
    std::uint16_t nId = 0;

    friend bool operator==(const SVChangedUsersEtc&, const SVChangedUsersEtc&) = default;
};

// The flags of a record as an operation; false for flags the kind does not define (the log
// flags count for users only).
bool GetChangedUsersEtcOperation(const SVChangedUsersEtc& item, bool withLogins, SVChangedUsersEtc::EOperation& op);

// The receivers of one kind. OnNotification turns the flags into an operation and asks the
// receiver's filter; the event operations do nothing here.
class IVUserChangedReceiver : public IVQZServerNotificationReceiver<SVChangedUsersEtc>
{
public:
    ~IVUserChangedReceiver() override = default;

    bool OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item) override;
    virtual bool IsNotificationWanted(const std::uint16_t& serverId, const SVChangedUsersEtc::EOperation& operation,
                                      const std::uint16_t& id) = 0;
    virtual bool IsVisible() { return false; }
    virtual void OnAdded(const std::uint16_t& serverId, const CRowDbUser& row) {}
    virtual void OnModified(const std::uint16_t& serverId, const CRowDbUser& row) {}
    virtual void OnDeleted(const std::uint16_t& serverId, const CVRowDbUserPrimaryKey& key) {}
    virtual void OnLoggedIn(const std::uint16_t& serverId, const CRowDbUser& row) {}
    virtual void OnLoggedOut(const std::uint16_t& serverId, const CVRowDbUserPrimaryKey& key) {}
};

class IVGroupChangedReceiver : public IVQZServerNotificationReceiver<SVChangedUsersEtc>
{
public:
    ~IVGroupChangedReceiver() override = default;

    bool OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item) override;
    virtual bool IsNotificationWanted(const std::uint16_t& serverId, const SVChangedUsersEtc::EOperation& operation,
                                      const std::uint16_t& id) = 0;
    virtual bool IsVisible() { return false; }
    virtual void OnAdded(const std::uint16_t& serverId, const CRowDbGroup& row) {}
    virtual void OnModified(const std::uint16_t& serverId, const CRowDbGroup& row) {}
    virtual void OnDeleted(const std::uint16_t& serverId, const CVRowDbGroupPrimaryKey& key) {}
};

class IVKeywChangedReceiver : public IVQZServerNotificationReceiver<SVChangedUsersEtc>
{
public:
    ~IVKeywChangedReceiver() override = default;

    bool OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item) override;
    virtual bool IsNotificationWanted(const std::uint16_t& serverId, const SVChangedUsersEtc::EOperation& operation,
                                      const std::uint16_t& id) = 0;
    virtual bool IsVisible() { return false; }
    virtual void OnAdded(const std::uint16_t& serverId, const CRowDbKeyword& row) {}
    virtual void OnModified(const std::uint16_t& serverId, const CRowDbKeyword& row) {}
    virtual void OnDeleted(const std::uint16_t& serverId, const CVRowDbKeywordPrimaryKey& key) {}
};

class IVTypeChangedReceiver : public IVQZServerNotificationReceiver<SVChangedUsersEtc>
{
public:
    ~IVTypeChangedReceiver() override = default;

    bool OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item) override;
    virtual bool IsNotificationWanted(const std::uint16_t& serverId, const SVChangedUsersEtc::EOperation& operation,
                                      const std::uint16_t& id) = 0;
    virtual bool IsVisible() { return false; }
    virtual void OnAdded(const std::uint16_t& serverId, const CRowDbType& row) {}
    virtual void OnModified(const std::uint16_t& serverId, const CRowDbType& row) {}
    virtual void OnDeleted(const std::uint16_t& serverId, const CVRowDbTypePrimaryKey& key) {}
};

namespace KezServerData {

// The four connection-side receivers share OnNotification's signature; each of these gives
// its base's notification a name of its own.
class CVUserChangedSide : public CKezDbIUserChangedReceiver
{
public:
    void OnNotification(const SChangePara& para) final { OnUserChanged(para); }
    virtual void OnUserChanged(const SChangePara& para) = 0;
};
class CVGroupChangedSide : public CKezDbIGroupChangedReceiver
{
public:
    void OnNotification(const SChangePara& para) final { OnGroupChanged(para); }
    virtual void OnGroupChanged(const SChangePara& para) = 0;
};
class CVTypeChangedSide : public CKezDbITypeChangedReceiver
{
public:
    void OnNotification(const SChangePara& para) final { OnTypeChanged(para); }
    virtual void OnTypeChanged(const SChangePara& para) = 0;
};
class CVKeywChangedSide : public CKezDbIKeywChangedReceiver
{
public:
    void OnNotification(const SChangePara& para) final { OnKeywChanged(para); }
    virtual void OnKeywChanged(const SChangePara& para) = 0;
};

} // namespace KezServerData

class CVQZServerChangedUsersEtcReceiverDistributor
    : public CVQZServerNotificationReceiverDistributorBase<SVChangedUsersEtc>,
      public KezServerData::CVUserChangedSide,
      public KezServerData::CVGroupChangedSide,
      public KezServerData::CVTypeChangedSide,
      public KezServerData::CVKeywChangedSide
{
public:
    static constexpr const char* kThreadNamePrefix = "DispServerChUsERecvDist-";

    CVQZServerChangedUsersEtcReceiverDistributor(const std::uint16_t& serverId, const DBVERSION& serverVersion);
    ~CVQZServerChangedUsersEtcReceiverDistributor() override;

    // The receiver sets, for AddReceiver and RemoveReceiver.
    IVUpdateDistributor* GetUsersSet() noexcept { return &m_users; }
    IVUpdateDistributor* GetGroupsSet() noexcept { return &m_groups; }
    IVUpdateDistributor* GetTypesSet() noexcept { return &m_types; }
    IVUpdateDistributor* GetKeywordsSet() noexcept { return &m_keywords; }
    // The set of a kind; null for another kind.
    IVUpdateDistributor* GetSetOfKind(std::uint32_t kind) noexcept;

    bool GetReceivers(const SVChangedUsersEtc& item, ReceiverMap& receivers) override;
    bool HasActiveReceivers(const SVChangedUsersEtc& item) override;
    bool IsWanted(IVUpdateDistributor* set) override;
    bool GetProcessingText(const SVChangedUsersEtc& item, std::wstring& text) override;
    bool ProcessNotification(const SVChangedUsersEtc& item, ReceiverMap& receivers, CKezDbServerBase*& session,
                             CVExecuteSessions* pool) override;
    void OnActivityChanged(IVUpdateDistributor* set, bool active) override;

    // Callback thread, one per connection-side base.
    void OnUserChanged(const SChangePara& para) override;
    void OnGroupChanged(const SChangePara& para) override;
    void OnTypeChanged(const SChangePara& para) override;
    void OnKeywChanged(const SChangePara& para) override;

private:
    // Maps the connection's event to flags and queues the record; other events are ignored.
    void AddChange(std::uint32_t kind, const SChangePara& para, bool withLogins);

    CKezDbIUserChangedDistributor m_users;
    CKezDbIGroupChangedDistributor m_groups;
    CKezDbITypeChangedDistributor m_types;
    CKezDbIKeywChangedDistributor m_keywords;
};
