/*
 * Damages archives byte by byte and checks where and with which code the reader refuses them. The
 * fixture writes one good archive and keeps both its bytes and its model, whose segment positions
 * tell the damage functions where to write. Most damages put a checksum right again afterwards,
 * through the Resign helpers, so that the check behind the checksum is the one under test. Later
 * tests cover Verify, broken chains, paths that are not regular files, and calls on a file that
 * isn't open.
 */
#include "base/platform/kezarchive/KzaCodec.h"
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezarchive/KzaFormat.h"
#include "base/platform/kezarchive/VDBArchive.h"

#include "base/platform/kezarchive/KzaTestModel.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kez::test::kza;
namespace fs = std::filesystem;

// Where each stage first refuses the damaged file.
enum class Stage
{
    // Refused from the header and the file's size, before a table is read.
    Open,
    // The header passes, but reading the tables fails.
    ReadModel,
    // The tables can be read with and without quick info, and the fault shows when a chunk's
    // content is fetched.
    ReadChunk,
};

// The name also becomes part of the damaged file's name, so it must be usable in a path and differ
// within a test. The function gets the bytes to change and the model with the positions that
// belong to them.
struct Damage
{
    const char* name;
    Stage stage;
    int code;
    std::function<void(Bytes&, const ArchiveModel&)> apply;
};

class KzaDamageTest : public ::testing::Test
{
protected:
    // WriteNew has to run before the bytes are loaded, and it enters the positions in m_model. The
    // two members belong together: the positions are right for these bytes alone.
    void SetUp() override
    {
        m_model = FullModel();
        ASSERT_TRUE(WriteNew(Path(), m_model));
        m_good = Load(Path());
    }

    std::string Path(const std::string& name = "a.kza") const { return (m_dir / name).string(); }

    // Writes the damaged bytes and checks the stage that refuses them with code; the file stays
    // as it was.
    void Check(const Damage& damage, std::string_view password = {})
    {
        SCOPED_TRACE(damage.name);
        // Works on a copy, so one good archive serves a whole table of damages.
        Bytes bytes = m_good;
        damage.apply(bytes, m_model);
        const std::string path = Path(std::string("damaged-") + damage.name + ".kza");
        Save(path, bytes);
        KzaFile file;
        const bool opened = file.Open(path, KzaFile::Access::Read);
        if (damage.stage == Stage::Open) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(file.GetLastError(), damage.code) << file.GetLastErrorText();
            EXPECT_FALSE(file.GetLastErrorText().empty());
            // Probe has to give the same code as a full Open.
            EXPECT_EQ(KzaFile::Probe(path), damage.code);
        } else {
            ASSERT_TRUE(opened) << file.GetLastErrorText();
            if (!password.empty()) {
                ASSERT_TRUE(file.Unlock(password));
            }
            ArchiveModel model;
            // Both ways of reading must succeed for this to be true. For a ReadModel damage it is
            // enough that one of them refuses.
            const bool read = file.ReadModel(model, true) && file.ReadModel(model, false);
            if (damage.stage == Stage::ReadModel) {
                EXPECT_FALSE(read);
                EXPECT_EQ(file.GetLastError(), damage.code) << file.GetLastErrorText();
                EXPECT_NE(file.GetLastErrorText().find("damaged"), std::string::npos) << file.GetLastErrorText();
            } else {
                ASSERT_TRUE(read) << file.GetLastErrorText();
                int failure = kOk;
                std::vector<std::uint8_t> chunk;
                for (const auto& f : model.files)
                    for (const auto& u : f.units)
                        for (const auto& c : u.chunks)
                            if (!file.ReadChunk(c, chunk) && failure == kOk)
                                failure = file.GetLastError();
                EXPECT_EQ(failure, damage.code);
            }
        }
        // Neither reading nor refusing may write to the file.
        EXPECT_EQ(Load(path), bytes);
    }

    // Set when the fixture object is made, before SetUp calls Path(). GoogleTest makes a new
    // object for each test.
    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("kza-damage");
    ArchiveModel m_model;
    Bytes m_good;
};

TEST_F(KzaDamageTest, EveryDamageIsRefusedAsDamaged)
{
    const Damage damages[] = {
        {"truncated-tail", Stage::Open, kDamaged, [](Bytes& b, auto&) { b.resize(b.size() - 10); }},
        {"truncated-header", Stage::Open, kDamaged, [](Bytes& b, auto&) { b.resize(100); }},
        {"appended", Stage::Open, kDamaged, [](Bytes& b, auto&) { b.push_back(0); }},
        {"header-byte", Stage::Open, kDamaged, [](Bytes& b, auto&) { b[40] ^= 0x10; }},
        {"header-crc", Stage::Open, kDamaged, [](Bytes& b, auto&) { b[250] ^= 0x01; }},
        {"magic", Stage::Open, kNotArchive, [](Bytes& b, auto&) { b[0] = 'X'; }},
        {"newer-version", Stage::Open, kNotArchive,
         [](Bytes& b, auto&) {
             // Version 2 with a correct checksum. An unknown version counts as not an archive, not
             // as a damaged one.
             Put(b, 8, 2, 4);
             ResignHeader(b);
         }},
        {"unknown-flag", Stage::Open, kDamaged,
         [](Bytes& b, auto&) {
             Put(b, 16, 0x80, 4);
             ResignHeader(b);
         }},
        {"huge-entry-count", Stage::Open, kDamaged,
         [](Bytes& b, auto&) {
             // Too large for any file of this size, so Open refuses it without reading the table.
             // The count of 3 further down is believable and is found out when the files are
             // counted.
             Put(b, 20, 0xFFFFFFFF, 4);
             ResignHeader(b);
         }},
        {"position-past-end", Stage::Open, kDamaged,
         [](Bytes& b, auto&) {
             Put(b, 56, b.size() + 100, 8);
             ResignHeader(b);
         }},
        {"position-in-header", Stage::Open, kDamaged,
         [](Bytes& b, auto&) {
             // Position 8 lies within the header itself, where no segment can start.
             Put(b, 32, 8, 8);
             ResignHeader(b);
         }},
        {"entry-count-mismatch", Stage::ReadModel, kDamaged,
         [](Bytes& b, auto&) {
             // Passes the checks on opening, because the number itself is possible for a file of
             // this size.
             Put(b, 20, 3, 4);
             ResignHeader(b);
         }},
        {"table-byte", Stage::ReadModel, kDamaged,
         [](Bytes& b, const ArchiveModel& m) { b[m.files[0].position + 40] ^= 0x01; }},
        {"segment-kind", Stage::ReadModel, kDamaged,
         [](Bytes& b, const ArchiveModel& m) {
             // The first two bytes of a segment are its kind. The segment stays well-formed but
             // turns up in the chain of paths with a kind that doesn't belong there.
             Put(b, m.paths[1].position, 2, 2);
             ResignSegment(b, m.paths[1].position);
         }},
        {"segment-length-past-end", Stage::ReadModel, kDamaged,
         [](Bytes& b, const ArchiveModel& m) { Put(b, m.users[0].position + 4, 1ull << 40, 8); }},
        {"huge-text-length", Stage::ReadModel, kDamaged,
         [](Bytes& b, const ArchiveModel& m) {
             // The name length of a user comes after the 28-byte head and the 4-byte id. A length
             // near 4 GiB must be refused against the bytes left, not allocated.
             Put(b, m.users[0].position + 28 + 4, 0xFFFFFFF0, 4);
             ResignSegment(b, m.users[0].position);
         }},
        {"huge-list-count", Stage::ReadModel, kDamaged,
         [](Bytes& b, const ArchiveModel& m) {
             // the keyword count of the first folder: uuid, type, name, parent, rights, owner, dates
             const std::size_t at = m.paths[0].position + 28 + 16 + 2 + 4 + 9 + 16 + 2 + 4 + 24;
             // The 4 + 9 in the sum stands for the name's length field and a name of nine bytes.
             // The sum puts the count at offset 105, so a first folder with a longer or shorter
             // name in FullModel would move it.
             Put(b, at, 0x7FFFFFFF, 4);
             ResignSegment(b, m.paths[0].position);
         }},
        {"chain-cycle", Stage::ReadModel, kDamaged,
         [](Bytes& b, const ArchiveModel& m) {
             // The chain runs from user 0 to user 1 and back to 0; a reader that just follows it
             // would never end.
             Put(b, m.users[1].position + 20, m.users[0].position, 8);
             ResignSegment(b, m.users[1].position);
         }},
        {"chain-self-loop", Stage::ReadModel, kDamaged,
         [](Bytes& b, const ArchiveModel& m) {
             Put(b, m.keywords[0].position + 20, m.keywords[0].position, 8);
             ResignSegment(b, m.keywords[0].position);
         }},
        {"name-count-mismatch", Stage::ReadModel, kDamaged,
         [](Bytes& b, const ArchiveModel& m) {
             const std::size_t position = m.files[0].position;
             // The 8-byte length at offset 4 does not include the 28-byte head, so both are added
             // to reach the end of the segment.
             const std::size_t end = position + 28 + Get(b, position + 4, 8);
             // Counted from the end, because the texts and lists before it vary in length.
             Put(b, end - 24, 5, 4); // name count
             ResignSegment(b, position);
         }},
        {"quick-info-wrong-position", Stage::ReadModel, kDamaged,
         [](Bytes& b, auto&) {
             const std::size_t quick = Get(b, 88, 8);
             // After the head and the 4-byte count, an entry is a uuid of 16 bytes and a position
             // of 8, so the first position is at offset 48. The value put there is taken from the
             // header and leads to a valid segment of another kind.
             Put(b, quick + 28 + 4 + 16, Get(b, 56, 8), 8); // first entry points at a user
             ResignSegment(b, quick);
         }},
        {"chunk-byte", Stage::ReadChunk, kDamaged,
         [](Bytes& b, const ArchiveModel& m) { b[m.files[0].units[1].chunks[0].position + 100] ^= 0x01; }},
        {"chunk-bad-stream", Stage::ReadChunk, kDamaged,
         [](Bytes& b, const ArchiveModel& m) {
             const std::size_t position = m.files[0].units[0].chunks[0].position;
             // The checksum is made to fit the changed byte, so the fault is left for the decoding
             // of the content to find.
             b[position + 28 + 10] ^= 0xFF;
             ResignSegment(b, position);
         }},
        {"chunk-claims-more", Stage::ReadChunk, kDamaged,
         [](Bytes& b, const ArchiveModel& m) {
             // the first chunk of the first unit as listed in its unit header: raw size 64 KiB + 1
             const std::size_t unit = m.files[0].units[0].position;
             const std::size_t end = unit + 28 + Get(b, unit + 4, 8);
             // The unit header ends with its chunk list, three records of 16 bytes each.
             const std::size_t chunks = end - 3 * 16;
             // The raw size is the last 4 bytes of a record, after the 8-byte position and the
             // 4-byte stored size. The model is read from the damaged file, so ReadChunk receives
             // this claim of 65537 bytes.
             Put(b, chunks + 12, 65537, 4);
             ResignSegment(b, unit);
         }},
    };
    for (const Damage& damage : damages)
        Check(damage);
}

// A quick-info index that stops matching after some file headers were read is dropped: the
// archive loads from the full table, each file once, with its own record.
TEST_F(KzaDamageTest, ALoadPastADamagedQuickInfoHoldsEachFileOnce)
{
    // The damage is in the second entry of the index, so there must be a first one that reads
    // well.
    ASSERT_GE(m_model.files.size(), 2u);
    Bytes bytes = m_good;
    const std::size_t quick = Get(bytes, 88, 8);
    // the second entry's position: segment head, count, then uuid and position to an entry
    Put(bytes, quick + 28 + 4 + 24 + 16, Get(bytes, 56, 8), 8);
    // With the index's checksum right, the fault comes to light when the second entry is followed.
    ResignSegment(bytes, quick);
    const std::string path = Path("quick-info-second-entry.kza");
    Save(path, bytes);
    {
        KzaFile file;
        ArchiveModel model;
        std::size_t taken = 0;
        ASSERT_TRUE(file.Open(path, KzaFile::Access::Read));
        // The callback has already received the first header when the second entry fails. Headers
        // taken before a false result may come again in a second read, so a caller has to drop
        // them.
        EXPECT_FALSE(file.ReadModel(model, true, [&taken](FileHeaderRecord&&) { ++taken; }));
        EXPECT_EQ(taken, 1u);
    }
    // The first mode meets the damaged index and has to fall back to the full table, the second
    // doesn't use the index. Both must give the same archive.
    const std::uint32_t modes[] = {CVDBArchive::eModeHeader | CVDBArchive::eModeQuickInfo, CVDBArchive::eModeHeader};
    for (const std::uint32_t mode : modes) {
        SCOPED_TRACE(mode);
        CVDBArchive archive;
        ASSERT_TRUE(archive.Load(path.c_str(), mode)) << archive.GetLastErrorStr();
        const auto& headers = archive.GetFileTable().Unsorted();
        // A header kept from the abandoned quick read would make this one too many.
        ASSERT_EQ(headers.size(), m_model.files.size());
        EXPECT_EQ(archive.GetNumberEntries(), m_model.files.size());
        for (std::size_t i = 0; i < headers.size(); ++i) {
            EXPECT_EQ(headers[i]->GetUuid(), m_model.files[i].uuid);
            EXPECT_EQ(headers[i]->GetFileName(), m_model.files[i].fileName);
            // Lookup by uuid must lead to the very object in the list, not to a second one for the
            // same file.
            EXPECT_EQ(archive.GetFileTable().GetFile(m_model.files[i].uuid.GetGUID()), headers[i]);
        }
    }
}

TEST_F(KzaDamageTest, AProtectedArchiveRefusesAChangedPayloadEvenWithItsChecksumFixed)
{
    ArchiveModel model = FullModel();
    ASSERT_TRUE(WriteNew(Path(), model, "pw"));
    // Check works on these two members, so both are replaced: the positions must be those of the
    // protected archive.
    m_good = Load(Path());
    m_model = model;
    Check({"sealed-table", Stage::ReadModel, kDamaged,
           [](Bytes& b, const ArchiveModel& m) {
               // Changes a byte of the sealed payload behind the 28-byte head. The segment
               // checksum is computed without the password, so after the resign only the seal can
               // tell that the payload was changed.
               b[m.paths[0].position + 28 + 20] ^= 0x01;
               ResignSegment(b, m.paths[0].position);
           }},
          "pw");
    Check({"sealed-chunk", Stage::ReadChunk, kDamaged,
           [](Bytes& b, const ArchiveModel& m) {
               const std::size_t position = m.files[0].units[1].chunks[0].position;
               b[position + 28 + 20] ^= 0x01;
               ResignSegment(b, position);
           }},
          "pw");
    Check({"plain-segment-in-sealed-archive", Stage::ReadModel, kDamaged,
           [](Bytes& b, const ArchiveModel& m) {
               // Clears the 2-byte field after the kind, so that the segment claims to be
               // unsealed. A protected archive must not accept a plain segment among its tables.
               Put(b, m.users[0].position + 2, 0, 2);
               ResignSegment(b, m.users[0].position);
           }},
          "pw");
    Check({"huge-scrypt-cost", Stage::Open, kDamaged, [](Bytes& b, auto&) {
               // The memory and time of scrypt grow with its cost and with r. Both values are
               // therefore refused on opening, before a password starts the key derivation, and no
               // password is passed to these checks.
               Put(b, 140, 30, 4);
               ResignHeader(b);
           }});
    Check({"huge-scrypt-r", Stage::Open, kDamaged, [](Bytes& b, auto&) {
               Put(b, 144, 1024, 4);
               ResignHeader(b);
           }});
}

TEST_F(KzaDamageTest, VerifyFindsWhatTheSegmentChecksAlone)
{
    struct Case
    {
        const char* name;
        // For these damages ReadModel alone does not notice anything, and Verify has to.
        bool loads; // the per-segment checks pass
        std::function<void(Bytes&)> apply;
    };
    const Case cases[] = {
        {"resigned-user", true,
         [this](Bytes& b) {
             // Flips a bit in the first letter of a user's name: 28 bytes of head, 4 of id and 4
             // of length come before it. The segment agrees with its own checksum again, but no
             // longer with the one over the whole archive.
             b[m_model.users[0].position + 28 + 4 + 4] ^= 0x01;
             ResignSegment(b, m_model.users[0].position);
         }},
        {"chunk-byte", true, [this](Bytes& b) { b[m_model.files[0].units[1].chunks[1].position + 40] ^= 0x01; }},
        {"checksum-field", true,
         [](Bytes& b) {
             // Leaves the segments alone and changes the archive-wide checksum in the header, so
             // the stored value is the one that is wrong.
             Put(b, 128, Get(b, 128, 8) ^ 1, 8);
             ResignHeader(b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = m_good;
        c.apply(bytes);
        const std::string path = Path(std::string("verify-") + c.name + ".kza");
        Save(path, bytes);
        KzaFile file;
        ASSERT_TRUE(file.Open(path, KzaFile::Access::Read));
        ArchiveModel model;
        // Passes even for the changed chunk, because reading the model does not fetch the content
        // of chunks.
        EXPECT_EQ(file.ReadModel(model, true), c.loads);
        EXPECT_FALSE(file.Verify());
        EXPECT_EQ(file.GetLastError(), kDamaged);
    }
    // The undamaged archive passes, which shows that Verify doesn't simply refuse everything.
    KzaFile good;
    ASSERT_TRUE(good.Open(Path(), KzaFile::Access::Read));
    EXPECT_TRUE(good.Verify());
}

// A broken chain whose segments and checksums are all right again is refused by every reader
// of the whole archive, not by the full table read alone.
TEST_F(KzaDamageTest, EveryReaderRefusesABrokenChainWithItsChecksumsRight)
{
    struct Reader
    {
        const char* name;
        std::function<int(const std::string& path)> read; // kOk, or the code of the refusal
    };
    const auto readModel = [](bool useQuickInfo) {
        // Captures the flag by value, since the outer lambda's parameter is gone by the time the
        // reader is called.
        return [useQuickInfo](const std::string& path) {
            KzaFile file;
            ArchiveModel model;
            if (!file.Open(path, KzaFile::Access::Read) || !file.ReadModel(model, useQuickInfo))
                return file.GetLastError();
            // The cast gives both returns the type int, as a deduced return type requires.
            return int(kOk);
        };
    };
    const Reader readers[] = {
        {"full table", readModel(false)},
        {"quick info", readModel(true)},
        {"verify",
         [](const std::string& path) {
             KzaFile file;
             if (!file.Open(path, KzaFile::Access::Read) || !file.Verify())
                 return file.GetLastError();
             return int(kOk);
         }},
        {"load",
         [](const std::string& path) {
             CVDBArchive archive;
             return archive.Load(path.c_str(), CVDBArchive::eModeContent) ? int(kOk) : archive.GetLastError();
         }},
    };
    // Offset 20 holds the position of the next segment and 0 ends a chain. The segment's own
    // checksum is renewed here, the archive-wide one later for each case.
    const auto setNext = [](Bytes& b, Position segment, Position next) {
        Put(b, segment + 20, next, 8);
        ResignSegment(b, segment);
    };
    struct Case
    {
        const char* name;
        std::function<void(Bytes&, const ArchiveModel&)> apply;
    };
    // Loops could keep a reader going for ever. A cut chain looks like one that ended properly, so
    // the missing segments show only when the result is held against a count stored elsewhere.
    const Case cases[] = {
        {"file-chain-loop",
         [&](Bytes& b, const ArchiveModel& m) { setNext(b, m.files[1].position, m.files[0].position); }},
        {"file-chain-self-loop",
         [&](Bytes& b, const ArchiveModel& m) { setNext(b, m.files[1].position, m.files[1].position); }},
        {"file-chain-cut", [&](Bytes& b, const ArchiveModel& m) { setNext(b, m.files[0].position, 0); }},
        {"user-chain-loop",
         [&](Bytes& b, const ArchiveModel& m) { setNext(b, m.users[1].position, m.users[0].position); }},
        {"unit-chain-loop",
         [&](Bytes& b, const ArchiveModel& m) {
             setNext(b, m.files[0].units[1].position, m.files[0].units[0].position);
         }},
        {"unit-chain-self-loop",
         [&](Bytes& b, const ArchiveModel& m) {
             setNext(b, m.files[0].units[1].position, m.files[0].units[1].position);
         }},
        {"unit-chain-cut", [&](Bytes& b, const ArchiveModel& m) { setNext(b, m.files[0].units[0].position, 0); }},
        {"name-chain-cut", [&](Bytes& b, const ArchiveModel& m) { setNext(b, m.files[0].names[0].position, 0); }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        // Each reader must first accept the good archive, or its refusals would prove nothing.
        EXPECT_EQ(reader.read(Path()), kOk);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Bytes bytes = m_good;
            c.apply(bytes, m_model);
            // Without this, Verify would refuse the file for its archive-wide checksum, and the
            // chain itself would go untested.
            ResignSegmentChecksum(bytes);
            const std::string path = Path(std::string("chain-") + c.name + ".kza");
            Save(path, bytes);
            EXPECT_EQ(reader.read(path), kDamaged);
        }
    }
}

TEST_F(KzaDamageTest, ProbeTellsArchivesFromOtherFiles)
{
    EXPECT_EQ(KzaFile::Probe(Path()), kOk);
    EXPECT_EQ(KzaFile::Probe(Path("missing.kza")), kNotFound);
    // A missing parent folder gives the same answer as a missing file.
    EXPECT_EQ(KzaFile::Probe(Path("missing/deeper.kza")), kNotFound);
    Save(Path("text.kza"), Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(KzaFile::Probe(Path("text.kza")), kNotArchive);
    KzaFile text;
    EXPECT_FALSE(text.Open(Path("text.kza"), KzaFile::Access::Write));
    EXPECT_EQ(text.GetLastError(), kNotArchive);
    EXPECT_FALSE(fs::exists(Path("text.kza.lock"))); // nothing left beside a file that is not ours
    Save(Path("empty.kza"), Bytes{});
    EXPECT_EQ(KzaFile::Probe(Path("empty.kza")), kNotArchive);
    // The link leads to a good archive and is still refused: the path itself has to be a regular
    // file.
    fs::create_symlink(Path(), Path("link.kza"));
    EXPECT_EQ(KzaFile::Probe(Path("link.kza")), kNotArchive);
}

TEST_F(KzaDamageTest, FifoFolderAndDeviceAreRefusedWithoutBlocking)
{
    // Opening a FIFO for reading normally waits for a writer, so a reader that doesn't guard
    // against it would hang here and not just fail. /dev/zero in turn never reaches an end.
    const std::string fifo = Path("pipe.kza");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = Path("folder.kza");
    fs::create_directory(folder);
    for (const std::string& path : {fifo, folder, std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(KzaFile::Probe(path), kNotArchive);
        KzaFile file;
        EXPECT_FALSE(file.Open(path, KzaFile::Access::Read));
        EXPECT_EQ(file.GetLastError(), kNotArchive);
        EXPECT_FALSE(file.IsOpen());
    }
    // The writer follows the same rule and does not replace a folder or FIFO that is in the way.
    KzaWriter writer;
    EXPECT_FALSE(writer.BeginNew(folder, {}));
    EXPECT_EQ(writer.GetLastError(), kNotArchive);
    EXPECT_FALSE(writer.BeginNew(fifo, {}));
    EXPECT_EQ(writer.GetLastError(), kNotArchive);
}

TEST_F(KzaDamageTest, CallsOnAClosedFileAnswerNotOpen)
{
    KzaFile file;
    ArchiveModel model;
    std::vector<std::uint8_t> chunk;
    std::vector<SegmentInfo> segments;
    EXPECT_FALSE(file.ReadModel(model, true));
    EXPECT_EQ(file.GetLastError(), kNotOpen);
    // The numbers are just a plausible position and sizes; the call has to fail before they are
    // used.
    EXPECT_FALSE(file.ReadChunk({300, 10, 10}, chunk));
    EXPECT_EQ(file.GetLastError(), kNotOpen);
    EXPECT_FALSE(file.GetSegments(segments));
    EXPECT_EQ(file.GetLastError(), kNotOpen);
    EXPECT_FALSE(file.Unlock("x"));
    EXPECT_EQ(file.GetLastError(), kNotOpen);
    // A writer without a BeginNew or BeginChange call has no file either and gives the same code.
    KzaWriter writer;
    UnitRecord unit;
    EXPECT_FALSE(writer.AppendUnitData(unit, ReaderOf(chunk)));
    EXPECT_EQ(writer.GetLastError(), kNotOpen);
    EXPECT_FALSE(writer.Commit(model, false));
    EXPECT_EQ(writer.GetLastError(), kNotOpen);
}

TEST_F(KzaDamageTest, AChunkOutsideTheFileIsRefused)
{
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Read));
    std::vector<std::uint8_t> out;
    // In order: a position in the header, one past the end, one with 20 bytes left, which is less
    // than the 28-byte segment head, and the start of a real segment that is a file header and not
    // a chunk.
    const ChunkRecord outside[] = {
        {0, 10, 10}, {m_good.size() + 1, 10, 10}, {m_good.size() - 20, 10, 10}, {m_model.files[0].position, 10, 10}};
    for (const ChunkRecord& chunk : outside) {
        EXPECT_FALSE(file.ReadChunk(chunk, out)) << chunk.position;
        EXPECT_EQ(file.GetLastError(), kDamaged);
    }
}

} // namespace
