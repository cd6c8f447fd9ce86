#include "gui/shell/startup/KezDbManagerShellApp.h"

#include "base/abstractdata/ServerConnections.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/ServerReceivers.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LightLock.h"
#include "gui/shell/frame/MainFrameForApp.h"

using KezServerData::EReceiverSet;

namespace {

constexpr wchar_t kLoginGeneralSection[] = L"settings\\general\\login\\general";
constexpr wchar_t kLoginNamingSection[] = L"settings\\general\\login\\ns\\";

// A name that becomes part of a key path must not reach another key.
bool IsKeyPart(const std::wstring& name)
{
    return !name.empty() && name.find(L'\\') == std::wstring::npos;
}

} // namespace

bool CKezDbManagerShellApp::AddToAvailableServers(CKezDbServer* server, bool unattended, int* result,
                                                  CKezDbServer** alreadyLoggedIn)
{
    return AddServer(server, unattended, result, alreadyLoggedIn, result == nullptr);
}

bool CKezDbManagerShellApp::AddToAvailableServersAndTell(CKezDbServer* server, bool unattended, int* result,
                                                         CKezDbServer** alreadyLoggedIn)
{
    return AddServer(server, unattended, result, alreadyLoggedIn, true);
}

bool CKezDbManagerShellApp::AddServer(CKezDbServer* server, bool unattended, int* result,
                                      CKezDbServer** alreadyLoggedIn, bool tell)
{
    if (result)
        *result = kRefusedGeneral;
    if (alreadyLoggedIn)
        *alreadyLoggedIn = nullptr;
    if (!server)
        return false;
    CKezDbServers* servers = CKezDbServers::Instance();
    const std::wstring displayName = CKezDbServerBase::GetDisplayName(server);

    std::uint16_t foundId = 0;
    if (CKezDbServer* found = servers->GetServerByName(displayName, &foundId)) {
        if (alreadyLoggedIn)
            *alreadyLoggedIn = found;
        if (result)
            *result = kAlreadyLoggedIn;
        if (tell) {
            const std::wstring text = L"Sorry,\nyou are already logged in to this server via\n'" +
                                      KezAD::GetServerNameAndUser(foundId) + L"'!";
            ::AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        }
        return false;
    }

    std::uint16_t id = servers->RegisterServer(server);
    if (id == 0) {
        if (result)
            *result = kNoFreeServerSlot;
        if (tell) {
            const std::wstring text = L"Sorry,\nthe maximum number of servers '" + ::GetApplicationName(false) +
                                      L"' can maintain (" + std::to_wstring(kMaxServers) +
                                      L") is reached!\nIt is not possible to connect to a new server anymore,\nbut is "
                                      L"possible to connect to a server that once already has been connected to!";
            ::AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        }
        return false;
    }
    if (result)
        *result = kServerAdded;
    m_pCurrentServer = server;

    const std::wstring& namingService = server->GetHost();
    WriteStringToRegistry(kLoginGeneralSection, L"LRU-NameServer", namingService, L"");
    if (IsKeyPart(namingService)) {
        const std::wstring section = kLoginNamingSection + namingService;
        WriteStringToRegistry(section, L"LRU-Server", server->GetServerName(), L"");
        WriteStringToRegistry(section, L"LRU-User_", server->GetUserName(), server->GetServerName());
    }

    if (server->GetServerType() != CVDBConstants::eServerTypeReplication && server->GetUuidFolder("/data/").IsNull()) {
        if (!server->GetRoot().IsNull())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The server has a root but no \"/data/\" folder.", false);
        server->AddProject(CUUID(), "data");
    }

    if (kez::shell::IMainFrameForApp* frame = GetMainFrame())
        frame->AttachServer(&id, server, unattended);
    return true;
}

const std::set<std::uint16_t>* CKezDbManagerShellApp::GetSetOfGlobalServers()
{
    if (!GetMainFrame())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"There is no main window.", false);
    CVLightLockGuard guard(CKezDbServers::GetLock());
    m_setGlobalServers.clear();
    CKezDbServers::GetTable().GetServerIndexes(m_setGlobalServers, 0);
    return &m_setGlobalServers;
}

std::uint16_t CKezDbManagerShellApp::GetCurrentServerHandle() const
{
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (!m_pCurrentServer || !servers)
        return 0;
    return servers->GetServerIdByName(CKezDbServerBase::GetDisplayName(m_pCurrentServer));
}

bool CKezDbManagerShellApp::AddUpdateInDBEngineReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver, bool active,
                                                        std::size_t* activeCount, bool onlyIfNotRegistered)
{
    return KezServerData::AddReceiver(EReceiverSet::UpdateInDBEngine, &serverId, receiver, active, activeCount,
                                      onlyIfNotRegistered);
}

bool CKezDbManagerShellApp::RemoveUpdateInDBEngineReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver,
                                                           std::size_t* activeCount)
{
    return KezServerData::RemoveReceiver(EReceiverSet::UpdateInDBEngine, &serverId, receiver, activeCount);
}

bool CKezDbManagerShellApp::AddUserChangedReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver, bool active,
                                                   std::size_t* activeCount, bool onlyIfNotRegistered)
{
    return KezServerData::AddReceiver(EReceiverSet::UserChanged, &serverId, receiver, active, activeCount,
                                      onlyIfNotRegistered);
}

bool CKezDbManagerShellApp::RemoveUserChangedReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver,
                                                      std::size_t* activeCount)
{
    return KezServerData::RemoveReceiver(EReceiverSet::UserChanged, &serverId, receiver, activeCount);
}

bool CKezDbManagerShellApp::AddGroupChangedReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver, bool active,
                                                    std::size_t* activeCount, bool onlyIfNotRegistered)
{
    return KezServerData::AddReceiver(EReceiverSet::GroupChanged, &serverId, receiver, active, activeCount,
                                      onlyIfNotRegistered);
}

bool CKezDbManagerShellApp::RemoveGroupChangedReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver,
                                                       std::size_t* activeCount)
{
    return KezServerData::RemoveReceiver(EReceiverSet::GroupChanged, &serverId, receiver, activeCount);
}

bool CKezDbManagerShellApp::AddMessageReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver, bool active,
                                               std::size_t* activeCount, bool onlyIfNotRegistered)
{
    return KezServerData::AddReceiver(EReceiverSet::Message, &serverId, receiver, active, activeCount,
                                      onlyIfNotRegistered);
}

bool CKezDbManagerShellApp::RemoveMessageReceiver(std::uint16_t serverId, IVUpdateReceiver* receiver,
                                                  std::size_t* activeCount)
{
    return KezServerData::RemoveReceiver(EReceiverSet::Message, &serverId, receiver, activeCount);
}
