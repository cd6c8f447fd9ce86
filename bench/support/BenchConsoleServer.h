#pragma once

// A server of the benchmark's naming service logged in as the Administrator and handed to
// the console as a login hands it: added to the application's servers and attached to the
// server data. Close, or the destructor, takes it away again as a logout does.

#include "base/platform/kezdbi/KezDbI.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace kez::bench {

class CBenchConsoleServer
{
public:
    static constexpr std::uint32_t kLoginMask = 0x43F;

    CBenchConsoleServer() = default;
    CBenchConsoleServer(const CBenchConsoleServer&) = delete;
    CBenchConsoleServer& operator=(const CBenchConsoleServer&) = delete;
    ~CBenchConsoleServer() { Close(); }

    // loadNameCaches: the server data's name caches are read at once, as the console's first
    // windows would.
    bool Open(CKezDbManagerShellApp& app, const std::string& serverName, std::uint16_t port,
              const std::string& password, bool loadNameCaches = false)
    {
        m_connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        const std::wstring name = kez::utils::FromUtf8(serverName);
        if (!m_connection->OpenServerAny(name, L"LOCALHOST", port) ||
            !m_connection->DoLogin(L"Administrator", kez::utils::FromUtf8(password))) {
            std::fprintf(stderr, "no login on %ls\n", name.c_str());
            m_connection.reset();
            return false;
        }
        if (!app.AddToAvailableServers(m_connection.get(), false)) {
            std::fprintf(stderr, "the server could not be added\n");
            return false;
        }
        m_id = CKezDbServers::Instance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(m_connection.get()));
        if (m_id == 0 || !KezServerData::AttachServer(*m_connection, m_id)) {
            std::fprintf(stderr, "%ls could not be registered\n", name.c_str());
            return false;
        }
        m_attached = true;
        if (loadNameCaches && !KezServerData::LoadNameCaches(m_id)) {
            std::fprintf(stderr, "the name caches of %ls did not load\n", name.c_str());
            return false;
        }
        return true;
    }

    void Close()
    {
        if (!m_connection)
            return;
        if (m_id != 0) {
            for (CVExecuteSessions* pool : {KezServers::GetExecuteSessions(), KezServers::GetWorkSessions()})
                if (pool)
                    pool->RemoveSessionsOfServer(m_id, false);
            if (m_attached)
                KezServerData::DetachServer(*m_connection, m_id);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(m_connection.get()));
        }
        m_connection.reset();
        m_id = 0;
        m_attached = false;
    }

    CKezDbServer& Connection() { return *m_connection; }
    std::uint16_t Id() const { return m_id; }

private:
    std::unique_ptr<CKezDbServer> m_connection;
    std::uint16_t m_id = 0;
    bool m_attached = false;
};

} // namespace kez::bench
