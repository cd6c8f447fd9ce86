#pragma once

// What the session windows ask of the main frame: whether a server may be logged off from or
// shut down now, logging off, disconnecting a server that went down, and logging in again to a
// server from remembered connection data. The default goes to the program's main frame; with
// no main frame nothing may be shut down and nothing is logged off.

#include <cstdint>
#include <string>

class CKezDbServer;

namespace kez::sessions {

// The connection data of a server, remembered before a log-off so that the server can be
// logged in to again. The password stays in memory only, as the connection kept it.
struct SPartnerLogin
{
    std::wstring server; // "name@naming service"
    std::uint16_t port = 0;
    std::uint16_t userId = 0;
    std::wstring password;
    bool sysAdminOnReplication = false;
    bool lockedOnServer = false;

    static SPartnerLogin Of(const CKezDbServer& connection);
    bool IsEmpty() const { return server.empty(); }
};

class ISessionsFrame
{
public:
    virtual ~ISessionsFrame() = default;

    // Whether the server may be shut down (shutdown) or logged off from now; with showMessages
    // a refusal is explained in a box.
    virtual bool CanLogOffOrShutdown(std::uint16_t serverId, const std::wstring& serverName, bool shutdown,
                                     bool showMessages) = 0;
    // Logs off from the server without asking; false when it did not.
    virtual bool LogOffServer(std::uint16_t serverId) = 0;
    // Takes a server that is gone out of every window and the server registry and deletes its
    // connection.
    virtual void DisconnectServer(CKezDbServer* server) = 0;
    // Logs in to the remembered server again; false when that failed.
    virtual bool LoginToServerFromData(const SPartnerLogin& login) = 0;
};

class CMainFrameSessionsFrame : public ISessionsFrame
{
public:
    bool CanLogOffOrShutdown(std::uint16_t serverId, const std::wstring& serverName, bool shutdown,
                             bool showMessages) override;
    bool LogOffServer(std::uint16_t serverId) override;
    void DisconnectServer(CKezDbServer* server) override;
    bool LoginToServerFromData(const SPartnerLogin& login) override;
};

// Installs the frame services (not owned; null restores the default); answers the one replaced.
ISessionsFrame* SetSessionsFrame(ISessionsFrame* frame);
ISessionsFrame& GetSessionsFrame();

} // namespace kez::sessions
