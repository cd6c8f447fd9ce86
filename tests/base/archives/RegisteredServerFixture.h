#pragma once

// The console server "Studio" of ServerFixture logged in, registered with the servers (m_id)
// and given pools of sessions, on a name resolver that knows this computer. Derived fixtures
// call SetUpRegisteredServer from their SetUp (under ASSERT_NO_FATAL_FAILURE) and
// TearDownRegisteredServer last in their TearDown.

#include "base/platform/win/NameResolutionTable.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServersTestSupport.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RegisteredServerFixture : public kez::test::servers::ServerFixture
{
protected:
    void SetUpRegisteredServer(std::uint32_t executeMaximum, std::uint32_t workMaximum)
    {
        const std::string computer = kez::utils::ToUtf8(GetLocalComputerName());
        m_previousResolver = kez::win::NameResolution::Install(
            std::make_shared<kez::win::NameResolutionTable>(std::vector<kez::win::NameResolutionTable::SHost>{
                {"localhost", {"127.0.0.1"}, {}}, {computer, {"10.1.2.99"}, {}}}));
        ClearTable();
        m_server = LoggedInConnection();
        m_id = CKezDbServers::GetInstance()->RegisterServer(m_server.get());
        ASSERT_NE(m_id, 0);
        m_pools = std::make_unique<kez::test::servers::FakePools>(executeMaximum, workMaximum);
    }
    void TearDownRegisteredServer()
    {
        m_pools.reset();
        CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(m_server.get()));
        m_server.reset();
        CKezDbServers::Instance(CKezDbServers::eDelete);
        ClearTable();
        kez::win::NameResolution::Install(m_previousResolver);
        ServerFixture::TearDown();
    }

    static void ClearTable()
    {
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().Clear();
    }

    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
    std::unique_ptr<CKezDbServer> m_server;
    std::uint16_t m_id = 0;
    std::unique_ptr<kez::test::servers::FakePools> m_pools;
};
