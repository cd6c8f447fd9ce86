// qzagent: a deploy agent. Answers the agent search over UDP and, after the handshake, the
// console's commands over TCP (AgentUsage).

#include "AgentConfigStore.h"
#include "AgentFaults.h"
#include "AgentHandshake.h"
#include "AgentOptions.h"
#include "AgentServer.h"
#include "AgentSessions.h"
#include "AgentState.h"
#include "Credentials.h"
#include "TaskScheduler.h"
#include "base/deploy/config/VDeployAgentConfigFile.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/utilities/TextConversion.h"
#include "peerkit/EventLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The handlers write into the second end of each pipe, and the first end is read by ServeAgent
// (stop) and by the re-reading thread. Both pipes are opened before the handlers are installed, so
// a handler never meets the -1.
int g_stopPipe[2] = {-1, -1};
int g_rereadPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions. write is one, so the signal becomes
// a byte in the pipe and the real work is done on an ordinary thread.
void OnStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

// Each SIGHUP handled puts in one byte; reading the file allocates and logs, which must not happen
// in a handler.
void OnRereadSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_rereadPipe[1], &byte, 1);
}

// Re-reads the configuration file for each SIGHUP until the pipe's writing end closes; a read
// that fails leaves the agent on the configuration it has.
void RereadConfigurations(kez::qzagent::CAgentConfigStore& store, kez::qzagent::CAgentState& state,
                          kez::peerkit::CEventLog& log)
{
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(g_rereadPipe[0], &byte, 1);
        // SIGTERM and SIGINT are handled without SA_RESTART and may land on this thread, so an
        // interrupted read is no reason to end.
        if (got < 0 && errno == EINTR)
            continue;
        // A result of 0 is the end of the pipe: main has closed the writing end and waits in join
        // for this thread to return.
        if (got != 1)
            return;
        // Fresh for every byte and handed to the state only after a good read, so a file read
        // halfway never replaces anything.
        kez::qzagent::SAgentConfigFileContent content;
        if (const int read = store.Read(content); read != CTokenFileUtility::eReadOk) {
            log.Line("configuration: re-read failed: \"" + kez::utils::ToUtf8(store.Path()) + "\" " +
                     store.DescribeReadFault(read) + "; the last good one stays");
            continue;
        }
        state.ReplaceConfiguration(content);
        log.Line("configuration: re-read");
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kez::qzagent;
    // With argc 0 both ends are argv and the list is empty; argv + 1 would begin behind its end.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    SAgentOptions options;
    std::string problem;
    if (!ParseAgentOptions(arguments, options, problem)) {
        std::cerr << "qzagent: " << problem << '\n' << AgentUsage();
        return 2;
    }
    if (options.help) {
        std::cout << AgentUsage();
        return 0;
    }
    CAgentFaults faults;
    if (!faults.Add(options.faults, problem)) {
        std::cerr << "qzagent: " << problem << '\n';
        return 2;
    }
    CCredentials credentials;
    if (!credentials.Read(options.credentials, problem)) {
        std::cerr << "qzagent: " << problem << '\n';
        return 2;
    }
    // Made absolute so that there is a parent folder to pass on: a bare "agent.conf" alone has an
    // empty parent_path.
    const std::filesystem::path configPath = std::filesystem::absolute(options.config);
    CAgentConfigStore store(kez::utils::FromUtf8(configPath.string()),
                            kez::utils::FromUtf8(configPath.parent_path().string()));
    SAgentConfigFileContent content;
    // A missing file is first written from a default-constructed content and then read back below,
    // so a first start takes the same path as any later one.
    if (store.IsMissing()) {
        if (store.Write(content, problem) != CTokenFileUtility::eWriteOk) {
            std::cerr << "qzagent: no configuration file, and the default one cannot be written to \""
                      << configPath.string() << "\": " << problem << '\n';
            return 2;
        }
        std::cerr << "qzagent: no configuration file; wrote the default one to \"" << configPath.string() << "\"\n";
    }
    if (const int read = store.Read(content); read != CTokenFileUtility::eReadOk) {
        std::cerr << "qzagent: cannot read the configuration: \"" << configPath.string() << "\" "
                  << store.DescribeReadFault(read) << '\n';
        return 2;
    }
    // Refers to the content read at the start. A SIGHUP replaces the configuration in the state,
    // not this one, so the ports, timeouts and data directory used below stay as they were at
    // start.
    const SDeployAgentConfiguration& config = content.config;

    // With a log file, standard output carries the "listening" line only: nobody need read it.
    kez::peerkit::CEventLog log(options.log, options.log.empty());
    log.Line("credentials: " + std::to_string(credentials.ServerCount()) + " servers, " +
             std::to_string(credentials.TrustCount()) + " naming services trusted");
    // Ends with 1, where bad options, credentials or configuration end with 2. No thread or pipe
    // exists yet, so there is nothing to wind down.
    if (faults.Refuse()) {
        log.Line("fault refuse: ending without listening");
        return 1;
    }
    if (faults.StartDelay().count() > 0)
        std::this_thread::sleep_for(faults.StartDelay());

    // Zeroed and filled to one byte less than its size, so a host name cut off at the limit still
    // ends in a NUL.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::string name = options.name.empty() ? std::string(host) : options.name;
    CAgentState state(config, content.servers, name, credentials);
    state.AddDemoTasks(options.demoTasks);
    // The writer keeps references to store and log. Both are declared before state and so outlive
    // it; keep that order.
    state.SetConfigWriter([&store, &log](const SAgentConfigFileContent& changed, std::string& problem) {
        if (store.Write(changed, problem) != CTokenFileUtility::eWriteOk) {
            log.Line("configuration: not written: " + problem);
            return false;
        }
        log.Line("configuration: written");
        return true;
    });

    if (::pipe2(g_stopPipe, O_CLOEXEC) != 0 || ::pipe2(g_rereadPipe, O_CLOEXEC) != 0)
        return 1;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    struct sigaction reread = {};
    reread.sa_handler = OnRereadSignal;
    // A SIGHUP lets restartable system calls go on, while the stop signals above leave the flag
    // out and interrupt them.
    reread.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &reread, nullptr);
    // Without this a write to a connection whose peer has gone would end the whole process; now it
    // fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread rereading(RereadConfigurations, std::ref(store), std::ref(state), std::ref(log));
    // Every return from here on has to call this first: destroying a std::thread that is still
    // joinable terminates the process. Closing the writing end is what lets the join finish.
    const auto stopRereading = [&rereading] {
        ::close(g_rereadPipe[1]);
        rereading.join();
    };

    SListenSpec spec;
    spec.address = options.bind;
    // A port given on the command line wins over the configured one.
    spec.tcpPort = options.tcpPort.value_or(static_cast<std::uint16_t>(config.portTCP));
    spec.udpPort = options.udpPort.value_or(static_cast<std::uint16_t>(config.portUDP));
    const SDeployAgentHandshakeSetting setting = LoadDeployAgentHandshakeSetting();
    const HandshakeCheck handshake = [&setting](const std::string& value, std::uint32_t challenge) {
        return IsAdmittedHandshakeValue(value, challenge, setting);
    };

    // The deploy tasks run through the client library, logged in as the credentials file says.
    CKezDbI::init(config.defaultGlobalTimeoutInMs / 1000 + 1, config.defaultOpenServerTimeoutInMs / 1000 + 1);
    InstallAgentTrust(credentials);
    // Stays null when the poll interval is 0 or less; the agent then serves commands but has no
    // scheduler.
    std::unique_ptr<CDeployTaskScheduler> scheduler;
    if (options.taskPollMs > 0) {
        SSchedulerSettings settings;
        settings.poll = std::chrono::milliseconds(options.taskPollMs);
        if (!config.dataDirectory.empty())
            settings.runBook = std::filesystem::path(kez::utils::ToUtf8(config.dataDirectory)) / kTaskRunBookFile;
        else
            log.Line("tasks: no data directory, the runs are not remembered");
        scheduler = std::make_unique<CDeployTaskScheduler>(state, credentials, faults, log, settings);
        if (!scheduler->Start(problem)) {
            std::cerr << "qzagent: " << problem << '\n';
            stopRereading();
            return 2;
        }
    }
    const int result = ServeAgent(spec, state, faults, log, handshake, g_stopPipe[0]);
    // The order matters: no configuration may change under the scheduler while it stops, and its
    // runs hold client library sessions, so the library is shut down only after Stop has ended
    // their threads.
    stopRereading();
    if (scheduler)
        scheduler->Stop();
    CKezDbI::SetNamingServiceTrust({});
    CKezDbI::fini();
    return result;
}
