#include "base/platform/kezrpc/RemoteServerEngine.h"

#include "base/platform/engineapi/EngineError.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kez::rpc {

namespace {

using DBERROR = CVDBConstants::DBERROR;

// Rows reserved ahead at most, whatever the server announces.
constexpr std::uint64_t kReservedRows = 65536;
// Objects named per request of a long list (about 300 KiB of ids), well within what any
// server takes.
constexpr std::size_t kUuidsPerRequest = 16384;

// The status of a stream that ended: one that ended well without its last message broke too.
grpc::Status Ended(const grpc::Status& status)
{
    if (!status.ok())
        return status;
    return {grpc::StatusCode::INTERNAL, "the stream ended before its last message"};
}

// Reads a stream's batches on a thread of its own, a few ahead of the caller, so that the
// next batches arrive while the caller visits one.
class CBatchReader
{
public:
    using Stream = grpc::ClientReader<ObjectBatch>;

    CBatchReader(grpc::ClientContext& context, Stream& stream) : m_context(context), m_stream(stream)
    {
        m_thread = std::thread([this] { Read(); });
    }
    ~CBatchReader() { Cancel(); }
    CBatchReader(const CBatchReader&) = delete;
    CBatchReader& operator=(const CBatchReader&) = delete;

    // The next batch; null once the stream ended (Finish then tells how).
    std::unique_ptr<ObjectBatch> Next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_queue.empty() || m_ended; });
        if (m_queue.empty())
            return nullptr;
        auto batch = std::move(m_queue.front());
        m_queue.pop_front();
        m_changed.notify_all();
        return batch;
    }

    // A batch visited, to be read into again.
    void Recycle(std::unique_ptr<ObjectBatch> batch)
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(batch));
    }

    // Stops reading: the stream is cancelled and drained.
    void Cancel()
    {
        if (!m_thread.joinable())
            return;
        m_context.TryCancel();
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
        m_stream.Finish();
    }

    // After Next answered null: the stream's status.
    grpc::Status Finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_stream.Finish();
    }

private:
    static constexpr std::size_t kAhead = 4;

    void Read()
    {
        for (;;) {
            std::unique_ptr<ObjectBatch> batch;
            {
                std::lock_guard lock(m_mutex);
                if (!m_free.empty()) {
                    batch = std::move(m_free.back());
                    m_free.pop_back();
                }
            }
            if (!batch)
                batch = std::make_unique<ObjectBatch>();
            const bool read = m_stream.Read(batch.get());
            std::unique_lock lock(m_mutex);
            if (!read || m_stopping) {
                m_ended = true;
                m_changed.notify_all();
                lock.unlock();
                if (read) {
                    ObjectBatch rest;
                    while (m_stream.Read(&rest)) {
                    }
                }
                return;
            }
            const bool last = batch->done();
            m_queue.push_back(std::move(batch));
            m_changed.notify_all();
            if (last) {
                m_ended = true;
                return;
            }
            m_changed.wait(lock, [&] { return m_queue.size() < kAhead || m_stopping; });
        }
    }

    grpc::ClientContext& m_context;
    Stream& m_stream;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<ObjectBatch>> m_queue;
    std::vector<std::unique_ptr<ObjectBatch>> m_free;
    bool m_ended = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace

// The objects are visited as each batch arrives, on the calling thread, holding nothing: a
// visitor may call the engine again. As the embedded engine counts, the object whose visit
// answers false is counted, and the call then answers true.
bool RemoteServerEngine::ReadObjects(grpc::ClientContext& context, ObjectStream stream, const ObjectVisitor& visit,
                                     int& count, DBERROR& error, const std::function<bool()>& proceed) const
{
    CBatchReader reader(context, *stream);
    engine::ObjectRecord record;
    for (auto batch = reader.Next(); batch; batch = reader.Next()) {
        for (const Object& object : batch->objects()) {
            FromProto(object, record);
            ++count;
            if (!visit(record)) {
                reader.Cancel();
                return true;
            }
        }
        if (batch->done()) {
            reader.Finish();
            return Outcome(batch->result(), error);
        }
        if (batch->proceed_asked() && proceed && !proceed()) {
            reader.Cancel();
            return true;
        }
        reader.Recycle(std::move(batch));
    }
    return RemoteChannel::Failed(Ended(reader.Finish()), error);
}

bool RemoteServerEngine::EnumTree(SessionId session, const EnumTreeQuery& query, const ObjectVisitor& visit, int& count,
                                  DBERROR& error)
{
    EnumTreeRequest request;
    ToProto(query, *request.mutable_query());
    return Enumerate(&Engine::Stub::EnumTree, session, request, visit, count, error);
}

bool RemoteServerEngine::EnumObjects(SessionId session, const std::vector<CUUID>& uuids, bool withIcons,
                                     const ObjectVisitor& visit, int& count, DBERROR& error)
{
    if (uuids.size() <= kUuidsPerRequest) {
        UuidListRequest request;
        for (const CUUID& uuid : uuids)
            request.add_uuids(ToBytes(uuid));
        request.set_with_icons(withIcons);
        return Enumerate(&Engine::Stub::EnumObjects, session, request, visit, count, error);
    }
    // A long list in several requests: each object once, in the list's order, as one request
    // would visit them.
    std::vector<CUUID> unique;
    {
        std::unordered_set<CUUID> seen;
        for (const CUUID& uuid : uuids) {
            if (seen.insert(uuid).second)
                unique.push_back(uuid);
        }
    }
    count = 0;
    bool stopped = false;
    const ObjectVisitor visitOn = [&](const engine::ObjectRecord& object) {
        stopped = !visit(object);
        return !stopped;
    };
    for (std::size_t first = 0; first < unique.size() && !stopped; first += kUuidsPerRequest) {
        UuidListRequest request;
        const std::size_t end = std::min(unique.size(), first + kUuidsPerRequest);
        for (std::size_t i = first; i < end; ++i)
            request.add_uuids(ToBytes(unique[i]));
        request.set_with_icons(withIcons);
        int visited = 0;
        const bool ok = Enumerate(&Engine::Stub::EnumObjects, session, request, visitOn, visited, error);
        count += visited;
        if (!ok)
            return false;
    }
    return true;
}

bool RemoteServerEngine::EnumByKeyword(SessionId session, std::int16_t keyword, const ObjectVisitor& visit, int& count,
                                       DBERROR& error)
{
    ObjectRequest request;
    request.set_value(keyword);
    return Enumerate(&Engine::Stub::EnumByKeyword, session, request, visit, count, error);
}

bool RemoteServerEngine::EnumFolderLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                         DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    return Enumerate(&Engine::Stub::EnumFolderLinks, session, request, visit, count, error);
}

bool RemoteServerEngine::EnumReferences(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                        DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    return Enumerate(&Engine::Stub::EnumReferences, session, request, visit, count, error);
}

bool RemoteServerEngine::EnumFileLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                       DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    return Enumerate(&Engine::Stub::EnumFileLinks, session, request, visit, count, error);
}

bool RemoteServerEngine::Search(SessionId session, const SearchFilter& filter, const ObjectVisitor& visit, int& count,
                                DBERROR& error)
{
    SearchRequest request;
    ToProto(filter, *request.mutable_filter());
    request.mutable_filter()->set_ask_proceed(static_cast<bool>(filter.proceed));
    return Enumerate(&Engine::Stub::Search, session, request, visit, count, error, filter.proceed);
}

// Each object the server is about to delete is asked about here, on the calling thread, and
// answered before the server goes on.
bool RemoteServerEngine::DeleteItems(SessionId session, const std::vector<CUUID>& uuids,
                                     const ContinueCheck& shouldContinue, std::vector<DeleteFailure>& failures,
                                     int& deleted, DBERROR& error)
{
    deleted = 0;
    failures.clear();
    // The embedded engine has nothing to check for no objects.
    if (uuids.empty())
        return true;
    std::string handle;
    if (!Handle(session, handle, error))
        return false;
    grpc::ClientContext context;
    m_channel->Prepare(context);
    const auto stream = m_channel->Stub().DeleteItems(&context);
    // A long list goes in several messages; a write that fails shows as the end of the stream.
    for (std::size_t first = 0; first < uuids.size(); first += kUuidsPerRequest) {
        DeleteItemsRequest part;
        if (first == 0)
            part.set_session(handle);
        const std::size_t end = std::min(uuids.size(), first + kUuidsPerRequest);
        for (std::size_t i = first; i < end; ++i)
            part.add_uuids(ToBytes(uuids[i]));
        part.set_more(end < uuids.size());
        if (!stream->Write(part))
            break;
    }
    DeleteItemsReply reply;
    while (stream->Read(&reply)) {
        if (reply.done()) {
            stream->WritesDone();
            stream->Finish();
            for (const DeleteItemsReply::Failure& failure : reply.failures()) {
                DeleteFailure& out = failures.emplace_back();
                out.uuid = UuidFrom(failure.uuid());
                out.path = failure.path();
                out.error = FromProto(failure.error());
            }
            deleted = reply.deleted();
            return Outcome(reply.result(), error);
        }
        if (reply.asked()) {
            DeleteItemsRequest answer;
            answer.set_stop(shouldContinue && !shouldContinue());
            stream->Write(answer);
        }
    }
    stream->WritesDone();
    return RemoteChannel::Failed(Ended(stream->Finish()), error);
}

// The result as the server's engine left it, whatever the outcome.
bool RemoteServerEngine::ExecuteRql(SessionId session, std::string_view statement, RqlResult& result, DBERROR& error)
{
    result.Clear();
    std::string handle;
    if (!Handle(session, handle, error))
        return false;
    if (const std::uint64_t limit = m_maxRql.load(); limit != 0 && statement.size() > limit)
        return engine::EngineError::Fail(error, engine::EngineError::errInvalidArgument,
                                         "the RQL statement is longer than the server takes (" + std::to_string(limit) +
                                             " bytes)");
    RqlRequest request;
    request.set_session(std::move(handle));
    request.set_statement(std::string(statement));
    if (!Fits(request, error))
        return false;

    grpc::ClientContext context;
    m_channel->Prepare(context);
    const auto stream = m_channel->Stub().ExecuteRql(&context, request);
    RqlResult received;
    bool head = true;
    RqlReply reply;
    while (stream->Read(&reply)) {
        if (head) {
            FromProtoHead(reply, received);
            received.rows.clear();
            received.rows.reserve(static_cast<std::size_t>(std::min(reply.row_count(), kReservedRows)));
            head = false;
        }
        for (const RqlReply::Row& row : reply.rows())
            FromProto(row, received.rows.emplace_back());
        if (reply.done()) {
            stream->Finish();
            result = std::move(received);
            return Outcome(reply.result(), error);
        }
    }
    return RemoteChannel::Failed(Ended(stream->Finish()), error);
}

} // namespace kez::rpc
