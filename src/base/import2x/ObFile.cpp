/*
 * Reads a tagged binary file: a header that names kind and byte order, then content in plain or
 * zlib-compressed blocks. Opening runs BeginOpen, which resets the state, then FinishOpen, which
 * checks the descriptor and lets ReadHeader settle kind, compression and content start. Reading is
 * layered: ReadBlock fills the block buffer, ReadChunk hands out its bytes up to a marker, and
 * ReadData and ReadToken give the marker its meaning. Numbers, strings and whole values are built
 * on these. The layers share one position, so calls must follow the order of the content. Failures
 * set m_ucError, and many set m_usErrorCode too.
 */
#include "base/import2x/ObFile.h"

#include "base/utilities/TextConversion.h"
#include "base/utilities/VornKindTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// In the content this byte followed by any other byte starts a two-byte token; a data byte of the
// same value is written twice.
constexpr std::uint8_t kMarker = 0xFE;
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kOldNameOffset = 8;
constexpr std::size_t kLargestBlockOffset = 28;
constexpr std::size_t kByteOrderOffset = 32;
constexpr std::size_t kCompressedOffset = 33;
constexpr int kTokenSearchChunk = 128;
constexpr int kValuePiece = 8192;
// Stands in the second word of a block header when the block's bytes are stored without
// compression.
constexpr std::uint32_t kStoredBlockMark = 0xFFFFFFFF;
constexpr std::uint32_t kStringBufferStep = 1024;

const char kUnexpectedToken[] = "obFile: ERROR Unexpected Token Read. Data was read beyond Token boundary\n";
const char kCannotRead[] = "error: can not read \n";

std::uint32_t LittleEndianWord(const std::uint8_t* bytes)
{
    // Put together byte by byte, so the result doesn't depend on the machine's byte order; the
    // casts keep the shift by 24 out of signed arithmetic.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint32_t BigEndianWord(const std::uint8_t* bytes)
{
    return __builtin_bswap32(LittleEndianWord(bytes));
}

// Reads until count bytes or the end of the file; the number read, -1 on a read error.
ssize_t ReadFully(int fd, void* destination, std::size_t count)
{
    auto* bytes = static_cast<std::uint8_t*>(destination);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // The end of the file is no error; the caller sees it from a count smaller than asked for.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

bool WriteFully(int fd, const std::uint8_t* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(fd, bytes + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure, otherwise the loop might never end.
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool NameAt(const std::uint8_t* header, std::size_t available, std::size_t offset, const char* name)
{
    const std::size_t length = std::strlen(name);
    // The name's closing zero isn't compared, so a longer name with the same beginning matches as
    // well. The length check comes first and keeps a short header from being compared past its
    // end.
    return offset + length <= available && std::memcmp(header + offset, name, length) == 0;
}

// Only a regular file is read, so that a FIFO or a device never stalls the reader.
int CheckedDescriptor(int fd)
{
    // Takes over the descriptor: it comes back ready for reading, or it is closed and -1 returned,
    // so the caller has nothing to clean up.
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    // The open calls use O_NONBLOCK so that they don't wait on a FIFO; a regular file is then read
    // without it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string FileSystemPath(const std::wstring& path)
{
    std::wstring slashed(path);
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    return kez::utils::WideToUtf8(slashed);
}

} // namespace

// The unread bytes of the current block lie from blockPosition up to blockEnd; equal values mean
// that the next block is due. The buffers are kept from one file to the next.
struct obFile::SState
{
    // The kind and compressed flag the reader was made for; kind 255 takes both from each
    // header opened.
    std::uint8_t requestedKind = kKindUnknown;
    std::uint8_t requestedCompressed = 0;
    std::vector<std::uint8_t> block;
    std::size_t blockEnd = 0;
    std::size_t blockPosition = 0;
    // Whether the last block read filled the block buffer; a shorter one ends the content.
    bool lastBlockFull = true;
    // Only grows, up to the largest block size a header has named, plus one byte.
    std::vector<std::uint8_t> compressedBlock;
    std::vector<std::uint8_t> text;
};

obFile::obFile(std::uint8_t kind, bool compressed) : m_ucKind(kind), m_pState(std::make_unique<SState>())
{
    // A memory file is never compressed, whatever the caller asks for.
    m_ucCompressed = kind != kKindMemoryFile && compressed ? 1 : 0;
    // Kept apart from m_ucKind, which a header may overwrite, so each open starts from the
    // original request again.
    m_pState->requestedKind = kind;
    m_pState->requestedCompressed = m_ucCompressed;
}

obFile::~obFile()
{
    CloseDescriptor();
}

bool obFile::IsLittleEndian() const
{
    // The flag comes from the header, also for the old form, whose header ReadHeader rebuilds with
    // this byte set.
    return m_ucKind == kKindMemoryFile || m_aucHeader[kByteOrderOffset] == 1;
}

bool obFile::IsOpenForReading() const
{
    return m_iFile >= 0 && m_iMode == 0;
}

const char* obFile::GetKindName() const
{
    // The range check keeps kinds outside the table, such as 255, from being used as an index.
    if (m_ucKind < kKindCount)
        return VornFileTypeTable[m_ucKind].typeName;
    if (m_ucKind == kKindMemoryFile)
        return "Vorn_MemoryFile";
    return "<unknown>";
}

void obFile::SetKind(std::uint8_t kind)
{
    // Must come before the new kind is set: CloseDescriptor leaves the descriptor of a memory file
    // alone, so a change to that kind first would leave the file open.
    if (m_iFile >= 0)
        Close();
    m_ucKind = kind;
    m_pState->requestedKind = kind;
    if (kind == kKindMemoryFile) {
        m_ucCompressed = 0;
        m_pState->requestedCompressed = 0;
    }
}

void obFile::CloseDescriptor()
{
    if (m_iFile >= 0 && m_ucKind != kKindMemoryFile)
        ::close(m_iFile);
    m_iFile = -1;
    // Makes ReadChunk and ReadToken refuse any further call until a file is opened again.
    m_ucEndOfData = 1;
}

int obFile::Close()
{
    // Closing a reader that has no open file is reported as an error, so a second Close gives -1.
    if (m_iFile < 0) {
        m_ucError = 1;
        return -1;
    }
    CloseDescriptor();
    return 0;
}

int obFile::BeginOpen(int mode)
{
    // The error flag stays raised through the whole opening and is cleared only at the end of
    // FinishOpen, so every early return leaves it set.
    m_ucError = 1;
    m_usErrorCode = 0;
    if (m_iFile >= 0)
        CloseDescriptor();
    if (m_pState->requestedKind == kKindMemoryFile) {
        m_usErrorCode = kErrorNotRecognised;
        return -1;
    }
    if (mode != 0) {
        m_usErrorCode = kErrorNotForReading;
        return -1;
    }
    try {
        m_pState->block.resize(kBlockSize);
    } catch (const std::bad_alloc&) {
        m_usErrorCode = kErrorMemory;
        return -1;
    }
    m_pState->blockEnd = 0;
    m_pState->blockPosition = 0;
    // With both positions at 0 and this flag true, the first ReadChunk loads a block instead of
    // reporting the end.
    m_pState->lastBlockFull = true;
    m_iMode = mode;
    // The previous file's header may have changed both values.
    m_ucKind = m_pState->requestedKind;
    m_ucCompressed = m_pState->requestedCompressed;
    return 0;
}

int obFile::FinishOpen(int descriptor)
{
    // From here on the reader owns the descriptor; a negative one from a failed open ends in
    // kErrorCannotOpen.
    m_iFile = CheckedDescriptor(descriptor);
    if (m_iFile < 0) {
        m_usErrorCode = kErrorCannotOpen;
        return -1;
    }
    m_ucEndOfData = 0;
    if (!ReadHeader()) {
        // A more exact code that ReadHeader has set, such as kErrorRead, is kept.
        if (m_usErrorCode == 0)
            m_usErrorCode = kErrorNotRecognised;
        CloseDescriptor();
        return -1;
    }
    m_ucError = 0;
    return 0;
}

int obFile::Open(const std::wstring& path, int mode, int /*permission*/)
{
    if (BeginOpen(mode) != 0)
        return -1;
    const std::string file = FileSystemPath(path);
    int fd = -1;
    // A signal can interrupt the call before the file is open, so it is tried again.
    do
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return FinishOpen(fd);
}

// Opens a name relative to an open directory. Unlike Open, it takes the name as it stands, without
// turning backslashes, and refuses it when its last part is a symbolic link.
int obFile::OpenAt(int directory, const std::string& name)
{
    if (BeginOpen(0) != 0)
        return -1;
    int fd = -1;
    do
        fd = ::openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    while (fd < 0 && errno == EINTR);
    return FinishOpen(fd);
}

bool obFile::ReadHeader()
{
    // Zeroed, so that a file shorter than the header leaves defined bytes behind what was read;
    // count tells how many are real.
    std::uint8_t bytes[kHeaderSize] = {};
    const ssize_t got = ReadFully(m_iFile, bytes, kHeaderSize);
    const std::size_t count = got > 0 ? static_cast<std::size_t>(got) : 0;
    const bool fixedKind = m_pState->requestedKind != kKindUnknown;

    // Current form: the byte-order flag tells how to read the magic; the first row whose
    // magic matches decides.
    const std::uint8_t order = bytes[kByteOrderOffset];
    if (count == kHeaderSize && order <= 1) {
        const std::uint32_t magic = order == 1 ? LittleEndianWord(bytes) : BigEndianWord(bytes);
        for (std::uint8_t row = 0; row < kKindCount; ++row) {
            if (VornFileTypeTable[row].fullTag != magic)
                continue;
            // Stored before the name is checked, because a reader made for a fixed kind accepts
            // the header even when the name differs and needs its byte order later.
            std::memcpy(m_aucHeader, bytes, kHeaderSize);
            if (NameAt(bytes, count, kNameOffset, VornFileTypeTable[row].typeName)) {
                // A header with matching magic and name overrides the kind and the compressed flag
                // that were asked for.
                m_ucKind = row;
                m_ucCompressed = bytes[kCompressedOffset] != 0 ? 1 : 0;
                return true;
            }
            // The magic fits but the name doesn't: a fixed kind goes on with its own kind and
            // compressed flag, and a reader of any kind refuses the file without trying the old
            // form.
            return fixedKind;
        }
    }

    // Old form: the column in which the magic matches tells the byte order.
    for (std::uint8_t row = 0; row < kKindCount; ++row) {
        const std::uint32_t oldMagic = VornFileTypeTable[row].compactTag;
        const bool little = LittleEndianWord(bytes) == oldMagic;
        if (count < 4 || (!little && BigEndianWord(bytes) != oldMagic))
            continue;
        // In the old form the name follows the magic directly for fonts and four bytes later for
        // all other kinds.
        const std::size_t nameOffset = row == kKindFont ? kNameOffset : kOldNameOffset;
        const bool named = NameAt(bytes, count, nameOffset, VornFileTypeTable[row].typeName);
        if (!named && !fixedKind)
            break;
        // A reader made for one kind keeps it for an old header of another.
        const std::uint8_t kind = named ? row : m_pState->requestedKind;
        // Builds a header in the current layout, so that later code such as IsLittleEndian needs
        // no case for the old form.
        std::memset(m_aucHeader, 0, kHeaderSize);
        if (kind < kKindCount) {
            const std::uint32_t magic = VornFileTypeTable[kind].fullTag;
            for (int i = 0; i < 4; ++i) {
                // Writes the magic in the file's own order: 0x11223344 starts with the byte 0x44
                // when little, with 0x11 when big.
                const int shift = little ? 8 * i : 8 * (3 - i);
                m_aucHeader[i] = static_cast<std::uint8_t>((magic >> shift) & 0xFF);
            }
            const char* name = VornFileTypeTable[kind].typeName;
            std::memcpy(m_aucHeader + kNameOffset, name, std::min<std::size_t>(std::strlen(name), 18));
        }
        m_aucHeader[kByteOrderOffset] = little ? 1 : 0;
        m_ucKind = kind;
        m_ucCompressed = 0;
        // The content follows the name without its closing zero; a name of 10 characters puts it
        // at 14 for a font and at 18 otherwise. The header read has usually gone past that point,
        // hence the seek back. The length is that of the row found in the file, not of the kind
        // kept.
        const auto contentStart = static_cast<off_t>(nameOffset + std::strlen(VornFileTypeTable[row].typeName));
        if (::lseek(m_iFile, contentStart, SEEK_SET) != contentStart) {
            m_usErrorCode = kErrorRead;
            return false;
        }
        return true;
    }

    // Leaves no bytes of a previously opened file in the header.
    std::memset(m_aucHeader, 0, kHeaderSize);
    return false;
}

bool obFile::ReadBlock()
{
    SState& state = *m_pState;
    // Emptied first, so that a failed read leaves no old bytes to hand out.
    state.blockEnd = 0;
    state.blockPosition = 0;
    if (m_ucCompressed == 0) {
        const ssize_t got = ReadFully(m_iFile, state.block.data(), kBlockSize);
        if (got < 0) {
            m_usErrorCode = kErrorRead;
            return false;
        }
        // At the end of the file this is 0 and still a success; ReadChunk takes the short block as
        // the last one.
        state.blockEnd = static_cast<std::size_t>(got);
        return true;
    }

    std::uint8_t words[8];
    const ssize_t got = ReadFully(m_iFile, words, sizeof(words));
    // A compressed block is asked for only while the content hasn't ended, so a missing block
    // header is an error even at the end of the file. Compressed content therefore has to finish
    // with a block shorter than kBlockSize.
    if (got != static_cast<ssize_t>(sizeof(words))) {
        m_usErrorCode = got < 0 ? kErrorRead : kErrorEndOfFile;
        return false;
    }
    const std::uint32_t first = LittleEndianWord(words);
    const std::uint32_t second = LittleEndianWord(words + 4);
    const std::uint32_t length = IsLittleEndian() ? first : __builtin_bswap32(first);

    // A compressed block repeats its length with the bytes reversed. Both words were read in the
    // same order, so the test works for either byte order: 0x00001000 must be followed by
    // 0x00100000.
    if (second == __builtin_bswap32(first)) {
        // The header's largest block size bounds every compressed block, and zlib's bound for
        // one block bounds the header.
        const std::uint32_t largest = LittleEndianWord(m_aucHeader + kLargestBlockOffset);
        if (largest > compressBound(kBlockSize) || length > largest) {
            m_usErrorCode = kErrorBlockHeader;
            return false;
        }
        try {
            if (state.compressedBlock.size() < static_cast<std::size_t>(largest) + 1)
                state.compressedBlock.resize(static_cast<std::size_t>(largest) + 1);
        } catch (const std::bad_alloc&) {
            m_usErrorCode = kErrorMemory;
            return false;
        }
        if (ReadFully(m_iFile, state.compressedBlock.data(), length) != static_cast<ssize_t>(length)) {
            m_usErrorCode = kErrorRead;
            return false;
        }
        // Passed in as the room in the block buffer and returned as the size unpacked; a block
        // that would unpack to more than kBlockSize fails.
        uLongf inflated = kBlockSize;
        if (uncompress(state.block.data(), &inflated, state.compressedBlock.data(), length) != Z_OK) {
            m_usErrorCode = kErrorInflate;
            return false;
        }
        state.blockEnd = inflated;
        return true;
    }

    if (second == kStoredBlockMark) {
        const std::size_t count = std::min<std::size_t>(length, kBlockSize);
        if (ReadFully(m_iFile, state.block.data(), count) != static_cast<ssize_t>(count)) {
            m_usErrorCode = kErrorRead;
            return false;
        }
        state.blockEnd = count;
        return true;
    }

    m_usErrorCode = kErrorBlockHeader;
    return false;
}

// Copies up to count content bytes and stops right after the first marker, so only the last byte
// returned can be a marker. Of the bytes 41 FE FE 42, a call for four gives two, 41 FE. Returns 0
// at the end of the content and -1 on an error.
int obFile::ReadChunk(void* destination, int count)
{
    if (m_ucEndOfData != 0 || m_iFile < 0 || destination == nullptr || count < 0) {
        m_ucError = 1;
        return -1;
    }
    SState& state = *m_pState;
    auto* out = static_cast<std::uint8_t*>(destination);
    const auto wanted = static_cast<std::size_t>(count);
    std::size_t copied = 0;
    while (copied < wanted) {
        if (state.blockPosition == state.blockEnd) {
            // The last block was short and is used up, so the content has ended; what was copied
            // so far is still returned.
            if (!state.lastBlockFull) {
                m_ucEndOfData = 1;
                break;
            }
            if (!ReadBlock()) {
                std::fputs(kCannotRead, stderr);
                // After a failed block the position in the content is lost, so the file is closed;
                // bytes already copied in this call are not reported.
                CloseDescriptor();
                m_ucError = 1;
                return -1;
            }
            // An empty block gets through here too, and the next pass then finds the end.
            state.lastBlockFull = state.blockEnd == kBlockSize;
            continue;
        }
        const std::uint8_t* from = state.block.data() + state.blockPosition;
        const std::size_t available = std::min(state.blockEnd - state.blockPosition, wanted - copied);
        const void* marker = std::memchr(from, kMarker, available);
        const std::size_t take = marker != nullptr
                                     ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(marker) - from) + 1
                                     : available;
        std::memcpy(out + copied, from, take);
        copied += take;
        state.blockPosition += take;
        if (marker != nullptr)
            break;
    }
    return static_cast<int>(copied);
}

// Skips forward to the next token, passing over any data in between, and returns 0 with the error
// flag set when there is none.
std::uint16_t obFile::ReadToken()
{
    if (m_ucEndOfData != 0) {
        m_ucError = 1;
        return 0;
    }
    std::uint8_t chunk[kTokenSearchChunk];
    for (;;) {
        const int got = ReadChunk(chunk, kTokenSearchChunk);
        if (got <= 0)
            break;
        if (chunk[got - 1] != kMarker)
            continue;
        std::uint8_t first = 0;
        if (ReadChunk(&first, 1) != 1)
            break;
        // A doubled marker is a data byte, not a token; both bytes are used up and the search goes
        // on.
        if (first == kMarker)
            continue;
        std::uint8_t second = 0;
        if (ReadChunk(&second, 1) != 1)
            break;
        // The high byte comes first whatever the file's byte order: FE 01 02 gives 0x0102.
        m_usLastToken = static_cast<std::uint16_t>(first << 8 | second);
        return m_usLastToken;
    }
    m_ucError = 1;
    return 0;
}

// Reads count data bytes and drops the second of each doubled marker. Asked for three bytes of 41
// FE FE 42, it delivers 41 FE 42. The result can be smaller than count at the end of the content,
// so callers compare it with what they wanted.
int obFile::ReadData(void* destination, int count)
{
    if (!IsOpenForReading() || destination == nullptr || count < 0) {
        m_ucError = 1;
        return -1;
    }
    auto* out = static_cast<std::uint8_t*>(destination);
    int done = 0;
    while (done < count) {
        const int got = ReadChunk(out + done, count - done);
        if (got <= 0)
            return got < 0 && done == 0 ? -1 : done;
        done += got;
        if (out[done - 1] != kMarker)
            continue;
        // The marker just copied is data only when its twin follows; the twin is read into a
        // separate byte so that it doesn't reach the output.
        std::uint8_t next = 0;
        if (ReadChunk(&next, 1) != 1) {
            m_ucError = 1;
            return -1;
        }
        // A single marker means that the caller asked for more bytes than the value has and ran
        // into the next token.
        if (next != kMarker) {
            std::fputs(kUnexpectedToken, stderr);
            m_ucError = 1;
            return -1;
        }
    }
    return done;
}

bool obFile::ReadNumber(std::uint32_t& value)
{
    std::uint8_t bytes[4];
    // On failure value keeps what it had.
    if (ReadData(bytes, 4) != 4)
        return false;
    value = IsLittleEndian() ? LittleEndianWord(bytes) : BigEndianWord(bytes);
    return true;
}

void obFile::ReadString(std::string& out)
{
    out.clear();
    if (!IsOpenForReading()) {
        m_ucError = 1;
        return;
    }
    std::uint32_t length = 0;
    // A length of 0 or with the top bit set counts as an empty string and raises no error here;
    // without the top bit the length also fits the int that ReadData takes.
    if (!ReadNumber(length) || length == 0 || (length & 0x80000000U) != 0)
        return;
    // Checked before the buffer grows, so that a damaged length can't ask for a huge allocation.
    if (length > kMaxStringBytes) {
        m_ucError = 1;
        return;
    }
    std::vector<std::uint8_t>& text = m_pState->text;
    // Rounds up to whole steps with room for the closing zero: length 1023 needs 1024 bytes,
    // length 1024 needs 1025 and gets 2048.
    if (text.size() < static_cast<std::size_t>(length) + 1)
        text.resize((static_cast<std::size_t>(length) + kStringBufferStep) / kStringBufferStep * kStringBufferStep);
    if (ReadData(text.data(), static_cast<int>(length)) != static_cast<int>(length))
        return;
    text[length] = 0;
    // Takes the text up to its first zero byte, so a string with a zero inside comes out shorter
    // than its length.
    out.assign(reinterpret_cast<const char*>(text.data()));
}

// Walks one whole value, made of a token, a raw flag, a length and the data, then reads the token
// after it. With openTarget the data is also written to the descriptor that it returns, which is
// closed here; with null it is only skipped.
int obFile::CopyValue(const std::function<int()>* openTarget)
{
    if (!IsOpenForReading()) {
        m_ucError = 1;
        m_usErrorCode = m_iFile >= 0 ? kErrorNotForReading : kErrorNoFile;
        return -1;
    }
    std::uint8_t raw = 0;
    std::uint32_t length = 0;
    // The order is that of the content, and the first failure stops the reads behind it.
    bool failed = ReadToken() == 0 || ReadData(&raw, 1) != 1 || !ReadNumber(length);

    int target = -1;
    bool targetTried = false;
    int createError = 0;
    bool writeFailed = false;
    std::uint8_t piece[kValuePiece];
    std::uint32_t remaining = failed ? 0 : length;
    while (remaining > 0) {
        const int wanted = static_cast<int>(std::min<std::uint32_t>(remaining, kValuePiece));
        // A raw value's length counts the bytes as they lie in the content, so ReadChunk passes
        // doubled markers through; otherwise the length counts the bytes after ReadData has undone
        // the doubling. ReadChunk may stop early at a marker, so only ReadData has to deliver the
        // full piece.
        const int got = raw != 0 ? ReadChunk(piece, wanted) : ReadData(piece, wanted);
        // A value longer than what remains of the content ends here, never in an endless read.
        if (got <= 0 || (raw == 0 && got != wanted)) {
            failed = true;
            break;
        }
        // The target is opened once, after the first piece has been read, so an empty value or one
        // that can't be read creates no file.
        if (openTarget != nullptr && !targetTried) {
            targetTried = true;
            // Cleared so that an older error isn't taken for the reason of this failure; EIO
            // stands in when the callback leaves none.
            errno = 0;
            target = (*openTarget)();
            if (target < 0)
                createError = errno != 0 ? errno : EIO;
        }
        // After a failed open or write the loop still reads on, so that the reader ends up behind
        // the value and can go on with the next one.
        if (target >= 0 && !writeFailed && !WriteFully(target, piece, static_cast<std::size_t>(got)))
            writeFailed = true;
        remaining -= static_cast<std::uint32_t>(got);
    }
    // Some file systems report a failed write only on closing, so this result counts as well.
    if (target >= 0 && ::close(target) != 0)
        writeFailed = true;
    if (failed) {
        m_ucError = 1;
        m_usErrorCode = kErrorExtract;
        return kErrorExtract;
    }
    ReadToken();
    if (createError != 0 || writeFailed) {
        m_ucError = 1;
        m_usErrorCode = kErrorExtract;
        // The callback's errno tells the caller why the target couldn't be opened; a failed write
        // gives the general code.
        return createError != 0 ? createError : kErrorExtract;
    }
    return 0;
}

int obFile::SkipValue()
{
    // Folds the positive codes of CopyValue into -1; the cause stays in m_usErrorCode.
    return CopyValue(nullptr) == 0 ? 0 : -1;
}

int obFile::ExtractValueToTarget(const std::function<int()>& openTarget)
{
    return CopyValue(&openTarget);
}

int obFile::ExtractValueToFile(const std::wstring& path)
{
    const std::string file = FileSystemPath(path);
    // An existing file is emptied, but only once the first piece has been read. The process's
    // umask narrows the mode 0666. The lambda can hold file by reference because it is called
    // before this method returns.
    return ExtractValueToTarget(
        [&file] { return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666); });
}
