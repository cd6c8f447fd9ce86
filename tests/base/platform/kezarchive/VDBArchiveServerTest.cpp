/*
 * Checks archive export and import against running servers: a tree built on one server is written
 * to an archive file, loaded again, and restored into the other. A shared fixture starts both
 * servers, logs in to each and fills the source, so a test begins with known objects and an empty
 * target. Results are compared by walking a folder on a server and reducing each file to a plain
 * value. Where the archive code calls back for a decision, a subclass gives fixed answers and
 * counts the calls. Load must come before SetMode, and SetRoot before Restore, since the mode is
 * adjusted from what was loaded and the root decides where restored paths land.
 */
#include "ArchiveFixture.h"

#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/FileToken.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sqlite3.h>

namespace {

using kez::test::TestServerRoot;
namespace engine = kez::engine;

// Answers every conflict with one word and counts the questions; answers every choice among
// duplicates with one GUID and keeps the candidates.
class CAskingArchive : public CVDBArchive
{
public:
    using CVDBArchive::CVDBArchive;
    // The returned word settles the conflict: in the import test 2 leaves the target's object
    // alone and Restore counts nothing, while 1 lets the archived one replace it.
    std::uint32_t OnRestore(CAFileNameBase*, std::uint32_t) override
    {
        ++m_asked;
        return m_answer;
    }
    // The flags are tested as bits, so one call can raise both counters. The result says whether
    // to go on: with m_stopAfter at 2, the third restoring note brings m_restoring to 3 and the
    // answer turns false, and it stays false for later notes of either kind.
    bool OnNotify(CAFileNameBase*, std::uint32_t flags) override
    {
        if ((flags & eNotifyRestoring) != 0)
            ++m_restoring;
        if ((flags & eNotifyDuplicate) != 0)
            ++m_duplicateNotes;
        return m_restoring <= m_stopAfter;
    }
    // Each call appends one set, so the length of m_duplicates is the number of questions asked. A
    // set makes the comparison independent of the order in which candidates arrive.
    GUID DoDuplicateSelect(const std::vector<GUID>& guids) override
    {
        m_duplicates.emplace_back();
        for (const GUID& guid : guids)
            m_duplicates.back().insert(CUUID(guid));
        return m_keep.GetGUID();
    }
    std::uint32_t m_answer = 2;
    int m_asked = 0;
    int m_restoring = 0;
    // Far above the number of objects in these trees, so a restore runs to its end unless a test
    // lowers it.
    int m_stopAfter = 1000;
    // Null by default, which stands for choosing none of the candidates.
    CUUID m_keep;
    std::vector<std::set<CUUID>> m_duplicates;
    int m_duplicateNotes = 0;
};

// What a file on a server holds, as the tests compare it.
struct SServerFile
{
    // Relative to the described folder and starting with a slash, such as "/sub/c.bin", so trees
    // below different folders can be matched by key.
    std::string path;
    std::uint16_t type = 0;
    std::vector<std::uint64_t> unitChecksums; // CRC-64 of each data unit's raw bytes
    std::vector<std::string> keywords;
    std::uint16_t rights = 0;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::size_t references = 0;
    // Part of the defaulted equality as well. An import adds history, so a copy is compared field
    // by field; whole-value equality is for showing that a file was left alone.
    std::size_t historyEntries = 0;
    bool operator==(const SServerFile&) const = default;
};

// Holds the two servers, one administrator session on each, and the ids of the objects in the
// source tree. An import keeps object ids, so the file ids m_a, m_b and m_c are also used to look
// up copies on the target.
class VDBArchiveServerTest : public ::testing::Test
{
protected:
    static constexpr const char* kSource = "ArchiveSource";
    static constexpr const char* kTarget = "ArchiveTarget";

    // The servers must exist before Connect, and the tree needs the source session. Each helper
    // call is wrapped because an ASSERT inside a helper leaves only that helper; without the
    // wrapper SetUp would go on with a null or unusable session.
    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(TestServerRoot::CreateServer(kSource, failure)) << failure;
        ASSERT_TRUE(TestServerRoot::CreateServer(kTarget, failure)) << failure;
        ASSERT_NO_FATAL_FAILURE(Connect(m_source, kSource));
        ASSERT_NO_FATAL_FAILURE(Connect(m_target, kTarget));
        m_dir = kez::test::TestEnvironment::MakeTempDir("export");
        ASSERT_NO_FATAL_FAILURE(BuildSourceTree());
    }

    // Returns void and fills a parameter because ASSERT macros cannot be used in a function that
    // returns a value.
    static void Connect(std::unique_ptr<CVArchiveDB>& db, const char* server)
    {
        db = std::make_unique<CVArchiveDB>(CKezDbI());
        ASSERT_TRUE(db->OpenServerAny(server, "LOCALHOST", TestServerRoot::kPort)) << db->GetLastErrorStr();
        ASSERT_TRUE(db->Login("Administrator", TestServerRoot::kAdminPassword)) << db->GetLastErrorStr();
    }

    // Wraps bytes in a unit whose reader hands them out piece by piece. The content can be read
    // through once; a second pass would get 0 bytes, so every file needs its own unit.
    static engine::NewUnit RawUnit(std::vector<std::uint8_t> bytes)
    {
        engine::NewUnit unit;
        // Taken before the move below, which leaves bytes without its content.
        unit.header.size = bytes.size();
        auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
        // The position is shared on purpose: copies of the reader continue from the same place
        // instead of each starting over, and data and position live as long as any copy does.
        auto offset = std::make_shared<std::size_t>(0);
        unit.reader = [data, offset](void* buffer, std::size_t size) -> long {
            // Never more than what is left, so reading past the end yields 0. Three bytes asked
            // for two at a time come as 2, then 1, then 0.
            const std::size_t n = std::min(size, data->size() - *offset);
            std::copy_n(data->data() + *offset, n, static_cast<std::uint8_t*>(buffer));
            *offset += n;
            return static_cast<long>(n);
        };
        return unit;
    }

    // /data/src: a.txt (keyword, one raw unit of 300 KiB), b.doc (a token unit and a raw unit,
    // referring to a.txt), sub/c.bin, and a.txt linked into sub as "a link.txt".
    void BuildSourceTree()
    {
        // Builds in dependency order: folders, then a.txt, then b.doc, which needs the id of a.txt
        // for its reference, then the second name. The result is three files under four paths.
        CVArchiveDB& db = *m_source;
        m_data = db.GetUuidFast("/data", -1);
        ASSERT_FALSE(m_data.IsNull());
        m_src = db.AddFolder(m_data, "src");
        ASSERT_FALSE(m_src.IsNull()) << db.GetLastErrorStr();
        m_sub = db.AddProject(m_src, "sub");
        ASSERT_FALSE(m_sub.IsNull()) << db.GetLastErrorStr();

        std::shared_ptr<engine::IServerEngine> server;
        engine::SessionId session = 0;
        ASSERT_TRUE(db.GetEngineSession(server, session));
        CVDBConstants::DBERROR error;
        std::int16_t keyword = 0;
        ASSERT_TRUE(server->AddKeyword(session, "Blue", keyword, error)) << error.GetText();

        std::vector<std::uint8_t> big(300 * 1024);
        // With i * 7 alone the bytes would repeat every 256, and swapped blocks could pass
        // unnoticed. The second term shifts the pattern each 1000 bytes: at i = 1024 the product
        // is 0 modulo 256, and i / 1000 makes the byte 1 instead of 0.
        for (std::size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<std::uint8_t>(i * 7 + i / 1000);
        engine::NewFileWithContent a;
        a.folder = m_src;
        a.name = "a.txt";
        a.type = 48;
        // Differs from the rights a file gets on the target when the archived ones are not
        // applied; the two rights tests depend on that.
        a.rights = 0x331;
        // The two times differ so that a mix-up of created and modified shows in the comparison.
        a.created = 1600000000;
        a.modified = 1600000500;
        a.keywords = {keyword};
        a.units.push_back(RawUnit(big));
        engine::CreatedFile created;
        ASSERT_TRUE(server->CreateFileWithContent(session, a, created, error)) << error.GetText();
        m_a = created.uuid;

        TOK::CTokenWriter tokens;
        tokens.Open(TOK::tokDocument);
        tokens.Data("body", 4);
        tokens.Close(TOK::tokDocument);
        engine::NewFileWithContent b;
        b.folder = m_src;
        b.name = "b.doc";
        b.type = 49;
        // RawUnit supplies size and reader for token bytes too; only the header flag set next
        // marks them as tokens.
        engine::NewUnit tokenUnit = RawUnit(tokens.Bytes());
        tokenUnit.header.tokens = true;
        tokenUnit.header.attributes = {"main"};
        b.units.push_back(std::move(tokenUnit));
        b.units.push_back(RawUnit({9, 8, 7}));
        // The only reference in the tree. It drives the missing-reference check, and it brings
        // a.txt along when b.doc alone is exported.
        b.references = {m_a};
        ASSERT_TRUE(server->CreateFileWithContent(session, b, created, error)) << error.GetText();
        m_b = created.uuid;

        engine::NewFileWithContent c;
        c.folder = m_sub;
        c.name = "c.bin";
        c.type = 50;
        c.units.push_back(RawUnit({1, 2, 3, 4}));
        ASSERT_TRUE(server->CreateFileWithContent(session, c, created, error)) << error.GetText();
        m_c = created.uuid;

        // Gives the same object a second name, not a copy, so archives list three entries while a
        // walk of the tree meets four paths.
        ASSERT_TRUE(db.WriteFolderLinkEx(m_a, m_sub, "a link.txt")) << db.GetLastErrorStr();
    }

    // Every file below folder, by its path below folder.
    static std::map<std::string, SServerFile> Describe(CVArchiveDB& db, const CUUID& folder)
    {
        // Walks the tree and opens each file to read its units, keywords and history. The map is
        // keyed by path, so an object with two names appears twice, with the same content under
        // each.
        std::map<std::string, SServerFile> files;
        const std::string base = db.GetPathName(folder);
        db.EnumTree(
            folder,
            [&](const char* path, const VDBFD* record, void*) {
                // Types 1 and 2 are the folders of the tree. They are left out of the result, but
                // true is returned so that the walk goes on to what lies below them.
                if (record->type == 1 || record->type == 2)
                    return true;
                SServerFile file;
                // The path passed in is that of the containing folder. With base "/data/src", a
                // path of "/data/src/sub" and the name c.bin give "/sub/c.bin"; directly in the
                // base the cut leaves nothing and a.txt becomes "/a.txt".
                file.path = std::string(path).substr(base.size()) + "/" + record->name;
                file.type = record->type;
                file.rights = record->accessRights;
                file.created = record->dateCreated;
                file.modified = record->dateModified;
                file.references = record->references;
                CVDBFile content(&db);
                EXPECT_EQ(content.Open(record->uuid), 0);
                // Set before the units are read, so that a token unit is hashed as plain bytes
                // like any other.
                content.ReadForTokens(false);
                for (std::uint32_t unit = 0; unit < content.GetUnitCount(); ++unit) {
                    // Units with a flag are passed over, so a position in unitChecksums counts
                    // only the units kept and need not equal the unit number.
                    if (content.GetUnitTable()[unit].flag != 0)
                        continue;
                    EXPECT_EQ(content.Seek(unit), 0);
                    CCRC64 crc;
                    std::uint8_t buffer[8192];
                    for (std::uint32_t n; (n = content.Read(buffer, sizeof buffer)) > 0;)
                        crc.calc(buffer, n);
                    file.unitChecksums.push_back(crc.ToUInt64());
                }
                // Ends at the first index without a keyword. Names are collected rather than
                // numbers, because the number was handed out by one server.
                for (int index = 0; CVKeyword* keyword = content.GetCVKeyword(index); ++index)
                    file.keywords.push_back(keyword->GetName());
                std::vector<CVHistoryEntry> history;
                content.GetHistory(history);
                file.historyEntries = history.size();
                files[file.path] = file;
                return true;
            },
            nullptr,
            eRequestName | eRequestType | eRequestAccessRights | eRequestDateCreated | eRequestDateModified |
                eRequestReferences,
            0, -1, nullptr);
        return files;
    }

    std::string Path(const char* name = "export.kza") const { return (m_dir / name).string(); }

    // A file with one raw unit, made on db.
    static CUUID AddFile(CVArchiveDB& db, const CUUID& folder, const std::string& name, std::vector<std::uint8_t> bytes)
    {
        // Uses EXPECT throughout, as the function returns a value. After a failure the id of an
        // object that was not made goes back, and the caller's later checks fail too.
        std::shared_ptr<engine::IServerEngine> server;
        engine::SessionId session = 0;
        EXPECT_TRUE(db.GetEngineSession(server, session));
        engine::NewFileWithContent file;
        file.folder = folder;
        file.name = name;
        file.type = 48;
        file.units.push_back(RawUnit(std::move(bytes)));
        engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(server->CreateFileWithContent(session, file, created, error)) << error.GetText();
        return created.uuid;
    }

    // Gives the target's object listed as from the name to, under a name key of its own: what
    // a server keeps for a sibling whose name came to fold like an older one's.
    void RenameBehindTheEngine(const std::string& from, const std::string& to)
    {
        // Writes to the target's naming database through a connection of its own, past the
        // engine's handling of names, because the state wanted is two siblings whose names differ
        // only in case.
        const std::string file =
            (m_root.ServerFolder(kTarget) / std::string(kez::engine::NamingService::kDatabaseFile)).string();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // The server has the same database in use, so a locked file is waited for, up to 10
        // seconds, instead of failing at once.
        sqlite3_busy_timeout(db, 10000);
        // The order matters: the first statement finds the object through the link's old name,
        // which the second one replaces. The suffix keeps the new key apart from the plain
        // lower-case one, so "A.TXT" gets "a.txt" plus two more bytes and does not collide with
        // the older a.txt.
        const char* const statements[] = {
            "UPDATE engine_objects SET name = ?2 WHERE uuid = (SELECT object FROM engine_links WHERE name = ?1)",
            "UPDATE engine_links SET name = ?2, name_key = CAST(lower(?2) || x'FF31' AS TEXT) WHERE name = ?1",
        };
        for (const char* statement : statements) {
            sqlite3_stmt* step = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, statement, -1, &step, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_bind_text(step, 1, from.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(step, 2, to.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(step), SQLITE_DONE) << sqlite3_errmsg(db);
            // Neither statement is limited to a folder, so the old name must be unique on the
            // whole target. Exactly one changed row proves that it was found and that nothing else
            // was renamed.
            EXPECT_EQ(sqlite3_changes(db), 1) << statement;
            sqlite3_finalize(step);
        }
        sqlite3_close(db);
    }

    // The whole export's steps: root "/data", the folder added with everything below it.
    void Export(const std::string& path, const char* password = nullptr)
    {
        // The session and root are set before Add, because archived paths are relative to the
        // root: "/data/src/a.txt" is stored as "/src/a.txt".
        CVDBArchive archive(m_source.get());
        ASSERT_TRUE(archive.SetServerExt(m_source.get()));
        ASSERT_TRUE(m_source->SetRoot("/data"));
        archive.DB()->GetOriginalRoot() = m_source->GetUuidFast("/data", -1);
        archive.DoNotAddLinkedFolders(false);
        ASSERT_TRUE(archive.Add(m_src, true)) << archive.GetLastErrorStr();
        // Done after Add and before Save, so the written file already carries the protection. A
        // null password leaves the step out.
        if (password != nullptr) {
            ASSERT_TRUE(archive.SetCrypted(password));
        }
        ASSERT_TRUE(archive.Save(path.c_str())) << archive.GetLastErrorStr();
    }

    // 0x20 brings the archived owner and 0x40 the archived rights, each without the other; the
    // rights of the imported a.txt with only one of the two bits.
    std::uint16_t ImportedRightsWithOnly(std::uint32_t bit)
    {
        CVArchiveDB& target = *m_target;
        CVDBArchive archive(&target);
        EXPECT_TRUE(archive.Load(Path().c_str(), 0)) << archive.GetLastErrorStr();
        std::uint32_t mode = archive.GetMode() | bit;
        // Clears whichever of 0x20 and 0x40 was not asked for, even if the loaded mode had it: for
        // bit 0x20, 0x60 & ~0x20 is 0x40, and the other way round.
        mode &= ~(0x100u | 0x200u | 0x1u | 0x20000u | 0x400u | 0x800u | 0x1000u | 0x4000u | (0x60u & ~bit));
        archive.SetMode(mode);
        EXPECT_TRUE(archive.PrepareImport(true));
        EXPECT_TRUE(target.SetRoot("/data"));
        EXPECT_GT(archive.Restore("/"), 0) << archive.GetLastErrorStr();
        const auto files = Describe(target, target.GetUuidFast("/data/src", 3));
        // 0 stands for a file that did not arrive. The owner test therefore checks for a value
        // other than 0 before it draws a conclusion from the rights.
        return files.count("/a.txt") == 1 ? files.at("/a.txt").rights : 0;
    }

    // Declared before the sessions, so it is destroyed after them: members go in reverse order,
    // and both sessions close while the root still exists.
    kez::test::TestServerRoot m_root{"naming"};
    std::unique_ptr<CVArchiveDB> m_source;
    std::unique_ptr<CVArchiveDB> m_target;
    std::filesystem::path m_dir;
    CUUID m_data;
    CUUID m_src;
    CUUID m_sub;
    CUUID m_a;
    CUUID m_b;
    CUUID m_c;
};

// The archive is loaded without a session, so what is checked comes from the file and not from the
// server.
TEST_F(VDBArchiveServerTest, AnExportHoldsTheObjectsTheirNamesReferencesAndContent)
{
    ASSERT_NO_FATAL_FAILURE(Export(Path()));
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(Path().c_str(), 0x10003C00)) << archive.GetLastErrorStr();
    EXPECT_EQ(archive.GetRoot(), "/data");
    EXPECT_EQ(archive.GetServerName(), kSource);
    EXPECT_EQ(archive.GetUserNameMfc(), "Administrator");
    // Entries count objects and not names: a.txt counts once despite its second name. The path
    // table checked next holds the folders src and sub.
    EXPECT_EQ(archive.GetNumberEntries(), 3u);
    EXPECT_EQ(archive.GetPathTable().size(), 2u);
    ASSERT_EQ(archive.GetEntryPoints().size(), 1u);
    EXPECT_EQ(archive.GetEntryPoints()[0]->Name(), "src");

    const CAFileHeader* a = archive.GetFileTable()[m_a];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetPathNames().size(), 2u);
    EXPECT_NE(a->GetPathNames().ByName("a link.txt"), nullptr);
    EXPECT_EQ(a->GetPathNames().ByName("a.txt")->GetPathName(), "/src/a.txt");
    ASSERT_EQ(a->GetKeywordCount(), 1u);
    ASSERT_NE(archive.GetKeyword(a->GetKeyword(0)), nullptr);
    EXPECT_EQ(archive.GetKeyword(a->GetKeyword(0))->Name(), "Blue");
    // The reverse direction of b.doc's reference: the files that refer to a.txt, not those it
    // refers to.
    EXPECT_EQ(a->GetFileLinks(), (std::set<CUUID>{m_b}));
    EXPECT_EQ(a->GetRights(), 0x331);

    const CAFileHeader* b = archive.GetFileTable()[m_b];
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefEntry(0)->uuid, m_a);
    EXPECT_STREQ(b->GetUnitHeader(0)->GetAttribute(0), "main");
    EXPECT_TRUE(archive.GetMissingReferences().empty());

    // The tables above were available after Load alone; unit content is read only once the archive
    // file is open.
    ASSERT_TRUE(archive.OpenFile(0));
    CADBFile data(const_cast<CAFileHeader*>(b));
    ASSERT_EQ(data.Seek(b->GetUnitHeader(0), 0, false), 0);
    EXPECT_EQ(data.ReadNextTokenEx(), TOK::tokDocument);
    // Zero-filled and longer than the content, so the 4 bytes read are followed by a terminator
    // for the string comparison.
    char body[8] = {};
    EXPECT_EQ(data.Read(body, sizeof body), 4);
    EXPECT_STREQ(body, "body");
    std::vector<CVHistoryEntry> history;
    EXPECT_TRUE(data.GetHistory(history));

    // The referenced object, taken out of the archive, is a missing reference.
    ASSERT_TRUE(archive.ReOpen(0x10000C02));
    ASSERT_TRUE(archive.Remove(m_a, 0));
    ASSERT_TRUE(archive.CloseFile());
    // b.doc stays in the archive with its reference, so removing a.txt turns the empty set seen
    // earlier into one that names it.
    EXPECT_EQ(archive.GetMissingReferences().count(m_a), 1u);
}

TEST_F(VDBArchiveServerTest, AnImportIntoAnEmptyFolderReproducesTheObjects)
{
    ASSERT_NO_FATAL_FAILURE(Export(Path()));
    const CUUID empty = m_target->AddFolder(m_target->GetUuidFast("/data", -1), "empty");
    ASSERT_FALSE(empty.IsNull());

    // The whole import's steps, below the target folder.
    CVDBArchive archive(m_target.get());
    ASSERT_TRUE(archive.Load(Path().c_str(), 0)) << archive.GetLastErrorStr();
    std::uint32_t mode = archive.GetMode();
    mode |= 0x10 | 0x40000 | 0x20 | 0x40 | 0x80 | 0x10000 | 0x2000;
    mode &= ~(0x100u | 0x200u | 0x1u | 0x20000u | 0x400u | 0x800u | 0x1000u | 0x4000u);
    archive.SetMode(mode);
    ASSERT_TRUE(archive.PrepareImport(true));
    // Archived paths hang below this root, so "/src/a.txt" arrives as "/data/empty/src/a.txt". The
    // later restores in this test use the same session and so the same root.
    ASSERT_TRUE(m_target->SetRoot("/data/empty"));
    EXPECT_EQ(archive.Restore("/"), 5) << archive.GetLastErrorStr(); // two folders, three files

    const auto source = Describe(*m_source, m_src);
    const auto target = Describe(*m_target, m_target->GetUuidFast("/data/empty/src", 3));
    // Four paths for three files, as a.txt is found in src and again in sub under its link name.
    ASSERT_EQ(source.size(), 4u);
    for (const auto& [path, file] : source) {
        ASSERT_EQ(target.count(path), 1u) << path;
        const SServerFile& copy = target.at(path);
        EXPECT_EQ(copy.type, file.type) << path;
        EXPECT_EQ(copy.unitChecksums, file.unitChecksums) << path;
        EXPECT_EQ(copy.keywords, file.keywords) << path;
        EXPECT_EQ(copy.rights, file.rights) << path;
        EXPECT_EQ(copy.created, file.created) << path;
        EXPECT_EQ(copy.modified, file.modified) << path;
        EXPECT_EQ(copy.references, file.references) << path;
        // The copy must have more history than the original, because the import adds to it;
        // equality would be wrong here.
        EXPECT_GT(copy.historyEntries, file.historyEntries) << path;
    }
    // The objects keep their identity; the link is a second name of the same object.
    EXPECT_EQ(m_target->GetTypeEx(m_a), 48);
    EXPECT_EQ(m_target->GetName(m_target->GetUuidFast("/data/empty/src/sub", 3), m_a), "a link.txt");

    // Again: every object is there and identical, so nothing is asked and nothing written.
    CAskingArchive again(m_target.get());
    ASSERT_TRUE(again.Load(Path().c_str(), 0));
    again.SetMode(mode);
    // The mode still has 0x400 cleared, so identical objects are passed over before OnRestore is
    // reached. The next step sets that bit to get the opposite.
    EXPECT_EQ(again.Restore("/"), 0);
    EXPECT_EQ(again.m_asked, 0);
    // Asked to import even identical objects, the conflict goes to OnRestore.
    again.SetMode(mode | 0x400);
    EXPECT_EQ(again.Restore("/"), 0);
    // One question per file object: the second name of a.txt raises none, and neither do the
    // existing folders. With the answer 2 the result above stays 0.
    EXPECT_EQ(again.m_asked, 3);
    again.m_answer = 1;
    // Now the three files are written again. The folders already exist and are not counted, hence
    // 3 and not the 5 of the first import.
    EXPECT_EQ(again.Restore("/"), 3) << again.GetLastErrorStr();

    // A callback that says stop ends the restore as aborted.
    CAskingArchive stopped(m_target.get());
    ASSERT_TRUE(stopped.Load(Path().c_str(), 0));
    stopped.SetMode(mode | 0x400 | 0x1);
    stopped.m_stopAfter = 2;
    // -2 sets a stop by the callback apart from -1, which the other tests get for failures.
    EXPECT_EQ(stopped.Restore("/"), -2);
    EXPECT_EQ(stopped.GetLastError(), CVDBArchive::eErrAborted);
}

TEST_F(VDBArchiveServerTest, TheOwnerBitAloneLeavesTheRightsOfTheTarget)
{
    ASSERT_NO_FATAL_FAILURE(Export(Path()));
    const std::uint16_t rights = ImportedRightsWithOnly(0x20);
    EXPECT_NE(rights, 0);
    EXPECT_NE(rights, 0x331);
}

TEST_F(VDBArchiveServerTest, TheRightsBitAloneBringsTheArchivedRights)
{
    ASSERT_NO_FATAL_FAILURE(Export(Path()));
    EXPECT_EQ(ImportedRightsWithOnly(0x40), 0x331);
}

// Found by name, an archived file can meet two objects of its folder whose names fold alike;
// the archive asks which one it meets, and with none chosen leaves both as they are.
TEST_F(VDBArchiveServerTest, AnImportByNameAsksWhichOfTheNamesakesItMeets)
{
    // Takes away only the name in sub; the object stays in src. With the link left in place the
    // archive would hold a second name for the file.
    ASSERT_NE(m_source->DeleteFileW(m_a, m_sub), 0) << m_source->GetLastErrorStr(); // a.txt: one name
    ASSERT_NO_FATAL_FAILURE(Export(Path()));
    const CUUID src = m_target->AddFolder(m_target->GetUuidFast("/data", 3), "src");
    ASSERT_FALSE(src.IsNull()) << m_target->GetLastErrorStr();
    const CUUID older = AddFile(*m_target, src, "a.txt", {5, 5, 5});
    // Created under a neutral name first and renamed below, since the engine is not to see two
    // names that fold alike.
    const CUUID newer = AddFile(*m_target, src, "placeholder", {6, 6});
    const CUUID single = AddFile(*m_target, src, "b.doc", {7});
    ASSERT_NO_FATAL_FAILURE(RenameBehindTheEngine("placeholder", "A.TXT"));
    // A lookup by name finds the older object even with the newer one's exact spelling, because
    // the newer one sits under a key of its own. The archive must find both by other means.
    ASSERT_EQ(m_target->GetUuid(src, "A.TXT", -1), older);
    // Taken after the rename, so "/A.TXT" is present and both namesakes can be compared with their
    // state before any import.
    const auto before = Describe(*m_target, src);
    const auto source = Describe(*m_source, m_src);
    ASSERT_EQ(before.count("/A.TXT"), 1u);

    struct Case
    {
        const char* label;
        CUUID keep;
        CUUID overwritten; // null: neither namesake changes
    };
    // The case that changes nothing has to run first: both share one snapshot, and after the
    // second case A.TXT no longer matches it.
    const Case cases[] = {
        {"none chosen", CUUID(), CUUID()},
        {"the newer chosen", newer, newer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CAskingArchive archive(m_target.get());
        ASSERT_TRUE(archive.Load(Path().c_str(), 0)) << archive.GetLastErrorStr();
        archive.SetMode((archive.GetMode() | 0x20000u | 0x1u) & ~(0x100u | 0x200u));
        archive.m_keep = c.keep;
        ASSERT_TRUE(m_target->SetRoot("/data"));
        EXPECT_GE(archive.Restore("/"), 0) << archive.GetLastErrorStr();

        // One question, for a.txt only; b.doc has one namesake.
        EXPECT_EQ(archive.m_duplicates, (std::vector<std::set<CUUID>>{{older, newer}}));
        const auto after = Describe(*m_target, src);
        // Holds in both cases: the older object is neither the one chosen nor a fallback when none
        // is.
        EXPECT_EQ(after.at("/a.txt"), before.at("/a.txt"));
        if (c.overwritten.IsNull()) {
            EXPECT_EQ(archive.m_duplicateNotes, 1);
            EXPECT_EQ(after.at("/A.TXT"), before.at("/A.TXT"));
        } else {
            EXPECT_EQ(after.at("/A.TXT").unitChecksums, source.at("/a.txt").unitChecksums);
        }
        EXPECT_EQ(m_target->GetName(src, older), "a.txt");
        EXPECT_EQ(m_target->GetName(src, newer), "A.TXT");
        EXPECT_EQ(after.at("/b.doc").unitChecksums, source.at("/b.doc").unitChecksums);
        // b.doc took the archived content but kept the target's own id, so the file met by name
        // was overwritten in place and not replaced by a new object.
        EXPECT_EQ(m_target->GetUuid(src, "b.doc", -1), single);
    }
}

TEST_F(VDBArchiveServerTest, AnExportAddsToAnArchiveCreatedOrLoadedBefore)
{
    {
        // The new-archive window's steps: the file exists once Create answers, and the
        // password applies to it.
        CVDBArchive archive(m_source.get());
        // Each block ends the life of its archive object before the next one loads the same file.
        ASSERT_TRUE(archive.Create(Path().c_str(), 0x80000, nullptr)) << archive.GetLastErrorStr();
        EXPECT_EQ(archive.GetComment(), "N/A");
        EXPECT_TRUE(CVDBArchive::IsArchive(Path().c_str()));
        ASSERT_TRUE(archive.SetCrypted("new secret")) << archive.GetLastErrorStr();
    }
    {
        CVDBArchive archive;
        ASSERT_TRUE(archive.Load(Path().c_str(), 0x10020002));
        EXPECT_TRUE(archive.NeedPassword());
        ASSERT_TRUE(archive.Approve("new secret"));
        ASSERT_TRUE(archive.SetCrypted(""));
        EXPECT_FALSE(CVDBArchive().Create((m_dir / "no such folder" / "x.kza").string().c_str(), 0, nullptr));
    }
    CVDBArchive archive(m_source.get());
    ASSERT_TRUE(archive.Load(Path().c_str(), 0x10000C02)) << archive.GetLastErrorStr();
    EXPECT_EQ(archive.GetNumberEntries(), 0u);
    std::vector<std::string> items;
    // Kept in a variable for the length of the loop. Calling GetEntries() on a temporary inside
    // the range-for could leave the loop with a reference into an object already destroyed.
    const CAHeaderExt extended = archive.GetHeader().GetExtendedHeader();
    for (const auto& item : extended.GetEntries()) {
        EXPECT_NE(item.type, 2u);
        EXPECT_EQ(item.GetArchive(), nullptr);
        items.push_back(item.ToString());
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Application=" + m_source->GetAppName(),
                                               std::string("Server=") + kSource, "User=Administrator"}));

    // The export worker's steps: its own entry points, the objects by folder, then close.
    ASSERT_TRUE(m_source->SetRoot("/data"));
    // Switched on before the Add calls, which then register no entry points; the list is checked
    // to be empty before one is added by hand.
    archive.SetEntryPointsManual(true);
    archive.DoNotAddLinkedFolders(true);
    ASSERT_TRUE(archive.Add(m_sub, m_c, true)) << archive.GetLastErrorStr();
    ASSERT_TRUE(archive.Add(m_src, m_b, true)) << archive.GetLastErrorStr();
    EXPECT_TRUE(archive.GetEntryPoints().empty());
    ASSERT_TRUE(archive.AddEntryPoint(&m_c));
    EXPECT_FALSE(archive.AddEntryPoint(&m_data)) << "not in the archive";
    // No Save is called here: Close writes the additions, as loading the file again below shows.
    ASSERT_TRUE(archive.Close(false)) << archive.GetLastErrorStr();

    CVDBArchive written;
    ASSERT_TRUE(written.Load(Path().c_str(), 0x10003C00));
    // b.doc brought a.txt, which it refers to.
    EXPECT_EQ(written.GetNumberEntries(), 3u);
    ASSERT_EQ(written.GetEntryPoints().size(), 1u);
    // The one added by hand, with its path relative to "/data". b.doc and a.txt are in the archive
    // but are not entry points.
    EXPECT_EQ(written.GetEntryPoints()[0]->GetPathName(), "/src/sub/c.bin");
    ASSERT_NE(written.GetFileTable()[m_b], nullptr);
    EXPECT_EQ(written.GetFileTable()[m_b]->GetPathNames().size(), 1u);
    ASSERT_TRUE(written.OpenFile(0));
    const CAFileHeader* c = written.GetFileTable()[m_c];
    CADBFile data(const_cast<CAFileHeader*>(c));
    data.ReadForTokens(false);
    ASSERT_EQ(data.Seek(c->GetUnitHeader(0), 0, false), 0);
    std::uint8_t bytes[8] = {};
    EXPECT_EQ(data.Read(bytes, sizeof bytes), 4);
    EXPECT_EQ(bytes[3], 4);
}

TEST_F(VDBArchiveServerTest, AProtectedExportImportsWithItsPassword)
{
    ASSERT_NO_FATAL_FAILURE(Export(Path(), "export secret"));
    CVDBArchive archive(m_target.get());
    ASSERT_TRUE(archive.Load(Path().c_str(), 0x10000400));
    EXPECT_TRUE(archive.NeedPassword());
    // Until Approve accepts the password, Restore fails. The same archive object works afterwards
    // without being loaded again.
    EXPECT_EQ(archive.Restore("/"), -1);
    ASSERT_TRUE(archive.Approve("export secret"));
    ASSERT_TRUE(m_target->SetRoot("/data"));
    const CAFileHeader* c = archive.GetFileTable()[m_c];
    ASSERT_NE(c, nullptr);
    // Copied into the target folder only.
    archive.SetMode(archive.GetMode() & ~0x8000u);
    // With 0x8000 cleared the archived folders are ignored: c.bin, stored as "/src/sub/c.bin",
    // lands directly in /data, and the count is 1.
    EXPECT_EQ(archive.Restore(c->GetPathNameEntry(0), "/data"), 1) << archive.GetLastErrorStr();
    EXPECT_EQ(m_target->GetName(m_target->GetUuidFast("/data", 3), m_c), "c.bin");
    // After a restore the name entry remembers the object it ended up as, here the archived id
    // itself.
    EXPECT_EQ(c->GetPathNameEntry(0)->GetValidatedUuid(), m_c);

    // With the structure rebuilt below the target, the folders above it come along.
    const CAFileHeader* b = archive.GetFileTable()[m_b];
    archive.SetMode(archive.GetMode() | 0x8000u);
    // Counts the folder src, which the step before did not create, and b.doc.
    EXPECT_EQ(archive.Restore(b->GetPathNameEntry(0), "/data"), 2) << archive.GetLastErrorStr();
    EXPECT_EQ(m_target->GetTypeEx(m_target->GetUuidFast("/data/src/b.doc", -1)), 49);
}

TEST_F(VDBArchiveServerTest, AddRefusesFoldersThatAreNotThereAndArchivesWithoutASession)
{
    CVDBArchive archive(m_source.get());
    const CUUID gone("12345678-0000-0000-0000000000000001");
    EXPECT_FALSE(archive.Add(gone, m_a, true));
    EXPECT_EQ(archive.GetLastErrorStr(), "FolderID not found");
    EXPECT_FALSE(archive.Add(gone, true));
    // The same file with a folder that exists is accepted, so the refusal above was caused by the
    // folder and not by the object.
    EXPECT_TRUE(archive.Add(m_src, m_a, true)) << archive.GetLastErrorStr();

    CVDBArchive offline;
    EXPECT_FALSE(offline.Add(m_a, true));
    EXPECT_EQ(offline.GetLastError(), CVDBArchive::eErrNoSession);
    EXPECT_FALSE(offline.SetServerExt(nullptr));
}

// Covers a partial failure: the file is created under its first name, then its second name is
// refused. The call reports an error although the object exists.
TEST_F(VDBArchiveServerTest, ALinkTheTargetFolderRefusesFailsWithTheEntryValidated)
{
    // On the target: "open" takes new objects from everyone, "closed" from its owner only.
    const CUUID data = m_target->GetUuidFast("/data", 3);
    // Both folders are made by the administrator, so bob, who runs the import, owns neither of
    // them.
    const CUUID open = m_target->AddFolder(data, "open");
    const CUUID closed = m_target->AddFolder(data, "closed");
    ASSERT_TRUE(m_target->SetAccessRights(open, 0x333)) << m_target->GetLastErrorStr();
    ASSERT_TRUE(m_target->SetAccessRights(closed, 0x113)) << m_target->GetLastErrorStr();
    ASSERT_TRUE(m_target->SetAccessRights(data, 0x333)) << m_target->GetLastErrorStr();
    ASSERT_EQ(CVDBUserTable(m_target.get()).Add("bob", "bob's secret", 3, 2, "Bob", true, 30), 30);

    // One file named in both folders.
    kez::kza::ArchiveModel model;
    model.info.rootPath = "/data";
    const CUUID archivedOpen("0A000000-0000-0000-0000000000000001");
    const CUUID archivedClosed("0B000000-0000-0000-0000000000000002");
    // The null parent puts both folders directly below the archive's root.
    model.paths = {kez::test::ArchiveFixture::Path(archivedOpen, 1, "open", CUUID()),
                   kez::test::ArchiveFixture::Path(archivedClosed, 1, "closed", CUUID())};
    auto file = kez::test::ArchiveFixture::File(CUUID("0C000000-0000-0000-0000000000000003"), 48, "shared.txt");
    // The order decides the roles: the first name creates the object in "open", the second becomes
    // a link in "closed".
    file.names = {{"shared.txt", archivedOpen, 0}, {"shared link.txt", archivedClosed, 0}};
    kez::kza::UnitRecord unit;
    unit.tokens = false;
    file.units = {unit};
    model.files = {file};
    {
        CVDBArchive writer;
        ASSERT_TRUE(writer.LoadModel(model));
        // Needs the unit record from the model loaded just before; the three bytes become the
        // content of unit 0.
        ASSERT_TRUE(writer.SetUnitData(file.uuid, 0, {1, 2, 3}));
        ASSERT_TRUE(writer.Save(Path("links.kza").c_str()));
    }

    // A session of its own, because m_target is logged in as the administrator and must stay so
    // for the checks at the end.
    std::unique_ptr<CVArchiveDB> bob = std::make_unique<CVArchiveDB>(CKezDbI());
    ASSERT_TRUE(bob->OpenServerAny(kTarget, "LOCALHOST", TestServerRoot::kPort));
    ASSERT_TRUE(bob->Login("bob", "bob's secret")) << bob->GetLastErrorStr();
    ASSERT_TRUE(bob->SetRoot("/data"));
    CVDBArchive archive(bob.get());
    ASSERT_TRUE(archive.Load(Path("links.kza").c_str(), 0));
    archive.SetMode(archive.GetMode() & ~(0x1u | 0x200u | 0x20u | 0x40u));
    ASSERT_TRUE(archive.PrepareImport(true));
    EXPECT_EQ(archive.Restore("/"), -1);
    EXPECT_EQ(archive.GetLastErrorDetail()[0], -32752);
    const CAFileName* link = archive.GetFileTable()[file.uuid]->GetPathNames().ByName("shared link.txt");
    ASSERT_NE(link, nullptr);
    // The refused link still points to the object, since the object itself was made; the two
    // checks below confirm it has a name in "open" and none in "closed".
    EXPECT_EQ(link->GetValidatedUuid(), file.uuid);
    EXPECT_EQ(m_target->GetName(open, file.uuid), "shared.txt");
    EXPECT_TRUE(m_target->GetName(closed, file.uuid).empty());
}

TEST_F(VDBArchiveServerTest, RestoreRefusesUnsafeNamesAndRootsBeforeWritingAnything)
{
    kez::test::ArchiveFixture fixture;
    struct Case
    {
        const char* label;
        const char* folderName;
        const char* root;
    };
    const std::vector<Case> cases = {
        {"dot dot", "..", "/data"}, {"slash", "a/b", "/data"},          {"control", "a\nb", "/data"},
        {"dot", ".", "/data"},      {"relative root", "Alpha", "data"}, {"root with ..", "Alpha", "/data/../x"},
    };
    const CUUID data = m_target->GetUuidFast("/data", 3);
    for (const Case& c : cases) {
        // Built anew for each case, so a changed folder name or root does not carry over into the
        // next one.
        auto model = fixture.Model();
        model.paths[1].name = c.folderName; // Beta, below Alpha
        model.info.rootPath = c.root;
        CVDBArchive archive(m_target.get());
        // Loading the model and saving it accept these names. The refusal is expected from
        // Restore, after the file has been written and read back.
        ASSERT_TRUE(archive.LoadModel(model));
        const std::string path = Path("unsafe.kza");
        ASSERT_TRUE(archive.Save(path.c_str())) << c.label;
        CVDBArchive restore(m_target.get());
        ASSERT_TRUE(restore.Load(path.c_str(), 0)) << c.label;
        EXPECT_EQ(restore.Restore("/"), -1) << c.label;
        EXPECT_EQ(restore.GetLastError(), CVDBArchive::eErrInvalid) << c.label;
        EXPECT_EQ(m_target->GetFileCount(data), 0) << c.label;
        // Alpha is a valid name and the parent of the bad one. Its absence shows that the whole
        // tree is checked before the first folder is created, not folder by folder.
        EXPECT_TRUE(m_target->GetUuid(data, "Alpha", 3).IsNull()) << c.label;
    }
}

} // namespace
