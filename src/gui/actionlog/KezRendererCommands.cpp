/*
 * Builds the text commands for a renderer, takes its replies apart and carries both over a socket.
 * Commands built here start with the id 1, and CKezSocketLink accepts a reply only if it carries
 * that id too. RunResaveExchange puts the pieces together over an IKezLink: it finds the pool of
 * an object, then sends SAVE and CLOSE, and stops at the first of these steps that fails. The
 * timeouts are global atomics, shared by the socket links.
 */
#include "gui/actionlog/KezRendererCommands.h"

#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/KezRenderer.h"
#include "base/utilities/SocketACEed.h"
#include "base/utilities/TextConversion.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <utility>

namespace kez::renderer {

namespace {

// Milliseconds: ten minutes to wait for an answer, one minute each for sending and connecting.
constexpr unsigned kDefaultReceiveTimeoutMs = 600000;
constexpr unsigned kDefaultSendTimeoutMs = 60000;
constexpr unsigned kDefaultConnectTimeoutMs = 60000;
constexpr char kErrorMarker[] = "ERROR <";
constexpr char kInvalidLocationMarker[] = "invalid location ";

std::atomic<unsigned> g_receiveTimeoutMs{kDefaultReceiveTimeoutMs};
std::atomic<unsigned> g_sendTimeoutMs{kDefaultSendTimeoutMs};
std::atomic<unsigned> g_connectTimeoutMs{kDefaultConnectTimeoutMs};

// Accepts digits alone, over the whole text: "4085" passes, while "", "-1", "4085x" and
// "4294967296" (too large for 32 bits) fail.
bool ParseDecimal(const std::string& text, std::uint32_t& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [rest, error] = std::from_chars(begin, end, value);
    return error == std::errc() && rest == end && begin != end;
}

// Spaces and quotes both separate, and runs of them count as one, so an empty quoted field yields
// no token.
std::vector<std::string> SplitStatus(const std::string& reply)
{
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : reply) {
        if (c == ' ' || c == '"') {
            if (!current.empty())
                tokens.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next token
            // is collected.
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        tokens.push_back(std::move(current));
    return tokens;
}

// Goes through wide text because a letter may take several bytes in UTF-8.
std::string UpperCase(const std::string& text)
{
    std::wstring wide = kez::utils::Utf8ToWide(text);
    KezUtilities::ToUpper(wide);
    return kez::utils::WideToUtf8(wide);
}

} // namespace

// Expects id, status, user, server, host and port in this order. "1 CONNECTED user1 main srv1
// 4085" gives host "SRV1" and port 4085.
bool ParseKezDatabaseStatus(const std::string& reply, std::string& status, std::string& user, std::string& server,
                            std::string& host, std::uint32_t& port)
{
    status.clear();
    user.clear();
    server.clear();
    host.clear();
    port = 0;
    const std::vector<std::string> tokens = SplitStatus(reply);
    std::uint32_t id = 0;
    if (tokens.empty() || !ParseDecimal(tokens[0], id) || id != 1)
        return false;
    if (tokens.size() < 2)
        return false;
    // Set before the remaining checks, so the caller can read the status even when the result is
    // false.
    status = tokens[1];
    if (status == "DISCONNECTED" || tokens.size() < 6)
        return false;
    // Parsed into a local first: with a bad port, user, server, host and port stay cleared.
    std::uint32_t parsedPort = 0;
    if (!ParseDecimal(tokens[5], parsedPort))
        return false;
    user = tokens[2];
    server = tokens[3];
    host = UpperCase(tokens[4]);
    port = parsedPort;
    return true;
}

bool ParseKezVersion(const std::string& reply, DBVERSION& version)
{
    // The first two characters hold the reply id; left in, its digit would be taken for the start
    // of the version. "1 V7.5" is cut to "7.5".
    std::string rest = reply.size() > 2 ? reply.substr(2) : std::string();
    const std::size_t digit = rest.find_first_of("0123456789");
    if (digit != std::string::npos)
        rest.erase(0, digit);
    version.FromString(rest);
    return !version.IsEmpty();
}

bool FindKezDbConnection(const std::vector<SKezDbConnection>& list, const std::string& user, const std::string& server,
                         const std::string& host, std::uint32_t port)
{
    const SKezDbConnection wanted{user, server, host, port};
    for (const SKezDbConnection& record : list) {
        if (record == wanted)
            return true;
    }
    return false;
}

// Returns false both for an empty field and for a connection already listed. The port is not
// checked, so 0 is stored as given.
bool AddKezDbConnection(std::vector<SKezDbConnection>& list, const std::string& user, const std::string& server,
                        const std::string& host, std::uint32_t port)
{
    if (user.empty() || server.empty() || host.empty() || FindKezDbConnection(list, user, server, host, port))
        return false;
    list.push_back({user, server, host, port});
    return true;
}

std::optional<std::string> ParseLocationPool(const std::string& reply)
{
    // The third character must lie above the space, so "1 " and "1  X" give nothing. The unsigned
    // cast keeps UTF-8 bytes from counting as negative.
    if (reply.size() >= 3 && reply[0] == '1' && reply[1] == ' ' && static_cast<unsigned char>(reply[2]) > ' ')
        return reply.substr(2);
    return std::nullopt;
}

std::optional<std::string> ParseInvalidLocationPool(const std::string& reply)
{
    const std::size_t at = reply.find(kInvalidLocationMarker);
    if (at == std::string::npos)
        return std::nullopt;
    // sizeof counts the terminator too, hence the minus 1; the result starts right behind the
    // marker's trailing space.
    return reply.substr(at + sizeof(kInvalidLocationMarker) - 1);
}

const char* GetPoolWordForType(unsigned short typeId)
{
    return kez::renderer::PoolWordOfType(typeId);
}

// "ABC*12" gives "ABC"; without a star, find returns npos and the whole text is kept.
std::string CutPool(const std::string& pool)
{
    return pool.substr(0, pool.find('*'));
}

std::optional<std::string> FindCommandError(const std::string& reply)
{
    const std::size_t at = reply.find(kErrorMarker);
    if (at == std::string::npos)
        return std::nullopt;
    return reply.substr(at);
}

// Blanks and quotes separate fields in the command text, so a value containing one would shift
// those behind it. An empty field passes, which BuildConnectCommand needs for a missing password.
bool IsPlainCommandField(const std::string& field)
{
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == '"' || byte == 0x7F)
            return false;
    }
    return true;
}

std::optional<std::string> BuildConnectCommand(const std::string& user, const std::string& password,
                                               const std::string& server, const std::string& host, std::uint32_t port)
{
    if (user.empty() || server.empty() || host.empty())
        return std::nullopt;
    for (const std::string* field : {&user, &password, &server, &host}) {
        if (!IsPlainCommandField(*field))
            return std::nullopt;
    }
    // With a password the user field reads "user:password"; without one the colon is left out too.
    std::string command = "1 DATABASE CONNECT " + user;
    if (!password.empty())
        command += ":" + password;
    command += " " + server + " " + host + " " + std::to_string(port);
    return command;
}

// "C:\bin\app.exe" gives "C:/bin". A bare file name, or a path whose one slash comes first, gives
// an empty text.
std::wstring GetWorkingDirectoryOf(const std::wstring& path)
{
    std::wstring folder = path;
    for (wchar_t& c : folder) {
        if (c == L'\\')
            c = L'/';
    }
    const std::size_t last = folder.rfind(L'/');
    if (last == std::wstring::npos || last == 0)
        return std::wstring();
    folder.resize(last);
    return folder;
}

CKezSocketLink::CKezSocketLink(std::uint16_t port) : m_usPort(port) {}

CKezSocketLink::~CKezSocketLink()
{
    Close();
}

// May be called repeatedly; the next Exchange creates a new socket.
void CKezSocketLink::Close()
{
    if (m_pSocket)
        m_pSocket->Close();
    m_pSocket.reset();
}

bool CKezSocketLink::Exchange(const std::string& command, std::string& reply)
{
    reply.clear();
    if (m_usPort == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The renderer's port is 0: check the preferences!", true);
        return false;
    }
    // Created at the first exchange and kept, so the commands of one sequence share a socket
    // object.
    if (!m_pSocket) {
        m_pSocket = std::make_unique<CSocketACEed>();
        m_pSocket->SetPort(m_usPort);
    }
    const bool ok = m_pSocket->SendAndReceive(1, command, &reply, g_receiveTimeoutMs.load(), g_sendTimeoutMs.load(),
                                              g_connectTimeoutMs.load());
    return ok && !reply.empty() && CSocketACEed::ParseAnswerId(reply) == 1;
}

// Applies to existing links as well, because Exchange loads the values anew for each command.
void CKezSocketLink::SetTimeouts(unsigned receiveMs, unsigned sendMs, unsigned connectMs)
{
    g_receiveTimeoutMs = receiveMs;
    g_sendTimeoutMs = sendMs;
    g_connectTimeoutMs = connectMs;
}

void CKezSocketLink::ResetTimeouts()
{
    SetTimeouts(kDefaultReceiveTimeoutMs, kDefaultSendTimeoutMs, kDefaultConnectTimeoutMs);
}

SResaveResult RunResaveExchange(IKezLink& link, const std::string& uuid, unsigned short typeId)
{
    SResaveResult result;
    std::string reply;
    if (!link.Exchange("1 " + uuid + "*LOCATION_PATH GET", reply)) {
        result.outcome = EResaveOutcome::eSendFailed;
        return result;
    }
    if (std::optional<std::string> error = FindCommandError(reply)) {
        result.outcome = EResaveOutcome::eCommandFailed;
        result.error = std::move(*error);
        return result;
    }
    std::optional<std::string> pool = ParseLocationPool(reply);
    // Asked when the first reply names no pool. Here the pool is read from the text after "invalid
    // location "; if that fails too, the word for the type is tried.
    if (!pool && link.Exchange("1 " + uuid + " GET", reply))
        pool = ParseInvalidLocationPool(reply);
    if (!pool) {
        if (const char* word = GetPoolWordForType(typeId))
            pool = word;
    }
    if (!pool) {
        result.outcome = EResaveOutcome::eNoPool;
        return result;
    }
    const std::string cut = CutPool(*pool);
    if (!link.Exchange("1 " + cut + " SAVE " + uuid, reply) || FindCommandError(reply)) {
        result.outcome = EResaveOutcome::eSaveFailed;
        return result;
    }
    // Sent after an accepted SAVE, so eCloseFailed means that saving itself had reported no error.
    if (!link.Exchange("1 " + cut + " CLOSE " + uuid, reply) || FindCommandError(reply)) {
        result.outcome = EResaveOutcome::eCloseFailed;
        return result;
    }
    result.outcome = EResaveOutcome::eSaved;
    return result;
}

} // namespace kez::renderer
