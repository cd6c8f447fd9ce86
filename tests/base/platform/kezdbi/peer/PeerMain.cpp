// A second console process on a server, driven line by line through its standard
// input, for tests and benchmarks that need several processes on one server.
//
//   kez-db-peer --root DIR --server NAME [--naming LOCALHOST] [--port 19396] [--user Administrator]
//               [--app NAME] [--mask HEX] [--heartbeat MS] [--expiry MS] [--poll MS]
//               [--lease MS] [--lease-expiry MS]
//               [--serve ADDR:PORT --ca FILE] [--pool N] [--source NAME] [--failover MS]
//
// With --serve the naming service is reached through that engine service (`qzserver serve`),
// trusted through the certificates of FILE, instead of embedded or at its own address.
//
// The first input line is the password (never an argument, so it shows in no process list).
// --pool N logs N more sessions of the user in beside the first, hearing nothing, as a
// console's session pools hold them. --source NAME logs the user in on that server of the naming
// service too, the source of server-copy. --failover MS is every session's fail-safe time-out
// (none by default): a session whose serve goes moves to another serve of the server within it.
// After the logins the peer writes "ready SESSION PID", or
// "failed CODE TEXT" and ends with 1.
// Then each command gets one answer line, "ok ..." or "error CODE TEXT":
//
//   keyword add NAME             ok ID NS          NS: steady clock (ns) once committed
//   user add NAME GROUP PASSWORD ok ID
//   message TEXT                 ok                to every session of the server
//   batch N [PREFIX]             ok N              one keyword "PREFIX-i" per transaction, each
//                                                  preceded by "committed ID" once it is committed
//   wait-changed K [MS]          changed K ID FLAGS NS    the next OnChanged of kind K (NS: when
//                                                  it arrived), or "timeout"
//   wait-message [MS]            message SENDER TEXT      likewise for OnMessage
//   wait-lost [MS]               lost              once the session lost its connection, or "timeout"
//   wait-server-changed [MS]     changed KIND REDIRECTED PORT NS   the next OnServerChanged (KIND
//                                                  the change, REDIRECTED 1 when on another serve,
//                                                  PORT the serve's, NS when it arrived), or "timeout"
//   wait-all-moved [MS]          moved N NS        once the session and every pool session moved to
//                                                  another serve (or back), logged in; NS when the
//                                                  last did
//   move-folder UUID TARGET      ok                MoveFolder (TARGET "-" for the top level)
//   move-file UUID SOURCE TARGET ok                MoveFileW
//   hold lock|unlock|check-out|check-in UUID   ok  CVDBFile::Lock, Unlock, CheckOut, CheckIn
//   duplicate SOURCE UUID TARGET NAME   ok COPY    CKezDbI::Duplicate
//   replace-reference FILE NEW OLD      ok         CKezDbI::ReplaceReference
//   delete FOLDER UUID           ok                CVDBFile::Delete (FOLDER "-" for none)
//   delete-items PAUSE UUID ...  ok DELETED FAILED CKezDbI::DeleteItems; before each object it
//                                                  writes "at I" (from 1), and at I = PAUSE (0:
//                                                  never) it waits for an input line first
//   online                       ok ID ID ...      the server's online sessions
//   disconnect ID                ok                CVDBAdmin::DisconnectSession
//   session                      ok ID
//   place                        ok TYPE ROLE PARTNERROLE   the server's type and the roles of
//                                                  its cluster state
//   server-copy FOLDER UUID ...  ok N              CVDBFile::ServerCopy of each object of the
//                                                  source into FOLDER (by its name, references
//                                                  along), writing "copied NAME" per object copied
//   quit                         ok                then the peer ends with 0
//
// The peer also ends when its input ends, so it never outlives a parent that died.

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "support/PgEngineRun.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct SOptions
{
    std::string root;
    std::string server;
    std::string naming = "LOCALHOST";
    std::uint16_t port = 19396;
    std::string user = "Administrator";
    std::string app = "peer";
    std::uint32_t mask = 0x3F;
    kez::engine::EngineSettings settings;
    std::string serve;
    std::string ca;
    long long pool = 0;
    std::string source;
    std::uint32_t failover = 0;
};

// The session of --source, when given.
CKezDbI* g_source = nullptr;

std::int64_t MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Answer(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// A logged-in session that keeps what it hears until a command asks for it.
class CPeerSession : public CKezDbI
{
public:
    struct SChange
    {
        short id;
        int kind;
        unsigned flags;
        std::int64_t arrived;
    };
    struct SMessage
    {
        std::string text;
        std::string sender;
    };

    struct SServerChange
    {
        int kind;
        bool redirected;
        std::uint32_t port;
        std::int64_t arrived;
    };

    CPeerSession(std::uint32_t mask, std::uint32_t failSafeMs)
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, static_cast<eReceiveNotification>(mask), true,
                  failSafeMs)
    {
    }
    ~CPeerSession() override { EndCallbacks(); }

    std::optional<SChange> TakeChange(int kind, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        std::optional<SChange> found;
        m_signal.wait_for(lock, timeout, [&] {
            for (auto it = m_changes.begin(); it != m_changes.end(); ++it) {
                if (it->kind == kind) {
                    found = *it;
                    m_changes.erase(it);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    bool WaitLost(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, timeout, [&] { return m_lost; });
    }

    std::optional<SServerChange> TakeServerChange(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_signal.wait_for(lock, timeout, [&] { return !m_serverChanges.empty(); }))
            return std::nullopt;
        SServerChange change = m_serverChanges.front();
        m_serverChanges.pop_front();
        return change;
    }

    // When the last move to another serve (or back) arrived; none before one.
    std::optional<std::int64_t> WaitMoved(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        if (!m_signal.wait_until(lock, deadline, [&] { return m_lastMove.has_value(); }))
            return std::nullopt;
        return m_lastMove;
    }

    std::optional<SMessage> TakeMessage(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_signal.wait_for(lock, timeout, [&] { return !m_messages.empty(); }))
            return std::nullopt;
        SMessage message = m_messages.front();
        m_messages.pop_front();
        return message;
    }

protected:
    void OnChanged(short id, int kind, unsigned flags) override
    {
        const std::int64_t arrived = MonotonicNs();
        {
            std::lock_guard lock(m_mutex);
            m_changes.push_back({id, kind, flags, arrived});
        }
        m_signal.notify_all();
    }
    void OnMessage(const char* message, const char* sender) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_messages.push_back({message ? message : "", sender ? sender : ""});
        }
        m_signal.notify_all();
    }
    void OnConnectionLost() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_lost = true;
        }
        m_signal.notify_all();
    }
    void OnServerChanged(ESrvChng change) override
    {
        const std::int64_t arrived = MonotonicNs();
        const SServerChange record{static_cast<int>(change), IsRedirectedToDeployPartner(), GetActualPortNumber(),
                                   arrived};
        {
            std::lock_guard lock(m_mutex);
            m_serverChanges.push_back(record);
            if (change == eSrvChngSwitched)
                m_lastMove = arrived;
        }
        m_signal.notify_all();
    }

private:
    bool m_lost = false;
    std::deque<SServerChange> m_serverChanges;
    std::optional<std::int64_t> m_lastMove;
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::deque<SChange> m_changes;
    std::deque<SMessage> m_messages;
};

std::string Failure(const CKezDbI& session)
{
    return std::to_string(session.GetLastError()) + " " + session.GetLastErrorStr();
}

bool ParseNumber(const std::string& text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && end != nullptr && *end == '\0' && errno == 0;
}

bool ParseOptions(int argc, char** argv, SOptions& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        long long number = 0;
        const bool numeric = ParseNumber(value, number) && number >= 0;
        if (name == "--root")
            options.root = value;
        else if (name == "--server")
            options.server = value;
        else if (name == "--naming")
            options.naming = value;
        else if (name == "--user")
            options.user = value;
        else if (name == "--app")
            options.app = value;
        else if (name == "--port" && numeric && number > 0 && number <= 0xFFFF)
            options.port = static_cast<std::uint16_t>(number);
        else if (name == "--mask" && numeric && number <= 0xFFFFFFFFLL)
            options.mask = static_cast<std::uint32_t>(number);
        else if (name == "--heartbeat" && numeric && number > 0)
            options.settings.heartbeatPeriod = std::chrono::milliseconds(number);
        else if (name == "--expiry" && numeric && number > 0)
            options.settings.sessionExpiry = std::chrono::milliseconds(number);
        else if (name == "--poll" && numeric && number > 0)
            options.settings.notificationPoll = std::chrono::milliseconds(number);
        else if (name == "--lease" && numeric && number > 0)
            options.settings.taskLeasePeriod = std::chrono::milliseconds(number);
        else if (name == "--lease-expiry" && numeric && number > 0)
            options.settings.taskLeaseExpiry = std::chrono::milliseconds(number);
        else if (name == "--serve")
            options.serve = value;
        else if (name == "--ca")
            options.ca = value;
        else if (name == "--pool" && numeric && number <= 1000)
            options.pool = number;
        else if (name == "--source")
            options.source = value;
        else if (name == "--failover" && numeric && number <= 3600000)
            options.failover = static_cast<std::uint32_t>(number);
        else
            return false;
    }
    return (argc % 2) == 1 && !options.root.empty() && !options.server.empty() &&
           options.serve.empty() == options.ca.empty();
}

std::chrono::milliseconds Timeout(std::istringstream& words)
{
    long long ms = 10000;
    std::string text;
    if (words >> text && (!ParseNumber(text, ms) || ms < 0))
        ms = 10000;
    return std::chrono::milliseconds(ms);
}

// The rest of the line after the words read so far, without the one separating blank.
std::string Rest(std::istringstream& words)
{
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest.front() == ' ')
        rest.erase(0, 1);
    return rest;
}

// The pool's sessions beside the first.
std::vector<std::unique_ptr<CPeerSession>> g_pool;

// One command; false once the peer should end.
bool Run(CPeerSession& session, const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string object;
    if (command == "keyword" && words >> object && object == "add") {
        const std::string name = Rest(words);
        const std::int16_t id = CVDBKeywordTable(&session).Add(name.c_str());
        Answer(id != 0 ? "ok " + std::to_string(id) + " " + std::to_string(MonotonicNs())
                       : "error " + Failure(session));
    } else if (command == "user" && words >> object && object == "add") {
        std::string name;
        unsigned group = 0;
        if (!(words >> name >> group)) {
            Answer("error 0 usage: user add NAME GROUP PASSWORD");
            return true;
        }
        const std::string password = Rest(words);
        const int id = CVDBUserTable(&session).Add(name.c_str(), password.c_str(), 0, group, name.c_str(), true, 0);
        Answer(id != 0 ? "ok " + std::to_string(id) : "error " + Failure(session));
    } else if (command == "message") {
        const std::string text = Rest(words);
        Answer(session.SendGroupMessage(text.c_str(), -1) ? "ok" : "error " + Failure(session));
    } else if (command == "batch") {
        long long count = 0;
        std::string text;
        if (!(words >> text) || !ParseNumber(text, count) || count < 0) {
            Answer("error 0 usage: batch N [PREFIX]");
            return true;
        }
        std::string prefix = "batch";
        words >> prefix;
        CVDBKeywordTable keywords(&session);
        for (long long i = 0; i < count; ++i) {
            const std::int16_t id = keywords.Add((prefix + "-" + std::to_string(i)).c_str());
            if (id == 0) {
                Answer("error " + Failure(session));
                return true;
            }
            Answer("committed " + std::to_string(id));
        }
        Answer("ok " + std::to_string(count));
    } else if (command == "wait-changed") {
        long long kind = 0;
        std::string text;
        if (!(words >> text) || !ParseNumber(text, kind)) {
            Answer("error 0 usage: wait-changed KIND [MS]");
            return true;
        }
        const auto change = session.TakeChange(static_cast<int>(kind), Timeout(words));
        Answer(change ? "changed " + std::to_string(change->kind) + " " + std::to_string(change->id) + " " +
                            std::to_string(change->flags) + " " + std::to_string(change->arrived)
                      : "timeout");
    } else if (command == "wait-message") {
        const auto message = session.TakeMessage(Timeout(words));
        Answer(message ? "message " + message->sender + " " + message->text : "timeout");
    } else if (command == "wait-lost") {
        Answer(session.WaitLost(Timeout(words)) ? "lost" : "timeout");
    } else if (command == "wait-server-changed") {
        const auto change = session.TakeServerChange(Timeout(words));
        Answer(change ? "changed " + std::to_string(change->kind) + " " + (change->redirected ? "1 " : "0 ") +
                            std::to_string(change->port) + " " + std::to_string(change->arrived)
                      : "timeout");
    } else if (command == "wait-all-moved") {
        const auto deadline = std::chrono::steady_clock::now() + Timeout(words);
        std::vector<CPeerSession*> members = {&session};
        for (const auto& member : g_pool)
            members.push_back(member.get());
        std::int64_t last = 0;
        for (CPeerSession* member : members) {
            const auto arrived = member->WaitMoved(deadline);
            if (!arrived || !member->IsValid()) {
                Answer("timeout");
                return true;
            }
            last = std::max(last, *arrived);
        }
        Answer("moved " + std::to_string(members.size()) + " " + std::to_string(last));
    } else if (command == "move-folder" || command == "move-file") {
        std::vector<std::string> ids;
        for (std::string id; words >> id;)
            ids.push_back(id == "-" ? std::string() : id);
        const bool file = command == "move-file";
        if (ids.size() != (file ? 3u : 2u)) {
            Answer("error 0 usage: move-folder UUID TARGET | move-file UUID SOURCE TARGET");
            return true;
        }
        const auto uuid = [&](std::size_t i) { return ids[i].empty() ? CUUID() : CUUID(ids[i]); };
        const bool moved =
            file ? session.MoveFileW(uuid(0), uuid(1), uuid(2)) != 0 : session.MoveFolder(uuid(0), uuid(1));
        Answer(moved ? "ok" : "error " + Failure(session));
    } else if (command == "hold") {
        std::string kind;
        std::string id;
        if (!(words >> kind >> id)) {
            Answer("error 0 usage: hold lock|unlock|check-out|check-in UUID");
            return true;
        }
        CVDBFile file(&session);
        const CUUID uuid(id);
        bool done = false;
        if (kind == "lock")
            done = file.Lock(uuid);
        else if (kind == "unlock")
            done = file.Unlock(uuid);
        else if (kind == "check-out")
            done = file.CheckOut(uuid);
        else if (kind == "check-in")
            done = file.CheckIn(uuid);
        else {
            Answer("error 0 usage: hold lock|unlock|check-out|check-in UUID");
            return true;
        }
        Answer(done ? "ok" : "error " + Failure(session));
    } else if (command == "duplicate") {
        std::string source;
        std::string id;
        std::string target;
        if (!(words >> source >> id >> target)) {
            Answer("error 0 usage: duplicate SOURCE UUID TARGET NAME");
            return true;
        }
        const std::string name = Rest(words);
        const CUUID copy = session.Duplicate(CUUID(source), CUUID(id), CUUID(target), name.c_str());
        Answer(!copy.IsNull() ? "ok " + copy.ToString() : "error " + Failure(session));
    } else if (command == "replace-reference") {
        std::string file;
        std::string replacement;
        std::string original;
        if (!(words >> file >> replacement >> original)) {
            Answer("error 0 usage: replace-reference FILE NEW OLD");
            return true;
        }
        Answer(session.ReplaceReference(CUUID(file), CUUID(replacement), CUUID(original))
                   ? "ok"
                   : "error " + Failure(session));
    } else if (command == "delete") {
        std::string folder;
        std::string id;
        if (!(words >> folder >> id)) {
            Answer("error 0 usage: delete FOLDER UUID");
            return true;
        }
        CVDBFile file(&session);
        Answer(file.Delete(folder == "-" ? CUUID() : CUUID(folder), CUUID(id)) ? "ok" : "error " + Failure(session));
    } else if (command == "delete-items") {
        long long pause = 0;
        std::string text;
        if (!(words >> text) || !ParseNumber(text, pause) || pause < 0) {
            Answer("error 0 usage: delete-items PAUSE UUID ...");
            return true;
        }
        std::vector<CUUID> uuids;
        for (std::string id; words >> id;)
            uuids.emplace_back(id);
        struct SProgress
        {
            long long pause;
            long long at = 0;
        } progress{pause};
        std::vector<CKezDbI::SDeleteFailure> failed;
        const int deleted = session.DeleteItems(
            uuids, failed,
            [](void* context) {
                auto& p = *static_cast<SProgress*>(context);
                Answer("at " + std::to_string(++p.at));
                std::string go;
                return p.at != p.pause || static_cast<bool>(std::getline(std::cin, go));
            },
            &progress);
        Answer(deleted >= 0 ? "ok " + std::to_string(deleted) + " " + std::to_string(failed.size())
                            : "error " + Failure(session));
    } else if (command == "server-copy") {
        std::string folder;
        if (g_source == nullptr || !(words >> folder)) {
            Answer("error 0 usage: server-copy FOLDER UUID ... (with --source)");
            return true;
        }
        std::map<CUUID, CUUID> copied;
        const auto progress = [](const CVDBFile::SServerCopyInfo& object, void*) {
            Answer("copied " + object.name);
            return true;
        };
        long long count = 0;
        for (std::string id; words >> id; ++count) {
            const CUUID uuid(id);
            const std::string path = folder + "/" + g_source->GetName(uuid);
            CVDBFile file(&session);
            if (file.ServerCopy(g_source, uuid, path, CVDBConstants::eServerCopyToTargetFolderOnly, 0, 0, CCRC64(), -1,
                                -1, false, false, false, true, true, true, progress, nullptr, &copied, false, nullptr,
                                nullptr, nullptr, nullptr, nullptr, true, CUUID(), nullptr, CUUID(), CUUID(), CUUID(),
                                false, false, false, nullptr, nullptr)
                    .IsNull()) {
                Answer("error " + Failure(session));
                return true;
            }
        }
        Answer("ok " + std::to_string(count));
    } else if (command == "online") {
        std::vector<CVDBAdmin::ONLINEUSER> users;
        if (!CVDBAdmin(&session).GetOnlineUser(&users)) {
            Answer("error " + Failure(session));
            return true;
        }
        std::string answer = "ok";
        for (const auto& user : users)
            answer += " " + std::to_string(user.sessionId);
        Answer(answer);
    } else if (command == "disconnect") {
        long long id = 0;
        std::string text;
        if (!(words >> text) || !ParseNumber(text, id) || id <= 0 || id > 0x7FFFFFFF) {
            Answer("error 0 usage: disconnect SESSION");
            return true;
        }
        Answer(CVDBAdmin(&session).DisconnectSession(static_cast<int>(id)) ? "ok" : "error " + Failure(session));
    } else if (command == "session") {
        Answer("ok " + std::to_string(session.GetSessionID()));
    } else if (command == "place") {
        const CVDBConstants::CLUSTER_STATE state = session.ClusterState();
        Answer("ok " + std::to_string(static_cast<int>(session.GetServerType())) + " " +
               std::to_string(state.firstRole) + " " + std::to_string(state.secondRole));
    } else if (command == "quit") {
        Answer("ok");
        return false;
    } else {
        Answer("error 0 unknown command");
    }
    return true;
}

} // namespace

// Routes the naming service to the engine service given.
bool RouteToService(const SOptions& options)
{
    const std::size_t colon = options.serve.rfind(':');
    long long port = 0;
    if (colon == std::string::npos || !ParseNumber(options.serve.substr(colon + 1), port) || port <= 0 || port > 0xFFFF)
        return false;
    std::ifstream file(options.ca, std::ios::binary);
    std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (pem.empty())
        return false;
    kez::rpc::SEndpoint endpoint;
    endpoint.host = options.serve.substr(0, colon);
    endpoint.port = static_cast<std::uint16_t>(port);
    endpoint.rootCertificates = pem;
    kez::rpc::EngineConnector::SetRoute(options.naming, endpoint);
    return true;
}

int main(int argc, char** argv)
{
    SOptions options;
    options.settings.passwordIterations = 1000;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs("usage: kez-db-peer --root DIR --server NAME [--naming NAME] [--port N] [--user NAME] "
                   "[--app NAME] [--mask N] [--heartbeat MS] [--expiry MS] [--poll MS] "
                   "[--serve ADDR:PORT --ca FILE] [--pool N] [--source NAME] [--failover MS]\n",
                   stderr);
        return 2;
    }
    ::setenv("KEZ_NAMING_ROOT", options.root.c_str(), 1);
    kez::engine::ServerConnector::SetSettings(options.settings);
    if (std::string problem; !kez::test::JoinPgEngineRun(problem)) {
        Answer("failed 0 the PostgreSQL run's cluster does not answer: " + problem);
        return 1;
    }
    if (!options.serve.empty() && !RouteToService(options)) {
        Answer("failed 0 the service to use is not usable");
        return 1;
    }

    std::string password;
    if (!std::getline(std::cin, password)) {
        Answer("failed 0 no password on the input");
        return 1;
    }
    CPeerSession session(options.mask, options.failover);
    session.SetAppInfo(options.app.c_str(), DBVERSION(), "");
    if (!session.OpenServerAny(options.server.c_str(), options.naming.c_str(), options.port) ||
        !session.Login(options.user.c_str(), password.c_str())) {
        Answer("failed " + Failure(session));
        return 1;
    }
    for (long long i = 0; i < options.pool; ++i) {
        auto member = std::make_unique<CPeerSession>(CKezDbI::eReceiveNone, options.failover);
        member->SetAppInfo(options.app.c_str(), DBVERSION(), "");
        if (!member->openServer(&session) || !member->Login(options.user.c_str(), password.c_str())) {
            Answer("failed " + Failure(*member));
            return 1;
        }
        g_pool.push_back(std::move(member));
    }
    std::unique_ptr<CKezDbI> source;
    if (!options.source.empty()) {
        source = std::make_unique<CKezDbI>(nullptr, nullptr, 0, CKezDbI::ePriorityHigh, CKezDbI::eAccessReadWrite,
                                           CKezDbI::eReceiveNone);
        source->SetAppInfo(options.app.c_str(), DBVERSION(), "");
        if (!source->OpenServerAny(options.source.c_str(), options.naming.c_str(), options.port) ||
            !source->Login(options.user.c_str(), password.c_str())) {
            Answer("failed " + Failure(*source));
            return 1;
        }
        g_source = source.get();
    }
    password.assign(password.size(), '\0');
    Answer("ready " + std::to_string(session.GetSessionID()) + " " + std::to_string(::getpid()));

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!Run(session, line))
            break;
    }
    g_pool.clear();
    return 0;
}
