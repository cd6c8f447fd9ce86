#include "ServersTestSupport.h"

#include "base/servers/SessionPools.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SessionPools, SeveralSessionsPerServer)
{
    EXPECT_FALSE(KezServers::KeepsSeveralSessionsPerServer()) << "no pools";
    struct Case
    {
        std::uint32_t execute;
        std::uint32_t work;
        bool several;
    };
    const std::vector<Case> cases = {{1, 1, false}, {2, 1, true}, {1, 4, true}, {0, 1, true}, {1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.execute << " " << c.work);
        const kez::test::servers::FakePools pools(c.execute, c.work);
        EXPECT_EQ(KezServers::KeepsSeveralSessionsPerServer(), c.several);
    }
    EXPECT_FALSE(KezServers::KeepsSeveralSessionsPerServer());
}

} // namespace
