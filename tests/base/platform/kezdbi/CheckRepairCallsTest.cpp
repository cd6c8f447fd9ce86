/*
 * Damages files on a test server, runs the checking and repairing calls on them and compares what
 * those calls report with what the test itself put there. Every test starts from the fixture's
 * administration object, whose engine and session are borrowed so that files can also be made and
 * filled below the library's own interface. Files are added under "/data/" or in a container made
 * by the test, then read back through m_admin or a separate CVDBFile. Success is told differently
 * from call to call: some return 0 for it, others a nonzero value or true, so each expectation has
 * to follow its own call.
 */
#include "RqlServerFixture.h"
#include "support/ServerDamage.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

namespace {

// The type AddFile gives its files, and the type the counting and duplicate calls are asked for.
constexpr std::uint16_t kImage = 49;

// The calls the server checks and their repairs make of the library, on one server.
class CheckRepairCallsTest : public kez::test::RqlServerFixture
{
protected:
    void SetUp() override
    {
        // An ASSERT inside the base SetUp returns only from that function, so this wrapper is what
        // stops here too; without it the lines below would use an m_admin that was never made
        // ready.
        ASSERT_NO_FATAL_FAILURE(RqlServerFixture::SetUp());
        // The engine calls in AddFile and Write run in the session of m_admin, so they act with
        // its login and its open server.
        ASSERT_TRUE(m_admin.GetEngineSession(m_engine, m_session));
        m_data = m_admin.GetUuidFolder("/data/");
        ASSERT_FALSE(m_data.IsNull());
    }

    // Makes the record first and fills it through Write afterwards, since the record carries only
    // name and type. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value; when no UUID came back, a null one is returned and the caller's next check
    // fails.
    CUUID AddFile(const CUUID& folder, const std::string& name, const std::string& content)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = kImage;
        std::vector<CUUID> uuids;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddFiles(m_session, folder, {file}, uuids, error)) << error.GetText();
        if (uuids.empty())
            return {};
        Write(uuids.front(), content);
        return uuids.front();
    }

    // Hands the content over in pieces as large as the engine asks for. With 23 bytes and a buffer
    // of 16, the callback gives 16, then 7, then 0 for a further call.
    void Write(const CUUID& file, const std::string& content)
    {
        std::size_t position = 0;
        DBERROR error;
        EXPECT_TRUE(m_engine->WriteContent(
            m_session, file,
            [&](void* buffer, std::size_t size) -> long {
                // The minimum keeps position from passing the end of the content, so the unsigned
                // subtraction cannot wrap around.
                const std::size_t n = std::min(size, content.size() - position);
                std::memcpy(buffer, content.data() + position, n);
                position += n;
                return static_cast<long>(n);
            },
            error))
            << error.GetText();
    }

    std::shared_ptr<IServerEngine> m_engine;
    SessionId m_session = 0;
    CUUID m_data;
};

TEST_F(CheckRepairCallsTest, AnOpenFileComputesItsChecksumAsStored)
{
    const CUUID file = AddFile(m_data, "a.png", "some bytes of an image");
    CVDBFile db(&m_admin);
    CCRC64 computed;
    // Preset to the opposite of the expected value, so that false proves the call wrote it, even
    // when it fails because no file is open.
    bool added = true;
    EXPECT_EQ(db.CalcCheckSum(computed, nullptr, &added), -32767);
    EXPECT_FALSE(added);
    // With a null UUID the question is about the file this object has open: nothing is open yet,
    // so the checksum is null. After Open the same call gives the stored one.
    EXPECT_TRUE(db.GetCheckSum(CUUID()).IsNull());

    ASSERT_EQ(db.Open(file, CVDBFile::eOpenRead, 0, nullptr, 0), 0) << db.GetLastErrorDetail().GetText();
    added = true;
    ASSERT_EQ(db.CalcCheckSum(computed, nullptr, &added), 0) << db.GetLastErrorDetail().GetText();
    EXPECT_FALSE(added);
    EXPECT_FALSE(computed.IsNull());
    // Three ways have to agree: computed from the content, stored as seen by the open object, and
    // stored as seen by m_admin.
    EXPECT_EQ(computed, db.GetCheckSum(CUUID()));
    EXPECT_EQ(computed, m_admin.GetCheckSum(file));
}

TEST_F(CheckRepairCallsTest, CopyContentGivesTheTargetTheSourcesContent)
{
    const CUUID source = AddFile(m_data, "source.png", "the content to keep");
    // The content differs from the source's, so equal checksums after the copy can only come from
    // the copy.
    const CUUID target = AddFile(m_data, "target.png", "broken");
    CVDBFile db(&m_admin);
    ASSERT_TRUE(db.CopyContent(source, target, false)) << db.GetLastErrorDetail().GetText();
    EXPECT_EQ(m_admin.GetCheckSum(target), m_admin.GetCheckSum(source));

    struct SCase
    {
        const char* what;
        CUUID source;
        CUUID target;
        int code;
    };
    // Both refused sources are paired with a valid target, so the error can only be about the
    // source.
    const std::vector<SCase> cases = {
        {"no source", CUUID(), target, EngineError::errInvalidArgument},
        {"a folder as source", m_data, target, EngineError::errInvalidArgument},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(db.CopyContent(c.source, c.target, false));
        EXPECT_EQ(db.GetLastError(), c.code) << db.GetLastErrorDetail().GetText();
    }
}

TEST_F(CheckRepairCallsTest, DeleteFolderRemovesAContainerWithItsContentAndRefusesAFile)
{
    const CUUID project = m_admin.AddProject(CUUID(), "temporary");
    ASSERT_FALSE(project.IsNull()) << Describe(m_admin);
    const CUUID inside = AddFile(project, "inside.png", "x");
    const CUUID kept = AddFile(m_data, "kept.png", "y");
    // The file now has two links, one in "/data/" and one in the project. That second link makes
    // it the counterpart of inside.png, which is listed in the project alone.
    ASSERT_TRUE(m_admin.WriteFolderLinkEx(kept, project, "kept.png")) << Describe(m_admin);

    // Here 0 is the refusal: a file is not a container, and neither is a null UUID. The nonzero
    // result further down is the success.
    EXPECT_EQ(m_admin.DeleteFolder(kept, false, nullptr, nullptr), 0);
    EXPECT_EQ(m_admin.GetLastError(), EngineError::errInvalidArgument);
    EXPECT_EQ(m_admin.DeleteFolder(CUUID(), false, nullptr, nullptr), 0);

    EXPECT_NE(m_admin.DeleteFolder(project, false, nullptr, nullptr), 0) << Describe(m_admin);
    // An empty name is how the test recognises an object that no longer exists; the file inside
    // has to go together with its project.
    EXPECT_TRUE(m_admin.GetName(project).empty());
    EXPECT_TRUE(m_admin.GetName(inside).empty());
    // A file listed elsewhere only loses its link inside.
    EXPECT_EQ(m_admin.GetPathName(kept), "/data/kept.png");

    // Deletes a single file by the call meant for files, on a duplicate, so that the original is
    // not the one removed.
    const CUUID copy = m_admin.Duplicate(m_data, kept, "copy.png");
    ASSERT_FALSE(copy.IsNull()) << Describe(m_admin);
    EXPECT_NE(m_admin.DeleteFileI(copy, nullptr, 0), 0) << Describe(m_admin);
    EXPECT_TRUE(m_admin.GetName(copy).empty());
}

TEST_F(CheckRepairCallsTest, EnumTreeOverUuidsDeliversWhatTheDuplicatesListShows)
{
    const CUUID second = m_admin.AddFolder(m_data, "second");
    const CUUID file = AddFile(m_data, "twice.png", "listed twice");
    const CUUID scene = AddFile(m_data, "scene.png", "references it");
    // Sets up the two counts checked below: this link is the file's second folder link, and the
    // reference from the scene is its one file link.
    ASSERT_TRUE(m_admin.WriteFolderLinkEx(file, second, "twice.png")) << Describe(m_admin);
    DBERROR error;
    ASSERT_TRUE(m_engine->SetReferences(m_session, scene, {file}, error)) << error.GetText();

    std::vector<VDBFD> records;
    // The target vector travels through the data pointer, so the lambda needs no capture. Each
    // record is copied, and true lets the enumeration go on to the next one.
    const CKezDbI::EnumTreeFunction collect = [](const char*, const VDBFD* record, void* data) {
        static_cast<std::vector<VDBFD>*>(data)->push_back(*record);
        return true;
    };
    const int count = m_admin.EnumTree(std::vector<CUUID>{file, scene}, collect, &records, 0x18206, 0, nullptr, -1);
    ASSERT_EQ(count, 2) << Describe(m_admin);
    ASSERT_EQ(records.size(), 2u);
    // The order of the records is not taken for granted. If the first is not the wanted file the
    // second is picked unseen, which is why its UUID is checked next.
    const VDBFD& twice = records[0].uuid == file ? records[0] : records[1];
    EXPECT_EQ(twice.uuid, file);
    EXPECT_EQ(twice.name, "twice.png");
    EXPECT_EQ(twice.type, kImage);
    // The size is that of the bytes Write delivered, as AddFile sets none in the record.
    EXPECT_EQ(twice.size, std::string("listed twice").size());
    EXPECT_GT(twice.dateCreated, 0);
    EXPECT_EQ(twice.folderLinks, 2u);
    EXPECT_EQ(twice.fileLinks, 1u);

    // Starts at -1, so that 0 shows the call filled it in.
    int inMemory = -1;
    EXPECT_EQ(CVDBAdmin(&m_admin).GetTotalFiles(kImage, &inMemory), 2);
    EXPECT_EQ(inMemory, 0);
}

// The walk of the duplicates finder: every checksum that files of a type share, then every file
// of each. Checksums spread over the whole 64-bit range, both halves with their top bit set or
// not, among many files of one copy.
TEST_F(CheckRepairCallsTest, TheDuplicatesWalkFindsEveryCopyOfEveryType)
{
    constexpr std::uint16_t kScene = 48;
    constexpr int kGroups = 300;
    constexpr int kSingles = 3000;
    // A xorshift generator with a fixed start, so every run gets the same values. The start must
    // not be 0, as the state would then stay 0; from any other start no value repeats within its
    // period, so two groups never share a checksum by accident, not even across the types.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<kez::engine::NewFileRecord> files;
    std::size_t copies = 0;
    for (const std::uint16_t type : {kImage, kScene}) {
        for (int i = 0; i < kGroups + kSingles; ++i) {
            const std::uint64_t value = next();
            // The first 300 values become groups of 2, 3 and 4 files in turn, 900 files for each
            // type; the other 3000 values get one file each. That makes 3900 files of a type and
            // 7800 in all, of which 1800 are counted as copies.
            const int count = i < kGroups ? 2 + i % 3 : 1;
            for (int c = 0; c < count; ++c) {
                kez::engine::NewFileRecord file;
                // The running number keeps the names apart, as all the files go into one folder.
                file.name = std::to_string(files.size()) + ".bin";
                file.type = type;
                file.size = 10;
                // Size and checksum are given with the record and no content is written, so the
                // walk is tested on the records alone.
                file.checksum = CCRC64(value);
                files.push_back(file);
            }
            if (count > 1)
                copies += static_cast<std::size_t>(count);
        }
    }
    std::vector<CUUID> uuids;
    DBERROR error;
    ASSERT_TRUE(m_engine->AddFiles(m_session, m_data, files, uuids, error)) << error.GetText();

    const CVDBAdmin admin(&m_admin);
    const CVDBFile db(&m_admin);
    std::size_t found = 0;
    for (const std::uint16_t type : {kImage, kScene}) {
        // The checksum is both the cursor and the result: it starts null for each type, and every
        // call moves it to the next shared one.
        CCRC64 checksum;
        int result = 0;
        int groups = 0;
        // A positive result means another shared checksum was found. The loop also ends on a
        // negative one, so the check for 0 after it tells the end of the walk from a failure.
        while ((result = admin.GetNextDuplicate(type, checksum)) > 0) {
            ++groups;
            std::vector<CUUID> group;
            // The inner walk works the same way with a UUID: null asks for the first file of the
            // group, and the last one found asks for the next.
            CUUID cursor;
            while (db.GetNextDuplicate(checksum, type, cursor))
                group.push_back(cursor);
            ASSERT_GE(group.size(), 2u);
            // The first file's other copies, of any type, and the group's records.
            CUUID other;
            ASSERT_TRUE(db.GetNextDuplicate(group.front(), other, false)) << Describe(m_admin);
            // The walk that starts from a file has to give the same order as the walk that starts
            // from a checksum, so the file after the first is the group's second.
            EXPECT_EQ(other, group[1]);
            std::vector<VDBFD> records;
            const CKezDbI::EnumTreeFunction collect = [](const char*, const VDBFD* record, void* data) {
                static_cast<std::vector<VDBFD>*>(data)->push_back(*record);
                return true;
            };
            EXPECT_EQ(m_admin.EnumTree(group, collect, &records, 0x18246, 0, nullptr, -1),
                      static_cast<int>(group.size()));
            found += records.size();
        }
        EXPECT_EQ(result, 0) << Describe(m_admin);
        // A checksum delivered twice or passed over shows here, while the sum of the records after
        // both types shows a file lost within a group.
        EXPECT_EQ(groups, kGroups) << type;
    }
    EXPECT_EQ(found, copies);
}

// A link or reference to an object that does not exist is an entry of its own, its UUID with type
// 0 and an empty name, so that a check finds it; whatever else lists hosts passes it over.
TEST_F(CheckRepairCallsTest, EnumerationsReportTargetsThatDoNotExist)
{
    using kez::test::EServerDamage;
    using kez::test::ServerDamage;
    // Selects which of the three enumerations a case runs, as they differ in their parameters and
    // cannot share one call.
    enum EEnum
    {
        eFolderLinks,
        eFileLinks,
        eReferences
    };
    struct SCase
    {
        EServerDamage damage;
        EEnum enumeration;
        std::size_t sound; // the entries of existing targets beside the missing one
    };
    // A new file already has its link to m_data, so the damaged folder link is its second entry: 1
    // sound and 1 missing. It has no file links or references, so there the missing entry stands
    // alone.
    const std::vector<SCase> cases = {
        {EServerDamage::folderLinkToMissingFolder, eFolderLinks, 1},
        {EServerDamage::fileLinkFromMissingObject, eFileLinks, 0},
        {EServerDamage::referenceToMissingObject, eReferences, 0},
    };
    ServerDamage damage(kServer);
    CVDBFile db(&m_admin);
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.damage));
        // The damage number makes the name differ from case to case, as the files all stay in the
        // same folder.
        const CUUID file = AddFile(m_data, "damaged" + std::to_string(static_cast<int>(c.damage)) + ".png", "bytes");
        ASSERT_TRUE(damage.Apply(c.damage, file, m_data)) << damage.Failure();
        // Text and record are kept as copies, so they can be examined after the enumeration has
        // returned.
        struct SEntry
        {
            std::string text;
            VDBFD record;
        };
        std::vector<SEntry> entries;
        const CKezDbI::EnumTreeFunction collect = [](const char* text, const VDBFD* record, void* data) {
            static_cast<std::vector<SEntry>*>(data)->push_back({text, *record});
            return true;
        };
        // Name and type asked for, and neither: a missing target always tells itself by its type.
        for (const std::uint32_t request : {0x6u | static_cast<std::uint32_t>(eRequestFolderLinkPath), 0u}) {
            // Both requests fill the same vector, so entries left from the first would be counted
            // with the second.
            entries.clear();
            const int count = c.enumeration == eFolderLinks ? db.EnumFolderLinks(file, collect, &entries, request)
                              : c.enumeration == eFileLinks ? db.EnumFileLinks(file, collect, &entries, request, 0)
                                                            : db.EnumReferences(file, collect, &entries, request, 0);
            ASSERT_EQ(count, static_cast<int>(c.sound + 1)) << Describe(m_admin);
            const auto missing = std::find_if(entries.begin(), entries.end(),
                                              [](const SEntry& e) { return e.record.uuid == ServerDamage::Missing(); });
            ASSERT_NE(missing, entries.end());
            EXPECT_TRUE(missing->record.IsMissing());
            EXPECT_EQ(missing->record.type, 0);
            EXPECT_TRUE(missing->record.name.empty());
            EXPECT_EQ(missing->text, "") << "a folder that does not exist has no path";
            // UUID and type are expected whatever was asked for. The name bit is added only when
            // the request holds 0x4: the first request does, so its empty name counts as told,
            // while for 0 the name is not marked as present.
            const std::uint32_t expected =
                VDBFD::ePresentUuid | VDBFD::ePresentType | (request & 0x4u ? VDBFD::ePresentName : 0u);
            EXPECT_EQ(missing->record.mask, expected) << "nothing else is told of it";
            // The flag has to hold for the missing target and for no other entry, so the sound
            // link to m_data must not carry it.
            for (const SEntry& e : entries)
                EXPECT_EQ(e.record.IsMissing(), e.record.uuid == ServerDamage::Missing());
        }
        EXPECT_TRUE(m_admin.GetName(ServerDamage::Missing()).empty());
        if (c.enumeration == eFolderLinks) {
            // The file has no name in the folder that is gone, as in the one it really is in.
            EXPECT_TRUE(m_admin.GetName(ServerDamage::Missing(), file).empty());
            EXPECT_FALSE(m_admin.GetName(m_data, file).empty());
            // The folders that list the file are the existing ones only.
            ASSERT_EQ(db.Open(file, CVDBFile::eOpenRead, 0, nullptr, 0), 0) << Describe(m_admin);
            // Starts null and is moved on by each call, until false tells that no host is left.
            CUUID host;
            std::vector<CUUID> hosts;
            while (db.GetNextHostFolder(host))
                hosts.push_back(host);
            db.Close();
            EXPECT_EQ(hosts, std::vector<CUUID>{m_data});
        }
        // The damage lies in the links, not in the content, so restoring the file still has to
        // succeed.
        ASSERT_EQ(m_admin.RestoreFile(file), 0) << Describe(m_admin);
    }
}

// A file whose size and checksum were cleared gets them computed anew from its content when that
// is whole, keeping its newest content; without whole content it needs an earlier one that holds.
TEST_F(CheckRepairCallsTest, RestoreOfAClearedChecksumComputesItFromWholeContent)
{
    using kez::test::EServerDamage;
    using kez::test::ServerDamage;
    // The two contents differ in length as well, 25 bytes against 32, so both size and checksum
    // tell which one a file holds after the restore.
    const std::string earlier = "the content written first";
    const std::string newest = "the content written last, longer";
    struct SCase
    {
        const char* what;
        bool twice;
        bool contentMissing;
        int code;                   // of RestoreFile
        // Points to one of the two strings above, or is null when the restore is expected to fail
        // and nothing is left to compare.
        const std::string* content; // what the file holds afterwards
    };
    const std::vector<SCase> cases = {
        {"written once", false, false, 0, &newest},
        {"written twice", true, false, 0, &newest},
        {"its bytes gone, an earlier content kept", true, true, 0, &earlier},
        {"its bytes gone, nothing earlier", false, true, EngineError::errChecksumInvalid, nullptr},
    };
    ServerDamage damage(kServer);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A file written once gets the newest content at once; one written twice gets the earlier
        // content here and the newest in the second write, which leaves an older content to fall
        // back on.
        const CUUID file = AddFile(m_data, std::string(c.what) + ".png", c.twice ? earlier : newest);
        if (c.twice)
            Write(file, newest);
        // Taken before the damage, as the stored value is gone afterwards.
        const CCRC64 sound = m_admin.GetCheckSum(file);
        ASSERT_TRUE(damage.ZeroSizeAndChecksum(file)) << damage.Failure();
        if (c.contentMissing) {
            ASSERT_TRUE(damage.ContentMissing(file)) << damage.Failure();
        }
        // Makes sure the damage took hold; otherwise a restore that does nothing would pass.
        ASSERT_TRUE(m_admin.GetCheckSum(file).IsNull());

        EXPECT_EQ(m_admin.RestoreFile(file), c.code) << Describe(m_admin);
        if (c.content == nullptr)
            continue;
        CCRC64 expected;
        // Computed here from the test's own bytes, so the server's result is not measured against
        // itself.
        expected.calc(c.content->data(), c.content->size());
        EXPECT_EQ(m_admin.GetCheckSum(file), expected);
        EXPECT_EQ(m_admin.GetFileSize(file), c.content->size());
        // Compares addresses, which tells which of the two strings the case points to. After a
        // fall back to the earlier content the checksum from before the damage belongs to the
        // other content and must not be compared.
        if (c.content == &newest) {
            EXPECT_EQ(expected, sound);
        }
        CVDBFile db(&m_admin);
        ASSERT_EQ(db.Open(file, CVDBFile::eOpenRead, 0, nullptr, 0), 0) << Describe(m_admin);
        CCRC64 computed;
        // Reads the restored bytes themselves; a right checksum stored over wrong content would
        // pass all the checks before this one.
        ASSERT_EQ(db.CalcCheckSum(computed, nullptr, nullptr), 0) << Describe(m_admin);
        EXPECT_EQ(computed, expected) << "the content is the one the checksum tells";
        db.Close();
        // Whole again: a second restore only verifies it.
        EXPECT_EQ(m_admin.RestoreFile(file), 0) << Describe(m_admin);
        EXPECT_EQ(m_admin.GetCheckSum(file), expected);
    }
}

// The dates of a file whose dates were cleared come back from its history: the first entry's time
// is the creation, the last one's the modification. A file made in bulk stores no entry of its
// creation; its history then begins with its oldest stored change, never with a date of 0.
TEST_F(CheckRepairCallsTest, ClearedDatesComeBackFromTheHistory)
{
    const CUUID file = AddFile(m_data, "dated.png", "first");
    Write(file, "second");
    // Both dates are read before they are cleared, as they are the bounds the history is compared
    // with.
    const std::int64_t created = m_admin.GetDate(file, CKezDbI::eFileDateCreated);
    const std::int64_t modified = m_admin.GetDate(file, CKezDbI::eFileDateModified);
    ASSERT_GT(created, 0);
    kez::test::ServerDamage damage(kServer);
    ASSERT_TRUE(damage.ZeroDates(file)) << damage.Failure();
    ASSERT_EQ(m_admin.GetDate(file, CKezDbI::eFileDateCreated), 0);
    ASSERT_EQ(m_admin.GetDate(file, CKezDbI::eFileDateModified), 0);

    CVDBFile db(&m_admin);
    ASSERT_EQ(db.Open(file, CVDBFile::eOpenRead, -1, nullptr, 0), 0) << Describe(m_admin);
    std::vector<CVHistoryEntry> history;
    ASSERT_EQ(db.GetHistory(history), 1) << Describe(m_admin);
    db.Close(nullptr, false);
    // With two entries or more, the first and the last are different ones, so the two dates come
    // from separate sources.
    ASSERT_GE(history.size(), 2u);
    for (std::size_t i = 0; i < history.size(); ++i) {
        EXPECT_GT(history[i].GetTime(), 0) << "entry " << i << " carries its date";
        if (i > 0) {
            EXPECT_GE(history[i].GetTime(), history[i - 1].GetTime()) << "oldest first";
        }
    }
    // At least, not equal: the file was made without an entry of its creation, so its oldest entry
    // may be later than the creation itself.
    EXPECT_GE(history.front().GetTime(), created);
    EXPECT_GE(history.back().GetTime(), modified);

    // Only these calls bring the dates back; reading the history changes nothing in the file's
    // record.
    ASSERT_TRUE(db.SetDateCreated(file, history.front().GetTime())) << Describe(m_admin);
    ASSERT_TRUE(db.SetDateModified(file, history.back().GetTime())) << Describe(m_admin);
    // Asked through m_admin rather than the object that set the dates, so the values have to have
    // reached the server.
    EXPECT_EQ(m_admin.GetDate(file, CKezDbI::eFileDateCreated), history.front().GetTime());
    EXPECT_EQ(m_admin.GetDate(file, CKezDbI::eFileDateModified), history.back().GetTime());
}

} // namespace
