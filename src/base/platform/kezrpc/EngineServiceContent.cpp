/*
 * Carries file content, unit headers, tags, histories and pictures between gRPC messages and the
 * engine. The upload handlers take a stream slot and go through ServeUpload, which checks the
 * head, binds the session, feeds each part to a CUpload and then runs the handler's engine call on
 * the result. CUpload enforces part order and limits and keeps its bytes in a CSpool. The streamed
 * downloads pair ChunkWriter with FinishDownload, and the remaining handlers go through Unary. In
 * the streamed calls a refusal or an engine error travels inside the reply under status OK; a
 * cancelled call gets CANCELLED instead.
 */
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/EngineService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// Uploads are spooled whole into an unlinked file of the server's own before the engine's call
// begins, so that no write transaction waits on a client; the engine then reads the units, or
// the files to add, from the spool. A stream that ends before its last part calls the engine
// not at all. Downloads pass the engine's chunks on as they come.

namespace kez::rpc {

namespace {

using DBERROR = CVDBConstants::DBERROR;
using engine::EngineError;
using LogLine = std::function<void(const std::string& line)>;

// Files one upload may add.
constexpr std::uint64_t kMaxUploadFiles = 1000000;
// Bytes one ReadUnitBytes request reads at most (the client splits larger reads).
constexpr std::uint64_t kMaxReadBytes = std::uint64_t{4} << 20;
// Spool reads of the files to add.
constexpr std::size_t kSpoolBlock = std::size_t{1} << 20;

std::string SystemText(int code)
{
    return std::error_code(code, std::generic_category()).message();
}

// An unlinked temporary file, made in a private folder (0700) that is removed again as soon as
// the file is open: only this descriptor reaches the bytes.
class CSpool
{
public:
    // A fresh spool has no file: m_fd stays -1 until the first bytes arrive, so an upload without
    // any content never touches the disk.
    CSpool() = default;
    ~CSpool()
    {
        // The file has no name left, so closing the descriptor is also what gives its disk space
        // back.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The descriptor has one owner; a copy would close the same number a second time, perhaps
    // after it was reused for another file.
    CSpool(const CSpool&) = delete;
    CSpool& operator=(const CSpool&) = delete;

    // Appends bytes; the file is made in folder (the system's temporary folder when empty) with
    // the first of them. problem tells why not.
    bool Append(const std::filesystem::path& folder, const void* data, std::size_t size, std::string& problem)
    {
        if (size == 0)
            return true;
        // A failed Open leaves m_fd at -1, so nothing is written through an invalid descriptor.
        if (m_fd < 0 && !Open(folder, problem))
            return false;
        const auto* p = static_cast<const char*>(data);
        while (size > 0) {
            // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped.
            // If 10 of 30 bytes are written, p and m_size move on by 10 and the next round writes
            // the other 20 at the new m_size. As m_size is the write position, the bytes always
            // lie without gaps.
            const ssize_t done = ::pwrite(m_fd, p, size, static_cast<off_t>(m_size));
            if (done < 0 && errno == EINTR)
                continue;
            // A result of 0 sets no errno, so it gets a text of its own; treating it as progress
            // would let the loop spin forever.
            if (done <= 0) {
                problem = done < 0 ? SystemText(errno) : "nothing was written";
                return false;
            }
            p += done;
            size -= static_cast<std::size_t>(done);
            m_size += static_cast<std::uint64_t>(done);
        }
        return true;
    }

    // Reads exactly size bytes at offset; false when they cannot all be read.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const
    {
        if (size == 0)
            return true;
        // The order of these tests keeps the subtraction from wrapping below zero, and comparing
        // with the remainder avoids an overflow of offset + size. With m_size 100 and offset 90, a
        // size of 20 is refused because only 10 bytes are left.
        if (m_fd < 0 || offset > m_size || size > m_size - offset)
            return false;
        auto* p = static_cast<char*>(buffer);
        while (size > 0) {
            const ssize_t got = ::pread(m_fd, p, size, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            // Here 0 means the file ends before m_size says it should, which counts as a failure
            // just like a read error. The buffer may then be partly filled.
            if (got <= 0)
                return false;
            p += got;
            size -= static_cast<std::size_t>(got);
            offset += static_cast<std::uint64_t>(got);
        }
        return true;
    }

    std::uint64_t Size() const noexcept { return m_size; }

private:
    // Makes the private folder, opens the file inside it, removes the folder and only then stores
    // the descriptor. The folder can be removed while the file is open because it is empty by
    // then: the file either never had a name or has lost it.
    bool Open(const std::filesystem::path& folder, std::string& problem)
    {
        std::error_code ec;
        // The overload with ec reports a missing temporary folder instead of throwing. With a
        // folder given, ec is never touched and the test below passes.
        const std::filesystem::path base = folder.empty() ? std::filesystem::temp_directory_path(ec) : folder;
        if (ec) {
            problem = "no temporary folder: " + ec.message();
            return false;
        }
        // mkdtemp writes the name it chose over the six X characters, so made must be a modifiable
        // string; it holds the real path only after the call.
        std::string made = (base / "kez-upload-XXXXXX").string();
        if (::mkdtemp(made.data()) == nullptr) {
            problem = SystemText(errno);
            return false;
        }
        int fd = ::open(made.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            // A file system without unnamed files: a named one, unlinked at once.
            std::string name = made + "/spool-XXXXXX";
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0)
                ::unlink(name.c_str());
        }
        // errno is saved before rmdir, which may overwrite it. Otherwise the message could
        // describe the removal of the folder rather than the failed open.
        const int openError = errno;
        ::rmdir(made.c_str());
        if (fd < 0) {
            problem = SystemText(openError);
            return false;
        }
        m_fd = fd;
        return true;
    }

    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// A unit header as the engine judges it, in bounded memory: more texts than a unit may carry,
// or a text longer than one may be, stay too many or too long.
void BoundHeader(engine::UnitHeader& header)
{
    // An oversized list is replaced by one more empty text than allowed. The count alone still
    // breaks the limit, so the engine can refuse it, while the client's texts are freed at once.
    if (header.attributes.size() > engine::UnitHeader::kMaxAttributes) {
        header.attributes.assign(engine::UnitHeader::kMaxAttributes + 1, std::string());
        return;
    }
    // Cutting to one byte over the limit keeps a text recognisably too long. A text of exactly the
    // permitted length is left as it is.
    for (std::string& text : header.attributes) {
        if (text.size() > engine::UnitHeader::kMaxAttributeBytes)
            text.resize(engine::UnitHeader::kMaxAttributeBytes + 1);
    }
}

// One upload as its parts arrive, kept to the part order: the units' headers and where their
// bytes lie in the spool, or the files to add, spooled as they come.
class CUpload
{
public:
    enum class EKind
    {
        content, // one raw unit without a header (WriteContent)
        units,   // units, each after its header (WriteUnits, CreateFileWithContent)
        files,   // files to add (AddFilesFrom)
    };

    // spooled, when given, counts what the uploads of the call's connection hold, at most
    // options.maxConnectionSpoolBytes.
    CUpload(EKind kind, const EngineService::SOptions& options, std::atomic<std::uint64_t>* spooled)
        : m_kind(kind), m_folder(options.spoolFolder), m_maxBytes(options.maxUploadBytes), m_spooled(spooled),
          m_maxSpooled(options.maxConnectionSpoolBytes)
    {
        // Raw content has no header to open a unit, so its only unit is made here. It starts at
        // offset 0 with size 0, and an upload that sends no data still yields one readable, empty
        // unit.
        if (kind == EKind::content) {
            m_units.emplace_back();
            m_started = true;
        }
    }
    // Gives back exactly what this upload added to the shared counter, whether it was completed,
    // refused or abandoned. The counter must therefore outlive the upload.
    ~CUpload()
    {
        if (m_spooled != nullptr)
            *m_spooled -= m_held;
    }
    // A copy would subtract m_held from the shared counter twice.
    CUpload(const CUpload&) = delete;
    CUpload& operator=(const CUpload&) = delete;

    // Takes the next part; false when the upload is refused, with errInvalidArgument for a part
    // out of order or one too many bytes, and errCantOpenCreate when the spool fails.
    bool Take(const UploadPart& part, DBERROR& error)
    {
        // One part may carry several things at once, and they are handled in a fixed order: start
        // of a unit, data, failure of the source, files, end. A single part can therefore open a
        // unit, fill it and finish the upload. Anything after the part marked done is refused,
        // even an empty part.
        if (m_complete)
            return Refuse(error, "the upload goes on after its last part");
        if (part.has_unit() && !part.unit_start())
            return Refuse(error, "a unit header comes without the start of its unit");
        if (part.unit_start() && !StartUnit(part.unit(), error))
            return false;
        if (!part.data().empty() && !AddData(part.data(), error))
            return false;
        // A failure is no refusal. It is the client saying that its own source broke off, and it
        // is remembered so that the engine's reader meets the error at the same byte.
        if (part.failed()) {
            if (m_kind == EKind::files)
                return Refuse(error, "an upload of files has no source that could fail");
            if (!m_started)
                return Refuse(error, "the upload's source failed before any unit began");
            if (m_failed)
                return Refuse(error, "the upload's source failed twice");
            m_failed = true;
            // While units are being dropped, the last entry of m_units is an earlier unit that was
            // kept, and it must not be marked as failed.
            if (!m_dropping)
                m_units.back().failed = true;
        }
        if (part.files_size() > 0 && !AddFiles(part, error))
            return false;
        if (part.done())
            m_complete = true;
        return true;
    }

    bool Complete() const noexcept { return m_complete; }

    // Readers of the spooled units in order; the failed one answers -1 where the client's
    // source did. Units past the engine's limit are not kept but one: the engine refuses them all
    // the same.
    std::vector<engine::NewUnit> TakeUnits()
    {
        // Empties m_units, so a second call returns no units. The readers hold a pointer to
        // m_spool and must not be used after this CUpload is gone.
        std::vector<engine::NewUnit> units;
        units.reserve(m_units.size());
        for (SUnit& unit : m_units) {
            engine::NewUnit out;
            out.header = std::move(unit.header);
            // Each reader carries its own position, hence mutable. For a unit at offset 100 with
            // size 50 and a buffer of 32, the calls return 32, then 18, and then 0, or -1 if the
            // unit failed.
            out.reader = [spool = &m_spool, at = unit.offset, end = unit.offset + unit.size,
                          failed = unit.failed](void* buffer, std::size_t size) mutable -> long {
                if (at == end)
                    return failed ? -1 : 0;
                // The count must fit the long that the reader returns, as well as the buffer and
                // the rest of the unit. Without the bound by end the reader would run on into the
                // next unit's bytes.
                const std::size_t count = static_cast<std::size_t>(
                    std::min<std::uint64_t>({size, end - at, static_cast<std::uint64_t>(LONG_MAX)}));
                if (!spool->ReadAt(at, buffer, count))
                    return -1;
                at += count;
                return static_cast<long>(count);
            };
            units.push_back(std::move(out));
        }
        m_units.clear();
        return units;
    }

    // The spooled files in order. A spool that cannot be read back ends in a file without a
    // name, which the engine refuses, undoing the whole call; SpoolUnreadable then tells.
    engine::IServerEngine::NewFileSource Files()
    {
        // Starts again at the beginning of the spool with an empty block. The returned source
        // keeps its position in this object's members, so only one such source can be in use at a
        // time, and it must not outlive the upload.
        m_readAt = 0;
        m_block.clear();
        m_blockAt = 0;
        return [this](engine::NewFileRecord& record) {
            // The files are used up when the whole spool has been loaded and the current block is
            // consumed. An empty spool meets both conditions at once, so the source ends without
            // giving a single record.
            if (m_unreadable || (m_readAt == m_spool.Size() && m_blockAt == m_block.size()))
                return false;
            // Each file lies in the spool as four length bytes, lowest first, followed by the
            // serialized message, as AddFiles wrote it. The bytes 2C 01 00 00 give 44 + 256 = 300
            // bytes to read next.
            unsigned char length[4];
            std::string bytes;
            NewFile file;
            if (!ReadSpooled(length, sizeof length) ||
                !ReadSpooled(bytes, std::uint32_t{length[0]} | std::uint32_t{length[1]} << 8 |
                                        std::uint32_t{length[2]} << 16 | std::uint32_t{length[3]} << 24) ||
                !file.ParseFromString(bytes)) {
                // The source can only say "more" or "end", and an end here would look like a
                // complete list. The nameless record is given once; the flag makes the next call
                // return false.
                m_unreadable = true;
                record = engine::NewFileRecord{};
                return true;
            }
            FromProto(file, record);
            return true;
        };
    }
    bool SpoolUnreadable() const noexcept { return m_unreadable; }

    // The refusal of the last failed Take, for the log.
    const std::string& Refusal() const noexcept { return m_refusal; }

private:
    struct SUnit
    {
        engine::UnitHeader header;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        bool failed = false;
    };

    // Keeps the text in m_refusal as well, so that ServeUpload can log it. The result of Fail is
    // passed on by the callers as their own refusal.
    bool Refuse(DBERROR& error, std::string text)
    {
        m_refusal = text;
        return EngineError::Fail(error, EngineError::errInvalidArgument, std::move(text));
    }

    // The log gets the short form of the problem, while the error for the client also says what it
    // means for the upload.
    bool SpoolFault(DBERROR& error, const std::string& problem)
    {
        m_refusal = "the spool failed: " + problem;
        return EngineError::Fail(error, EngineError::errCantOpenCreate,
                                 "the server cannot keep the upload until it is complete: " + problem);
    }

    // Counts bytes of the upload against the server's limit.
    bool Count(std::uint64_t bytes, DBERROR& error)
    {
        // Called before the bytes are stored, so an upload over the limit is refused without being
        // spooled any further. Reaching the limit exactly is still accepted.
        m_bytes += bytes;
        if (m_bytes > m_maxBytes)
            return Refuse(error,
                          "the upload is larger than the server takes (" + std::to_string(m_maxBytes) + " bytes)");
        if (m_spooled != nullptr) {
            // Adding first and comparing afterwards makes the claim atomic, so two uploads of one
            // connection cannot both take the same remaining space. With a limit of 100 and 90
            // held, a part of 20 gives 110, is taken off again and refused. m_held grows only once
            // the claim stands, which keeps the destructor's subtraction exact.
            if (m_spooled->fetch_add(bytes) + bytes > m_maxSpooled) {
                *m_spooled -= bytes;
                return Refuse(error, "the connection's uploads hold as many bytes as the server keeps for one (" +
                                         std::to_string(m_maxSpooled) + " bytes)");
            }
            m_held += bytes;
        }
        return true;
    }

    bool StartUnit(const UnitHeader& header, DBERROR& error)
    {
        if (m_kind == EKind::content)
            return Refuse(error, "content is one unit without a header");
        if (m_kind == EKind::files)
            return Refuse(error, "an upload of files has no units");
        // Headers stay in memory rather than in the spool, but they count against the same limits.
        // This covers dropped units too, so a stream of nothing but headers also reaches the
        // limit.
        if (!Count(header.ByteSizeLong(), error))
            return false;
        m_started = true;
        // The test runs before the new unit is added, so units are kept up to kMaxUnits + 1 and
        // dropped from there on. If the limit were 3, the fourth unit would be kept and the fifth
        // dropped. The extra one lets the engine see that there are too many.
        m_dropping = m_units.size() > engine::UnitHeader::kMaxUnits;
        if (m_dropping)
            return true;
        SUnit unit;
        FromProto(header, unit.header);
        BoundHeader(unit.header);
        // Units lie one after the other in the spool, so the current end is where this one begins.
        // Its size starts at 0 and grows in AddData.
        unit.offset = m_spool.Size();
        m_units.push_back(std::move(unit));
        return true;
    }

    bool AddData(const std::string& data, DBERROR& error)
    {
        if (m_kind == EKind::files)
            return Refuse(error, "an upload of files carries no content");
        if (m_kind == EKind::units && !m_started)
            return Refuse(error, "content comes before the header of its unit");
        // A reader reports the failure at the end of its unit's bytes; content accepted after it
        // would move that point.
        if (m_failed)
            return Refuse(error, "content follows the failure of its source");
        if (!Count(data.size(), error))
            return false;
        // The content of a dropped unit has been counted but is not stored. It must not reach the
        // last kept unit, whose size would otherwise grow.
        if (m_dropping)
            return true;
        std::string problem;
        if (!m_spool.Append(m_folder, data.data(), data.size(), problem))
            return SpoolFault(error, problem);
        // Only bytes that reached the spool are added, so offset and size always describe a range
        // that was really written.
        m_units.back().size += data.size();
        return true;
    }

    bool AddFiles(const UploadPart& part, DBERROR& error)
    {
        if (m_kind != EKind::files)
            return Refuse(error, "only an upload of files carries files");
        // The total over all parts is checked before any file of this part is serialized.
        m_files += static_cast<std::uint64_t>(part.files_size());
        if (m_files > kMaxUploadFiles)
            return Refuse(error, "an upload adds at most " + std::to_string(kMaxUploadFiles) + " files");
        // The files of a part are gathered in memory and appended in one go, so a refusal by Count
        // halfway through leaves nothing of this part in the spool.
        std::string spooled;
        for (const NewFile& file : part.files()) {
            const std::size_t size = file.ByteSizeLong();
            if (!Count(size, error))
                return false;
            // Writes the length lowest byte first, independent of the machine's byte order: 300 is
            // 0x12C and becomes 2C 01 00 00. Files() puts it together in the same order, so the
            // two must change together.
            for (int shift = 0; shift < 32; shift += 8)
                spooled.push_back(static_cast<char>((size >> shift) & 0xFF));
            file.AppendToString(&spooled);
        }
        std::string problem;
        if (!m_spool.Append(m_folder, spooled.data(), spooled.size(), problem))
            return SpoolFault(error, problem);
        return true;
    }

    // The next size bytes of the spooled files, a block at a time.
    bool ReadSpooled(void* out, std::size_t size)
    {
        // Copies from m_block and loads the next block whenever that one is used up, so a length
        // or a message may cross a block border. A spool of 1.5 MiB is loaded as one block of 1
        // MiB and one of 0.5 MiB.
        auto* p = static_cast<char*>(out);
        while (size > 0) {
            if (m_blockAt == m_block.size()) {
                const std::uint64_t left = m_spool.Size() - m_readAt;
                // The spool ended in the middle of a value; Files() treats this as unreadable.
                if (left == 0)
                    return false;
                m_block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, kSpoolBlock)));
                if (!m_spool.ReadAt(m_readAt, m_block.data(), m_block.size()))
                    return false;
                m_readAt += m_block.size();
                m_blockAt = 0;
            }
            const std::size_t count = std::min(size, m_block.size() - m_blockAt);
            std::memcpy(p, m_block.data() + m_blockAt, count);
            m_blockAt += count;
            p += count;
            size -= count;
        }
        return true;
    }
    bool ReadSpooled(std::string& out, std::size_t size)
    {
        // No message can be longer than the whole spool. The test comes before resize, so a
        // damaged length cannot ask for up to 4 GiB of memory.
        if (size > m_spool.Size())
            return false;
        out.resize(size);
        return ReadSpooled(out.data(), size);
    }

    const EKind m_kind;
    const std::filesystem::path m_folder;
    const std::uint64_t m_maxBytes;
    std::atomic<std::uint64_t>* const m_spooled;
    const std::uint64_t m_maxSpooled;
    std::uint64_t m_held = 0; // counted in m_spooled
    CSpool m_spool;
    std::vector<SUnit> m_units;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_files = 0;
    bool m_started = false;  // a unit began (always, for content)
    bool m_dropping = false; // the current unit lies past those kept
    bool m_failed = false;
    bool m_complete = false;
    std::string m_refusal;
    // Reading the spooled files back.
    std::uint64_t m_readAt = 0;
    std::string m_block;
    std::size_t m_blockAt = 0;
    bool m_unreadable = false;
};

// Receives an upload whose first part carries the head of the call (kind) and the session's
// handle, which bind(handle, bound, error) binds; only once the whole upload is spooled does
// call(engine, session, head, upload, error) run. A refused upload answers its error, an
// abandoned one nothing.
template <class Bound, class Binder, class Call>
grpc::Status ServeUpload(grpc::ServerContext& context, grpc::ServerReader<UploadPart>& reader, UploadReply& reply,
                         UploadPart::KindCase kind, CUpload::EKind content, const EngineService::SOptions& options,
                         std::atomic<std::uint64_t>* spooled, const LogLine& log, const Binder& bind, const Call& call)
{
    // The log function may be empty, so it is tested before each use.
    const auto refused = [&](const std::string& why) {
        if (log)
            log("refused an upload from " + EngineService::PeerAddress(context.peer()) + ": " + why);
    };
    DBERROR error;
    UploadPart head;
    const auto abandoned = [&] {
        if (log)
            log("an upload from " + EngineService::PeerAddress(context.peer()) + " was abandoned; nothing was written");
        return grpc::Status(grpc::StatusCode::CANCELLED, "the upload was abandoned");
    };
    // A failed first read means either that the client went away or that it closed the stream
    // without sending anything. Only the second gets an answer in the reply.
    if (!reader.Read(&head)) {
        if (context.IsCancelled())
            return abandoned();
        EngineError::Fail(error, EngineError::errInvalidArgument, "the upload ended before its last part");
        refused(error.GetText());
        SetResult(false, error, *reply.mutable_result());
        return grpc::Status::OK;
    }
    // Declared outside the branches below because the readers and file sources given to the engine
    // point into it and need it until the call has returned.
    CUpload upload(content, options, spooled);
    Bound bound;
    bool ok = false;
    // The head is checked and the session bound before any content is taken, so a call of the
    // wrong kind or with an unusable handle spools nothing.
    if (head.kind_case() != kind) {
        EngineError::Fail(error, EngineError::errInvalidArgument,
                          "the upload does not begin with the head of its call");
        refused(error.GetText());
    } else if (!bind(head.session(), bound, error)) {
        refused(error.GetText());
    } else {
        // The head goes through Take like every other part, since it may already carry a unit,
        // content, files or even the end of the upload.
        ok = upload.Take(head, error);
        UploadPart part;
        // Reading goes on after the part marked done until the client closes the stream, so that a
        // surplus part is noticed and refused. The first refusal ends the loop.
        while (ok && reader.Read(&part)) {
            if (part.kind_case() != UploadPart::KIND_NOT_SET)
                ok = EngineError::Fail(error, EngineError::errInvalidArgument,
                                       "only the first part of an upload names its call");
            else
                ok = upload.Take(part, error);
        }
        // Refusal() is empty when the upload was refused for naming its call twice, because that
        // check does not go through CUpload; the error's own text is logged then.
        if (!ok) {
            refused(upload.Refusal().empty() ? error.GetText() : upload.Refusal());
        } else if (context.IsCancelled()) {
            // Read also returns false when the call is cancelled, so the end of the loop alone
            // does not prove a proper end. This is tested before Complete() so that a client that
            // went away is logged as an abandoned upload.
            return abandoned();
        } else if (!upload.Complete()) {
            ok = EngineError::Fail(error, EngineError::errInvalidArgument, "the upload ended before its last part");
            if (log)
                log("an upload from " + EngineService::PeerAddress(context.peer()) +
                    " ended before its last part; nothing was written");
        } else {
            // The only place where the engine's write is started. By now the session is bound,
            // every part was accepted and the last one has been seen.
            ok = call(*bound.engine, bound.id, head, upload, error);
        }
    }
    SetResult(ok, error, *reply.mutable_result());
    return grpc::Status::OK;
}

// An upload refused before its first part is read.
grpc::Status AnswerRefused(UploadReply& reply, const DBERROR& error)
{
    SetResult(false, error, *reply.mutable_result());
    return grpc::Status::OK;
}

// The sink of a download: each chunk one message; false once the client has gone or cancelled.
engine::ContentSink ChunkWriter(grpc::ServerContext& context, grpc::ServerWriter<Chunk>& writer)
{
    // The sink holds references to the handler's context and writer and is valid only while that
    // handler runs. Each chunk becomes one message of the size the engine chose; nothing is split
    // or joined here.
    return [&context, &writer](const void* data, std::size_t size) {
        if (context.IsCancelled())
            return false;
        Chunk chunk;
        chunk.set_data(static_cast<const char*>(data), size);
        return writer.Write(chunk);
    };
}

// The last message of a download: the call's outcome.
grpc::Status FinishDownload(grpc::ServerContext& context, grpc::ServerWriter<Chunk>& writer, bool ok,
                            const DBERROR& error)
{
    if (context.IsCancelled())
        return grpc::Status(grpc::StatusCode::CANCELLED, "the download was cancelled");
    // The outcome comes last because chunks may already have been sent when the engine fails. A
    // client can rely on the content only after reading this message and finding a good result in
    // it.
    Chunk last;
    last.set_done(true);
    SetResult(ok, error, *last.mutable_result());
    writer.Write(last);
    return grpc::Status::OK;
}

// Presence is passed separately because protobuf's accessor returns a default message for an unset
// field. Without the flag a missing tag would look like an empty one.
std::optional<engine::VersionTagRecord> VersionTagOf(bool present, const VersionTag& tag)
{
    if (!present)
        return std::nullopt;
    engine::VersionTagRecord record;
    FromProto(tag, record);
    return record;
}

std::optional<engine::PictureRecord> PictureOf(bool present, const Picture& picture)
{
    if (!present)
        return std::nullopt;
    engine::PictureRecord record;
    FromProto(picture, record);
    return record;
}

// The new file a head describes, without its units.
engine::NewFileWithContent NewFileOf(const CreateFileHead& head)
{
    // Fields the client may leave out, such as the rights and the expected checksum, are assigned
    // only when present and otherwise keep the record's defaults. For rights, a plain cast would
    // turn 70000 into 4464, which could pass as valid; the bound makes it 65535.
    engine::NewFileWithContent file;
    file.folder = UuidFrom(head.folder());
    file.name = head.name();
    file.type = static_cast<std::uint16_t>(head.type());
    file.uuid = UuidFrom(head.uuid());
    file.owner = head.owner();
    // Rights beyond 16 bits stay rights the engine refuses.
    if (head.has_rights())
        file.rights = static_cast<std::uint16_t>(std::min<std::uint32_t>(head.rights(), 0xFFFF));
    file.created = head.created();
    file.modified = head.modified();
    file.expiration = head.expiration();
    file.keywords.reserve(static_cast<std::size_t>(head.keywords_size()));
    for (const std::int32_t id : head.keywords())
        file.keywords.push_back(static_cast<std::int16_t>(id));
    file.originalChecksum = head.original_checksum();
    if (head.has_expected_checksum())
        file.expectedChecksum = CCRC64(head.expected_checksum());
    file.versionTag = VersionTagOf(head.has_version_tag(), head.version_tag());
    file.history.reserve(static_cast<std::size_t>(head.history_size()));
    for (const History& entry : head.history()) {
        engine::HistoryRecord record;
        FromProto(entry, record);
        file.history.push_back(std::move(record));
    }
    file.historyChanges = head.history_changes();
    file.historyExtra = head.history_extra();
    file.icon = PictureOf(head.has_icon(), head.icon());
    file.preview = PictureOf(head.has_preview(), head.preview());
    file.references.reserve(static_cast<std::size_t>(head.references_size()));
    for (const std::string& uuid : head.references())
        file.references.push_back(UuidFrom(uuid));
    return file;
}

} // namespace

grpc::Status EngineService::AddFilesFrom(grpc::ServerContext* context, grpc::ServerReader<UploadPart>* reader,
                                         UploadReply* reply)
{
    // The slot is held to the end of the handler and so outlives the CUpload inside ServeUpload,
    // which still uses the counter from slot.Spooled() in its destructor. If no slot is free, the
    // call is answered without reading a single part.
    const CStreamSlot slot(*this, *context);
    if (DBERROR refusal; !slot.Taken(refusal))
        return AnswerRefused(*reply, refusal);
    return ServeUpload<SBound>(
        *context, *reader, *reply, UploadPart::kAddFiles, CUpload::EKind::files, m_options, slot.Spooled(),
        [this](const std::string& line) { Log(line); },
        [&](const std::string& handle, SBound& bound, DBERROR& error) {
            return BindLoggedIn(*context, handle, bound, error);
        },
        [&](engine::IServerEngine& engine, engine::SessionId session, const UploadPart& head, CUpload& upload,
            DBERROR& error) {
            std::vector<CUUID> uuids;
            const engine::IServerEngine::NewFileSource files = upload.Files();
            // Without a trace function, traced starts as true and the hook is never called. With
            // one, it is called once, when the first record has been fetched, which is while the
            // engine is already inside AddFilesFrom.
            bool traced = !m_options.trace;
            const auto next = [&](engine::NewFileRecord& record) {
                const bool more = files(record);
                if (more && !traced) {
                    traced = true;
                    m_options.trace("add-files");
                }
                return more;
            };
            const bool ok = engine.AddFilesFrom(session, UuidFrom(head.add_files().folder()), next, uuids, error);
            // Tested before the engine's own result: after a broken spool the engine saw only a
            // record without a name, and its error would blame the client's data instead of the
            // server's storage.
            if (upload.SpoolUnreadable()) {
                Log("an upload from " + PeerAddress(context->peer()) + " could not be read back from its spool");
                return EngineError::Fail(error, EngineError::errCantOpenRead,
                                         "the server could not read the upload back; no file was added");
            }
            if (!ok)
                return false;
            // The uuids are copied into the reply only after success, so a failed call names no
            // files.
            for (const CUUID& uuid : uuids)
                reply->add_uuids(ToBytes(uuid));
            return true;
        });
}

grpc::Status EngineService::WriteContent(grpc::ServerContext* context, grpc::ServerReader<UploadPart>* reader,
                                         UploadReply* reply)
{
    const CStreamSlot slot(*this, *context);
    if (DBERROR refusal; !slot.Taken(refusal))
        return AnswerRefused(*reply, refusal);
    return ServeUpload<SBound>(
        *context, *reader, *reply, UploadPart::kWriteContent, CUpload::EKind::content, m_options, slot.Spooled(),
        [this](const std::string& line) { Log(line); },
        [&](const std::string& handle, SBound& bound, DBERROR& error) {
            return BindLoggedIn(*context, handle, bound, error);
        },
        [&](engine::IServerEngine& engine, engine::SessionId session, const UploadPart& head, CUpload& upload,
            DBERROR& error) {
            // front() always exists here: a content upload gets its one unit in the constructor
            // and StartUnit refuses any other. The vector stays alive as a local for as long as
            // the engine reads from it.
            const std::vector<engine::NewUnit> units = upload.TakeUnits();
            return engine.WriteContent(session, UuidFrom(head.write_content().file()), units.front().reader,
                                       FromProto(head.write_content().options()), error);
        });
}

grpc::Status EngineService::WriteUnits(grpc::ServerContext* context, grpc::ServerReader<UploadPart>* reader,
                                       UploadReply* reply)
{
    const CStreamSlot slot(*this, *context);
    if (DBERROR refusal; !slot.Taken(refusal))
        return AnswerRefused(*reply, refusal);
    return ServeUpload<SBound>(
        *context, *reader, *reply, UploadPart::kWriteUnits, CUpload::EKind::units, m_options, slot.Spooled(),
        [this](const std::string& line) { Log(line); },
        [&](const std::string& handle, SBound& bound, DBERROR& error) {
            return BindLoggedIn(*context, handle, bound, error);
        },
        [&](engine::IServerEngine& engine, engine::SessionId session, const UploadPart& head, CUpload& upload,
            DBERROR& error) {
            // A missing version tag reaches the engine as nullopt, not as an empty tag. The
            // readers from TakeUnits draw on the upload's spool, which lives on until this call
            // has returned.
            const WriteUnitsHead& units = head.write_units();
            return engine.WriteUnits(session, UuidFrom(units.file()), upload.TakeUnits(),
                                     VersionTagOf(units.has_version_tag(), units.version_tag()),
                                     FromProto(units.options()), error);
        });
}

grpc::Status EngineService::CreateFileWithContent(grpc::ServerContext* context, grpc::ServerReader<UploadPart>* reader,
                                                  UploadReply* reply)
{
    const CStreamSlot slot(*this, *context);
    if (DBERROR refusal; !slot.Taken(refusal))
        return AnswerRefused(*reply, refusal);
    return ServeUpload<SBound>(
        *context, *reader, *reply, UploadPart::kCreateFile, CUpload::EKind::units, m_options, slot.Spooled(),
        [this](const std::string& line) { Log(line); },
        [&](const std::string& handle, SBound& bound, DBERROR& error) {
            return BindLoggedIn(*context, handle, bound, error);
        },
        [&](engine::IServerEngine& engine, engine::SessionId session, const UploadPart& head, CUpload& upload,
            DBERROR& error) {
            engine::NewFileWithContent file = NewFileOf(head.create_file());
            // The head gives everything except the units, which come from the spooled parts. They
            // are added before the engine call, so the file and its content go in together.
            file.units = upload.TakeUnits();
            engine::CreatedFile created;
            if (!engine.CreateFileWithContent(session, file, created, error))
                return false;
            // The reply's single uuid is the new file. Its uuid list holds the references the
            // engine reported as missing, unlike in AddFilesFrom, where the same list holds the
            // added files.
            reply->set_uuid(ToBytes(created.uuid));
            for (const CUUID& uuid : created.missingReferences)
                reply->add_uuids(ToBytes(uuid));
            return true;
        });
}

grpc::Status EngineService::ReadContent(grpc::ServerContext* context, const ReadRequest* request,
                                        grpc::ServerWriter<Chunk>* writer)
{
    const CStreamSlot slot(*this, *context);
    SBound bound;
    DBERROR error;
    // The chain stops at the first failure, so bound.engine is used only after Bind has succeeded.
    // A refused slot, a failed bind and an engine error all fill the same error and reach the
    // client through FinishDownload.
    const bool ok =
        slot.Taken(error) && Bind(*context, request->session(), bound, error) &&
        bound.engine->ReadContent(bound.id, UuidFrom(request->file()), ChunkWriter(*context, *writer), error);
    return FinishDownload(*context, *writer, ok, error);
}

grpc::Status EngineService::ReadUnit(grpc::ServerContext* context, const ReadRequest* request,
                                     grpc::ServerWriter<Chunk>* writer)
{
    const CStreamSlot slot(*this, *context);
    SBound bound;
    DBERROR error;
    // The same chain as in ReadContent, narrowed to the one unit the request names.
    const bool ok = slot.Taken(error) && Bind(*context, request->session(), bound, error) &&
                    bound.engine->ReadUnit(bound.id, UuidFrom(request->file()), request->unit(),
                                           ChunkWriter(*context, *writer), error);
    return FinishDownload(*context, *writer, ok, error);
}

grpc::Status EngineService::GetUnits(grpc::ServerContext* context, const ReadRequest* request, UnitsReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::vector<engine::UnitHeader> units;
                     if (!engine.GetUnits(session, UuidFrom(request->file()), units, error))
                         return false;
                     for (const engine::UnitHeader& unit : units)
                         ToProto(unit, *reply->add_units());
                     return true;
                 });
}

grpc::Status EngineService::ReadUnitBytes(grpc::ServerContext* context, const ReadRequest* request, BytesReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     // A request above 4194304 bytes is refused rather than shortened, so the
                     // client never mistakes a cut answer for the end of the unit. The test also
                     // ensures that the cast to size_t below loses nothing.
                     if (request->max_bytes() > kMaxReadBytes)
                         return EngineError::Fail(error, EngineError::errInvalidArgument,
                                                  "a request reads at most " + std::to_string(kMaxReadBytes) +
                                                      " bytes of a unit");
                     std::vector<std::uint8_t> bytes;
                     if (!engine.ReadUnitBytes(session, UuidFrom(request->file()), request->unit(), request->offset(),
                                               static_cast<std::size_t>(request->max_bytes()), bytes, error))
                         return false;
                     reply->set_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                     return true;
                 });
}

grpc::Status EngineService::ReadFileForCopy(grpc::ServerContext* context, const FileForCopyRequest* request,
                                            FileForCopyReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::IServerEngine::FileForCopy copy;
                     // Here a larger wish is lowered to the 4 MiB limit instead of being refused:
                     // a request for 10 MiB is passed on as 4 MiB, one for 1 MiB unchanged.
                     if (!engine.ReadFileForCopy(session, UuidFrom(request->file()),
                                                 std::min(request->max_data_bytes(), kMaxReadBytes), copy, error))
                         return false;
                     ToProto(copy.object, *reply->mutable_object());
                     for (const engine::UnitHeader& unit : copy.units)
                         ToProto(unit, *reply->add_units());
                     for (const std::vector<std::uint8_t>& bytes : copy.data)
                         reply->add_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                     // Tag, icon and preview are set only when the engine returned them. Calling a
                     // mutable_ accessor would by itself mark the field as present, so it must
                     // stay behind the test.
                     if (copy.versionTag)
                         ToProto(*copy.versionTag, *reply->mutable_tag());
                     for (const engine::HistoryRecord& entry : copy.history)
                         ToProto(entry, *reply->add_history());
                     if (copy.icon)
                         ToProto(*copy.icon, *reply->mutable_icon());
                     if (copy.preview)
                         ToProto(*copy.preview, *reply->mutable_preview());
                     for (const engine::ObjectRecord& object : copy.references)
                         ToProto(object, *reply->add_references());
                     return true;
                 });
}

grpc::Status EngineService::GetVersionTag(grpc::ServerContext* context, const ReadRequest* request,
                                          VersionTagReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::optional<engine::VersionTagRecord> tag;
                     if (!engine.GetVersionTag(session, UuidFrom(request->file()), tag, error))
                         return false;
                     // A file without a tag is a success with the field left unset, which the
                     // client can tell apart from a failed call by the result.
                     if (tag)
                         ToProto(*tag, *reply->mutable_tag());
                     return true;
                 });
}

grpc::Status EngineService::GetHistory(grpc::ServerContext* context, const ReadRequest* request, HistoryReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::vector<engine::HistoryRecord> history;
                     if (!engine.GetHistory(session, UuidFrom(request->file()), history, error))
                         return false;
                     for (const engine::HistoryRecord& entry : history)
                         ToProto(entry, *reply->add_history());
                     return true;
                 });
}

grpc::Status EngineService::GetPicture(grpc::ServerContext* context, const PictureRequest* request, PictureReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::optional<engine::PictureRecord> picture;
                     if (!engine.GetPicture(session, UuidFrom(request->file()),
                                            static_cast<engine::PictureRecord::EKind>(request->kind()), picture, error))
                         return false;
                     // As with the version tag, a missing picture is no error; the reply succeeds
                     // without the field.
                     if (picture)
                         ToProto(*picture, *reply->mutable_picture());
                     return true;
                 });
}

grpc::Status EngineService::SetPicture(grpc::ServerContext* context, const PictureRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     // A request without a picture is passed on as nullopt, so the engine can tell
                     // it from a picture whose fields are all empty.
                     return engine.SetPicture(session, UuidFrom(request->file()),
                                              static_cast<engine::PictureRecord::EKind>(request->kind()),
                                              PictureOf(request->has_picture(), request->picture()), error);
                 });
}

} // namespace kez::rpc
