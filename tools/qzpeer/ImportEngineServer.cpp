/*
 * Runs a TCP server that answers NUL-ended text commands, one connection after the other, and can
 * spoil its answers by fault rules. RunImportEngine reads options and environment, sets up the
 * stop pipe and the signal handlers, and hands over to CImportEngineServer. There Serve accepts,
 * RunConnection cuts the byte stream into commands, and Handle gets each answer from
 * CImportEngineState or from a fault rule. The signal handlers write one byte into the stop pipe,
 * which the waiting loops poll beside their socket, so a stop ends a wait at once. The pipe must
 * exist before the handlers are installed, and Listen must succeed before Serve.
 */
#include "ImportEngineServer.h"

#include "ImportEngineState.h"
#include "ImportEngineVersion.h"
#include "ImportFaultRules.h"
#include "PeerTrust.h"
#include "base/import2x/ImportEngineWire.h"
#include "base/options/NamingServiceTrust.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/Kernel.h"
#include "peerkit/EventLog.h"
#include "peerkit/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>

namespace kez::qzpeer {

using peerkit::CEventLog;
using peerkit::SendAll;

namespace {

// A command longer than this drops the connection.
constexpr std::size_t kMaxCommandBytes = std::size_t{64} * 1024;
// The split fault divides the answer by this number, with the piece size rounded up, and waits
// kSplitPause between two pieces.
constexpr int kSplitWrites = 3;
constexpr auto kSplitPause = std::chrono::milliseconds(20);
constexpr std::uint16_t kDefaultPort = 7000;

// Bytes written to the stop pipe by the signal handlers.
constexpr char kStopSignal = 1;
constexpr char kParentGone = 2;
constexpr char kStarterGone = 3;

// Global because a signal handler is given nothing but the signal number. The loops poll and read
// end 0, the handlers write to end 1.
int g_stopPipe[2] = {-1, -1};
// The parent's process id as noted at start. OnParentSignal compares it with the current one, so
// it must be set before that handler is installed.
pid_t g_parent = 0;

// Runs inside signal handlers, so it is limited to write(), which may be called there. The result
// is dropped on purpose: when the pipe is full, the bytes already in it wake the loops anyway.
void WriteStop(char reason)
{
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &reason, 1);
}

void OnStopSignal(int)
{
    WriteStop(kStopSignal);
}

// The death signal also comes when the thread that started this process ends while its
// process goes on; only a new parent process means the console is gone.
void OnParentSignal(int)
{
    WriteStop(::getppid() != g_parent ? kParentGone : kStarterGone);
}

// After the stop pipe became readable: whether the process is to end (logged either way).
bool StopRequested(CEventLog& log)
{
    // One call takes one byte. Further signals leave their bytes in the pipe, which stays
    // readable, so the caller's next poll returns at once for them.
    char reason = kStopSignal;
    // The pipe is non-blocking, so an empty one makes read() fail here instead of waiting, and the
    // caller goes on as before.
    if (::read(g_stopPipe[0], &reason, 1) != 1)
        return false;
    if (reason == kStarterGone) {
        log.Line("the thread that started the engine ended; its process goes on");
        return false;
    }
    if (reason == kParentGone)
        log.Line("parent gone");
    log.Line("stopping");
    return true;
}

// False when a stop came first.
bool SleepUnlessStopped(CEventLog& log, std::chrono::milliseconds duration)
{
    pollfd stop{g_stopPipe[0], POLLIN, 0};
    // A fixed end time on the steady clock: a wait cut short by a signal or by a byte that is no
    // stop goes on for the rest, not for the whole duration again.
    const auto until = std::chrono::steady_clock::now() + duration;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // The rest is cut down to whole milliseconds, so less than one millisecond left counts as
        // done.
        if (left.count() <= 0)
            return true;
        if (::poll(&stop, 1, static_cast<int>(left.count())) > 0 && StopRequested(log))
            return false;
    }
}

// Takes decimal digits alone: an empty text, a sign, a blank or trailing letters are refused, and
// so is 65536, while 0 passes. On failure port keeps its value, which lets the option loop try a
// text without losing the default.
bool ParsePort(const std::string& text, std::uint16_t& port)
{
    unsigned value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || code != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// Gives an empty text for an unset variable, because building a std::string from a null pointer is
// undefined.
const char* Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

enum class EEnd
{
    closed, // the connection ended; the next one is served
    exit,   // EXIT was answered
    stop,   // a signal, or the parent is gone
};

// Holds one CImportEngineState for the whole run, so a log-in or a target folder set on one
// connection still holds on the next. Nothing here resets it when a connection closes.
class CImportEngineServer
{
public:
    // The note callback keeps this, so the object must stay where it was built. Escaping keeps a
    // note on a single log line.
    CImportEngineServer(CEventLog& log, CImportFaultRules& faults, const PasswordScrambler::Schedule& schedule)
        : m_log(log), m_faults(faults),
          m_state(schedule, [this](const std::string& line) { m_log.Line(m_name + " " + CEventLog::Escaped(line)); })
    {
    }

    // On success m_port holds the port really bound, which matters when 0 was asked for; on
    // failure problem holds the text for the user.
    bool Listen(const std::string& address, std::uint16_t port, std::string& problem)
    {
        m_listen = peerkit::ListenOnLoopback(address, port, 4, m_port, problem);
        if (m_listen < 0)
            return false;
        m_log.Line("listening " + address + ":" + std::to_string(m_port));
        return true;
    }

    std::uint16_t Port() const { return m_port; }
    void Logout() { m_state.Disconnect(); }

    // Until EXIT or the stop pipe; connections one after the other.
    void Serve()
    {
        // EEnd::closed is the one value that leads to another accept; exit and stop both leave the
        // loop and close the listener.
        for (EEnd end = EEnd::closed; end == EEnd::closed;) {
            pollfd entries[2] = {{m_listen, POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
            if (::poll(entries, 2, -1) < 0) {
                // poll() is not restarted by SA_RESTART, so a signal shows up here as EINTR. The
                // next round then finds the byte that the handler wrote.
                if (errno == EINTR)
                    continue;
                break;
            }
            if (entries[1].revents != 0) {
                if (StopRequested(m_log))
                    break;
                continue;
            }
            if ((entries[0].revents & POLLIN) == 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // The name prefixes the log lines of this connection, including notes from m_state,
            // and falls back to "engine" afterwards for what is logged between connections.
            m_name = "connection " + std::to_string(++m_lastId);
            m_log.Line(m_name + " accepted");
            end = RunConnection(fd);
            ::close(fd);
            m_log.Line(m_name + " closed");
            m_name = "engine";
        }
        ::close(m_listen);
    }

private:
    // Collects received bytes in pending until a NUL ends a command, since TCP keeps no message
    // borders. Chunks of 3000 and 2000 bytes with a single NUL at the very end give one command of
    // 4999 bytes, while one chunk with two NULs gives two commands, handled in order.
    EEnd RunConnection(int fd)
    {
        std::string pending;
        char buffer[4096];
        bool hung = false;
        for (;;) {
            pollfd entries[2] = {{fd, POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
            if (::poll(entries, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return EEnd::closed;
            }
            if (entries[1].revents != 0) {
                if (StopRequested(m_log))
                    return EEnd::stop;
                continue;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            // 0 means that the peer closed its side, a negative value an error; both end this
            // connection but not the engine.
            if (n <= 0)
                return EEnd::closed;
            // After a hang fault the bytes are still read and thrown away, so that the peer's
            // close is noticed and the next connection can be served.
            if (hung)
                continue;
            pending.append(buffer, static_cast<std::size_t>(n));
            // hung is tested again before each command, because Handle may set it while more
            // complete commands wait in pending.
            for (std::size_t nul; !hung && (nul = pending.find('\0')) != std::string::npos;) {
                const std::string command = pending.substr(0, nul);
                pending.erase(0, nul + 1);
                const std::optional<EEnd> end = Handle(fd, command, hung);
                if (end)
                    return *end;
            }
            // Checked after the complete commands have been taken out, so it measures the
            // unfinished rest, which would otherwise grow without end if no NUL came.
            if (pending.size() > kMaxCommandBytes) {
                m_log.Line(m_name + " dropped: a command over " + std::to_string(kMaxCommandBytes) + " bytes");
                return EEnd::closed;
            }
        }
    }

    // How the connection ends after this command; nothing while it goes on.
    std::optional<EEnd> Handle(int fd, const std::string& text, bool& hung)
    {
        // The text passes through Redacted first, because a CONNECT command carries a password.
        m_log.Line(m_name + " received \"" + CEventLog::Escaped(CImportEngineState::Redacted(text)) + "\"");
        const SImportCommand command = CImportEngineState::Parse(text);
        const bool hasPath = command.keyword == "ANALYZE" || command.keyword == "IMPORT" || command.keyword == "INIT";
        // A text that Parse did not recognise has an empty keyword and uses up no rule. For
        // ANALYZE, IMPORT and INIT a rule's text is compared with the path alone, for other
        // commands with the whole text.
        const std::optional<SImportFault> rule =
            command.keyword.empty() ? std::nullopt : m_faults.Take(command.keyword, hasPath ? command.path : text);
        std::string reply;
        // Set by m_state.Answer alone. An EXIT answered by a fault such as garbage or code
        // therefore leaves the engine running.
        bool exit = false;
        int writes = 1;
        if (rule) {
            m_log.Line(m_name + " fault " + command.keyword + "=" + ImportFaultName(rule->reply));
            switch (rule->reply) {
            case EImportFault::crash:
                Crash();
                break;
            case EImportFault::close:
                return EEnd::closed;
            case EImportFault::hang:
                hung = true;
                return std::nullopt;
            case EImportFault::old:
                // Other keywords than VERSION are carried out and answered as usual under this
                // fault.
                reply = command.keyword == "VERSION"
                            ? std::to_string(import2x::kIdVersion) + " " + kImportEngineOldVersion
                            : m_state.Answer(command, exit);
                break;
            case EImportFault::code:
                reply = CImportEngineState::CodeAnswer(command, static_cast<long>(rule->number));
                // A successful IMPORT has an object id after its code, so the made-up success gets
                // one too.
                if (command.keyword == "IMPORT" && rule->number == 0)
                    reply += " {00000000-0000-0000-0000000000000000}";
                break;
            case EImportFault::fail:
                // The rule gives the number without its sign: ANALYZE=fail:12 makes the code -12.
                reply = CImportEngineState::CodeAnswer(command, -static_cast<long>(rule->number));
                // Import's own -25 and -26 answers carry a detail after the code, so these faults
                // append a text as well.
                if (command.keyword == "IMPORT" && (rule->number == 20 || rule->number == 25 || rule->number == 26))
                    reply += " fault";
                break;
            case EImportFault::garbage:
                // The escape \xFE ends before the g, which is no hex digit, so the word behind it
                // stays whole.
                reply = "\x01\xFEgarbage\x7F";
                break;
            case EImportFault::wrongId:
                reply = m_state.Answer(command, exit);
                // Replaces all before the first blank: "4 0" becomes "9 0", and an answer without
                // a blank becomes "9". The command itself has been carried out by then.
                reply = "9" + reply.substr(std::min(reply.find(' '), reply.size()));
                break;
            // The reply stays empty, so the client receives a lone NUL.
            case EImportFault::empty:
                break;
            case EImportFault::delay:
                // The wait comes before the command is carried out, so a stop during it leaves the
                // command undone.
                if (!Sleep(std::chrono::milliseconds(rule->number)))
                    return EEnd::stop;
                reply = m_state.Answer(command, exit);
                break;
            case EImportFault::split:
                reply = m_state.Answer(command, exit);
                writes = kSplitWrites;
                break;
            }
        } else {
            reply = m_state.Answer(command, exit);
        }
        // Appends the character itself; a string literal "\0" would count as empty and add no
        // terminator.
        const std::string wire = reply + '\0';
        bool sent = true;
        if (writes == 1) {
            sent = SendAll(fd, wire);
        } else {
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // Rounded up so that the pieces cover the whole answer: 10 bytes in 3 writes give
            // pieces of 4, 4 and 2. TCP_NODELAY and the pause between pieces keep them from being
            // merged into one segment on sending.
            const std::size_t piece = (wire.size() + writes - 1) / writes;
            for (std::size_t at = 0; sent && at < wire.size(); at += piece) {
                if (at > 0 && !Sleep(kSplitPause))
                    return EEnd::stop;
                sent = SendAll(fd, wire.substr(at, piece));
            }
        }
        m_log.Line(m_name + " sent \"" + CEventLog::Escaped(reply) + "\"" +
                   (writes > 1 ? " in " + std::to_string(writes) + " writes" : std::string()));
        // Tested before sent, so EXIT ends the engine even when its answer could not be delivered.
        if (exit) {
            m_log.Line("exiting");
            return EEnd::exit;
        }
        return sent ? std::nullopt : std::optional<EEnd>(EEnd::closed);
    }

    bool Sleep(std::chrono::milliseconds duration) { return SleepUnlessStopped(m_log, duration); }

    [[noreturn]] static void Crash()
    {
        // A crash for the console to see, without a core file left behind.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        std::abort();
    }

    CEventLog& m_log;
    CImportFaultRules& m_faults;
    // Must stay declared before m_state: the destructor of m_state may log out and write a note,
    // and the note callback reads this name.
    std::string m_name = "engine";
    CImportEngineState m_state;
    // Opened by Listen and closed at the end of Serve, so each Serve needs its own Listen.
    int m_listen = -1;
    std::uint16_t m_port = 0;
    unsigned m_lastId = 0;
};

// Releases the console's readiness semaphore of the port; the outcome is logged.
void ReleaseReadiness(CEventLog& log, std::uint16_t port)
{
    char name[64];
    std::snprintf(name, sizeof name, import2x::kReadinessSemaphoreFormat, static_cast<unsigned>(port));
    const std::string narrow = name;
    const std::wstring wide(narrow.begin(), narrow.end());
    // Opens an existing semaphore and creates none. When nobody has made one, for instance in a
    // start by hand, this is logged and the engine goes on.
    HANDLE semaphore = ::OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, wide.c_str());
    if (semaphore == nullptr) {
        log.Line("no semaphore " + narrow + " (error " + std::to_string(::GetLastError()) + ")");
        return;
    }
    const bool released = ::ReleaseSemaphore(semaphore, 1, nullptr) != FALSE;
    // Read before CloseHandle, which may replace the thread's last error.
    const DWORD error = released ? 0 : ::GetLastError();
    ::CloseHandle(semaphore);
    log.Line(released ? "released semaphore " + narrow
                      : "cannot release semaphore " + narrow + " (error " + std::to_string(error) + ")");
}

} // namespace

// The default port comes from kDefaultPort; options, variables and fault names are plain text here
// and have to be kept in step with RunImportEngine and the rules by hand.
void PrintImportEngineHelp(std::ostream& out)
{
    out << "usage: qzpeer import-engine [-p<port> | --port N] [--address A] [--fault RULE]...\n"
           "                            [--trust HOST=TRUST]... [-C] [-D] [-n]\n"
           "\n"
           "Serves the import engine's commands on one connection at a time: commands and answers\n"
           "are texts ended by one NUL. Also built as kez_import.exe, as the console starts it.\n"
           "  -p<port>, --port N  port to listen on (default "
        << kDefaultPort
        << "; 0 takes a free one)\n"
           "  --address A         loopback address to bind (default 127.0.0.1)\n"
           "  --fault RULE        a fault rule, repeatable; QZPEER_IMPORT_FAULTS holds more, ',' separated\n"
           "  --trust HOST=TRUST  how the servers of the naming service HOST are trusted, repeatable:\n"
           "                      sha256:<hex> (the pinned certificate) or ca:<file> (its authorities);\n"
           "                      without one, the system's authorities\n"
           "  -C, -D, -n          accepted and ignored\n"
           "Once listening it releases the semaphore KezSemaphoreImportClientWithPort<port>, prints\n"
           "\"listening A:PORT\" and one line per event, also appended to the file QZPEER_IMPORT_LOG\n"
           "names. The password of MAIN*DATABASE CONNECT is read in its stored form with the\n"
           "schedule QZPEER_IMPORT_SCHEDULE gives (134 hex digits; default the console's). Ends after\n"
           "EXIT, on SIGTERM, and when its parent process ends.\n"
           "\n"
           "Fault rules:\n"
           "  KEYWORD=REPLY[:N][~TEXT][@PORT]  REPLY: old, garbage, wrongid, empty, close, hang,\n"
           "                                   split, crash\n"
           "  KEYWORD=code:NUMBER[...]         answer \"<id> NUMBER\" (CONNECT=code:508)\n"
           "  KEYWORD=fail:NUMBER[...]         answer \"<id> -NUMBER\" (ANALYZE=fail:12)\n"
           "  KEYWORD=delay:MS[...]            the usual answer MS milliseconds late (EXIT=delay:5000)\n"
           "  startdelay:MS[@PORT]             semaphore released at once, listening after MS ms\n"
           "  nosemaphore[@PORT]               never release the semaphore\n"
           "  refuse[@PORT]                    end at once\n"
           "KEYWORD: VERSION, INIT, CONNECT, DB_PATH, ANALYZE, IMPORT, DISCONNECT, EXIT.\n"
           "old: VERSION answers a version below the console's minimum. hang: no answer, the\n"
           "connection stays open. crash: the process aborts. N: only the first N matches.\n"
           "~TEXT: only commands whose path (ANALYZE, IMPORT, INIT) or text contains TEXT\n"
           "(IMPORT=crash~crashme). @PORT: only the engine started on that port. TEXT holds no\n"
           "',' or '@'. Only delay and split carry the command out.\n";
}

// Returns 0 after help, EXIT or a stop, 1 when a rule refuses the start or listening fails, and 2
// for bad arguments, rules or schedule or when no pipe can be made.
int RunImportEngine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::uint16_t port = kDefaultPort;
    std::string address = "127.0.0.1";
    // The rules of the environment come first, those of the command line are added behind them.
    std::vector<std::string> rules = {Environment("QZPEER_IMPORT_FAULTS")};
    TrustTable trust;
    std::string trustProblem;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            PrintImportEngineHelp(out);
            return 0;
        }
        const bool hasValue = i + 1 < arguments.size();
        // A text such as "-pabc" fails ParsePort and ends as a bad argument below, as does
        // "--port" without a valid number after it.
        const bool portGiven = option.rfind("-p", 0) == 0 && option.size() > 2 && ParsePort(option.substr(2), port);
        if (option == "-C" || option == "-D" || option == "-n" || portGiven)
            continue;
        if (option == "--port" && hasValue && ParsePort(arguments[i + 1], port)) {
            ++i;
        } else if (option == "--address" && hasValue) {
            address = arguments[++i];
        } else if (option == "--fault" && hasValue) {
            rules.push_back(arguments[++i]);
        } else if (option == "--trust" && hasValue) {
            if (!AddTrust(arguments[++i], trust, trustProblem)) {
                err << "qzpeer import-engine: " << trustProblem << '\n';
                return 2;
            }
        } else {
            err << "qzpeer import-engine: bad argument: " << option << " (see --help)\n";
            return 2;
        }
    }
    // Built after the option loop, because the port must be final wherever it stood among the
    // arguments.
    CImportFaultRules faults(port);
    std::string problem;
    for (const std::string& rule : rules) {
        if (!faults.Add(rule, problem)) {
            err << "qzpeer import-engine: " << problem << '\n';
            return 2;
        }
    }
    PasswordScrambler::Schedule schedule = PasswordScrambler::GetPeerSchedule();
    const std::string scheduleText = Environment("QZPEER_IMPORT_SCHEDULE");
    if (!scheduleText.empty() && !PasswordScrambler::ParseSchedule(scheduleText, schedule)) {
        err << "qzpeer import-engine: QZPEER_IMPORT_SCHEDULE is no schedule\n";
        return 2;
    }

    InstallTrust(trust);

    // Opened before the refuse check so that a refused start leaves a line in the log too.
    CEventLog log(Environment("QZPEER_IMPORT_LOG"));
    if (faults.Refuse()) {
        log.Line("refusing to start");
        return 1;
    }
    // Non-blocking on both ends: a handler must not get stuck in write(), and StopRequested must
    // not wait in read().
    if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        err << "qzpeer import-engine: no pipe\n";
        return 2;
    }
    // SA_RESTART: a signal in the middle of a write into the server must not fail it.
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // Ends with the console: a killed console leaves no engine behind.
    g_parent = ::getppid();
    struct sigaction parent = {};
    parent.sa_handler = OnParentSignal;
    parent.sa_flags = SA_RESTART;
    ::sigemptyset(&parent.sa_mask);
    ::sigaction(SIGUSR2, &parent, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGUSR2);
    // A parent that ended before prctl() took effect sends no signal. Comparing the parent once
    // more after the call closes that gap.
    if (::getppid() != g_parent) {
        log.Line("parent gone");
        return 0;
    }

    const bool semaphore = !faults.NoSemaphore();
    if (faults.StartDelay().count() > 0) {
        // With a start delay the semaphore is released before the port is open, so a waiting
        // console finds nobody listening yet.
        if (semaphore)
            ReleaseReadiness(log, port);
        log.Line("listening in " + std::to_string(faults.StartDelay().count()) + " ms");
        if (!SleepUnlessStopped(log, faults.StartDelay()))
            return 0;
    }
    CImportEngineServer server(log, faults, schedule);
    if (!server.Listen(address, port, problem)) {
        log.Line(problem);
        err << "qzpeer import-engine: " << problem << '\n';
        return 1;
    }
    // Without a delay the release comes after Listen and names the bound port, so a console woken
    // by it can connect at once.
    if (semaphore && faults.StartDelay().count() == 0)
        ReleaseReadiness(log, server.Port());
    server.Serve();
    // Logs out while the log is still in use; the state's destructor then finds no session left.
    server.Logout();
    log.Line("stopped");
    return 0;
}

} // namespace kez::qzpeer
