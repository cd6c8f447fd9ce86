#pragma once

// The process-wide registry of the servers the console is logged in to. Each server gets a
// small id (1 to 254) the first time it registers and keeps it for the rest of the run, also
// across logging out and in again under another spelling of its host; windows, caches and
// messages carry these ids instead of pointers (255: no server).
//
// It also passes each registered server's server-changed records to the main window as
// g_msgServerChanged, and answers the connections' and the data layer's look-ups.

#include "base/abstractdata/ServerConnections.h"
#include "base/platform/win/WinTypes.h"
#include "base/servers/ConnectionLostDistributor.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerServerChangedDistributor.h"
#include "base/servers/KezDbServersNoTS.h"
#include "base/servers/RegisteredServerLookup.h"
#include "base/utilities/Singleton.h"

#include <cstdint>
#include <map>
#include <string>

class CKezDbServerBase;
class CVLightLock;

class CKezDbServers : public kez::utils::TSingleton<CKezDbServers, 5, CKezDbServers>,
                      public CKezDbServerServerChangedReceiver,
                      public CConnectionLostReceiver,
                      public IRegisteredServerLookup,
                      public KezAD::IServerConnections
{
public:
    // wParam: a heap copy of the SServerChangedPara that the receiving window owns; lParam 0.
    static const UINT g_msgServerChanged;
    // wParam: the registered server whose own session was lost (not owned; it may be gone by
    // the time the message arrives); lParam 0.
    static const UINT g_msgConnectionLost;

    // Requirements of CheckServerRequirements and GetServerIndexes.
    static constexpr std::uint32_t kRequireAdministratorsGroup = 1;
    static constexpr std::uint32_t kRequireAdministrator = 2;
    static constexpr std::uint32_t kRequireNoReplication = 4;

    // Installs itself as the connections' and the data layer's look-up.
    CKezDbServers();
    ~CKezDbServers() override;

    // The table and its lock live for the whole process, longer than the instance.
    static CKezDbServersNoTS& GetTable();
    static CVLightLock& GetLock();
    // Every connection in the table by its id, read under the lock.
    static std::map<std::uint16_t, CKezDbServer*> GetConnectedServers();

    // The window that receives g_msgServerChanged; none (null) by default, and nothing is
    // posted then. The application sets it when its main window exists.
    static void SetMainWindow(HWND window);
    static HWND GetMainWindow();

    // Null for 0, 255, an id not handed out and a logged-out server. Also the data layer's
    // look-up of a server index, which is the server id.
    CKezDbServer* GetServer(unsigned short id) const override;
    // The table's own text; null for an id never handed out.
    const std::wstring* GetServerName(std::uint16_t id) const;
    // The registered server or null; id gets the id found (0 when unknown), also for a
    // logged-out server.
    CKezDbServer* GetServerByName(const std::wstring& fullName, std::uint16_t* id = nullptr) const;
    // See FindServerIdByName; with server given a logged-out server gives 0.
    std::uint16_t GetServerIdByName(const std::wstring& fullName, CKezDbServer** server = nullptr,
                                    bool* invalid = nullptr, std::wstring* name = nullptr,
                                    std::wstring* host = nullptr) const;
    std::uint16_t GetNumberOfServers(bool skipReplication, bool administratorsOnly, bool skipLocal) const;
    // In key order.
    CKezDbServer* GetFirstServer() const;

    // The server's id, its old one when it was registered before; 0 when it cannot be (254
    // ids handed out, or its display name is no full name). Resolves host names while the
    // registry's lock is held.
    std::uint16_t RegisterServer(CKezDbServer* server);
    // Empties the slot of the name's id, which stays the server's; false for an unknown name.
    bool UnregisterServer(const std::wstring& fullName);

    // Holding the lock. 0 for an invalid or unknown name. Without server the id of a
    // logged-out server too; with server, only a logged-in one (server is null otherwise).
    // matchedHost gets the registered host through which the name was found.
    static std::uint16_t FindServerIdByName(const CKezDbServersNoTS& table, const std::wstring& fullName,
                                            std::wstring* key = nullptr, CKezDbServer** server = nullptr,
                                            bool* invalid = nullptr, std::wstring* name = nullptr,
                                            std::wstring* host = nullptr, std::wstring* matchedHost = nullptr);
    static bool CheckServerRequirements(const CKezDbServerBase* connection, std::uint32_t requirements);
    // "127.0.0.1", or "LOCALHOST" in any letter case.
    static bool IsLocalHost(const std::wstring& host);

    // On the library's thread: a copy goes to the main window.
    void OnNotification(const SServerChangedPara& para) override;
    // On the library's thread: the loss of a registered server's own session goes to the main
    // window; that of one of its pool sessions alone does not.
    void OnNotification(const SConnectionLostPara& para) override;

    // IRegisteredServerLookup
    CKezDbServer* GetRegisteredServerByName(const std::wstring& fullName) const override;

    // The full name and, in parentheses, the logged-in user's name; empty without a server.
    std::wstring GetNameAndUser(unsigned short serverIndex) const override;

private:
    std::uint16_t RegisterLocked(CKezDbServer* server);

    IRegisteredServerLookup* m_pPreviousLookup = nullptr;
    const KezAD::IServerConnections* m_pPreviousConnections = nullptr;
};
