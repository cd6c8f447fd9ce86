/*
 * Checks that a keyword added through one engine reaches a session of another engine on the same
 * server folder, promptly by a wake and otherwise by the poll. OpenBoth opens the writing and the
 * reading engine and subscribes the sink. AddKeyword then commits through the writer, and the test
 * waits until the sink has heard the returned id. The reader's poll period decides what a success
 * proves: with the long one the wake must have worked, with the short one the poll is enough. The
 * server has to exist before the engines open, and the sink has to stay alive while the reader can
 * call it.
 */
#include "base/platform/engine/core/NotificationWake.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/Notification.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kNotificationWakeServer = "Wake";
// Longer than any wait of these tests: a change heard earlier came through a wake.
constexpr std::chrono::milliseconds kLongPoll = 60s;
constexpr std::chrono::milliseconds kShortPoll = 50ms;
constexpr std::uint32_t kKeywordBit = 0x10;

// The keyword additions a session hears, in order.
class KeywordSink : public INotificationSink
{
public:
    // The flags are compared as a whole, so a change that carries another flag besides kAdded is
    // ignored too. The dispatcher's thread appends here while the test thread reads through Added,
    // hence the mutex.
    void OnChanged(std::int16_t id, int kind, std::uint32_t flags) override
    {
        if (kind != Notification::kKeywordChanged || flags != Notification::kAdded)
            return;
        std::lock_guard lock(m_mutex);
        m_added.push_back(id);
    }
    void OnConnectionLost() override {}

    // Returns a copy, so the caller can search or compare it while further ids arrive.
    std::vector<std::int16_t> Added()
    {
        std::lock_guard lock(m_mutex);
        return m_added;
    }
    bool Heard(std::int16_t id)
    {
        const auto added = Added();
        return std::find(added.begin(), added.end(), id) != added.end();
    }

private:
    std::mutex m_mutex;
    std::vector<std::int16_t> m_added;
};

// Two engines on one server stand for two processes: each has its own dispatcher and its own
// wake socket, and neither hears the other's commits except through the log.
class NotificationWakeTest : public ::testing::Test
{
protected:
    // Creates the server only. The tests open the engines themselves, since they differ in the
    // poll period and some change the folder first.
    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(m_server, failure)) << failure;
    }
    // Closes the engines before any member is destroyed. Resetting one that a test already closed,
    // or that was never opened, does nothing.
    void TearDown() override
    {
        m_reader.reset();
        m_writer.reset();
    }

    // Gives null, with a recorded failure, when the engine does not open. OpenBoth then stops at
    // its own check. The folder is worked out at the call, so a test that changes m_server must do
    // so before.
    std::unique_ptr<EmbeddedServerEngine> OpenEngine(std::chrono::milliseconds poll)
    {
        EngineSettings settings;
        settings.heartbeatPeriod = 50ms;
        settings.sessionExpiry = kez::test::kSessionExpiry;
        settings.passwordIterations = 1000;
        settings.notificationPoll = poll;
        DBERROR error;
        auto engine = EmbeddedServerEngine::Open(Folder(), settings, error);
        EXPECT_TRUE(engine) << kez::test::TestServerRoot::Describe(error);
        return engine;
    }

    // The writer logged in as the Administrator; the reader's session hears keyword changes.
    void OpenBoth(std::chrono::milliseconds readerPoll)
    {
        // The writer can keep the long poll in every test, because none of them waits for it to
        // hear a change.
        m_writer = OpenEngine(kLongPoll);
        m_reader = OpenEngine(readerPoll);
        ASSERT_TRUE(m_writer && m_reader);
        DBERROR error;
        SessionOpenRequest request;
        request.appName = "wake test";
        ASSERT_TRUE(m_writer->OpenSession(request, m_writerSession, error));
        UserRecord user;
        ASSERT_TRUE(m_writer->Login(m_writerSession, "Administrator", kez::test::kAdminPassword, user, error))
            << kez::test::TestServerRoot::Describe(error);
        // Set only now, after the same request has opened the writer's session, so the writer does
        // not ask for keyword changes.
        request.notificationMask = kKeywordBit;
        ASSERT_TRUE(m_reader->OpenSession(request, m_readerSession, error));
        // The engine gets a plain pointer, and ownership stays with the fixture.
        m_reader->Subscribe(m_readerSession, m_sink.get());
    }

    std::int16_t AddKeyword(const std::string& name)
    {
        // Tests take an id of 0 as a failed addition and stop there.
        std::int16_t id = 0;
        DBERROR error;
        EXPECT_TRUE(m_writer->AddKeyword(m_writerSession, name, id, error))
            << kez::test::TestServerRoot::Describe(error);
        return id;
    }

    std::filesystem::path Folder() const { return m_root.ServerFolder(m_server); }
    std::filesystem::path WakeFolder() const { return Folder() / NotificationWake::kFolder; }

    // A folder that cannot be opened gives an empty list: with an error code the iterator becomes
    // the end iterator instead of throwing.
    static std::vector<std::filesystem::path> Sockets(const std::filesystem::path& folder)
    {
        std::vector<std::filesystem::path> sockets;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.is_socket())
                sockets.push_back(entry.path());
        }
        return sockets;
    }

    // lstat looks at the path itself, so a link would show its own mode and not that of its
    // target. The mask drops the file type: 040700 becomes 0700.
    static unsigned Mode(const std::filesystem::path& path)
    {
        // The word struct is needed because stat is also a function. The empty braces zero the
        // fields, so a failed call gives mode 0.
        struct stat info
        {
        };
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    kez::test::TestServerRoot m_root{"wake"};
    std::string m_server = kNotificationWakeServer;
    std::unique_ptr<KeywordSink> m_sink = std::make_unique<KeywordSink>(); // outlives the engines
    std::unique_ptr<EmbeddedServerEngine> m_writer;
    std::unique_ptr<EmbeddedServerEngine> m_reader;
    SessionId m_writerSession = 0;
    SessionId m_readerSession = 0;
};

TEST_F(NotificationWakeTest, AChangeOfAnotherEngineArrivesLongBeforeThePoll)
{
    OpenBoth(kLongPoll);
    // Each engine's socket lies in a private folder of the server's folder.
    EXPECT_EQ(Mode(WakeFolder()), 0700u);
    EXPECT_EQ(Sockets(WakeFolder()).size(), 2u);

    // Several changes one after the other show that the reader can be woken again once it has
    // taken a wake.
    for (const char* name : {"News", "Sport", "Weather"}) {
        SCOPED_TRACE(name);
        const std::int16_t id = AddKeyword(name);
        ASSERT_NE(id, 0);
        EXPECT_TRUE(kez::test::WaitUntil([&] { return m_sink->Heard(id); }));
    }

    // An engine that closes takes its socket with it.
    m_reader.reset();
    EXPECT_EQ(Sockets(WakeFolder()).size(), 1u);
}

// A socket's path is limited in length; a server folder deep down is reached all the same.
TEST_F(NotificationWakeTest, AWakeReachesAServerInALongFolderPath)
{
    // The name alone exceeds the 108 bytes that sun_path has on Linux. Folder and WakeFolder
    // follow m_server, so everything below uses this server and not the one made in SetUp.
    m_server = std::string(120, 'w');
    std::string failure;
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(m_server, failure)) << failure;
    OpenBoth(kLongPoll);
    const auto sockets = Sockets(WakeFolder());
    ASSERT_EQ(sockets.size(), 2u);
    // Equal length is already too long, since the path's terminating zero needs a byte as well.
    EXPECT_GE(sockets.front().string().size(), sizeof(sockaddr_un{}.sun_path));

    const std::int16_t id = AddKeyword("News");
    ASSERT_NE(id, 0);
    EXPECT_TRUE(kez::test::WaitUntil([&] { return m_sink->Heard(id); }));
}

TEST_F(NotificationWakeTest, AStrayWakeDeliversNothingTwice)
{
    OpenBoth(kLongPoll);
    const std::int16_t first = AddKeyword("News");
    // The first change must be delivered before the stray datagrams go out, or they would announce
    // something that is really new.
    ASSERT_TRUE(kez::test::WaitUntil([&] { return m_sink->Heard(first); }));

    // Datagrams with nothing new in the log, whatever they hold.
    const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    // An empty datagram, one that reads like a command and a large one: the content must make no
    // difference.
    const std::string payloads[] = {"", "keyword add Sport", std::string(4096, 'x')};
    const auto sockets = Sockets(WakeFolder());
    ASSERT_FALSE(sockets.empty());
    // Both engines get each payload, the writer's as well as the reader's.
    for (const auto& socket : sockets) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Guards the strcpy below: the path and its terminating zero have to fit.
        ASSERT_LT(socket.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, socket.c_str());
        for (const std::string& payload : payloads) {
            // A datagram goes out whole or not at all, so the result is the payload's size, which
            // is 0 for the empty one.
            EXPECT_EQ(::sendto(sender, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                               sizeof address),
                      static_cast<ssize_t>(payload.size()))
                << std::strerror(errno);
        }
    }
    ::close(sender);

    // The next real change comes after the stray wakes were taken.
    const std::int16_t second = AddKeyword("Weather");
    ASSERT_TRUE(kez::test::WaitUntil([&] { return m_sink->Heard(second); }));
    // A repeated delivery would put one of the ids in the list twice.
    EXPECT_EQ(m_sink->Added(), (std::vector<std::int16_t>{first, second}));
}

// Without a wake the poll still delivers every change, once: a lost wake, or a wake folder that
// others could reach, which the engines refuse to use.
TEST_F(NotificationWakeTest, WithoutAWakeThePollDelivers)
{
    // A case with no before function leaves the folder to the engines. The last field is what the
    // folder must hold once before and removeSockets have had their effect.
    struct SCase
    {
        const char* name;
        std::function<void(const std::filesystem::path& server)> before; // before the engines open
        bool removeSockets;                                              // after they opened
        bool socketsInFolder;
    };
    // The last case is the counterpart: with a private folder the sockets are there, and wake and
    // poll together must still deliver the change only once.
    const SCase cases[] = {
        {"the wake is lost", nullptr, true, false},
        {"the folder is open to others",
         [](const std::filesystem::path& server) {
             std::filesystem::create_directory(server / NotificationWake::kFolder);
             // Set explicitly, because the mode that create_directory gives depends on the umask.
             std::filesystem::permissions(server / NotificationWake::kFolder, std::filesystem::perms(0755));
         },
         false, false},
        {"the folder is a link",
         [](const std::filesystem::path& server) {
             const auto elsewhere = server / "elsewhere";
             std::filesystem::create_directory(elsewhere);
             // The target is private in itself, so only the link can be the reason to refuse it.
             std::filesystem::permissions(elsewhere, std::filesystem::perms(0700));
             std::filesystem::create_directory_symlink(elsewhere, server / NotificationWake::kFolder);
         },
         false, false},
        {"the folder is private", nullptr, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The engines of the previous case close first, since the reader's still has the address
        // of the sink that is replaced next.
        m_reader.reset();
        m_writer.reset();
        m_sink = std::make_unique<KeywordSink>();
        std::error_code ec;
        // This takes away a link or an empty folder, and remove_all deals with a folder that has
        // content. The error code keeps a missing entry, as in the first case, from throwing.
        std::filesystem::remove(WakeFolder(), ec);
        std::filesystem::remove_all(WakeFolder(), ec);
        std::filesystem::remove_all(Folder() / "elsewhere", ec);
        if (c.before)
            c.before(Folder());
        OpenBoth(kShortPoll);
        // Follows the link of the third case, so the check looks where sockets would really have
        // landed. It throws when the folder does not exist.
        const auto target = std::filesystem::canonical(WakeFolder());
        if (c.removeSockets) {
            // Unlinking leaves the engines' sockets open, but a sender can no longer reach them by
            // path.
            for (const auto& socket : Sockets(target))
                std::filesystem::remove(socket);
        }
        EXPECT_EQ(!Sockets(target).empty(), c.socketsInFolder);

        const std::int16_t id = AddKeyword(std::string("News ") + c.name);
        ASSERT_NE(id, 0);
        EXPECT_TRUE(kez::test::WaitUntil([&] { return m_sink->Heard(id); }));
        // Many short polls can pass during the wait, and none of them may deliver the id again.
        EXPECT_EQ(m_sink->Added(), std::vector<std::int16_t>{id});
    }
}

} // namespace
