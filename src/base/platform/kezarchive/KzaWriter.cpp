/*
 * Writes an archive as a new file beside the target and puts it in place with a rename, so the
 * target keeps its old content until then. A Begin call leaves the idle state; unit data is then
 * cut into chunks, compressed, encrypted if asked and buffered, and Commit adds the tables and,
 * last, the header. Worker threads may compress chunks, but the calling thread alone writes them,
 * in file order. A change keeps live old chunks at their positions, while a pack copies them anew.
 * Reset ends each write and removes a new file that was not renamed.
 */
#include "base/platform/kezarchive/KzaCodec.h"
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezarchive/KzaFileImpl.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sched.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace kez::kza {

using codec::LoadLittle;
using codec::StoreLittle;
using detail::SegmentHead;
using detail::SystemError;
namespace fmt = format;

namespace {

// The write buffer goes out before a segment would take it past 4194304 bytes. A segment larger
// than that is still held whole, in a buffer emptied first.
constexpr std::size_t kFlushAt = 4 << 20;

// Copies [offset, offset + size) of from into to at the same offset.
bool CopyRange(int from, int to, std::uint64_t offset, std::uint64_t size)
{
    loff_t in = static_cast<loff_t>(offset);
    loff_t out = static_cast<loff_t>(offset);
    while (size > 0) {
        // The kernel moves in and out forward itself. An error or a return of 0 ends this loop,
        // and whatever is left of size goes through the buffer below, from the offsets reached
        // here.
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(size), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            break;
        size -= static_cast<std::uint64_t>(copied);
    }
    std::vector<std::uint8_t> buffer;
    while (size > 0) {
        // At most 1 MiB a round: with 2.5 MiB left the parts are 1, 1 and 0.5 MiB.
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 20));
        buffer.resize(part);
        if (!detail::ReadAt(from, buffer.data(), part, static_cast<std::uint64_t>(in)) ||
            !detail::WriteAt(to, buffer.data(), part, static_cast<std::uint64_t>(out)))
            return false;
        in += static_cast<loff_t>(part);
        out += static_cast<loff_t>(part);
        size -= part;
    }
    return true;
}

// The files the writers of this process are writing now.
struct LiveFiles
{
    std::mutex mutex;
    std::set<std::string> paths;
};

LiveFiles& Live()
{
    // A function-local static is built once, on first use, even when several threads arrive
    // together. The set in it is touched only under its mutex.
    static LiveFiles live;
    return live;
}

bool IsLive(const std::string& path)
{
    std::lock_guard lock(Live().mutex);
    return Live().paths.count(path) != 0;
}

void SetLive(const std::string& path, bool live)
{
    std::lock_guard lock(Live().mutex);
    if (live)
        Live().paths.insert(path);
    else
        Live().paths.erase(path);
}

// The new file of a writer of the archive named base: base, '.', kTempSuffix characters of
// kTempAlphabet.
constexpr std::size_t kTempSuffix = 6;
constexpr std::string_view kTempAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// For the base "a.kza" a name must have 5 + 1 + 6 = 12 characters: "a.kza.Xy12Ab" passes,
// "a.kza.lock" with its 10 does not. As neither the base nor the alphabet holds a slash, a name
// that passes stays inside the archive's folder.
bool IsTempName(std::string_view name, std::string_view base)
{
    if (name.size() != base.size() + 1 + kTempSuffix || name.substr(0, base.size()) != base || name[base.size()] != '.')
        return false;
    return name.substr(base.size() + 1).find_first_not_of(kTempAlphabet) == std::string_view::npos;
}

// The companion file notes the new file of every writer before it is made. A later writer,
// holding the lock, removes the noted files that are still there and that no writer of this
// process is writing: their writers were killed. It answers the names to note again, those
// still in use and those that could not be removed.
std::vector<std::string> RemoveLeftFiles(const KzaLock& lock, const std::filesystem::path& folder,
                                         const std::string& base)
{
    std::vector<std::string> keep;
    const std::string note = lock.ReadNote();
    for (std::size_t start = 0; start < note.size();) {
        // A last line without a newline still counts: find answers npos, and min turns that into
        // the end of the note.
        const std::size_t end = std::min(note.find('\n', start), note.size());
        const std::string name = note.substr(start, end - start);
        start = end + 1;
        // The note can carry the tail of an older, longer one, so lines that do not have the exact
        // form are dropped, and a name listed twice is handled once.
        if (!IsTempName(name, base) || std::find(keep.begin(), keep.end(), name) != keep.end())
            continue;
        const std::string path = (folder / name).string();
        if (IsLive(path)) {
            keep.push_back(name);
            continue;
        }
        struct stat info = {};
        // lstat looks at the name itself, not at what a link points to. A name that is gone needs
        // no further note; one that could not be examined is kept for the next writer.
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT)
                keep.push_back(name);
            continue;
        }
        // Anything but a plain file is not what a writer made: left alone, and no longer noted.
        if (S_ISREG(info.st_mode) && ::unlink(path.c_str()) != 0 && errno != ENOENT)
            keep.push_back(name);
    }
    return keep;
}

// Flushes the folder that holds path, which is what makes a rename in it survive a power loss. A
// path without a folder part means the current directory.
bool SyncFolderOf(const std::string& path)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// One chunk of unit data on its way into the file: the raw bytes and, once compressed, the
// zlib stream when that is smaller.
struct ChunkJob
{
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> packed;
    // The bytes of raw in use. The vector keeps its full size between uses, so raw.size() is the
    // capacity and not the amount of data.
    std::size_t filled = 0;
    uLongf packedSize = 0;
    bool smaller = false;
    bool done = false;
    // The QueuedUnit the chunk belongs to, untyped because that type is declared later, inside the
    // writer. ChunkJob itself does not look at it.
    void* owner = nullptr;

    void Compress() noexcept
    {
        // compress2 takes the room in packed through packedSize and answers the used length there,
        // so it has to be set again for each use of the job.
        packedSize = static_cast<uLongf>(packed.size());
        // The stream must be strictly smaller: 1000 raw bytes that pack to 1000 are stored raw. A
        // zlib error also ends in raw storage, so compression cannot make a write fail.
        smaller =
            ::compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(filled), Z_BEST_SPEED) == Z_OK &&
            packedSize < filled;
    }
};

// The processors this thread may run on.
std::size_t UsableProcessors() noexcept
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can allow fewer processors than the machine has. When it cannot be read,
    // hardware_concurrency stands in, and since that may answer 0, the result is raised to 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// A few threads that compress chunks; they touch nothing but the jobs handed to them, and the
// writer waits for a job before it reads or frees it.
class ChunkCompressor
{
public:
    explicit ChunkCompressor(std::size_t threads)
    {
        try {
            for (std::size_t i = 0; i < threads; ++i)
                m_threads.emplace_back([this] { Run(); });
        } catch (...) {
            // Fewer threads (or none: the writer then compresses itself).
        }
    }
    ChunkCompressor(const ChunkCompressor&) = delete;
    ChunkCompressor& operator=(const ChunkCompressor&) = delete;
    ~ChunkCompressor()
    {
        {
            // The flag is set under the mutex so that a thread which has just tested it and is
            // about to sleep cannot miss the wake-up. Jobs still queued are compressed before the
            // threads end, so their memory must last until the joins return.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    std::size_t Threads() const noexcept { return m_threads.size(); }

    void Submit(ChunkJob& job)
    {
        job.done = false;
        // Without threads the job is done before Submit returns, and a later Wait finds it
        // finished at once. Callers need no separate path for that case.
        if (m_threads.empty()) {
            job.Compress();
            job.done = true;
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(&job);
        }
        m_work.notify_one();
    }

    void Wait(ChunkJob& job)
    {
        // Taking the mutex also makes the results in packed, packedSize and smaller visible to the
        // waiting thread, since Run sets done under the same mutex.
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&job] { return job.done; });
    }

private:
    void Run() noexcept
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // An empty queue here means m_stop is set, because the wait ends only for one of the
            // two reasons.
            if (m_queue.empty())
                return;
            ChunkJob* job = m_queue.front();
            m_queue.pop_front();
            // The compression runs without the mutex; holding it would make the threads take turns
            // and would block Submit.
            lock.unlock();
            job->Compress();
            lock.lock();
            job->done = true;
            // The condition variable is shared by all jobs, so every waiter is woken and tests the
            // flag of its own.
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<ChunkJob*> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace

// The state of one write and the steps behind the public calls. Between writes it is idle and
// holds no descriptor, new file or key; error and errorText outlast that, so a caller can ask for
// them after a failed call.
struct KzaWriter::Impl
{
    // New starts from nothing, Change keeps the old file's live chunks where they are, and Pack
    // copies every listed chunk into a file without gaps. Idle refuses data, passwords and
    // commits.
    enum class Mode
    {
        Idle,
        New,
        Change,
        Pack,
    };

    Mode mode = Mode::Idle;
    std::string target;
    // Not owned; set for a change or a pack. The file must stay open until the commit, which still
    // reads old chunks from it and then hands it the new descriptor.
    KzaFile* source = nullptr;
    // Held only for a new archive. A change or a pack works under the lock its source already has.
    KzaLock ownLock;
    int fd = -1;
    // Empty once the rename is done, which tells Reset that there is no file left to remove.
    std::string tempPath;
    mode_t fileMode = 0600;

    std::vector<std::uint8_t> buffer;
    // The file offset at which buffer[0] will land. Writing starts behind the header's room,
    // because the header is known only at the end.
    std::uint64_t bufferPos = fmt::kHeaderSize;
    std::vector<std::uint8_t> raw;        // one chunk of unit data
    std::vector<std::uint8_t> packed;     // and its compressed form
    std::vector<std::uint64_t> chunkCrcs; // of the chunks this writer appended, in file order
    // Positions of the chunks stored by this write. A change uses them to tell a real new chunk
    // from a stale position in a unit record.
    std::unordered_set<Position> newChunks;
    // Once set, protection can no longer be switched on or off, as the stored chunks have one form
    // only.
    bool dataAdded = false;

    bool encrypted = false;
    // The key that encrypts segments. The password does not encrypt them itself; it only wraps
    // this key, and the wrapped form travels in keys.
    crypto::SecretKey key;
    detail::HeaderCrypto keys;
    std::uint32_t costLogN = fmt::kScryptLogN;

    std::vector<SegmentInfo> oldSegments;
    // Where a change starts writing: the end of the last old unit data segment. Positions below it
    // belong to the old file, those from it on to this write.
    Position cut = fmt::kHeaderSize;

    // Called between the flush of the finished file and its rename. Reset leaves it set, so it
    // also applies to later commits of this writer.
    std::function<void()> beforeRename;

    // Units of QueueUnitData, oldest first, and their chunks on the way, in file order.
    struct QueuedUnit
    {
        // The caller's record, filled only when the unit completes. It must stay at this address
        // until then, so a vector holding it must not reallocate while it is queued.
        UnitRecord* unit = nullptr;
        std::vector<ChunkRecord> chunks;
        CCRC64 checksum;
        std::uint64_t total = 0;
        std::size_t pending = 0; // chunks not written yet
        bool read = false;       // every chunk is on the way
        bool started = false;    // its first chunk is written at start
        // The file end and the number of CRCs before the unit's first chunk, the point to go back
        // to if the unit is given up.
        Position start = 0;
        std::size_t crcsBefore = 0;
    };
    std::deque<QueuedUnit> queuedUnits;
    std::deque<std::unique_ptr<ChunkJob>> inFlight;
    std::vector<std::unique_ptr<ChunkJob>> spareJobs;
    bool broken = false; // a queued chunk could not be written; the writer only aborts now
    // The failure that broke the writer, kept apart from error because that one is overwritten by
    // each later call.
    int brokenCode = kOk;
    std::string brokenText;
    // Declared last, so that its threads end before the jobs go.
    std::unique_ptr<ChunkCompressor> compressor;

    int error = kOk;
    std::string errorText;

    bool Fail(int code, std::string text)
    {
        error = code;
        errorText = std::move(text);
        return false;
    }
    void Succeed()
    {
        error = kOk;
        errorText.clear();
    }
    // A step can fail without setting errno, and then EIO is reported instead of a text for error
    // 0.
    bool IoFailed(const std::string& what) { return Fail(kIoError, SystemError(what, errno ? errno : EIO)); }

    // The logical end of the file, counting what is still buffered. A flush moves bytes from one
    // term to the other and leaves the sum as it was.
    std::uint64_t End() const noexcept { return bufferPos + buffer.size(); }

    bool Flush()
    {
        if (buffer.empty())
            return true;
        if (!detail::WriteAt(fd, buffer.data(), buffer.size(), bufferPos))
            return IoFailed("writing the archive failed");
        // The position moves and the buffer empties only after the write succeeded, so a failed
        // flush leaves End() unchanged.
        bufferPos += buffer.size();
        buffer.clear();
        return true;
    }

    // Moves the write position back to position (dropping what was written after it).
    void Rewind(std::uint64_t position)
    {
        // With bufferPos 1000 and 500 bytes buffered, going back to 1200 keeps 200 of them. Going
        // back to 800 empties the buffer and lets later writes cover the flushed bytes; what they
        // do not cover is cut off by the ftruncate in Commit.
        if (position >= bufferPos) {
            buffer.resize(static_cast<std::size_t>(position - bufferPos));
        } else {
            buffer.clear();
            bufferPos = position;
        }
    }

    // Appends one segment; answers its position and the CRC-64 it carries.
    bool WriteSegment(SegmentKind kind, std::uint16_t flags, Position prev, Position next, const std::uint8_t* plain,
                      std::size_t size, Position& position, std::uint64_t& crc)
    {
        if (encrypted)
            flags |= fmt::kSegmentEncrypted;
        // A segment is its head, the stored payload and an 8-byte CRC. Sealing makes the payload
        // longer by kSealOverhead, and the planned table positions depend on this same sum.
        const std::size_t stored = size + (encrypted ? crypto::kSealOverhead : 0);
        const std::size_t total = stored + fmt::kSegmentOverhead;
        if (!buffer.empty() && buffer.size() + total > kFlushAt && !Flush())
            return false;
        position = End();
        const std::size_t at = buffer.size();
        buffer.resize(at + total);
        std::uint8_t* out = buffer.data() + at;
        SegmentHead head;
        head.kind = static_cast<std::uint16_t>(kind);
        head.flags = flags;
        head.length = stored;
        head.prev = prev;
        head.next = next;
        detail::StoreSegmentHead(out, head);
        if (encrypted) {
            std::uint8_t aad[detail::kAadSize];
            // The position is part of the authenticated data, so a sealed segment opens only where
            // it was written. That is why a pack has to seal its chunks again, while a change can
            // copy them byte for byte to the same offset.
            detail::StoreAad(aad, head.kind, flags, position);
            if (!crypto::Seal(key, aad, sizeof aad, plain, size, out + fmt::kSegmentHead)) {
                buffer.resize(at);
                return Fail(kIoError, "encrypting the archive failed");
            }
        } else if (size > 0) {
            std::memcpy(out + fmt::kSegmentHead, plain, size);
        }
        // The CRC covers the head and the payload as stored, so with encryption it can be checked
        // without the key. It is returned as well, because the archive's checksum is built from
        // these values.
        crc = codec::Crc64(0, out, fmt::kSegmentHead + stored);
        StoreLittle(out + fmt::kSegmentHead + stored, crc, 8);
        return true;
    }

    std::unique_ptr<ChunkJob> TakeJob()
    {
        // Buffers are used again and keep their full size. compressBound gives packed room for the
        // worst case, so incompressible data does not fail for lack of space.
        if (!spareJobs.empty()) {
            std::unique_ptr<ChunkJob> job = std::move(spareJobs.back());
            spareJobs.pop_back();
            return job;
        }
        auto job = std::make_unique<ChunkJob>();
        job->raw.resize(fmt::kMaxChunkRaw);
        job->packed.resize(compressBound(fmt::kMaxChunkRaw));
        return job;
    }

    void ReturnJob(std::unique_ptr<ChunkJob> job)
    {
        job->owner = nullptr;
        spareJobs.push_back(std::move(job));
    }

    // Hands the filled units, oldest first, their chunks, size and checksum.
    void CompleteUnits()
    {
        // A unit that is ready still waits for those queued before it, so records are filled in
        // queue order. A unit without data completes with size 0 and no chunks.
        while (!queuedUnits.empty() && queuedUnits.front().read && queuedUnits.front().pending == 0) {
            QueuedUnit& done = queuedUnits.front();
            done.unit->chunks = std::move(done.chunks);
            done.unit->size = done.total;
            done.unit->checksum = done.checksum;
            queuedUnits.pop_front();
        }
    }

    // Writes the oldest chunk on the way, once it is compressed.
    bool WriteOldest()
    {
        std::unique_ptr<ChunkJob> job = std::move(inFlight.front());
        inFlight.pop_front();
        // Waiting for the oldest job, even if a newer one is finished, keeps the chunks of the
        // file in the order in which they were read.
        compressor->Wait(*job);
        QueuedUnit& owner = *static_cast<QueuedUnit*>(job->owner);
        // Noted here and not when the unit was queued: chunks of earlier units may have been
        // written in between, and a rollback must not reach into them.
        if (!owner.started) {
            owner.started = true;
            owner.start = End();
            owner.crcsBefore = chunkCrcs.size();
        }
        ChunkRecord& chunk = owner.chunks.emplace_back();
        const auto rawSize = static_cast<std::uint32_t>(job->filled);
        const bool written =
            job->smaller ? WriteChunk(fmt::kSegmentCompressed, job->packed.data(), job->packedSize, rawSize, chunk)
                         : WriteChunk(0, job->raw.data(), job->filled, rawSize, chunk);
        --owner.pending;
        // The job can be used again at once, as WriteSegment has copied or sealed its bytes into
        // the write buffer.
        ReturnJob(std::move(job));
        if (!written) {
            owner.chunks.pop_back();
            return false;
        }
        CompleteUnits();
        return true;
    }

    // A queued chunk could not be written: what is queued goes, and the writer refuses more.
    bool Break()
    {
        // The cause is saved first, so that every later queue or drain call can report it again.
        // Units still queued never get their records filled.
        brokenCode = error;
        brokenText = errorText;
        broken = true;
        // The threads must end before the jobs are freed, since one of them may be working on a
        // job right now.
        compressor.reset();
        inFlight.clear();
        queuedUnits.clear();
        return false;
    }

    bool FailBroken() { return Fail(brokenCode, brokenText); }

    // Gives up the unit queued last: what came before it is written, its own chunks go.
    bool DropNewest(int code, std::string text)
    {
        QueuedUnit& queued = queuedUnits.back();
        // Chunks stand in queue order, so the jobs of older units come first and the loop stops at
        // the first one of the unit given up. Those older units stay valid and are stored.
        while (!inFlight.empty() && inFlight.front()->owner != &queued)
            if (!WriteOldest())
                return Break();
        // A thread may still be compressing one of these; handing the job back earlier would let
        // its buffers be refilled during that.
        for (const auto& job : inFlight)
            compressor->Wait(*job);
        while (!inFlight.empty()) {
            ReturnJob(std::move(inFlight.front()));
            inFlight.pop_front();
        }
        // Chunks of the unit that were already written are the last in the file, so cutting back
        // to its start removes them and nothing else. Their CRCs and positions must go too, or the
        // checksum would count data that is not there.
        if (queued.started) {
            const Position start = queued.start;
            std::erase_if(newChunks, [start](Position position) { return position >= start; });
            chunkCrcs.resize(queued.crcsBefore);
            Rewind(start);
        }
        queuedUnits.pop_back();
        CompleteUnits();
        return Fail(code, std::move(text));
    }

    // Reads one unit's data now and queues its chunks for compression; they are written in
    // order by the calls that follow.
    bool Queue(UnitRecord& unit, const UnitReader& reader)
    {
        if (broken)
            return FailBroken();
        // One processor is left to the calling thread, and more than three helpers are not
        // started: 8 usable processors give 3 threads, 2 give 1, and 1 gives none.
        if (!compressor)
            compressor = std::make_unique<ChunkCompressor>(std::min<std::size_t>(3, UsableProcessors() - 1));
        // Jobs point to this entry. Adding at the back and removing at the front of a deque do not
        // move the others, so the pointer stays good.
        QueuedUnit& queued = queuedUnits.emplace_back();
        queued.unit = &unit;
        // Enough chunks on the way to keep every thread busy, few enough to bound the memory.
        const std::size_t ahead = 2 * compressor->Threads() + 2;
        try {
            for (bool end = false; !end;) {
                std::unique_ptr<ChunkJob> job = TakeJob();
                std::size_t filled = 0;
                while (filled < job->raw.size()) {
                    const long got = reader(job->raw.data() + filled, job->raw.size() - filled);
                    // The reader answers the bytes it gave, 0 at the end and a negative value on
                    // failure. An answer above the room offered is treated as a failure too.
                    if (got < 0 || static_cast<std::size_t>(got) > job->raw.size() - filled) {
                        ReturnJob(std::move(job));
                        return DropNewest(kIoError, "reading the unit's data failed");
                    }
                    if (got == 0) {
                        end = true;
                        break;
                    }
                    filled += static_cast<std::size_t>(got);
                }
                // Nothing read means that the data ended on a chunk boundary, or that there was
                // none, and no empty chunk is stored. With 64 KiB chunks, 150000 bytes become
                // 65536, 65536 and 18928.
                if (filled == 0) {
                    ReturnJob(std::move(job));
                    break;
                }
                // The checksum runs on over the raw bytes from chunk to chunk, so it does not
                // depend on compression, encryption or where the chunks are cut.
                queued.checksum = CCRC64(codec::Crc64(queued.checksum.ToUInt64(), job->raw.data(), filled));
                queued.total += filled;
                job->filled = filled;
                job->owner = &queued;
                ChunkJob& submitted = *job;
                inFlight.push_back(std::move(job));
                ++queued.pending;
                compressor->Submit(submitted);
                // Writing happens here, in the middle of reading, once more than ahead chunks
                // wait. A write error breaks the whole writer, whereas a read error costs only the
                // unit being read.
                while (inFlight.size() > ahead)
                    if (!WriteOldest())
                        return Break();
            }
        } catch (...) {
            // An exception, such as one thrown by the reader, undoes the unit like a failed read
            // and then goes on to the caller.
            DropNewest(kIoError, "reading the unit's data failed");
            throw;
        }
        // Until this is set the unit cannot complete, even if every chunk queued so far has been
        // written.
        queued.read = true;
        CompleteUnits();
        dataAdded = true;
        Succeed();
        return true;
    }

    // Writes every queued chunk.
    bool Drain()
    {
        if (broken)
            return FailBroken();
        while (!inFlight.empty())
            if (!WriteOldest())
                return Break();
        CompleteUnits();
        return true;
    }

    bool WriteChunk(std::uint16_t flags, const std::uint8_t* data, std::size_t size, std::uint32_t rawSize,
                    ChunkRecord& chunk)
    {
        Position position = 0;
        std::uint64_t crc = 0;
        if (!WriteSegment(SegmentKind::UnitData, flags, 0, 0, data, size, position, crc))
            return false;
        chunk.position = position;
        // The record counts the sealed length, as CarryOldRegion compares it with the segment's
        // size on disk when a later change keeps the chunk.
        chunk.storedSize = static_cast<std::uint32_t>(size + (encrypted ? crypto::kSealOverhead : 0));
        chunk.rawSize = rawSize;
        chunkCrcs.push_back(crc);
        newChunks.insert(position);
        return true;
    }

    // Makes the new file beside the target, first removing what killed writers left (the
    // archive's exclusive lock is held).
    bool StartTemp(KzaLock& lock)
    {
        const std::filesystem::path where(target);
        const std::filesystem::path folder = where.parent_path().empty() ? "." : where.parent_path();
        const std::string base = where.filename().string();
        const std::vector<std::string> keep = RemoveLeftFiles(lock, folder, base);
        std::string note;
        for (const std::string& name : keep)
            note += name + '\n';
        // Each attempt writes the kept names plus one new name, so a name that turned out to be
        // taken is replaced in the note instead of piling up.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::uint8_t random[kTempSuffix];
            if (!crypto::RandomBytes(random, sizeof random))
                return Fail(kIoError, "no random numbers for a file beside \"" + target + "\"");
            std::string name = base + '.';
            for (const std::uint8_t byte : random)
                name += kTempAlphabet[byte % kTempAlphabet.size()];
            const std::string path = (folder / name).string();
            // Marked before the name is noted, so that a writer in this process that reads the
            // note finds the file in use and does not remove it.
            SetLive(path, true);
            // The note comes before the file. In the other order, a writer killed between the two
            // would leave a file that no later writer knows of.
            if (!lock.WriteNote(note + name + '\n')) {
                SetLive(path, false);
                return IoFailed("cannot write the lock file of \"" + target + "\"");
            }
            // O_EXCL makes the open fail on any existing name, so a file of someone else is never
            // taken over. Only that case leads to another attempt.
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                const int reason = errno;
                SetLive(path, false);
                if (reason == EEXIST)
                    continue;
                return Fail(kIoError, SystemError("cannot create a file beside \"" + target + "\"", reason));
            }
            // Set before the mode is changed, so that Reset removes the file if that step fails.
            tempPath = path;
            // The file starts with access for its owner only, and fchmod sets the wanted mode
            // exactly, without the umask taking bits away.
            if (::fchmod(fd, fileMode) != 0)
                return IoFailed("cannot set the mode of \"" + tempPath + "\"");
            return true;
        }
        return Fail(kIoError, "cannot create a file beside \"" + target + "\": every name tried is taken");
    }

    // Protects the content key with the password: scrypt turns the password and a fresh salt into
    // a wrapping key, which seals the content key into the header data. The content key itself
    // does not change, so data already stored stays readable after a new password.
    bool Wrap(std::string_view password)
    {
        keys = detail::HeaderCrypto();
        keys.kdf = fmt::kKdfScrypt;
        keys.params = {costLogN, fmt::kScryptR, fmt::kScryptP};
        if (!crypto::RandomBytes(keys.salt.data(), keys.salt.size()))
            return Fail(kIoError, "no random numbers for the archive's key");
        crypto::SecretKey wrapKey;
        if (!crypto::DeriveKey(password, keys.salt.data(), keys.salt.size(), keys.params, wrapKey))
            return Fail(kIoError, "the key of the archive could not be derived");
        std::uint8_t aad[detail::kWrapAadSize];
        // Salt and cost values must be filled in before this, because the additional data for the
        // seal is built from them.
        detail::StoreWrapAad(keys, aad);
        if (!crypto::Seal(wrapKey, aad, sizeof aad, key.Data(), crypto::kKeySize, keys.wrapped.data()))
            return Fail(kIoError, "encrypting the archive's key failed");
        return true;
    }

    // Copies the stored form of the unit's chunks, without unpacking and compressing again, and
    // encrypts according to this writer's own setting. The new records are collected aside, so the
    // unit keeps its old chunk list when a copy fails.
    bool CopyChunks(UnitRecord& unit, const KzaFile::Impl& from)
    {
        std::vector<ChunkRecord> copied;
        copied.reserve(unit.chunks.size());
        std::vector<std::uint8_t> stored;
        for (const ChunkRecord& chunk : unit.chunks) {
            std::uint16_t flags = 0;
            std::uint64_t crc = 0;
            if (!from.ReadStoredChunk(chunk, stored, flags, crc))
                return Fail(from.error, from.errorText);
            ChunkRecord& out = copied.emplace_back();
            // Only the compression flag is carried over; WriteSegment adds the encryption flag
            // itself when this write is protected.
            if (!WriteChunk(flags & fmt::kSegmentCompressed, stored.data(), stored.size(), chunk.rawSize, out))
                return false;
        }
        unit.chunks = std::move(copied);
        dataAdded = true;
        return true;
    }

    // Clears what an earlier write left and makes the new file. Writing starts right behind the
    // header; BeginChange moves that position afterwards.
    bool Begin(const std::string& path, KzaLock& lock)
    {
        target = path;
        buffer.clear();
        chunkCrcs.clear();
        newChunks.clear();
        dataAdded = false;
        oldSegments.clear();
        cut = fmt::kHeaderSize;
        bufferPos = fmt::kHeaderSize;
        return StartTemp(lock);
    }

    bool BeginFrom(KzaFile& from)
    {
        KzaFile::Impl& file = *from.m_impl;
        if (file.fd < 0)
            return Fail(kNotOpen, "the archive is not open");
        if (file.access != KzaFile::Access::Write)
            return Fail(kReadOnly, "the archive is open for reading only");
        if (file.Locked())
            return Fail(kNeedPassword, "the archive is protected by a password");
        source = &from;
        fileMode = file.fileMode;
        encrypted = file.summary.encrypted;
        // Key and wrapping are taken over as they are, so a protected archive stays protected
        // under the same password unless SetPassword is called.
        key = file.contentKey;
        keys = file.crypto;
        return Begin(file.path, file.lock);
    }

    void Reset() noexcept
    {
        // The threads go first, as they may still be using the jobs wiped and freed below.
        compressor.reset();
        // The raw buffers hold unit data in plain form and are overwritten before their memory is
        // given back.
        for (auto& job : inFlight)
            crypto::Wipe(job->raw.data(), job->raw.size());
        for (auto& job : spareJobs)
            crypto::Wipe(job->raw.data(), job->raw.size());
        inFlight.clear();
        spareJobs.clear();
        queuedUnits.clear();
        broken = false;
        brokenCode = kOk;
        brokenText.clear();
        // Does not touch a committed change: there the descriptor has passed to the source and fd
        // is -1.
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        // Only a file that was not renamed still has its name here. The own lock is released after
        // the removal, so no other writer gets in before the file is gone.
        if (!tempPath.empty()) {
            ::unlink(tempPath.c_str());
            SetLive(tempPath, false);
        }
        tempPath.clear();
        ownLock.Release();
        key.Clear();
        keys = detail::HeaderCrypto();
        encrypted = false;
        source = nullptr;
        mode = Mode::Idle;
        for (std::vector<std::uint8_t>* data : {&buffer, &raw, &packed}) {
            crypto::Wipe(data->data(), data->size());
            data->clear();
            data->shrink_to_fit();
        }
        chunkCrcs.clear();
        newChunks.clear();
        oldSegments.clear();
    }

    bool CarryOldRegion(ArchiveModel& model, CCRC64& checksum);
    bool WriteTables(ArchiveModel& model, bool writeQuickInfo, CCRC64& checksum, FileSummary& summary);
    bool Commit(ArchiveModel& model, bool writeQuickInfo);
};

// Keeps the live chunks of the old file where they are and turns every other old segment into
// free blocks.
bool KzaWriter::Impl::CarryOldRegion(ArchiveModel& model, CCRC64& checksum)
{
    const KzaFile::Impl& old = *source->m_impl;
    std::unordered_set<Position> live;
    for (const FileHeaderRecord& file : model.files)
        for (const UnitRecord& unit : file.units)
            for (const ChunkRecord& chunk : unit.chunks) {
                // A position from cut on must be one this write stored. A record left from a unit
                // that was rolled back or from another file fails here instead of being committed.
                if (chunk.position >= cut) {
                    if (newChunks.count(chunk.position) == 0)
                        return Fail(kDamaged, "a unit lists data that this change did not store");
                    continue;
                }
                // The binary search relies on the segments being in ascending order of position.
                // Kind and size must match as well, so a chunk cannot name part of a segment or a
                // table.
                const auto at = std::lower_bound(
                    oldSegments.begin(), oldSegments.end(), chunk.position,
                    [](const SegmentInfo& segment, Position position) { return segment.position < position; });
                if (at == oldSegments.end() || at->position != chunk.position || at->kind != SegmentKind::UnitData ||
                    at->sizeOnDisk != std::uint64_t(chunk.storedSize) + fmt::kSegmentOverhead)
                    return Fail(kDamaged, "a unit lists data that is not in the archive");
                live.insert(chunk.position);
            }

    std::vector<FreeBlock> runs;
    for (const SegmentInfo& segment : oldSegments) {
        if (segment.position >= cut)
            break;
        if (live.count(segment.position) == 0) {
            // Neighbours merge: dead segments at 1000 with 50 bytes and at 1050 with 30 become one
            // block at 1000 with 80. Old free blocks join in the same way, so repeated changes do
            // not split the space further.
            if (!runs.empty() && runs.back().position + runs.back().size == segment.position)
                runs.back().size += segment.sizeOnDisk;
            else
                runs.push_back({segment.position, segment.sizeOnDisk});
        }
    }
    std::size_t run = 0;
    // Runs and segments are both in ascending order, so one index is enough to find the segment at
    // which the next run begins.
    for (const SegmentInfo& segment : oldSegments) {
        if (segment.position >= cut)
            break;
        if (run < runs.size() && runs[run].position == segment.position) {
            const FreeBlock& block = runs[run];
            SegmentHead head;
            head.kind = static_cast<std::uint16_t>(SegmentKind::Free);
            // The block's overhead is counted once for the whole run, so the heads and CRCs of the
            // merged segments become part of its payload.
            head.length = block.size - fmt::kSegmentOverhead;
            head.prev = run > 0 ? runs[run - 1].position : 0;
            head.next = run + 1 < runs.size() ? runs[run + 1].position : 0;
            std::uint8_t bytes[fmt::kSegmentHead + 8];
            detail::StoreSegmentHead(bytes, head);
            CCRC64 crc;
            // The CRC of a free block covers its head only, so the payload need not be written. In
            // the new file that range is a gap, which reads as zeros and drops the old content.
            crc.calc(bytes, fmt::kSegmentHead);
            StoreLittle(bytes + fmt::kSegmentHead, crc.ToUInt64(), 8);
            if (!detail::WriteAt(fd, bytes, fmt::kSegmentHead, block.position) ||
                !detail::WriteAt(fd, bytes + fmt::kSegmentHead, 8, block.position + block.size - 8))
                return IoFailed("writing the archive failed");
            checksum.calc(bytes + fmt::kSegmentHead, 8);
            ++run;
            continue;
        }
        if (live.count(segment.position) == 0)
            continue; // inside a free run
        std::uint8_t crc[8];
        // The CRC that ends the segment is taken over from the old file, not calculated again, as
        // the bytes are copied unchanged.
        if (!detail::ReadAt(old.fd, crc, 8, segment.position + segment.sizeOnDisk - 8))
            return IoFailed("reading the archive failed");
        if (!CopyRange(old.fd, fd, segment.position, segment.sizeOnDisk))
            return IoFailed("copying the archive's data failed");
        checksum.calc(crc, 8);
    }
    // A change does not fill these blocks, since new data goes behind cut; they last until a pack
    // leaves them out.
    model.freeBlocks = std::move(runs);
    return true;
}

namespace {

// The table segments of a commit, encoded into one buffer and placed before they are written.
class TableLayout
{
public:
    struct Entry
    {
        SegmentKind kind;
        // An offset and not a pointer, because the arena can move while further entries are added.
        std::size_t offset;
        std::size_t size;
        Position position;
        Position prev = 0;
        Position next = 0;
    };

    TableLayout(Position start, bool encrypted) : m_cursor(start), m_overhead(encrypted ? crypto::kSealOverhead : 0) {}

    // Encodes one payload and fixes its place at once, before anything is written. The index it
    // answers stays valid, and the position can already be used in later entries.
    template <class Encode> std::size_t Add(SegmentKind kind, Encode&& encode)
    {
        const std::size_t offset = m_arena.size();
        codec::ByteWriter writer(m_arena);
        encode(writer);
        const std::size_t size = m_arena.size() - offset;
        m_entries.push_back({kind, offset, size, m_cursor});
        // Must grow by exactly what WriteSegment will use. A payload of 100 bytes in an archive
        // without encryption takes 100 + kSegmentOverhead.
        m_cursor += size + m_overhead + fmt::kSegmentOverhead;
        return m_entries.size() - 1;
    }

    // Links the entries into a chain; answers its first position (0 when empty).
    Position Link(const std::vector<std::size_t>& chain)
    {
        // For the chain 2, 5, 7, entry 5 gets the position of 2 as prev and that of 7 as next; the
        // two ends get 0 on their outer side.
        for (std::size_t i = 0; i < chain.size(); ++i) {
            Entry& entry = m_entries[chain[i]];
            entry.prev = i > 0 ? m_entries[chain[i - 1]].position : 0;
            entry.next = i + 1 < chain.size() ? m_entries[chain[i + 1]].position : 0;
        }
        return chain.empty() ? 0 : m_entries[chain.front()].position;
    }

    // Rewrites the file links at the end of a file header's payload.
    void PatchTail(std::size_t index, const codec::FileLinks& links)
    {
        // The four values fill 24 bytes in place. The payload keeps its length, so no position
        // planned after it shifts.
        const Entry& entry = m_entries[index];
        std::uint8_t* tail = m_arena.data() + entry.offset + entry.size - codec::kFileLinksSize;
        StoreLittle(tail, links.nameCount, 4);
        StoreLittle(tail + 4, links.firstName, 8);
        StoreLittle(tail + 12, links.unitCount, 4);
        StoreLittle(tail + 16, links.firstUnit, 8);
    }

    Position PositionOf(std::size_t index) const { return m_entries[index].position; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    const std::uint8_t* Data(const Entry& entry) const { return m_arena.data() + entry.offset; }

private:
    Position m_cursor;
    std::size_t m_overhead;
    std::vector<std::uint8_t> m_arena;
    std::vector<Entry> m_entries;
};

} // namespace

// Plans all tables first and writes them in a second pass, because a segment's head names the next
// segment, whose position depends on the sizes before it. Unit data must be complete by now: the
// plan starts at End(), and the unit headers carry the chunk positions.
bool KzaWriter::Impl::WriteTables(ArchiveModel& model, bool writeQuickInfo, CCRC64& checksum, FileSummary& summary)
{
    TableLayout layout(End(), encrypted);
    const std::size_t info = layout.Add(SegmentKind::ArchiveInfo, [&](auto& w) { codec::EncodeInfo(w, model.info); });
    summary.archiveInfoPos = layout.PositionOf(info);
    if (model.info.hasComment) {
        const std::size_t comment = layout.Add(SegmentKind::Comment, [&](auto& w) { w.Text(model.info.comment); });
        summary.commentPos = layout.PositionOf(comment);
    }
    std::vector<std::size_t> chain;
    // One linked segment a record, each record keeping its position; the first position.
    auto placeChain = [&](SegmentKind kind, auto& list, auto encode) {
        // One vector serves all lists in turn, so it holds only the chain being placed.
        chain.clear();
        for (auto& record : list) {
            chain.push_back(layout.Add(kind, [&](auto& w) { encode(w, record); }));
            record.position = layout.PositionOf(chain.back());
        }
        return layout.Link(chain);
    };
    auto idName = [](auto& w, auto& record) { codec::EncodeIdName(w, record.id, record.name); };
    summary.firstUserPos = placeChain(SegmentKind::User, model.users, idName);
    summary.firstKeywordPos = placeChain(SegmentKind::Keyword, model.keywords, idName);
    if (!model.fileTypes.empty()) {
        const std::size_t types =
            layout.Add(SegmentKind::FileTypes, [&](auto& w) { codec::EncodeFileTypes(w, model.fileTypes); });
        summary.fileTypesPos = layout.PositionOf(types);
    }
    summary.firstPathPos = placeChain(SegmentKind::PathName, model.paths,
                                      [](auto& w, PathNameRecord& path) { codec::EncodePath(w, path); });

    // The files need a vector of their own, as placing the names and units of each file empties
    // the shared one.
    std::vector<std::size_t> files;
    files.reserve(model.files.size());
    for (FileHeaderRecord& file : model.files) {
        // The header comes first, so that a reader goes forward only; its links end its payload
        // and are filled in once the names and units are placed.
        codec::FileLinks links;
        files.push_back(layout.Add(SegmentKind::FileHeader, [&](auto& w) { codec::EncodeFileHeader(w, file, links); }));
        file.position = layout.PositionOf(files.back());
        links.nameCount = static_cast<std::uint32_t>(file.names.size());
        links.firstName = placeChain(SegmentKind::FileName, file.names,
                                     [](auto& w, FileNameRecord& name) { codec::EncodeFileName(w, name); });
        links.unitCount = static_cast<std::uint32_t>(file.units.size());
        links.firstUnit = placeChain(SegmentKind::UnitHeader, file.units,
                                     [](auto& w, UnitRecord& unit) { codec::EncodeUnit(w, unit); });
        layout.PatchTail(files.back(), links);
    }
    summary.firstFilePos = layout.Link(files);
    if (!model.entryPoints.empty()) {
        const std::size_t entries =
            layout.Add(SegmentKind::EntryPoints, [&](auto& w) { codec::EncodeUuids(w, model.entryPoints); });
        summary.entryPointsPos = layout.PositionOf(entries);
    }
    summary.firstAddonPos = placeChain(SegmentKind::AddonTemplate, model.addonTemplates,
                                       [](auto& w, AddonTemplateRecord& addon) { codec::EncodeAddon(w, addon); });
    summary.extHeaderPos = placeChain(SegmentKind::ExtHeaderItem, model.extHeader,
                                      [](auto& w, ExtHeaderItemRecord& item) { codec::EncodeExtItem(w, item); });
    if (writeQuickInfo) {
        // Comes after the files, since it pairs each file's UUID with the position its header was
        // given above.
        std::vector<codec::QuickEntry> entries;
        entries.reserve(model.files.size());
        for (const FileHeaderRecord& file : model.files)
            entries.push_back({file.uuid, file.position});
        const std::size_t quick =
            layout.Add(SegmentKind::QuickInfo, [&](auto& w) { codec::EncodeQuickInfo(w, entries); });
        summary.quickInfoPos = layout.PositionOf(quick);
        summary.quickInfo = true;
    }

    for (const TableLayout::Entry& entry : layout.Entries()) {
        Position position = 0;
        std::uint64_t crc = 0;
        if (!WriteSegment(entry.kind, 0, entry.prev, entry.next, layout.Data(entry), entry.size, position, crc))
            return false;
        // Every link between the tables was calculated from the plan, so a single segment
        // elsewhere would make them point to the wrong place. The commit fails before the rename
        // in that case.
        if (position != entry.position)
            return Fail(kIoError, "the archive's tables were not placed as planned");
        std::uint8_t bytes[8];
        StoreLittle(bytes, crc, 8);
        checksum.calc(bytes, 8);
    }
    return true;
}

bool KzaWriter::Impl::Commit(ArchiveModel& model, bool writeQuickInfo)
{
    // Checked before any copying, so a change that is too large costs nothing and leaves the model
    // as it is.
    if (std::string what; !codec::WithinCaps(model, what))
        return Fail(kTooLarge, "the archive cannot hold the change: " + what);
    // Positions, chunk lists and free blocks are set in this copy. The caller's model takes them
    // over only after the new file is in place and, for a change or pack, the source has reloaded
    // its header.
    ArchiveModel out = model;
    CCRC64 checksum;
    out.freeBlocks.clear();
    if (mode == Mode::Pack) {
        // The chunks are copied only now, so files the caller took out of the model are left
        // behind along with the free space.
        for (FileHeaderRecord& file : out.files)
            for (UnitRecord& unit : file.units)
                if (!CopyChunks(unit, *source->m_impl))
                    return false;
    } else if (mode == Mode::Change) {
        if (!CarryOldRegion(out, checksum))
            return false;
    }
    // The checksum follows the file: first the carried region of a change, then the chunks this
    // write added, then the tables.
    for (const std::uint64_t crc : chunkCrcs) {
        std::uint8_t bytes[8];
        StoreLittle(bytes, crc, 8);
        checksum.calc(bytes, 8);
    }
    FileSummary summary;
    summary.formatVersion = fmt::kFormatVersion;
    summary.headerSize = fmt::kHeaderSize;
    summary.encrypted = encrypted;
    summary.freeSpace = !out.freeBlocks.empty();
    summary.firstFreePos = out.freeBlocks.empty() ? 0 : out.freeBlocks.front().position;
    summary.entryCount = static_cast<std::uint32_t>(out.files.size());
    if (!WriteTables(out, writeQuickInfo, checksum, summary) || !Flush())
        return false;
    summary.fileSize = End();
    summary.checksum = checksum;
    // Cuts off what a rollback left behind the end after it had already been flushed.
    if (::ftruncate(fd, static_cast<off_t>(summary.fileSize)) != 0)
        return IoFailed("writing the archive failed");
    std::uint8_t header[fmt::kHeaderSize];
    // The header holds the file's size, its checksum and the first position of each table, none of
    // which was known earlier.
    detail::BuildHeader(summary, keys, header);
    if (!detail::WriteAt(fd, header, sizeof header, 0))
        return IoFailed("writing the archive failed");
    // The content has to be on disk before the rename. Otherwise a power loss could leave the
    // archive's name on an incomplete file.
    if (::fsync(fd) != 0)
        return IoFailed("flushing the archive failed");
    if (beforeRename)
        beforeRename();
    // Replaces the target in one step. Programs that have the old file open go on reading it.
    if (::rename(tempPath.c_str(), target.c_str()) != 0)
        return IoFailed("cannot put the new archive in place of \"" + target + "\"");
    SetLive(tempPath, false);
    // From here on a failure must not delete the file, as it is the archive now.
    tempPath.clear();
    const bool folderSynced = SyncFolderOf(target);
    // Saved at once, because closing the old file and reading the header can change errno.
    const int syncError = errno;

    if (source != nullptr) {
        // The source goes on with the new file: it takes over the descriptor, reads the header
        // again and gets the key this write used. Setting fd to -1 keeps Reset from closing the
        // descriptor it now owns.
        KzaFile::Impl& file = *source->m_impl;
        ::close(file.fd);
        file.fd = fd;
        fd = -1;
        if (!file.LoadHeader())
            return Fail(file.error, file.errorText);
        file.contentKey = key;
        if (!encrypted)
            file.contentKey.Clear();
    }
    model = std::move(out);
    Reset();
    // This failure differs from the others: the new archive is in place and the model is updated,
    // but the rename may not survive a power loss.
    if (!folderSynced)
        return Fail(kIoError, SystemError("the archive is in place, but flushing its folder failed", syncError));
    Succeed();
    return true;
}

KzaWriter::KzaWriter() : m_impl(std::make_unique<Impl>()) {}

KzaWriter::~KzaWriter()
{
    // A write that was not committed is dropped here and its new file removed.
    Abort();
}

bool KzaWriter::BeginNew(const std::string& path, std::string_view password)
{
    Impl& impl = *m_impl;
    impl.Reset();
    struct stat info = {};
    impl.fileMode = 0600;
    // An existing file is only looked at; its content stays until the commit. A symbolic link is
    // refused, as lstat reports the link and not its target.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return impl.Fail(kNotArchive, "\"" + path + "\" is not a regular file");
        // The archive keeps the permissions of the file it replaces. The lock file gets them
        // without the execute bits: 0755 for the archive means 0644 for a lock file made now, less
        // what the umask removes.
        impl.fileMode = info.st_mode & 0777;
    } else if (errno != ENOENT) {
        return impl.IoFailed("cannot write \"" + path + "\"");
    }
    std::string text;
    switch (impl.ownLock.Acquire(path, true, impl.fileMode & 0666, text)) {
    case KzaLock::Result::Locked:
        break;
    case KzaLock::Result::InUse:
        return impl.Fail(kInUse, "the archive \"" + path + "\" is in use by another program");
    case KzaLock::Result::Failed:
        return impl.Fail(kIoError, text);
    }
    if (!impl.Begin(path, impl.ownLock)) {
        const int code = impl.error;
        std::string reason = impl.errorText;
        impl.Reset();
        return impl.Fail(code, reason);
    }
    // Must come before SetPassword, which refuses to work in the idle state.
    impl.mode = Impl::Mode::New;
    if (!password.empty() && !SetPassword(password)) {
        const int code = impl.error;
        std::string reason = impl.errorText;
        impl.Reset();
        return impl.Fail(code, reason);
    }
    impl.Succeed();
    return true;
}

bool KzaWriter::BeginChange(KzaFile& source)
{
    Impl& impl = *m_impl;
    impl.Reset();
    // Collected in a local list, because Begin empties oldSegments.
    std::vector<SegmentInfo> segments;
    if (!source.GetSegments(segments))
        return impl.Fail(source.GetLastError(), source.GetLastErrorText());
    if (!impl.BeginFrom(source)) {
        const int code = impl.error;
        std::string reason = impl.errorText;
        impl.Reset();
        return impl.Fail(code, reason);
    }
    impl.oldSegments = std::move(segments);
    // The last unit data segment wins. If it starts at 5000 and takes 300 bytes, cut is 5300, and
    // the old tables behind it are not carried over. Without any unit data cut stays at the end of
    // the header.
    for (const SegmentInfo& segment : impl.oldSegments)
        if (segment.kind == SegmentKind::UnitData)
            impl.cut = segment.position + segment.sizeOnDisk;
    impl.bufferPos = impl.cut;
    impl.mode = Impl::Mode::Change;
    impl.Succeed();
    return true;
}

// Only prepares the pack; the chunks are copied in Commit. Until then unit data is refused, while
// the password may still be changed.
bool KzaWriter::BeginPack(KzaFile& source)
{
    Impl& impl = *m_impl;
    impl.Reset();
    if (!impl.BeginFrom(source)) {
        const int code = impl.error;
        std::string reason = impl.errorText;
        impl.Reset();
        return impl.Fail(code, reason);
    }
    impl.mode = Impl::Mode::Pack;
    impl.Succeed();
    return true;
}

bool KzaWriter::SetPassword(std::string_view password)
{
    Impl& impl = *m_impl;
    if (impl.mode == Impl::Mode::Idle)
        return impl.Fail(kNotOpen, "no archive is being written");
    // Chunks still queued are written under the present setting before it can change.
    if (!impl.Drain())
        return false;
    const bool protect = !password.empty();
    // Replacing one password by another is allowed at any time, as it wraps the same key anew.
    // Only switching between plain and encrypted is refused, since the file would then hold chunks
    // of both forms.
    if (protect != impl.encrypted && impl.dataAdded)
        return impl.Fail(kIoError, "protection can only change before unit data is stored");
    if (!protect) {
        impl.encrypted = false;
        impl.key.Clear();
        impl.keys = detail::HeaderCrypto();
    } else {
        crypto::SecretKey fresh;
        // A new content key is made only when protection is switched on. Replacing it under a mere
        // change of password would make the carried chunks unreadable.
        if (!impl.encrypted && !crypto::NewKey(fresh))
            return impl.Fail(kIoError, "no random numbers for the archive's key");
        if (!impl.encrypted)
            impl.key = fresh;
        impl.encrypted = true;
        if (!impl.Wrap(password))
            return false;
    }
    // Switching protection on or off rewrites every segment: a change becomes a packed copy.
    if (impl.mode == Impl::Mode::Change && impl.encrypted != impl.source->m_impl->summary.encrypted) {
        // No old chunk can stay as it is, so writing starts again behind the header. The write
        // stays a pack even if protection is switched back, and from here on it takes no new unit
        // data.
        impl.mode = Impl::Mode::Pack;
        impl.oldSegments.clear();
        impl.cut = fmt::kHeaderSize;
        impl.bufferPos = fmt::kHeaderSize;
        impl.buffer.clear();
    }
    impl.Succeed();
    return true;
}

void KzaWriter::SetKeyDerivationCost(std::uint32_t logN)
{
    // Values outside the limits are moved to the nearest one. The setting acts on passwords set
    // after this call and is kept from one write to the next.
    m_impl->costLogN = std::clamp(logN, fmt::kScryptMinLogN, fmt::kScryptMaxLogN);
}

void KzaWriter::SetBeforeRename(std::function<void()> hook)
{
    m_impl->beforeRename = std::move(hook);
}

// Reads the unit to its end now but may return before its chunks are written, so the fields of
// unit are not to be used until FinishQueued or another draining call succeeds. A failed read
// gives up this unit only.
bool KzaWriter::QueueUnitData(UnitRecord& unit, const UnitReader& reader)
{
    Impl& impl = *m_impl;
    if (impl.mode != Impl::Mode::New && impl.mode != Impl::Mode::Change)
        return impl.Fail(impl.mode == Impl::Mode::Idle ? kNotOpen : kReadOnly,
                         "unit data cannot be stored in this state");
    return impl.Queue(unit, reader);
}

bool KzaWriter::FinishQueued()
{
    Impl& impl = *m_impl;
    if (!impl.Drain())
        return false;
    impl.Succeed();
    return true;
}

// Stores one unit completely before it returns, compressing in the calling thread through the
// shared raw and packed buffers. The record is changed only on success; a failure takes the file
// back to where it was.
bool KzaWriter::AppendUnitData(UnitRecord& unit, const UnitReader& reader)
{
    Impl& impl = *m_impl;
    if (impl.mode != Impl::Mode::New && impl.mode != Impl::Mode::Change)
        return impl.Fail(impl.mode == Impl::Mode::Idle ? kNotOpen : kReadOnly,
                         "unit data cannot be stored in this state");
    // Queued units must be in the file first. Otherwise the start noted below would lie before
    // their chunks, and an undo would remove them too.
    if (!impl.Drain())
        return false;
    const std::uint64_t start = impl.End();
    const std::size_t crcsBefore = impl.chunkCrcs.size();
    std::vector<ChunkRecord> chunks;
    std::vector<std::uint8_t>& raw = impl.raw;
    std::vector<std::uint8_t>& packed = impl.packed;
    raw.resize(fmt::kMaxChunkRaw);
    packed.resize(compressBound(fmt::kMaxChunkRaw));
    CCRC64 checksum;
    std::uint64_t total = 0;
    // Brings positions, CRCs and write position back together, as a commit after the failure would
    // otherwise count chunks that no longer exist.
    auto undo = [&](int code, std::string text) {
        std::erase_if(impl.newChunks, [start](Position position) { return position >= start; });
        impl.chunkCrcs.resize(crcsBefore);
        impl.Rewind(start);
        return impl.Fail(code, std::move(text));
    };
    for (bool end = false; !end;) {
        std::size_t filled = 0;
        // A reader may give fewer bytes than asked; the loop goes on until the chunk is full, so
        // only the last chunk of a unit can be shorter.
        while (filled < raw.size()) {
            const long got = reader(raw.data() + filled, raw.size() - filled);
            if (got < 0 || static_cast<std::size_t>(got) > raw.size() - filled)
                return undo(kIoError, "reading the unit's data failed");
            if (got == 0) {
                end = true;
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        if (filled == 0)
            break;
        checksum = CCRC64(codec::Crc64(checksum.ToUInt64(), raw.data(), filled));
        total += filled;
        uLongf packedSize = static_cast<uLongf>(packed.size());
        const bool smaller =
            ::compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(filled), Z_BEST_SPEED) == Z_OK &&
            packedSize < filled;
        ChunkRecord& chunk = chunks.emplace_back();
        const bool written = smaller
                                 ? impl.WriteChunk(fmt::kSegmentCompressed, packed.data(), packedSize,
                                                   static_cast<std::uint32_t>(filled), chunk)
                                 : impl.WriteChunk(0, raw.data(), filled, static_cast<std::uint32_t>(filled), chunk);
        if (!written) {
            chunks.pop_back();
            const int code = impl.error;
            // The code and text of the failed write are passed through, so the caller sees the
            // cause and not the undo.
            return undo(code, impl.errorText);
        }
    }
    unit.chunks = std::move(chunks);
    unit.size = total;
    unit.checksum = checksum;
    impl.dataAdded = true;
    impl.Succeed();
    return true;
}

// Takes a unit's chunks over from another archive as they are stored. The record must list the
// chunks of that archive on entry and lists those of this one afterwards.
bool KzaWriter::CopyUnitData(UnitRecord& unit, const KzaFile& from)
{
    Impl& impl = *m_impl;
    if (impl.mode != Impl::Mode::New && impl.mode != Impl::Mode::Change)
        return impl.Fail(impl.mode == Impl::Mode::Idle ? kNotOpen : kReadOnly,
                         "unit data cannot be stored in this state");
    if (!impl.Drain())
        return false;
    const std::uint64_t start = impl.End();
    const std::size_t crcsBefore = impl.chunkCrcs.size();
    UnitRecord copy = unit;
    if (!impl.CopyChunks(copy, *from.m_impl)) {
        std::erase_if(impl.newChunks, [start](Position position) { return position >= start; });
        impl.chunkCrcs.resize(crcsBefore);
        impl.Rewind(start);
        return false;
    }
    // Only the chunk list is replaced. Size and checksum describe the raw bytes, which the copy
    // does not alter.
    unit.chunks = std::move(copy.chunks);
    impl.Succeed();
    return true;
}

bool KzaWriter::Commit(ArchiveModel& model, bool writeQuickInfo)
{
    Impl& impl = *m_impl;
    if (impl.mode == Impl::Mode::Idle)
        return impl.Fail(kNotOpen, "no archive is being written");
    // The inner Commit resets the writer itself on success. On failure this is done below, which
    // also means that a failed commit cannot be tried again without a new Begin call.
    if (impl.Drain() && impl.Commit(model, writeQuickInfo))
        return true;
    const int code = impl.error;
    std::string text = impl.errorText;
    // Removes the new file if it was not renamed. A change or pack leaves the source's lock alone,
    // since that belongs to the source.
    impl.Reset();
    return impl.Fail(code, text);
}

void KzaWriter::Abort()
{
    m_impl->Reset();
}

int KzaWriter::GetLastError() const noexcept
{
    return m_impl->error;
}

const std::string& KzaWriter::GetLastErrorText() const noexcept
{
    return m_impl->errorText;
}

} // namespace kez::kza
