/*
 * Checks stored and recomputed checksums, the search for files of equal content and the restoring
 * of damaged content, through CKezDbI and CVDBFile on a test server. The fixture writes known
 * bytes, so the server's answers can be compared with Crc of the same vectors. GetCheckSum answers
 * the checksum recorded for a file, while CalcCheckSum reads the content again. Damage goes past
 * the session straight into the server's store, which is how the two come to disagree. Restoring
 * goes back to earlier content, so a damaged file must have been written twice before that can
 * succeed.
 */
#include "FilePoolFixture.h"

#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "support/Crc64Of.h"
#include "support/StoredContentDamage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using kez::engine::EngineError;

namespace {

// The bytes count up from seed * 31 and wrap at 256, so size and seed fix the content and its
// checksum. Seed 1 starts with 31, 32, 33 and reaches 0 at index 225.
std::vector<std::uint8_t> ChecksumBytes(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 31 + i);
    return bytes;
}

// Three images and a scene of one content, one image of another, the fixture's files without
// stored content.
class KezDbIChecksumTest : public kez::test::FilePoolFixture
{
protected:
    // Gives up at the first file that cannot be added or written. The tests look files up with
    // operator[], which would quietly answer a null uuid for a name that is not there.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FilePoolFixture::SetUp());
        for (const char* name : {"a.png", "b.png", "c.png", "d.scn", "other.png"}) {
            const std::uint16_t type = std::strcmp(name, "d.scn") == 0 ? kTypeScene : kTypeImage;
            const CUUID uuid = AddFile(name, type);
            ASSERT_FALSE(uuid.IsNull());
            ASSERT_NO_FATAL_FAILURE(Write(uuid, std::strcmp(name, "other.png") == 0 ? m_other : m_same));
            m_files[name] = uuid;
        }
    }

    // Works on the engine behind the session and puts the file into m_empty. ASSERT_ macros need a
    // void function, so the checks here are not fatal; if no uuid comes back the result is null,
    // and the caller has to test for it.
    CUUID AddFile(const char* name, std::uint16_t type)
    {
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        EXPECT_TRUE(m_db.GetEngineSession(engine, session));
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = type;
        std::vector<CUUID> uuids;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->AddFiles(session, m_empty, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }

    // Hands the content over as one unit whose reader is asked for piece after piece. The reader
    // refers to bytes, which must live until WriteUnits returns, and answers how many bytes it
    // copied: 0 once the vector is used up, and at once for an empty one.
    void Write(const CUUID& file, const std::vector<std::uint8_t>& bytes)
    {
        kez::engine::NewUnit unit;
        std::size_t position = 0;
        unit.reader = [&bytes, position](void* buffer, std::size_t size) mutable -> long {
            const std::size_t n = std::min(size, bytes.size() - position);
            // The data pointer of an empty vector may be null, and memcpy must not be given that
            // even for 0 bytes.
            if (n > 0)
                std::memcpy(buffer, bytes.data() + position, n);
            position += n;
            return static_cast<long>(n);
        };
        ASSERT_TRUE(m_db.WriteUnits(file, {unit}, std::nullopt, {})) << Describe(m_db);
    }

    // Alters the stored content as a failing disk would.
    void DamageContent(const CUUID& file)
    {
        std::string failure;
        // The server's database is opened directly, beside the session, so the change does not
        // pass through the code that records size and checksum.
        const auto store = kez::test::OpenServerDatabase(m_root.ServerFolder(kServer), failure);
        ASSERT_TRUE(store) << failure;
        kez::engine::StoreError error;
        auto transaction = store->Begin(kez::engine::ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        const kez::engine::EngineSql sql(store->GetDialect());
        // Every content row of the file shrinks to a single byte, so a.png no longer adds up to
        // its 600000 bytes while its recorded checksum stands.
        ASSERT_TRUE(sql.Run(
            *transaction, "UPDATE engine_content SET data = ?2 WHERE object = ?1",
            {kez::engine::StoreValue::Uuid(file), kez::engine::StoreValue::Blob(kez::engine::StoreValue::Bytes(1, 0))},
            error))
            << error.message;
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
        store->Close();
    }

    const std::vector<std::uint8_t> m_same = ChecksumBytes(600000, 1);
    const std::vector<std::uint8_t> m_other = ChecksumBytes(600, 2);
    std::map<std::string, CUUID> m_files;
};

struct SProgress
{
    // One entry for each call of Report, so the size is the number of calls and the last entry the
    // final progress.
    std::vector<std::uint64_t> done;
    std::uint64_t total = 0;
    // The report with this number asks to stop. With 1 the first call already returns false; the
    // default is never reached in practice.
    std::size_t stopAfter = SIZE_MAX;

    // Has the form of the callback that CalcCheckSum takes, and the context passed along must be
    // an SProgress. True lets the calculation go on, false ends it with errCantGetChecksum.
    static bool Report(std::uint64_t done, std::uint64_t total, void* context)
    {
        auto* self = static_cast<SProgress*>(context);
        self->done.push_back(done);
        self->total = total;
        return self->done.size() < self->stopAfter;
    }
};

TEST_F(KezDbIChecksumTest, StoredAndRecomputedChecksumsAgree)
{
    const CUUID a = m_files["a.png"];
    EXPECT_EQ(m_db.GetCheckSum(a), Crc(m_same));
    CCRC64 computed;
    EXPECT_EQ(m_db.CalcCheckSum(a, computed, nullptr), 0) << Describe(m_db);
    EXPECT_EQ(computed, Crc(m_same));

    SProgress progress;
    EXPECT_EQ(m_db.CalcCheckSum(a, computed, &SProgress::Report, &progress), 0) << Describe(m_db);
    EXPECT_EQ(computed, Crc(m_same));
    // Calling back() on an empty vector is undefined, so the test has to end here if no progress
    // was reported.
    ASSERT_FALSE(progress.done.empty());
    EXPECT_EQ(progress.done.back(), m_same.size());
    EXPECT_EQ(progress.total, m_same.size());

    const CUUID empty = AddFile("empty.png", kTypeImage);
    ASSERT_NO_FATAL_FAILURE(Write(empty, {}));
    // Empty content has the checksum (1, 1) and not a null one, which leaves null free to mark a
    // failed call.
    EXPECT_EQ(m_db.GetCheckSum(empty), CCRC64(1, 1));
    EXPECT_EQ(m_db.CalcCheckSum(empty, computed, nullptr), 0) << Describe(m_db);
    EXPECT_EQ(computed, CCRC64(1, 1)) << "empty content computes as the server stores it";

    ASSERT_NO_FATAL_FAILURE(DamageContent(a));
    // Recorded when the content was written, so the damage does not show here; only reading the
    // content finds it too short.
    EXPECT_EQ(m_db.GetCheckSum(a), Crc(m_same));
    EXPECT_EQ(m_db.CalcCheckSum(a, computed, nullptr), EngineError::errCantOpenRead)
        << "content that no longer adds up to the size";
    // The variable still held (1, 1) from the empty file, so a null value proves that the failing
    // call reset it.
    EXPECT_TRUE(computed.IsNull());
}

TEST_F(KezDbIChecksumTest, ChecksumCallsFailWithTheReason)
{
    SProgress stopping;
    stopping.stopAfter = 1;
    CCRC64 computed;
    EXPECT_EQ(m_db.CalcCheckSum(m_files["a.png"], computed, &SProgress::Report, &stopping),
              EngineError::errCantGetChecksum);
    EXPECT_TRUE(computed.IsNull());

    std::unique_ptr<CKezDbI> jane = LoginUser("jane");
    // The highest hex digit belongs to everyone else. With 0x033 it is 0, which takes the read bit
    // from jane and leaves the Administrator's access alone.
    ASSERT_TRUE(m_db.SetAccessRights(m_files["b.png"], 0x033)) << Describe(m_db);
    struct SCase
    {
        const char* label;
        CKezDbI* db;
        CUUID uuid;
        int code;
    };
    const std::vector<SCase> cases = {
        {"no read bit", jane.get(), m_files["b.png"], EngineError::errAccessDenied},
        {"no object", &m_db, CUUID("{6B29FC40-CA47-1067-B31D-00DD010662DA}"), EngineError::errCantOpenRead},
        {"the top level", &m_db, CUUID(), EngineError::errInvalidArgument},
        {"a folder", &m_db, m_assets, EngineError::errInvalidArgument},
        {"no stored content", &m_db, m_scene, EngineError::errCantOpenRead},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A last error stays until it is cleared, so without this a case could pass on the code
        // left by the one before it.
        c.db->ClearLastError();
        EXPECT_EQ(c.db->CalcCheckSum(c.uuid, computed, nullptr), c.code);
        EXPECT_EQ(c.db->GetLastError(), c.code);
        // For the scene without stored content only the recomputation has to fail; nothing is
        // claimed about its recorded checksum.
        if (c.uuid != m_scene) {
            c.db->ClearLastError();
            EXPECT_TRUE(c.db->GetCheckSum(c.uuid).IsNull());
            EXPECT_EQ(c.db->GetLastError(), c.code);
        }
    }
}

TEST_F(KezDbIChecksumTest, DuplicatesAreListedAsThePageWalksThem)
{
    const CUUID a = m_files["a.png"];
    CVDBFile file(&m_db);
    // A null cursor starts the search. The uuid found is written into it, so passing the same
    // variable again moves on to the next one.
    CUUID cursor;
    ASSERT_TRUE(file.GetNextDuplicate(a, cursor, false)) << Describe(m_db);
    EXPECT_NE(cursor, a);
    CUUID none;
    EXPECT_FALSE(file.GetNextDuplicate(m_files["other.png"], none, false));
    EXPECT_EQ(file.GetLastError(), 0) << "no duplicate is no failure";

    // Every type in turn, the object itself skipped, as the Duplicates page does.
    const CCRC64 checksum = m_db.GetCheckSum(a);
    std::map<int, std::vector<CUUID>> byType;
    for (const int type : {int(kTypeScene), int(kTypeImage), 50}) {
        // This overload knows just a checksum and a type, so it returns a as well, unlike the
        // search that starts from a's uuid.
        for (CUUID next; file.GetNextDuplicate(checksum, type, next);) {
            if (next != a)
                byType[type].push_back(next);
            // Stops a walk that keeps on returning other files; three at most are right for all
            // the types together.
            ASSERT_LT(byType[type].size(), 10u);
        }
    }
    EXPECT_EQ(byType[kTypeScene], std::vector<CUUID>{m_files["d.scn"]});
    ASSERT_EQ(byType[kTypeImage].size(), 2u);
    // Compared as sets because the order of the two equal images is left open.
    EXPECT_EQ(std::set<CUUID>(byType[kTypeImage].begin(), byType[kTypeImage].end()),
              (std::set<CUUID>{m_files["b.png"], m_files["c.png"]}));
    EXPECT_TRUE(byType[50].empty());

    // A user who may read none of the others finds no duplicate.
    for (const char* name : {"b.png", "c.png", "d.scn"})
        ASSERT_TRUE(m_db.SetAccessRights(m_files[name], 0x033)) << Describe(m_db);
    std::unique_ptr<CKezDbI> jane = LoginUser("jane");
    CVDBFile janes(jane.get());
    CUUID hers;
    EXPECT_FALSE(janes.GetNextDuplicate(a, hers, false));
    EXPECT_TRUE(hers.IsNull());

    CUUID unknown;
    // False alone does not tell the end of the list from a failure. Here the last error is set,
    // while for other.png above it stayed 0.
    EXPECT_FALSE(file.GetNextDuplicate(CUUID("{6B29FC40-CA47-1067-B31D-00DD010662DA}"), unknown, false));
    EXPECT_EQ(file.GetLastError(), EngineError::errCantOpenRead);
}

TEST_F(KezDbIChecksumTest, RestoreFileBringsADamagedFileBack)
{
    const CUUID other = m_files["other.png"];
    const std::vector<std::uint8_t> newer = ChecksumBytes(900, 7);
    // The second write turns the 600 bytes of m_other into the earlier content. The damage then
    // hits the 900 newer bytes, so the restore gives up the newer version and the size goes back
    // to 600.
    ASSERT_NO_FATAL_FAILURE(Write(other, newer));
    ASSERT_NO_FATAL_FAILURE(DamageContent(other));

    std::unique_ptr<CKezDbI> jane = LoginUser("jane");
    EXPECT_EQ(jane->RestoreFile(other), EngineError::errAccessDenied) << "the write bit is needed";
    EXPECT_EQ(m_db.RestoreFile(CUUID()), EngineError::errInvalidArgument);
    EXPECT_EQ(m_db.RestoreFile(m_show), EngineError::errInvalidArgument) << "a project";
    EXPECT_EQ(m_db.GetLastError(), EngineError::errInvalidArgument);
    // Sound content is kept: the call answers 0 and the checksum stays the same, so a restore is
    // no step back for a file that does not need one.
    EXPECT_EQ(m_db.RestoreFile(m_files["a.png"]), 0) << "a sound file is verified: " << Describe(m_db);
    EXPECT_EQ(m_db.GetCheckSum(m_files["a.png"]), Crc(m_same));

    ASSERT_EQ(m_db.RestoreFile(other), 0) << Describe(m_db);
    EXPECT_EQ(m_db.GetCheckSum(other), Crc(m_other));
    CCRC64 computed;
    // The recorded checksum alone would not prove that the bytes themselves are back, so they are
    // read again.
    EXPECT_EQ(m_db.CalcCheckSum(other, computed, nullptr), 0) << Describe(m_db);
    EXPECT_EQ(computed, Crc(m_other));
    EXPECT_EQ(m_db.GetFileSize(other), m_other.size());
    CVDBFile file(&m_db);
    EXPECT_EQ(file.Open(other), 0);
}

} // namespace

TEST_F(KezDbIChecksumTest, ContentAlteredInPlaceIsFoundByItsChecksumAndNeverVerified)
{
    const CUUID alone = AddFile("alone.png", kTypeImage);
    // These are the same bytes as in other.png, which is still sound at this point. That the
    // restore below fails therefore shows that it does not borrow content from another file with
    // an equal checksum.
    ASSERT_NO_FATAL_FAILURE(Write(alone, m_other));
    std::string failure;
    ASSERT_TRUE(kez::test::DamageStoredContent(kServer, alone, kez::test::EContentDamage::alterBytes, failure))
        << failure;
    // The size still adds up; only the recomputed checksum shows the damage.
    CCRC64 computed;
    EXPECT_EQ(m_db.CalcCheckSum(alone, computed, nullptr), 0) << Describe(m_db);
    EXPECT_NE(computed, m_db.GetCheckSum(alone));
    EXPECT_EQ(m_db.GetCheckSum(alone), Crc(m_other));
    // No earlier content holds: the restore fails and says so.
    EXPECT_EQ(m_db.RestoreFile(alone), EngineError::errChecksumInvalid);
    EXPECT_EQ(m_db.GetLastError(), EngineError::errChecksumInvalid);

    // With an earlier content to go back to, the file is whole again.
    const CUUID other = m_files["other.png"];
    ASSERT_NO_FATAL_FAILURE(Write(other, ChecksumBytes(900, 7)));
    ASSERT_TRUE(kez::test::DamageStoredContent(kServer, other, kez::test::EContentDamage::alterBytes, failure))
        << failure;
    ASSERT_EQ(m_db.RestoreFile(other), 0) << Describe(m_db);
    EXPECT_EQ(m_db.CalcCheckSum(other, computed, nullptr), 0) << Describe(m_db);
    EXPECT_EQ(computed, Crc(m_other));
    EXPECT_EQ(m_db.GetCheckSum(other), Crc(m_other));
}
