#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "base/platform/kezrpc/ServiceHost.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr int kFiles = 5;

// The remote engine through a service of its own that sends two objects a message, so that a
// visitor's false, a nested call and a deletion's asks fall within and across messages.
class StreamsTest : public kez::test::EngineFixture
{
protected:
    StreamsTest() : EngineFixture("Streams", "streams test", "streams") {}

    void SetUp() override
    {
        kez::rpc::SCertificatePair pair;
        std::string problem;
        ASSERT_TRUE(kez::rpc::MakeSelfSigned({"127.0.0.1"}, 2, pair, problem)) << problem;
        kez::rpc::ServiceHost::SOptions options;
        options.listen = "127.0.0.1:0";
        options.certificatePem = pair.certificatePem;
        options.privateKeyPem = pair.privateKeyPem;
        options.service.batch = 2;
        ASSERT_TRUE(m_host.Start(std::move(options), problem)) << problem;
        kez::rpc::SEndpoint endpoint;
        endpoint.host = "127.0.0.1";
        endpoint.port = m_host.Port();
        endpoint.rootCertificates = pair.certificatePem;
        kez::rpc::EngineConnector::SetRoute("LOCALHOST", endpoint);
        ASSERT_NO_FATAL_FAILURE(EngineFixture::SetUp());
        ASSERT_NE(dynamic_cast<kez::rpc::RemoteServerEngine*>(m_engine.get()), nullptr);

        std::vector<NewFileRecord> files(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            files[i].name = "file " + std::to_string(i);
            files[i].type = 49;
        }
        DBERROR error;
        ASSERT_TRUE(Engine().AddFiles(m_admin, m_data, files, m_files, error)) << Describe(error);
    }

    void TearDown() override
    {
        EngineFixture::TearDown();
        kez::rpc::EngineConnector::SetRoute("LOCALHOST", std::nullopt);
        m_host.Stop();
    }

    static std::string Describe(const DBERROR& error) { return kez::test::TestServerRoot::Describe(error); }

    // The files left in /data.
    int FilesLeft()
    {
        EnumTreeQuery query;
        query.parent = m_data;
        query.selector = -1;
        query.depth = 1;
        int count = 0;
        DBERROR error;
        EXPECT_TRUE(Engine().EnumTree(
            m_admin, query, [](const ObjectRecord&) { return true; }, count, error))
            << Describe(error);
        return count;
    }

    kez::rpc::ServiceHost m_host;
    std::vector<CUUID> m_files;
};

// A visitor's false ends the call well, the object that got it counted, as the embedded engine
// counts; every visitor calls the engine again while the stream is open.
TEST_F(StreamsTest, VisitorStopsWithinAndAcrossMessages)
{
    using Enumeration = std::function<bool(IServerEngine::ObjectVisitor, int&, DBERROR&)>;
    const std::vector<std::pair<std::string, Enumeration>> calls{
        {"EnumTree",
         [&](IServerEngine::ObjectVisitor visit, int& count, DBERROR& error) {
             EnumTreeQuery query;
             query.parent = m_data;
             query.selector = -1;
             query.depth = 1;
             return Engine().EnumTree(m_admin, query, visit, count, error);
         }},
        {"EnumObjects", [&](IServerEngine::ObjectVisitor visit, int& count,
                            DBERROR& error) { return Engine().EnumObjects(m_admin, m_files, visit, count, error); }},
        {"Search",
         [&](IServerEngine::ObjectVisitor visit, int& count, DBERROR& error) {
             SearchFilter filter;
             filter.folder = m_data;
             return Engine().Search(m_admin, filter, visit, count, error);
         }},
    };
    // 0: the visitor never stops.
    for (const auto& [name, call] : calls) {
        for (const int stopAt : {1, 2, 3, kFiles, 0}) {
            SCOPED_TRACE(name + " stopping at " + std::to_string(stopAt));
            int visited = 0;
            int count = -1;
            DBERROR error;
            ASSERT_TRUE(call(
                [&](const ObjectRecord& object) {
                    ++visited;
                    std::string path;
                    DBERROR nested;
                    EXPECT_TRUE(Engine().GetPath(m_admin, object.uuid, path, nested)) << Describe(nested);
                    return visited != stopAt;
                },
                count, error))
                << Describe(error);
            EXPECT_EQ(visited, stopAt == 0 ? kFiles : stopAt);
            EXPECT_EQ(count, visited);
        }
    }
}

// A deletion stops exactly where the check says false; each check may call the engine again.
TEST_F(StreamsTest, DeletionStopsWhereTheCheckSaysFalse)
{
    struct SCase
    {
        int stopAt; // 0: the check never stops; -1: no check
        int deleted;
    };
    for (const SCase& c : {SCase{1, 0}, SCase{3, 2}, SCase{kFiles, kFiles - 1}, SCase{0, kFiles}, SCase{-1, kFiles}}) {
        SCOPED_TRACE("stopping at " + std::to_string(c.stopAt));
        int asked = 0;
        IServerEngine::ContinueCheck check;
        if (c.stopAt >= 0) {
            check = [&] {
                ++asked;
                std::string path;
                DBERROR nested;
                EXPECT_TRUE(Engine().GetPath(m_admin, m_data, path, nested)) << Describe(nested);
                return asked != c.stopAt;
            };
        }
        std::vector<IServerEngine::DeleteFailure> failures;
        int deleted = -1;
        DBERROR error;
        ASSERT_TRUE(Engine().DeleteItems(m_admin, m_files, check, failures, deleted, error)) << Describe(error);
        EXPECT_EQ(asked, c.stopAt > 0 ? c.stopAt : c.stopAt == 0 ? kFiles : 0);
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(FilesLeft(), kFiles - c.deleted);

        // The objects go in the order given: the next case starts from as many files again.
        std::vector<NewFileRecord> files(static_cast<std::size_t>(c.deleted));
        for (std::size_t i = 0; i < files.size(); ++i) {
            files[i].name = "again " + std::to_string(c.stopAt) + " " + std::to_string(i);
            files[i].type = 49;
        }
        std::vector<CUUID> added;
        if (!files.empty()) {
            ASSERT_TRUE(Engine().AddFiles(m_admin, m_data, files, added, error)) << Describe(error);
        }
        m_files.erase(m_files.begin(), m_files.begin() + c.deleted);
        m_files.insert(m_files.end(), added.begin(), added.end());
    }
}

} // namespace

namespace {

// A visitor may start a stream of its own while its stream is open: each file's folder links
// come in the middle of the folder's enumeration, over the same channel.
TEST_F(StreamsTest, AVisitorMayStartAStreamOfItsOwn)
{
    EnumTreeQuery query;
    query.parent = m_data;
    query.selector = -1;
    int visited = 0;
    int count = 0;
    int linksSeen = 0;
    DBERROR error;
    ASSERT_TRUE(Engine().EnumTree(
        m_admin, query,
        [&](const ObjectRecord& object) {
            ++visited;
            int links = 0;
            DBERROR nested;
            EXPECT_TRUE(Engine().EnumFolderLinks(
                m_admin, object.uuid,
                [&](const ObjectRecord& folder) {
                    EXPECT_EQ(folder.uuid, m_data);
                    return true;
                },
                links, nested))
                << Describe(nested);
            linksSeen += links;
            return true;
        },
        count, error))
        << Describe(error);
    EXPECT_EQ(count, visited);
    EXPECT_EQ(visited, kFiles);
    EXPECT_EQ(linksSeen, kFiles);
}

} // namespace
