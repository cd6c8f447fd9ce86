/*
 * Moves file content between the caller and the server, as streams for uploads and downloads and
 * as single calls for bounded data. Uploads look up the session's handle, put it with the call's
 * fields in a head part and run SendUpload, whose body writes the file records or, through
 * SendUnits, the units' bytes. Downloads go from Download to ReceiveChunks and on to the sink. The
 * remaining methods use Call. A stream has two outcomes, checked in this order: the gRPC status,
 * then the server's own result in the reply or the last chunk.
 */
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Uploads run the caller's readers (or file source) here, before the call ends, and send the
// bytes in parts of at most kContentChunkSize; the server writes once it holds them all.
// Downloads hand each chunk to the caller's sink as it arrives, on the calling thread.

namespace kez::rpc {

namespace {

using DBERROR = CVDBConstants::DBERROR;
using engine::EngineError;
using engine::kContentChunkSize;

// Files sent per part, and the bytes after which a part goes out before it is full.
constexpr int kFilesPerPart = 2048;
// Whichever limit is met first sends the part. Records of 1000 bytes go out 263 at a time, since
// 262 make 262000 bytes and 256 KiB is 262144; records of 100 bytes go out 2048 at a time.
constexpr std::size_t kPartBytes = std::size_t{256} << 10;
// Bytes one ReadUnitBytes request reads at most.
constexpr std::size_t kReadBytes = std::size_t{4} << 20;

using PartWriter = std::function<bool(const UploadPart& part)>;
using UploadMethod = std::unique_ptr<grpc::ClientWriter<UploadPart>> (Engine::Stub::*)(grpc::ClientContext*,
                                                                                       UploadReply*);
using DownloadMethod = std::unique_ptr<grpc::ClientReader<Chunk>> (Engine::Stub::*)(grpc::ClientContext*,
                                                                                    const ReadRequest&);

// Sends an upload: head (which names the call and the session), then what body writes, then the
// last part. A body that throws abandons the upload, and the server writes nothing.
grpc::Status SendUpload(RemoteChannel& channel, UploadMethod method, const UploadPart& head,
                        const std::function<bool(const PartWriter&)>& body, UploadReply& reply)
{
    grpc::ClientContext context;
    channel.Prepare(context);
    const std::unique_ptr<grpc::ClientWriter<UploadPart>> writer = (channel.Stub().*method)(&context, &reply);
    // Takes effect when body throws. The cancel has to come before Finish, which would otherwise
    // wait for the answer of a server that still expects parts. Being declared after context and
    // writer, the guard is destroyed before them.
    struct SAbandon
    {
        grpc::ClientContext& context;
        grpc::ClientWriter<UploadPart>& writer;
        bool finished = false;
        ~SAbandon()
        {
            if (finished)
                return;
            context.TryCancel();
            writer.Finish();
        }
    } abandon{context, *writer};
    const PartWriter write = [&](const UploadPart& part) { return writer->Write(part); };
    // A write fails once the server has answered (a refusal) or the stream broke; Finish tells.
    if (write(head) && body(write)) {
        // The mark that tells a complete upload from one that merely stopped. body may answer
        // false only after a failed write: on a healthy stream Finish would wait for a server that
        // itself waits for more parts.
        UploadPart last;
        last.set_done(true);
        if (write(last))
            writer->WritesDone();
    }
    // Set before Finish so that the guard does not finish the stream a second time.
    abandon.finished = true;
    return writer->Finish();
}

// One unit to send: its header (sent when the units are headed) and its reader (none: empty).
struct SUnitSource
{
    const engine::UnitHeader* header = nullptr;
    const engine::ContentReader* reader = nullptr;
};

// Sends the units' bytes as their readers give them, each chunk filled as the engine fills its
// own; headed units begin with a part that carries unit_start and the header. A reader that
// fails (-1, or more bytes than asked) is sent as failed; only the remaining headers follow, so
// that the server's engine judges every unit as the embedded one would.
bool SendUnits(const PartWriter& write, const std::vector<SUnitSource>& units, bool headed)
{
    // Stays set for the units that follow, whose readers are then not called.
    bool failed = false;
    for (const SUnitSource& unit : units) {
        UploadPart part;
        if (headed) {
            part.set_unit_start(true);
            ToProto(*unit.header, *part.mutable_unit());
        }
        bool pending = headed; // the unit's start still has to go out
        // A unit without a reader skips the loop; if headed, its start goes out alone after it.
        bool atEnd = failed || unit.reader == nullptr || !*unit.reader;
        while (!atEnd) {
            std::string& data = *part.mutable_data();
            data.resize(kContentChunkSize);
            std::size_t filled = 0;
            // A short read is not the end; only 0 is. Reading goes on until the chunk is full, so
            // a reader that gives 60 bytes, then 40, then 0 yields one part of 100 bytes.
            while (filled < kContentChunkSize) {
                const long got = (*unit.reader)(data.data() + filled, kContentChunkSize - filled);
                // The negative test comes first, as the cast would turn -1 into a huge size. A
                // count above what was asked is not added to filled, so the resize below keeps
                // only the bytes of the earlier good reads.
                if (got < 0 || static_cast<std::size_t>(got) > kContentChunkSize - filled) {
                    failed = true;
                    break;
                }
                if (got == 0) {
                    atEnd = true;
                    break;
                }
                filled += static_cast<std::size_t>(got);
            }
            data.resize(filled);
            if (failed) {
                // The failure travels with the bytes read so far, even when there are none.
                part.set_failed(true);
                atEnd = true;
            }
            // Drops the empty chunk that turns up when the content ends exactly at a chunk's edge.
            // An empty unit that is headed is still pending and goes out with its header; empty
            // content without a header sends nothing between the head and the last part.
            if (data.empty() && !failed && !pending)
                break;
            if (!write(part))
                return false;
            // Clears unit_start and the header too, so that the unit's later chunks do not begin a
            // new unit.
            part.Clear();
            pending = false;
        }
        // Still pending here is a headed unit that has no reader or comes after a failed one.
        if (pending && !write(part))
            return false;
    }
    return true;
}

// Whether a download ended with its result, stopped at the sink's word, or broke.
enum class EDownload
{
    // The stream closed with an OK status and its last message came; the result in that message
    // may still be an error.
    finished,
    // Neither result nor status has been set in this case.
    stopped,
    broken,
};

// Reads a download into sink; result is the last message's, status the broken stream's.
EDownload ReceiveChunks(RemoteChannel& channel, DownloadMethod method, const ReadRequest& request,
                        const engine::ContentSink& sink, Result& result, grpc::Status& status)
{
    grpc::ClientContext context;
    channel.Prepare(context);
    const std::unique_ptr<grpc::ClientReader<Chunk>> stream = (channel.Stub().*method)(&context, request);
    // A sink that throws abandons the download.
    struct SCancel
    {
        grpc::ClientContext& context;
        grpc::ClientReader<Chunk>& stream;
        bool finished = false;
        ~SCancel()
        {
            if (finished)
                return;
            // Runs for a sink that answered false as well as for one that threw. After the cancel,
            // messages that had already arrived are read away, because Finish on a reader is meant
            // to follow a Read that answered false.
            context.TryCancel();
            Chunk rest;
            while (stream.Read(&rest)) {
            }
            stream.Finish();
        }
    } cancel{context, *stream};
    Chunk chunk;
    bool done = false;
    while (stream->Read(&chunk)) {
        if (chunk.done()) {
            result = chunk.result();
            done = true;
            // Goes on reading instead of leaving the loop, so that Finish below is called at the
            // stream's real end.
            continue;
        }
        // Data after the last message is ignored, and the sink is not called for an empty chunk.
        if (done || chunk.data().empty())
            continue;
        if (!sink(chunk.data().data(), chunk.data().size()))
            return EDownload::stopped;
    }
    cancel.finished = true;
    status = stream->Finish();
    // An OK stream without its last message was cut short. Without this test the bytes received so
    // far would count as the whole content, judged by a result nobody sent.
    if (status.ok() && !done)
        status = grpc::Status(grpc::StatusCode::INTERNAL, "the stream ended before its last message");
    return status.ok() ? EDownload::finished : EDownload::broken;
}

} // namespace

// The ids reach uuids only when the server accepted the upload; on failure the vector keeps what
// it held. An empty next is allowed and makes an upload with no files.
bool RemoteServerEngine::AddFilesFrom(SessionId session, const CUUID& folder, const NewFileSource& next,
                                      std::vector<CUUID>& uuids, DBERROR& error)
{
    std::string handle;
    if (!Handle(session, handle, error))
        return false;
    UploadPart head;
    head.set_session(std::move(handle));
    head.mutable_add_files()->set_folder(ToBytes(folder));
    UploadReply reply;
    const grpc::Status status = SendUpload(
        *m_channel, &Engine::Stub::AddFilesFrom, head,
        [&](const PartWriter& write) {
            // One record for every call, as the embedded engine hands it to next.
            engine::NewFileRecord record;
            UploadPart part;
            std::size_t bytes = 0;
            while (next && next(record)) {
                NewFile& file = *part.add_files();
                ToProto(record, file);
                // Measures the file as encoded. The limit is tested after the file was added, so a
                // part may go over kPartBytes by less than the size of its last file.
                bytes += file.ByteSizeLong();
                if (part.files_size() < kFilesPerPart && bytes < kPartBytes)
                    continue;
                if (!write(part))
                    return false;
                part.Clear();
                bytes = 0;
            }
            // Sends the remainder that did not fill a part, and no part when nothing is left.
            return part.files_size() == 0 || write(part);
        },
        reply);
    if (!status.ok())
        return RemoteChannel::Failed(status, error);
    if (!Outcome(reply.result(), error))
        return false;
    std::vector<CUUID> added;
    added.reserve(static_cast<std::size_t>(reply.uuids_size()));
    for (const std::string& uuid : reply.uuids())
        added.push_back(UuidFrom(uuid));
    uuids = std::move(added);
    return true;
}

bool RemoteServerEngine::WriteContent(SessionId session, const CUUID& file, const ContentReader& reader,
                                      const ContentWriteOptions& options, DBERROR& error)
{
    // Checked here because SendUnits takes a missing reader for empty content, and the upload
    // would then go through with no bytes.
    if (!reader)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "no source for the content");
    std::string handle;
    if (!Handle(session, handle, error))
        return false;
    UploadPart head;
    head.set_session(std::move(handle));
    WriteContentHead& content = *head.mutable_write_content();
    content.set_file(ToBytes(file));
    ToProto(options, *content.mutable_options());
    // The header may be null since SendUnits looks at it only for headed units. Pointing at reader
    // is fine because the upload ends before this method returns.
    const std::vector<SUnitSource> units = {SUnitSource{nullptr, &reader}};
    UploadReply reply;
    const grpc::Status status = SendUpload(
        *m_channel, &Engine::Stub::WriteContent, head,
        [&](const PartWriter& write) { return SendUnits(write, units, false); }, reply);
    if (!status.ok())
        return RemoteChannel::Failed(status, error);
    return Outcome(reply.result(), error);
}

bool RemoteServerEngine::ReadContent(SessionId session, const CUUID& file, const ContentSink& sink, DBERROR& error)
{
    return Download(&Engine::Stub::ReadContent, session, file, std::nullopt, sink, error);
}

bool RemoteServerEngine::GetUnits(SessionId session, const CUUID& file, std::vector<UnitHeader>& units, DBERROR& error)
{
    units.clear();
    ReadRequest request;
    request.set_file(ToBytes(file));
    UnitsReply reply;
    if (!Call(&Engine::Stub::GetUnits, session, request, reply, error))
        return false;
    units.reserve(static_cast<std::size_t>(reply.units_size()));
    // Inside this class UnitHeader names the engine's record, so the protocol's message needs its
    // namespace.
    for (const rpc::UnitHeader& unit : reply.units()) {
        engine::UnitHeader header;
        FromProto(unit, header);
        units.push_back(std::move(header));
    }
    return true;
}

bool RemoteServerEngine::ReadUnit(SessionId session, const CUUID& file, std::uint32_t unit, const ContentSink& sink,
                                  DBERROR& error)
{
    return Download(&Engine::Stub::ReadUnit, session, file, unit, sink, error);
}

bool RemoteServerEngine::Download(DownloadMethod method, SessionId session, const CUUID& file,
                                  std::optional<std::uint32_t> unit, const ContentSink& sink, DBERROR& error) const
{
    if (!sink)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "no receiver for the content");
    std::string handle;
    if (!Handle(session, handle, error))
        return false;
    ReadRequest request;
    request.set_session(std::move(handle));
    request.set_file(ToBytes(file));
    // Tests for presence, not value, so unit 0 is sent as well; ReadContent passes nullopt and
    // leaves the field unset.
    if (unit)
        request.set_unit(*unit);
    Result result;
    grpc::Status status;
    switch (ReceiveChunks(*m_channel, method, request, sink, result, status)) {
    case EDownload::stopped:
        // As embedded: a sink's false ends the read well.
        return true;
    case EDownload::broken:
        return RemoteChannel::Failed(status, error);
    case EDownload::finished:
        break;
    }
    // A stream that ran to its end can still carry the server's error, and the sink may have had
    // chunks by then.
    return Outcome(result, error);
}

// A large read goes in several requests, each at most kReadBytes, joined; a shorter answer is
// the unit's end.
bool RemoteServerEngine::ReadUnitBytes(SessionId session, const CUUID& file, std::uint32_t unit, std::uint64_t offset,
                                       std::size_t maxBytes, std::vector<std::uint8_t>& bytes, DBERROR& error)
{
    bytes.clear();
    std::vector<std::uint8_t> joined;
    std::uint64_t at = offset;
    std::size_t left = maxBytes;
    // Runs at least once, so a maxBytes of 0 still asks the server and can bring back its error.
    // For 10 MiB where 9 MiB remain after offset, it asks for 4, 4 and 2 MiB, and the third
    // answer, 1 MiB, ends the loop.
    do {
        const std::size_t want = std::min(left, kReadBytes);
        ReadRequest request;
        request.set_file(ToBytes(file));
        request.set_unit(unit);
        request.set_offset(at);
        request.set_max_bytes(want);
        BytesReply reply;
        if (!Call(&Engine::Stub::ReadUnitBytes, session, request, reply, error))
            return false;
        const std::string& data = reply.data();
        // Also keeps left from wrapping around in the subtraction below.
        if (data.size() > want)
            return RemoteChannel::Failed({grpc::StatusCode::INTERNAL, "the server answered more bytes than asked"},
                                         error);
        joined.insert(joined.end(), data.begin(), data.end());
        at += data.size();
        left -= data.size();
        if (data.size() < want)
            break;
    } while (left > 0);
    // Handed over only after the last request succeeded, so a failure part way leaves bytes empty.
    bytes = std::move(joined);
    return true;
}

bool RemoteServerEngine::WriteUnits(SessionId session, const CUUID& file, const std::vector<NewUnit>& units,
                                    const std::optional<VersionTagRecord>& versionTag,
                                    const ContentWriteOptions& options, DBERROR& error)
{
    std::string handle;
    if (!Handle(session, handle, error))
        return false;
    UploadPart head;
    head.set_session(std::move(handle));
    WriteUnitsHead& write = *head.mutable_write_units();
    write.set_file(ToBytes(file));
    if (versionTag)
        ToProto(*versionTag, *write.mutable_version_tag());
    ToProto(options, *write.mutable_options());
    // The sources point into the caller's units, which must stay in place until SendUpload
    // returns. Their order is the order in which the units are sent and their readers run.
    std::vector<SUnitSource> sources;
    sources.reserve(units.size());
    for (const NewUnit& unit : units)
        sources.push_back(SUnitSource{&unit.header, &unit.reader});
    UploadReply reply;
    const grpc::Status status = SendUpload(
        *m_channel, &Engine::Stub::WriteUnits, head,
        [&](const PartWriter& send) { return SendUnits(send, sources, true); }, reply);
    if (!status.ok())
        return RemoteChannel::Failed(status, error);
    return Outcome(reply.result(), error);
}

// Gets the object, its units, small data and the related records in a single reply. copy is filled
// step by step and may be partly filled after a failure, so its contents count only when the
// answer is true.
bool RemoteServerEngine::ReadFileForCopy(SessionId session, const CUUID& file, std::uint64_t maxDataBytes,
                                         FileForCopy& copy, DBERROR& error)
{
    copy = {};
    FileForCopyRequest request;
    request.set_file(ToBytes(file));
    // Capped at 4 MiB however much the caller allows; the check of the total below uses this
    // capped value.
    request.set_max_data_bytes(std::min<std::uint64_t>(maxDataBytes, kReadBytes));
    FileForCopyReply reply;
    if (!Call(&Engine::Stub::ReadFileForCopy, session, request, reply, error))
        return false;
    FromProto(reply.object(), copy.object);
    std::uint64_t total = 0;
    for (const rpc::UnitHeader& unit : reply.units()) {
        engine::UnitHeader header;
        FromProto(unit, header);
        // Only units with flag 0 count as data; the others have a header here but no entry in
        // copy.data.
        if (header.flag == 0)
            total += header.size;
        copy.units.push_back(std::move(header));
    }
    // A file whose data is over the limit has to come without bytes. With a limit of 4 MiB, units
    // of 3 and 2 MiB make 5 MiB: a reply with data is refused, and one without passes and leaves
    // copy.data empty.
    if (total > request.max_data_bytes() && reply.data_size() > 0)
        return RemoteChannel::Failed({grpc::StatusCode::INTERNAL, "the server answered more bytes than asked"}, error);
    for (const std::string& bytes : reply.data())
        copy.data.emplace_back(bytes.begin(), bytes.end());
    // The bytes, when sent, are those of every data unit, each whole.
    if (!copy.data.empty()) {
        // next walks copy.data while the loop walks the units. A unit of 10 bytes, one with a flag
        // other than 0 and one of 20 bytes need exactly two entries, of 10 and 20 bytes. A data
        // unit of size 0 needs its own empty entry.
        std::size_t next = 0;
        for (const engine::UnitHeader& header : copy.units) {
            if (header.flag != 0)
                continue;
            if (next >= copy.data.size() || copy.data[next].size() != header.size)
                return RemoteChannel::Failed(
                    {grpc::StatusCode::INTERNAL, "the server answered bytes that do not fit the units"}, error);
            ++next;
        }
        // Entries left over belong to no unit, so the pairing cannot be relied on.
        if (next != copy.data.size())
            return RemoteChannel::Failed(
                {grpc::StatusCode::INTERNAL, "the server answered bytes that do not fit the units"}, error);
    }
    // Tag, icon and preview are optional; what the reply lacks stays empty from the reset at the
    // top.
    if (reply.has_tag()) {
        engine::VersionTagRecord tag;
        FromProto(reply.tag(), tag);
        copy.versionTag = std::move(tag);
    }
    for (const History& entry : reply.history()) {
        engine::HistoryRecord record;
        FromProto(entry, record);
        copy.history.push_back(std::move(record));
    }
    if (reply.has_icon()) {
        engine::PictureRecord picture;
        FromProto(reply.icon(), picture);
        copy.icon = std::move(picture);
    }
    if (reply.has_preview()) {
        engine::PictureRecord picture;
        FromProto(reply.preview(), picture);
        copy.preview = std::move(picture);
    }
    for (const rpc::Object& object : reply.references()) {
        engine::ObjectRecord record;
        FromProto(object, record);
        copy.references.push_back(std::move(record));
    }
    return true;
}

bool RemoteServerEngine::GetVersionTag(SessionId session, const CUUID& file, std::optional<VersionTagRecord>& tag,
                                       DBERROR& error)
{
    // Reset first, so that a tag from an earlier call cannot pass for this file's. A true answer
    // with an empty tag means the reply carried none.
    tag.reset();
    ReadRequest request;
    request.set_file(ToBytes(file));
    VersionTagReply reply;
    if (!Call(&Engine::Stub::GetVersionTag, session, request, reply, error))
        return false;
    if (reply.has_tag()) {
        engine::VersionTagRecord record;
        FromProto(reply.tag(), record);
        tag = std::move(record);
    }
    return true;
}

bool RemoteServerEngine::GetHistory(SessionId session, const CUUID& object, std::vector<HistoryRecord>& history,
                                    DBERROR& error)
{
    history.clear();
    ReadRequest request;
    request.set_file(ToBytes(object));
    HistoryReply reply;
    if (!Call(&Engine::Stub::GetHistory, session, request, reply, error))
        return false;
    history.reserve(static_cast<std::size_t>(reply.history_size()));
    for (const History& entry : reply.history()) {
        engine::HistoryRecord record;
        FromProto(entry, record);
        history.push_back(std::move(record));
    }
    return true;
}

bool RemoteServerEngine::GetPicture(SessionId session, const CUUID& file, PictureRecord::EKind kind,
                                    std::optional<PictureRecord>& picture, DBERROR& error)
{
    // picture is empty after a failure too; only the return value tells that from a reply without
    // a picture.
    picture.reset();
    PictureRequest request;
    request.set_file(ToBytes(file));
    request.set_kind(kind);
    PictureReply reply;
    if (!Call(&Engine::Stub::GetPicture, session, request, reply, error))
        return false;
    if (reply.has_picture()) {
        engine::PictureRecord record;
        FromProto(reply.picture(), record);
        picture = std::move(record);
    }
    return true;
}

bool RemoteServerEngine::SetPicture(SessionId session, const CUUID& file, PictureRecord::EKind kind,
                                    const std::optional<PictureRecord>& picture, DBERROR& error)
{
    PictureRequest request;
    request.set_file(ToBytes(file));
    request.set_kind(kind);
    // Without a picture the field stays unset, which protobuf keeps apart from a picture message
    // with empty fields.
    if (picture)
        ToProto(*picture, *request.mutable_picture());
    ResultReply reply;
    return Call(&Engine::Stub::SetPicture, session, request, reply, error);
}

bool RemoteServerEngine::CreateFileWithContent(SessionId session, const NewFileWithContent& file, CreatedFile& created,
                                               DBERROR& error)
{
    created = {};
    std::string handle;
    if (!Handle(session, handle, error))
        return false;
    // The file's whole description goes in the head, ahead of the units, whose headers and bytes
    // then follow as in WriteUnits.
    UploadPart head;
    head.set_session(std::move(handle));
    CreateFileHead& out = *head.mutable_create_file();
    out.set_folder(ToBytes(file.folder));
    out.set_name(file.name);
    out.set_type(file.type);
    out.set_uuid(ToBytes(file.uuid));
    out.set_owner(file.owner);
    // The flag tells rights of 0 from no rights given; in the second case the 0 sent is only a
    // filler. The expected checksum below is sent in the same way.
    out.set_has_rights(file.rights.has_value());
    out.set_rights(file.rights.value_or(0));
    out.set_created(file.created);
    out.set_modified(file.modified);
    out.set_expiration(file.expiration);
    for (const std::int16_t id : file.keywords)
        out.add_keywords(id);
    out.set_original_checksum(file.originalChecksum);
    out.set_has_expected_checksum(file.expectedChecksum.has_value());
    out.set_expected_checksum(file.expectedChecksum ? file.expectedChecksum->ToUInt64() : 0);
    if (file.versionTag)
        ToProto(*file.versionTag, *out.mutable_version_tag());
    for (const engine::HistoryRecord& entry : file.history)
        ToProto(entry, *out.add_history());
    out.set_history_changes(file.historyChanges);
    out.set_history_extra(file.historyExtra);
    if (file.icon)
        ToProto(*file.icon, *out.mutable_icon());
    if (file.preview)
        ToProto(*file.preview, *out.mutable_preview());
    for (const CUUID& uuid : file.references)
        out.add_references(ToBytes(uuid));
    std::vector<SUnitSource> sources;
    sources.reserve(file.units.size());
    for (const NewUnit& unit : file.units)
        sources.push_back(SUnitSource{&unit.header, &unit.reader});
    UploadReply reply;
    const grpc::Status status = SendUpload(
        *m_channel, &Engine::Stub::CreateFileWithContent, head,
        [&](const PartWriter& write) { return SendUnits(write, sources, true); }, reply);
    if (!status.ok())
        return RemoteChannel::Failed(status, error);
    if (!Outcome(reply.result(), error))
        return false;
    // The new file's id has its own field; uuids lists references here, whereas in the reply to
    // AddFilesFrom it lists the added files.
    created.uuid = UuidFrom(reply.uuid());
    created.missingReferences.reserve(static_cast<std::size_t>(reply.uuids_size()));
    for (const std::string& uuid : reply.uuids())
        created.missingReferences.push_back(UuidFrom(uuid));
    return true;
}

} // namespace kez::rpc
