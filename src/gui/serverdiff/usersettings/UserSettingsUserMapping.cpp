#include "gui/serverdiff/usersettings/UserSettingsUserMapping.h"

#include "base/abstractdata/Row.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"

namespace kez::serverdiff {

namespace {

bool IsServerId(std::uint16_t id)
{
    return id >= 1 && id <= 255;
}

std::wstring Number(long value)
{
    return KezUtilities::FormatNumber(value);
}

} // namespace

void CUserSettingsUserMapping::Reset()
{
    m_map.clear();
    m_differentIdAnswer = 0;
    m_missingUserAnswer = 0;
    m_missingNameAnswer = kMissingNameNone;
}

bool CUserSettingsUserMapping::PrepareRow(CRow& row, unsigned int columnId, std::uint16_t source, std::uint16_t target)
{
    if (!IsServerId(source) || !IsServerId(target))
        return false;
    const AD<short>* holder = KezAD::ADCast<short>(row.FindValue(columnId));
    if (holder == nullptr)
        return false;
    const short userId = holder->Get() != nullptr ? *holder->Get() : short{0};
    if (userId < 1)
        return false;
    const auto sourceId = static_cast<std::uint16_t>(userId);
    std::uint16_t targetId = 0;
    if (const auto known = m_map.find(sourceId); known != m_map.end()) {
        targetId = known->second;
    } else {
        targetId = TranslateUser(sourceId, source, target);
        m_map[sourceId] = targetId;
    }
    if (targetId == 0)
        return false;
    if (targetId != sourceId)
        row.SetColumn<short>(columnId, static_cast<short>(targetId));
    return true;
}

int CUserSettingsUserMapping::Ask(const std::wstring& text, UINT buttons, const std::map<int, std::wstring>& texts,
                                  bool& remember)
{
    XMSGBOXPARAMS params;
    params.checkBoxText = kAlwaysText;
    params.buttonTexts = texts;
    const int answer = XMessageBox(m_owner, text.c_str(), nullptr, buttons | MB_ICONEXCLAMATION, &params);
    remember = (answer & XMB_CHECKBOX_CHECKED) != 0;
    return answer & ~XMB_CHECKBOX_CHECKED;
}

void CUserSettingsUserMapping::ShowError(const wchar_t* text)
{
    MessageBoxW(m_owner, text, kez::win::GetApplicationCaption().c_str(), MB_OK | MB_ICONERROR);
}

std::uint16_t CUserSettingsUserMapping::TranslateUser(std::uint16_t sourceUserId, std::uint16_t source,
                                                      std::uint16_t target)
{
    if (!m_servers->HasConnection(source) || !m_servers->HasConnection(target))
        return 0;
    const std::optional<SUserSettingsUser> user = m_servers->GetUser(source, sourceUserId);
    if (!user || !user->hasName)
        return MissingName(sourceUserId, source);

    const std::wstring& name = user->name;
    std::uint16_t targetId = name.empty() ? sourceUserId : m_servers->GetUserIdByName(target, name);
    if (targetId != 0 && targetId != sourceUserId) {
        int answer = m_differentIdAnswer;
        if (answer == 0) {
            bool remember = false;
            answer = Ask(L"The user '" + name + L"' exists on '" + m_servers->GetDisplayName(target) +
                             L"' with a different user id (id=" + Number(targetId) + L")!\nContinue anyway?",
                         MB_YESNO, {{kContinue, L"Continue"}, {kSkipDifferentId, L"Skip"}}, remember);
            if (remember)
                m_differentIdAnswer = answer;
        }
        return answer == kContinue ? targetId : 0;
    }
    if (targetId != 0) {
        if (m_servers->GetUser(target, targetId))
            return targetId;
        if (!name.empty()) {
            targetId = m_servers->GetUserIdByName(target, name);
            if (targetId != 0 && m_servers->GetUser(target, targetId))
                return targetId;
        }
    }
    return MissingUser(name, sourceUserId, source, target);
}

std::uint16_t CUserSettingsUserMapping::MissingName(std::uint16_t sourceUserId, std::uint16_t source)
{
    if (m_missingNameAnswer == kMissingNameSkip)
        return 0;
    if (m_missingNameAnswer == kMissingNameCopy)
        return sourceUserId;
    bool remember = false;
    const int answer = Ask(L"Failed to get name for user with id <" + Number(sourceUserId) + L"> on server '" +
                               m_servers->GetDisplayName(source) + L"'!\nDo you want to copy the user-settings anyway?",
                           MB_YESNO, {{kCopySettings, L"Copy settings"}, {kSkipMissingName, L"Skip"}}, remember);
    const bool copy = answer == kCopySettings;
    if (remember) {
        m_missingNameAnswer = copy ? kMissingNameCopy : kMissingNameSkip;
        m_missingUserAnswer = copy ? kContinueWithoutUser : kSkipMissingUser;
    }
    return copy ? sourceUserId : 0;
}

std::uint16_t CUserSettingsUserMapping::MissingUser(const std::wstring& name, std::uint16_t sourceUserId,
                                                    std::uint16_t source, std::uint16_t target)
{
    int answer = m_missingUserAnswer;
    if (answer == 0) {
        const std::wstring server = m_servers->GetDisplayName(target);
        bool remember = false;
        answer = Ask(L"The user '" + name + L"' (id=" + Number(sourceUserId) + L") does not exist on server '" +
                         server + L"'.\nDo you want to create the user '" + name + L"' on server '" + server + L"'?",
                     MB_YESNOCANCEL,
                     {{kCreateUser, L"Create user"},
                      {kContinueWithoutUser, L"Continue without user"},
                      {kSkipMissingUser, L"Skip"}},
                     remember);
        if (remember)
            m_missingUserAnswer = answer;
    }
    if (answer == kContinueWithoutUser)
        return sourceUserId;
    if (answer == kCreateUser)
        return CreateUser(sourceUserId, source, target);
    return 0;
}

std::uint16_t CUserSettingsUserMapping::CreateUser(std::uint16_t sourceUserId, std::uint16_t source,
                                                   std::uint16_t target)
{
    const std::optional<SUserSettingsUser> user = m_servers->GetUser(source, sourceUserId);
    if (!user) {
        ShowError(kNoSourceUser);
        return 0;
    }
    const std::optional<SUserSettingsGroup> group = m_servers->GetGroup(source, user->groupId);
    if (!group) {
        ShowError(kNoSourceGroup);
        return 0;
    }
    std::uint16_t targetGroup = m_servers->GetGroupIdByName(target, group->name);
    if (targetGroup == 0) {
        targetGroup = static_cast<std::uint16_t>(m_servers->AddGroup(target, *group));
        if (targetGroup == 0) {
            ShowError(kGroupNotCreated);
            return 0;
        }
    }
    const int created = m_servers->AddUserWithSourcePassword(source, target, *user, targetGroup);
    if (created <= 0 || created > 0xFFFF) {
        ShowError(kUserNotCreated);
        return 0;
    }
    return static_cast<std::uint16_t>(created);
}

// ---- The console's servers ----

namespace {

CKezDbServer* ConnectionOf(std::uint16_t server)
{
    if (server == 0 || server >= 255)
        return nullptr;
    const std::map<std::uint16_t, CKezDbServer*> servers = CKezDbServers::GetConnectedServers();
    const auto found = servers.find(server);
    return found == servers.end() ? nullptr : found->second;
}

CVQZServerData* DataOf(std::uint16_t server)
{
    CVQZServersData* registry = KezServerData::GetServersData();
    return registry ? registry->GetServerData(server) : nullptr;
}

} // namespace

bool CUserSettingsConsoleServers::HasConnection(std::uint16_t server)
{
    return ConnectionOf(server) != nullptr;
}

std::wstring CUserSettingsConsoleServers::GetDisplayName(std::uint16_t server)
{
    const CKezDbServer* connection = ConnectionOf(server);
    return connection ? CKezDbServerBase::GetDisplayName(connection) : std::wstring();
}

std::optional<SUserSettingsUser> CUserSettingsConsoleServers::GetUser(std::uint16_t server, std::uint16_t userId)
{
    CVQZServerData* data = DataOf(server);
    const CVRowDbUserData* row = data ? data->m_Users.FindUser(userId) : nullptr;
    if (row == nullptr)
        return std::nullopt;
    SUserSettingsUser user;
    user.id = userId;
    user.hasName = row->GetpName() != nullptr;
    user.name = row->GetName();
    user.fullName = row->GetFullName();
    user.groupId = row->GetGroupId();
    user.active = row->IsActive();
    user.rights = row->GetRights();
    return user;
}

std::uint16_t CUserSettingsConsoleServers::GetUserIdByName(std::uint16_t server, const std::wstring& name)
{
    CVQZServerData* data = DataOf(server);
    return data ? data->m_Users.GetUserIdByName(name) : 0;
}

std::optional<SUserSettingsGroup> CUserSettingsConsoleServers::GetGroup(std::uint16_t server, std::uint16_t groupId)
{
    CVQZServerData* data = DataOf(server);
    const CVRowDbGroupData* row = data ? data->m_Groups.FindGroup(groupId) : nullptr;
    if (row == nullptr)
        return std::nullopt;
    return SUserSettingsGroup{groupId, row->GetName(), row->GetRights(), row->IsActive()};
}

std::uint16_t CUserSettingsConsoleServers::GetGroupIdByName(std::uint16_t server, const std::wstring& name)
{
    CVQZServerData* data = DataOf(server);
    return data ? data->m_Groups.GetGroupIdByName(name) : 0;
}

unsigned CUserSettingsConsoleServers::AddGroup(std::uint16_t server, const SUserSettingsGroup& group)
{
    const CKezDbServer* connection = ConnectionOf(server);
    if (connection == nullptr)
        return 0;
    return CVDBGroupTable(connection)
        .Add(group.id, kez::utils::WideToUtf8(group.name).c_str(), group.rights, group.active);
}

int CUserSettingsConsoleServers::AddUserWithSourcePassword(std::uint16_t source, std::uint16_t target,
                                                           const SUserSettingsUser& user, std::uint16_t targetGroup)
{
    const CKezDbServer* from = ConnectionOf(source);
    const CKezDbServer* into = ConnectionOf(target);
    if (from == nullptr || into == nullptr)
        return 0;
    // The user keeps the password it has on the source. It is read only for this call and
    // wiped when released; it is never shown, logged or stored by the console.
    char* password = nullptr;
    if (!CVDBAdmin(from).GetSpecialInfo(CVDBConstants::eSpecialInfoUserPassword,
                                        CVDBConstants::SpecialInfoParameter(user.id), &password) ||
        password == nullptr)
        return 0;
    const int created =
        CVDBUserTable(into).Add(kez::utils::WideToUtf8(user.name).c_str(), password, user.rights, targetGroup,
                                kez::utils::WideToUtf8(user.fullName).c_str(), user.active, user.id);
    CVDBAdmin::FreeSpecialInfo(password);
    return created;
}

} // namespace kez::serverdiff
