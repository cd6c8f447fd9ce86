// The read accessors of CVQZServersData: a server id and an object id to a name, a flag, a
// number or a list, from the installed registry's caches.

#include "base/serverdata/VQZServersData.h"

#include "base/abstractdata/ADUUID.h"

#include <utility>

namespace {

// Null when no registry is installed. With one installed, an unknown server id still gives the
// default data, so a null result here does not mean that the server is unknown.
CVQZServerData* DataOf(unsigned short serverId)
{
    CVQZServersData* registry = KezServerData::GetServersData();
    return registry ? registry->GetServerData(serverId) : nullptr;
}

// The cache call for the server; the result type's default when the server has no caches.
template <class TCache, class TResult, class... TParams, class... TArgs>
TResult CallCache(unsigned short serverId, TCache CVQZServerData::*cache, TResult (TCache::*method)(TParams...),
                  TArgs&&... args)
{
    // The result type is deduced from the method pointer. Without data, an id look-up gives 0, and
    // a void list call simply returns, which leaves the caller's container as it was. Parameters
    // and arguments are deduced separately, so an argument may differ in type from the parameter
    // as long as it converts. The pointer type has no const, so a const cache method would not
    // match.
    CVQZServerData* data = DataOf(serverId);
    if (data == nullptr)
        return TResult();
    return ((data->*cache).*method)(std::forward<TArgs>(args)...);
}

// Wraps the value in an AD holder so that ids, UUIDs and levels in the fallback texts all get the
// formatting of KezAD::GetText.
template <class T> std::wstring DefaultText(const T& value)
{
    const AD<T> holder(value);
    std::wstring text;
    return KezAD::GetText(&holder, text);
}

// Stands in for a name that can't be found: id 7 gives the text of 7 between angle brackets, which
// keeps the id visible to the user.
std::wstring Fallback(unsigned short id)
{
    return L"<" + DefaultText(id) + L">";
}

// An alert is identified by application and level together, so both appear, split by a slash
// inside one pair of angle brackets.
std::wstring AlertFallback(const CVRowSysAlertPrimaryKey& key)
{
    return L"<" + DefaultText(key.GetApplicationID()) + L"/" + DefaultText(key.GetLevel()) + L">";
}

// The text of a present, non-null text column, or fallback.
std::wstring TextOr(const ADpMT<std::wstring>* holder, const std::wstring& fallback)
{
    // A missing row and a null column both lead to the fallback. An empty name that is stored
    // counts as present and is returned as it is.
    if (holder == nullptr || holder->IsNull())
        return fallback;
    // A holder that is not null but gives no string yields an empty text, not the fallback.
    const std::wstring* text = holder->Get();
    return text ? *text : std::wstring();
}

// Reads column 1 of the key as an unsigned short. Taking the CRow base lets one helper serve the
// user, group, keyword and type keys.
unsigned short IdOfKey(const CRow& key)
{
    return key.GetColumn<unsigned short>(1);
}

// User id 0 means no user, so it gives null without touching the registry. Null also covers a
// missing registry and a user that the cache does not find.
const CVRowDbUserData* FindUser(unsigned short serverId, unsigned short userId)
{
    CVQZServerData* data = userId ? DataOf(serverId) : nullptr;
    return data ? data->m_Users.FindUser(userId) : nullptr;
}

// Follows the same rule as FindUser: group id 0 is never looked up.
const CVRowDbGroupData* FindGroup(unsigned short serverId, unsigned short groupId)
{
    CVQZServerData* data = groupId ? DataOf(serverId) : nullptr;
    return data ? data->m_Groups.FindGroup(groupId) : nullptr;
}

// Has no zero test, since the key is an application id and a level; any key goes to the alert
// cache.
const CVRowSysAlertData* FindAlert(unsigned short serverId, const CVRowSysAlertPrimaryKey& key)
{
    CVQZServerData* data = DataOf(serverId);
    return data ? data->m_Alerts.FindAlert(key.GetApplicationID(), key.GetLevel()) : nullptr;
}

// Passes the value through and reports the look-up in found, which may be null when the caller
// does not care. It lets a caller tell a real false or 0 from the default given for a missing row.
template <class T> T Found(bool* found, const T& value, bool isFound)
{
    if (found)
        *found = isFound;
    return value;
}

} // namespace

// Id 0 gives an empty text, unlike groups, keywords and types, which have a placeholder for it.
// For user 7 the result is the name, or the bracketed id if the user or the name is missing.
std::wstring CVQZServersData::GetUserName(const unsigned short& serverId, const unsigned short& userId)
{
    if (userId == 0)
        return std::wstring();
    const CVRowDbUserData* user = FindUser(serverId, userId);
    return TextOr(user ? user->GetpName() : nullptr, Fallback(userId));
}

std::wstring CVQZServersData::GetUserFullName(const unsigned short& serverId, const unsigned short& userId)
{
    if (userId == 0)
        return std::wstring();
    const CVRowDbUserData* user = FindUser(serverId, userId);
    // A user who is found but has a null full name gets the bracketed id; the short name is not
    // tried.
    return TextOr(user ? user->GetpFullName() : nullptr, Fallback(userId));
}

std::wstring CVQZServersData::GetGroupName(const unsigned short& serverId, const unsigned short& groupId)
{
    // The placeholder marks that no group is set, and so differs from the bracketed id shown for a
    // group that is set but can't be found.
    if (groupId == 0)
        return L"<No group!>";
    const CVRowDbGroupData* group = FindGroup(serverId, groupId);
    return TextOr(group ? group->GetpName() : nullptr, Fallback(groupId));
}

std::wstring CVQZServersData::GetKeywordName(const unsigned short& serverId, const unsigned short& keywordId)
{
    if (keywordId == 0)
        return L"<No keyword!>";
    // The zero test above has already returned, so the cache is asked with a real id. A null data
    // pointer, as without a registry, ends in the bracketed id.
    CVQZServerData* data = DataOf(serverId);
    const CVRowDbKeywordData* keyword = data ? data->m_Keywords.FindKeyword(keywordId) : nullptr;
    return TextOr(keyword ? keyword->GetpName() : nullptr, Fallback(keywordId));
}

std::wstring CVQZServersData::GetTypeName(const unsigned short& serverId, const unsigned short& typeId)
{
    if (typeId == 0)
        return L"<No type!>";
    // Same path as for keywords, through the type cache.
    CVQZServerData* data = DataOf(serverId);
    const CVRowDbTypeData* type = data ? data->m_Types.FindType(typeId) : nullptr;
    return TextOr(type ? type->GetpName() : nullptr, Fallback(typeId));
}

// No application id is treated as unset: each one is looked up, and a miss shows the UUID's text
// in angle brackets.
std::wstring CVQZServersData::GetApplicationName(const unsigned short& serverId, const CUUID& applicationId)
{
    CVQZServerData* data = DataOf(serverId);
    const CVRowSysApplicationData* application = data ? data->m_Applications.FindApplication(applicationId) : nullptr;
    return TextOr(application ? application->GetpName() : nullptr, L"<" + DefaultText(applicationId) + L">");
}

std::wstring CVQZServersData::GetAlertSubject(const unsigned short& serverId, const CVRowSysAlertPrimaryKey& key)
{
    const CVRowSysAlertData* alert = FindAlert(serverId, key);
    // Text 1 of the alert row is the subject and text 2 the description; GetpAlertSubject and
    // GetpAlertDescription use the same numbers, so they have to change together.
    return TextOr(alert ? alert->FindText(1) : nullptr, AlertFallback(key));
}

std::wstring CVQZServersData::GetAlertDescription(const unsigned short& serverId, const CVRowSysAlertPrimaryKey& key)
{
    const CVRowSysAlertData* alert = FindAlert(serverId, key);
    // If only the description is null, the result is the bracketed key and not the subject.
    return TextOr(alert ? alert->FindText(2) : nullptr, AlertFallback(key));
}

// Gives the column holder itself, without fallback text. Null means that no user was found,
// whereas a holder whose IsNull is true belongs to a user without a name; GetUserName does not
// keep the two apart.
const ADpMT<std::wstring>* CVQZServersData::GetpUserName(const unsigned short& serverId,
                                                         const CVRowDbUserPrimaryKey& key)
{
    const CVRowDbUserData* user = FindUser(serverId, IdOfKey(key));
    return user ? user->GetpName() : nullptr;
}

const ADpMT<std::wstring>* CVQZServersData::GetpUserFullName(const unsigned short& serverId,
                                                             const CVRowDbUserPrimaryKey& key)
{
    // Id 0 in the key needs no test here because FindUser turns it into null.
    const CVRowDbUserData* user = FindUser(serverId, IdOfKey(key));
    return user ? user->GetpFullName() : nullptr;
}

const ADpMT<std::wstring>* CVQZServersData::GetpGroupName(const unsigned short& serverId,
                                                          const CVRowDbGroupPrimaryKey& key)
{
    // As with users, FindGroup deals with id 0.
    const CVRowDbGroupData* group = FindGroup(serverId, IdOfKey(key));
    return group ? group->GetpName() : nullptr;
}

const ADpMT<std::wstring>* CVQZServersData::GetpKeywordName(const unsigned short& serverId,
                                                            const CVRowDbKeywordPrimaryKey& key)
{
    // Keywords have no find helper, so the zero test is made here: a zero id leaves data null, and
    // the line below then skips the cache.
    CVQZServerData* data = IdOfKey(key) ? DataOf(serverId) : nullptr;
    const CVRowDbKeywordData* keyword = data ? data->m_Keywords.FindKeyword(IdOfKey(key)) : nullptr;
    return keyword ? keyword->GetpName() : nullptr;
}

const ADpMT<std::wstring>* CVQZServersData::GetpTypeName(const unsigned short& serverId,
                                                         const CVRowDbTypePrimaryKey& key)
{
    // The same guard as for keywords keeps type id 0 away from the cache.
    CVQZServerData* data = IdOfKey(key) ? DataOf(serverId) : nullptr;
    const CVRowDbTypeData* type = data ? data->m_Types.FindType(IdOfKey(key)) : nullptr;
    return type ? type->GetpName() : nullptr;
}

const ADpMT<std::wstring>* CVQZServersData::GetpApplicationName(const unsigned short& serverId,
                                                                const CVRowSysApplicationPrimaryKey& key)
{
    // The key is a UUID, so there is no zero id to sort out first; null means no data or no such
    // application.
    CVQZServerData* data = DataOf(serverId);
    const CVRowSysApplicationData* application =
        data ? data->m_Applications.FindApplication(key.GetApplicationID()) : nullptr;
    return application ? application->GetpName() : nullptr;
}

const ADpMT<std::wstring>* CVQZServersData::GetpAlertSubject(const unsigned short& serverId,
                                                             const CVRowSysAlertPrimaryKey& key)
{
    // Null if the alert is not found; otherwise the result is whatever FindText gives for the
    // subject.
    const CVRowSysAlertData* alert = FindAlert(serverId, key);
    return alert ? alert->FindText(1) : nullptr;
}

const ADpMT<std::wstring>* CVQZServersData::GetpAlertDescription(const unsigned short& serverId,
                                                                 const CVRowSysAlertPrimaryKey& key)
{
    const CVRowSysAlertData* alert = FindAlert(serverId, key);
    return alert ? alert->FindText(2) : nullptr;
}

// False alone is ambiguous: an inactive user gives false with found set to true, an unknown user
// or id 0 gives false with found set to false.
bool CVQZServersData::IsUserActive(const unsigned short& serverId, const CVRowDbUserPrimaryKey& key, bool* found)
{
    const CVRowDbUserData* user = FindUser(serverId, IdOfKey(key));
    return Found(found, user ? user->IsActive() : false, user != nullptr);
}

unsigned short CVQZServersData::GetUserRights(const unsigned short& serverId, const CVRowDbUserPrimaryKey& key,
                                              bool* found)
{
    const CVRowDbUserData* user = FindUser(serverId, IdOfKey(key));
    // The type is named because an unsigned short combined with the literal 0 makes the
    // conditional an int, from which T would otherwise be deduced.
    return Found<unsigned short>(found, user ? user->GetRights() : 0, user != nullptr);
}

unsigned short CVQZServersData::GetUserGroupId(const unsigned short& serverId, const CVRowDbUserPrimaryKey& key,
                                               bool* found)
{
    const CVRowDbUserData* user = FindUser(serverId, IdOfKey(key));
    // A result of 0 with found true comes from the user's row; with found false it is the default
    // for a missing user.
    return Found<unsigned short>(found, user ? user->GetGroupId() : 0, user != nullptr);
}

bool CVQZServersData::IsGroupActive(const unsigned short& serverId, const CVRowDbGroupPrimaryKey& key, bool* found)
{
    // FindGroup gives null for group id 0, so that key reports false and not found.
    const CVRowDbGroupData* group = FindGroup(serverId, IdOfKey(key));
    return Found(found, group ? group->IsActive() : false, group != nullptr);
}

unsigned short CVQZServersData::GetGroupRights(const unsigned short& serverId, const CVRowDbGroupPrimaryKey& key,
                                               bool* found)
{
    const CVRowDbGroupData* group = FindGroup(serverId, IdOfKey(key));
    // Rights of 0 with found false say nothing about the group, so callers that act on rights
    // should check found.
    return Found<unsigned short>(found, group ? group->GetRights() : 0, group != nullptr);
}

unsigned short CVQZServersData::GetServerUserIdByName(const unsigned short& serverId, const std::wstring& name)
{
    // Without a registry the result is 0, the id that the look-ups above treat as no user. For an
    // unknown server the default data's cache is asked.
    return CallCache(serverId, &CVQZServerData::m_Users, &CVQZServerDataUsers::GetUserIdByName, name);
}

unsigned short CVQZServersData::GetServerGroupIdByName(const unsigned short& serverId, const std::wstring& name)
{
    return CallCache(serverId, &CVQZServerData::m_Groups, &CVQZServerDataGroups::GetGroupIdByName, name);
}

unsigned short CVQZServersData::GetServerKeywordIdByName(const unsigned short& serverId, const std::wstring& name)
{
    return CallCache(serverId, &CVQZServerData::m_Keywords, &CVQZServerDataKeywords::GetKeywordIdByName, name);
}

unsigned short CVQZServersData::GetServerTypeIdByName(const unsigned short& serverId, const std::wstring& name)
{
    return CallCache(serverId, &CVQZServerData::m_Types, &CVQZServerDataTypes::GetTypeIdByName, name);
}

void CVQZServersData::GetUserNames(const unsigned short& serverId, NameMap* names)
{
    // Without a registry nothing is written to names, so entries that the caller left in the map
    // stay there.
    CallCache(serverId, &CVQZServerData::m_Users, &CVQZServerDataUsers::GetUserNames, names);
}

void CVQZServersData::GetUserFullNames(const unsigned short& serverId, NameMap* names)
{
    CallCache(serverId, &CVQZServerData::m_Users, &CVQZServerDataUsers::GetUserFullNames, names);
}

void CVQZServersData::GetGroupNames(const unsigned short& serverId, NameMap* names)
{
    CallCache(serverId, &CVQZServerData::m_Groups, &CVQZServerDataGroups::GetGroupNames, names);
}

void CVQZServersData::GetKeywordNames(const unsigned short& serverId, NameMap* names)
{
    CallCache(serverId, &CVQZServerData::m_Keywords, &CVQZServerDataKeywords::GetKeywordNames, names);
}

void CVQZServersData::GetTypeNames(const unsigned short& serverId, NameMap* names)
{
    CallCache(serverId, &CVQZServerData::m_Types, &CVQZServerDataTypes::GetTypeNames, names);
}

void CVQZServersData::GetApplicationNames(const unsigned short& serverId,
                                          std::map<CUUID, CVQZServerDataApplications::SApplicationName>* names)
{
    // Keyed by UUID with a structure as value, so it can't share NameMap with the lists above.
    CallCache(serverId, &CVQZServerData::m_Applications, &CVQZServerDataApplications::GetApplicationNames, names);
}

void CVQZServersData::GetAlertSubjects(const unsigned short& serverId,
                                       std::map<CUUID, CVQZServerDataAlerts::SAlertSubject>* subjects)
{
    CallCache(serverId, &CVQZServerData::m_Alerts, &CVQZServerDataAlerts::GetAlertSubjects, subjects);
}

void CVQZServersData::GetAlertDescriptions(const unsigned short& serverId,
                                           std::map<CUUID, CVQZServerDataAlerts::SAlertSubject>* descriptions)
{
    // Uses the same element type as GetAlertSubjects, though the values here are filled by the
    // description method.
    CallCache(serverId, &CVQZServerData::m_Alerts, &CVQZServerDataAlerts::GetAlertDescriptions, descriptions);
}

void CVQZServersData::GetAddOnTemplateGroups(const unsigned short& serverId, std::set<CVQZTemplateGroup>* groups)
{
    CallCache(serverId, &CVQZServerData::m_AddOnTemplateGroups,
              &CVQZServerDataAddOnTemplateGroups::GetAddOnTemplateGroups, groups);
}

// A null stageFilter is replaced by kAllStages, while a pointer to 2 passes 2. Since absence is
// shown by the pointer, a filter of 0 is passed on as the number 0 and is not taken as missing.
void CVQZServersData::GetAddOnTemplates(const unsigned short& serverId, std::set<CVQZTemplate>* templates,
                                        const std::int32_t* stageFilter)
{
    CallCache(serverId, &CVQZServerData::m_AddOnTemplates, &CVQZServerDataAddOnTemplates::GetAddOnTemplates, templates,
              stageFilter ? *stageFilter : CVQZServerDataAddOnTemplates::kAllStages);
}
