/*
 * Checks that changes to a file's owner, dates, rights and content are refused or carried out
 * according to access bits and locks, and that each one carried out leaves a history entry and an
 * update record. All sessions share one server: m_db owns the files, m_jane and m_joe act as
 * everyone else, and m_listener collects the records. In a rights value the highest hex digit is
 * for everyone else, with 1 for reading and 2 for writing, so 0x133 lets jane read but not write.
 * History is counted before and after a call, and counted anew after any change made in between.
 */
#include "FilePoolFixture.h"
#include "UpdateListener.h"

#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "support/Crc64Of.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using kez::engine::EngineError;
using kez::engine::Notification;
using H = CVHistoryBaseTypes;

namespace {

// The bytes count up from seed * 13 and wrap at 256: seed 1 starts with 13, 14, 15 and seed 2 with
// 26, 27, 28. Source and target of a replacement thus differ in content as well as in size.
std::vector<std::uint8_t> WrittenBytes(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 13 + i);
    return bytes;
}

// Attribute writes and content replacement of files, as the batch workers make them: the
// Administrator, jane and joe (both of group 2, "everyone else" on the Administrator's files),
// and a listener of the update records.
class KezDbIFileWritesTest : public kez::test::FilePoolFixture
{
protected:
    // The listener is connected and logged in before a test makes its first change, so the records
    // that the test waits for are sent while it listens.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FilePoolFixture::SetUp());
        m_jane = LoginUser("jane");
        m_joe = LoginUser("joe");
        ASSERT_TRUE(m_jane && m_jane->IsValid() && m_joe && m_joe->IsValid());
        ASSERT_TRUE(m_listener.OpenServerAny(kServer, "LOCALHOST", kez::test::kPort)) << Describe(m_listener);
        ASSERT_TRUE(m_listener.Login("Administrator", kez::test::kAdminPassword)) << Describe(m_listener);
    }

    // A file of the Administrator in "/Empty" that everyone may read and write.
    CUUID AddFile(const std::string& name)
    {
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        EXPECT_TRUE(m_db.GetEngineSession(engine, session));
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = kTypeImage;
        std::vector<CUUID> uuids;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->AddFiles(session, m_empty, {file}, uuids, error)) << error.GetText();
        const CUUID uuid = uuids.empty() ? CUUID() : uuids.front();
        // Each of the three digits is 3, read and write, so a test starts from full access and
        // takes away just the bit it is about.
        EXPECT_TRUE(m_db.SetAccessRights(uuid, 0x333)) << Describe(m_db);
        return uuid;
    }

    // The reader is copied along with the unit and keeps its own position, so each copy begins at
    // the first byte. It reads from the caller's vector, which must live until WriteUnits returns.
    void Write(const CUUID& file, const std::vector<std::uint8_t>& bytes)
    {
        kez::engine::NewUnit unit;
        std::size_t position = 0;
        unit.reader = [&bytes, position](void* buffer, std::size_t size) mutable -> long {
            const std::size_t n = std::min(size, bytes.size() - position);
            if (n > 0)
                std::memcpy(buffer, bytes.data() + position, n);
            position += n;
            return static_cast<long>(n);
        };
        ASSERT_TRUE(m_db.WriteUnits(file, {unit}, std::nullopt, {})) << Describe(m_db);
    }

    // Opens the file anew on each call, so the list shows what the server has recorded by now. The
    // newest entry comes last, which is why the tests look at back().
    std::vector<CVHistoryEntry> History(const CUUID& uuid)
    {
        CVDBFile file(&m_db);
        EXPECT_EQ(file.Open(uuid), 0) << Describe(m_db);
        std::vector<CVHistoryEntry> history;
        // Nonzero is success here, the opposite of Open above, where success is 0.
        EXPECT_NE(file.GetHistory(history), 0);
        return history;
    }

    int Id(const CKezDbI& session) const { return session.GetUser().GetID(); }

    std::unique_ptr<CKezDbI> m_jane;
    std::unique_ptr<CKezDbI> m_joe;
    kez::test::CUpdateListener m_listener;
};

} // namespace

TEST_F(KezDbIFileWritesTest, EachSetterChecksRightsAndHoldsAndRecordsItsChange)
{
    const int janeId = Id(*m_jane);
    // set makes the change through the session it is given, and took reads the value back through
    // m_db. flag is the change expected in the history. Owner and rights share one flag and the
    // three dates another, so it is kind, the type of the update record, that tells the setters
    // apart.
    struct SCase
    {
        const char* label;
        std::function<bool(CKezDbI&, const CUUID&)> set;
        std::function<bool(const CUUID&)> took;
        std::uint32_t flag;
        int kind;
    };
    const std::vector<SCase> cases = {
        {"owner", [&](CKezDbI& s, const CUUID& f) { return CVDBFile(&s).SetOwner(janeId, f); },
         [&](const CUUID& f) { return CVDBFile(&m_db).GetOwner(f) == janeId; }, H::eChangeRights,
         Notification::kFileOwnerChanged},
        {"creation date", [](CKezDbI& s, const CUUID& f) { return CVDBFile(&s).SetDateCreated(f, 1111); },
         [&](const CUUID& f) { return m_db.GetDate(f, CKezDbI::eFileDateCreated) == 1111; }, H::eChangeDate,
         Notification::kFileCreationDateChanged},
        {"modification date", [](CKezDbI& s, const CUUID& f) { return CVDBFile(&s).SetDateModified(f, 2222); },
         [&](const CUUID& f) { return m_db.GetDate(f, CKezDbI::eFileDateModified) == 2222; }, H::eChangeDate,
         Notification::kFileModificationDateChanged},
        {"expiration date", [](CKezDbI& s, const CUUID& f) { return s.SetDate(f, 3333, CKezDbI::eFileDateExpiration); },
         [&](const CUUID& f) { return m_db.GetDate(f, CKezDbI::eFileDateExpiration) == 3333; }, H::eChangeDate,
         Notification::kFileExpirationDateChanged},
        {"access rights", [](CKezDbI& s, const CUUID& f) { return s.SetAccessRights(f, 0x311); },
         [&](const CUUID& f) { return m_db.GetAccessRights(f) == 0x311; }, H::eChangeRights,
         Notification::kFilePermissionChanged},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new file for each case keeps the entries and records of one setter from being taken
        // for those of another.
        const CUUID file = AddFile(std::string(c.label) + ".png");
        // jane without the write bit of her class (everyone else) is refused.
        ASSERT_TRUE(m_db.SetAccessRights(file, 0x133)) << Describe(m_db);
        // Counted after the rights were changed, because that change is itself an entry. The same
        // holds for the count after 0x333 is set below.
        std::size_t entries = History(file).size();
        EXPECT_FALSE(c.set(*m_jane, file));
        EXPECT_EQ(m_jane->GetLastError(), EngineError::errAccessDenied) << Describe(*m_jane);
        EXPECT_EQ(History(file).size(), entries) << "a refused write records nothing";
        EXPECT_FALSE(c.took(file));
        // With it she may.
        ASSERT_TRUE(m_db.SetAccessRights(file, 0x333)) << Describe(m_db);
        entries = History(file).size();
        EXPECT_TRUE(c.set(*m_jane, file)) << Describe(*m_jane);
        EXPECT_TRUE(c.took(file));
        ASSERT_EQ(History(file).size(), entries + 1);
        EXPECT_EQ(History(file).back().GetChanges(), c.flag);
        EXPECT_EQ(static_cast<int>(History(file).back().GetUserId()), janeId);
        // Put back what the others need: the Administrator owns it and everyone writes it.
        ASSERT_TRUE(CVDBFile(&m_db).SetOwner(1, file)) << Describe(m_db);
        ASSERT_TRUE(m_db.SetAccessRights(file, 0x333)) << Describe(m_db);

        // Held by joe: refused to everyone else, administrators too.
        ASSERT_TRUE(CVDBFile(m_joe.get()).Lock(file)) << Describe(*m_joe);
        for (CKezDbI* session : {&m_db, m_jane.get()}) {
            entries = History(file).size();
            EXPECT_FALSE(c.set(*session, file));
            EXPECT_EQ(session->GetLastError(), EngineError::errAccessDenied) << Describe(*session);
            // The code is the same errAccessDenied as for the missing write bit above, so the
            // details have to tell them apart: the first is 1 for a lock, and the fourth is the id
            // of the user who holds it.
            EXPECT_EQ(session->GetLastError(1), 1) << "a lock";
            EXPECT_EQ(session->GetLastError(4), Id(*m_joe));
            EXPECT_EQ(History(file).size(), entries);
        }
        ASSERT_TRUE(CVDBFile(m_joe.get()).Unlock(file)) << Describe(*m_joe);

        // The Administrator: one entry of its own, and an update record after jane's.
        entries = History(file).size();
        // Just owner and rights were put back, so in the date cases the value is already there
        // from jane's write. Writing the same date again still has to add an entry.
        EXPECT_TRUE(c.set(m_db, file)) << Describe(m_db);
        EXPECT_TRUE(c.took(file));
        const std::vector<CVHistoryEntry> history = History(file);
        ASSERT_EQ(history.size(), entries + 1);
        EXPECT_EQ(history.back().GetChanges(), c.flag);
        EXPECT_EQ(static_cast<int>(history.back().GetUserId()), Id(m_db));
        EXPECT_TRUE(m_listener.WaitFor(static_cast<std::uint32_t>(c.kind), file, CUUID(), CUUID()));
        EXPECT_TRUE(m_listener.WaitForCount(static_cast<std::uint32_t>(c.kind), file, 2));
    }
}

TEST_F(KezDbIFileWritesTest, ReplaceFileOverwritesTheTargetsContent)
{
    const std::vector<std::uint8_t> sourceBytes = WrittenBytes(700, 1);
    const std::vector<std::uint8_t> targetBytes = WrittenBytes(300, 2);
    const CUUID source = AddFile("source.png");
    const CUUID target = AddFile("target.png");
    ASSERT_NO_FATAL_FAILURE(Write(source, sourceBytes));
    ASSERT_NO_FATAL_FAILURE(Write(target, targetBytes));
    // Taken after both files were written, so the one entry added later can only be that of the
    // replacement.
    const std::size_t entries = History(target).size();

    ASSERT_TRUE(m_db.ReplaceFile(source, target)) << Describe(m_db);
    EXPECT_EQ(m_db.GetCheckSum(target), Crc(sourceBytes));
    EXPECT_EQ(m_db.GetFileSize(target), sourceBytes.size());
    CCRC64 computed;
    // Reads the target's bytes again, which shows that the content itself came over and not just
    // the recorded checksum.
    EXPECT_EQ(m_db.CalcCheckSum(target, computed, nullptr), 0) << Describe(m_db);
    EXPECT_EQ(computed, Crc(sourceBytes));
    // Only content is replaced: the target keeps its uuid, under which it is read here, and its
    // name.
    EXPECT_EQ(m_db.GetName(target), "target.png");
    const std::vector<CVHistoryEntry> history = History(target);
    ASSERT_EQ(history.size(), entries + 1);
    EXPECT_EQ(history.back().GetChanges(), static_cast<std::uint32_t>(H::eChangeData));
    EXPECT_TRUE(m_listener.WaitFor(Notification::kFileChanged, target, CUUID(), CUUID()));
    EXPECT_EQ(m_db.GetCheckSum(source), Crc(sourceBytes)) << "the source stays";
}

TEST_F(KezDbIFileWritesTest, ReplaceFileIsRefusedWhereItMayNotWriteOrRead)
{
    const CUUID source = AddFile("source.png");
    const CUUID target = AddFile("target.png");
    const CUUID unreadable = AddFile("unreadable.png");
    const CUUID unwritable = AddFile("unwritable.png");
    const CUUID held = AddFile("held.png");
    for (const CUUID& file : {source, target, unreadable, unwritable, held})
        ASSERT_NO_FATAL_FAILURE(Write(file, WrittenBytes(100, static_cast<std::uint8_t>(file.ToString()[0]))));
    // 0x233 leaves everyone else writing without reading, and 0x133 the reverse, so each of jane's
    // two cases fails for want of exactly one bit.
    ASSERT_TRUE(m_db.SetAccessRights(unreadable, 0x233)) << Describe(m_db);
    ASSERT_TRUE(m_db.SetAccessRights(unwritable, 0x133)) << Describe(m_db);
    ASSERT_TRUE(CVDBFile(m_joe.get()).Lock(held)) << Describe(*m_joe);

    struct SCase
    {
        const char* label;
        CKezDbI* session;
        CUUID source;
        CUUID target;
        int code;
    };
    const std::vector<SCase> cases = {
        {"the file itself", &m_db, target, target, EngineError::errInvalidArgument},
        {"no source", &m_db, CUUID(), target, EngineError::errInvalidArgument},
        {"a project as the target", &m_db, source, m_show, EngineError::errInvalidArgument},
        {"no read bit on the source", m_jane.get(), unreadable, target, EngineError::errAccessDenied},
        {"no write bit on the target", m_jane.get(), source, unwritable, EngineError::errAccessDenied},
        {"a target another user holds", &m_db, source, held, EngineError::errAccessDenied},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Read through m_db whichever session is under test, so the comparison does not depend on
        // what jane may read.
        const CCRC64 before = m_db.GetCheckSum(c.target);
        EXPECT_FALSE(c.session->ReplaceFile(c.source, c.target));
        EXPECT_EQ(c.session->GetLastError(), c.code) << Describe(*c.session);
        EXPECT_EQ(m_db.GetCheckSum(c.target), before);
    }
    // Needs the held target to be the last case. The refusal is then still the last error of m_db,
    // since the checksum read after it succeeds and a successful call does not clear the error.
    EXPECT_EQ(m_db.GetLastError(4), Id(*m_joe)) << "the holder is named";
    // The lock stops others but not its holder, and joe has the write bit from AddFile.
    EXPECT_TRUE(m_joe->ReplaceFile(source, held)) << Describe(*m_joe);
    EXPECT_EQ(m_db.GetCheckSum(held), m_db.GetCheckSum(source));
}
