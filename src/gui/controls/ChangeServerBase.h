#pragma once

// The current server of a server picker: 0 none, 255 all servers, else an attached server.
// A picker that changes it on a user's selection calls OnBeforeChangingServer, stores the new
// server, then calls OnAfterChangingServer.

#include <cstdint>

class CChangeServerBase
{
public:
    CChangeServerBase(bool the_bDoCallOnAfterChangingServer, bool the_bDoCallOnBeforeChangingServer);
    virtual ~CChangeServerBase();

    std::uint16_t GetCurrentServer() const { return m_usCurrentServer; }

protected:
    virtual void OnAfterChangingServer();
    virtual void OnBeforeChangingServer();

    // With the notifications around the store.
    void ChangeCurrentServer(std::uint16_t serverId);
    // Without notifications (the current server's entry was removed).
    void SetCurrentServer(std::uint16_t serverId) { m_usCurrentServer = serverId; }

    const bool the_bDoCallOnAfterChangingServer;
    const bool the_bDoCallOnBeforeChangingServer;

private:
    std::uint16_t m_usCurrentServer = 0;
};
