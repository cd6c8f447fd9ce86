#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/engine/EngineErrorText.h"
#include "base/platform/engine/core/ContentVersions.h"
#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engineapi/EngineError.h"
#include "support/Crc64Of.h"
#include "support/EngineFixture.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kServer = "Checksums";
constexpr const char* kUserPassword = "user secret";
constexpr std::uint16_t kImage = 49;
constexpr std::uint16_t kScene = 48;
const CUUID kUnknown("{6B29FC40-CA47-1067-B31D-00DD010662DA}");

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// A server whose store the case reaches directly, to damage content as a failing disk would,
// and a user "jane" of group 2 (the administrator's files are "everyone else" to her).
class ChecksumTest : public kez::test::EngineFixture
{
protected:
    ChecksumTest() : EngineFixture(kServer, "", "checksums") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EngineFixture::SetUp());
        StoreError storeError;
        ASSERT_TRUE(m_db.Open(ServerFolder(), storeError)) << storeError.message;
        DBERROR error;
        int id = 0;
        ASSERT_TRUE(m_engine->AddUser(m_admin, UserRecord{0, "jane", "Jane", 0, 2, {}, true}, kUserPassword, id, error))
            << Describe(error);
        ASSERT_TRUE(m_engine->OpenSession({}, m_user, error)) << Describe(error);
        UserRecord user;
        ASSERT_TRUE(m_engine->Login(m_user, "jane", kUserPassword, user, error)) << Describe(error);
    }
    void TearDown() override
    {
        m_db.Close();
        EngineFixture::TearDown();
    }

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

    void Write(const CUUID& file, const std::vector<std::uint8_t>& bytes)
    {
        std::size_t position = 0;
        DBERROR error;
        ASSERT_TRUE(m_engine->WriteContent(
            m_admin, file,
            [&](void* buffer, std::size_t size) -> long {
                const std::size_t n = std::min(size, bytes.size() - position);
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
        StoreError error;
        auto transaction = m_db.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        const EngineSql sql(m_db.GetDialect());
        std::vector<StoreValue> values = {StoreValue::Uuid(file)};
        if (statement.find("?2") != std::string::npos)
            values.push_back(StoreValue::Blob(data));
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
        std::int64_t value = -1;
        bool found = false;
        std::vector<StoreValue> values;
        if (file)
            values.push_back(StoreValue::Uuid(*file));
        EXPECT_TRUE(sql.ReadInt(*transaction, query, values, value, found, error)) << error.message;
        return value;
    }

    std::vector<CUUID> Duplicates(SessionId session, const CCRC64& checksum, int type, const CUUID& exclude)
    {
        std::vector<CUUID> found;
        CUUID cursor;
        for (;;) {
            bool more = false;
            DBERROR error;
            EXPECT_TRUE(m_engine->NextDuplicate(session, checksum, type, exclude, cursor, more, error))
                << Describe(error);
            if (!more || found.size() > 10)
                return found;
            found.push_back(cursor);
        }
    }

    kez::test::ServerDatabase m_db;
    SessionId m_user = 0;
};

TEST_F(ChecksumTest, GetChecksumAnswersTheStoredOneToReadersOnly)
{
    const CUUID file = AddFile("plate.png");
    const std::vector<std::uint8_t> bytes = Bytes(3000, 1);
    ASSERT_NO_FATAL_FAILURE(Write(file, bytes));
    const CUUID hidden = AddFile("hidden.png");
    DBERROR error;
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
        CCRC64 checksum(7, 7);
        DBERROR failure;
        EXPECT_EQ(m_engine->GetChecksum(c.session, c.uuid, checksum, failure), c.code == 0) << Describe(failure);
        EXPECT_EQ(failure.GetCode(), c.code);
        EXPECT_EQ(checksum, c.code == 0 ? Crc(bytes) : CCRC64());
    }
}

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
    std::sort(ordered.begin(), ordered.end(), [](const CUUID& a, const CUUID& b) {
        return std::memcmp(StoreValue::ToBytes(a).data(), StoreValue::ToBytes(b).data(), 16) < 0;
    });
    DBERROR error;
    ASSERT_TRUE(m_engine->SetRights(m_admin, ordered[1], 0x033, error)) << Describe(error);

    EXPECT_EQ(Duplicates(m_admin, Crc(same), kImage, CUUID()), ordered);
    EXPECT_EQ(Duplicates(m_admin, Crc(same), kScene, CUUID()), std::vector<CUUID>{scene});
    EXPECT_EQ(Duplicates(m_admin, Crc(same), -1, ordered[0]).size(), 3u) << "any type, without the one excluded";
    EXPECT_EQ(Duplicates(m_user, Crc(same), kImage, CUUID()), (std::vector<CUUID>{ordered[0], ordered[2]}))
        << "a file the user may not read is passed over";
    EXPECT_TRUE(Duplicates(m_admin, CCRC64(1, 1), -1, CUUID()).empty()) << "empty content is not compared";
    EXPECT_TRUE(Duplicates(m_admin, CCRC64(), -1, CUUID()).empty());
    EXPECT_TRUE(Duplicates(m_admin, Crc(Bytes(500, 9)), -1, CUUID()).empty());

    CUUID cursor;
    bool found = true;
    EXPECT_FALSE(m_engine->NextDuplicate(m_admin, Crc(same), 0x10000, CUUID(), cursor, found, error));
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
    EXPECT_FALSE(found);
}

// Files of one checksum may lie in either checksum index (the recent one of batches, the settled
// one); the searches read both in step, and a merge moves the recent files without changing what
// they answer.
TEST_F(ChecksumTest, DuplicateSearchesReadBothChecksumIndexes)
{
    const std::vector<std::uint8_t> x = Bytes(400, 5);
    const std::vector<std::uint8_t> y = Bytes(400, 6);
    const std::vector<std::uint8_t> z = Bytes(400, 7);
    const std::vector<CUUID> xs = {AddFile("x1.png"), AddFile("x2.png"), AddFile("x3.png")};
    const std::vector<CUUID> ys = {AddFile("y1.png"), AddFile("y2.png")};
    const std::vector<CUUID> zs = {AddFile("z1.png"), AddFile("z2.png")};
    for (const auto& [files, bytes] : {std::pair{xs, x}, std::pair{ys, y}, std::pair{zs, z}})
        for (const CUUID& file : files)
            ASSERT_NO_FATAL_FAILURE(Write(file, bytes));
    // x split over both, y only recent, z only settled.
    for (const CUUID& file : {xs[1], ys[0], ys[1]})
        ASSERT_NO_FATAL_FAILURE(Damage("UPDATE engine_objects SET checksum_recent = 1 WHERE uuid = ?1", file));
    const auto inUuidOrder = [](std::vector<CUUID> files) {
        std::sort(files.begin(), files.end(), [](const CUUID& a, const CUUID& b) {
            return std::memcmp(StoreValue::ToBytes(a).data(), StoreValue::ToBytes(b).data(), 16) < 0;
        });
        return files;
    };
    std::vector<std::uint64_t> ascending = {Crc(x).ToUInt64(), Crc(y).ToUInt64(), Crc(z).ToUInt64()};
    std::sort(ascending.begin(), ascending.end());
    const auto walk = [&] {
        std::vector<std::uint64_t> walked;
        CCRC64 checksum;
        for (bool found = true; found && walked.size() < 5;) {
            DBERROR error;
            EXPECT_TRUE(m_engine->NextDuplicateChecksum(m_admin, kImage, checksum, found, error)) << Describe(error);
            if (found)
                walked.push_back(checksum.ToUInt64());
        }
        return walked;
    };
    const auto answersHold = [&] {
        EXPECT_EQ(walk(), ascending);
        EXPECT_EQ(Duplicates(m_admin, Crc(x), kImage, CUUID()), inUuidOrder(xs));
        EXPECT_EQ(Duplicates(m_admin, Crc(y), -1, CUUID()), inUuidOrder(ys));
        EXPECT_EQ(Duplicates(m_admin, Crc(z), kImage, zs[0]), std::vector<CUUID>{zs[1]});
    };
    answersHold();

    const EngineSql sql(m_db.GetDialect());
    const auto recent = [&] { return Count("SELECT COUNT(*) FROM engine_objects WHERE checksum_recent = 1"); };
    const auto counted = [&] { return Count("SELECT recent_checksums FROM engine_server WHERE id = 1"); };
    // Counted below the limit, nothing moves; the count that reaches it merges them all.
    const auto count = [&](std::int64_t added) {
        StoreError error;
        auto transaction = m_db.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        ASSERT_TRUE(EngineSchema::CountRecentChecksums(*transaction, sql, added, error, 5)) << error.message;
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    };
    ASSERT_NO_FATAL_FAILURE(count(3));
    EXPECT_EQ(counted(), 3);
    EXPECT_EQ(recent(), 3);
    ASSERT_NO_FATAL_FAILURE(count(2));
    EXPECT_EQ(counted(), 0);
    EXPECT_EQ(recent(), 0);
    answersHold();

    // A batch puts its files with a checksum to seek into the recent index, and counts them,
    // where the store writes whole pages at each commit; no content and content that cannot be
    // verified stay settled.
    const bool split = m_db.GetDialect().CommitsWholePages();
    std::vector<NewFileRecord> batch(3);
    const std::vector<CCRC64> checksums = {Crc(x), CCRC64(), CCRC64(1, 1)};
    for (std::size_t i = 0; i < batch.size(); ++i) {
        batch[i].name = "batch" + std::to_string(i) + ".png";
        batch[i].type = kImage;
        batch[i].size = i == 0 ? x.size() : 0;
        batch[i].checksum = checksums[i];
    }
    std::vector<CUUID> made;
    DBERROR error;
    ASSERT_TRUE(m_engine->AddFiles(m_admin, m_data, batch, made, error)) << Describe(error);
    ASSERT_EQ(made.size(), 3u);
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(Count("SELECT checksum_recent FROM engine_objects WHERE uuid = ?1", made[i]), split && i == 0 ? 1 : 0)
            << i;
    EXPECT_EQ(counted(), split ? 1 : 0);
    std::vector<CUUID> withX = xs;
    withX.push_back(made[0]);
    EXPECT_EQ(Duplicates(m_admin, Crc(x), kImage, CUUID()), inUuidOrder(withX));
}

TEST_F(ChecksumTest, RestoreBringsBackTheNewestEarlierContentThatHolds)
{
    const std::vector<std::uint8_t> first = Bytes(700000, 1), second = Bytes(1200, 2), third = Bytes(900, 3);
    struct SCase
    {
        const char* label;
        // Damage to the current content and, when given, to the version written second.
        const char* damage;
        bool damageSecond;
        const std::vector<std::uint8_t>* expected;
    };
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
        ASSERT_NO_FATAL_FAILURE(Write(file, first));
        ASSERT_NO_FATAL_FAILURE(Write(file, second));
        ASSERT_NO_FATAL_FAILURE(Write(file, third));
        ASSERT_NO_FATAL_FAILURE(Damage(c.damage, file));
        ASSERT_NO_FATAL_FAILURE(
            Damage("UPDATE engine_content SET data = ?2 WHERE object = ?1 AND chunk = 0", file, {1, 2}));
        if (c.damageSecond) {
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
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.back().changes, CVHistoryBaseTypes::eChangeData | CVHistoryBaseTypes::eChangeState);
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

TEST_F(ChecksumTest, RestoreVerifiesSoundFilesWithoutChangingThem)
{
    const CUUID sound = AddFile("sound.png");
    ASSERT_NO_FATAL_FAILURE(Write(sound, Bytes(100, 1)));
    const CUUID empty = AddFile("empty.png");
    ASSERT_NO_FATAL_FAILURE(Write(empty, {}));
    // Same size, other bytes: only the checksum tells.
    const CUUID altered = AddFile("altered.png");
    ASSERT_NO_FATAL_FAILURE(Write(altered, Bytes(100, 2)));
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
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM engine_notifications WHERE first = ?1", c.uuid), notes);
    }
}

TEST_F(ChecksumTest, RestoreRefusesWhatItCannotOrMayNotRestore)
{
    const CUUID alone = AddFile("alone.png");
    ASSERT_NO_FATAL_FAILURE(Write(alone, Bytes(100, 2)));
    ASSERT_NO_FATAL_FAILURE(Damage("UPDATE engine_content SET data = ?2 WHERE object = ?1", alone));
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
    EXPECT_EQ(Object(foreign).checksum, Crc(Bytes(100, 4))) << "a refused restore changes nothing";
}

TEST_F(ChecksumTest, WritesKeepAFewEarlierContentsThatGoWithTheFile)
{
    const CUUID file = AddFile("often.png");
    for (std::uint8_t i = 0; i < 6; ++i)
        ASSERT_NO_FATAL_FAILURE(Write(file, Bytes(300000, i)));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM engine_content_versions WHERE object = ?1", file), ContentVersions::kKept);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT version) FROM engine_version_chunks WHERE object = ?1", file),
              ContentVersions::kKept);
    DBERROR error;
    ASSERT_TRUE(m_engine->Remove(m_admin, file, CUUID(), error)) << Describe(error);
    for (const char* table : {"engine_content_versions", "engine_version_units", "engine_version_chunks"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE object = ?1", file), 0);
    }
}

} // namespace
