/*
 * Checks that a folder renamed in one console process appears in the list of another without a
 * refresh. SetUp creates the server and three folders through an administrator connection.
 * StartConsole then launches each process, hands it the password and waits for its ready line.
 * From there the test sends one text command at a time and compares the one-line answer.
 */
#include "base/platform/engine/core/ServerConnector.h"
#include "support/PeerProcess.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kez::test::PeerProcess;
using namespace std::chrono_literals;

// Longer than the 15000 milliseconds that the wait and gone commands carry, so a console can
// report its own timeout before the reader gives up.
constexpr std::chrono::milliseconds kAnswerLimit = 20s;

// Two consoles, each a process of its own with its own application object and settings, on
// one X display and one embedded server; the test only talks to them.
class TwoConsolesTest : public kez::test::XvfbTest
{
protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        // The base SetUp may skip the test as well as fail it; either way the server must not be
        // created.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Studio", failure)) << failure;
        CKezDbI admin;
        ASSERT_TRUE(admin.OpenServerAny("Studio", "LOCALHOST", kez::test::kPort));
        ASSERT_TRUE(admin.Login("Administrator", kez::test::kAdminPassword));
        const CUUID data = admin.GetUuidFolder("/data");
        ASSERT_FALSE(data.IsNull());
        ASSERT_FALSE(admin.AddFolder(data, "shots").IsNull());
        const CUUID shots = admin.GetUuidFolder("/data/shots");
        ASSERT_FALSE(shots.IsNull());
        // These three folders are the ones the consoles list, and the 3 in the "ready 3" answer
        // checked by StartConsole.
        for (const char* name : {"intro", "chase", "finale"})
            ASSERT_FALSE(admin.AddFolder(shots, name).IsNull());
    }

    // A console on the folder, ready to take commands; its own home and settings folders.
    void StartConsole(PeerProcess& console, const std::string& label)
    {
        // Each label gets its own directory tree, so the two consoles share neither settings nor
        // caches and can only learn of a rename through the server.
        const std::filesystem::path home = kez::test::TestEnvironment::MakeTempDir(label);
        std::vector<std::string> environment;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const std::filesystem::path folder = home / name;
            std::filesystem::create_directories(folder);
            // Replaces the mode with owner-only access, which the XDG rules demand of the runtime
            // directory.
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
            environment.push_back(std::string(name) + "=" + folder.string());
        }
        ASSERT_TRUE(m_display.StartClient(
            console, {KEZ_EXPLORE_CONSOLE, "--server", "Studio", "--folder", "/data/shots"}, environment));
        // The password goes in over standard input as the first line; only after it does the
        // console answer that it is ready.
        ASSERT_TRUE(console.WriteLine(kez::test::kAdminPassword));
        std::string line;
        ASSERT_TRUE(console.ReadLine(line, kAnswerLimit)) << label << " gave no answer";
        ASSERT_EQ(line, "ready 3") << label;
    }

    static std::string Ask(PeerProcess& console, const std::string& command)
    {
        return console.Ask(command, kAnswerLimit);
    }

    // Constructed with the fixture object, so it exists before SetUp creates the server and lasts
    // until after TearDown.
    kez::test::TestServerRoot m_root{"naming"};
};

TEST_F(TwoConsolesTest, ARenameInOneConsoleReachesTheOthersListWithoutARefresh)
{
    PeerProcess left;
    PeerProcess right;
    StartConsole(left, "left");
    StartConsole(right, "right");
    // A failed ASSERT in StartConsole ends only that call, so the test stops here if either
    // console did not start.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Ask(right, "names"), "names chase|finale|intro");

    ASSERT_EQ(Ask(left, "rename chase pursuit"), "ok");
    // The right console is told to wait for the new name, since the change arrives some time after
    // the left one has answered. Waiting for the old name to go as well makes the full list on the
    // later line settled.
    EXPECT_EQ(Ask(right, "wait pursuit 15000"), "ok");
    EXPECT_EQ(Ask(right, "gone chase 15000"), "ok");
    EXPECT_EQ(Ask(left, "wait pursuit 15000"), "ok");
    EXPECT_EQ(Ask(right, "names"), "names finale|intro|pursuit");

    // And back the other way.
    ASSERT_EQ(Ask(right, "rename intro opening"), "ok");
    EXPECT_EQ(Ask(left, "wait opening 15000"), "ok");
    EXPECT_EQ(Ask(left, "names"), "names finale|opening|pursuit");

    EXPECT_EQ(Ask(left, "quit"), "ok");
    EXPECT_EQ(Ask(right, "quit"), "ok");
    // The answer to quit only shows that the command was taken; the exit code shows that the
    // process also ended normally.
    EXPECT_EQ(left.Wait(), 0);
    EXPECT_EQ(right.Wait(), 0);
}

} // namespace
