/*
 * Tests writing and reading file content through the engine, from callback to store and back. Each
 * test runs on a fixture that starts the engine, adds an empty file record and opens the server's
 * database a second time, so that log entries and flags can be reached without going through the
 * engine. Writes pull bytes from a reader callback and reads push them into a sink callback; the
 * tests compare both sides with generated patterns and with the size, checksum and dates of the
 * object record. Failed or refused writes must leave the earlier content in place.
 */
#include "base/platform/dbcommon/VOFChecksum.h"
#include "base/platform/engine/EngineErrorText.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/NotificationLog.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "support/Crc64Of.h"
#include "support/EngineFixture.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kContentServer = "Content";
constexpr const char* kContentUserPassword = "user secret";
constexpr std::uint16_t kContentImage = 49;
// The tests state their sizes relative to this, so the cases around a chunk boundary stay on the
// boundary if the engine's chunk size changes.
constexpr std::size_t kChunk = kContentChunkSize;

// Deterministic filler: the same size and seed give the same bytes, so a test can rebuild the
// expected content instead of keeping it. The unsigned state wraps at 32 bits by definition, and
// the top 8 bits become the byte. With seed 0 the first state is 1013904223, which gives 60.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = seed;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// Hands out bytes in pieces of at most step bytes; fails with -1 once failAt bytes are given.
struct SSource
{
    // Held by reference, so the vector must outlive the source.
    const std::vector<std::uint8_t>& bytes;
    std::size_t step = 100000;
    std::size_t failAt = SIZE_MAX;
    std::size_t position = 0;
    std::size_t largestRequest = 0;

    // The callback captures this and moves position forward, so the source must stay alive and in
    // place while the callback is in use. A source serves one pass; a second write needs a new
    // one.
    ContentReader Reader()
    {
        return [this](void* buffer, std::size_t size) -> long {
            largestRequest = std::max(largestRequest, size);
            // Tested before the subtraction below, so failAt - position cannot wrap around.
            if (position >= failAt)
                return -1;
            // The smallest limit wins, so position never passes the end or failAt. Seven bytes
            // asked for 5 at a time come as 5, 2 and then 0, where 0 means the end of the content.
            const std::size_t n = std::min({size, step, bytes.size() - position, failAt - position});
            // An empty vector may return a null data pointer, which must not be handed to memcpy.
            if (n != 0)
                std::memcpy(buffer, bytes.data() + position, n);
            position += n;
            return static_cast<long>(n);
        };
    }
};

// Gives each test its own file in m_file, owned by the admin session, plus helpers that go through
// the engine and two that go straight to the database.
class ContentTest : public kez::test::EngineFixture
{
protected:
    ContentTest() : EngineFixture(kContentServer, "", "content") {}

    void SetUp() override
    {
        // The base must be up first because AddFile needs its engine and admin session; a fatal
        // failure there ends the set-up here.
        ASSERT_NO_FATAL_FAILURE(EngineFixture::SetUp());
        m_file = AddFile("plate.png");
        StoreError storeError;
        ASSERT_TRUE(m_db.Open(ServerFolder(), storeError)) << storeError.message;
    }
    void TearDown() override
    {
        // The extra database handle is closed before the base class takes its environment down.
        m_db.Close();
        EngineFixture::TearDown();
    }

    // Opens a session and logs the user in on it. The checks are EXPECT because ASSERT macros
    // return without a value and do not compile in a function that returns one; the same holds for
    // the other helpers with a result.
    SessionId Login(const std::string& name, const std::string& password)
    {
        SessionId session = 0;
        DBERROR error;
        EXPECT_TRUE(m_engine->OpenSession({}, session, error)) << Describe(error);
        UserRecord user;
        EXPECT_TRUE(m_engine->Login(session, name, password, user, error)) << Describe(error);
        return session;
    }

    // Adds a file record without any content below m_data. Returns a default CUUID if the engine
    // gave none back, after the EXPECT has already marked the test as failed.
    CUUID AddFile(const std::string& name)
    {
        NewFileRecord file;
        file.name = name;
        file.type = kContentImage;
        std::vector<CUUID> uuids;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddFiles(m_admin, m_data, {file}, uuids, error)) << Describe(error);
        return uuids.empty() ? CUUID() : uuids.front();
    }

    // Writes to m_file as admin with a new source for each call, so repeated calls start at the
    // first byte.
    bool Write(const std::vector<std::uint8_t>& bytes, DBERROR& error, const ContentWriteOptions& options = {})
    {
        SSource source{bytes};
        return m_engine->WriteContent(m_admin, m_file, source.Reader(), options, error);
    }

    // The content as read back; largestChunk receives the largest piece the sink got.
    bool Read(SessionId session, const CUUID& file, std::vector<std::uint8_t>& bytes, DBERROR& error,
              std::size_t* largestChunk = nullptr)
    {
        bytes.clear();
        return m_engine->ReadContent(
            session, file,
            [&](const void* data, std::size_t size) {
                const auto* p = static_cast<const std::uint8_t*>(data);
                bytes.insert(bytes.end(), p, p + size);
                // The value is only ever raised, so the caller has to start it at 0.
                if (largestChunk)
                    *largestChunk = std::max(*largestChunk, size);
                // True asks the engine to go on with the next piece.
                return true;
            },
            error);
    }

    ObjectRecord Object(const CUUID& uuid)
    {
        ObjectRecord object;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetObject(m_admin, uuid, CUUID(), object, error)) << Describe(error);
        return object;
    }

    // The FileChanged entries of the server's log.
    std::vector<CUUID> ChangedFiles()
    {
        // One element for each log entry in the order of seq, with duplicates kept, so a test can
        // count how often a file was reported.
        std::vector<CUUID> files;
        StoreError error;
        auto transaction = m_db.Begin(ETransactionKind::read, error);
        const EngineSql sql(m_db.GetDialect());
        // If the transaction could not be started the statement stays null, the check below fails
        // and the list comes back empty.
        auto statement = transaction ? sql.Query(*transaction,
                                                 "SELECT first FROM engine_notifications WHERE category = ?1 AND "
                                                 "kind = ?2 ORDER BY seq",
                                                 {StoreValue::Int64(static_cast<int>(Notification::ECategory::update)),
                                                  StoreValue::Int64(Notification::kFileChanged)},
                                                 error)
                                     : nullptr;
        EXPECT_TRUE(statement) << error.message;
        while (statement && statement->Step(error) == EStepResult::row) {
            StoreValue value;
            EXPECT_TRUE(statement->Column(0, EValueKind::uuid, value, error));
            files.push_back(value.AsUuid());
        }
        return files;
    }

    // Sets the flag directly in the store. The commit is needed for the engine, which works on its
    // own connection, to see the change.
    void MarkDefect(const CUUID& uuid)
    {
        StoreError error;
        auto transaction = m_db.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        const EngineSql sql(m_db.GetDialect());
        ASSERT_TRUE(sql.Run(*transaction, "UPDATE engine_objects SET defect = 1 WHERE uuid = ?1",
                            {StoreValue::Uuid(uuid)}, error));
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    }

    kez::test::ServerDatabase m_db;
    CUUID m_file;
};

TEST_F(ContentTest, RoundTripsContentOfEverySizeInBoundedChunks)
{
    // Covers empty content, a single byte, one byte either side of a full chunk, the exact chunk,
    // and several megabytes with an odd rest. All sizes go to the same file, so each round also
    // replaces the content of the one before.
    const std::vector<std::size_t> sizes = {0, 1, kChunk - 1, kChunk, kChunk + 1, 5 * 1024 * 1024 + 17};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> bytes = Pattern(size, static_cast<std::uint32_t>(size));
        SSource source{bytes};
        DBERROR error;
        ASSERT_TRUE(m_engine->WriteContent(m_admin, m_file, source.Reader(), error)) << Describe(error);
        // The engine must not ask the source for more than one chunk at a time, whatever the total
        // size.
        EXPECT_LE(source.largestRequest, kChunk);

        const ObjectRecord object = Object(m_file);
        EXPECT_EQ(object.size, size);
        // Empty content is "not verifiable" rather than the corrupt marker (0, 0).
        EXPECT_EQ(object.checksum, size == 0 ? CCRC64(1, 1) : Crc(bytes));
        EXPECT_EQ(object.modifiedBy, 1);

        std::vector<std::uint8_t> back;
        std::size_t largest = 0;
        ASSERT_TRUE(Read(m_admin, m_file, back, error, &largest)) << Describe(error);
        EXPECT_TRUE(back == bytes);
        EXPECT_LE(largest, kChunk);
    }
}

TEST_F(ContentTest, NewContentReplacesAllEarlierChunks)
{
    DBERROR error;
    // Three full chunks and 5 more bytes, followed by only 10 bytes: any chunk left over from the
    // first write would make the second read too long.
    ASSERT_TRUE(Write(Pattern(3 * kChunk + 5, 1), error)) << Describe(error);
    const std::vector<std::uint8_t> smaller = Pattern(10, 2);
    ASSERT_TRUE(Write(smaller, error)) << Describe(error);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(Read(m_admin, m_file, back, error)) << Describe(error);
    EXPECT_TRUE(back == smaller);
    EXPECT_EQ(Object(m_file).size, 10u);
    EXPECT_EQ(Object(m_file).checksum, Crc(smaller));
}

TEST_F(ContentTest, FailingSourceLeavesEarlierContent)
{
    const std::vector<std::uint8_t> original = Pattern(kChunk + 3, 7);
    DBERROR error;
    ASSERT_TRUE(Write(original, error)) << Describe(error);
    const ObjectRecord before = Object(m_file);
    // Counted after the successful write, so the final comparison shows that the failed writes
    // logged nothing.
    const std::size_t changes = ChangedFiles().size();

    const std::vector<std::uint8_t> other = Pattern(3 * kChunk, 8);
    struct SCase
    {
        const char* label;
        ContentReader reader;
    };
    // Delivers two full chunks and one byte, then answers -1 on the next call, so the write breaks
    // off after data has already been taken. Both sources are named variables because their
    // readers point back to them.
    SSource failsLate{other, 100000, 2 * kChunk + 1};
    SSource failsAtOnce{other, 100000, 0};
    const std::vector<SCase> cases = {
        {"fails after two chunks", failsLate.Reader()},
        {"fails at once", failsAtOnce.Reader()},
        {"answers more than asked", [](void*, std::size_t size) { return static_cast<long>(size + 1); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        DBERROR failure;
        EXPECT_FALSE(m_engine->WriteContent(m_admin, m_file, c.reader, failure));
        EXPECT_EQ(failure.GetCode(), EngineError::errCantOpenCreate) << Describe(failure);
        // Compares the whole record, so a failed write may not alter the size, checksum or date
        // either.
        EXPECT_EQ(Object(m_file), before);
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(Read(m_admin, m_file, back, error)) << Describe(error);
        EXPECT_TRUE(back == original);
    }
    EXPECT_EQ(ChangedFiles().size(), changes);
}

TEST_F(ContentTest, ImportOptionsSetDateAndOriginalChecksum)
{
    const std::vector<std::uint8_t> bytes = Pattern(kChunk * 2 + 9, 3);
    ContentWriteOptions options;
    options.modified = 1700000000;
    options.originalFromContent = true;
    DBERROR error;
    ASSERT_TRUE(Write(bytes, error, options)) << Describe(error);
    const ObjectRecord object = Object(m_file);
    EXPECT_EQ(object.modified, 1700000000);
    EXPECT_EQ(object.originalChecksum, CVOFChecksum::FromData(bytes.data(), bytes.size()).ToString(false));

    // A later plain write dates the file now and keeps the original-file checksum.
    const std::int64_t start = CTimeVQZA::Now().GetTime();
    // Uses default options. The start time is taken before this call, so the new date may equal it
    // but not lie before it.
    ASSERT_TRUE(Write(Pattern(4, 4), error)) << Describe(error);
    EXPECT_GE(Object(m_file).modified, start);
    EXPECT_EQ(Object(m_file).originalChecksum, object.originalChecksum);
}

TEST_F(ContentTest, EachWriteNotifiesFileChangedOnce)
{
    DBERROR error;
    ASSERT_TRUE(Write(Pattern(3 * kChunk, 5), error)) << Describe(error);
    ASSERT_TRUE(Write({}, error)) << Describe(error);
    // Two entries for two writes: three chunks still count as one change, and writing empty
    // content counts as a change too. Adding the file during set-up does not appear here.
    EXPECT_EQ(ChangedFiles(), (std::vector<CUUID>{m_file, m_file}));
}

TEST_F(ContentTest, RefusesContainersDefectFilesAndCallersWithoutRights)
{
    DBERROR error;
    ASSERT_TRUE(Write(Pattern(20, 9), error)) << Describe(error);
    int id = 0;
    ASSERT_TRUE(
        m_engine->AddUser(m_admin, UserRecord{0, "jane", "Jane", 0, 2, {}, true}, kContentUserPassword, id, error))
        << Describe(error);
    const SessionId user = Login("jane", kContentUserPassword);
    // This session is opened but never logged in.
    SessionId anonymous = 0;
    ASSERT_TRUE(m_engine->OpenSession({}, anonymous, error));
    const CUUID defect = AddFile("broken.png");
    MarkDefect(defect);

    struct SCase
    {
        const char* label;
        SessionId session;
        CUUID uuid;
        bool readable;
        int writeCode; // 0: the write succeeds
        int readCode;
    };
    // The rows differ in who asks and what is addressed. The write is refused in each of them,
    // while the last row may still read.
    const std::vector<SCase> cases = {
        {"a project", m_admin, m_data, false, EngineError::errInvalidArgument, EngineError::errInvalidArgument},
        {"no object", m_admin, CUUID("{6B29FC40-CA47-1067-B31D-00DD010662DA}"), false, EngineError::errCantOpenRead,
         EngineError::errCantOpenRead},
        {"a defect file", m_admin, defect, false, EngineError::errCantOpenRead, EngineError::errCantOpenRead},
        {"not logged in", anonymous, m_file, false, EngineError::errAccessDenied, EngineError::errAccessDenied},
        // Everyone reads a new file; only its owner's class writes it.
        {"a user of another group", user, m_file, true, EngineError::errAccessDenied, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::uint8_t> bytes = Pattern(5, 1);
        SSource source{bytes};
        DBERROR failure;
        EXPECT_FALSE(m_engine->WriteContent(c.session, c.uuid, source.Reader(), failure));
        EXPECT_EQ(failure.GetCode(), c.writeCode) << Describe(failure);
        std::vector<std::uint8_t> back;
        DBERROR readError;
        EXPECT_EQ(Read(c.session, c.uuid, back, readError), c.readable) << Describe(readError);
        // The read code is compared only where the read is expected to fail.
        if (!c.readable) {
            EXPECT_EQ(readError.GetCode(), c.readCode) << Describe(readError);
        }
    }
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(Read(m_admin, m_file, back, error));
    // The refused writes offered 5 other bytes, so finding the first 20 shows that none of them
    // got through.
    EXPECT_TRUE(back == Pattern(20, 9));
}

TEST_F(ContentTest, SizeWithoutStoredContentIsNoReadableContent)
{
    NewFileRecord file;
    file.name = "generated.png";
    file.type = kContentImage;
    // The record claims 1000 bytes but no content is ever written. Reading must then fail, unlike
    // content that was written with length 0, which reads back as empty.
    file.size = 1000;
    std::vector<CUUID> uuids;
    DBERROR error;
    ASSERT_TRUE(m_engine->AddFiles(m_admin, m_data, {file}, uuids, error)) << Describe(error);
    std::vector<std::uint8_t> back;
    EXPECT_FALSE(Read(m_admin, uuids.front(), back, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantOpenRead) << Describe(error);
}

TEST_F(ContentTest, SinkAnsweringFalseEndsTheRead)
{
    DBERROR error;
    ASSERT_TRUE(Write(Pattern(3 * kChunk, 6), error)) << Describe(error);
    int calls = 0;
    // Stopping early is the sink's choice and not an error, so the read still reports success.
    // With three chunks stored, a sink that was not obeyed would be called again.
    EXPECT_TRUE(m_engine->ReadContent(
        m_admin, m_file,
        [&](const void*, std::size_t) {
            ++calls;
            return false;
        },
        error))
        << Describe(error);
    EXPECT_EQ(calls, 1);
}

} // namespace
