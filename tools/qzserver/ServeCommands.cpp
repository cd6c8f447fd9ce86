#include "Printable.h"
#include "ServerTool.h"

#include "base/platform/kezrpc/Certificates.h"

#include <climits>
#include <unistd.h>

namespace kez::qzserver {

namespace {

const CommandLine::SOption kOutCert{"out-cert", true};
const CommandLine::SOption kOutKey{"out-key", true};
const CommandLine::SOption kName{"name", true, true};
const CommandLine::SOption kDays{"days", true};

constexpr unsigned long kDefaultDays = 825;
constexpr unsigned long kMaxDays = 36525;

// This computer's name, empty when it has none.
std::string HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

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
    if (const auto text = line.Option(kDays.name);
        text && (!CommandLine::ParseUnsigned(*text, kMaxDays, days) || days == 0))
        return Usage("cert",
                     "--days must be a number from 1 to " + std::to_string(kMaxDays) + ", not \"" + *text + "\"");
    std::vector<std::string> names = line.Values(kName.name);
    for (const std::string& name : names) {
        if (!kez::rpc::IsCertificateName(name))
            return Usage("cert", "--name \"" + name + "\" is neither a DNS name nor an IP address");
    }
    if (names.empty()) {
        names = {"localhost", "127.0.0.1"};
        const std::string host = HostName();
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
    m_out << "Wrote the certificate \"" << Printable(certificate) << "\" and its key \"" << Printable(key)
          << "\" (readable by you alone) for " << Printable(shown) << ", valid for " << days << " days.\n"
          << "SHA-256 fingerprint: " << kez::rpc::Fingerprint(pair.certificatePem) << "\n";
    return kExitOk;
}

} // namespace kez::qzserver
