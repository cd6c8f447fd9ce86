#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/EngineService.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kez::rpc {

namespace {

using DBERROR = CVDBConstants::DBERROR;

// A message of a stream is sent once its records pass this many bytes, whatever the batch:
// icons and RQL values can make a full batch large; so no message grows past 1 MiB.
constexpr std::size_t kBatchBytes = std::size_t{512} << 10;
// How long a deletion waits for the client's answer to an ask, and after its last reply for
// the client to end its side.
constexpr std::chrono::seconds kAnswerTimeout{30};
// Objects one deletion takes.
constexpr std::size_t kMaxDeleteItems = 1000000;

grpc::Status Gone()
{
    return {grpc::StatusCode::CANCELLED, "the client has gone"};
}

std::vector<CUUID> UuidsFrom(const google::protobuf::RepeatedPtrField<std::string>& bytes)
{
    std::vector<CUUID> uuids;
    uuids.reserve(static_cast<std::size_t>(bytes.size()));
    for (const std::string& uuid : bytes)
        uuids.push_back(UuidFrom(uuid));
    return uuids;
}

// The objects of an enumeration as they are visited, sent each time a batch is full. A thread
// of its own writes the batches, so that the engine reads the next ones meanwhile; at most
// kQueuedBatches wait for it. Once a write failed or the client cancelled, every visit answers
// false.
class CObjectStream
{
public:
    CObjectStream(grpc::ServerContext& context, grpc::ServerWriter<ObjectBatch>& writer, std::size_t batch)
        : m_context(context), m_writer(writer), m_batch(std::max<std::size_t>(batch, 1)),
          m_pending(std::make_unique<ObjectBatch>())
    {
        m_thread = std::thread([this] { Write(); });
    }
    ~CObjectStream() { Stop(); }
    CObjectStream(const CObjectStream&) = delete;
    CObjectStream& operator=(const CObjectStream&) = delete;

    bool Add(const engine::ObjectRecord& object)
    {
        if (m_gone.load(std::memory_order_relaxed))
            return false;
        ToProto(object, *m_pending->add_objects(), &m_objects);
        m_bytes += kObjectBytes + object.name.size() + object.linkName.size() + object.folderPath.size() +
                   object.originalChecksum.size() + object.icon.size() + 2 * object.keywords.size();
        if (static_cast<std::size_t>(m_pending->objects_size()) < m_batch && m_bytes < kBatchBytes)
            return true;
        return Send();
    }

    // A search's question whether to go on: sends the pending objects with the question and
    // goes on while the client is there. The client answers by cancelling the stream.
    bool AskProceed()
    {
        if (m_gone.load())
            return false;
        m_pending->set_proceed_asked(true);
        return Send();
    }

    // The last message: the pending objects, the call's outcome and its count, once every
    // batch before it is written.
    grpc::Status Finish(bool ok, const DBERROR& error, int count)
    {
        m_pending->set_done(true);
        SetResult(ok, error, *m_pending->mutable_result());
        m_pending->set_count(count);
        Send();
        Stop();
        if (m_gone.load())
            return Gone();
        return grpc::Status::OK;
    }

private:
    // A batch's records beside their texts, for the bound on a message's size.
    static constexpr std::size_t kObjectBytes = 96;
    static constexpr std::size_t kQueuedBatches = 4;

    bool Send()
    {
        if (m_context.IsCancelled())
            m_gone = true;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_queue.size() < kQueuedBatches || m_gone.load(); });
            if (!m_gone.load())
                m_queue.push_back(std::move(m_pending));
            if (!m_free.empty()) {
                m_pending = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        m_changed.notify_all();
        if (!m_pending)
            m_pending = std::make_unique<ObjectBatch>();
        m_pending->Clear();
        m_objects.any = false;
        m_bytes = 0;
        return !m_gone.load();
    }

    void Write()
    {
        for (;;) {
            std::unique_ptr<ObjectBatch> batch;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return !m_queue.empty() || m_stopping; });
                if (m_queue.empty())
                    return;
                batch = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_changed.notify_all();
            if (!m_gone.load() && !m_writer.Write(*batch)) {
                m_gone = true;
                std::lock_guard lock(m_mutex);
                m_queue.clear();
            }
            {
                // Written batches are filled again: their records keep their memory.
                std::lock_guard lock(m_mutex);
                m_free.push_back(std::move(batch));
            }
            m_changed.notify_all();
        }
    }

    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    grpc::ServerContext& m_context;
    grpc::ServerWriter<ObjectBatch>& m_writer;
    const std::size_t m_batch;
    std::unique_ptr<ObjectBatch> m_pending;
    std::size_t m_bytes = 0;
    std::atomic<bool> m_gone{false};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<ObjectBatch>> m_queue;
    std::vector<std::unique_ptr<ObjectBatch>> m_free;
    SObjectBatchContext m_objects;
    bool m_stopping = false;
    std::thread m_thread;
};

// The client's answers to a deletion's asks. Its messages are read on a thread of their own so
// that an ask waits for its answer at most kAnswerTimeout; no answer, a broken stream or an
// answer to stop stops the deletion, and every ask after that answers false unasked. Only one
// message is read per ask, so a client cannot make the service hold more.
class CDeleteAnswers
{
public:
    using Stream = grpc::ServerReaderWriter<DeleteItemsReply, DeleteItemsRequest>;

    CDeleteAnswers(grpc::ServerContext& context, Stream& stream) : m_context(context), m_stream(stream)
    {
        m_reader = std::thread([this] { Run(); });
    }

    ~CDeleteAnswers() { End(); }
    CDeleteAnswers(const CDeleteAnswers&) = delete;
    CDeleteAnswers& operator=(const CDeleteAnswers&) = delete;

    // Announces the next object and answers whether to delete it.
    bool Ask()
    {
        if (m_stopped)
            return false;
        DeleteItemsReply asked;
        asked.set_asked(true);
        if (!m_stream.Write(asked)) {
            m_stopped = true;
            return false;
        }
        std::unique_lock lock(m_mutex);
        m_wanted = true;
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, kAnswerTimeout, [this] { return m_answered || m_ended; }) || !m_answered) {
            m_stopped = true;
            return false;
        }
        m_answered = false;
        m_stopped = m_answer.stop();
        return !m_stopped;
    }

    // After the last reply: waits for the client to end its side (at most kAnswerTimeout, then
    // the call is cancelled), so that the stream is done with before the call returns.
    void End()
    {
        if (!m_reader.joinable())
            return;
        {
            std::unique_lock lock(m_mutex);
            m_ending = true;
            m_changed.notify_all();
            if (!m_changed.wait_for(lock, kAnswerTimeout, [this] { return m_ended; }))
                m_context.TryCancel();
        }
        m_reader.join();
    }

private:
    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_wanted || m_ending; });
            m_wanted = false;
            lock.unlock();
            DeleteItemsRequest request;
            const bool read = m_stream.Read(&request);
            lock.lock();
            if (!read) {
                m_ended = true;
                m_changed.notify_all();
                return;
            }
            if (!m_ending) {
                m_answer = std::move(request);
                m_answered = true;
                m_changed.notify_all();
            }
        }
    }

    grpc::ServerContext& m_context;
    Stream& m_stream;
    bool m_stopped = false; // the deletion's thread only

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_wanted = false;   // an ask waits for a message
    bool m_answered = false; // m_answer holds a message not yet taken
    bool m_ending = false;   // the last reply is written: read until the client's end
    bool m_ended = false;    // the client's side has ended or broken
    DeleteItemsRequest m_answer;
    std::thread m_reader;
};

} // namespace

grpc::Status EngineService::Enumerate(grpc::ServerContext& context, const std::string& handle,
                                      grpc::ServerWriter<ObjectBatch>& writer, const EnumerationCall& run) const
{
    const CStreamSlot slot(*this, context);
    CObjectStream out(context, writer, m_options.batch);
    SBound bound;
    DBERROR error;
    int count = 0;
    const bool ok = slot.Taken(error) && Bind(context, handle, bound, error) &&
                    run(
                        *bound.engine, bound.id, [&out](const engine::ObjectRecord& object) { return out.Add(object); },
                        count, error);
    return out.Finish(ok, error, count);
}

grpc::Status EngineService::EnumTree(grpc::ServerContext* context, const EnumTreeRequest* request,
                                     grpc::ServerWriter<ObjectBatch>* writer)
{
    engine::EnumTreeQuery query;
    FromProto(request->query(), query);
    return Enumerate(*context, request->session(), *writer,
                     [&](engine::IServerEngine& engine, engine::SessionId session,
                         const engine::IServerEngine::ObjectVisitor& visit, int& count,
                         DBERROR& error) { return engine.EnumTree(session, query, visit, count, error); });
}

grpc::Status EngineService::EnumObjects(grpc::ServerContext* context, const UuidListRequest* request,
                                        grpc::ServerWriter<ObjectBatch>* writer)
{
    const std::vector<CUUID> uuids = UuidsFrom(request->uuids());
    return Enumerate(*context, request->session(), *writer,
                     [&](engine::IServerEngine& engine, engine::SessionId session,
                         const engine::IServerEngine::ObjectVisitor& visit, int& count, DBERROR& error) {
                         return engine.EnumObjects(session, uuids, request->with_icons(), visit, count, error);
                     });
}

grpc::Status EngineService::EnumByKeyword(grpc::ServerContext* context, const ObjectRequest* request,
                                          grpc::ServerWriter<ObjectBatch>* writer)
{
    if (request->value() < std::numeric_limits<std::int16_t>::min() ||
        request->value() > std::numeric_limits<std::int16_t>::max())
        return {grpc::StatusCode::INVALID_ARGUMENT, "a keyword id is 16 bits"};
    const auto keyword = static_cast<std::int16_t>(request->value());
    return Enumerate(*context, request->session(), *writer,
                     [&](engine::IServerEngine& engine, engine::SessionId session,
                         const engine::IServerEngine::ObjectVisitor& visit, int& count,
                         DBERROR& error) { return engine.EnumByKeyword(session, keyword, visit, count, error); });
}

grpc::Status EngineService::EnumFolderLinks(grpc::ServerContext* context, const ObjectRequest* request,
                                            grpc::ServerWriter<ObjectBatch>* writer)
{
    const CUUID uuid = UuidFrom(request->uuid());
    return Enumerate(*context, request->session(), *writer,
                     [&](engine::IServerEngine& engine, engine::SessionId session,
                         const engine::IServerEngine::ObjectVisitor& visit, int& count,
                         DBERROR& error) { return engine.EnumFolderLinks(session, uuid, visit, count, error); });
}

grpc::Status EngineService::EnumReferences(grpc::ServerContext* context, const ObjectRequest* request,
                                           grpc::ServerWriter<ObjectBatch>* writer)
{
    const CUUID uuid = UuidFrom(request->uuid());
    return Enumerate(*context, request->session(), *writer,
                     [&](engine::IServerEngine& engine, engine::SessionId session,
                         const engine::IServerEngine::ObjectVisitor& visit, int& count,
                         DBERROR& error) { return engine.EnumReferences(session, uuid, visit, count, error); });
}

grpc::Status EngineService::EnumFileLinks(grpc::ServerContext* context, const ObjectRequest* request,
                                          grpc::ServerWriter<ObjectBatch>* writer)
{
    const CUUID uuid = UuidFrom(request->uuid());
    return Enumerate(*context, request->session(), *writer,
                     [&](engine::IServerEngine& engine, engine::SessionId session,
                         const engine::IServerEngine::ObjectVisitor& visit, int& count,
                         DBERROR& error) { return engine.EnumFileLinks(session, uuid, visit, count, error); });
}

// As Enumerate, with the search's question whether to go on when the client asked for it.
grpc::Status EngineService::Search(grpc::ServerContext* context, const SearchRequest* request,
                                   grpc::ServerWriter<ObjectBatch>* writer)
{
    const CStreamSlot slot(*this, *context);
    CObjectStream out(*context, *writer, m_options.batch);
    engine::SearchFilter filter;
    FromProto(request->filter(), filter);
    if (request->filter().ask_proceed())
        filter.proceed = [&out] { return out.AskProceed(); };
    SBound bound;
    DBERROR error;
    int count = 0;
    const bool ok =
        slot.Taken(error) && Bind(*context, request->session(), bound, error) &&
        bound.engine->Search(
            bound.id, filter, [&out](const engine::ObjectRecord& object) { return out.Add(object); }, count, error);
    return out.Finish(ok, error, count);
}

grpc::Status EngineService::DeleteItems(grpc::ServerContext* context,
                                        grpc::ServerReaderWriter<DeleteItemsReply, DeleteItemsRequest>* stream)
{
    const CStreamSlot slot(*this, *context);
    DeleteItemsReply last;
    last.set_done(true);
    DBERROR error;
    if (!slot.Taken(error)) {
        SetResult(false, error, *last.mutable_result());
        return stream->Write(last) ? grpc::Status::OK : Gone();
    }
    DeleteItemsRequest first;
    if (!stream->Read(&first))
        return {grpc::StatusCode::INVALID_ARGUMENT, "a deletion starts with the objects to delete"};
    std::vector<CUUID> uuids = UuidsFrom(first.uuids());
    // A long list comes in several messages, each but the last saying more follow.
    for (DeleteItemsRequest next = first; next.more() && uuids.size() <= kMaxDeleteItems;) {
        if (!stream->Read(&next))
            return {grpc::StatusCode::INVALID_ARGUMENT, "a deletion's list of objects ended before its last part"};
        for (const std::string& uuid : next.uuids())
            uuids.push_back(UuidFrom(uuid));
    }

    SBound bound;
    if (uuids.size() > kMaxDeleteItems)
        engine::EngineError::Refuse(error, "a deletion takes at most " + std::to_string(kMaxDeleteItems) + " objects");
    if (error.IsError() || !Bind(*context, first.session(), bound, error)) {
        SetResult(false, error, *last.mutable_result());
        return stream->Write(last) ? grpc::Status::OK : Gone();
    }

    CDeleteAnswers answers(*context, *stream);
    std::vector<engine::IServerEngine::DeleteFailure> failures;
    int deleted = 0;
    const bool ok = bound.engine->DeleteItems(
        bound.id, uuids, [&answers] { return answers.Ask(); }, failures, deleted, error);
    SetResult(ok, error, *last.mutable_result());
    for (const engine::IServerEngine::DeleteFailure& failure : failures) {
        DeleteItemsReply::Failure& out = *last.add_failures();
        out.set_uuid(ToBytes(failure.uuid));
        out.set_path(failure.path);
        ToProto(failure.error, *out.mutable_error());
    }
    last.set_deleted(deleted);
    const bool written = stream->Write(last);
    answers.End();
    return written ? grpc::Status::OK : Gone();
}

// The engine's result is complete before the reply starts: the head, the rows in batches, then
// the outcome. The result travels whatever the outcome, as the engine leaves it after a failure
// ("no row" among them).
grpc::Status EngineService::ExecuteRql(grpc::ServerContext* context, const RqlRequest* request,
                                       grpc::ServerWriter<RqlReply>* writer)
{
    const CStreamSlot slot(*this, *context);
    SBound bound;
    DBERROR error;
    engine::RqlResult result;
    const std::size_t maxRql = m_options.limits.rql;
    const bool ok = slot.Taken(error) && Bind(*context, request->session(), bound, error) &&
                    (request->statement().size() <= maxRql ||
                     engine::EngineError::Fail(error, engine::EngineError::errInvalidArgument,
                                               "the RQL statement is longer than the server takes (" +
                                                   std::to_string(maxRql) + " bytes)")) &&
                    bound.engine->ExecuteRql(bound.id, request->statement(), result, error);

    const std::size_t batch = std::max<std::size_t>(m_options.batch, 1);
    RqlReply reply;
    ToProtoHead(result, reply);
    std::size_t bytes = 0;
    for (const engine::RqlResult::SRow& row : result.rows) {
        if (static_cast<std::size_t>(reply.rows_size()) >= batch || bytes >= kBatchBytes) {
            if (!writer->Write(reply))
                return Gone();
            reply.Clear();
            bytes = 0;
        }
        RqlReply::Row& out = *reply.add_rows();
        ToProto(row, out);
        bytes += out.ByteSizeLong();
    }
    reply.set_done(true);
    SetResult(ok, error, *reply.mutable_result());
    return writer->Write(reply) ? grpc::Status::OK : Gone();
}

} // namespace kez::rpc
