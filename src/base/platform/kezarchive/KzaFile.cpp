/*
 * Reads and checks a ".kza" archive: a fixed header followed by back-to-back segments, each a
 * plain head, a payload and an 8-byte CRC. Open takes a lock and parses the header, Unlock
 * recovers the content key of a protected archive, and after that ReadModel, ReadChunk and Verify
 * work from the summary, descriptor and key kept in Impl. ReadModel follows the linked chains that
 * start at header positions through a SegmentReader, while GetSegments and Verify step through the
 * file in physical order. Failures go through Impl::Fail, which leaves a code and text for
 * GetLastError and GetLastErrorText.
 */
#include "base/platform/kezarchive/KzaFile.h"

#include "base/platform/kezarchive/KzaCodec.h"
#include "base/platform/kezarchive/KzaFileImpl.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::kza {

using codec::LoadLittle;
using codec::StoreLittle;
namespace fmt = format;

namespace detail {

// Writes kind at byte 0, flags at 2, length at 4, prev at 12 and next at 20, ending at byte 28.
// Every field is stored with a fixed width, so the layout does not depend on struct padding.
// LoadSegmentHead must mirror any change made here.
void StoreSegmentHead(std::uint8_t* out, const SegmentHead& head) noexcept
{
    StoreLittle(out, head.kind, 2);
    StoreLittle(out + 2, head.flags, 2);
    StoreLittle(out + 4, head.length, 8);
    StoreLittle(out + 12, head.prev, 8);
    StoreLittle(out + 20, head.next, 8);
}

// Reads back the layout of StoreSegmentHead without judging it: kind may be no known SegmentKind
// and length may exceed the file, so callers check both before relying on them.
SegmentHead LoadSegmentHead(const std::uint8_t* in) noexcept
{
    SegmentHead head;
    head.kind = static_cast<std::uint16_t>(LoadLittle(in, 2));
    head.flags = static_cast<std::uint16_t>(LoadLittle(in + 2, 2));
    head.length = LoadLittle(in + 4, 8);
    head.prev = LoadLittle(in + 12, 8);
    head.next = LoadLittle(in + 20, 8);
    return head;
}

// Builds the 12 bytes that are authenticated along with a segment's sealed payload. As the
// position is among them, a protected segment opens only at the place it was sealed for; copying
// its bytes to another position makes Unseal fail, so moving one means sealing it again.
void StoreAad(std::uint8_t* out, std::uint16_t kind, std::uint16_t flags, Position position) noexcept
{
    StoreLittle(out, kind, 2);
    StoreLittle(out + 2, flags, 2);
    StoreLittle(out + 4, position, 8);
}

namespace {

// Maps a slot of the header's position table to its summary field. The array order is the on-disk
// order: slot 1, at kOffPositions + 8, is firstFilePos. Reordering the entries changes the file
// format, and index must be below kPositionCount.
Position* PositionField(FileSummary& summary, std::size_t index)
{
    Position* fields[fmt::kPositionCount] = {
        &summary.commentPos,   &summary.firstFilePos,   &summary.firstKeywordPos, &summary.firstPathPos,
        &summary.firstUserPos, &summary.firstFreePos,   &summary.firstAddonPos,   &summary.extHeaderPos,
        &summary.quickInfoPos, &summary.archiveInfoPos, &summary.fileTypesPos,    &summary.entryPointsPos,
    };
    return fields[index];
}

} // namespace

// Serves two purposes with one layout: BuildHeader stores these bytes as the header's derivation
// fields, and Unlock passes them as associated data when it opens the wrapped key. A changed
// parameter or salt therefore makes the unwrapping fail even if the header CRC has been
// recomputed. The output takes 16 bytes plus the salt.
void StoreWrapAad(const HeaderCrypto& crypto, std::uint8_t* out) noexcept
{
    StoreLittle(out, crypto.kdf, 4);
    StoreLittle(out + 4, crypto.params.logN, 4);
    StoreLittle(out + 8, crypto.params.r, 4);
    StoreLittle(out + 12, crypto.params.p, 4);
    std::memcpy(out + 16, crypto.salt.data(), crypto.salt.size());
}

// Fills exactly kHeaderSize bytes at out from the summary. The derivation fields are written only
// for an encrypted archive and stay zero otherwise.
void BuildHeader(const FileSummary& summary, const HeaderCrypto& crypto, std::uint8_t* out) noexcept
{
    // Clearing first gives the bytes that no field covers a fixed value, so the CRC below is the
    // same for equal input.
    std::memset(out, 0, fmt::kHeaderSize);
    std::memcpy(out, fmt::kMagic, sizeof fmt::kMagic);
    StoreLittle(out + fmt::kOffVersion, fmt::kFormatVersion, 4);
    StoreLittle(out + fmt::kOffHeaderSize, fmt::kHeaderSize, 4);
    std::uint32_t flags = 0;
    if (summary.encrypted)
        flags |= fmt::kHeaderEncrypted;
    if (summary.freeSpace)
        flags |= fmt::kHeaderFreeSpace;
    if (summary.quickInfo)
        flags |= fmt::kHeaderQuickInfo;
    StoreLittle(out + fmt::kOffFlags, flags, 4);
    StoreLittle(out + fmt::kOffEntryCount, summary.entryCount, 4);
    // PositionField hands out mutable pointers, so the const summary is copied to look its fields
    // up.
    FileSummary copy = summary;
    for (std::size_t i = 0; i < fmt::kPositionCount; ++i)
        StoreLittle(out + fmt::kOffPositions + 8 * i, *PositionField(copy, i), 8);
    StoreLittle(out + fmt::kOffFileSize, summary.fileSize, 8);
    StoreLittle(out + fmt::kOffChecksum, summary.checksum.ToUInt64(), 8);
    if (summary.encrypted) {
        StoreWrapAad(crypto, out + fmt::kOffKdf);
        std::memcpy(out + fmt::kOffWrapNonce, crypto.wrapped.data(), crypto.wrapped.size());
    }
    // Must stay the last step: the CRC covers everything before kOffHeaderCrc, and a field stored
    // after it would make ParseHeader reject the header.
    CCRC64 crc;
    crc.calc(out, fmt::kOffHeaderCrc);
    StoreLittle(out + fmt::kOffHeaderCrc, crc.ToUInt64(), 8);
}

// Validates a header against the real file size and returns kOk, kNotArchive or kDamaged with a
// text in error. The buffer must hold at least the smaller of actualSize and kHeaderSize bytes.
// The summary and crypto arguments are assigned only at the end, so a failure leaves them as they
// were.
int ParseHeader(const std::uint8_t* bytes, std::uint64_t actualSize, FileSummary& summary, HeaderCrypto& crypto,
                std::string& error)
{
    if (actualSize < sizeof fmt::kMagic || std::memcmp(bytes, fmt::kMagic, sizeof fmt::kMagic) != 0) {
        error = "the file is not an archive";
        return kNotArchive;
    }
    // Tested after the magic, so a short file of some other type is reported as no archive, while
    // one that starts like an archive counts as damaged.
    if (actualSize < fmt::kHeaderSize) {
        error = "the archive is damaged: the file ends inside its header";
        return kDamaged;
    }
    // The checksum is verified before any field is interpreted, so the messages further down
    // describe a header that was stored that way. A header of another format version reaches the
    // version message only if it passes this check at the same offset.
    CCRC64 crc;
    crc.calc(bytes, fmt::kOffHeaderCrc);
    if (crc.ToUInt64() != LoadLittle(bytes + fmt::kOffHeaderCrc, 8)) {
        error = "the archive is damaged: its header fails its checksum";
        return kDamaged;
    }
    FileSummary result;
    result.formatVersion = static_cast<std::uint32_t>(LoadLittle(bytes + fmt::kOffVersion, 4));
    result.headerSize = static_cast<std::uint32_t>(LoadLittle(bytes + fmt::kOffHeaderSize, 4));
    if (result.formatVersion != fmt::kFormatVersion) {
        error = "the archive has format version " + std::to_string(result.formatVersion) +
                ", which this program does not read";
        return kNotArchive;
    }
    const std::uint32_t flags = static_cast<std::uint32_t>(LoadLittle(bytes + fmt::kOffFlags, 4));
    // Flag bits outside kHeaderKnownFlags are refused instead of ignored, so a new flag has to be
    // added to that mask before archives using it can be read.
    if (result.headerSize != fmt::kHeaderSize || (flags & ~fmt::kHeaderKnownFlags) != 0) {
        error = "the archive is damaged: its header has unknown values";
        return kDamaged;
    }
    result.encrypted = (flags & fmt::kHeaderEncrypted) != 0;
    result.freeSpace = (flags & fmt::kHeaderFreeSpace) != 0;
    result.entryCount = static_cast<std::uint32_t>(LoadLittle(bytes + fmt::kOffEntryCount, 4));
    result.fileSize = LoadLittle(bytes + fmt::kOffFileSize, 8);
    result.checksum = CCRC64(LoadLittle(bytes + fmt::kOffChecksum, 8));
    // The header records the whole file's length, which catches a cut or extended file without
    // reading any segment: a 900-byte file whose header says 1000 is truncated, one of 1100 bytes
    // is too long.
    if (result.fileSize != actualSize) {
        error = actualSize < result.fileSize ? "the archive is damaged: the file is truncated"
                                             : "the archive is damaged: the file is longer than its header says";
        return kDamaged;
    }
    for (std::size_t i = 0; i < fmt::kPositionCount; ++i) {
        const Position position = LoadLittle(bytes + fmt::kOffPositions + 8 * i, 8);
        // Zero means the table is absent. Any other position must lie past the header and leave
        // room for at least an empty segment. The comparison with actualSize comes before the
        // subtraction, which would otherwise wrap around.
        if (position != 0 &&
            (position < fmt::kHeaderSize || position > actualSize || actualSize - position < fmt::kSegmentOverhead)) {
            error = "the archive is damaged: a table position lies outside the file";
            return kDamaged;
        }
        *PositionField(result, i) = position;
    }
    // ReadModel reads this segment unconditionally, so it is the one table that may not be absent.
    if (result.archiveInfoPos == 0) {
        error = "the archive is damaged: it has no archive information";
        return kDamaged;
    }
    // Each entry needs a file header segment of at least kSegmentOverhead bytes, so the space
    // after the header limits the count. ReadModel later uses entryCount as a chain limit and for
    // reserving memory.
    if (result.entryCount > (actualSize - fmt::kHeaderSize) / fmt::kSegmentOverhead) {
        error = "the archive is damaged: its entry count is larger than the file can hold";
        return kDamaged;
    }
    // Needs both the flag and a position. With the flag alone the archive is still accepted, and
    // ReadModel simply goes without the index.
    result.quickInfo = (flags & fmt::kHeaderQuickInfo) != 0 && result.quickInfoPos != 0;
    HeaderCrypto keys;
    if (result.encrypted) {
        keys.kdf = static_cast<std::uint32_t>(LoadLittle(bytes + fmt::kOffKdf, 4));
        keys.params.logN = static_cast<std::uint32_t>(LoadLittle(bytes + fmt::kOffScryptLogN, 4));
        keys.params.r = static_cast<std::uint32_t>(LoadLittle(bytes + fmt::kOffScryptR, 4));
        keys.params.p = static_cast<std::uint32_t>(LoadLittle(bytes + fmt::kOffScryptP, 4));
        std::memcpy(keys.salt.data(), bytes + fmt::kOffSalt, keys.salt.size());
        std::memcpy(keys.wrapped.data(), bytes + fmt::kOffWrapNonce, keys.wrapped.size());
        // Refused here so that a header asking for an excessive amount of scrypt work or memory is
        // rejected on opening, before a password is tried.
        if (keys.kdf != fmt::kKdfScrypt || !crypto::ScryptParamsAllowed(keys.params)) {
            error = "the archive is damaged: its key derivation parameters are out of range";
            return kDamaged;
        }
    }
    summary = result;
    crypto = keys;
    return kOk;
}

// Repeats call(bytes, size, offset) until all size bytes are moved, over interruptions and
// short transfers; false on an error or a transfer of nothing.
template <typename Byte, typename Call>
bool TransferAt(Byte* bytes, std::size_t size, std::uint64_t offset, Call call) noexcept
{
    // Each round advances by what was moved: if 10 bytes are wanted at offset 100 and 4 arrive,
    // the next call asks for 6 at offset 104. A size of zero succeeds without any call.
    while (size > 0) {
        const ssize_t moved = call(bytes, size, static_cast<off_t>(offset));
        if (moved < 0 && errno == EINTR)
            continue;
        // A read at the end of the file returns 0 and sets no errno, which is why the error
        // messages built after ReadAt fall back to EIO when errno is zero.
        if (moved <= 0)
            return false;
        bytes += moved;
        size -= static_cast<std::size_t>(moved);
        offset += static_cast<std::uint64_t>(moved);
    }
    return true;
}

// Reads exactly size bytes or fails; a partial result may be left in buffer. It uses pread, so the
// descriptor's file offset is neither used nor moved.
bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) noexcept
{
    return TransferAt(static_cast<std::uint8_t*>(buffer), size, offset,
                      [fd](std::uint8_t* bytes, std::size_t count, off_t at) { return ::pread(fd, bytes, count, at); });
}

// The counterpart of ReadAt for pwrite. After a failure some of the bytes may already be in the
// file.
bool WriteAt(int fd, const void* buffer, std::size_t size, std::uint64_t offset) noexcept
{
    return TransferAt(
        static_cast<const std::uint8_t*>(buffer), size, offset,
        [fd](const std::uint8_t* bytes, std::size_t count, off_t at) { return ::pwrite(fd, bytes, count, at); });
}

// Gives the noun used in error messages. The switch has no default label, and the return after it
// serves values that match no enumerator, which can occur because kinds are cast from raw file
// data.
std::string Describe(SegmentKind kind)
{
    switch (kind) {
    case SegmentKind::Free:
        return "free block";
    case SegmentKind::Comment:
        return "comment";
    case SegmentKind::Keyword:
        return "keyword";
    case SegmentKind::User:
        return "user";
    case SegmentKind::FileHeader:
        return "file header";
    case SegmentKind::FileName:
        return "file name";
    case SegmentKind::PathName:
        return "folder";
    case SegmentKind::UnitHeader:
        return "unit header";
    case SegmentKind::UnitData:
        return "unit data";
    case SegmentKind::AddonTemplate:
        return "add-on template";
    case SegmentKind::ExtHeaderItem:
        return "extended header item";
    case SegmentKind::QuickInfo:
        return "quick info";
    case SegmentKind::FileTypes:
        return "file-type table";
    case SegmentKind::EntryPoints:
        return "entry points";
    case SegmentKind::ArchiveInfo:
        return "archive information";
    case SegmentKind::FreeList:
        return "free list";
    }
    return "segment";
}

// Reads one head and proves that the whole segment fits in the file, so callers may add length and
// kSegmentOverhead to position without leaving it. It checks neither the kind nor the CRC.
int ReadSegmentHead(int fd, std::uint64_t fileSize, Position position, SegmentHead& head, std::string& error)
{
    if (position < fmt::kHeaderSize || position > fileSize || fileSize - position < fmt::kSegmentOverhead) {
        error = "the archive is damaged: a position lies outside the file";
        return kDamaged;
    }
    std::uint8_t bytes[fmt::kSegmentHead];
    if (!ReadAt(fd, bytes, sizeof bytes, position)) {
        error = std::string("reading the archive failed: ") + std::strerror(errno ? errno : EIO);
        return kIoError;
    }
    head = LoadSegmentHead(bytes);
    // The first check guarantees that position plus the overhead fits, so this subtraction cannot
    // wrap, and comparing this way round avoids adding a length that may be huge.
    if (head.length > fileSize - position - fmt::kSegmentOverhead) {
        error = "the archive is damaged: the segment at " + std::to_string(position) + " runs past the end of the file";
        return kDamaged;
    }
    return kOk;
}

} // namespace detail

namespace {

using detail::SegmentHead;

// The least that SegmentReader::Fetch reads at once, 1 MiB unless the file ends sooner, so that
// runs of small neighbouring segments share one system call.
constexpr std::size_t kWindow = 1 << 20;

} // namespace

namespace detail {

// The walk of a linked chain from first, the same for every reader: read(position, head) reads
// and checks the segment there as one of kind; a prev that is not where the walk came from, or
// more than limit segments, is damage, so a loop ends at once; visit(position) takes each
// segment. damaged(what) reports the damage and answers false.
template <class ReadHead, class Visit, class Damaged>
bool WalkChain(Position first, SegmentKind kind, std::uint64_t limit, ReadHead&& read, Visit&& visit, Damaged&& damaged)
{
    // The first segment must have a prev of 0. This also ends loops when no limit is given: in A,
    // B, A the second visit to A expects prev to be B, but A still holds 0.
    Position previous = 0;
    std::uint64_t count = 0;
    for (Position position = first; position != 0;) {
        // Counted before the read, so with a limit of 2 a third segment is refused unread. A chain
        // that is too short passes here, which is why callers with an exact count compare it
        // afterwards.
        if (++count > limit)
            return damaged("a " + Describe(kind) + " chain is longer than its count");
        // A local copy, needed because visit may read other segments through the same reader, as
        // ReadModel does for each file's names and units. The step to head.next must not depend on
        // the reader's current head.
        SegmentHead head;
        if (!read(position, head))
            return false;
        if (head.prev != previous)
            return damaged("the " + Describe(kind) + " chain is broken at " + std::to_string(position));
        if (!visit(position))
            return false;
        previous = position;
        position = head.next;
    }
    return true;
}

// Reads checked segments for ReadModel: through a window of the file, every CRC checked, every
// payload decrypted, and no more segment bytes in total than the file holds (so a position
// that several tables share, or any other loop, ends as damage).
class SegmentReader
{
public:
    // Keeps a reference to file, which must outlive the reader. The size is taken once here, so
    // the header has to be loaded already.
    explicit SegmentReader(const KzaFile::Impl& file) : m_file(file), m_size(file.summary.fileSize) {}

    // Points into the window or into m_plain, both of which the next Read may overwrite or
    // reallocate. Decode or copy the payload before reading another segment. It is null after a
    // free block.
    const std::uint8_t* Payload() const noexcept { return m_payload; }
    std::size_t PayloadSize() const noexcept { return m_payloadSize; }
    const SegmentHead& Head() const noexcept { return m_head; }

    // Loads the segment at position and makes it current after checking, in this order, bounds,
    // kind, length, total bytes consumed, CRC, flags and, if protected, authentication. On false
    // the error is already reported and the current payload must not be used.
    bool Read(Position position, SegmentKind kind)
    {
        if (position < fmt::kHeaderSize || position > m_size || m_size - position < fmt::kSegmentOverhead)
            return Damaged("a position lies outside the file");
        const std::uint8_t* bytes = nullptr;
        if (!Fetch(position, fmt::kSegmentHead, bytes))
            return false;
        // The head is copied out because the second Fetch below may refill the window and leave
        // the bytes pointer stale.
        m_head = detail::LoadSegmentHead(bytes);
        if (m_head.kind != static_cast<std::uint16_t>(kind))
            return Damaged("the " + detail::Describe(kind) + " at " + std::to_string(position) +
                           " is a segment of another kind");
        if (m_head.length > m_size - position - fmt::kSegmentOverhead)
            return Damaged("the segment at " + std::to_string(position) + " runs past the end of the file");
        const std::uint64_t total = m_head.length + fmt::kSegmentOverhead;
        // Distinct segments cannot add up to more than the file, so exceeding its size proves that
        // something was read twice. The budget spans the reader's lifetime, so a second full pass
        // needs a new SegmentReader.
        m_consumed += total;
        if (m_consumed > m_size)
            return Damaged("its tables refer to segments more than once");
        const bool free = kind == SegmentKind::Free;
        // For a free block just the head is fetched, since its CRC does not cover the contents. A
        // large free block therefore costs no large read, though its full size still counts toward
        // the budget.
        if (!Fetch(position, free ? fmt::kSegmentHead : static_cast<std::size_t>(total), bytes))
            return false;
        const std::uint64_t crc = codec::Crc64(
            0, bytes, free ? fmt::kSegmentHead : fmt::kSegmentHead + static_cast<std::size_t>(m_head.length));
        std::uint8_t stored[8];
        if (free) {
            // The CRC of a free block sits behind its unread contents, possibly far outside the
            // window, so it is read directly.
            if (!detail::ReadAt(m_file.fd, stored, 8, position + fmt::kSegmentHead + m_head.length))
                return IoFailed();
        } else {
            std::memcpy(stored, bytes + fmt::kSegmentHead + m_head.length, 8);
        }
        if (crc != LoadLittle(stored, 8))
            return Damaged("the " + detail::Describe(kind) + " at " + std::to_string(position) + " fails its checksum");
        if (free) {
            m_payload = nullptr;
            m_payloadSize = 0;
            return m_head.flags == 0 || Damaged("a free block has unknown flags");
        }
        const std::uint16_t expected = m_file.summary.encrypted ? fmt::kSegmentEncrypted : 0;
        // An exact comparison: a segment must be sealed if and only if the archive is. The
        // compressed flag is refused as well, because unit data, which may carry it, is read by
        // ReadStoredChunk instead.
        if (m_head.flags != expected)
            return Damaged("the " + detail::Describe(kind) + " at " + std::to_string(position) +
                           " is not stored as the header says");
        const std::uint8_t* payload = bytes + fmt::kSegmentHead;
        const std::size_t size = static_cast<std::size_t>(m_head.length);
        if (!m_file.summary.encrypted) {
            m_payload = payload;
            m_payloadSize = size;
            return true;
        }
        // Without this test the subtraction below would wrap. A sealed payload holds at least a
        // 12-byte nonce and a 16-byte tag, so 27 bytes are too few and 28 are an empty plaintext.
        if (size < crypto::kSealOverhead)
            return Damaged("the " + detail::Describe(kind) + " at " + std::to_string(position) + " is too short");
        // The extra byte keeps the buffer from being empty when the plaintext is, so data() is a
        // usable pointer; m_payloadSize leaves it out.
        m_plain.resize(size - crypto::kSealOverhead + 1);
        std::uint8_t aad[detail::kAadSize];
        detail::StoreAad(aad, m_head.kind, m_head.flags, position);
        if (!crypto::Unseal(m_file.contentKey, aad, sizeof aad, payload, size, m_plain.data()))
            return Damaged("the " + detail::Describe(kind) + " at " + std::to_string(position) +
                           " fails its authentication");
        m_payload = m_plain.data();
        m_payloadSize = size - crypto::kSealOverhead;
        return true;
    }

    // Walks the chain from first (WalkChain), calling decode(position) for each segment read.
    template <class Decode> bool Walk(Position first, SegmentKind kind, Decode&& decode, std::uint64_t limit = ~0ull)
    {
        // The head is handed to WalkChain by copy, so decode may call Read or Walk on this same
        // reader. It must finish with the current payload and Head() before doing so.
        return WalkChain(
            first, kind, limit,
            [this, kind](Position position, SegmentHead& head) {
                if (!Read(position, kind))
                    return false;
                head = m_head;
                return true;
            },
            decode, [this](const std::string& what) { return Damaged(what); });
    }

    bool Damaged(const std::string& what) { return m_file.Fail(kDamaged, "the archive is damaged: " + what); }

private:
    bool IoFailed()
    {
        return m_file.Fail(kIoError, std::string("reading the archive failed: ") + std::strerror(errno ? errno : EIO));
    }

    // Points out at size bytes from position, valid until the next Fetch. The caller must have
    // checked that position plus size stays inside the file, because the read is cut at the file's
    // end and the result is not compared with size again.
    bool Fetch(std::uint64_t position, std::size_t size, const std::uint8_t*& out)
    {
        // The order of the two tests keeps the subtraction from wrapping. With a window at 1000
        // holding 500 bytes, 100 bytes at 1400 are served from memory, while 101 bytes there cause
        // a new read.
        if (position >= m_windowPos && position - m_windowPos + size <= m_windowSize) {
            out = m_window.data() + (position - m_windowPos);
            return true;
        }
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(std::max(size, kWindow), m_size - position));
        // The buffer only grows, so m_windowSize, and not the vector's size, says how much of it
        // is valid.
        if (m_window.size() < want)
            m_window.resize(want);
        if (!detail::ReadAt(m_file.fd, m_window.data(), want, position)) {
            // A failed read may have overwritten part of the buffer, so the window is marked empty
            // to keep its bytes from being served under the old position.
            m_windowSize = 0;
            return IoFailed();
        }
        m_windowPos = position;
        m_windowSize = want;
        out = m_window.data();
        return true;
    }

    const KzaFile::Impl& m_file;
    std::uint64_t m_size;
    std::vector<std::uint8_t> m_window;
    std::uint64_t m_windowPos = 0;
    std::size_t m_windowSize = 0;
    std::uint64_t m_consumed = 0;
    SegmentHead m_head;
    std::vector<std::uint8_t> m_plain;
    const std::uint8_t* m_payload = nullptr;
    std::size_t m_payloadSize = 0;
};

// Takes the error code as an argument because building the text may itself change errno; callers
// that assemble a longer message save errno first.
std::string SystemError(const std::string& what, int code)
{
    return what + ": " + std::strerror(code);
}

} // namespace detail

namespace {

using detail::SegmentReader;
using detail::SystemError;

// Opens path for reading without blocking and without following a final symbolic link;
// regular files only. kOk with fd and info, or the error.
int OpenRegular(const std::string& path, int& fd, struct stat& info, std::string& error)
{
    // Every failure path leaves fd at -1, so the caller has a descriptor to close only after kOk.
    fd = -1;
    // The lstat sorts out missing files, links, folders and devices before anything is opened, as
    // opening some devices has side effects.
    struct stat link = {};
    if (::lstat(path.c_str(), &link) != 0) {
        const int reason = errno;
        error = SystemError("cannot open \"" + path + "\"", reason);
        return reason == ENOENT || reason == ENOTDIR ? kNotFound : kIoError;
    }
    if (!S_ISREG(link.st_mode)) {
        error = "\"" + path + "\" is not a regular file";
        return kNotArchive;
    }
    do {
        // The path can name something else by the time of this call, so the flags repeat the
        // protection: O_NONBLOCK keeps a FIFO from stalling the open, and O_NOFOLLOW makes a
        // symbolic link fail with ELOOP, reported below as no archive.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int reason = errno;
        error = SystemError("cannot open \"" + path + "\"", reason);
        return reason == ENOENT ? kNotFound : (reason == ELOOP ? kNotArchive : kIoError);
    }
    // Asks the descriptor, not the path, so info describes the file that was really opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fd = -1;
        error = "\"" + path + "\" is not a regular file";
        return kNotArchive;
    }
    return kOk;
}

// Reads no more than the file holds, since ReadAt treats a short file as an error. An empty file
// thus reads 0 bytes successfully and ParseHeader reports it as no archive instead of an I/O
// failure.
int ReadHeaderOf(int fd, const struct stat& info, FileSummary& summary, detail::HeaderCrypto& crypto,
                 std::string& error)
{
    std::uint8_t header[fmt::kHeaderSize] = {};
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, fmt::kHeaderSize));
    if (!detail::ReadAt(fd, header, want, 0)) {
        error = SystemError("reading the archive failed", errno ? errno : EIO);
        return kIoError;
    }
    return detail::ParseHeader(header, size, summary, crypto, error);
}

} // namespace

// Fills summary, crypto and fileMode from the open descriptor, so fd must be valid. Only the
// permission bits of the mode are kept.
bool KzaFile::Impl::LoadHeader()
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return Fail(kIoError, SystemError("reading the archive failed", errno));
    std::string text;
    const int code = ReadHeaderOf(fd, info, summary, crypto, text);
    if (code != kOk)
        return Fail(code, text);
    fileMode = info.st_mode & 0777;
    return true;
}

// Returns the object to its unopened state and may be called when nothing is open. The descriptor
// is closed before the lock is released, so another program cannot obtain the lock while this one
// still has the archive open. Clearing contentKey wipes it, and a protected archive needs Unlock
// again after reopening.
void KzaFile::Impl::CloseFile() noexcept
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    lock.Release();
    contentKey.Clear();
    summary = FileSummary();
    crypto = detail::HeaderCrypto();
}

// Fetches one chunk as it was before sealing: decrypted if the archive is protected, but still
// compressed if flags say so. ReadChunk does the decompression. The outputs are meaningful only
// when the result is true, as crc and flags can be set before a later check fails.
bool KzaFile::Impl::ReadStoredChunk(const ChunkRecord& chunk, std::vector<std::uint8_t>& stored, std::uint16_t& flags,
                                    std::uint64_t& crc) const
{
    if (fd < 0)
        return Fail(kNotOpen, "the archive is not open");
    if (Locked())
        return Fail(kNeedPassword, "the archive is protected by a password");
    // Limits rawSize before ReadChunk allocates a buffer of that size for decompression.
    if (chunk.rawSize > fmt::kMaxChunkRaw)
        return Fail(kDamaged, "the archive is damaged: a chunk is larger than allowed");
    SegmentHead head;
    std::string text;
    const int code = detail::ReadSegmentHead(fd, summary.fileSize, chunk.position, head, text);
    if (code != kOk)
        return Fail(code, text);
    const std::string where = "the unit data at " + std::to_string(chunk.position);
    // The chunk record and the segment on disk must agree on the length. As ReadSegmentHead has
    // already fitted head.length into the file, this also bounds storedSize before memory is
    // allocated for it below.
    if (head.kind != static_cast<std::uint16_t>(SegmentKind::UnitData) || head.length != chunk.storedSize)
        return Fail(kDamaged, "the archive is damaged: " + where + " is not the chunk its unit lists");
    const std::uint16_t expected = summary.encrypted ? fmt::kSegmentEncrypted : 0;
    // Masks out the compressed flag, which unit data may carry, and requires the remaining flags
    // to match the archive's protection.
    if ((head.flags & ~fmt::kSegmentCompressed) != expected)
        return Fail(kDamaged, "the archive is damaged: " + where + " is not stored as the header says");
    std::vector<std::uint8_t> bytes(fmt::kSegmentOverhead + chunk.storedSize);
    if (!detail::ReadAt(fd, bytes.data(), bytes.size(), chunk.position))
        return Fail(kIoError, SystemError("reading the archive failed", errno ? errno : EIO));
    crc = LoadLittle(bytes.data() + fmt::kSegmentHead + chunk.storedSize, 8);
    if (codec::Crc64(0, bytes.data(), fmt::kSegmentHead + chunk.storedSize) != crc)
        return Fail(kDamaged, "the archive is damaged: " + where + " fails its checksum");
    flags = head.flags;
    const std::uint8_t* payload = bytes.data() + fmt::kSegmentHead;
    if (!summary.encrypted) {
        stored.assign(payload, payload + chunk.storedSize);
        return true;
    }
    if (chunk.storedSize < crypto::kSealOverhead)
        return Fail(kDamaged, "the archive is damaged: " + where + " is too short");
    // One byte more than the plaintext needs, so that an empty one still gets a usable pointer;
    // the resize after a successful Unseal removes it.
    stored.resize(chunk.storedSize - crypto::kSealOverhead + 1);
    std::uint8_t aad[detail::kAadSize];
    detail::StoreAad(aad, head.kind, head.flags, chunk.position);
    if (!crypto::Unseal(contentKey, aad, sizeof aad, payload, chunk.storedSize, stored.data()))
        return Fail(kDamaged, "the archive is damaged: " + where + " fails its authentication");
    stored.resize(chunk.storedSize - crypto::kSealOverhead);
    return true;
}

KzaFile::KzaFile() : m_impl(std::make_unique<Impl>()) {}

KzaFile::~KzaFile()
{
    Close();
}

// Classifies path without taking a lock or changing an open archive's state. The writer check
// comes last, so kInUse is returned only for a file whose header is valid; other problems give
// their own code.
int KzaFile::Probe(const std::string& path)
{
    int fd = -1;
    struct stat info = {};
    std::string text;
    int code = OpenRegular(path, fd, info, text);
    if (code != kOk)
        return code;
    FileSummary summary;
    detail::HeaderCrypto keys;
    code = ReadHeaderOf(fd, info, summary, keys, text);
    ::close(fd);
    if (code == kOk && KzaLock::WriterHolds(path))
        return kInUse;
    return code;
}

// Closes whatever was open, even if the new path then fails. The order is a look at the magic, the
// lock, a second open, then the header; a failure after locking releases the lock again.
bool KzaFile::Open(const std::string& path, Access access)
{
    Close();
    Impl& impl = *m_impl;
    // A first look without the lock, so that no lock file is left beside a file that is not
    // an archive.
    struct stat link = {};
    {
        int fd = -1;
        std::string reason;
        const int code = OpenRegular(path, fd, link, reason);
        if (code != kOk)
            return impl.Fail(code, reason);
        std::uint8_t magic[sizeof fmt::kMagic] = {};
        const bool archive =
            detail::ReadAt(fd, magic, sizeof magic, 0) && std::memcmp(magic, fmt::kMagic, sizeof magic) == 0;
        ::close(fd);
        if (!archive)
            return impl.Fail(kNotArchive, "the file is not an archive");
    }
    std::string text;
    // The lock receives the archive's read and write permission bits without the execute bits: an
    // archive of mode 0755 gives 0644.
    switch (impl.lock.Acquire(path, access == Access::Write, link.st_mode & 0666, text)) {
    case KzaLock::Result::Locked:
        break;
    case KzaLock::Result::InUse:
        return impl.Fail(kInUse, "the archive \"" + path + "\" is in use by another program");
    case KzaLock::Result::Failed:
        return impl.Fail(kIoError, text);
    }
    struct stat info = {};
    // The file is opened afresh because the path may have been replaced between the first look and
    // obtaining the lock. Only the descriptor opened under the lock is kept, and it is read-only
    // for both kinds of access.
    const int code = OpenRegular(path, impl.fd, info, text);
    if (code != kOk) {
        impl.lock.Release();
        return impl.Fail(code, text);
    }
    if (!impl.LoadHeader()) {
        // Code and text are copied out before CloseFile resets the object, then reported again, so
        // the caller sees the original reason.
        const int error = impl.error;
        std::string reason = impl.errorText;
        impl.CloseFile();
        return impl.Fail(error, reason);
    }
    // Set only once everything has succeeded; after a failed Open the path stays empty, as Close
    // left it.
    impl.path = path;
    impl.access = access;
    impl.Succeed();
    return true;
}

// Also clears the path, which CloseFile leaves alone. The stored access mode is not reset, so
// GetAccess means something only while the archive is open.
void KzaFile::Close()
{
    m_impl->CloseFile();
    m_impl->path.clear();
}

bool KzaFile::IsOpen() const noexcept
{
    return m_impl->fd >= 0;
}

const std::string& KzaFile::GetPath() const noexcept
{
    return m_impl->path;
}

KzaFile::Access KzaFile::GetAccess() const noexcept
{
    return m_impl->access;
}

// Refers to the live summary, which Close replaces with a default one; copy it if it must outlast
// the open archive.
const FileSummary& KzaFile::GetSummary() const noexcept
{
    return m_impl->summary;
}

bool KzaFile::NeedPassword() const noexcept
{
    return m_impl->Locked();
}

// Works in two stages: scrypt turns the password into a wrapping key, and that key opens the
// random-looking wrapped content key from the header. An unprotected archive accepts any password.
// The content key is replaced only on success, so a wrong password does not discard a key
// recovered earlier.
bool KzaFile::Unlock(std::string_view password)
{
    Impl& impl = *m_impl;
    if (impl.fd < 0)
        return impl.Fail(kNotOpen, "the archive is not open");
    if (!impl.summary.encrypted)
        return true;
    crypto::SecretKey wrapKey;
    if (!crypto::DeriveKey(password, impl.crypto.salt.data(), impl.crypto.salt.size(), impl.crypto.params, wrapKey))
        return impl.Fail(kIoError, "the key of the archive could not be derived");
    std::uint8_t aad[detail::kWrapAadSize];
    detail::StoreWrapAad(impl.crypto, aad);
    crypto::SecretKey content;
    // Unseal writes wrapped.size() - 28 bytes, so the wrapped key may take at most 60 bytes to fit
    // the 32 of content. The tag is what tells a right password from a wrong one; altered wrapping
    // fields give the same answer.
    if (!crypto::Unseal(wrapKey, aad, sizeof aad, impl.crypto.wrapped.data(), impl.crypto.wrapped.size(),
                        content.Data()))
        return impl.Fail(kWrongPassword, "the password does not open the archive");
    // The bytes were written through Data(), which does not touch the flag, so the key has to be
    // marked by hand before it is copied.
    content.MarkSet();
    impl.contentKey = content;
    impl.Succeed();
    return true;
}

bool KzaFile::ReadModel(ArchiveModel& model, bool useQuickInfo, const FileSink& takeFile)
{
    // Without a sink, the empty callbacks make the other overload collect the files in
    // model.files.
    if (!takeFile)
        return ReadModel(model, useQuickInfo, FilePlace(), FilePlaced());
    FileHeaderRecord taken;
    return ReadModel(
        model, useQuickInfo,
        [&taken]() -> FileHeaderRecord& {
            // One record serves all files in turn and must be emptied each time: names and units
            // are appended to it, and the sink may have moved from it.
            taken = FileHeaderRecord();
            return taken;
        },
        [&takeFile](FileHeaderRecord& file) { takeFile(std::move(file)); });
}

// Decodes the whole archive except unit data. The result is built aside and replaces model only on
// success. Records given out through place and placed are not taken back if a later segment proves
// damaged, and model.files stays empty in that mode.
bool KzaFile::ReadModel(ArchiveModel& model, bool useQuickInfo, const FilePlace& place, const FilePlaced& placed)
{
    const Impl& impl = *m_impl;
    if (impl.fd < 0)
        return impl.Fail(kNotOpen, "the archive is not open");
    if (impl.Locked())
        return impl.Fail(kNeedPassword, "the archive is protected by a password");
    const FileSummary& summary = impl.summary;
    SegmentReader reader(impl);
    ArchiveModel result;
    // A decoder over the reader's current payload. It must be used up before the next Read, which
    // invalidates the bytes beneath it.
    auto payload = [&reader] { return codec::ByteReader(reader.Payload(), reader.PayloadSize()); };
    auto bad = [&reader](SegmentKind kind, Position position) {
        return reader.Damaged("the " + detail::Describe(kind) + " at " + std::to_string(position) +
                              " cannot be decoded");
    };

    // Comes before the comment, because the comment is added to the info record that DecodeInfo
    // fills.
    if (!reader.Read(summary.archiveInfoPos, SegmentKind::ArchiveInfo))
        return false;
    if (auto r = payload(); !codec::DecodeInfo(r, result.info))
        return bad(SegmentKind::ArchiveInfo, summary.archiveInfoPos);
    if (summary.commentPos != 0) {
        if (!reader.Read(summary.commentPos, SegmentKind::Comment))
            return false;
        auto r = payload();
        r.Text(result.info.comment, fmt::kMaxText);
        // Being at the end matters too: leftover bytes after the text mean the payload is not what
        // it claims to be.
        if (!r.Ok() || !r.AtEnd())
            return bad(SegmentKind::Comment, summary.commentPos);
        result.info.hasComment = true;
    }
    // Each segment of a linked chain, decoded into a record of list that keeps its position.
    auto readChain = [&](Position first, SegmentKind kind, auto& list, auto decode, std::uint64_t limit = ~0ull) {
        return reader.Walk(
            first, kind,
            [&](Position position) {
                auto& record = list.emplace_back();
                // The payload is picked up inside the visit, when the reader has just made this
                // segment current.
                auto r = payload();
                record.position = position;
                return decode(r, record) || bad(kind, position);
            },
            limit);
    };
    auto idName = [](auto& r, auto& record) { return codec::DecodeIdName(r, record.id, record.name); };
    if (!readChain(summary.firstUserPos, SegmentKind::User, result.users, idName) ||
        !readChain(summary.firstKeywordPos, SegmentKind::Keyword, result.keywords, idName))
        return false;
    if (summary.fileTypesPos != 0) {
        if (!reader.Read(summary.fileTypesPos, SegmentKind::FileTypes))
            return false;
        if (auto r = payload(); !codec::DecodeFileTypes(r, result.fileTypes))
            return bad(SegmentKind::FileTypes, summary.fileTypesPos);
    }
    if (!readChain(summary.firstPathPos, SegmentKind::PathName, result.paths,
                   [](auto& r, PathNameRecord& path) { return codec::DecodePath(r, path); }))
        return false;

    // Room for the counts the header gives, up to a bound: a hostile count cannot reserve much.
    if (!place)
        result.files.reserve(std::min<std::uint32_t>(summary.entryCount, 1u << 20));
    // Reads one file header and then its name and unit chains. The record passed in must have
    // empty name and unit lists, as the sizes are compared with the stored counts. All links are
    // decoded before the nested chains are read, because those replace the payload.
    auto readFile = [&](Position position, FileHeaderRecord& file) {
        codec::FileLinks links;
        auto r = payload();
        if (!codec::DecodeFileHeader(r, file, links))
            return bad(SegmentKind::FileHeader, position);
        file.position = position;
        // Each name and unit occupies at least one segment, so neither count can exceed the number
        // of empty segments that would fill the file.
        const std::uint64_t bound = summary.fileSize / fmt::kSegmentOverhead;
        if (links.nameCount > bound || links.unitCount > bound)
            return reader.Damaged("the file header at " + std::to_string(position) + " has impossible counts");
        // Reserves a modest amount only; longer lists grow as segments are really found, so a
        // large stored count costs no memory by itself.
        file.names.reserve(std::min<std::uint32_t>(links.nameCount, 16));
        file.units.reserve(std::min<std::uint32_t>(links.unitCount, 16));
        if (!readChain(
                links.firstName, SegmentKind::FileName, file.names,
                [](auto& r, FileNameRecord& name) { return codec::DecodeFileName(r, name); }, links.nameCount) ||
            !readChain(
                links.firstUnit, SegmentKind::UnitHeader, file.units,
                [](auto& r, UnitRecord& unit) { return codec::DecodeUnit(r, unit); }, links.unitCount))
            return false;
        // The limit passed to readChain catches chains that are too long, and this catches those
        // that are too short: with a count of 3, a fourth segment fails in WalkChain and a chain
        // of 2 fails here.
        if (file.names.size() != links.nameCount || file.units.size() != links.unitCount)
            return reader.Damaged("the file header at " + std::to_string(position) +
                                  " does not match its names and units");
        return true;
    };
    // The file headers come from their chain either way; the quick-info index must list that
    // chain as it runs.
    const bool quick = useQuickInfo && summary.quickInfo;
    std::vector<codec::QuickEntry> entries;
    if (quick) {
        if (!reader.Read(summary.quickInfoPos, SegmentKind::QuickInfo))
            return false;
        if (auto r = payload(); !codec::DecodeQuickInfo(r, entries) || entries.size() != summary.entryCount)
            return bad(SegmentKind::QuickInfo, summary.quickInfoPos);
    }
    std::size_t index = 0;
    std::uint64_t filesRead = 0;
    auto readListedFile = [&](Position position) {
        // The position is compared before the file is read, and the uuid after decoding. Since
        // index moves on by one per file, the entries must be in chain order.
        if (quick && (index >= entries.size() || entries[index].position != position))
            return reader.Damaged("the quick info does not list the file header at " + std::to_string(position));
        FileHeaderRecord& file = place ? place() : result.files.emplace_back();
        if (!readFile(position, file))
            return false;
        if (quick && file.uuid != entries[index++].uuid)
            return reader.Damaged("the quick info does not match the file header at " + std::to_string(position));
        ++filesRead;
        // Called once the file is complete with its names and units, so the receiver never gets a
        // partly read record through it.
        if (placed)
            placed(file);
        return true;
    };
    if (!reader.Walk(summary.firstFilePos, SegmentKind::FileHeader, readListedFile, summary.entryCount))
        return false;
    // Reached with too few files only, as the walk already stops at entryCount. With quick info in
    // use, it also shows that every index entry was matched.
    if (filesRead != summary.entryCount)
        return reader.Damaged("its entry count does not match its file table");

    if (summary.entryPointsPos != 0) {
        if (!reader.Read(summary.entryPointsPos, SegmentKind::EntryPoints))
            return false;
        if (auto r = payload(); !codec::DecodeUuids(r, result.entryPoints) || !r.AtEnd())
            return bad(SegmentKind::EntryPoints, summary.entryPointsPos);
    }
    // The extended header items form a linked chain like the add-on templates, so extHeaderPos is
    // the first of possibly several segments.
    if (!readChain(summary.firstAddonPos, SegmentKind::AddonTemplate, result.addonTemplates,
                   [](auto& r, AddonTemplateRecord& addon) { return codec::DecodeAddon(r, addon); }) ||
        !readChain(summary.extHeaderPos, SegmentKind::ExtHeaderItem, result.extHeader,
                   [](auto& r, ExtHeaderItemRecord& item) { return codec::DecodeExtItem(r, item); }))
        return false;
    if (!reader.Walk(summary.firstFreePos, SegmentKind::Free, [&](Position position) {
            // The recorded size is what the block takes up in the file, head and CRC included, so
            // position plus size is where the next segment begins.
            result.freeBlocks.push_back({position, reader.Head().length + fmt::kSegmentOverhead});
            return true;
        }))
        return false;
    model = std::move(result);
    impl.Succeed();
    return true;
}

// Returns the original bytes of one chunk, whichever way they are stored. The argument out is
// assigned only on success.
bool KzaFile::ReadChunk(const ChunkRecord& chunk, std::vector<std::uint8_t>& out) const
{
    const Impl& impl = *m_impl;
    std::vector<std::uint8_t> stored;
    std::uint16_t flags = 0;
    std::uint64_t crc = 0;
    if (!impl.ReadStoredChunk(chunk, stored, flags, crc))
        return false;
    const std::string where = "the unit data at " + std::to_string(chunk.position);
    if ((flags & fmt::kSegmentCompressed) == 0) {
        // An uncompressed chunk must already have its final size, after the seal's 28 bytes have
        // been taken off in a protected archive.
        if (stored.size() != chunk.rawSize)
            return impl.Fail(kDamaged, "the archive is damaged: " + where + " has the wrong size");
        out = std::move(stored);
        impl.Succeed();
        return true;
    }
    // At least one byte, so that a chunk with a rawSize of 0 still gives zlib a valid pointer.
    std::vector<std::uint8_t> raw(std::max<std::size_t>(chunk.rawSize, 1));
    uLongf size = static_cast<uLongf>(chunk.rawSize);
    // On entry size is the room available and on return the bytes produced. Data that would expand
    // beyond rawSize makes uncompress fail, and data that ends short is caught by the comparison.
    if (::uncompress(raw.data(), &size, stored.data(), static_cast<uLong>(stored.size())) != Z_OK ||
        size != chunk.rawSize)
        return impl.Fail(kDamaged, "the archive is damaged: " + where + " cannot be decompressed");
    raw.resize(size);
    out = std::move(raw);
    impl.Succeed();
    return true;
}

// Lists the segments in file order, chained or not. It reads heads only, which are not encrypted,
// so it works without the password; it verifies no CRC, and a listed kind may be no known
// enumerator.
bool KzaFile::GetSegments(std::vector<SegmentInfo>& segments) const
{
    const Impl& impl = *m_impl;
    if (impl.fd < 0)
        return impl.Fail(kNotOpen, "the archive is not open");
    std::vector<SegmentInfo> result;
    Position position = impl.summary.headerSize;
    // Segments lie without gaps, so each end is the next start. Every step advances by at least
    // kSegmentOverhead and ReadSegmentHead keeps it inside the file, so the loop ends exactly at
    // fileSize; a remainder too small for a segment is reported as damage.
    while (position < impl.summary.fileSize) {
        SegmentHead head;
        std::string text;
        const int code = detail::ReadSegmentHead(impl.fd, impl.summary.fileSize, position, head, text);
        if (code != kOk)
            return impl.Fail(code, text);
        SegmentInfo& info = result.emplace_back();
        info.position = position;
        info.kind = static_cast<SegmentKind>(head.kind);
        info.sizeOnDisk = head.length + fmt::kSegmentOverhead;
        info.prev = head.prev;
        info.next = head.next;
        position += info.sizeOnDisk;
    }
    segments = std::move(result);
    impl.Succeed();
    return true;
}

// Checks the archive in three passes: the CRC of every segment in file order, the chains that
// start in the header, and the name and unit chains of each file. The last needs the content key
// and is left out while the archive is locked. CRCs cover the stored, still sealed bytes, so the
// first two passes work without a password.
bool KzaFile::Verify() const
{
    const Impl& impl = *m_impl;
    if (impl.fd < 0)
        return impl.Fail(kNotOpen, "the archive is not open");
    std::vector<std::uint8_t> bytes;
    std::vector<Position> starts;
    CCRC64 fold;
    Position position = impl.summary.headerSize;
    while (position < impl.summary.fileSize) {
        SegmentHead head;
        std::string text;
        const int code = detail::ReadSegmentHead(impl.fd, impl.summary.fileSize, position, head, text);
        if (code != kOk)
            return impl.Fail(code, text);
        const bool free = head.kind == static_cast<std::uint16_t>(SegmentKind::Free);
        // Must match what SegmentReader::Read checks: the CRC of a free block covers its head
        // alone, that of any other segment its head and payload.
        const std::size_t covered = fmt::kSegmentHead + (free ? 0 : static_cast<std::size_t>(head.length));
        bytes.resize(covered);
        std::uint8_t stored[8];
        if (!detail::ReadAt(impl.fd, bytes.data(), covered, position) ||
            !detail::ReadAt(impl.fd, stored, sizeof stored, position + fmt::kSegmentHead + head.length))
            return impl.Fail(kIoError, SystemError("reading the archive failed", errno ? errno : EIO));
        if (codec::Crc64(0, bytes.data(), covered) != LoadLittle(stored, 8))
            return impl.Fail(kDamaged, "the archive is damaged: the segment at " + std::to_string(position) +
                                           " fails its checksum");
        // The header's checksum is a CRC over the segments' stored CRCs in file order, not over
        // their contents. It notices segments that were exchanged or replaced even though each one
        // passes on its own.
        fold.calc(stored, sizeof stored);
        // Positions are added in rising order, which keeps the list sorted for the binary search
        // below.
        starts.push_back(position);
        position += head.length + fmt::kSegmentOverhead;
    }
    if (fold != impl.summary.checksum)
        return impl.Fail(kDamaged, "the archive is damaged: its segments do not match the header's checksum");

    // The chains the header starts, walked as ReadModel walks them, from segment heads alone.
    const FileSummary& summary = impl.summary;
    auto damaged = [&impl](const std::string& what) { return impl.Fail(kDamaged, "the archive is damaged: " + what); };
    std::uint64_t count = 0;
    auto walk = [&](Position first, SegmentKind kind, std::uint64_t limit = ~0ull) {
        // The counter is shared and restarts with each walk, so a caller must take its value
        // before walking again.
        count = 0;
        auto readHead = [&](Position at, SegmentHead& head) {
            // Requires a start found in the first pass, so a position pointing into the middle of
            // a payload is not read as a head, even if the bytes there happen to look like one.
            if (!std::binary_search(starts.begin(), starts.end(), at))
                return damaged("a " + detail::Describe(kind) + " position is not the start of a segment");
            std::string text;
            const int code = detail::ReadSegmentHead(impl.fd, summary.fileSize, at, head, text);
            if (code != kOk)
                return impl.Fail(code, text);
            if (head.kind != static_cast<std::uint16_t>(kind))
                return damaged("the " + detail::Describe(kind) + " at " + std::to_string(at) +
                               " is a segment of another kind");
            return true;
        };
        auto counted = [&count](Position) {
            ++count;
            return true;
        };
        return detail::WalkChain(first, kind, limit, readHead, counted, damaged);
    };
    if (!walk(summary.firstFilePos, SegmentKind::FileHeader, summary.entryCount))
        return false;
    // The limit stops a chain that is too long; this finds one that is too short.
    if (count != summary.entryCount)
        return damaged("its entry count does not match its file table");
    // The header stores no counts for these chains, so they run without a limit and rely on the
    // prev check in WalkChain to end a loop.
    const std::pair<Position, SegmentKind> chains[] = {
        {summary.firstUserPos, SegmentKind::User},          {summary.firstKeywordPos, SegmentKind::Keyword},
        {summary.firstPathPos, SegmentKind::PathName},      {summary.firstAddonPos, SegmentKind::AddonTemplate},
        {summary.extHeaderPos, SegmentKind::ExtHeaderItem}, {summary.firstFreePos, SegmentKind::Free},
    };
    for (const auto& [first, kind] : chains)
        if (!walk(first, kind))
            return false;

    // Each file header's name and unit-header chains, as ReadModel walks them. Where they
    // start is in the file headers' payloads, which a protected archive opened without its
    // password does not show.
    if (!impl.Locked()) {
        // A new reader starts with a full byte budget, enough to read each file header once. This
        // pass goes through Read, so protected headers are also decrypted and authenticated.
        SegmentReader reader(impl);
        std::vector<codec::FileLinks> links;
        const bool read = reader.Walk(
            summary.firstFilePos, SegmentKind::FileHeader,
            [&](Position at) {
                auto r = codec::ByteReader(reader.Payload(), reader.PayloadSize());
                FileHeaderRecord file;
                // The links are collected first and followed afterwards by walk, which reads bare
                // heads and does not draw on the reader's budget.
                if (!codec::DecodeFileHeader(r, file, links.emplace_back()))
                    return reader.Damaged("the file header at " + std::to_string(at) + " cannot be decoded");
                return true;
            },
            summary.entryCount);
        if (!read)
            return false;
        for (const codec::FileLinks& file : links) {
            if (!walk(file.firstName, SegmentKind::FileName, file.nameCount))
                return false;
            // Saved because the walk over the units resets count.
            const std::uint64_t names = count;
            if (!walk(file.firstUnit, SegmentKind::UnitHeader, file.unitCount))
                return false;
            if (names != file.nameCount || count != file.unitCount)
                return damaged("a file header does not match its names and units");
        }
    }
    impl.Succeed();
    return true;
}

// Const methods such as Verify and ReadChunk report here as well, so the value belongs to the
// latest call that recorded a result.
int KzaFile::GetLastError() const noexcept
{
    return m_impl->error;
}

// A reference to text that a later call may replace; copy it to keep it.
const std::string& KzaFile::GetLastErrorText() const noexcept
{
    return m_impl->errorText;
}

} // namespace kez::kza
