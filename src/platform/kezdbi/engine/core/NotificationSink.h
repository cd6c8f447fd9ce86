#pragma once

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
    // The session ended without its owner asking: disconnected by an administrator, or taken
    // for gone by another process.
    virtual void OnConnectionLost() = 0;
};

} // namespace kez::engine
