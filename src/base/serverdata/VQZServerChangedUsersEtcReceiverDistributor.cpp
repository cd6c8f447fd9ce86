#include "base/serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"

#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/serverdata/ReceiverCalls.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"

namespace {

using SV = SVChangedUsersEtc;

std::wstring FromLibraryText(const char* text)
{
    return text == nullptr ? std::wstring() : kez::utils::FromUtf8(text);
}

// Calls an added, modified or logged-in handler with a row shared by all receivers.
template <class TReceiver, class TRow>
void CallRowHandler(const IVUpdateDistributor::ReceiverMap& receivers, const std::uint16_t& serverId,
                    std::uint32_t flags, const TRow& row)
{
    KezServerData::CallReceiversVisibleFirst<TReceiver>(receivers, [&](TReceiver& r) {
        if (flags == SV::kFlagsAdded)
            r.OnAdded(serverId, row);
        else
            r.OnModified(serverId, row);
    });
}

// Each call gets a fresh key row.
template <class TReceiver, class TKey>
void CallDeleted(const IVUpdateDistributor::ReceiverMap& receivers, const std::uint16_t& serverId, std::uint16_t id)
{
    KezServerData::CallReceiversVisibleFirst<TReceiver>(receivers, [&](TReceiver& r) {
        const TKey key(id);
        r.OnDeleted(serverId, key);
    });
}

} // namespace

CVQZServerChangedUsersEtcReceiverDistributor::CVQZServerChangedUsersEtcReceiverDistributor(
    const std::uint16_t& serverId, const DBVERSION& serverVersion)
    : CVQZServerNotificationReceiverDistributorBase(serverId, serverVersion,
                                                    kThreadNamePrefix + std::to_string(serverId))
{
}

CVQZServerChangedUsersEtcReceiverDistributor::~CVQZServerChangedUsersEtcReceiverDistributor()
{
    StopWorker();
}

bool GetChangedUsersEtcOperation(const SVChangedUsersEtc& item, bool withLogins, SVChangedUsersEtc::EOperation& op)
{
    switch (item.nFlags) {
    case SVChangedUsersEtc::kFlagsAdded:
        op = SVChangedUsersEtc::eAdded;
        return true;
    case SVChangedUsersEtc::kFlagsModified:
        op = SVChangedUsersEtc::eModified;
        return true;
    case SVChangedUsersEtc::kFlagsDeleted:
        op = SVChangedUsersEtc::eDeleted;
        return true;
    case SVChangedUsersEtc::kFlagsLoggedIn:
        op = SVChangedUsersEtc::eLoggedIn;
        return withLogins;
    case SVChangedUsersEtc::kFlagsLoggedOut:
        op = SVChangedUsersEtc::eLoggedOut;
        return withLogins;
    default:
        return false;
    }
}

bool IVUserChangedReceiver::OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item)
{
    SVChangedUsersEtc::EOperation op{};
    return GetChangedUsersEtcOperation(item, true, op) && IsNotificationWanted(serverId, op, item.nId);
}

bool IVGroupChangedReceiver::OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item)
{
    SVChangedUsersEtc::EOperation op{};
    return GetChangedUsersEtcOperation(item, false, op) && IsNotificationWanted(serverId, op, item.nId);
}

bool IVKeywChangedReceiver::OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item)
{
    SVChangedUsersEtc::EOperation op{};
    return GetChangedUsersEtcOperation(item, false, op) && IsNotificationWanted(serverId, op, item.nId);
}

bool IVTypeChangedReceiver::OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item)
{
    SVChangedUsersEtc::EOperation op{};
    return GetChangedUsersEtcOperation(item, false, op) && IsNotificationWanted(serverId, op, item.nId);
}

IVUpdateDistributor* CVQZServerChangedUsersEtcReceiverDistributor::GetSetOfKind(std::uint32_t kind) noexcept
{
    switch (kind) {
    case SV::kKindUser:
        return &m_users;
    case SV::kKindGroup:
        return &m_groups;
    case SV::kKindKeyword:
        return &m_keywords;
    case SV::kKindType:
        return &m_types;
    default:
        return nullptr;
    }
}

bool CVQZServerChangedUsersEtcReceiverDistributor::GetReceivers(const SVChangedUsersEtc& item, ReceiverMap& receivers)
{
    receivers.clear();
    IVUpdateDistributor* set = GetSetOfKind(item.nKind);
    if (set == nullptr)
        return false;
    set->GetReceivers(receivers);
    return true;
}

bool CVQZServerChangedUsersEtcReceiverDistributor::HasActiveReceivers(const SVChangedUsersEtc& item)
{
    IVUpdateDistributor* set = GetSetOfKind(item.nKind);
    return set != nullptr && set->GetNumberOfActiveReceivers() != 0;
}

bool CVQZServerChangedUsersEtcReceiverDistributor::IsWanted(IVUpdateDistributor* set)
{
    IVUpdateDistributor* sets[] = {&m_users, &m_groups, &m_keywords, &m_types};
    bool known = false;
    for (IVUpdateDistributor* s : sets)
        known = known || s == set;
    if (!known)
        return false;
    for (IVUpdateDistributor* s : sets) {
        if (s != set && s->GetNumberOfActiveReceivers() != 0)
            return true;
    }
    return false;
}

bool CVQZServerChangedUsersEtcReceiverDistributor::GetProcessingText(const SVChangedUsersEtc& item, std::wstring& text)
{
    text.clear();
    const wchar_t* event = nullptr;
    const wchar_t* work = nullptr;
    const bool added = item.nFlags == SV::kFlagsAdded;
    const bool updated = item.nFlags == SV::kFlagsModified;
    switch (item.nKind) {
    case SV::kKindUser:
        work = L"GetUser";
        if (item.nFlags == SV::kFlagsLoggedIn)
            event = L"eUserLoggedIn";
        else if (added)
            event = L"eUserAdded";
        else if (updated)
            event = L"eUserUpdated";
        break;
    case SV::kKindGroup:
        work = L"GetGroup";
        event = added ? L"eGroupAdded" : updated ? L"eGroupUpdated" : nullptr;
        break;
    case SV::kKindKeyword:
        work = L"GetKeyw";
        event = added ? L"eKeywAdded" : updated ? L"eKeywUpdated" : nullptr;
        break;
    case SV::kKindType:
        work = L"GetType";
        event = added ? L"eTypeAdded" : updated ? L"eTypeUpdated" : nullptr;
        break;
    default:
        break;
    }
    if (event == nullptr)
        return false;
    text = std::wstring(L"QZServerChangedUsersEtcReceiverDistributor: ") + event + L": " + work;
    return true;
}

bool CVQZServerChangedUsersEtcReceiverDistributor::ProcessNotification(const SVChangedUsersEtc& item,
                                                                       ReceiverMap& receivers,
                                                                       CKezDbServerBase*& session, CVExecuteSessions*)
{
    const std::uint16_t& serverId = GetServerId();
    const std::uint32_t flags = item.nFlags;
    const bool read = flags == SV::kFlagsAdded || flags == SV::kFlagsModified;
    const std::int16_t libraryId = static_cast<std::int16_t>(item.nId);
    switch (item.nKind) {
    case SV::kKindUser: {
        if (read || flags == SV::kFlagsLoggedIn) {
            if (session == nullptr)
                return false;
            const CVDBUser user = CVDBUserTable(session).Get(libraryId, 0);
            if (!user.IsValid())
                return true;
            CRowDbUser row;
            row.AddColumn(CRowDbUser::eColId, static_cast<unsigned short>(user.GetID()));
            row.AddColumn(CRowDbUser::eColName, FromLibraryText(user.GetName()));
            row.AddColumn(CRowDbUser::eColActive, user.IsActive());
            row.AddColumn(CRowDbUser::eColRights, static_cast<unsigned short>(user.GetRights()));
            row.AddColumn(CRowDbUser::eColFullName, FromLibraryText(user.GetFullName()));
            row.AddColumn(CRowDbUser::eColGroupId, static_cast<unsigned short>(user.GetGroupID()));
            if (flags == SV::kFlagsLoggedIn)
                KezServerData::CallReceiversVisibleFirst<IVUserChangedReceiver>(
                    receivers, [&](IVUserChangedReceiver& r) { r.OnLoggedIn(serverId, row); });
            else
                CallRowHandler<IVUserChangedReceiver>(receivers, serverId, flags, row);
            return true;
        }
        if (flags == SV::kFlagsDeleted) {
            CallDeleted<IVUserChangedReceiver, CVRowDbUserPrimaryKey>(receivers, serverId, item.nId);
            return true;
        }
        if (flags == SV::kFlagsLoggedOut) {
            KezServerData::CallReceiversVisibleFirst<IVUserChangedReceiver>(receivers, [&](IVUserChangedReceiver& r) {
                const CVRowDbUserPrimaryKey key(item.nId);
                r.OnLoggedOut(serverId, key);
            });
            return true;
        }
        return false;
    }
    case SV::kKindGroup: {
        if (read) {
            if (session == nullptr)
                return false;
            const CVDBGroup group = CVDBGroupTable(session).Get(static_cast<unsigned>(libraryId), 0);
            if (!group.IsValid())
                return true;
            CRowDbGroup row;
            row.AddColumn(CRowDbGroup::eColId, static_cast<unsigned short>(group.GetID()));
            row.AddColumn(CRowDbGroup::eColName, FromLibraryText(group.GetName()));
            row.AddColumn(CRowDbGroup::eColActive, group.IsActive());
            row.AddColumn(CRowDbGroup::eColRights, static_cast<unsigned short>(group.GetRights()));
            CallRowHandler<IVGroupChangedReceiver>(receivers, serverId, flags, row);
            return true;
        }
        if (flags == SV::kFlagsDeleted) {
            CallDeleted<IVGroupChangedReceiver, CVRowDbGroupPrimaryKey>(receivers, serverId, item.nId);
            return true;
        }
        return false;
    }
    case SV::kKindKeyword: {
        if (read) {
            if (session == nullptr)
                return false;
            const CVKeyword keyword = CVDBKeywordTable(session).Get(libraryId, 0);
            if (!keyword.IsValid())
                return true;
            const CRowDbKeyword row(static_cast<unsigned short>(keyword.GetId()),
                                    kez::utils::FromUtf8(keyword.GetName()));
            CallRowHandler<IVKeywChangedReceiver>(receivers, serverId, flags, row);
            return true;
        }
        if (flags == SV::kFlagsDeleted) {
            CallDeleted<IVKeywChangedReceiver, CVRowDbKeywordPrimaryKey>(receivers, serverId, item.nId);
            return true;
        }
        return false;
    }
    case SV::kKindType: {
        if (read) {
            if (session == nullptr)
                return false;
            const std::string name = session->GetFileType(libraryId);
            if (name.empty())
                return true;
            const CRowDbType row(item.nId, kez::utils::NarrowToWide(name));
            CallRowHandler<IVTypeChangedReceiver>(receivers, serverId, flags, row);
            return true;
        }
        if (flags == SV::kFlagsDeleted) {
            CallDeleted<IVTypeChangedReceiver, CVRowDbTypePrimaryKey>(receivers, serverId, item.nId);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void CVQZServerChangedUsersEtcReceiverDistributor::OnActivityChanged(IVUpdateDistributor* set, bool active)
{
    if (set == nullptr)
        return;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* server = servers ? servers->GetServer(GetServerId()) : nullptr;
    if (server == nullptr)
        return;
    if (set == &m_users)
        server->Activate(static_cast<CKezDbIUserChangedReceiver*>(this), active);
    else if (set == &m_groups)
        server->Activate(static_cast<CKezDbIGroupChangedReceiver*>(this), active);
    else if (set == &m_keywords)
        server->Activate(static_cast<CKezDbIKeywChangedReceiver*>(this), active);
    else if (set == &m_types)
        server->Activate(static_cast<CKezDbITypeChangedReceiver*>(this), active);
}

void CVQZServerChangedUsersEtcReceiverDistributor::AddChange(std::uint32_t kind, const SChangePara& para,
                                                             bool withLogins)
{
    static constexpr std::uint32_t kFlags[] = {SV::kFlagsAdded, SV::kFlagsModified, SV::kFlagsDeleted,
                                               SV::kFlagsLoggedIn, SV::kFlagsLoggedOut};
    const std::uint32_t limit = withLogins ? 5 : 3;
    if (para.action >= limit)
        return;
    SVChangedUsersEtc item;
    item.nKind = kind;
    item.nFlags = kFlags[para.action];
    item.nId = static_cast<std::uint16_t>(para.id);
    AddNotification(item);
}

void CVQZServerChangedUsersEtcReceiverDistributor::OnUserChanged(const SChangePara& para)
{
    AddChange(SV::kKindUser, para, true);
}

void CVQZServerChangedUsersEtcReceiverDistributor::OnGroupChanged(const SChangePara& para)
{
    AddChange(SV::kKindGroup, para, false);
}

void CVQZServerChangedUsersEtcReceiverDistributor::OnTypeChanged(const SChangePara& para)
{
    AddChange(SV::kKindType, para, false);
}

void CVQZServerChangedUsersEtcReceiverDistributor::OnKeywChanged(const SChangePara& para)
{
    AddChange(SV::kKindKeyword, para, false);
}
