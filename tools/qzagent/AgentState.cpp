#include "AgentState.h"

#include "AgentWire.h"
#include "base/utilities/TextConversion.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>

namespace kez::qzagent {

using kez::utils::FromUtf8;
using kez::utils::ToUtf8;

namespace {

using ConfigNumber = std::uint32_t SDeployAgentConfiguration::*;

struct SNumberSetter
{
    int code;
    ConfigNumber member;
    std::uint32_t minimum;
    std::uint32_t maximum;
};

constexpr std::uint32_t kAny = 0xFFFFFFFFu;

constexpr SNumberSetter kNumberSetters[] = {
    {200, &SDeployAgentConfiguration::portTCP, 1, 65535},
    {201, &SDeployAgentConfiguration::portUDP, 1, 65535},
    {202, &SDeployAgentConfiguration::eventLogLevel, 0, kAny},
    {203, &SDeployAgentConfiguration::journalLogLevel, 0, kAny},
    {204, &SDeployAgentConfiguration::timeoutInMsForFailover, 0, kAny},
    {218, &SDeployAgentConfiguration::noOfReconnectTries, 0, kAny},
    {219, &SDeployAgentConfiguration::sleepInMsBetweenReconnectTries, 0, kAny},
    {220, &SDeployAgentConfiguration::sameLogLevelBufferAmount, 0, kAny},
    {221, &SDeployAgentConfiguration::logCheckInterval, 0, kAny},
    {222, &SDeployAgentConfiguration::deletionWarningPercent, 0, 99},
    {223, &SDeployAgentConfiguration::deletionWarningMaxFiles, 0, 9999999},
    {230, &SDeployAgentConfiguration::defaultGlobalTimeoutInMs, 0, kAny},
    {231, &SDeployAgentConfiguration::defaultOpenServerTimeoutInMs, 0, kAny},
    {233, &SDeployAgentConfiguration::bufferMultiplier, 1, 100},
};

std::string Answer(int code, const std::string& value)
{
    return std::to_string(code) + " " + value;
}

std::string Answer(int code, int value)
{
    return Answer(code, std::to_string(value));
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool HasControl(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// A server record as the console quotes it: name, naming service, port, status[, flag].
bool ReadServerRecord(const std::string& field, bool withFlag, SDeployAgentServer& server)
{
    std::string text;
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return false;
    text = Unescape(field.substr(1, field.size() - 2));
    const std::vector<std::string> fields = SplitTopFields(text);
    if (fields.size() != (withFlag ? 5u : 4u))
        return false;
    std::string name;
    std::string host;
    std::uint32_t port = 0;
    std::uint32_t status = 0;
    if (!ReadStringField(fields[0], name) || !ReadStringField(fields[1], host) ||
        !ReadUnsignedField(fields[2], 65535, port) || !ReadUnsignedField(fields[3], 0x7FFFFFFE, status) ||
        name.empty() || host.empty() || status < 1 || HasControl(name) || HasControl(host))
        return false;
    std::uint32_t flag = 0;
    if (withFlag && !ReadUnsignedField(fields[4], 9, flag))
        return false;
    server.serverName = FromUtf8(name);
    server.namingServiceHost = FromUtf8(Upper(host));
    server.number1 = port;
    server.number2 = status;
    return true;
}

bool SameServer(const SDeployAgentServer& a, const SDeployAgentServer& b)
{
    return a.serverName == b.serverName && a.namingServiceHost == b.namingServiceHost;
}

// A list item of the search answer: text that needs no quotes inside a quoted list.
bool IsPlainItem(const std::string& text)
{
    return !text.empty() && text.find_first_of(",;\"\\") == std::string::npos && !HasControl(text) &&
           !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

CAgentState::CAgentState(SDeployAgentConfiguration config, std::vector<SDeployAgentServer> servers, std::string name,
                         const CCredentials& credentials)
    : m_config(std::move(config)), m_servers(std::move(servers)), m_name(std::move(name)), m_credentials(credentials)
{
}

void CAgentState::SetListening(std::uint16_t tcpPort, std::uint16_t udpPort)
{
    std::lock_guard lock(m_mutex);
    m_tcpPort = tcpPort;
    m_udpPort = udpPort;
}

SDeployAgentConfiguration CAgentState::Configuration() const
{
    std::lock_guard lock(m_mutex);
    return m_config;
}

std::vector<SDeployAgentServer> CAgentState::Servers() const
{
    std::lock_guard lock(m_mutex);
    return m_servers;
}

std::string CAgentState::InitializeInfoText(unsigned fields, std::size_t padTo) const
{
    std::lock_guard lock(m_mutex);
    std::string items;
    for (const SDeployAgentServer& server : m_servers) {
        const std::string item = ToUtf8(server.serverName) + "@" + ToUtf8(server.namingServiceHost);
        if (IsPlainItem(item))
            items += (items.empty() ? "" : ";") + item;
    }
    const std::string version = std::to_string(kAgentVersion[0]) + "," + std::to_string(kAgentVersion[1]) + "," +
                                std::to_string(kAgentVersion[2]) + "," + std::to_string(kAgentVersion[3]);
    const std::vector<std::string> all = {
        std::to_string(m_tcpPort),
        Quote(m_name),
        Quote(version),
        std::to_string(static_cast<std::uint64_t>(std::time(nullptr))),
        m_servicePaused ? "1" : "0",
        "0",
        "1",
        "0",
        "0",
        Quote(HostName() + std::string(padTo, 'x')),
        items.empty() ? "0" : Quote(items),
        "0",
        "1",
        Quote(ToUtf8(m_config.dataDirectory)),
    };
    if (fields != 2 && fields != 5 && (fields < 11 || fields > 14))
        fields = 14;
    std::string text;
    for (unsigned i = 0; i < fields; ++i)
        text += (i == 0 ? "" : ",") + all[i];
    return text;
}

void CAgentState::AddDemoTasks(unsigned count)
{
    std::lock_guard lock(m_mutex);
    m_demoTasks += count;
}

SCommandOutcome CAgentState::Handle(const std::string& line)
{
    std::string parameters;
    const int code = SplitCommandLine(line, parameters);
    if (code < 0) {
        SCommandOutcome outcome;
        outcome.note = "no command";
        return outcome;
    }
    std::lock_guard lock(m_mutex);
    SCommandOutcome outcome = HandleLocked(code, parameters);
    outcome.code = code;
    return outcome;
}

bool CAgentState::SetNumber(int code, const std::string& parameters, SCommandOutcome& outcome)
{
    const auto* const setter = std::find_if(std::begin(kNumberSetters), std::end(kNumberSetters),
                                            [code](const SNumberSetter& entry) { return entry.code == code; });
    if (setter == std::end(kNumberSetters))
        return false;
    const std::vector<std::string> fields = SplitTopFields(parameters);
    std::uint32_t value = 0;
    if (!ReadUnsignedField(fields[0], setter->maximum, value) || value < setter->minimum) {
        outcome.answers.push_back(Answer(code, 1));
        outcome.note = "value out of range";
        return true;
    }
    m_config.*(setter->member) = value;
    outcome.answers.push_back(Answer(code, 0));
    return true;
}

SCommandOutcome CAgentState::HandleLocked(int code, const std::string& parameters)
{
    SCommandOutcome outcome;
    if (SetNumber(code, parameters, outcome))
        return outcome;
    const std::vector<std::string> fields = SplitTopFields(parameters);
    switch (code) {
    case 205: {
        SDeployAgentServer server;
        if (!ReadServerRecord(fields[0], false, server)) {
            outcome.answers.push_back(Answer(206, 4));
            outcome.note = "not a server record";
        } else if (std::any_of(m_servers.begin(), m_servers.end(),
                               [&](const SDeployAgentServer& served) { return SameServer(served, server); })) {
            outcome.answers.push_back(Answer(206, 1));
            outcome.note = "served already";
        } else if (!m_credentials.Find(ToUtf8(server.namingServiceHost), ToUtf8(server.serverName))) {
            outcome.answers.push_back(Answer(206, 4));
            outcome.note =
                "no credentials for " + ToUtf8(server.serverName) + " of " + ToUtf8(server.namingServiceHost);
        } else {
            m_servers.push_back(server);
            outcome.answers.push_back(Answer(206, 0));
        }
        return outcome;
    }
    case 226: {
        SDeployAgentServer server;
        const auto served =
            ReadServerRecord(fields[0], true, server)
                ? std::find_if(m_servers.begin(), m_servers.end(),
                               [&](const SDeployAgentServer& entry) { return SameServer(entry, server); })
                : m_servers.end();
        if (served == m_servers.end()) {
            outcome.answers.push_back(Answer(226, 1));
            outcome.note = "not served";
        } else {
            m_servers.erase(served);
            outcome.answers.push_back(Answer(226, 0));
        }
        return outcome;
    }
    case 207: {
        std::uint32_t on = 0;
        if (!ReadUnsignedField(fields[0], 255, on)) {
            outcome.answers.push_back(Answer(205, 1));
            return outcome;
        }
        outcome.receiveEvents = on != 0;
        outcome.answers.push_back(Answer(205, 0));
        return outcome;
    }
    case 211:
    case 212: {
        const bool pause = code == 211;
        outcome.answers.push_back(Answer(code, 0));
        if (m_servicePaused != pause) {
            m_servicePaused = pause;
            outcome.events.push_back(pause ? "605" : "606");
        }
        return outcome;
    }
    case 213:
        outcome.answers.push_back(Answer(213, 0));
        outcome.stopService = true;
        return outcome;
    case 214:
    case 217:
        outcome.answers.push_back(Answer(code, 0));
        return outcome;
    case 215: {
        SDeployAgentServer server;
        if (!ReadServerRecord(fields[0], false, server)) {
            outcome.answers.push_back(Answer(215, 1));
            outcome.note = "not a server record";
            return outcome;
        }
        m_config.loggingServer = server;
        outcome.answers.push_back(Answer(215, 0));
        return outcome;
    }
    case 216: {
        const std::size_t comma = parameters.rfind(',');
        const std::string folder = comma == std::string::npos ? parameters : parameters.substr(0, comma);
        if (folder.empty() || HasControl(folder)) {
            outcome.answers.push_back(Answer(216, 1));
            outcome.note = "no folder";
            return outcome;
        }
        m_config.dataDirectory = FromUtf8(folder);
        outcome.answers.push_back(Answer(216, 0));
        return outcome;
    }
    case 229:
    case 232: {
        std::uint32_t value = 0;
        if (!ReadUnsignedField(fields[0], 255, value)) {
            outcome.answers.push_back(Answer(code, 2));
            outcome.note = "not a number";
            return outcome;
        }
        (code == 229 ? m_config.originalDDCBehaviour : m_config.overwriteFilesIfNewer) = value != 0;
        outcome.answers.push_back(Answer(code, 0));
        return outcome;
    }
    default:
        outcome.note = "unknown command";
        return outcome;
    }
}

} // namespace kez::qzagent
