#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

namespace kez::engine {

// What a session receives from its engine. Calls come on the engine's own threads, never on
// the thread of an engine call, and never after the session was unsubscribed.
class INotificationSink
{
public:
    virtual ~INotificationSink() = default;

    virtual void OnChanged(std::int16_t id, int kind, std::uint32_t flags) = 0;
    // A text message for the session's user, its group or everyone. fromServer comes from the
    // engine's own notices only; sender is then "Server".
    virtual void OnMessage(const std::string& text, const std::string& sender, bool fromServer) {}
    // A table row or an object of the file pool changed; what the identifiers name depends on
    // the kind (for rows: table, changed column or null, row).
    virtual void OnUpdateInDBEngine(const CUUID& first, const CUUID& second, const CUUID& third, std::uint32_t kind) {}
    // A command sent to this session with SendCommand, from the sending user. The session
    // answers it, when it will, with IServerEngine::AnswerCommand and commandId; the engine
    // waits for no answer.
    virtual void OnDoCommand(const std::string& command, const std::string& sender, std::uint64_t commandId) {}
    // The answer of a session to a command this session sent; sender names the answering user.
    virtual void OnCommandAnswer(const std::string& sender, const std::string& answer) {}
    // The session ended without its owner asking: disconnected by an administrator, or taken
    // for gone by another process.
    virtual void OnConnectionLost() = 0;
    // A failure of the engine's own work for the session's server: 405 the notification log or
    // the heartbeat could not be read or written, 501 the server's database is gone. The detail
    // says what failed; it names no secret.
    virtual void OnError(int code, const std::string& detail) {}
};

} // namespace kez::engine
