#pragma once

// The renderer's text command port as the re-save worker uses it: the command texts, the
// parsing of the replies (outside input: every parse is defensive), the remembered database
// connections, and the exchange that has the renderer load one object and save it back.
// Every command starts with the id "1"; a reply belongs to it when its leading number is 1.

#include "base/platform/dbcommon/DBVersion.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSocketACEed;

namespace kez::renderer {

// One database connection of the renderer as "1 DATABASE STATUS" reports it; host upper case.
struct SKezDbConnection
{
    std::string user;
    std::string server;
    std::string host;
    std::uint32_t port = 0;

    bool operator==(const SKezDbConnection& other) const = default;
};

// Splits a status reply at every run of blanks and double quotes: token 1 the id (must be 1),
// 2 the status (delivered whenever present), 3 user, 4 server, 5 host (upper-cased), 6 port.
// False for a missing token, a bad id or port, and for the status "DISCONNECTED".
bool ParseKezDatabaseStatus(const std::string& reply, std::string& status, std::string& user, std::string& server,
                            std::string& host, std::uint32_t& port);

// The version of a "1 MAIN VERSION" reply: the text after the id and its blank, from its first
// digit on (unchanged when it holds none). False when that gives the empty version.
bool ParseKezVersion(const std::string& reply, DBVERSION& version);

bool FindKezDbConnection(const std::vector<SKezDbConnection>& list, const std::string& user, const std::string& server,
                         const std::string& host, std::uint32_t port);
// Appends the record unless an equal one is there or user, server or host is empty; true when
// it was appended.
bool AddKezDbConnection(std::vector<SKezDbConnection>& list, const std::string& user, const std::string& server,
                        const std::string& host, std::uint32_t port);

// The pool of a "*LOCATION_PATH GET" reply: "1 " and a character above the blank start it.
std::optional<std::string> ParseLocationPool(const std::string& reply);
// The pool a refused "GET" names after "invalid location ".
std::optional<std::string> ParseInvalidLocationPool(const std::string& reply);
// The pool word of a server type id; null for a type without one.
const char* GetPoolWordForType(unsigned short typeId);
// The pool up to its first '*'.
std::string CutPool(const std::string& pool);
// The reply from "ERROR <" to its end; none when it holds no error.
std::optional<std::string> FindCommandError(const std::string& reply);

// "1 DATABASE CONNECT user[:password] server host port"; none when a field holds what the
// command cannot carry (a blank, a double quote, a control character or NUL) or user, server
// or host is empty. The text holds a secret: it is never logged or shown.
std::optional<std::string> BuildConnectCommand(const std::string& user, const std::string& password,
                                               const std::string& server, const std::string& host, std::uint32_t port);
// Whether the field can stand in a connect command as it is.
bool IsPlainCommandField(const std::string& field);

// The working folder of an executable path: the path up to its last '/', none when the path has
// no folder part (or only the root '/').
std::wstring GetWorkingDirectoryOf(const std::wstring& path);

// One exchange of a command and its reply.
class IKezLink
{
public:
    virtual ~IKezLink() = default;
    // True when the command was sent and a reply with the id 1 came back; reply is not
    // meaningful otherwise.
    virtual bool Exchange(const std::string& command, std::string& reply) = 0;
};

// The renderer's port on this computer. Connects on the first exchange, stays connected for
// the following ones, reconnects after a failure closed it, closes when destroyed. Port 0 is a
// reported failed check, and every exchange fails.
class CKezSocketLink : public IKezLink
{
public:
    explicit CKezSocketLink(std::uint16_t port);
    ~CKezSocketLink() override;
    bool Exchange(const std::string& command, std::string& reply) override;
    void Close();

    // The receive, send and connect time-outs of every exchange (600,000, 60,000 and 60,000 ms).
    static void SetTimeouts(unsigned receiveMs, unsigned sendMs, unsigned connectMs);
    static void ResetTimeouts();

private:
    std::unique_ptr<CSocketACEed> m_pSocket;
    std::uint16_t m_usPort;
};

enum class EResaveOutcome
{
    eSendFailed,
    eCommandFailed,
    eNoPool,
    eSaveFailed,
    eCloseFailed,
    eSaved,
};

struct SResaveResult
{
    EResaveOutcome outcome = EResaveOutcome::eSendFailed;
    // eCommandFailed: the reply from "ERROR <" on.
    std::string error;
};

// Has the renderer locate, save and close the object (uuid in the library's full text form).
SResaveResult RunResaveExchange(IKezLink& link, const std::string& uuid, unsigned short typeId);

} // namespace kez::renderer
