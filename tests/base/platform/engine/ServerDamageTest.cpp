/*
 * Damages a server's stored data on purpose and checks that the engine finds, names and mends it.
 * ServerDamage makes the damage beside the engine, Faults() returns what CheckIntegrity reports,
 * and RestoreFile or an ordinary engine call then has to bring the report back to empty. The tests
 * share one server per test, so each case has to leave it sound before the next begins. Further
 * tests cover how damaged folders are listed and which checksum a copied content carries.
 */
#include "support/ServerDamage.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/engine/EngineErrorText.h"
#include "base/platform/engineapi/EngineError.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace kez::engine;
using kez::test::EServerDamage;
using kez::test::ServerDamage;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kServerDamageServer = "Damaged";
constexpr std::uint16_t kServerDamageImage = 49;

class ServerDamageTest : public kez::test::EngineFixture
{
protected:
    ServerDamageTest() : EngineFixture(kServerDamageServer, "damage test", "damage") {}

    // Returns a default UUID if the folder could not be created; the failure itself is recorded by
    // the EXPECT.
    CUUID Folder(const CUUID& parent, const std::string& name)
    {
        CUUID uuid;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddContainer(m_admin, parent, name, ObjectRecord::kTypeFolder, uuid, error))
            << Describe(error);
        return uuid;
    }

    // Replaces the file's content with text. A failing ASSERT leaves only this helper, so the
    // calling test continues with the failure recorded.
    void Write(const CUUID& file, const std::string& text)
    {
        std::size_t position = 0;
        DBERROR error;
        ASSERT_TRUE(m_engine->WriteContent(
            m_admin, file,
            [&](void* buffer, std::size_t size) -> long {
                // The engine asks repeatedly and gets at most size bytes each time; position
                // remembers what has been delivered. For a text of 35 characters and a larger
                // buffer, the first call returns 35 and the next one 0.
                const std::size_t n = std::min(size, text.size() - position);
                std::memcpy(buffer, text.data() + position, n);
                position += n;
                return static_cast<long>(n);
            },
            error))
            << Describe(error);
    }

    // A file with content written twice, so that an earlier sound content is kept, or once.
    CUUID File(const CUUID& folder, const std::string& name, bool twice = true)
    {
        NewFileRecord file;
        file.name = name;
        file.type = kServerDamageImage;
        std::vector<CUUID> uuids;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddFiles(m_admin, folder, {file}, uuids, error)) << Describe(error);
        // Without this, front() below would be called on an empty vector when AddFiles fails.
        if (uuids.empty())
            return {};
        // The two texts differ in wording and length, so an earlier content can be told from the
        // current one by size and by checksum. One test repeats the second text literally and
        // depends on this wording.
        Write(uuids.front(), "first content of " + name);
        if (twice)
            Write(uuids.front(), "second, longer content of " + name);
        return uuids.front();
    }

    // An empty list also results when the check itself fails, but then the EXPECT has already
    // marked the test as failed.
    std::vector<std::string> Faults()
    {
        std::vector<std::string> faults;
        DBERROR error;
        EXPECT_TRUE(m_engine->CheckIntegrity(m_admin, faults, error)) << Describe(error);
        return faults;
    }

    // The entries of folder's listing selector, each with its object's type.
    std::vector<std::pair<CUUID, std::uint16_t>> Listing(const CUUID& folder, int selector)
    {
        // Sets no depth, unlike a walk through the whole tree. The entries keep the engine's
        // order, and the expected lists in the tests depend on it.
        EnumTreeQuery query;
        query.parent = folder;
        query.selector = selector;
        std::vector<std::pair<CUUID, std::uint16_t>> listed;
        int count = 0;
        DBERROR error;
        EXPECT_TRUE(m_engine->EnumTree(
            m_admin, query,
            [&](const ObjectRecord& object) {
                listed.emplace_back(object.uuid, object.type);
                return true;
            },
            count, error))
            << Describe(error);
        return listed;
    }

    CCRC64 Checksum(const CUUID& file)
    {
        CCRC64 checksum;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetChecksum(m_admin, file, checksum, error)) << Describe(error);
        return checksum;
    }
};

// Whether a fault of that kind names the object: by its UUID, after the path of its first
// folder link when it has one.
bool Names(const std::vector<std::string>& faults, const std::string& fault, const CUUID& object,
           const std::string& path = {})
{
    // The fault has to match as a whole string, not as a part. With a path it reads like "stored
    // content that does not add up to the file's size: /data/lost.png", followed by a blank and
    // the UUID; without one, the UUID comes directly after the colon.
    const std::string uuid = object.ToString();
    const std::string expected = fault + ": " + (path.empty() ? uuid : path + " " + uuid);
    return std::find(faults.begin(), faults.end(), expected) != faults.end();
}

// Calculates the checksum from the bytes themselves, as a reference that does not depend on what
// the server has stored.
CCRC64 CrcOf(const std::string& text)
{
    CCRC64 crc;
    crc.calc(text.data(), text.size());
    return crc;
}

// Goes through the damage table on one server: make a folder and file, damage them, check the
// reported faults, mend them, and check that no fault remains.
TEST_F(ServerDamageTest, EveryDamageIsFoundAndRestoreRepairsItsOwn)
{
    // A kind added to the table fails here first. The branches below sort the kinds by how the
    // fault names the file, how it is mended and which path it ends up with, so a new kind needs
    // its place in them.
    ASSERT_EQ(ServerDamage::Table().size(), 13u);
    ServerDamage damage(kServerDamageServer);
    for (const kez::test::SServerDamageInfo& info : ServerDamage::Table()) {
        SCOPED_TRACE(info.name);
        const CUUID folder = Folder(m_data, info.name);
        const CUUID file = File(folder, "damaged.png");
        // This damage needs a folder as its target, so a subfolder is made for it; all others are
        // applied to the file.
        const bool container = info.damage == EServerDamage::containerAmongFiles;
        const CUUID target = container ? Folder(folder, "sub") : file;
        // Confirms that the previous case was mended completely. A fault left over would otherwise
        // be blamed on the damage made next.
        ASSERT_EQ(Faults(), std::vector<std::string>{});

        ASSERT_TRUE(damage.Apply(info.damage, target, folder)) << damage.Failure();
        const std::vector<std::string> faults = Faults();
        // Content faults name the file by its path too.
        const bool byPath = info.damage == EServerDamage::contentMissing ||
                            info.damage == EServerDamage::checksumDiffersFromContent ||
                            info.damage == EServerDamage::contentRemoved;
        const std::string where = byPath ? "/data/" + std::string(info.name) + "/damaged.png" : "";
        EXPECT_TRUE(Names(faults, info.fault, target, where))
            << info.fault << " " << where << " not among " << ::testing::PrintToString(faults);
        // Nothing but the target is found damaged; a folder no longer listed as one is also out of
        // reach of the top level.
        for (const std::string& fault : faults) {
            // A subfolder entered among the files is no longer reached by the walk over folders.
            // The count is 1 because "sub" has no folders below it.
            if (container && fault == "folders or projects not reached from the top level: 1")
                continue;
            EXPECT_NE(fault.find(target.ToString()), std::string::npos) << fault;
        }

        if (!info.restoreRepairs) {
            // Mended the way the console does, so the next case starts from a clean server.
            DBERROR error;
            // An entry in the wrong listing is removed together with its object, the wrongly
            // listed file or folder itself.
            if (container || info.damage == EServerDamage::fileAmongSubFolders) {
                EXPECT_TRUE(m_engine->Remove(m_admin, target, CUUID(), error)) << Describe(error);
            } else if (info.damage == EServerDamage::zeroDates) {
                // Both dates, selected by 0 and 1, were zeroed, so each needs a new value other
                // than zero.
                EXPECT_TRUE(m_engine->SetDate(m_admin, file, 0, 1000, error)) << Describe(error);
                EXPECT_TRUE(m_engine->SetDate(m_admin, file, 1, 2000, error)) << Describe(error);
            } else {
                // For the remaining kinds, writing again stores a new content along with sums that
                // match it.
                Write(file, "content written anew");
            }
            EXPECT_EQ(Faults(), std::vector<std::string>{});
            continue;
        }
        DBERROR error;
        ASSERT_TRUE(m_engine->RestoreFile(m_admin, file, error)) << Describe(error);
        EXPECT_EQ(Faults(), std::vector<std::string>{});
        std::string path;
        ASSERT_TRUE(m_engine->GetPath(m_admin, file, path, error)) << Describe(error);
        // A file without a usable folder link is put into "Recovered files". The first such case
        // keeps its name. Since every case uses "damaged.png" and the recovered files stay there,
        // the later case finds the name taken and gets its UUID as name. This depends on the order
        // of the two kinds in the table. Files whose folder link survived keep their old path.
        if (info.damage == EServerDamage::onlyFolderLinkToMissingFolder)
            EXPECT_EQ(path, "/data/Recovered files/damaged.png");
        else if (info.damage == EServerDamage::folderLinksRemoved) // the name is taken there by now
            EXPECT_EQ(path, "/data/Recovered files/" + file.ToString());
        else
            EXPECT_EQ(path, "/data/" + std::string(info.name) + "/damaged.png");
    }
}

// Puts three kinds of broken links on one file, so that a single restore has to mend them all, and
// then checks that a restore which fails mends none.
TEST_F(ServerDamageTest, RestoreMendsLinksAndReferencesInTheTransactionOfTheContent)
{
    const CUUID file = File(m_data, "both.png");
    ServerDamage damage(kServerDamageServer);
    ASSERT_TRUE(damage.FolderLinkToMissingFolder(file)) << damage.Failure();
    ASSERT_TRUE(damage.ReferenceToMissingObject(file)) << damage.Failure();
    ASSERT_TRUE(damage.FileLinkFromMissingObject(file)) << damage.Failure();
    // One fault for each of the three damages; fewer would mean that one hides another.
    EXPECT_EQ(Faults().size(), 3u);
    DBERROR error;
    ASSERT_TRUE(m_engine->RestoreFile(m_admin, file, error)) << Describe(error);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    std::vector<HistoryRecord> history;
    ASSERT_TRUE(m_engine->GetHistory(m_admin, file, history, error)) << Describe(error);
    ASSERT_FALSE(history.empty());
    // Compared for equality with the last history record, so the content state, the file links and
    // the references must all be noted in that one record, with no other change beside them.
    const std::uint32_t mended =
        CVHistoryBaseTypes::eChangeState | CVHistoryBaseTypes::eChangeFileLink | CVHistoryBaseTypes::eChangeReference;
    EXPECT_EQ(history.back().changes, mended);
    // A sound file restored again is verified: nothing changes.
    ASSERT_TRUE(m_engine->RestoreFile(m_admin, file, error)) << Describe(error);
    std::vector<HistoryRecord> again;
    ASSERT_TRUE(m_engine->GetHistory(m_admin, file, again, error)) << Describe(error);
    // No new history record was added by the second restore.
    EXPECT_EQ(again.size(), history.size());

    // Content that cannot be brought back fails the restore, and its links stay as they were.
    const CUUID lost = File(m_data, "lost.png", false);
    // The file was written only once, so there is no earlier content to go back to. Its broken
    // folder link alone could be mended, which makes it visible whether the restore works as a
    // whole or in parts.
    ASSERT_TRUE(damage.FolderLinkToMissingFolder(lost)) << damage.Failure();
    ASSERT_TRUE(damage.ContentMissing(lost)) << damage.Failure();
    const std::vector<std::string> before = Faults();
    EXPECT_FALSE(m_engine->RestoreFile(m_admin, lost, error));
    EXPECT_EQ(error.GetCode(), EngineError::errChecksumInvalid) << Describe(error);
    // The same list as before, including the broken folder link: the failed restore has undone or
    // never begun the mending of links.
    EXPECT_EQ(Faults(), before);
    // A damage with nothing left to damage is refused.
    EXPECT_FALSE(damage.ContentMissing(lost));
    EXPECT_FALSE(damage.Failure().empty());
}

// Checks that a folder's listing follows the place where an entry is recorded, even when the
// object's type says otherwise, and that the type reported is still the real one.
TEST_F(ServerDamageTest, FolderListingsGoByTheKindOfTheEntry)
{
    using Listed = std::vector<std::pair<CUUID, std::uint16_t>>;
    constexpr auto kFolder = ObjectRecord::kTypeFolder;
    const CUUID folder = Folder(m_data, "listed");
    const CUUID file = File(folder, "a.png", false);
    const CUUID sub = Folder(folder, "b");
    // A sound folder: both rules agree.
    EXPECT_EQ(Listing(folder, EnumTreeQuery::kContainers), (Listed{{sub, kFolder}}));
    EXPECT_EQ(Listing(folder, EnumTreeQuery::kFiles), (Listed{{file, kServerDamageImage}}));
    EXPECT_EQ(Listing(folder, EnumTreeQuery::kFolders), (Listed{{sub, kFolder}}));
    // The file comes before the subfolder in this listing, and the comparison includes that order.
    EXPECT_EQ(Listing(folder, EnumTreeQuery::kEverything), (Listed{{file, kServerDamageImage}, {sub, kFolder}}));

    // One damage, whether its target is the subfolder or the file, and what the two listings have
    // to show afterwards.
    struct SCase
    {
        EServerDamage damage;
        bool container;
        Listed subFolders;
        Listed files;
    };
    // A file entered among the subfolders leaves the file listing empty and appears beside "b".
    // The opposite damage leaves the subfolder listing empty and puts "b" beside the file.
    const SCase cases[] = {
        {EServerDamage::fileAmongSubFolders, false, {{file, kServerDamageImage}, {sub, kFolder}}, {}},
        {EServerDamage::containerAmongFiles, true, {}, {{file, kServerDamageImage}, {sub, kFolder}}},
    };
    for (const SCase& c : cases) {
        // The enum value serves as index, so the table has to list the damages in the order of the
        // enum.
        SCOPED_TRACE(ServerDamage::Table()[static_cast<std::size_t>(c.damage)].name);
        ServerDamage damage(kServerDamageServer);
        ASSERT_TRUE(damage.Apply(c.damage, c.container ? sub : file, folder)) << damage.Failure();
        // The entry is listed where it is entered, with the real type of its object.
        EXPECT_EQ(Listing(folder, EnumTreeQuery::kContainers), c.subFolders);
        EXPECT_EQ(Listing(folder, EnumTreeQuery::kFiles), c.files);
        // Mend it back through the database, as it was damaged.
        ASSERT_TRUE(damage.Apply(c.damage == EServerDamage::fileAmongSubFolders ? EServerDamage::containerAmongFiles
                                                                                : EServerDamage::fileAmongSubFolders,
                                 c.container ? sub : file, folder))
            << damage.Failure();
        // The two damages undo each other: moving an entry to the other listing and back gives the
        // first state. The next case relies on that, as it uses the same folder, file and
        // subfolder.
        EXPECT_EQ(Faults(), std::vector<std::string>{});
    }
}

TEST_F(ServerDamageTest, CopiedContentCarriesTheChecksumOfItsBytes)
{
    // Has to equal what File() writes as its second content for this name, since the expected
    // checksum and size are taken from it.
    const std::string content = "second, longer content of stale.png";
    const CUUID file = File(m_data, "stale.png");
    ServerDamage damage(kServerDamageServer);
    ASSERT_TRUE(damage.ChecksumDiffersFromContent(file)) << damage.Failure();
    // Makes sure that the stored checksum is really wrong; otherwise the checks below would also
    // pass if the copy just took it over.
    ASSERT_NE(Checksum(file), CrcOf(content));

    // A duplicate of it, then its own content copied back onto it: the re-save that mends it.
    CUUID copy;
    DBERROR error;
    ASSERT_TRUE(m_engine->Duplicate(m_admin, m_data, file, m_data, "stale copy.png", copy, error)) << Describe(error);
    // The duplicate has the checksum of the bytes copied, not the stale one stored with its
    // source.
    EXPECT_EQ(Checksum(copy), CrcOf(content));
    // The source comes first and the target second: the content of the duplicate goes back onto
    // the damaged file, which gets the correct checksum with it.
    ASSERT_TRUE(m_engine->ReplaceFile(m_admin, copy, file, error)) << Describe(error);
    EXPECT_EQ(Checksum(file), CrcOf(content));
    ObjectRecord object;
    ASSERT_TRUE(m_engine->GetObject(m_admin, file, CUUID(), object, error)) << Describe(error);
    EXPECT_EQ(object.size, content.size());
    ASSERT_TRUE(m_engine->Remove(m_admin, copy, CUUID(), error)) << Describe(error);
    EXPECT_EQ(Faults(), std::vector<std::string>{});

    // Bytes that fall short of their units sum to nothing that stands for the content: the copy
    // carries the stored sums along, and the damage stays to be found.
    const CUUID lost = File(m_data, "lost.png");
    // Read before the damage, so it is the value both files are expected to carry afterwards.
    const CCRC64 stored = Checksum(lost);
    ASSERT_TRUE(damage.ContentMissing(lost)) << damage.Failure();
    ASSERT_TRUE(m_engine->Duplicate(m_admin, m_data, lost, m_data, "lost copy.png", copy, error)) << Describe(error);
    EXPECT_EQ(Checksum(copy), stored);
    ASSERT_TRUE(m_engine->ReplaceFile(m_admin, copy, lost, error)) << Describe(error);
    EXPECT_EQ(Checksum(lost), stored);
    const std::string fault = "stored content that does not add up to the file's size";
    const std::vector<std::string> faults = Faults();
    // Both files are reported, each under its own path. Copying must not turn a damaged content
    // into one that looks sound, neither in the duplicate nor in the file it was copied back to.
    EXPECT_TRUE(Names(faults, fault, lost, "/data/lost.png")) << ::testing::PrintToString(faults);
    EXPECT_TRUE(Names(faults, fault, copy, "/data/lost copy.png")) << ::testing::PrintToString(faults);

    // Copied from a file made without content, the target takes the source's stored sums.
    NewFileRecord empty;
    empty.name = "empty.png";
    empty.type = kServerDamageImage;
    empty.size = 77;
    empty.checksum = CCRC64(5, 6);
    std::vector<CUUID> uuids;
    ASSERT_TRUE(m_engine->AddFiles(m_admin, m_data, {empty}, uuids, error)) << Describe(error);
    ASSERT_EQ(uuids.size(), 1u);
    ASSERT_TRUE(m_engine->ReplaceFile(m_admin, uuids.front(), file, error)) << Describe(error);
    ASSERT_TRUE(m_engine->GetObject(m_admin, file, CUUID(), object, error)) << Describe(error);
    EXPECT_EQ(object.size, 77u);
    EXPECT_EQ(object.checksum, CCRC64(5, 6));
}

} // namespace
