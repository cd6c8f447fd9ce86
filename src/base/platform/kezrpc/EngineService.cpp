/*
 * Serves engine calls to gRPC clients. Attach registers an event stream as a link, links of one
 * network peer share a connection, and OpenSession adds sessions that later calls name by a random
 * handle. Engine events pass through a session's CSink into the queue of its link, from which
 * CAttach writes them one at a time. A link ends through EndLink, which closes its sessions too.
 * The service's mutex guards the maps and counts, links and sessions have mutexes of their own,
 * and login attempts are throttled per address under a further one.
 */
#include "base/platform/kezrpc/EngineService.h"

#include "base/platform/engine/core/NamingDirectory.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/Rights.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"

#include <grpc/grpc.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <set>

namespace kez::rpc {

using engine::EngineError;
using engine::IServerEngine;
using engine::SessionId;

// One connection, with what its event streams hold together.
struct EngineService::SConnection
{
    // The key of this entry in m_connections, kept here so that EndLink can erase the entry
    // together with the last link.
    std::string key;
    // Guarded by the service's mutex.
    std::size_t links = 0;
    // The number of handles in the session sets of all links of the connection. It has to change
    // under the same lock as those sets, or the session limit would drift.
    std::size_t sessions = 0;
    std::size_t streams = 0;
    // Events queued on the connection's links, and their bytes.
    std::atomic<std::size_t> queuedEvents{0};
    // These counts are atomic because several links of one connection change them, each under its
    // own mutex, which does not hold off the others.
    std::atomic<std::uint64_t> queuedBytes{0};
    // Bytes its uploads hold spooled.
    std::atomic<std::uint64_t> spooled{0};

    // Has to be called once for each event that Push counted: OnWriteDone does it for the event in
    // flight, EndLink for those still queued. A second call for the same event would wrap the
    // unsigned counts round to huge values, and the next event would look like an overflow.
    void Dequeued(std::uint64_t bytes)
    {
        --queuedEvents;
        queuedBytes -= bytes;
    }
};

namespace {
// An event as queued, with its size.
struct SQueued
{
    Event event;
    // The size measured when the event was counted, so that the same amount is taken off again.
    std::uint64_t bytes = 0;
};
} // namespace

// One attached event stream of a connection: its event queue, filled by the sinks of its
// sessions and emptied by its Attach call.
struct EngineService::SLink
{
    // Random bytes that the client receives in the attached event and has to name in the metadata
    // of its later calls.
    std::string id;
    // The peer string as gRPC gives it, port included. OnConnection compares it whole, while
    // address below is the part without the port, used for the limit per address and for the log.
    std::string peer;
    std::string address;
    std::shared_ptr<SConnection> connection;
    std::mutex mutex;
    std::deque<SQueued> events;
    // Set by EndLink, whereas overflowed is set by Push when the queue limits are reached. Neither
    // is reset, and with either of them set Push drops further events and TakeNext hands out none.
    bool ended = false;
    bool overflowed = false;
    // The Attach call until it is done; cancelling it ends a write that waits on a client that
    // reads nothing.
    CAttach* attach = nullptr;
    std::set<std::string> sessions; // handles; guarded by the service's mutex

    // Under mutex.
    void CancelAttach();
};

namespace {
// An Attach call answered at once.
class CRefusedAttach final : public grpc::ServerWriteReactor<Event>
{
public:
    // The call is finished from the constructor, and OnDone deletes the object once gRPC is
    // through with it, so it has to be created with new.
    explicit CRefusedAttach(grpc::Status status) { Finish(std::move(status)); }
    void OnDone() override { delete this; }
};
} // namespace

// The Attach call of a link. It holds no thread: a write is started whenever the link has events
// queued and none is in flight, and once the link is to end (the client went, the call was
// cancelled, the events were not read in time, the service ended it) the link ends, and then the
// call once no write is in flight. Its state is guarded by the link's mutex; writes and Finish
// are started outside it (a cancel under it, so that the call cannot be done meanwhile).
class EngineService::CAttach final : public grpc::ServerWriteReactor<Event>
{
public:
    CAttach(EngineService& service, std::shared_ptr<SLink> link, grpc::CallbackServerContext& context)
        : m_service(service), m_link(std::move(link)), m_context(context)
    {
        m_sending.event.set_attached(m_link->id);
        {
            std::lock_guard lock(m_link->mutex);
            m_link->attach = this;
            // The attached event counts as a write in flight before any sink can see this reactor.
            // A Push that comes between the unlock and StartWrite therefore finds m_writing set
            // and just queues its event; without this, two writes could be started at once, and
            // attached might not be the first event the client reads.
            m_writing = true;
            // Ended before it was served: as one ended while it runs.
            if (m_link->ended)
                Cancel();
        }
        StartWrite(&m_sending.event);
    }

    // Under the link's mutex. The call ends at once, whatever write is in flight (to a client
    // that reads nothing it never completes); a link cut off tells its client why.
    void Cancel()
    {
        if (m_link->overflowed)
            grpc_call_cancel_with_status(m_context.c_call(), GRPC_STATUS_RESOURCE_EXHAUSTED, kNotReadInTime, nullptr);
        else
            m_context.TryCancel();
    }

    // Under the link's mutex: the next event to write, taken off the queue, when none is in
    // flight and the link goes on; null otherwise. The caller starts its write.
    const Event* TakeNext()
    {
        if (m_writing || m_ending || m_link->ended || m_link->overflowed || m_link->events.empty())
            return nullptr;
        // gRPC allows one outstanding write per stream and reads the message until OnWriteDone.
        // That is why there is a single m_sending, and why it is replaced only while m_writing is
        // false.
        m_sending = std::move(m_link->events.front());
        m_link->events.pop_front();
        m_queued = true;
        m_writing = true;
        return &m_sending.event;
    }

    // Leaves in one of three ways: it starts the next write, returns to wait for events, or ends
    // the link. With two events queued, the end of the attached write starts the first, the end of
    // that starts the second, and the end of the second returns; the stream is then idle until a
    // Push starts a write again.
    void OnWriteDone(bool ok) override
    {
        const Event* next = nullptr;
        {
            std::lock_guard lock(m_link->mutex);
            m_writing = false;
            // An event leaves the connection's count once it is written, or failed to be.
            if (m_queued)
                m_link->connection->Dequeued(m_sending.bytes);
            m_queued = false;
            // Frees the written event even when no other follows. It has to stand after Dequeued,
            // which still needs the size, and before TakeNext, which fills m_sending again.
            m_sending = {};
            if (ok)
                next = TakeNext();
            if (next == nullptr && ok && !m_ending && !m_link->ended && !m_link->overflowed)
                return; // waits for events
        }
        if (next != nullptr) {
            StartWrite(next);
            return;
        }
        End();
    }

    // Can come while a write is in flight. End then closes the link and its sessions, but the call
    // itself is finished later, from OnWriteDone.
    void OnCancel() override { End(); }

    void OnDone() override
    {
        {
            // Cleared under the link's mutex, so that CancelAttach finds either a live reactor or
            // null. The lock is released before the delete, because this object may hold the last
            // reference to the link, and the mutex would go with it.
            std::lock_guard lock(m_link->mutex);
            m_link->attach = nullptr;
        }
        delete this;
    }

private:
    static constexpr const char* kNotReadInTime = "events were not read in time";

    // Ends the link, once, with the reason it ends for, then the call once no write is in
    // flight.
    void End()
    {
        const char* why = nullptr;
        {
            std::lock_guard lock(m_link->mutex);
            // OnCancel and OnWriteDone can bring two threads here at once. The first sets m_ending
            // and receives a reason, the second finds why still null and skips the ending of the
            // link.
            if (!m_ending) {
                m_ending = true;
                why = m_link->overflowed ? "its events were not read in time"
                      : m_link->ended    ? "the service stops"
                                         : "the client went";
            }
        }
        if (why != nullptr) {
            // Called without a lock, since EndLink takes the service's mutex and then the link's.
            // m_linkEnded is set after it has returned, which holds off Finish, and with it the
            // deletion of this object, for as long as a thread is still inside EndLink.
            m_service.EndLink(m_link, why);
            std::lock_guard lock(m_link->mutex);
            m_linkEnded = true;
        }
        grpc::Status status;
        {
            std::lock_guard lock(m_link->mutex);
            // Whoever comes last finishes the call. When a cancel arrives during a write, OnCancel
            // ends the link and returns here because of m_writing, and OnWriteDone passes the test
            // later. When OnWriteDone comes while the other thread is still in EndLink, it returns
            // here and that thread goes on to Finish. m_finished rules out a second Finish.
            if (!m_linkEnded || m_writing || m_finished)
                return;
            m_finished = true;
            if (m_link->overflowed)
                status = {grpc::StatusCode::RESOURCE_EXHAUSTED, kNotReadInTime};
        }
        // The last use of this reactor: OnDone may follow at once.
        Finish(std::move(status));
    }

    // A plain reference, used by End: the service has to outlive its Attach calls.
    EngineService& m_service;
    const std::shared_ptr<SLink> m_link;
    grpc::CallbackServerContext& m_context;
    // The event in flight; whether it was queued (the first, attached, was not).
    SQueued m_sending;
    bool m_queued = false;
    bool m_writing = false;
    // The link is to end; it ended; the call was finished.
    bool m_ending = false;
    bool m_linkEnded = false;
    bool m_finished = false;
};

// Defined down here because it needs the complete CAttach. The caller holds the link's mutex,
// which keeps OnDone from deleting the reactor in the middle of the call.
void EngineService::SLink::CancelAttach()
{
    if (attach != nullptr)
        attach->Cancel();
}

// Queues the events of one session on its connection; never waits.
class EngineService::CSink final : public engine::INotificationSink
{
public:
    CSink(std::shared_ptr<SLink> link, std::string handle, std::size_t maxQueued, std::uint64_t maxQueuedBytes)
        : m_link(std::move(link)), m_handle(std::move(handle)), m_maxQueued(maxQueued), m_maxQueuedBytes(maxQueuedBytes)
    {
    }

    void OnChanged(std::int16_t id, int kind, std::uint32_t flags) override
    {
        Event event;
        auto& changed = *event.mutable_changed();
        changed.set_id(id);
        changed.set_kind(kind);
        changed.set_flags(flags);
        Push(std::move(event));
    }
    void OnMessage(const std::string& text, const std::string& sender, bool fromServer) override
    {
        Event event;
        auto& message = *event.mutable_message();
        message.set_text(text);
        message.set_sender(sender);
        message.set_from_server(fromServer);
        Push(std::move(event));
    }
    void OnUpdateInDBEngine(const CUUID& first, const CUUID& second, const CUUID& third, std::uint32_t kind) override
    {
        Event event;
        auto& update = *event.mutable_update();
        update.set_first(ToBytes(first));
        update.set_second(ToBytes(second));
        update.set_third(ToBytes(third));
        update.set_kind(kind);
        Push(std::move(event));
    }
    void OnDoCommand(const std::string& command, const std::string& sender, std::uint64_t commandId) override
    {
        Event event;
        auto& doCommand = *event.mutable_do_command();
        doCommand.set_command(command);
        doCommand.set_sender(sender);
        doCommand.set_command_id(commandId);
        Push(std::move(event));
    }
    void OnCommandAnswer(const std::string& sender, const std::string& answer) override
    {
        Event event;
        auto& commandAnswer = *event.mutable_command_answer();
        commandAnswer.set_sender(sender);
        commandAnswer.set_answer(answer);
        Push(std::move(event));
    }
    void OnConnectionLost() override
    {
        Event event;
        event.set_connection_lost(true);
        Push(std::move(event));
    }
    void OnError(int code, const std::string& detail) override
    {
        Event event;
        auto& fault = *event.mutable_error();
        fault.set_code(code);
        fault.set_detail(detail);
        Push(std::move(event));
    }

private:
    void Push(Event event)
    {
        // The handle is set before the size is taken, so that it is part of the count.
        event.set_session(m_handle);
        const std::uint64_t bytes = event.ByteSizeLong();
        SConnection& connection = *m_link->connection;
        CAttach* attach = nullptr;
        const Event* next = nullptr;
        {
            std::lock_guard lock(m_link->mutex);
            if (m_link->ended || m_link->overflowed)
                return;
            const std::uint64_t queued = connection.queuedBytes.load();
            // The counts are those of the whole connection, so a link that is read slowly also
            // uses up the room of its neighbours. With a bound of 1000 bytes and 900 queued, an
            // event of 200 overflows the link. An event of 5000 passes while nothing is queued,
            // since otherwise an event above the bound could not be delivered at all.
            if (connection.queuedEvents.load() >= m_maxQueued || (queued > 0 && queued + bytes > m_maxQueuedBytes)) {
                // The link is just marked and its call cancelled; OnCancel then leads to End,
                // which closes the sessions. Calling EndLink here would lock the link's mutex a
                // second time, and also the session's when EndSessionsOf is the one that sends the
                // event.
                m_link->overflowed = true;
                m_link->CancelAttach();
                return;
            }
            ++connection.queuedEvents;
            connection.queuedBytes += bytes;
            m_link->events.push_back({std::move(event), bytes});
            // The stream writes it now unless a write is in flight (it takes the next one when
            // that is done).
            attach = m_link->attach;
            if (attach != nullptr)
                next = attach->TakeNext();
        }
        // The call is not done while its write is in flight.
        if (next != nullptr)
            attach->StartWrite(next);
    }

    const std::shared_ptr<SLink> m_link;
    const std::string m_handle;
    const std::size_t m_maxQueued;
    const std::uint64_t m_maxQueuedBytes;
};

// One session as its client addresses it: the handle is random and says nothing of id, the number
// the engine gave. A call that has looked the session up keeps it alive through its shared pointer
// even after it has left m_sessions, so closed, and not the map, tells Close and Subscribe that it
// is over.
struct EngineService::SSession
{
    std::string handle;
    std::shared_ptr<SLink> link;
    std::shared_ptr<IServerEngine> engine;
    SessionId id = 0;
    // The name as the client asked for it, not as the engine reports it. OpenSession compares it
    // with the name in a later request when a session is to be joined.
    std::string server;
    // Subscription and closing, one at a time.
    std::mutex mutex;
    // Made at the first subscription and kept until the session is destroyed. The engine holds a
    // bare pointer to it, so the session must be unsubscribed before it goes, which Close does.
    std::unique_ptr<CSink> sink;
    bool subscribed = false;
    bool closed = false;
    // Logged in through this service, and not logged out since.
    std::atomic<bool> loggedIn{false};
    // The user of the last login through this service.
    std::atomic<int> userId{0};

    // Ends the session: no event reaches its sink afterwards.
    void Close(bool endOnServer)
    {
        // A second call returns at once, so of two callers that race the first one's endOnServer
        // counts. The lock is held through the engine calls, which keeps a Subscribe from slipping
        // in between the unsubscribing and the closing.
        std::lock_guard lock(mutex);
        if (closed)
            return;
        closed = true;
        if (subscribed)
            engine->Unsubscribe(id);
        subscribed = false;
        engine->CloseSession(id, endOnServer);
    }
};

namespace {
bool OpenDefault(const std::string& server, std::uint16_t port, std::shared_ptr<IServerEngine>& engine,
                 CVDBConstants::DBERROR& error)
{
    return engine::ServerConnector::Connect(engine::NamingService::kDefaultName, server, port, engine, error);
}

bool ListDefault(std::vector<std::pair<std::string, std::uint16_t>>& servers, CVDBConstants::DBERROR& error)
{
    return ListServersOf(engine::NamingService::kDefaultName, servers, error);
}

// Returns the value of a hex digit in either letter case, or -1 for any other character, which
// PercentDecoded takes as a sign that the "%" stands for itself.
int FromHex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Turns "%5B::1%5D" into "[::1]". A "%" without two hex digits after it is copied as it is, so
// "a%4" comes back unchanged and no index runs past the end.
std::string PercentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = FromHex(text[i + 1]);
            const int low = FromHex(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

CVDBConstants::DBERROR NotActive(const char* why)
{
    CVDBConstants::DBERROR error;
    EngineError::Fail(error, EngineError::errSessionNotActive, std::string("session not active: ") + why);
    return error;
}

CVDBConstants::DBERROR NotOnConnection()
{
    return NotActive("the session is not open on this connection");
}

// A failure that says the password or the user name was wrong: what guessing produces.
bool IsGuessFailure(const CVDBConstants::DBERROR& error)
{
    // The code alone is not enough, because logins fail with it for other reasons too. The detail
    // picks out an unknown user and a wrong password, and a login refused with any other detail
    // does not count towards a lockout.
    if (error.GetCode() == EngineError::errCantLogin)
        return error.GetDetail() == EngineError::LoginUnknownUser() ||
               error.GetDetail() == EngineError::LoginWrongPassword();
    return error.GetCode() == EngineError::errCantSetUserPassWord &&
           error.GetDetail() == EngineError::PasswordChangeWrongCurrent();
}
} // namespace

// Both the embedded connector and ListDefault list through this. The caller's list is emptied
// after the directory has been read, so a failure leaves it as it was.
bool ListServersOf(std::string_view namingService, std::vector<std::pair<std::string, std::uint16_t>>& servers,
                   CVDBConstants::DBERROR& error)
{
    std::vector<engine::NamingDirectory::SServerEntry> entries;
    if (!engine::NamingDirectory::ListServers(namingService, entries, error))
        return false;
    servers.clear();
    for (auto& entry : entries)
        servers.emplace_back(std::move(entry.name), entry.port);
    return true;
}

EngineService::EngineService(SOptions options) : m_options(std::move(options))
{
    // Callbacks that were not given are replaced here, once, so that the other methods can call
    // open, list and clock without a test. The log and failoverPeers callbacks may stay empty and
    // are tested where they are used.
    if (!m_options.open)
        m_options.open = OpenDefault;
    if (!m_options.list)
        m_options.list = ListDefault;
    if (m_options.batch == 0)
        m_options.batch = 1;
    // Both ends of a login attempt take their time from this clock. A caller can put in its own to
    // move through windows and lockouts without waiting for them.
    if (!m_options.clock)
        m_options.clock = [] { return std::chrono::steady_clock::now(); };
}

EngineService::~EngineService()
{
    Shutdown();
}

void EngineService::Shutdown()
{
    std::vector<std::shared_ptr<SLink>> links;
    {
        std::lock_guard lock(m_mutex);
        // Set under the same lock that copies the links: an Attach either sees the flag and is
        // refused, or has its link in the copy already. The links are ended after the unlock
        // because EndLink takes this mutex itself. A repeated call, as from the destructor, finds
        // no links left and does nothing more.
        m_shutdown = true;
        for (const auto& [id, link] : m_links)
            links.push_back(link);
    }
    for (const auto& link : links)
        EndLink(link, "the service stops");
}

// Counts links, which are event streams: a TCP connection with two of them attached counts as two.
std::size_t EngineService::ConnectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_links.size();
}

std::string EngineService::PeerAddress(const std::string& peer)
{
    const std::string decoded = PercentDecoded(peer);
    std::string_view text = decoded;
    if (text.starts_with("ipv4:")) {
        text.remove_prefix(5);
        const std::size_t colon = text.rfind(':');
        return std::string(colon == std::string_view::npos ? text : text.substr(0, colon));
    }
    if (text.starts_with("ipv6:")) {
        text.remove_prefix(5);
        if (text.starts_with('[')) {
            const std::size_t close = text.find(']');
            if (close != std::string_view::npos)
                return std::string(text.substr(1, close - 1));
        }
        const std::size_t colon = text.rfind(':');
        return std::string(colon == std::string_view::npos ? text : text.substr(0, colon));
    }
    return "127.0.0.1";
}

std::string EngineService::RandomBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    // RAND_bytes reports success with 1. Anything else throws, because the buffer may then still
    // hold its zeros, and handles and link ids made from it would be equal and easy to guess.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

void EngineService::Log(const std::string& line) const
{
    if (m_options.log)
        m_options.log(line);
}

// Asks for both the same peer and the right link id. The id is compared by its length, since its
// random bytes may include zeros, at which a C string would end too early.
bool EngineService::OnConnection(const grpc::ServerContext& context, const SLink& link)
{
    if (link.peer != context.peer())
        return false;
    // A local socket's peers all look alike; the link each call names tells them apart.
    const auto& metadata = context.client_metadata();
    const auto named = metadata.find(kLinkMetadata);
    return named != metadata.end() && std::string_view(named->second.data(), named->second.size()) == link.id;
}

// The shared pointer returned keeps the session and its engine alive after the unlock, even when
// the link ends at that moment.
std::shared_ptr<EngineService::SSession> EngineService::Find(const grpc::ServerContext& context,
                                                             const std::string& handle) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_sessions.find(handle);
    // A handle of another connection reads as one that does not exist.
    if (found == m_sessions.end() || !OnConnection(context, *found->second->link))
        return nullptr;
    return found->second;
}

// Gives out the engine and its session number without asking for a login. No lock stays held
// afterwards, so the session can be closed while the caller is still using what it was given; the
// shared engine pointer remains valid.
bool EngineService::Bind(const grpc::ServerContext& context, const std::string& handle, SBound& bound,
                         DBERROR& error) const
{
    const std::shared_ptr<SSession> session = Find(context, handle);
    if (!session) {
        error = NotOnConnection();
        return false;
    }
    bound.engine = session->engine;
    bound.id = session->id;
    return true;
}

bool EngineService::BindLoggedIn(const grpc::ServerContext& context, const std::string& handle, SBound& bound,
                                 DBERROR& error) const
{
    const std::shared_ptr<SSession> session = Find(context, handle);
    if (!session) {
        error = NotOnConnection();
        return false;
    }
    // Goes by the flag that Login and Logout of this service keep, without asking the engine. The
    // test comes after the lookup, so a foreign handle gets the same answer here as in Bind.
    if (!session->loggedIn)
        return EngineError::Fail(error, EngineError::errAccessDenied, "the session is not logged in");
    bound.engine = session->engine;
    bound.id = session->id;
    return true;
}

// Ends whole links: one that holds a session of this server loses its sessions on other servers as
// well. EndSessionsOf is the variant that leaves the links standing. The links are collected
// first, because EndLink takes the same mutex and erases from the map walked here.
void EngineService::EndConnectionsOf(const std::string& server, const char* why)
{
    std::vector<std::shared_ptr<SLink>> links;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, link] : m_links) {
            const bool holds =
                std::any_of(link->sessions.begin(), link->sessions.end(), [&](const std::string& handle) {
                    const auto found = m_sessions.find(handle);
                    return found != m_sessions.end() && found->second->engine->GetServerName() == server;
                });
            if (holds)
                links.push_back(link);
        }
    }
    for (const auto& link : links)
        EndLink(link, why);
}

void EngineService::EndLink(const std::shared_ptr<SLink>& link, const char* why)
{
    std::vector<std::shared_ptr<SSession>> sessions;
    {
        std::lock_guard lock(m_mutex);
        // Erasing the id settles who ends the link. The end of the stream, a service shutdown and
        // EndConnectionsOf can all arrive together; the first one gets 1 and goes on, the others
        // get 0 and return, so the counts below go down once.
        if (m_links.erase(link->id) == 0)
            return;
        // The sessions leave the map before they are closed, so that no new call can look up one
        // that is about to end.
        for (const std::string& handle : link->sessions) {
            const auto found = m_sessions.find(handle);
            if (found != m_sessions.end()) {
                sessions.push_back(found->second);
                m_sessions.erase(found);
            }
        }
        SConnection& connection = *link->connection;
        // Takes off this link's share alone. On a connection with links of two and three sessions,
        // ending the first leaves three, and the entry in m_connections stays until the second
        // link has ended too.
        connection.sessions -= link->sessions.size();
        link->sessions.clear();
        if (--connection.links == 0)
            m_connections.erase(connection.key);
        // The counterpart of the increment in Attach. An entry that reaches zero is erased, so the
        // map does not grow with addresses that have gone.
        const auto attached = m_addressAttaches.find(link->address);
        if (attached != m_addressAttaches.end() && --attached->second == 0)
            m_addressAttaches.erase(attached);
    }
    {
        // From here on Push drops what still comes from the sessions. An event in flight is no
        // longer in the queue, so this loop leaves it out, and OnWriteDone takes it off the count.
        // Cancelling comes last and frees a write that waits on a client.
        std::lock_guard lock(link->mutex);
        link->ended = true;
        for (const SQueued& queued : link->events)
            link->connection->Dequeued(queued.bytes);
        link->events.clear();
        link->CancelAttach();
    }
    // Runs without the service's or the link's mutex, because Close calls into the engine and its
    // sinks may want the link's mutex meanwhile.
    for (const auto& session : sessions)
        session->Close(true);
    Log("connection from " + link->address + " ended (" + why + "), " + std::to_string(sessions.size()) +
        " session(s) closed");
}

// Takes one of the connection's places for streaming calls, for as long as the slot lives. Three
// outcomes are possible: m_link is set and the place counted, m_refused is set because the limit
// is reached, or neither when the metadata names no link of this connection. With a limit of 4,
// the fourth call gets a place and the fifth is refused.
EngineService::CStreamSlot::CStreamSlot(const EngineService& service, const grpc::ServerContext& context)
    : m_service(service)
{
    const auto& metadata = context.client_metadata();
    const auto named = metadata.find(kLinkMetadata);
    if (named == metadata.end())
        return;
    std::lock_guard lock(service.m_mutex);
    const auto found = service.m_links.find(std::string(named->second.data(), named->second.size()));
    // A call of no connection fails on its handle.
    if (found == service.m_links.end() || !OnConnection(context, *found->second))
        return;
    if (found->second->connection->streams >= service.m_options.limits.streams) {
        m_refused = true;
        return;
    }
    m_link = found->second;
    ++m_link->connection->streams;
}

// Gives back what the constructor took, and nothing when it took nothing. m_link keeps the
// connection's counts alive even if the link has ended since, so the decrement still goes to the
// object that was incremented.
EngineService::CStreamSlot::~CStreamSlot()
{
    if (!m_link)
        return;
    std::lock_guard lock(m_service.m_mutex);
    --m_link->connection->streams;
}

// Points into the connection, so the result must not be used after the slot is gone. It is null
// when the call took no place.
std::atomic<std::uint64_t>* EngineService::CStreamSlot::Spooled() const
{
    return m_link ? &m_link->connection->spooled : nullptr;
}

// False just for a call over the limit; one that matched no link also passes here.
bool EngineService::CStreamSlot::Taken(DBERROR& error) const
{
    if (!m_refused)
        return true;
    return EngineError::Fail(error, EngineError::errInvalidArgument,
                             "the connection runs " + std::to_string(m_service.m_options.limits.streams) +
                                 " streaming calls already, as many as the server takes at once");
}

// Login throttling ----------------------------------------------------------------------------

bool EngineService::BeginLoginAttempt(const std::string& address, int code, DBERROR& error)
{
    // A true result obliges the caller to call EndLoginAttempt once for the same address. Without
    // it the attempt stays pending, and the address has one place less for good. The engine is to
    // be asked between the two calls, with no lock held.
    const auto now = m_options.clock();
    const SServiceLimits& limits = m_options.limits;
    std::unique_lock lock(m_loginMutex);
    // The code comes from the caller and picks the wording as well, so logins and password changes
    // can share one throttle and still report errors of their own kind.
    const auto throttled = [&] {
        const char* what = code == EngineError::errCantLogin ? "failed to login to server" : "cannot set the password";
        return EngineError::Fail(error, code,
                                 std::string(what) + ": too many failed logins from this address; try again later",
                                 EngineError::LoginThrottled());
    };
    auto found = m_logins.find(address);
    if (found == m_logins.end()) {
        // Trims only when the table is full, as the walk through all records is not needed for
        // each new address.
        if (m_logins.size() >= m_options.maxLoginAddresses)
            TrimLoginRecords(now);
        // Every address remembered is locked out or has attempts under way: none may be
        // forgotten, and an address that is not remembered could guess unthrottled.
        if (m_logins.size() >= m_options.maxLoginAddresses)
            return throttled();
        found = m_logins.emplace(address, SLoginRecord{}).first;
    }
    SLoginRecord& record = found->second;
    record.last = now;
    // Failures are stored in the order they happened, so the old ones are at the front. With a
    // window of 60 seconds, a failure at second 10 stops counting at second 70.
    while (!record.failures.empty() && record.failures.front() + limits.loginWindow <= now)
        record.failures.pop_front();
    // Attempts the engine answers now may all fail: together with the failures they stay below
    // the count that locks the address out, so that parallel guesses gain nothing. A further
    // attempt waits for one of them to end (consoles of one computer log in at once), and is
    // refused once the address is locked out or no room came within the wait.
    const auto full = [&] {
        // With a limit of 5, three failures and one pending attempt leave room for another, since
        // 4 is below 5. Three failures and two pending ones are full, as both may still fail.
        return now < record.lockedUntil || record.failures.size() + record.pending >= limits.loginFailures;
    };
    // Waits only while attempts are pending: without one, nothing is about to end that could make
    // room, and the refusal can come at once.
    if (now >= record.lockedUntil && full() && record.pending > 0) {
        // While this is above zero, neither EndLoginAttempt nor TrimLoginRecords erases the
        // record, so the reference is still good after the wait, during which the mutex is
        // released.
        ++record.waiting;
        m_loginChanged.wait_for(lock, kLoginRoomWait, [&] {
            return record.pending == 0 || record.failures.size() + record.pending < limits.loginFailures ||
                   m_options.clock() < record.lockedUntil;
        });
        --record.waiting;
    }
    // Asked again, because an attempt that ended during the wait may have locked the address. Its
    // failures are cleared at that point, so their count alone would look like room. The clock is
    // read anew since now dates from before the wait.
    if (m_options.clock() < record.lockedUntil || full())
        return throttled();
    ++record.pending;
    return true;
}

// Closes an attempt that BeginLoginAttempt let through. A success does not wipe earlier failures:
// they go by age or when a lockout begins, so a login that works now and then does not reset the
// count.
void EngineService::EndLoginAttempt(const std::string& address, bool failed)
{
    const auto now = m_options.clock();
    const SServiceLimits& limits = m_options.limits;
    bool locked = false;
    {
        std::lock_guard lock(m_loginMutex);
        const auto found = m_logins.find(address);
        if (found == m_logins.end())
            return;
        SLoginRecord& record = found->second;
        if (record.pending > 0)
            --record.pending;
        record.last = now;
        if (failed) {
            record.failures.push_back(now);
            // Needs no test for an empty list: the failure just added has the time now and, with a
            // positive window, ends the loop.
            while (record.failures.front() + limits.loginWindow <= now)
                record.failures.pop_front();
            // With a limit of 5, the fifth failure inside the window locks the address and empties
            // the list, so counting starts from zero after the lockout. The test of lockedUntil
            // keeps a lockout that is already running from being extended.
            if (record.failures.size() >= limits.loginFailures && record.lockedUntil <= now) {
                record.lockedUntil = now + limits.loginLockout;
                record.failures.clear();
                locked = true;
            }
        }
        // A record with nothing left to remember is dropped at once, which keeps the table small.
        // The reference to it is dead from here on.
        if (record.failures.empty() && record.pending == 0 && record.waiting == 0 && record.lockedUntil <= now)
            m_logins.erase(found);
    }
    // Sent for successes as well as failures, because either frees a pending place or starts a
    // lockout, and a waiting attempt has to look at both. All are woken, since attempts of other
    // addresses wait on the same condition.
    m_loginChanged.notify_all();
    if (locked)
        Log("logins from " + address + " refused for " + std::to_string(limits.loginLockout.count()) + " s after " +
            std::to_string(limits.loginFailures) + " failures");
}

// The caller holds m_loginMutex. The first pass drops records that no longer matter: nothing
// pending or waiting, no failure inside the window, no lockout. If the table is still full, the
// second pass gives up the addresses not heard of for the longest time, even with recent failures,
// until there is room for one new record.
void EngineService::TrimLoginRecords(std::chrono::steady_clock::time_point now)
{
    for (auto it = m_logins.begin(); it != m_logins.end();) {
        const SLoginRecord& record = it->second;
        const bool recent = !record.failures.empty() && record.failures.back() + m_options.limits.loginWindow > now;
        if (record.pending == 0 && record.waiting == 0 && !recent && record.lockedUntil <= now)
            it = m_logins.erase(it);
        else
            ++it;
    }
    while (m_logins.size() >= m_options.maxLoginAddresses) {
        auto oldest = m_logins.end();
        for (auto it = m_logins.begin(); it != m_logins.end(); ++it) {
            // A locked-out address stays locked until its lockout ends.
            if (it->second.pending == 0 && it->second.waiting == 0 && it->second.lockedUntil <= now &&
                (oldest == m_logins.end() || it->second.last < oldest->second.last))
                oldest = it;
        }
        // Everything left is locked out or in use. The table stays full, and BeginLoginAttempt
        // refuses the new address.
        if (oldest == m_logins.end())
            return;
        m_logins.erase(oldest);
    }
}

// Connection --------------------------------------------------------------------------------

grpc::ServerWriteReactor<Event>* EngineService::Attach(grpc::CallbackServerContext* context,
                                                       const AttachRequest* request)
{
    auto link = std::make_shared<SLink>();
    link->id = RandomBytes(16);
    link->peer = context->peer();
    link->address = PeerAddress(link->peer);
    // A TCP connection is its peer's address and port; a local socket's peers all look alike,
    // so each of its event streams is a connection of its own.
    const bool network = link->peer.starts_with("ipv4:") || link->peer.starts_with("ipv6:");
    const std::string key = network ? link->peer : "link:" + link->id;
    std::string refusal;
    {
        // Limits are checked and counts raised under one lock, so two streams that arrive together
        // cannot both take the last place.
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return new CRefusedAttach({grpc::StatusCode::UNAVAILABLE, "the service stops"});
        const SServiceLimits& limits = m_options.limits;
        const auto connection = m_connections.find(key);
        // The lookup creates an entry of zero for a new address. A refusal therefore has to erase
        // it again below, or refused addresses would pile up in the map.
        std::size_t& fromAddress = m_addressAttaches[link->address];
        if (connection != m_connections.end() && connection->second->links >= limits.attaches)
            refusal = "the connection has " + std::to_string(limits.attaches) +
                      " event streams attached, as many as the server takes";
        else if (fromAddress >= limits.addressAttaches)
            refusal = "the address has " + std::to_string(limits.addressAttaches) +
                      " event streams attached, as many as the server takes";
        if (!refusal.empty()) {
            if (fromAddress == 0)
                m_addressAttaches.erase(link->address);
        } else {
            auto& shared = m_connections[key];
            if (!shared) {
                shared = std::make_shared<SConnection>();
                shared->key = key;
            }
            ++shared->links;
            ++fromAddress;
            link->connection = shared;
            m_links.emplace(link->id, link);
        }
    }
    // Logged after the unlock, so the log callback does not run under the service's mutex.
    if (!refusal.empty()) {
        Log("refused a connection from " + link->address + ": " + refusal);
        return new CRefusedAttach({grpc::StatusCode::RESOURCE_EXHAUSTED, refusal});
    }
    Log("connection from " + link->address);
    // The reactor belongs to itself and is deleted in its OnDone. The link is already in m_links
    // at this point, so it can be ended before the constructor has run.
    return new CAttach(*this, std::move(link), *context);
}

// Needs neither a link nor a session. As in the methods below, an engine error goes into the
// result of the reply while the gRPC status stays OK, so a client has to look at both.
grpc::Status EngineService::ListServers(grpc::ServerContext* context, const ListServersRequest* request,
                                        ListServersReply* reply)
{
    std::vector<std::pair<std::string, std::uint16_t>> servers;
    DBERROR error;
    const bool ok = m_options.list(servers, error);
    if (ok) {
        for (const auto& [name, port] : servers) {
            auto& entry = *reply->add_servers();
            entry.set_name(name);
            entry.set_port(port);
        }
    }
    SetResult(ok, error, *reply->mutable_result());
    return grpc::Status::OK;
}

grpc::Status EngineService::OpenServer(grpc::ServerContext* context, const OpenServerRequest* request,
                                       OpenServerReply* reply)
{
    std::shared_ptr<IServerEngine> engine;
    DBERROR error;
    // The range is tested before the cast: port 65616 would otherwise shrink to 80 and open a
    // different server. A port out of range leaves error empty, and the branch below then reports
    // that there is no such server.
    const bool ok = request->port() <= 0xFFFF &&
                    m_options.open(request->server(), static_cast<std::uint16_t>(request->port()), engine, error);
    if (ok) {
        reply->set_name(engine->GetServerName());
        reply->set_port(engine->GetPort());
        ToProto(engine->GetServerVersion(), *reply->mutable_version());
        reply->set_type(engine->GetServerType());
        if (m_options.failoverPeers) {
            for (const auto& [host, port] : m_options.failoverPeers(engine->GetServerName())) {
                auto& peer = *reply->add_failover();
                peer.set_host(host);
                peer.set_port(port);
            }
        }
        // A server with other serves (its data is theirs too) is the main server of their cluster.
        if (reply->failover_size() > 0 && reply->type() == CVDBConstants::eServerTypeStandard)
            reply->set_type(CVDBConstants::eServerTypeMain);
    } else if (!error.IsError()) {
        EngineError::Fail(error, EngineError::errCantOpenRead, "there is no server '" + request->server() + "'");
    }
    SetResult(ok, error, *reply->mutable_result());
    return grpc::Status::OK;
}

// Sessions ----------------------------------------------------------------------------------

grpc::Status EngineService::OpenSession(grpc::ServerContext* context, const OpenSessionRequest* request,
                                        OpenSessionReply* reply)
{
    DBERROR error;
    std::shared_ptr<SLink> link;
    bool full = false;
    {
        // An early look at the limit, which spares opening a session that would be refused anyway.
        // It reserves nothing; the place is taken further down, under a second lock.
        std::lock_guard lock(m_mutex);
        const auto found = m_links.find(request->link());
        if (found != m_links.end() && OnConnection(*context, *found->second)) {
            link = found->second;
            full = link->connection->sessions >= m_options.limits.sessions;
        }
    }
    if (!link) {
        SetResult(false, NotActive("the connection is not attached"), *reply->mutable_result());
        return grpc::Status::OK;
    }
    const auto tooMany = [&] {
        DBERROR refusal;
        EngineError::Fail(refusal, EngineError::errCantOpenCreate,
                          "cannot open a session: the connection has " + std::to_string(m_options.limits.sessions) +
                              " sessions open, as many as the server takes");
        SetResult(false, refusal, *reply->mutable_result());
        return grpc::Status::OK;
    };
    if (full)
        return tooMany();
    // The versions must be equal; an older client is refused just like a newer one, before any
    // engine is opened for it.
    if (request->protocol_version() != kProtocolVersion) {
        EngineError::Fail(error, EngineError::errNotSupported,
                          "the server speaks protocol version " + std::to_string(kProtocolVersion) + ", not " +
                              std::to_string(request->protocol_version()));
        SetResult(false, error, *reply->mutable_result());
        return grpc::Status::OK;
    }
    std::shared_ptr<IServerEngine> engine;
    if (request->port() > 0xFFFF ||
        !m_options.open(request->server(), static_cast<std::uint16_t>(request->port()), engine, error)) {
        if (!error.IsError())
            EngineError::Fail(error, EngineError::errCantOpenRead, "there is no server '" + request->server() + "'");
        SetResult(false, error, *reply->mutable_result());
        return grpc::Status::OK;
    }
    engine::SessionOpenRequest open;
    open.appName = request->app_name();
    open.appVersion = FromProto(request->app_version());
    open.extraInfo = request->extra_info();
    open.priority = request->priority();
    open.access = request->access();
    open.notificationMask = request->notification_mask();
    open.state = request->state();
    // The address is the socket's, whatever the client would claim.
    open.address = link->address;
    // Only a session of this connection, of the same server, can be joined.
    if (!request->connection_of().empty()) {
        // Translates the handle the client sent into the engine's session number. A handle from
        // another connection is not found, and one of this connection that was opened on another
        // server is refused, because its number would mean a different session there.
        const std::shared_ptr<SSession> joined = Find(*context, request->connection_of());
        if (!joined || joined->server != request->server()) {
            SetResult(false, NotOnConnection(), *reply->mutable_result());
            return grpc::Status::OK;
        }
        open.connectionOf = joined->id;
    }
    SessionId id = 0;
    if (!engine->OpenSession(open, id, error)) {
        SetResult(false, error, *reply->mutable_result());
        return grpc::Status::OK;
    }
    auto session = std::make_shared<SSession>();
    session->handle = RandomBytes(16);
    session->link = link;
    session->engine = engine;
    session->id = id;
    session->server = request->server();
    bool attached = false;
    {
        // Everything is tested again, since the engine was called without the lock: the link may
        // have ended by now, or a parallel call may have taken the last place. If the session
        // cannot be entered, the Close below takes it back; otherwise the engine would keep a
        // session that no handle leads to.
        std::lock_guard lock(m_mutex);
        full = link->connection->sessions >= m_options.limits.sessions;
        if (m_links.contains(link->id) && !full) {
            m_sessions.emplace(session->handle, session);
            link->sessions.insert(session->handle);
            ++link->connection->sessions;
            attached = true;
        }
    }
    if (full) {
        session->Close(true);
        return tooMany();
    }
    if (!attached) {
        session->Close(true);
        SetResult(false, NotActive("the connection ended"), *reply->mutable_result());
        return grpc::Status::OK;
    }
    reply->set_session(session->handle);
    reply->set_id(id);
    // Tells the client the size limits this service was set up with, so that it can keep to them
    // from its first request on.
    reply->set_max_request_bytes(m_options.limits.message);
    reply->set_max_rql_bytes(m_options.limits.rql);
    SetResult(true, error, *reply->mutable_result());
    return grpc::Status::OK;
}

grpc::Status EngineService::CloseSession(grpc::ServerContext* context, const CloseSessionRequest* request,
                                         ResultReply* reply)
{
    const std::shared_ptr<SSession> session = Find(*context, request->session());
    if (!session) {
        SetResult(false, NotOnConnection(), *reply->mutable_result());
        return grpc::Status::OK;
    }
    {
        std::lock_guard lock(m_mutex);
        // The count goes down only when the handle was still in the link's set. EndLink or
        // EndSessionsOf may have removed it since Find, and has then lowered the count already.
        if (session->link->sessions.erase(session->handle) != 0)
            --session->link->connection->sessions;
        m_sessions.erase(session->handle);
    }
    // Comes after the removal, so no new call finds the handle while the engine is closing the
    // session. The lock is released by then, as Close may take its time in the engine.
    session->Close(request->end_on_server());
    SetResult(true, {}, *reply->mutable_result());
    return grpc::Status::OK;
}

// Brackets the engine's login between BeginLoginAttempt and EndLoginAttempt, keyed by the address
// without the port, so a client gains no fresh count by opening another connection.
grpc::Status EngineService::Login(grpc::ServerContext* context, const LoginRequest* request, UserReply* reply)
{
    const std::string address = PeerAddress(context->peer());
    DBERROR refusal;
    // A locked-out address does not reach the engine; its lockout was logged once.
    if (!BeginLoginAttempt(address, EngineError::errCantLogin, refusal)) {
        SetResult(false, refusal, *reply->mutable_result());
        return grpc::Status::OK;
    }
    // Looked up for the log and for the login flags, and may be null when the handle is unknown
    // here. The uses below allow for that.
    const std::shared_ptr<SSession> named = Find(*context, request->session());
    const std::string server = named ? named->server : std::string();
    const std::string who = request->who_case() == LoginRequest::kUserId ? "user " + std::to_string(request->user_id())
                                                                         : "'" + request->user_name() + "'";
    // Carries the engine's error out of the lambda, for the log and for IsGuessFailure. If the
    // lambda does not run, it stays as constructed.
    DBERROR failure;
    const grpc::Status status =
        Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
            engine::UserRecord user;
            const bool ok = request->who_case() == LoginRequest::kUserId
                                ? engine.Login(session, request->user_id(), request->password(), user, error)
                                : engine.Login(session, request->user_name(), request->password(), user, error);
            if (ok) {
                ToProto(user, *reply->mutable_user());
                // Set before loggedIn is raised further down: EmergencyShutdown reads userId once
                // it sees the flag, and would otherwise look up the user number 0 or that of an
                // earlier login.
                if (named)
                    named->userId = user.id;
            }
            failure = error;
            return ok;
        });
    const bool ok = reply->result().ok();
    if (ok && named)
        named->loggedIn = true;
    if (ok)
        Log("login of " + who + " from " + address + " on '" + server + "'");
    else
        Log("login of " + who + " from " + address + (server.empty() ? "" : " on '" + server + "'") + " refused (" +
            std::to_string(failure.GetCode()) + ")");
    // Reached whether the login worked or not, which gives the pending place back. Only a wrong
    // name or password is passed on as failed; any other refusal just frees the place.
    EndLoginAttempt(address, !ok && IsGuessFailure(failure));
    return status;
}

grpc::Status EngineService::Logout(grpc::ServerContext* context, const SessionRequest* request, ResultReply* reply)
{
    const grpc::Status status =
        Unary(*context, *request, *reply,
              [&](IServerEngine& engine, SessionId session, DBERROR& error) { return engine.Logout(session, error); });
    // The flag is cleared after the engine has agreed. If the logout fails, the session still
    // counts as logged in here, as it does there.
    if (reply->result().ok()) {
        if (const std::shared_ptr<SSession> session = Find(*context, request->session()))
            session->loggedIn = false;
    }
    return status;
}

grpc::Status EngineService::IsSessionActive(grpc::ServerContext* context, const SessionRequest* request,
                                            BoolReply* reply)
{
    // Answers with success in either case: that the session is not active is the value asked for,
    // not an error.
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR&) {
        reply->set_value(engine.IsSessionActive(session));
        return true;
    });
}

grpc::Status EngineService::SetNotificationMask(grpc::ServerContext* context, const UInt32Request* request,
                                                ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.SetNotificationMask(session, request->value(), error);
    });
}

grpc::Status EngineService::SetSessionState(grpc::ServerContext* context, const UInt32Request* request,
                                            ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.SetSessionState(session, request->value(), error);
    });
}

grpc::Status EngineService::SetAppInfo(grpc::ServerContext* context, const AppInfoRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.SetAppInfo(session, request->app_name(), FromProto(request->app_version()), request->extra_info(),
                                 error);
    });
}

grpc::Status EngineService::ListSessions(grpc::ServerContext* context, const SessionRequest* request,
                                         SessionsReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        // Collected in a local list first, so a failure leaves no sessions in the reply.
        std::vector<engine::SessionRecord> sessions;
        if (!engine.ListSessions(session, sessions, error))
            return false;
        for (const auto& record : sessions)
            ToProto(record, *reply->add_sessions());
        return true;
    });
}

grpc::Status EngineService::DisconnectSession(grpc::ServerContext* context, const TargetSessionRequest* request,
                                              ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        // The target goes to the engine as its own session number, not as a handle of this
        // service, so it can name a session of another connection. Whether the caller may do this
        // is left to the engine.
        return engine.DisconnectSession(session, request->target(), error);
    });
}

grpc::Status EngineService::GetSessionLimit(grpc::ServerContext* context, const SessionRequest* request,
                                            Int32Reply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        int limit = 0;
        if (!engine.GetSessionLimit(session, limit, error))
            return false;
        reply->set_value(limit);
        return true;
    });
}

grpc::Status EngineService::SetSessionLimit(grpc::ServerContext* context, const Int32Request* request,
                                            ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.SetSessionLimit(session, request->value(), error);
    });
}

grpc::Status EngineService::GetServerTimes(grpc::ServerContext* context, const SessionRequest* request,
                                           ServerTimesReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        // Filled through locals, so the reply gets both times together or, on a failure, neither
        // of them.
        std::int64_t start = 0;
        std::int64_t now = 0;
        if (!engine.GetServerTimes(session, start, now, error))
            return false;
        reply->set_start_time(start);
        reply->set_current_time(now);
        return true;
    });
}

grpc::Status EngineService::SendMessage(grpc::ServerContext* context, const SendMessageRequest* request,
                                        ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.SendMessage(session, request->text(), request->id(), error);
    });
}

grpc::Status EngineService::SendGroupMessage(grpc::ServerContext* context, const SendMessageRequest* request,
                                             ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.SendGroupMessage(session, request->text(), request->id(), error);
    });
}

grpc::Status EngineService::SendCommand(grpc::ServerContext* context, const SendCommandRequest* request,
                                        ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.SendCommand(session, request->text(), request->module(), request->address(), request->id(),
                                  request->use_groups(), error);
    });
}

grpc::Status EngineService::SendSessionCommand(grpc::ServerContext* context, const TargetSessionRequest* request,
                                               ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.SendSessionCommand(session, request->target(), request->text(), error);
    });
}

grpc::Status EngineService::AnswerCommand(grpc::ServerContext* context, const AnswerCommandRequest* request,
                                          ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.AnswerCommand(session, request->command_id(), request->answer(), error);
    });
}

grpc::Status EngineService::Shutdown(grpc::ServerContext* context, const SessionRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.Shutdown(session, error);
    });
}

// Does not ask the engine to shut down, as Shutdown above does: it checks the caller's rights and
// then closes the sessions that this service holds on the server. The links stay attached, and a
// session can be opened again over them.
grpc::Status EngineService::EmergencyShutdown(grpc::ServerContext* context, const SessionRequest* request,
                                              ResultReply* reply)
{
    const std::shared_ptr<SSession> named = Find(*context, request->session());
    std::string server;
    const grpc::Status status =
        Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
            // The caller as the directory has it now, with the rights Shutdown asks.
            engine::Rights::Caller caller;
            engine::UserRecord user;
            engine::GroupRecord group;
            // User and group are read anew, so someone deactivated since the login is no longer
            // accepted. If any step fails, the rest is skipped, and the caller stays marked as not
            // logged in for the check of rights below.
            if (named && named->loggedIn && engine.GetUser(session, named->userId, user, error) && user.active &&
                engine.GetGroup(session, static_cast<unsigned>(user.groupId), group, error) && group.active) {
                caller.loggedIn = true;
                caller.userId = user.id;
                caller.groupId = user.groupId;
            }
            // Drops the error of a lookup that failed above, so that the client receives the
            // answer of the rights check and not a detail of the lookup.
            error = DBERROR();
            if (!engine::Rights::Check(engine::Rights::EOperation::shutdown, caller, error))
                return false;
            server = engine.GetServerName();
            return true;
        });
    // Done after Unary has returned, because the caller's own session is on this server and is
    // closed along with the others. The server name is set only once the rights check has passed.
    if (reply->result().ok())
        EndSessionsOf(server);
    return status;
}

void EngineService::EndSessionsOf(const std::string& server)
{
    std::vector<std::shared_ptr<SSession>> sessions;
    {
        std::lock_guard lock(m_mutex);
        for (auto found = m_sessions.begin(); found != m_sessions.end();) {
            const std::shared_ptr<SSession>& session = found->second;
            if (session->engine->GetServerName() != server) {
                ++found;
                continue;
            }
            // Keeps the link's set and the connection's count in step with the map, so that the
            // places are free for new sessions and EndLink does not subtract them again.
            if (session->link->sessions.erase(session->handle) != 0)
                --session->link->connection->sessions;
            // Copied before the erase on the next line: session is a reference into the map entry
            // and dies with it.
            sessions.push_back(session);
            found = m_sessions.erase(found);
        }
    }
    for (const auto& session : sessions) {
        // Lost on its server while its connection stays: its client does not move it to another
        // serve, as it does when the connection goes.
        {
            // The event has to be queued before Close, which unsubscribes the session. It goes to
            // subscribed sessions alone. The lock is given up again before Close, which takes the
            // same mutex.
            std::lock_guard lock(session->mutex);
            if (!session->closed && session->subscribed && session->sink)
                session->sink->OnConnectionLost();
        }
        session->Close(true);
    }
    Log("emergency shutdown of '" + server + "' at this serve, " + std::to_string(sessions.size()) +
        " session(s) closed");
}

grpc::Status EngineService::ReadDataStorePassword(grpc::ServerContext* context, const SessionRequest* request,
                                                  TextReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        std::string password;
        if (!engine.ReadDataStorePassword(session, password, error))
            return false;
        reply->set_text(password);
        return true;
    });
}

// Brings the subscription to the state asked for. A repeated request changes nothing and is
// answered with success, and so is one for a session that was closed after it had been found.
grpc::Status EngineService::Subscribe(grpc::ServerContext* context, const SubscribeRequest* request, ResultReply* reply)
{
    const std::shared_ptr<SSession> session = Find(*context, request->session());
    if (!session) {
        SetResult(false, NotOnConnection(), *reply->mutable_result());
        return grpc::Status::OK;
    }
    {
        // Held across the engine call, so that Close runs wholly before or after it. Without this
        // a session could be subscribed just after Close had unsubscribed it, and the engine would
        // keep a pointer to a sink that is soon gone.
        std::lock_guard lock(session->mutex);
        if (!session->closed) {
            if (request->subscribe() && !session->subscribed) {
                // A sink left from an earlier subscription is used again, as its link, handle and
                // limits do not change.
                if (!session->sink)
                    session->sink = std::make_unique<CSink>(session->link, session->handle, m_options.maxQueuedEvents,
                                                            m_options.maxQueuedBytes);
                // The engine receives a bare pointer while the session remains the owner, so each
                // successful pass here needs an Unsubscribe before the session is destroyed.
                session->engine->Subscribe(session->id, session->sink.get());
                session->subscribed = true;
            } else if (!request->subscribe() && session->subscribed) {
                session->engine->Unsubscribe(session->id);
                session->subscribed = false;
            }
        }
    }
    SetResult(true, {}, *reply->mutable_result());
    return grpc::Status::OK;
}

} // namespace kez::rpc
