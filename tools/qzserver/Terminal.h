#pragma once

#include "TerminalConfig.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kez::qzserver {

// The terminal of one computer: answers the consoles' UDP searches for terminals, reports the
// state of the naming root's server and naming service (one `qzserver serve` process is both)
// over TCP whenever it changes, and starts that serve on a console's command. It runs on the
// calling thread until SIGTERM or SIGINT; a serve it started keeps running after it.
class TerminalService
{
public:
    using Log = std::function<void(const std::string& line)>;

    // Faults for tests, each by its name:
    //   silent            answers nothing, neither searches nor commands
    //   garbage           every text sent over TCP is replaced by bytes no reader takes
    //   split             every text over TCP goes in two pieces, 50 ms apart
    //   close-mid-report  sends half of the next state report, then closes that connection
    //   stop-mid-report   sends half of the next state report, prints "stopped mid-report" and
    //                     stops itself (SIGSTOP), so that a test can kill it there
    static bool IsFault(const std::string& name);

    struct SOptions
    {
        STerminalConfig config;
        std::uint16_t udpPort = 19394; // 0 takes a free one
        std::string executable;        // the qzserver program that serves
        std::set<std::string> faults;
    };

    TerminalService(SOptions options, Log log, std::ostream& out);
    ~TerminalService();
    TerminalService(const TerminalService&) = delete;
    TerminalService& operator=(const TerminalService&) = delete;

    // Serves until a stop signal; false with the reason when it cannot start.
    bool Run(std::string& problem);

private:
    using Clock = std::chrono::steady_clock;

    struct SState
    {
        bool serverUp = false;
        std::uint16_t serverPort = 0;
        bool namingServiceUp = false;
        std::uint16_t namingServicePort = 0;
        bool operator==(const SState& other) const = default;
    };

    struct SChunk
    {
        std::string bytes;
        Clock::time_point notBefore;
        bool stopAfter = false;
        bool closeAfter = false;
    };

    struct SClient
    {
        std::string peer;
        std::string received;
        std::deque<SChunk> sending;
        std::size_t sendingBytes = 0;
        bool closing = false;
    };

    // A serve being started: its process, its output up to the readiness line, and who waits.
    struct SStart
    {
        pid_t pid = -1;
        int output = -1;
        std::string line;
        Clock::time_point deadline;
        std::vector<std::pair<int, std::uint32_t>> waiting; // client, command
    };

    bool Open(std::string& problem);
    void CloseAll();
    bool Has(const char* fault) const { return m_options.faults.count(fault) != 0; }

    SState Observe() const;
    std::string ServerReport(std::uint32_t kind, const SState& state) const;
    std::string NamingServiceReport(std::uint32_t kind, const SState& state) const;

    void OnDatagram();
    // The source of a search's answer for the local address it came to (network order).
    std::uint32_t AnswerSource(std::uint32_t reached) const;
    bool SendAnswer(const std::string& answer, const sockaddr_in& to, std::uint32_t source);
    void OnAccept(int listener);
    void OnReadable(int fd);
    void OnWritable(int fd);
    void OnCommand(int fd, const std::string& text);
    void OnStartOutput();
    void OnChildren();
    void Watch();

    void StartServe(int fd, std::uint32_t command);
    void FinishStart(bool ready, const std::string& reason);
    void Answer(int fd, std::uint32_t command, bool started, const SState& state);

    void Send(int fd, const std::string& text, bool report);
    void Drop(int fd, const std::string& reason);
    int PollTimeoutMs() const;

    SOptions m_options;
    Log m_log;
    std::ostream& m_out;
    std::uint16_t m_tcpPort = 0;
    std::vector<std::uint32_t> m_announced; // the listeners' addresses at m_tcpPort, network order
    std::uint16_t m_configuredServePort = 0;
    int m_udp = -1;
    int m_signals = -1;
    std::vector<int> m_listeners;
    std::map<int, SClient> m_clients;
    std::optional<SStart> m_start;
    std::set<pid_t> m_started; // serves this terminal started that run
    SState m_last;
    bool m_stopped = false;
};

} // namespace kez::qzserver
