#pragma once

// The ".kza" file itself: reading the header, tables and unit chunks of an archive, and
// writing a new or changed archive so that the old one stays whole until the change is in
// place. The layout is described in KzaFormat.h.

#include "base/platform/kezarchive/KzaModel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kez::kza {

namespace detail {
class SegmentReader;
}

// Result codes of the file layer (GetLastError of the archive).
enum KzaError : int
{
    kOk = 0,
    kNotFound = 2,        // no such file
    kInUse = 13,          // another process holds a conflicting lock
    kNotArchive = 0x7A01, // not a ".kza" file, or not a regular file
    kDamaged = 0x7A02,    // a check failed: checksum, bounds, size cap, decoding
    kNeedPassword = 0x7A03,
    kWrongPassword = 0x7A04,
    kIoError = 0x7A05, // reading or writing failed; the text holds the system's reason
    kNotOpen = 0x7A06,
    kReadOnly = 0x7A07, // a change on an archive opened for reading
    kTooLarge = 0x7A08, // a text, XML text or picture over its size cap (KzaFormat.h)
};

// What the fixed header says, beside the tables.
struct FileSummary
{
    std::uint32_t formatVersion = 0;
    std::uint32_t headerSize = 0;
    bool encrypted = false;
    bool freeSpace = false;
    bool quickInfo = false;
    Position commentPos = 0;
    Position firstFilePos = 0;
    Position firstKeywordPos = 0;
    Position firstPathPos = 0;
    Position firstUserPos = 0;
    Position firstFreePos = 0;
    Position firstAddonPos = 0;
    Position extHeaderPos = 0;
    Position quickInfoPos = 0;
    Position archiveInfoPos = 0;
    Position fileTypesPos = 0;
    Position entryPointsPos = 0;
    std::uint64_t fileSize = 0;
    std::uint32_t entryCount = 0;
    CCRC64 checksum; // of the archive's segments
};

// Supplies the raw bytes of one unit: the number read (at most size), 0 at the end, -1 on
// a failure of the source.
using UnitReader = std::function<long(void* buffer, std::size_t size)>;

class KzaFile
{
public:
    enum class Access
    {
        Read,  // shared lock: other readers may open it too
        Write, // exclusive lock
    };

    KzaFile();
    KzaFile(const KzaFile&) = delete;
    KzaFile& operator=(const KzaFile&) = delete;
    ~KzaFile();

    // Whether path is an archive, without blocking: kOk, kInUse (an archive that a writer
    // holds), kNotFound, kNotArchive (also for a FIFO, a device or a folder) or kDamaged.
    static int Probe(const std::string& path);

    // Opens and locks the file and reads the fixed header; the tables are read by ReadModel.
    bool Open(const std::string& path, Access access);
    void Close();
    bool IsOpen() const noexcept;
    const std::string& GetPath() const noexcept;
    Access GetAccess() const noexcept;
    const FileSummary& GetSummary() const noexcept;

    // A protected archive is read only after Unlock with the right password.
    bool NeedPassword() const noexcept;
    bool Unlock(std::string_view password);

    // Takes the file headers one by one, in their chain's order.
    using FileSink = std::function<void(FileHeaderRecord&& file)>;

    // Reads every table into model, each chain walked from its start. With useQuickInfo the
    // quick-info index, where the archive has one, must list the file headers as their chain runs.
    // With takeFile the file headers go to it as they are read, so that they are not held twice,
    // and model.files stays empty; after a failed read the caller drops the ones it took.
    bool ReadModel(ArchiveModel& model, bool useQuickInfo, const FileSink& takeFile = {});
    // As with takeFile, but each file header is read straight into the (default) record that
    // place answers, which placed receives once the record is read and checked. A record that
    // place gave and placed did not receive is incomplete.
    using FilePlace = std::function<FileHeaderRecord&()>;
    using FilePlaced = std::function<void(FileHeaderRecord& file)>;
    bool ReadModel(ArchiveModel& model, bool useQuickInfo, const FilePlace& place, const FilePlaced& placed);
    // The raw (decompressed, decrypted) bytes of one chunk of unit data.
    bool ReadChunk(const ChunkRecord& chunk, std::vector<std::uint8_t>& out) const;
    // Every stored segment, in file order.
    bool GetSegments(std::vector<SegmentInfo>& segments) const;
    // Reads the whole file and checks every segment's CRC-64, the header's checksum of the
    // segments, and the chains the header starts as ReadModel walks them; kDamaged when one fails.
    bool Verify() const;

    int GetLastError() const noexcept;
    const std::string& GetLastErrorText() const noexcept;

private:
    friend class KzaWriter;
    friend class detail::SegmentReader;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Writes an archive: a new one (Create, Save, export), or a change of an open one (removal,
// comment, password, quick info), or a packed copy. The new content goes to a file beside the
// target that is flushed and renamed over it at Commit, so a crash leaves the old archive
// whole. Without Commit (Abort or destruction) nothing of the target changes. The file that a
// killed writer leaves is removed by the next writer of the archive (KzaFormat.h).
class KzaWriter
{
public:
    KzaWriter();
    KzaWriter(const KzaWriter&) = delete;
    KzaWriter& operator=(const KzaWriter&) = delete;
    ~KzaWriter();

    // A new archive at path (taking its exclusive lock); an empty password leaves it
    // unprotected.
    bool BeginNew(const std::string& path, std::string_view password);
    // A change of source, which must be open for writing and unlocked when protected. Unit data
    // of files that stay is kept where it is; segments no longer referenced become free blocks
    // (listed in the model's freeBlocks) until Pack.
    bool BeginChange(KzaFile& source);
    // A packed copy of source: every live segment written anew, no free blocks.
    bool BeginPack(KzaFile& source);
    // Switches protection for what this writer writes: an empty password removes it. Another
    // password of a protected archive re-wraps its key; switching protection on or off must come
    // before unit data is stored and makes a change rewrite every segment, like a pack.
    bool SetPassword(std::string_view password);
    // The cost of the key derivation for passwords set from now on (scrypt N = 2^logN, kept
    // within the limits of KzaFormat.h); lower values serve tests and small fixtures.
    void SetKeyDerivationCost(std::uint32_t logN);
    // Runs once the new file is complete and flushed, just before it is renamed over the target.
    void SetBeforeRename(std::function<void()> hook);

    // Stores one unit's raw bytes in chunks; fills unit.chunks, unit.size and unit.checksum.
    // A packed copy takes no new data (kReadOnly).
    bool AppendUnitData(UnitRecord& unit, const UnitReader& reader);
    // As AppendUnitData, but the chunks are compressed on worker threads and written, in
    // order, by the calls that follow: reader is called on this thread before the call returns;
    // unit gets its chunks, size and checksum once they are written (by FinishQueued, any other
    // call that stores data, or Commit) and must stay in place until then. A chunk that cannot
    // be written fails the call that writes it, and every call after it until Abort or a new
    // Begin.
    bool QueueUnitData(UnitRecord& unit, const UnitReader& reader);
    // Writes every queued chunk; false when one could not be written.
    bool FinishQueued();
    // Copies one unit's chunks from another archive (re-encrypting when protection differs).
    bool CopyUnitData(UnitRecord& unit, const KzaFile& from);

    // Writes the tables of model and the header, flushes and renames into place; fills the
    // positions in model (and its free blocks). The source of BeginChange or BeginPack is
    // reopened on the new file, unlocked with the writer's key. On failure model is unchanged.
    bool Commit(ArchiveModel& model, bool writeQuickInfo);
    void Abort();

    int GetLastError() const noexcept;
    const std::string& GetLastErrorText() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kez::kza
