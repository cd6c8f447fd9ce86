/*
 * Tests content checksums through the engine: reading a stored one, finding files of equal
 * content, and restoring damaged files from the contents kept of earlier writes. The cases act
 * through m_engine, as the administrator or as jane, while m_db opens the same store beside it to
 * damage rows and to count what is really there. A file reaches the searches in two ways: Write
 * settles its checksum, and AddFiles with a checksum given puts it in the runs where the dialect
 * keeps them. The larger cases fill both, keep their own model of which file has which content,
 * and compare each answer with it. RunsAtOddsWithFiles then confirms that runs and files still
 * agree.
 */
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/engine/ChecksumRunsState.h"
#include "base/platform/engine/EngineErrorText.h"
#include "base/platform/engine/core/ChecksumRuns.h"
#include "base/platform/engine/core/ContentVersions.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "support/Crc64Of.h"
#include "support/EngineFixture.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kServer = "Checksums";
constexpr const char* kUserPassword = "user secret";
// Two file types that only have to differ: duplicate searches can be limited to one type, and the
// cases check that the other stays out.
constexpr std::uint16_t kImage = 49;
constexpr std::uint16_t kScene = 48;
// Belongs to no object the cases make; it is used for requests about something that does not
// exist.
const CUUID kUnknown("{6B29FC40-CA47-1067-B31D-00DD010662DA}");

// Content that is the same for the same size and seed, and so has the same checksum. Byte i is
// seed + 7 * i modulo 256: Bytes(3, 1) gives 1, 8, 15.
std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// A server whose store the case reaches directly, to damage content as a failing disk would,
// and a user "jane" of group 2 (the administrator's files are "everyone else" to her). Its
// engine keeps batches' checksums in runs of two files, three merged into one of level 1 and two
// of each level above into one of the next (ChecksumRuns), so that a few batches make runs of
// several levels.
class ChecksumTest : public kez::test::EngineFixture
{
protected:
    ChecksumTest() : EngineFixture(kServer, "", "checksums")
    {
        // Starts from the settings in force and changes three of them, so the others stay as the
        // base left them. It is done in the constructor because the base's SetUp, after which the
        // engine is in use, comes later.
        EngineSettings settings = ServerConnector::GetSettings();
        settings.checksumRunFiles = 2;
        settings.checksumFirstFanIn = 3;
        settings.checksumRunFanIn = 2;
        ServerConnector::SetSettings(settings);
    }

    void SetUp() override
    {
        // A fatal failure in a called function ends only that function; the macro passes it on, so
        // that nothing below runs without a server.
        ASSERT_NO_FATAL_FAILURE(EngineFixture::SetUp());
        StoreError storeError;
        ASSERT_TRUE(m_db.Open(ServerFolder(), storeError)) << storeError.message;
        DBERROR error;
        int id = 0;
        ASSERT_TRUE(m_engine->AddUser(m_admin, UserRecord{0, "jane", "Jane", 0, 2, {}, true}, kUserPassword, id, error))
            << Describe(error);
        // Opening a session is not enough to act as a user: until Login succeeds it counts as not
        // logged in, which the checksum case uses for its anonymous caller.
        ASSERT_TRUE(m_engine->OpenSession({}, m_user, error)) << Describe(error);
        UserRecord user;
        ASSERT_TRUE(m_engine->Login(m_user, "jane", kUserPassword, user, error)) << Describe(error);
    }
    void TearDown() override
    {
        // Closed first, so that the test holds no connection of its own to the store while the
        // base takes the server down.
        m_db.Close();
        EngineFixture::TearDown();
    }

    // Adds a file without content or checksum to the administrator's project. On failure it
    // records that and returns a null UUID, so the caller goes on and may report further failures.
    CUUID AddFile(const std::string& name, std::uint16_t type = kImage)
    {
        NewFileRecord file;
        file.name = name;
        file.type = type;
        std::vector<CUUID> uuids;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddFiles(m_admin, m_data, {file}, uuids, error)) << Describe(error);
        return uuids.empty() ? CUUID() : uuids.front();
    }

    // Hands the bytes to the engine through a callback that is asked for one piece after another;
    // position carries the progress from call to call.
    void Write(const CUUID& file, const std::vector<std::uint8_t>& bytes)
    {
        std::size_t position = 0;
        DBERROR error;
        ASSERT_TRUE(m_engine->WriteContent(
            m_admin, file,
            [&](void* buffer, std::size_t size) -> long {
                // What fits into the buffer or what is left, whichever is less; 0 tells the engine
                // that the content ends. For 3000 bytes and a buffer of 1024 the calls would
                // return 1024, 1024, 952 and 0.
                const std::size_t n = std::min(size, bytes.size() - position);
                // Nothing is copied at the end or for empty content, where data() of the empty
                // vector may be null.
                if (n > 0)
                    std::memcpy(buffer, bytes.data() + position, n);
                position += n;
                return static_cast<long>(n);
            },
            error))
            << Describe(error);
    }

    std::vector<std::uint8_t> Read(const CUUID& file)
    {
        std::vector<std::uint8_t> bytes;
        DBERROR error;
        EXPECT_TRUE(m_engine->ReadContent(
            m_admin, file,
            [&](const void* data, std::size_t size) {
                const auto* p = static_cast<const std::uint8_t*>(data);
                // Appends, since the content may arrive in several pieces.
                bytes.insert(bytes.end(), p, p + size);
                return true;
            },
            error))
            << Describe(error);
        return bytes;
    }

    ObjectRecord Object(const CUUID& uuid)
    {
        ObjectRecord object;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetObject(m_admin, uuid, CUUID(), object, error)) << Describe(error);
        return object;
    }

    // Runs a statement on the store, as damage from outside the engine would come: ?1 is the
    // file, ?2 (when the statement has it) the bytes it stores.
    void Damage(const std::string& statement, const CUUID& file, const StoreValue::Bytes& data = {0})
    {
        // ?2 is bound only when the statement names it, so that the number of values matches the
        // number of parameters. Without bytes given, the data stored is a single zero byte.
        std::vector<StoreValue> values = {StoreValue::Uuid(file)};
        if (statement.find("?2") != std::string::npos)
            values.push_back(StoreValue::Blob(data));
        Damage(statement, values);
    }
    // The same with the numbers ?2, ?3, ... given.
    void DamageWith(const std::string& statement, const CUUID& file, const std::vector<std::int64_t>& numbers)
    {
        // The numbers follow the file: numbers[0] becomes ?2, numbers[1] becomes ?3.
        std::vector<StoreValue> values = {StoreValue::Uuid(file)};
        for (const std::int64_t number : numbers)
            values.push_back(StoreValue::Int64(number));
        Damage(statement, values);
    }
    // Both forms above end here. The change is committed at once in its own transaction, so the
    // engine's next call meets it.
    void Damage(const std::string& statement, const std::vector<StoreValue>& values)
    {
        StoreError error;
        auto transaction = m_db.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        const EngineSql sql(m_db.GetDialect());
        ASSERT_TRUE(sql.Run(*transaction, statement, values, error)) << error.message;
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    }

    // The one value of a query; ?1, when given, is the file.
    std::int64_t Count(const std::string& query, const std::optional<CUUID>& file = std::nullopt)
    {
        StoreError error;
        auto transaction = m_db.Begin(ETransactionKind::read, error);
        EXPECT_TRUE(transaction) << error.message;
        const EngineSql sql(m_db.GetDialect());
        // Stays -1 when the query gives no row. No count is negative, so a comparison with an
        // expected count then fails instead of passing by chance.
        std::int64_t value = -1;
        bool found = false;
        std::vector<StoreValue> values;
        if (file)
            values.push_back(StoreValue::Uuid(*file));
        EXPECT_TRUE(sql.ReadInt(*transaction, query, values, value, found, error)) << error.message;
        return value;
    }

    // Walks the duplicates the way a client would: it starts with a null cursor and passes each
    // file found back in as the place to go on from.
    std::vector<CUUID> Duplicates(SessionId session, const CCRC64& checksum, int type, const CUUID& exclude)
    {
        std::vector<CUUID> found;
        CUUID cursor;
        for (;;) {
            bool more = false;
            DBERROR error;
            EXPECT_TRUE(m_engine->NextDuplicate(session, checksum, type, exclude, cursor, more, error))
                << Describe(error);
            // The limit ends a walk whose cursor does not advance. At most 11 files are returned,
            // so a case must not expect more from it.
            if (!more || found.size() > 10)
                return found;
            found.push_back(cursor);
        }
    }

    kez::test::ServerDatabase m_db;
    // The session of jane, opened and logged in by SetUp; m_admin is the administrator's.
    SessionId m_user = 0;
};

TEST_F(ChecksumTest, GetChecksumAnswersTheStoredOneToReadersOnly)
{
    const CUUID file = AddFile("plate.png");
    const std::vector<std::uint8_t> bytes = Bytes(3000, 1);
    ASSERT_NO_FATAL_FAILURE(Write(file, bytes));
    const CUUID hidden = AddFile("hidden.png");
    DBERROR error;
    // With these rights jane can no longer read the file, while it stays the administrator's own.
    ASSERT_TRUE(m_engine->SetRights(m_admin, hidden, 0x033, error)) << Describe(error);
    SessionId anonymous = 0;
    ASSERT_TRUE(m_engine->OpenSession({}, anonymous, error));

    struct SCase
    {
        const char* label;
        SessionId session;
        CUUID uuid;
        int code; // 0: answered
    };
    const std::vector<SCase> cases = {
        {"the owner's class", m_admin, file, 0},
        {"everyone else with the read bit", m_user, file, 0},
        {"everyone else without it", m_user, hidden, EngineError::errAccessDenied},
        {"not logged in", anonymous, file, EngineError::errAccessDenied},
        {"a project", m_admin, m_data, EngineError::errInvalidArgument},
        {"no object", m_admin, kUnknown, EngineError::errCantOpenRead},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts with a value that is not the answer in any of the cases, so the last check also
        // shows that a refused call sets the checksum back to the default one.
        CCRC64 checksum(7, 7);
        DBERROR failure;
        EXPECT_EQ(m_engine->GetChecksum(c.session, c.uuid, checksum, failure), c.code == 0) << Describe(failure);
        EXPECT_EQ(failure.GetCode(), c.code);
        EXPECT_EQ(checksum, c.code == 0 ? Crc(bytes) : CCRC64());
    }
}

// Three images and a scene share one content, so the same checksum can be asked for by one type,
// by any type, with a file left out, and by a user who may not read all of them.
TEST_F(ChecksumTest, NextDuplicateWalksFilesOfOneChecksumInUuidOrder)
{
    const std::vector<std::uint8_t> same = Bytes(500, 3);
    std::vector<CUUID> images = {AddFile("a.png"), AddFile("b.png"), AddFile("c.png")};
    const CUUID scene = AddFile("a.scn", kScene);
    const CUUID other = AddFile("other.png");
    for (const CUUID& file : images)
        ASSERT_NO_FATAL_FAILURE(Write(file, same));
    ASSERT_NO_FATAL_FAILURE(Write(scene, same));
    ASSERT_NO_FATAL_FAILURE(Write(other, Bytes(500, 4)));
    const CUUID empty1 = AddFile("empty1.png");
    const CUUID empty2 = AddFile("empty2.png");
    ASSERT_NO_FATAL_FAILURE(Write(empty1, {}));
    ASSERT_NO_FATAL_FAILURE(Write(empty2, {}));
    // The order the cursor walks, whatever the order the files were made in.
    std::vector<CUUID> ordered = images;
    // Compares the sixteen bytes in their stored form, because that is the order in which the walk
    // is expected to go.
    std::sort(ordered.begin(), ordered.end(), [](const CUUID& a, const CUUID& b) {
        return std::memcmp(StoreValue::ToBytes(a).data(), StoreValue::ToBytes(b).data(), 16) < 0;
    });
    DBERROR error;
    // The middle one of the three, so that jane's walk has to step over it and still reach the
    // last.
    ASSERT_TRUE(m_engine->SetRights(m_admin, ordered[1], 0x033, error)) << Describe(error);

    EXPECT_EQ(Duplicates(m_admin, Crc(same), kImage, CUUID()), ordered);
    EXPECT_EQ(Duplicates(m_admin, Crc(same), kScene, CUUID()), std::vector<CUUID>{scene});
    // Three images and the scene make four files; without the excluded one, three are left.
    EXPECT_EQ(Duplicates(m_admin, Crc(same), -1, ordered[0]).size(), 3u) << "any type, without the one excluded";
    EXPECT_EQ(Duplicates(m_user, Crc(same), kImage, CUUID()), (std::vector<CUUID>{ordered[0], ordered[2]}))
        << "a file the user may not read is passed over";
    // Two files have empty content, yet neither of the two checksums asked for here may lead to
    // them.
    EXPECT_TRUE(Duplicates(m_admin, CCRC64(1, 1), -1, CUUID()).empty()) << "empty content is not compared";
    EXPECT_TRUE(Duplicates(m_admin, CCRC64(), -1, CUUID()).empty());
    // The checksum of content that no file has.
    EXPECT_TRUE(Duplicates(m_admin, Crc(Bytes(500, 9)), -1, CUUID()).empty());

    CUUID cursor;
    // Set to true so that the check below shows the refused call writing false. The type asked
    // for, 0x10000, is one more than a 16-bit file type can hold.
    bool found = true;
    EXPECT_FALSE(m_engine->NextDuplicate(m_admin, Crc(same), 0x10000, CUUID(), cursor, found, error));
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
    EXPECT_FALSE(found);
}

// Files of one checksum may lie in the settled index (a file whose content was written) or in the
// runs of batches' checksums (ChecksumRuns, where the store keeps them); the searches read both in
// step, and the merges of runs into the levels above change nothing they answer. The case's runs
// are short (ChecksumTest), so that a few batches reach several levels. A run
// file whose content changes, whose checksum is damaged or that is deleted leaves the runs.
TEST_F(ChecksumTest, DuplicateSearchesReadTheSettledIndexAndTheRuns)
{
    // Decides which storage is expected further down. What the searches answer has to be the same
    // with and without runs.
    const bool kept = ChecksumRuns::Kept(m_db.GetDialect());
    std::vector<std::vector<std::uint8_t>> contents;
    // Seeds 5 to 11 give seven contents, numbered 0 to 6 from here on, each of 400 bytes.
    for (std::uint8_t seed = 5; seed < 12; ++seed)
        contents.push_back(Bytes(400, seed));
    // The image files of each content, as the searches should find them.
    std::map<std::size_t, std::vector<CUUID>> images;
    // The files given to the engine with a checksum to seek, which are the ones expected in the
    // runs where the store keeps them.
    std::vector<CUUID> batchFiles;
    const auto inUuidOrder = [](std::vector<CUUID> files) {
        std::sort(files.begin(), files.end(), [](const CUUID& a, const CUUID& b) {
            return std::memcmp(StoreValue::ToBytes(a).data(), StoreValue::ToBytes(b).data(), 16) < 0;
        });
        return files;
    };
    // Lists the checksums shared by two or more images, each one found being the start for the
    // next call. It stops at eight, one more than there are contents, so a walk that repeats
    // itself ends and shows.
    const auto walk = [&] {
        std::vector<std::uint64_t> walked;
        CCRC64 checksum;
        for (bool found = true; found && walked.size() <= contents.size();) {
            DBERROR error;
            EXPECT_TRUE(m_engine->NextDuplicateChecksum(m_admin, kImage, checksum, found, error)) << Describe(error);
            if (found)
                walked.push_back(checksum.ToUInt64());
        }
        return walked;
    };
    // Compares the searches with the model in images: for each content by type, by any type and
    // without its first file, then the walk over duplicated checksums, the totals, and the
    // agreement of runs and files. The totals count on the two files without content, so it can be
    // called only after the first batch.
    const auto answersHold = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<std::uint64_t> duplicated;
        std::int64_t files = 0;
        for (const auto& [content, uuids] : images) {
            // One file alone is not a duplicate, so its checksum must not turn up in the walk.
            if (uuids.size() >= 2)
                duplicated.push_back(Crc(contents[content]).ToUInt64());
            files += static_cast<std::int64_t>(uuids.size());
            EXPECT_EQ(Duplicates(m_admin, Crc(contents[content]), kImage, CUUID()), inUuidOrder(uuids)) << content;
            EXPECT_EQ(Duplicates(m_admin, Crc(contents[content]), -1, CUUID()), inUuidOrder(uuids)) << content;
            if (!uuids.empty()) {
                std::vector<CUUID> others(uuids.begin() + 1, uuids.end());
                EXPECT_EQ(Duplicates(m_admin, Crc(contents[content]), kImage, uuids.front()), inUuidOrder(others));
            }
        }
        // The model is ordered by content number, the walk by checksum, hence the sorting before
        // they are compared.
        std::sort(duplicated.begin(), duplicated.end());
        EXPECT_EQ(walk(), duplicated);
        ObjectTotalsRecord totals;
        DBERROR error;
        ASSERT_TRUE(m_engine->GetObjectTotals(m_admin, kImage, totals, error)) << Describe(error);
        // The two additional files are those the first batch makes for -1 and -2. They are counted
        // but add no bytes; the other files have 400 each.
        EXPECT_EQ(totals.count, files + 2) << "and the two files of no content";
        EXPECT_EQ(totals.bytes, static_cast<std::uint64_t>(files) * 400);
        EXPECT_EQ(kez::test::RunsAtOddsWithFiles(m_db), 0);
    };
    const auto recent = [&] { return Count("SELECT COUNT(*) FROM engine_objects WHERE checksum_recent = 1"); };

    // Settled: files whose content was written.
    for (const std::size_t content : {0u, 0u, 1u}) {
        const CUUID file =
            AddFile("settled" + std::to_string(images[content].size()) + "-" + std::to_string(content) + ".png");
        ASSERT_NO_FATAL_FAILURE(Write(file, contents[content]));
        images[content].push_back(file);
    }
    // Batches, each of the contents given; a batch puts its files with a checksum to seek into
    // the runs where the store keeps them, no content and content that cannot be verified into
    // the settled index.
    int made = 0;
    // Makes one AddFiles call with a file for each number: 0 and above is an index into contents,
    // -1 a file without a checksum, -2 a file of size 0 whose checksum is given as (1, 1).
    const auto batch = [&](const std::vector<int>& of) {
        std::vector<NewFileRecord> files;
        for (const int content : of) {
            NewFileRecord file;
            file.name = "batch" + std::to_string(made++) + ".png";
            file.type = kImage;
            file.size = content < 0 ? 0 : 400;
            file.checksum = content == -1 ? CCRC64() : content == -2 ? CCRC64(1, 1) : Crc(contents[content]);
            files.push_back(file);
        }
        std::vector<CUUID> uuids;
        DBERROR error;
        ASSERT_TRUE(m_engine->AddFiles(m_admin, m_data, files, uuids, error)) << Describe(error);
        ASSERT_EQ(uuids.size(), of.size());
        for (std::size_t i = 0; i < of.size(); ++i) {
            // The mark is 1 only for a file with real content on a store that keeps runs; -1 and
            // -2 go to the settled index, and without runs so does the rest.
            EXPECT_EQ(Count("SELECT checksum_recent FROM engine_objects WHERE uuid = ?1", uuids[i]),
                      kept && of[i] >= 0 ? 1 : 0)
                << i;
            // Only files with real content enter the model, since the searches must not find the
            // others.
            if (of[i] >= 0) {
                images[static_cast<std::size_t>(of[i])].push_back(uuids[i]);
                batchFiles.push_back(uuids[i]);
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(batch({0, -1, -2}));
    answersHold("a run of one file");
    ASSERT_NO_FATAL_FAILURE(batch({2, 3}));
    ASSERT_NO_FATAL_FAILURE(batch({3}));
    answersHold("two runs of level 0, the newest not full");
    // Six batches of two files each. With those before, 16 files with a checksum have come in
    // batches, enough to fill runs that are merged more than once.
    for (const std::vector<int>& of : std::vector<std::vector<int>>{{4, 1}, {2, 5}, {6, 6}, {5, 4}, {1, 3}, {0, 2}})
        ASSERT_NO_FATAL_FAILURE(batch(of));
    if (kept) {
        EXPECT_EQ(recent(), static_cast<std::int64_t>(batchFiles.size()));
        const std::map<int, std::int64_t> levels = kez::test::RunsByLevel(m_db);
        // By the fixture's settings three runs of level 0 make one of level 1, and two of those
        // make one of level 2, so six runs of level 0 lie behind it.
        EXPECT_EQ(levels.count(2), 1u) << "runs merged twice over";
        EXPECT_EQ(levels.count(0), 1u);
    } else {
        EXPECT_EQ(recent(), 0);
        EXPECT_TRUE(kez::test::RunsByLevel(m_db).empty());
    }
    answersHold("runs of levels 0 and 2");
    // The searches pass over a run file the user may not read, as any other.
    DBERROR error;
    // Content 6 has exactly two files, both from one batch, so jane is left with the second. The
    // later checks ask as the administrator and are not affected.
    ASSERT_TRUE(m_engine->SetRights(m_admin, images[6][0], 0x033, error)) << Describe(error);
    EXPECT_EQ(Duplicates(m_user, Crc(contents[6]), kImage, CUUID()), std::vector<CUUID>{images[6][1]});

    // Content written to a file of the runs: the file goes to the settled index under its new
    // checksum.
    const auto moveTo = [&](std::size_t from, std::size_t index, std::size_t to) {
        // Moves the file in the model only; the caller then has to make the same change in the
        // store before answersHold is called again.
        const CUUID file = images[from][index];
        images[from].erase(images[from].begin() + static_cast<std::ptrdiff_t>(index));
        images[to].push_back(file);
        return file;
    };
    // The first file of content 3 came in a batch, so it lies in the runs when its content is
    // written anew as content 2.
    const CUUID rewritten = moveTo(3, 0, 2);
    ASSERT_NO_FATAL_FAILURE(Write(rewritten, contents[2]));
    EXPECT_EQ(Count("SELECT checksum_recent FROM engine_objects WHERE uuid = ?1", rewritten), 0);
    answersHold("a file of the runs rewritten");
    // A checksum changed behind the engine's back, as the damage of a disk would: the same.
    const CUUID damaged = moveTo(4, 1, 0);
    // Element 0 of the checksum belongs in crc_lo and element 1 in crc_hi. The engine is not told
    // of this change, and still answersHold requires that runs and files agree afterwards.
    ASSERT_NO_FATAL_FAILURE(DamageWith("UPDATE engine_objects SET crc_lo = ?2, crc_hi = ?3 WHERE uuid = ?1", damaged,
                                       {Crc(contents[0])[0], Crc(contents[0])[1]}));
    answersHold("a checksum of the runs changed in the store");
    // Deleted files leave the runs.
    for (const std::size_t content : {5u, 1u}) {
        // The last file of each of these contents came in a batch. Content 5 goes from two files
        // to one and must drop out of the walk; content 1 goes from three to two and must stay in
        // it.
        const CUUID file = images[content].back();
        images[content].pop_back();
        std::vector<IServerEngine::DeleteFailure> failures;
        int deleted = 0;
        ASSERT_TRUE(m_engine->DeleteItems(m_admin, {file}, nullptr, failures, deleted, error)) << Describe(error);
        ASSERT_EQ(deleted, 1);
    }
    answersHold("files of the runs deleted");
    // More batches after all that, and the searches still agree.
    for (const std::vector<int>& of : std::vector<std::vector<int>>{{5, 5, 6}, {4}, {1, 0, 3, 2}})
        ASSERT_NO_FATAL_FAILURE(batch(of));
    answersHold("more batches");
}

// The walk of duplicated checksums reads them a step at a time and asks who may read the files
// of a checksum only when it found two or more: a checksum of more files than a step holds, one
// whose files the caller may not read but one, and single checksums between them answer the same
// whether the files are in the runs (batches that give the checksums) or settled (checksums
// written later).
TEST_F(ChecksumTest, TheWalkOfDuplicatedChecksumsStepsOverChecksumsOfManyFiles)
{
    // Ascending: 40 single ones, many (150 files), 70 single ones, hidden (100 files of which the
    // user may read one), pair (2 files), and 10 single ones again.
    const auto crc = [](std::uint32_t n) { return CCRC64(n, n * 2654435761u); };
    // Entry i is the number from which file i gets its checksum. There are 40 + 150 + 70 + 100 + 2
    // + 10 = 372 files with 123 different checksums: many is 140, hidden 211 and pair 212.
    std::vector<std::uint32_t> of;
    std::uint32_t n = 100;
    for (int i = 0; i < 40; ++i)
        of.push_back(n++);
    const std::uint32_t many = n++;
    of.insert(of.end(), 150, many);
    for (int i = 0; i < 70; ++i)
        of.push_back(n++);
    const std::uint32_t hidden = n++;
    of.insert(of.end(), 100, hidden);
    const std::uint32_t pair = n++;
    of.insert(of.end(), 2, pair);
    for (int i = 0; i < 10; ++i)
        of.push_back(n++);
    // The same files are built twice, first in the runs and then in the settled index, and both
    // rounds must give the same answers.
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled" : "in the runs");
        CUUID folder;
        DBERROR error;
        ASSERT_TRUE(m_engine->AddContainer(m_admin, m_data, settled ? "settled" : "runs", ObjectRecord::kTypeFolder,
                                           folder, error))
            << Describe(error);
        std::vector<NewFileRecord> files;
        for (std::size_t i = 0; i < of.size(); ++i) {
            NewFileRecord file;
            file.name = "f" + std::to_string(i) + ".png";
            file.type = kImage;
            file.size = 10;
            // Without a checksum a file does not enter the runs. The settled round therefore adds
            // its files bare and sets their checksums with an UPDATE afterwards.
            file.checksum = settled ? CCRC64() : crc(of[i]);
            files.push_back(file);
        }
        // In batches of every size up to a few dozen files.
        std::vector<CUUID> uuids;
        // Sizes go 1, 2, 3 and so on, and would start again at 1 after 37. The step adds the old
        // size to first before size changes. The first 26 batches hold 351 files, and min cuts the
        // 27th to the 21 that are left.
        for (std::size_t first = 0, size = 1; first < files.size(); first += size, size = size % 37 + 1) {
            const std::vector<NewFileRecord> batch(
                files.begin() + static_cast<std::ptrdiff_t>(first),
                files.begin() + static_cast<std::ptrdiff_t>(std::min(files.size(), first + size)));
            std::vector<CUUID> made;
            ASSERT_TRUE(m_engine->AddFiles(m_admin, folder, batch, made, error)) << Describe(error);
            uuids.insert(uuids.end(), made.begin(), made.end());
        }
        ASSERT_EQ(uuids.size(), of.size());
        bool readableOne = false;
        for (std::size_t i = 0; i < of.size(); ++i) {
            if (settled) {
                ASSERT_NO_FATAL_FAILURE(DamageWith("UPDATE engine_objects SET crc_lo = ?2, crc_hi = ?3 WHERE uuid = ?1",
                                                   uuids[i], {crc(of[i])[0], crc(of[i])[1]}));
            }
            // exchange returns the old value, so the first hidden file finds false and keeps its
            // rights, and each later one finds true and is closed to jane. The test for hidden
            // comes first, so other files leave the flag alone.
            if (of[i] == hidden && std::exchange(readableOne, true)) {
                ASSERT_TRUE(m_engine->SetRights(m_admin, uuids[i], 0x033, error)) << Describe(error);
            }
        }
        const bool kept = ChecksumRuns::Kept(m_db.GetDialect());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM engine_objects WHERE checksum_recent = 1"),
                  settled || !kept ? 0 : static_cast<std::int64_t>(of.size()));
        EXPECT_EQ(kez::test::RunsAtOddsWithFiles(m_db), 0);
        // Three checksums are expected; the limit of ten only ends a walk that does not advance.
        const auto walk = [&](SessionId session) {
            std::vector<std::uint64_t> walked;
            CCRC64 checksum;
            for (bool found = true; found && walked.size() < 10;) {
                EXPECT_TRUE(m_engine->NextDuplicateChecksum(session, kImage, checksum, found, error))
                    << Describe(error);
                if (found)
                    walked.push_back(checksum.ToUInt64());
            }
            return walked;
        };
        EXPECT_EQ(walk(m_admin),
                  (std::vector<std::uint64_t>{crc(many).ToUInt64(), crc(hidden).ToUInt64(), crc(pair).ToUInt64()}));
        // jane may read one of the hidden files, which makes no duplicate for her, so the walk
        // must leave that checksum out and still go on to pair.
        EXPECT_EQ(walk(m_user), (std::vector<std::uint64_t>{crc(many).ToUInt64(), crc(pair).ToUInt64()}));
        // A search for the checksum itself does give her the one file she may read: it does not
        // ask for a second.
        EXPECT_EQ(Duplicates(m_user, crc(hidden), kImage, CUUID()).size(), 1u);
        // The folder goes with its files, so that the next round finds its own alone.
        std::vector<IServerEngine::DeleteFailure> failures;
        int deleted = 0;
        ASSERT_TRUE(m_engine->DeleteItems(m_admin, {folder}, nullptr, failures, deleted, error)) << Describe(error);
        // The 372 files and the folder itself make 373.
        EXPECT_EQ(deleted, static_cast<int>(of.size()) + 1);
        EXPECT_EQ(kez::test::RunsAtOddsWithFiles(m_db), 0);
    }
}

// The last level of the runs takes the runs the level below it makes and merges its own once it
// holds as many as a level merges: the runs stay few however many batches come, and the
// searches answer as before.
TEST_F(ChecksumTest, TheLastLevelOfTheRunsMergesItsOwnRuns)
{
    // The case looks at the runs themselves, so it has nothing to check on a store without them.
    if (!ChecksumRuns::Kept(m_db.GetDialect()))
        GTEST_SKIP() << "the store keeps no runs";
    // A batch of two files fills a run of level 0; 3 * 2^4 of them make a run of the last level
    // (5), and twice as many a second one there, which merges with the first.
    constexpr int kBatches = 2 * 3 * 16 + 5;
    // Only 61 different checksums, taken in turn, so files n and n + 61 are duplicates. The + 1
    // keeps the first part from being 0 when n is a multiple of 61.
    const auto crc = [](int n) { return CCRC64(static_cast<std::uint32_t>(n % 61 + 1), 2654435761u * (n % 61)); };
    std::map<std::uint64_t, int> counts;
    for (int b = 0; b < kBatches; ++b) {
        std::vector<NewFileRecord> files(2);
        for (int i = 0; i < 2; ++i) {
            files[i].name = "b" + std::to_string(b) + "-" + std::to_string(i) + ".png";
            files[i].type = kImage;
            files[i].size = 10;
            files[i].checksum = crc(2 * b + i);
            // The case's own count of files for each checksum, from which the expected answers are
            // worked out at the end.
            ++counts[files[i].checksum.ToUInt64()];
        }
        std::vector<CUUID> made;
        DBERROR error;
        ASSERT_TRUE(m_engine->AddFiles(m_admin, m_data, files, made, error)) << Describe(error);
        // After 48 batches of two files: 48 runs of level 0 make 16 of level 1, then 8, 4 and 2 of
        // levels 2 to 4, and 1 of level 5, with nothing left in between.
        if (b == 3 * 16 - 1) {
            EXPECT_EQ(kez::test::RunsByLevel(m_db), (std::map<int, std::int64_t>{{5, 1}})) << "the first run of it";
        }
    }
    const std::map<int, std::int64_t> levels = kez::test::RunsByLevel(m_db);
    EXPECT_EQ(levels.count(5) ? levels.at(5) : 0, 1) << "the two runs of the last level merged";
    std::int64_t runs = 0;
    for (const auto& [level, count] : levels)
        runs += count;
    // An upper bound of seven: at most two runs of level 0 waiting for a third, one on each of
    // levels 1 to 4 waiting for a second, and the one of the last level.
    EXPECT_LE(runs, 2 + 4 * 1 + 1);
    EXPECT_EQ(kez::test::RunsAtOddsWithFiles(m_db), 0);
    std::vector<std::uint64_t> expected;
    // The map is ordered by the checksum's value, so expected comes out in the ascending order
    // that the walk must have.
    for (const auto& [value, count] : counts) {
        if (count >= 2)
            expected.push_back(value);
    }
    std::vector<std::uint64_t> walked;
    CCRC64 checksum;
    // Ends one past the expected number at the latest, so a walk that goes on too long fails the
    // comparison instead of running forever.
    for (bool found = true; found && walked.size() <= expected.size();) {
        DBERROR error;
        EXPECT_TRUE(m_engine->NextDuplicateChecksum(m_admin, kImage, checksum, found, error)) << Describe(error);
        if (found)
            walked.push_back(checksum.ToUInt64());
    }
    EXPECT_EQ(walked, expected);
    // Of the 202 files, numbers 7, 68, 129 and 190 share this checksum, so four are expected, well
    // below the limit in Duplicates.
    EXPECT_EQ(Duplicates(m_admin, crc(7), kImage, CUUID()).size(), static_cast<std::size_t>(counts[crc(7).ToUInt64()]));
}

// Writes three contents, damages the last one, and expects the restore to bring back the newest
// earlier content that still gives its checksum, recorded as one change.
TEST_F(ChecksumTest, RestoreBringsBackTheNewestEarlierContentThatHolds)
{
    // Three different sizes, so the size alone already tells which content came back.
    const std::vector<std::uint8_t> first = Bytes(700000, 1), second = Bytes(1200, 2), third = Bytes(900, 3);
    struct SCase
    {
        const char* label;
        // Damage to the current content and, when given, to the version written second.
        const char* damage;
        // When set, the newest earlier content is spoiled too, and the restore has to go one
        // further back, to first.
        bool damageSecond;
        const std::vector<std::uint8_t>* expected;
    };
    // In the second case the file's own row claims to have no content. Such a row must not be
    // taken for that of a file that is really empty, and second has to come back.
    const std::vector<SCase> cases = {
        {"a chunk altered", "UPDATE engine_content SET data = ?2 WHERE object = ?1", false, &second},
        {"checksum null with size 0", "UPDATE engine_objects SET size = 0, crc_lo = 0, crc_hi = 0 WHERE uuid = ?1",
         false, &second},
        {"marked defect, the newest earlier one damaged too", "UPDATE engine_objects SET defect = 1 WHERE uuid = ?1",
         true, &first},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        const CUUID file = AddFile(std::string(c.label) + ".png");
        // The next write turns this content into an earlier one. After the three writes third is
        // current, and second is the newest that can be restored.
        ASSERT_NO_FATAL_FAILURE(Write(file, first));
        ASSERT_NO_FATAL_FAILURE(Write(file, second));
        ASSERT_NO_FATAL_FAILURE(Write(file, third));
        ASSERT_NO_FATAL_FAILURE(Damage(c.damage, file));
        // Spoils the current bytes in all the cases. Where c.damage touches only the file's row,
        // the restore could otherwise find the content whole and keep it.
        ASSERT_NO_FATAL_FAILURE(
            Damage("UPDATE engine_content SET data = ?2 WHERE object = ?1 AND chunk = 0", file, {1, 2}));
        if (c.damageSecond) {
            // The highest version number is the content replaced last, which is second; its chunks
            // are overwritten with a single zero byte.
            ASSERT_NO_FATAL_FAILURE(Damage("UPDATE engine_version_chunks SET data = ?2 WHERE object = ?1 AND "
                                           "version = (SELECT MAX(version) FROM engine_version_chunks WHERE "
                                           "object = ?1)",
                                           file));
        }
        std::vector<HistoryRecord> before;
        DBERROR error;
        ASSERT_TRUE(m_engine->GetHistory(m_admin, file, before, error)) << Describe(error);

        ASSERT_TRUE(m_engine->RestoreFile(m_admin, file, error)) << Describe(error);
        const ObjectRecord object = Object(file);
        EXPECT_FALSE(object.defect);
        EXPECT_EQ(object.size, c.expected->size());
        EXPECT_EQ(object.checksum, Crc(*c.expected));
        EXPECT_TRUE(Read(file) == *c.expected);
        std::vector<HistoryRecord> after;
        ASSERT_TRUE(m_engine->GetHistory(m_admin, file, after, error)) << Describe(error);
        // Exactly one new entry, whichever earlier content was used.
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.back().changes, CVHistoryBaseTypes::eChangeData | CVHistoryBaseTypes::eChangeState);
        // Four changes: the three writes and the restore. The same count after the second restore
        // shows that merely verifying a file announces nothing.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM engine_notifications WHERE first = ?1 AND kind = " +
                            std::to_string(Notification::kFileChanged),
                        file),
                  4);
        // Restored, it is whole: a second restore verifies it and changes nothing.
        EXPECT_TRUE(m_engine->RestoreFile(m_admin, file, error)) << Describe(error);
        EXPECT_EQ(Object(file).checksum, Crc(*c.expected));
        std::vector<HistoryRecord> verified;
        ASSERT_TRUE(m_engine->GetHistory(m_admin, file, verified, error)) << Describe(error);
        EXPECT_EQ(verified.size(), after.size());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM engine_notifications WHERE first = ?1 AND kind = " +
                            std::to_string(Notification::kFileChanged),
                        file),
                  4);
    }
}

// The counterpart of the case before: the bytes still give the checksum, so the mark alone is
// wrong. The file was written once, so there is no earlier content that could have been used
// instead.
TEST_F(ChecksumTest, RestoreOfASoundFileMarkedDefectOnlyClearsTheMark)
{
    const CUUID file = AddFile("marked.png");
    const std::vector<std::uint8_t> bytes = Bytes(100, 5);
    ASSERT_NO_FATAL_FAILURE(Write(file, bytes));
    ASSERT_NO_FATAL_FAILURE(Damage("UPDATE engine_objects SET defect = 1 WHERE uuid = ?1", file));
    DBERROR error;
    ASSERT_TRUE(m_engine->RestoreFile(m_admin, file, error)) << Describe(error);
    EXPECT_FALSE(Object(file).defect);
    EXPECT_TRUE(Read(file) == bytes);
}

// Restoring a file that is not marked defect amounts to a check of its content. It must leave no
// trace in history or notifications, whether the content holds or not.
TEST_F(ChecksumTest, RestoreVerifiesSoundFilesWithoutChangingThem)
{
    const CUUID sound = AddFile("sound.png");
    ASSERT_NO_FATAL_FAILURE(Write(sound, Bytes(100, 1)));
    const CUUID empty = AddFile("empty.png");
    ASSERT_NO_FATAL_FAILURE(Write(empty, {}));
    // Same size, other bytes: only the checksum tells.
    const CUUID altered = AddFile("altered.png");
    ASSERT_NO_FATAL_FAILURE(Write(altered, Bytes(100, 2)));
    // Overwrites the content in the store only, so the file's row keeps the checksum of the bytes
    // that were written.
    ASSERT_NO_FATAL_FAILURE(
        Damage("UPDATE engine_content SET data = ?2 WHERE object = ?1", altered, StoreValue::Bytes(100, 0xAA)));
    struct SCase
    {
        const char* label;
        CUUID uuid;
        bool damaged;
    };
    for (const SCase& c : std::vector<SCase>{{"a sound file", sound, false},
                                             {"empty content", empty, false},
                                             {"bytes that do not give the checksum", altered, true}}) {
        SCOPED_TRACE(c.label);
        DBERROR error;
        std::vector<HistoryRecord> before;
        ASSERT_TRUE(m_engine->GetHistory(m_admin, c.uuid, before, error)) << Describe(error);
        // Counts notifications of all kinds for this file, not only those of changed content, so
        // that an unexpected one of another kind shows too.
        const std::int64_t notes = Count("SELECT COUNT(*) FROM engine_notifications WHERE first = ?1", c.uuid);
        if (c.damaged) {
            // Damaged, with no earlier content to go back to: never reported as verified.
            EXPECT_FALSE(m_engine->RestoreFile(m_admin, c.uuid, error));
            EXPECT_EQ(error.GetCode(), EngineError::errChecksumInvalid) << Describe(error);
        } else {
            EXPECT_TRUE(m_engine->RestoreFile(m_admin, c.uuid, error)) << Describe(error);
        }
        std::vector<HistoryRecord> after;
        ASSERT_TRUE(m_engine->GetHistory(m_admin, c.uuid, after, error)) << Describe(error);
        // Checked for the refused restore as well: an attempt that fails must not appear in the
        // history either.
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM engine_notifications WHERE first = ?1", c.uuid), notes);
    }
}

TEST_F(ChecksumTest, RestoreRefusesWhatItCannotOrMayNotRestore)
{
    // Written only once, so there is no earlier content when the current one turns out to be
    // damaged.
    const CUUID alone = AddFile("alone.png");
    ASSERT_NO_FATAL_FAILURE(Write(alone, Bytes(100, 2)));
    ASSERT_NO_FATAL_FAILURE(Damage("UPDATE engine_content SET data = ?2 WHERE object = ?1", alone));
    // Written twice, so an earlier content could be restored. The refusal that jane gets can then
    // come only from her rights.
    const CUUID foreign = AddFile("foreign.png");
    ASSERT_NO_FATAL_FAILURE(Write(foreign, Bytes(100, 3)));
    ASSERT_NO_FATAL_FAILURE(Write(foreign, Bytes(100, 4)));
    ASSERT_NO_FATAL_FAILURE(Damage("UPDATE engine_content SET data = ?2 WHERE object = ?1", foreign));

    struct SCase
    {
        const char* label;
        SessionId session;
        CUUID uuid;
        int code;
    };
    const std::vector<SCase> cases = {
        {"no earlier content", m_admin, alone, EngineError::errChecksumInvalid},
        {"a user without the write bit", m_user, foreign, EngineError::errAccessDenied},
        {"a project", m_admin, m_data, EngineError::errInvalidArgument},
        {"no object", m_admin, kUnknown, EngineError::errCantOpenRead},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        DBERROR error;
        EXPECT_FALSE(m_engine->RestoreFile(c.session, c.uuid, error));
        EXPECT_EQ(error.GetCode(), c.code) << Describe(error);
    }
    // Still the checksum of the second write, although the bytes behind it are damaged: the
    // refused attempt did not put the first content in its place.
    EXPECT_EQ(Object(foreign).checksum, Crc(Bytes(100, 4))) << "a refused restore changes nothing";
}

// Shows both ends of the life of earlier contents: new writes push out the oldest, and removing
// the file takes the rest along.
TEST_F(ChecksumTest, WritesKeepAFewEarlierContentsThatGoWithTheFile)
{
    const CUUID file = AddFile("often.png");
    // Six writes leave five earlier contents. The counts below can be reached only while kKept is
    // at most five, so a larger kKept needs more writes here.
    for (std::uint8_t i = 0; i < 6; ++i)
        ASSERT_NO_FATAL_FAILURE(Write(file, Bytes(300000, i)));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM engine_content_versions WHERE object = ?1", file), ContentVersions::kKept);
    // Counts the versions that still have chunks, since an entry dropped from the list of versions
    // must not leave its bytes behind.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT version) FROM engine_version_chunks WHERE object = ?1", file),
              ContentVersions::kKept);
    DBERROR error;
    ASSERT_TRUE(m_engine->Remove(m_admin, file, CUUID(), error)) << Describe(error);
    // The three tables that hold earlier contents; none may keep a row of a removed file.
    for (const char* table : {"engine_content_versions", "engine_version_units", "engine_version_chunks"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE object = ?1", file), 0);
    }
}

} // namespace
