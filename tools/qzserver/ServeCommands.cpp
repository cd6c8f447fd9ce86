/*
 * Runs the tool's `serve` and `cert` commands: the first serves a naming root until SIGTERM or
 * SIGINT, the second writes a self-signed certificate and its key. Serve checks its options and
 * reads its files, and sets process-wide state (PostgreSQL entries, KEZ_NAMING_ROOT, signal mask,
 * engine settings) before the service host starts. The naming responder and the root's mark come
 * after the host, since both pass on the port it really got; the servers are opened last. The
 * "listening PORT" line goes out once all of them are up.
 */
#include "NamingResponder.h"
#include "Printable.h"
#include "ServeFailover.h"
#include "ServedRootMark.h"
#include "ServedServers.h"
#include "ServerTool.h"
#include "StampedLog.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/ServeConfig.h"
#include "base/platform/kezrpc/ServiceHost.h"
#include "base/platform/net/UdpSearch.h"
#include "peerkit/ServiceNotify.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::qzserver {

namespace {

// The first flag tells that the option takes a value, the second (set by kName alone) that it may
// be given more than once.
const CommandLine::SOption kRoot{"root", true};
const CommandLine::SOption kListen{"listen", true};
const CommandLine::SOption kUnix{"unix", true};
const CommandLine::SOption kCert{"cert", true};
const CommandLine::SOption kKey{"key", true};
const CommandLine::SOption kUdp{"udp", true};
const CommandLine::SOption kPrintFingerprint{"print-fingerprint", false};
const CommandLine::SOption kUdpName{"udp-name", true};
// The terminal that starts the serve answers the naming-service searches on the UDP port for it
// from its own socket: a unicast search reaches one socket of a shared port only.
const CommandLine::SOption kUdpByTerminal{"udp-by-terminal", false};
// Login throttling, the protocol's limits and the PostgreSQL databases of the servers ("key =
// value" lines; a file of mode 0600).
const CommandLine::SOption kConfig{"config", true};
// For tests: the service stops itself (SIGSTOP) once a call reaches the point named, after
// printing "stopped POINT", so that a test can kill it just there.
const CommandLine::SOption kStopAt{"stop-at", true};
// The task lease of the servers served: renewed every period, taken by another serve once it
// was not renewed within the expiry (milliseconds; 1000 and 5000 by default).
const CommandLine::SOption kTaskLease{"task-lease", true};
const CommandLine::SOption kTaskLeaseExpiry{"task-lease-expiry", true};
const CommandLine::SOption kOutCert{"out-cert", true};
const CommandLine::SOption kOutKey{"out-key", true};
const CommandLine::SOption kName{"name", true, true};
const CommandLine::SOption kDays{"days", true};

constexpr unsigned long kDefaultDays = 825;
// Small enough that Cert's cast of the days to int keeps the value.
constexpr unsigned long kMaxDays = 36525;
// One hour, the upper bound of both the lease period and its expiry.
constexpr unsigned long kMaxLeaseMs = 3600000;
// How often serve looks for servers made or removed in its root.
constexpr std::chrono::milliseconds kServerScanPeriod{1000};

// "ADDR:PORT" with ADDR a host name, an IPv4 address or a bracketed IPv6 address.
bool IsListenAddress(const std::string& text)
{
    // The last colon splits off the port, so the colons of a bracketed IPv6 address stay in the
    // host: "[::1]:0" gives "[::1]" and 0. A leading colon leaves no host and is refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string host = text.substr(0, colon);
    unsigned long port = 0;
    // Port 0 passes, unlike for --udp: the system then picks a port, and Serve reports the one it
    // got through host.Port().
    if (!CommandLine::ParseUnsigned(text.substr(colon + 1), 65535, port))
        return false;
    for (const char c : host) {
        // The cast keeps bytes above 0x7F from counting as negative, and so as control characters,
        // where char is signed.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '/')
            return false;
    }
    // The first bracket after the opening one must be the closing one at the very end: "[]" fails
    // on its size, "[a]b]" on the inner bracket. Whether the inside is an address is not tested
    // here.
    if (host.front() == '[')
        return host.size() > 2 && host.back() == ']' && host.find_first_of("[]", 1) == host.size() - 1;
    // A colon left over means an IPv6 address without brackets: "::1:80" splits into "::1" and 80
    // and is refused here.
    return host.find_first_of(":[]") == std::string::npos;
}

// Drops the file type and keeps the permission, set-id and sticky bits, so a folder's 040750 gives
// "0750". Four digits at most, which the buffer holds.
std::string OctalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// A certificate's fingerprint as a pin takes it, "sha256:<64 lower-case hex>"; empty when the
// text holds no certificate.
std::string PinOf(const std::string& certificatePem)
{
    // An empty hex is passed on without the prefix, so that callers can test the pin with empty().
    const std::string hex = kez::rpc::FingerprintHex(certificatePem);
    return hex.empty() ? std::string() : std::string(kez::rpc::kPinPrefix) + hex;
}

} // namespace

// Blocks until a stop signal arrives. The last usage check comes before the first change to
// process-wide state, so a mistyped command line leaves nothing to undo.
int ServerTool::Serve(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    if (!ParseWords("serve", words,
                    {kRoot, kListen, kUnix, kCert, kKey, kUdp, kUdpName, kUdpByTerminal, kStopAt, kPrintFingerprint,
                     kConfig, kTaskLease, kTaskLeaseExpiry},
                    0, line, exitCode))
        return exitCode;
    // Answered before --root, --listen and --key are asked for, as the pin needs the certificate
    // alone.
    if (line.Has(kPrintFingerprint.name)) {
        if (!line.Has(kCert.name) || line.Option(kCert.name)->empty())
            return Usage("serve", "--print-fingerprint needs --cert FILE");
        std::string problem;
        std::string certificatePem;
        if (!kez::rpc::ReadPemFile(*line.Option(kCert.name), certificatePem, problem))
            return Failure("serve: the certificate: " + problem);
        const std::string pin = PinOf(certificatePem);
        if (pin.empty())
            return Failure("serve: \"" + *line.Option(kCert.name) + "\" holds no certificate");
        m_out << pin << "\n";
        return kExitOk;
    }
    // From here on 0 stands for "no --udp", which is why the option itself refuses it.
    unsigned long udpPort = 0;
    if (const auto text = line.Option(kUdp.name);
        text && (!CommandLine::ParseUnsigned(*text, 65535, udpPort) || udpPort == 0))
        return Usage("serve",
                     "--udp takes a port from 1 to 65535 (the naming services' port is 19394), not \"" + *text + "\"");
    std::string udpName;
    // The computer's own name stands in for a missing --udp-name and has to pass the same check;
    // only the message differs, so that the user learns where the name came from.
    if (line.Has(kUdp.name)) {
        udpName = line.Option(kUdpName.name).value_or(kez::net::LocalHostName());
        if (!kez::net::IsHostName(udpName))
            return Usage("serve", line.Has(kUdpName.name)
                                      ? "--udp-name \"" + udpName + "\" is no host name"
                                      : "this computer's name \"" + udpName +
                                            "\" is no host name the consoles can reach; give one with --udp-name");
    } else if (line.Has(kUdpName.name) || line.Has(kUdpByTerminal.name)) {
        return Usage("serve",
                     std::string(line.Has(kUdpName.name) ? "--udp-name" : "--udp-by-terminal") + " needs --udp");
    }
    const bool udpByTerminal = line.Has(kUdpByTerminal.name);
    // The server's own tasks run here rather than in a console that has the server open too.
    kez::engine::EngineSettings engineSettings = kez::engine::ServerConnector::GetSettings();
    engineSettings.preferTaskLease = true;
    // Each option is paired with the setting it overwrites. One that was not given leaves the
    // value from GetSettings in place.
    for (const auto& [option, value] : {std::pair{&kTaskLease, &engineSettings.taskLeasePeriod},
                                        {&kTaskLeaseExpiry, &engineSettings.taskLeaseExpiry}}) {
        unsigned long ms = 0;
        if (const auto text = line.Option(option->name);
            text && (!CommandLine::ParseUnsigned(*text, kMaxLeaseMs, ms) || ms == 0))
            return Usage("serve", "--" + std::string(option->name) + " takes milliseconds from 1 to " +
                                      std::to_string(kMaxLeaseMs) + ", not \"" + *text + "\"");
        if (line.Has(option->name))
            *value = std::chrono::milliseconds(ms);
    }
    // Tested after the loop on the final pair, so that one option alone is measured against the
    // other's current value: with 1000 and 5000 as defaults, --task-lease 6000 by itself is
    // refused, since 5000 <= 6000. An expiry no longer than the period would let the lease lapse
    // between two renewals.
    if (engineSettings.taskLeaseExpiry <= engineSettings.taskLeasePeriod)
        return Usage("serve", "--task-lease-expiry must be longer than the lease period (" +
                                  std::to_string(engineSettings.taskLeasePeriod.count()) + " ms)");
    // The values of these four are dereferenced further down without another test.
    for (const CommandLine::SOption& option : {kRoot, kListen, kCert, kKey}) {
        if (!line.Has(option.name))
            return Usage("serve", "--" + std::string(option.name) + " is needed");
    }
    const std::string root = *line.Option(kRoot.name);
    const std::string listen = *line.Option(kListen.name);
    const std::string unixPath = line.Option(kUnix.name).value_or("");
    if (!IsListenAddress(listen))
        return Usage("serve", "--listen takes ADDR:PORT (such as \"0.0.0.0:19396\" or \"[::1]:0\"; a port from 0 to "
                              "65535), not \"" +
                                  listen + "\"");
    // Below, an empty path means that no Unix socket is wanted, so an empty value is refused here
    // rather than quietly ignored.
    if (line.Has(kUnix.name) && unixPath.empty())
        return Usage("serve", "--unix needs the path of the socket");

    struct stat info
    {
    };
    // stat follows links, so a symbolic link to a folder is accepted as the root.
    if (root.empty() || ::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return Usage("serve", "--root \"" + root + "\" is no folder");
    // Any one permission bit for others is enough: 0755 warns, 0750 does not. The serve goes on
    // either way.
    if ((info.st_mode & S_IRWXO) != 0)
        m_err << "qzserver: serve: warning: the naming root \"" << Printable(root) << "\" is open to other users (mode "
              << OctalMode(info.st_mode) << "); its servers' files should be readable by this account alone\n";

    std::string problem;
    kez::rpc::ServiceHost::SOptions options;
    kez::rpc::SServeConfig config;
    if (const auto file = line.Option(kConfig.name); file && !kez::rpc::ReadServeConfig(*file, config, problem))
        return Failure("serve: the configuration " + problem);
    options.service.limits = config.limits;
    // The engines end a server's connections through this once its database stays unwritable;
    // they outlive host, which it reaches only while serving.
    std::shared_ptr<ServeFailover> failover;
    std::string failoverLine;
    // Without peers neither hook is set, and the engines keep the failure timeout they had.
    if (!config.failoverPeers.empty()) {
        for (const auto& [peerHost, peerPort] : config.failoverPeers)
            failoverLine += (failoverLine.empty() ? "" : ", ") + peerHost + ":" + std::to_string(peerPort);
        failoverLine = "the servers kept in PostgreSQL fail over to " + failoverLine +
                       "; their connections end after " + std::to_string(config.failoverTimeout.count()) +
                       " s without a writable database";
        failover = std::make_shared<ServeFailover>(config.failoverPeers);
        engineSettings.storeFailureTimeout = config.failoverTimeout;
        // Both callbacks hold their own shared_ptr, so an engine that outlives this call can still
        // report a failure. After Detach such a report does nothing.
        engineSettings.onStoreFailure = [failover](const std::string& server) { failover->EndConnectionsOf(server); };
        options.service.failoverPeers = [failover](const std::string& server) { return failover->PeersOf(server); };
    }
    // Collected before the entries are moved away, and logged once the log exists. Only the names
    // are taken; the values stay out of the log.
    std::string entryNames;
    for (const auto& [name, values] : config.pgEntries)
        entryNames += (entryNames.empty() ? "" : ", ") + name;
    // Before any server opens: a server whose folder names an entry opens in its database.
    kez::engine::StoreRegistry::SetPgEntries(std::move(config.pgEntries));
    options.listen = listen;
    options.unixPath = unixPath;
    if (!kez::rpc::ReadPemFile(*line.Option(kCert.name), options.certificatePem, problem))
        return Failure("serve: the certificate: " + problem);
    // The pin serves twice: empty, it shows that the file holds no certificate; otherwise it is
    // logged at the start for those who pin it.
    const std::string fingerprint = PinOf(options.certificatePem);
    if (fingerprint.empty())
        return Failure("serve: \"" + *line.Option(kCert.name) + "\" holds no certificate");
    if (!kez::rpc::ReadPemFile(*line.Option(kKey.name), options.privateKeyPem, problem))
        return Failure("serve: the key: " + problem);
    // Group bits count here too, unlike for the root: 0640 warns, 0600 does not. The key has
    // already been read, so a failing stat merely skips the warning.
    if (::stat(line.Option(kKey.name)->c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        m_err << "qzserver: serve: warning: the key file \"" << Printable(*line.Option(kKey.name))
              << "\" is readable by others (mode " << OctalMode(info.st_mode) << "); chmod 600 it\n";

    // The engines find their servers below this root; a relative one would be ignored.
    std::error_code error;
    // Normalizing works on the text alone and resolves no links: "./data/../names" started in /srv
    // becomes "/srv/names".
    const std::filesystem::path absoluteRoot = std::filesystem::absolute(root, error).lexically_normal();
    // setenv must not run while another thread reads the environment, so it comes before the host,
    // the responder and the servers start their work.
    if (error || ::setenv("KEZ_NAMING_ROOT", absoluteRoot.c_str(), 1) != 0)
        return Failure("serve: cannot use the naming root \"" + root + "\"");

    // The stop signals are taken by sigwait below, never by a handler: they are blocked before
    // any thread starts, so every thread of the service inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // A blocked signal stays pending, so one that arrives during the start is not lost: sigwait
    // takes it as soon as it is reached, and the normal stop follows.
    if (::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr) != 0)
        return Failure("serve: cannot block the stop signals");

    // Declared before host, responder and servers, which get copies of log: the lambda holds only
    // a reference, and locals are destroyed in reverse order.
    StampedLog stampedLog(m_err);
    const auto log = [&stampedLog](const std::string& text) { stampedLog.Write(text); };
    options.service.log = log;
    if (const auto stopAt = line.Option(kStopAt.name)) {
        // The point is copied, because stopAt ends with this block while the callback lives on in
        // the service.
        options.service.trace = [this, point = *stopAt](std::string_view reached) {
            if (reached != point)
                return;
            // Flushed before the stop: a stopped process would keep the line in its buffer, and a
            // test waiting for it would never go on.
            m_out << "stopped " << point << "\n" << std::flush;
            ::raise(SIGSTOP);
        };
    }

    // In place before the host starts and the servers are opened, so that the lease and failover
    // settings are there when engines are made.
    kez::engine::ServerConnector::SetSettings(engineSettings);

    kez::rpc::ServiceHost host;
    // The options are moved away here; the lines below use listen, unixPath and fingerprint
    // instead.
    if (!host.Start(std::move(options), problem))
        return Failure("serve: cannot serve on \"" + listen + "\": " + problem);
    // The service can be reached only once the host has started. A database failure reported
    // before this ends no connections.
    if (failover)
        failover->Attach(*host.Service());
    // No engine reaches the service once it stops.
    const auto stopHost = [&host, &failover] {
        // Detach waits for an EndConnectionsOf under way. Stopping the host first would let an
        // engine call into a service that is shutting down.
        if (failover)
            failover->Detach();
        host.Stop();
    };
    log("serving the naming root " + absoluteRoot.string() + " on " + listen +
        (unixPath.empty() ? "" : " and " + unixPath) + ", port " + std::to_string(host.Port()) + "; certificate " +
        fingerprint);
    if (!entryNames.empty())
        log("PostgreSQL entries of the configuration: " + entryNames);
    if (!failoverLine.empty())
        log(failoverLine);
    // Bound before the readiness line, so that a search sent after it is heard.
    NamingResponder responder;
    // No UDP socket is opened here, yet the mark below still gets the port, which is how the
    // terminal can learn it.
    if (udpPort != 0 && udpByTerminal) {
        log("the naming-service searches on UDP port " + std::to_string(udpPort) +
            " are answered by this computer's terminal");
    } else if (udpPort != 0) {
        if (!responder.Start(static_cast<std::uint16_t>(udpPort), udpName, static_cast<std::uint16_t>(host.Port()), log,
                             problem)) {
            // The host is already running, so each failure from here on has to stop what was
            // started before it returns.
            stopHost();
            return Failure("serve: " + problem);
        }
        log("answering naming-service searches on UDP port " + std::to_string(udpPort) + " as " + udpName);
    }
    // Terminals of this computer see the root served by this mark.
    ServedRootMark mark;
    // Needs the port really bound, hence after the host's start. Without --udp the UDP port is 0,
    // which the mark's readers take as no searches answered.
    if (!mark.Hold(absoluteRoot, static_cast<std::uint16_t>(host.Port()), static_cast<std::uint16_t>(udpPort),
                   problem)) {
        responder.Stop();
        stopHost();
        return Failure("serve: " + problem);
    }
    // Every server of the root is open from the start, so that its tasks run with no client.
    ServedServers servers;
    // The first scan runs within this call, so each listed server has been tried before the
    // readiness line. One that does not open is logged and tried again at the next scan; it does
    // not fail the serve.
    servers.Start(kServerScanPeriod, log);
    // A program that starts the serve can wait for this line, and with port 0 read the chosen port
    // from it.
    m_out << "listening " << host.Port() << "\n" << std::flush;
    // A failed notification is only logged; the serve goes on.
    if (std::string problem; !kez::peerkit::NotifyServiceReady(&problem))
        log(problem);

    int signal = 0;
    // sigwait returns an error number instead of setting errno; the loop repeats until one of the
    // two signals was taken.
    while (::sigwait(&stopSignals, &signal) != 0) {
    }
    log(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    // The mark goes first, so that terminals no longer find the root served, then the search
    // answers, then the service. The servers are let go last, when the host no longer serves
    // clients from them.
    mark.Release();
    responder.Stop();
    stopHost();
    servers.Stop();
    log("stopped");
    return kExitOk;
}

// Checks everything and makes the pair in memory before WritePair is called, so a usage mistake
// writes no file.
int ServerTool::Cert(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    if (!ParseWords("cert", words, {kOutCert, kOutKey, kName, kDays}, 0, line, exitCode))
        return exitCode;
    for (const CommandLine::SOption& option : {kOutCert, kOutKey}) {
        if (!line.Has(option.name) || line.Option(option.name)->empty())
            return Usage("cert", "--" + std::string(option.name) + " FILE is needed");
    }
    unsigned long days = kDefaultDays;
    // ParseUnsigned sets the upper bound and the second test refuses 0; without the option the
    // default stays.
    if (const auto text = line.Option(kDays.name);
        text && (!CommandLine::ParseUnsigned(*text, kMaxDays, days) || days == 0))
        return Usage("cert",
                     "--days must be a number from 1 to " + std::to_string(kMaxDays) + ", not \"" + *text + "\"");
    std::vector<std::string> names = line.Values(kName.name);
    for (const std::string& name : names) {
        if (!kez::rpc::IsCertificateName(name))
            return Usage("cert", "--name \"" + name + "\" is neither a DNS name nor an IP address");
    }
    // Names given replace these defaults rather than add to them: a certificate made with one
    // --name does not hold "localhost" unless that is named too.
    if (names.empty()) {
        names = {"localhost", "127.0.0.1"};
        const std::string host = kez::net::LocalHostName();
        // An unusable computer name only brings a note, since the two local names are enough for a
        // certificate. An empty one is passed over without a word.
        if (kez::rpc::IsCertificateName(host))
            names.push_back(host);
        else if (!host.empty())
            m_err << "qzserver: cert: this computer's name \"" << Printable(host)
                  << "\" cannot stand in a certificate; give the names with --name\n";
    }

    kez::rpc::SCertificatePair pair;
    std::string problem;
    if (!kez::rpc::MakeSelfSigned(names, static_cast<int>(days), pair, problem))
        return Failure("cert: " + problem);
    const std::string certificate = *line.Option(kOutCert.name);
    const std::string key = *line.Option(kOutKey.name);
    if (!kez::rpc::WritePair(pair, certificate, key, problem))
        return Failure("cert: " + problem);
    std::string shown;
    for (const std::string& name : names)
        shown += (shown.empty() ? "" : ", ") + name;
    // The fingerprint is printed in the form that serve logs and --print-fingerprint shows, so the
    // three can be compared as text.
    m_out << "Wrote the certificate \"" << Printable(certificate) << "\" and its key \"" << Printable(key)
          << "\" (readable by you alone) for " << Printable(shown) << ", valid for " << days << " days.\n"
          << "SHA-256 fingerprint: " << PinOf(pair.certificatePem) << "\n";
    return kExitOk;
}

} // namespace kez::qzserver
