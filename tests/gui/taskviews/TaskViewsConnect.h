#pragma once

// A connection of the deploy-task window fixtures: as the main frame makes one.

#include "base/platform/kezdbi/KezDbI.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/TestServerRoot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kez::taskviews::test {

// The notifications a connection of the program asks for.
constexpr int kConnectionNotifications = 0x43F;

// Opens the test server name, logs in, adds the connection to the application's servers and
// attaches the server's data; id is the id the main frame was told. Null on any failure.
inline std::unique_ptr<CKezDbServer>
ConnectAndAttach(CKezDbManagerShellApp& app, const kez::test::FakeMainFrame::Record& frame, const std::wstring& name,
                 const std::wstring& user, const std::wstring& password, int notifications, std::uint16_t& id)
{
    auto connection =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(notifications), L"NULL", 15000, true);
    if (!connection->OpenServerAny(name, L"localhost", kez::test::kPort) || !connection->DoLogin(user, password))
        return nullptr;
    const std::size_t before = frame.attached.size();
    if (!app.AddToAvailableServers(connection.get(), false) || frame.attached.size() == before)
        return nullptr;
    id = frame.attached.back();
    if (!KezServerData::AttachServer(*connection, id))
        return nullptr;
    return connection;
}

} // namespace kez::taskviews::test
