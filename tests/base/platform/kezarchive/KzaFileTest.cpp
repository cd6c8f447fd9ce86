/*
 * Runs whole archives through KzaWriter and KzaFile on disk: a model is written, opened again, and
 * compared by dump, by segment list and by the decoded bytes of its units. A writer goes through a
 * begin call, optional unit data, then Commit or Abort. Commit also fills in the model it is given
 * and brings the summary of an open KzaFile up to date, so several tests go on using both without
 * reopening. The later tests cover password protection, the calls a writer has to refuse, and the
 * guarantee that a refused or aborted write leaves the existing archive as it was.
 */
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezarchive/KzaFormat.h"

#include "base/platform/kezarchive/KzaTestModel.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sys/stat.h>

namespace {

using namespace kez::test::kza;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so a test starts with its own m_dir and
// has to write any archive it wants to read. Most work on the default name; tests that compare or
// copy archives pass names of their own.
class KzaFileTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name = "a.kza") const { return (m_dir / name).string(); }

    // Writes the full model to Path() and answers it with its positions filled.
    ArchiveModel WriteFull(std::string_view password = {}, bool quickInfo = true)
    {
        // The answered model describes the archive just written, so chunk and record positions can
        // be taken from it without reading the file. EXPECT is used because ASSERT contains a
        // plain return and does not compile in a function that returns a value.
        ArchiveModel model = FullModel();
        EXPECT_TRUE(WriteNew(Path(), model, password, quickInfo));
        return model;
    }

    // Reads each unit through its chunk records and compares the result with the source bytes,
    // which are looked up by file index and unit index. The model must therefore keep the layout
    // of FullModel: a unit at another index is compared with the wrong bytes or makes at() throw.
    // A failing ASSERT leaves only this helper, and the calling test runs on.
    static void ExpectUnitsRead(const KzaFile& file, const ArchiveModel& model)
    {
        const auto data = FullModelData();
        for (std::size_t f = 0; f < model.files.size(); ++f)
            for (std::size_t u = 0; u < model.files[f].units.size(); ++u) {
                std::vector<std::uint8_t> read;
                ASSERT_TRUE(ReadUnit(file, model.files[f].units[u], read)) << file.GetLastErrorText();
                EXPECT_EQ(read, data.at({f, u})) << "file " << f << " unit " << u;
            }
    }

    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("kza");
};

TEST_F(KzaFileTest, AFullModelReadsBackFieldForField)
{
    // The false passed to ReadModel below asks for the full load, which walks the records
    // themselves instead of the quick info block.
    const ArchiveModel written = WriteFull();
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Read)) << file.GetLastErrorText();
    ArchiveModel read;
    ASSERT_TRUE(file.ReadModel(read, false)) << file.GetLastErrorText();
    EXPECT_EQ(Dump(read), Dump(written));
    EXPECT_TRUE(file.Verify()) << file.GetLastErrorText();

    // The first positions in the summary are where a full load starts, so each must agree with the
    // first record of its kind. A position of 0 means there is no such record, as for firstFreePos
    // in an archive that was never changed.
    const FileSummary& summary = file.GetSummary();
    EXPECT_EQ(summary.formatVersion, 1u);
    EXPECT_EQ(summary.headerSize, 256u);
    EXPECT_FALSE(summary.encrypted);
    EXPECT_FALSE(summary.freeSpace);
    EXPECT_TRUE(summary.quickInfo);
    EXPECT_EQ(summary.entryCount, 2u);
    EXPECT_EQ(summary.fileSize, fs::file_size(Path()));
    EXPECT_EQ(summary.firstFilePos, read.files.front().position);
    EXPECT_EQ(summary.firstUserPos, read.users.front().position);
    EXPECT_EQ(summary.firstPathPos, read.paths.front().position);
    EXPECT_EQ(summary.firstAddonPos, read.addonTemplates.front().position);
    EXPECT_EQ(summary.extHeaderPos, read.extHeader.front().position);
    EXPECT_NE(summary.commentPos, 0u);
    EXPECT_EQ(summary.firstFreePos, 0u);
    EXPECT_FALSE(summary.checksum.IsNull());
    // A file created from scratch is readable and writable by its owner alone, mode 0600.
    // ANewArchiveTakesTheModeOfTheFileItReplaces relies on this default being different from the
    // mode it sets.
    EXPECT_EQ(fs::status(Path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(KzaFileTest, ChunksReadBackTheStoredBytes)
{
    const ArchiveModel model = WriteFull();
    const UnitRecord& text = model.files[0].units[0];
    const UnitRecord& noise = model.files[0].units[1];
    // 150000 is 65536 + 65536 + 18928, hence three chunks; the 70000 bytes of the noise unit are
    // 65536 + 4464, hence two.
    ASSERT_EQ(text.chunks.size(), 3u); // 150000 bytes in chunks of 64 KiB
    EXPECT_EQ(text.size, 150000u);
    EXPECT_LT(text.chunks[0].storedSize, text.chunks[0].rawSize); // compressed
    ASSERT_EQ(noise.chunks.size(), 2u);
    EXPECT_EQ(noise.chunks[0].storedSize, noise.chunks[0].rawSize); // kept raw
    // A unit without content stores no chunk at all, yet still has a unit header. That is why
    // SegmentsCoverTheFileInOrder counts three unit headers but only 3 + 2 + 0 = 5 data segments.
    EXPECT_TRUE(model.files[1].units[0].chunks.empty());
    // The unit checksum is taken over the content before compression, so it can be computed here
    // from the source bytes without knowing how the chunks were stored.
    CCRC64 crc;
    const auto bytes = Compressible(150000);
    crc.calc(bytes.data(), bytes.size());
    EXPECT_EQ(text.checksum, crc);

    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Read));
    ExpectUnitsRead(file, model);
}

TEST_F(KzaFileTest, QuickInfoLoadEqualsFullLoad)
{
    WriteFull();
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Read));
    // Both loads run on the same open file, which also shows that ReadModel can be repeated and
    // that one load does not disturb the next.
    ArchiveModel quick;
    ArchiveModel full;
    ASSERT_TRUE(file.ReadModel(quick, true)) << file.GetLastErrorText();
    ASSERT_TRUE(file.ReadModel(full, false)) << file.GetLastErrorText();
    EXPECT_EQ(Dump(quick), Dump(full));
}

TEST_F(KzaFileTest, WithoutQuickInfoTheHeaderSaysSoAndLoadsFully)
{
    const ArchiveModel written = WriteFull({}, false);
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Read));
    EXPECT_FALSE(file.GetSummary().quickInfo);
    EXPECT_EQ(file.GetSummary().quickInfoPos, 0u);
    ArchiveModel read;
    // Asking for quick info in an archive that has none is not an error: ReadModel falls back to
    // the full load and gives the same model.
    ASSERT_TRUE(file.ReadModel(read, true));
    EXPECT_EQ(Dump(read), Dump(written));
}

TEST_F(KzaFileTest, SegmentsCoverTheFileInOrder)
{
    WriteFull();
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Read));
    std::vector<SegmentInfo> segments;
    ASSERT_TRUE(file.GetSegments(segments));
    ASSERT_FALSE(segments.empty());
    // Segments start right behind the 256-byte header, and each must begin where the one before it
    // ended. If the first takes 100 bytes on disk, the second has to be at 356. Together with the
    // file size check after the loop this rules out gaps, overlaps and trailing bytes.
    Position next = 256;
    std::map<SegmentKind, int> kinds;
    for (const SegmentInfo& segment : segments) {
        EXPECT_EQ(segment.position, next);
        next += segment.sizeOnDisk;
        ++kinds[segment.kind];
    }
    EXPECT_EQ(next, fs::file_size(Path()));
    EXPECT_EQ(kinds[SegmentKind::UnitData], 5);
    EXPECT_EQ(kinds[SegmentKind::FileHeader], 2);
    EXPECT_EQ(kinds[SegmentKind::FileName], 3);
    EXPECT_EQ(kinds[SegmentKind::UnitHeader], 3);
    EXPECT_EQ(kinds[SegmentKind::PathName], 3);
    EXPECT_EQ(kinds[SegmentKind::Comment], 1);
    EXPECT_EQ(kinds[SegmentKind::QuickInfo], 1);
    // Indexing the map with a kind that never occurred inserts a count of 0, so the absence of
    // free segments can be checked like the other counts.
    EXPECT_EQ(kinds[SegmentKind::Free], 0);
}

TEST_F(KzaFileTest, AChangeThatDropsDataLeavesFreeBlocksAndPackReclaimsThem)
{
    WriteFull();
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Write));
    ArchiveModel model;
    ASSERT_TRUE(file.ReadModel(model, false));
    // Taken before the change, because the pack further down is measured against the size the
    // archive had with all its data.
    const auto before = fs::file_size(Path());

    // Removing the second file first leaves files[0] with its two units; dropping the last of
    // these removes the noise unit and keeps the text unit, which is read again after packing.
    model.files.pop_back();          // a file
    model.files[0].units.pop_back(); // and the 70000 raw bytes of another
    model.files[0].names.erase(model.files[0].names.begin());
    KzaWriter change;
    ASSERT_TRUE(change.BeginChange(file)) << change.GetLastErrorText();
    // Commit writes the free blocks into the model and refreshes the summary of the file it was
    // started on, so both can be compared at once without reopening.
    ASSERT_TRUE(change.Commit(model, true)) << change.GetLastErrorText();
    ASSERT_FALSE(model.freeBlocks.empty());
    EXPECT_TRUE(file.GetSummary().freeSpace);
    EXPECT_EQ(file.GetSummary().firstFreePos, model.freeBlocks.front().position);
    EXPECT_TRUE(file.Verify()) << file.GetLastErrorText();

    // Loaded again from disk, so that the free block list is checked as stored and not only as
    // Commit left it in memory.
    ArchiveModel changed;
    ASSERT_TRUE(file.ReadModel(changed, false)) << file.GetLastErrorText();
    EXPECT_EQ(Dump(changed), Dump(model));
    std::uint64_t freeBytes = 0;
    const Bytes bytes = Load(Path());
    for (const FreeBlock& block : changed.freeBlocks) {
        // The range checked runs from 28 bytes into the block to 8 bytes before its end. For a
        // block of 100 bytes at 1000 that is 1028 up to, but not including, 1092. A block must be
        // at least 36 bytes long for the two ends to stay in order.
        freeBytes += block.size;
        // The removed data is gone: zeros between the free segment's head and its checksum.
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(block.position + 28);
        const auto last = bytes.begin() + static_cast<std::ptrdiff_t>(block.position + block.size - 8);
        EXPECT_TRUE(std::all_of(first, last, [](std::uint8_t b) { return b == 0; })) << block.position;
    }
    // The noise unit alone accounts for more than this, since its 70000 bytes were stored
    // uncompressed and each chunk has segment framing around it.
    EXPECT_GT(freeBytes, 70000u);
    std::vector<SegmentInfo> segments;
    ASSERT_TRUE(file.GetSegments(segments));
    EXPECT_TRUE(std::any_of(segments.begin(), segments.end(),
                            [](const SegmentInfo& s) { return s.kind == SegmentKind::Free; }));

    KzaWriter pack;
    ASSERT_TRUE(pack.BeginPack(file)) << pack.GetLastErrorText();
    // Packing moves the remaining records together, so Commit has to replace the positions in the
    // model it gets. The model passed in is the one just read, and afterwards it must match what a
    // fresh load returns.
    ASSERT_TRUE(pack.Commit(changed, true)) << pack.GetLastErrorText();
    EXPECT_TRUE(changed.freeBlocks.empty());
    EXPECT_FALSE(file.GetSummary().freeSpace);
    EXPECT_LT(fs::file_size(Path()), before - 70000);
    EXPECT_TRUE(file.Verify()) << file.GetLastErrorText();
    ArchiveModel packed;
    ASSERT_TRUE(file.ReadModel(packed, true)) << file.GetLastErrorText();
    EXPECT_EQ(Dump(packed), Dump(changed));
    // The vector still holds the earlier list with its free segments, so the check below passes
    // only if GetSegments replaces the contents instead of appending to them.
    ASSERT_TRUE(file.GetSegments(segments));
    EXPECT_TRUE(std::none_of(segments.begin(), segments.end(),
                             [](const SegmentInfo& s) { return s.kind == SegmentKind::Free; }));
    // Reads the surviving text unit through its new positions, which shows that packing carried
    // the data along and not just the records.
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(ReadUnit(file, packed.files[0].units[0], data));
    EXPECT_EQ(data, Compressible(150000));
}

TEST_F(KzaFileTest, AChangeKeepsUnitDataInPlaceAndAddsNewData)
{
    WriteFull();
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Write));
    ArchiveModel model;
    ASSERT_TRUE(file.ReadModel(model, false));
    // Copied before the commit, because Commit may update the model in place and the old positions
    // would then be gone.
    const std::vector<ChunkRecord> old = model.files[0].units[0].chunks;

    KzaWriter change;
    ASSERT_TRUE(change.BeginChange(file));
    UnitRecord added;
    added.id = 3;
    added.name = "NOTE";
    const auto note = Incompressible(1000, 3);
    ASSERT_TRUE(change.AppendUnitData(added, ReaderOf(note)));
    // The record is copied into the model only after AppendUnitData has filled in its chunks.
    // Added earlier, the copy in the model would not refer to the stored data.
    model.files[1].units.push_back(added);
    model.info.comment = "changed";
    ASSERT_TRUE(change.Commit(model, false));

    ArchiveModel read;
    ASSERT_TRUE(file.ReadModel(read, false));
    EXPECT_EQ(read.info.comment, "changed");
    // Unchanged chunk positions show that a change writes new data beside the old and does not
    // rewrite units it was not asked to touch.
    ASSERT_EQ(read.files[0].units[0].chunks.size(), old.size());
    for (std::size_t i = 0; i < old.size(); ++i)
        EXPECT_EQ(read.files[0].units[0].chunks[i].position, old[i].position);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadUnit(file, read.files[1].units.back(), bytes));
    EXPECT_EQ(bytes, note);
    ASSERT_TRUE(ReadUnit(file, read.files[0].units[0], bytes));
    EXPECT_EQ(bytes, Compressible(150000));
}

TEST_F(KzaFileTest, AbortLeavesTheTargetAndNoTemporaryFile)
{
    WriteFull();
    const auto before = fs::file_size(Path());
    {
        // The writer aims at the path of the existing archive and has already taken unit data when
        // it is aborted, so there is something to discard. The inner scope destroys it before the
        // directory is examined.
        KzaWriter writer;
        ASSERT_TRUE(writer.BeginNew(Path(), {}));
        UnitRecord unit;
        ASSERT_TRUE(writer.AppendUnitData(unit, ReaderOf(Compressible(1000))));
        writer.Abort();
    }
    EXPECT_EQ(fs::file_size(Path()), before);
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_TRUE(entry.path() == Path() || entry.path().extension() == ".lock") << entry.path();
}

TEST_F(KzaFileTest, AFailingUnitSourceStoresNothing)
{
    KzaWriter writer;
    ASSERT_TRUE(writer.BeginNew(Path(), {}));
    UnitRecord unit;
    int calls = 0;
    // A unit source fills the buffer and returns the number of bytes it delivered; a negative
    // result reports a failure. This one succeeds twice and then fails, so the error arrives after
    // some data was accepted.
    EXPECT_FALSE(writer.AppendUnitData(unit, [&calls](void* buffer, std::size_t size) -> long {
        if (++calls > 2)
            return -1;
        std::memset(buffer, 'x', size);
        return static_cast<long>(size);
    }));
    EXPECT_EQ(writer.GetLastError(), kIoError);
    // The failed unit does not spoil the writer: an archive can still be committed, here from an
    // empty model, and it must hold no data segment left over from the attempt.
    ArchiveModel model;
    ASSERT_TRUE(writer.Commit(model, false));
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Read));
    std::vector<SegmentInfo> segments;
    ASSERT_TRUE(file.GetSegments(segments));
    EXPECT_TRUE(std::none_of(segments.begin(), segments.end(),
                             [](const SegmentInfo& s) { return s.kind == SegmentKind::UnitData; }));
}

// Queued units land as appended ones do, in the order they were queued, also between units
// appended directly, with and without a password.
TEST_F(KzaFileTest, QueuedUnitsStoreWhatAppendedUnitsStore)
{
    for (const std::string_view password : {std::string_view(), std::string_view("queue secret")}) {
        SCOPED_TRACE(std::string(password));
        ArchiveModel appended = FullModel();
        ASSERT_TRUE(WriteNew(Path("appended.kza"), appended, password));

        ArchiveModel queued = FullModel();
        KzaWriter writer;
        // Set before BeginNew, the call that receives the password the key is derived from.
        writer.SetKeyDerivationCost(10);
        ASSERT_TRUE(writer.BeginNew(Path("queued.kza"), password));
        const auto data = FullModelData();
        // The first file has two units, so its first is queued and its second appended, and the
        // unit of the second file is queued again. This puts a direct append between two queued
        // units. The records are referenced inside the model, whose vectors must not be resized
        // while units are still queued.
        for (std::size_t f = 0; f < queued.files.size(); ++f)
            for (std::size_t u = 0; u < queued.files[f].units.size(); ++u) {
                UnitRecord& unit = queued.files[f].units[u];
                const auto& bytes = data.at({f, u});
                // The second unit goes straight in, after what is queued before it.
                ASSERT_TRUE(u == 1 ? writer.AppendUnitData(unit, ReaderOf(bytes))
                                   : writer.QueueUnitData(unit, ReaderOf(bytes)))
                    << writer.GetLastErrorText();
            }
        // Queued work has to be complete before Commit, which writes the chunk positions held in
        // the unit records.
        ASSERT_TRUE(writer.FinishQueued());
        ASSERT_TRUE(writer.Commit(queued, true)) << writer.GetLastErrorText();
        EXPECT_EQ(Dump(queued), Dump(appended));

        KzaFile file;
        ASSERT_TRUE(file.Open(Path("queued.kza"), KzaFile::Access::Read));
        // Unlock is only called when the archive has a password; otherwise the condition is met by
        // its first half.
        ASSERT_TRUE(password.empty() || file.Unlock(password));
        ArchiveModel read;
        ASSERT_TRUE(file.ReadModel(read, false)) << file.GetLastErrorText();
        EXPECT_TRUE(file.Verify()) << file.GetLastErrorText();
        ExpectUnitsRead(file, read);
    }
}

// A unit whose source fails leaves nothing of itself, while the units queued around it stay;
// the failure may come after chunks of it are written already.
TEST_F(KzaFileTest, AFailingQueuedUnitStoresNothingOfItself)
{
    KzaWriter writer;
    ASSERT_TRUE(writer.BeginNew(Path(), {}));
    const auto before = Incompressible(300000, 3);
    const auto after = Compressible(70000);
    // All three records exist from the start, so the references handed to the writer stay valid
    // while units are queued; growing the vector in between could move them.
    std::vector<UnitRecord> units(3);
    ASSERT_TRUE(writer.QueueUnitData(units[0], ReaderOf(before)));
    int calls = 0;
    // The failure is already reported by QueueUnitData itself and not held back until
    // FinishQueued. The counter lets 40 reads succeed, so the source breaks off after delivering
    // data.
    EXPECT_FALSE(writer.QueueUnitData(units[1], [&calls](void* buffer, std::size_t size) -> long {
        if (++calls > 40)
            return -1;
        std::memset(buffer, 'x', size);
        return static_cast<long>(size);
    }));
    EXPECT_EQ(writer.GetLastError(), kIoError);
    ASSERT_TRUE(writer.QueueUnitData(units[2], ReaderOf(after)));
    ASSERT_TRUE(writer.FinishQueued());
    ArchiveModel model = FullModel();
    // The records are copied here, after FinishQueued, so the copies carry the chunks of the
    // finished units. The failed unit is left out of the model.
    model.files[0].units = {units[0], units[2]};
    model.files[1].units.clear();
    ASSERT_TRUE(writer.Commit(model, false)) << writer.GetLastErrorText();
    EXPECT_TRUE(units[1].chunks.empty());

    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Read));
    ArchiveModel read;
    ASSERT_TRUE(file.ReadModel(read, false)) << file.GetLastErrorText();
    ASSERT_EQ(read.files[0].units.size(), 2u);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadUnit(file, read.files[0].units[0], bytes));
    EXPECT_EQ(bytes, before);
    ASSERT_TRUE(ReadUnit(file, read.files[0].units[1], bytes));
    EXPECT_EQ(bytes, after);
    EXPECT_EQ(read.files[0].units[1].size, after.size());
    std::vector<SegmentInfo> segments;
    ASSERT_TRUE(file.GetSegments(segments));
    const auto stored = std::count_if(segments.begin(), segments.end(),
                                      [](const SegmentInfo& s) { return s.kind == SegmentKind::UnitData; });
    // With 64 KiB chunks the first unit gives five (4 * 65536 + 37856 bytes) and the third two
    // (65536 + 4464), so seven data segments are expected. An extra one would be a remainder of
    // the failed unit.
    EXPECT_EQ(static_cast<std::size_t>(stored), units[0].chunks.size() + units[2].chunks.size());
}

TEST_F(KzaFileTest, SaveCopiesUnitDataIntoAnotherArchive)
{
    const ArchiveModel written = WriteFull();
    KzaFile source;
    ASSERT_TRUE(source.Open(Path(), KzaFile::Access::Read));
    ArchiveModel model;
    ASSERT_TRUE(source.ReadModel(model, true));
    KzaWriter writer;
    writer.SetKeyDerivationCost(10);
    ASSERT_TRUE(writer.BeginNew(Path("copy.kza"), "copy secret"));
    for (FileHeaderRecord& f : model.files)
        for (UnitRecord& u : f.units)
            ASSERT_TRUE(writer.CopyUnitData(u, source)) << writer.GetLastErrorText();
    ASSERT_TRUE(writer.Commit(model, true));

    KzaFile copy;
    ASSERT_TRUE(copy.Open(Path("copy.kza"), KzaFile::Access::Read));
    ASSERT_TRUE(copy.Unlock("copy secret"));
    ArchiveModel read;
    ASSERT_TRUE(copy.ReadModel(read, true));
    EXPECT_EQ(Dump(read), Dump(model));
    ExpectUnitsRead(copy, read);
}

// Protection -------------------------------------------------------------------------------

TEST_F(KzaFileTest, AProtectedArchiveOpensWithTheRightPasswordOnly)
{
    const ArchiveModel written = WriteFull("s3cret pass");
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Read));
    EXPECT_TRUE(file.GetSummary().encrypted);
    EXPECT_TRUE(file.NeedPassword());
    EXPECT_TRUE(file.Verify()); // checksums cover the stored bytes, no key needed
    // A locked archive still opens and shows its summary, but both the model and single chunks are
    // refused, even when the chunk position is already known from elsewhere.
    ArchiveModel model;
    EXPECT_FALSE(file.ReadModel(model, true));
    EXPECT_EQ(file.GetLastError(), kNeedPassword);
    std::vector<std::uint8_t> chunk;
    EXPECT_FALSE(file.ReadChunk(written.files[0].units[0].chunks[0], chunk));
    EXPECT_EQ(file.GetLastError(), kNeedPassword);

    // The wrong guesses include a mere beginning of the password, one with an extra trailing space
    // and one in other letter case, so the password has to match exactly. After a failed attempt
    // the file stays locked and can be tried again, and the error text must not repeat the
    // password.
    for (const char* wrong : {"", "s3cret", "s3cret pass ", "S3CRET PASS"}) {
        EXPECT_FALSE(file.Unlock(wrong)) << wrong;
        EXPECT_EQ(file.GetLastError(), kWrongPassword);
        EXPECT_EQ(file.GetLastErrorText().find("s3cret"), std::string::npos);
        EXPECT_TRUE(file.NeedPassword());
    }
    ASSERT_TRUE(file.Unlock("s3cret pass"));
    EXPECT_FALSE(file.NeedPassword());
    ASSERT_TRUE(file.ReadModel(model, true));
    EXPECT_EQ(Dump(model), Dump(written));
    ExpectUnitsRead(file, model);
}

// Searches the raw file for names, comment text, unit content and the password itself, so metadata
// has to be encrypted along with the unit data.
TEST_F(KzaFileTest, AProtectedArchiveHoldsNoPlainText)
{
    WriteFull("a long secret passphrase");
    std::ifstream in(Path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* plain :
         {"Catalogue", "cover.tif", "spring", "Export of the spring", "token stream", "a long secret passphrase"})
        EXPECT_EQ(bytes.find(plain), std::string::npos) << plain;
}

TEST_F(KzaFileTest, PasswordSwitchedOnChangedAndRemoved)
{
    const ArchiveModel written = WriteFull();
    struct Step
    {
        const char* oldPassword;
        const char* newPassword;
    };
    // The steps work on the same archive one after another, each starting from the password the
    // step before it left behind. Their order therefore matters, and a failure in one also affects
    // the next.
    const Step steps[] = {{"", "first"}, {"first", "second"}, {"second", ""}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.oldPassword) + " -> " + step.newPassword);
        KzaFile file;
        ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Write));
        if (*step.oldPassword != 0) {
            ASSERT_TRUE(file.Unlock(step.oldPassword));
        }
        ArchiveModel model;
        ASSERT_TRUE(file.ReadModel(model, true)) << file.GetLastErrorText();
        KzaWriter writer;
        writer.SetKeyDerivationCost(10);
        ASSERT_TRUE(writer.BeginChange(file)) << writer.GetLastErrorText();
        // The password is switched after BeginChange but before any unit data is added;
        // WritersRefuseDataTheyCannotPlace shows that it is refused once a chunk is stored.
        ASSERT_TRUE(writer.SetPassword(step.newPassword));
        ASSERT_TRUE(writer.Commit(model, true)) << writer.GetLastErrorText();
        EXPECT_EQ(file.GetSummary().encrypted, *step.newPassword != 0);
        EXPECT_FALSE(file.NeedPassword()); // the writer's key stays with the open file
        // The model now holds the positions from the commit, so the units can be read through the
        // file that was open all along.
        ExpectUnitsRead(file, model);
        file.Close();

        KzaFile reopened;
        ASSERT_TRUE(reopened.Open(Path(), KzaFile::Access::Read));
        EXPECT_EQ(reopened.NeedPassword(), *step.newPassword != 0);
        // Only a step with both an old and a new password can show that the old one stops working.
        if (*step.oldPassword != 0 && *step.newPassword != 0) {
            EXPECT_FALSE(reopened.Unlock(step.oldPassword));
        }
        if (*step.newPassword != 0) {
            ASSERT_TRUE(reopened.Unlock(step.newPassword));
        }
        ArchiveModel read;
        ASSERT_TRUE(reopened.ReadModel(read, true)) << reopened.GetLastErrorText();
        EXPECT_EQ(read.files.size(), written.files.size());
        EXPECT_TRUE(read.freeBlocks.empty()); // switching protection rewrote everything
        ExpectUnitsRead(reopened, read);
    }
}

TEST_F(KzaFileTest, ChangesNeedWriteAccessAndTheKey)
{
    WriteFull("pw");
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Read));
    KzaWriter writer;
    // The archive is both read-only and locked at this point, and kReadOnly is reported, so access
    // is checked before the key. Opened for writing below, the same archive gets as far as
    // kNeedPassword.
    EXPECT_FALSE(writer.BeginChange(file));
    EXPECT_EQ(writer.GetLastError(), kReadOnly);
    file.Close();
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Write));
    EXPECT_FALSE(writer.BeginPack(file));
    EXPECT_EQ(writer.GetLastError(), kNeedPassword);
    KzaFile closed;
    EXPECT_FALSE(writer.BeginChange(closed));
    EXPECT_EQ(writer.GetLastError(), kNotOpen);
}

TEST_F(KzaFileTest, WritersRefuseDataTheyCannotPlace)
{
    WriteFull();
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Write));
    KzaWriter pack;
    ASSERT_TRUE(pack.BeginPack(file));
    UnitRecord unit;
    const auto data = Compressible(100);
    // A pack only rearranges what the archive already holds, so new and copied units are both
    // refused, with the same kReadOnly that a file without write access gives.
    EXPECT_FALSE(pack.AppendUnitData(unit, ReaderOf(data)));
    EXPECT_EQ(pack.GetLastError(), kReadOnly);
    EXPECT_FALSE(pack.CopyUnitData(unit, file));
    EXPECT_EQ(pack.GetLastError(), kReadOnly);
    pack.Abort();

    KzaWriter change;
    ASSERT_TRUE(change.BeginChange(file));
    ASSERT_TRUE(change.AppendUnitData(unit, ReaderOf(data)));
    EXPECT_FALSE(change.SetPassword("late")); // the stored chunk is not protected
    // After the abort the archive must still load and be unprotected: neither the appended chunk
    // nor the refused password may leave a trace.
    change.Abort();
    ArchiveModel model;
    ASSERT_TRUE(file.ReadModel(model, true));
    EXPECT_FALSE(file.GetSummary().encrypted);
}

TEST_F(KzaFileTest, ANewArchiveTakesTheModeOfTheFileItReplaces)
{
    WriteFull();
    // 0640 differs from the 0600 a new archive gets, so finding it after the second write proves
    // that the mode was taken over from the replaced file.
    ASSERT_EQ(::chmod(Path().c_str(), 0640), 0);
    WriteFull();
    // The struct keyword is needed because the function stat has the same name and would hide the
    // type.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode carries next to the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(KzaFileTest, ACommitRefusesWhatTheReaderWouldRefuse)
{
    WriteFull();
    const auto before = fs::file_size(Path());
    // The name of a case does double duty: it labels the trace and must also occur in the writer's
    // error text, so rewording that message means changing the name here as well.
    struct Case
    {
        const char* name;
        std::function<void(ArchiveModel&)> grow;
    };
    // Each case makes a single field one byte too long and leaves the rest valid: 65537 bytes for
    // the comment and the path name, 4194305 for the add-ons and 16777217 for the preview.
    const Case cases[] = {
        {"comment", [](ArchiveModel& m) { m.info.comment.assign(64 * 1024 + 1, 'c'); }},
        {"path name", [](ArchiveModel& m) { m.files[0].names[1].name.assign(64 * 1024 + 1, 'n'); }},
        {"add-ons", [](ArchiveModel& m) { m.paths[0].addonsXml.assign(4 * 1024 * 1024 + 1, 'x'); }},
        {"preview", [](ArchiveModel& m) { m.files[1].preview.pixels.resize(16 * 1024 * 1024 + 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveModel model = FullModel();
        c.grow(model);
        KzaWriter writer;
        // The writer goes out of scope after its failed commit without a call to Abort, and the
        // next round must still be able to begin on the same path.
        ASSERT_TRUE(writer.BeginNew(Path(), {}));
        EXPECT_FALSE(writer.Commit(model, true));
        EXPECT_EQ(writer.GetLastError(), kTooLarge);
        EXPECT_NE(writer.GetLastErrorText().find(c.name), std::string::npos) << writer.GetLastErrorText();
    }
    // Four refused commits were aimed at this path, and the first archive must still be there,
    // with its old size and recognised by Probe.
    EXPECT_EQ(fs::file_size(Path()), before);
    EXPECT_EQ(KzaFile::Probe(Path()), kOk);
}

} // namespace
