// The setups window over a connection the server ended: deleting re-establishes it first.

#include "VRStudioSetupsFixture.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsIds.h"
#include "support/DropSession.h"

namespace kez::vrstudio::test {
namespace {

using VRStudioSetupsReconnectTest = VRStudioSetupsFixture;

// Two rounds, so a second drop after a successful reconnect is covered as well. The expected lists
// build on each other: the first round removes (1, 1), the second (2, 1).
TEST_F(VRStudioSetupsReconnectTest, DeletingReestablishesADroppedConnection)
{
    const struct
    {
        const char* name;
        CUUID row;
        std::vector<SetupText> stored;
    } cases[] = {
        {"the first", alpha, {"1,2,NULL", "2,1,it's"}},
        {"once more", quoted, {"1,2,NULL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        // The engine session in admin is not the one dropped: Stored() still reads through it
        // below.
        ASSERT_TRUE(kez::test::DropSession(*engine, admin, *connection, problem)) << problem;
        Select({c.row});
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        view->OnContextMenuCommands(kIdCmdDelete);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(connection->IsValid());
        EXPECT_EQ(Stored(), c.stored);
        // The next round selects by list position, so the list has to catch up first.
        ASSERT_TRUE(Until([&] { return List().GetRowCount() == c.stored.size(); }));
    }
}

} // namespace
} // namespace kez::vrstudio::test
