#pragma once

#include <cstdint>

namespace kez::engine {

// What a session receives from its engine. Calls come on the engine's own threads, never on
// the thread of an engine call, and never after the session was unsubscribed.
class INotificationSink
{
public:
    virtual ~INotificationSink() = default;

    virtual void OnChanged(std::int16_t id, int kind, std::uint32_t flags) = 0;
    // The session ended without its owner asking: disconnected by an administrator, or taken
    // for gone by another process.
    virtual void OnConnectionLost() = 0;
};

} // namespace kez::engine
