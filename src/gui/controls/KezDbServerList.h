#pragma once

// A window's own list of the servers it is attached to, by server id. The window attaches
// all logged-in servers when it is created, each server that logs in later (posted as
// m_msgAttachServer), is made to detach each server that logs out, and detaches all when it
// is destroyed. Derived windows react through the hooks, switched on by the constructor's
// flags, and filter through CanAttachServer.

#include "base/platform/win/WinTypes.h"
#include "base/utilities/LightLock.h"

#include <cstdint>
#include <set>

class CKezDbServer;

class CKezDbServerList
{
public:
    // wParam: the server id; lParam: non-zero to select the server.
    static const UINT m_msgAttachServer;

    CKezDbServerList(bool the_bDoCallPostAttachServer, bool the_bDoCallPreDetachServer);
    virtual ~CKezDbServerList();
    CKezDbServerList(const CKezDbServerList&) = delete;
    CKezDbServerList& operator=(const CKezDbServerList&) = delete;

    // False for 0, 255, an id the registry does not resolve, a refused or an attached one.
    bool AttachServer(std::uint16_t serverId, bool select);
    // Attaches every accepted id; the hook runs for each in ascending order, also for one
    // already attached. Always true.
    bool AttachServers(const std::set<std::uint16_t>& serverIds, std::uint16_t selectId, bool selectFirst);
    // The server must still be in the registry; false when it is not, when the hook refuses
    // or when the id was not attached.
    bool DetachServer(std::uint16_t serverId, bool selectOther);
    // False when an id was removed meanwhile.
    bool DetachAllServers();
    bool IsServerAttached(std::uint16_t serverId) const;
    std::set<std::uint16_t> GetAttachedServers() const;

    // The handler of m_msgAttachServer: 0 when the server was attached, else 1.
    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);

    // False without posting for a null window or id 0; otherwise true, also when the post
    // failed.
    static bool PostMsgAttachServer(HWND window, std::uint16_t serverId, bool select);

    // The id of a logged-in server by its registry slot; 0 when it is not registered.
    static std::uint16_t FindServerId(const CKezDbServer* server);

protected:
    virtual bool PostAttachServer(CKezDbServer* server, bool select);
    virtual bool PreDetachServer(CKezDbServer* server, bool selectOther, bool detachingAll);
    virtual bool CanAttachServer(std::uint16_t& serverId);

    // The logged-in server of the id; null for 0, 255 and an unresolved id.
    static CKezDbServer* FindServer(std::uint16_t serverId);

    const bool the_bDoCallPostAttachServer;
    const bool the_bDoCallPreDetachServer;

private:
    std::set<std::uint16_t> m_setAttached;
    mutable CVLightLock m_lock;
};
