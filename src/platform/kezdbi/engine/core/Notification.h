#pragma once

#include "platform/kezdbi/engine/core/SessionRecord.h"

#include <cstdint>
#include <string>

namespace kez::engine {

// One entry of a server's notification log. The engine writes it in the transaction of the
// change it reports, so every process that follows the log sees exactly the committed changes,
// in commit order.
struct Notification
{
    enum class ECategory : int
    {
        // A user, group, keyword or object type changed: OnChanged(id, kind, flags).
        changed = 1,
        // A text message: OnMessage(text, sender); kind says whom it is for, id which user or group.
        message = 2,
    };

    // OnChanged kinds and the notification-mask bit each needs.
    static constexpr int kUserChanged = 16;
    static constexpr int kGroupChanged = 17;
    static constexpr int kKeywordChanged = 18;
    static constexpr int kTypeChanged = 19;
    // OnChanged flags. A login carries no flag at all.
    static constexpr std::uint32_t kLoggedIn = 0;
    static constexpr std::uint32_t kLoggedOut = 0x1;
    static constexpr std::uint32_t kAdded = 0x100;
    static constexpr std::uint32_t kDeleted = 0x200;
    static constexpr std::uint32_t kModified = 0x400;

    // Message addressing (kind) and flags.
    static constexpr int kToAll = 1;
    static constexpr int kToGroup = 2;
    static constexpr int kToUser = 3;
    // Set only by the engine for its own notices; no call of a session can set it.
    static constexpr std::uint32_t kFromServer = 0x1;
    static constexpr const char* kServerSender = "Server";

    // The mask bit a session must have to receive the notification; 0 for none.
    std::uint32_t MaskBit() const noexcept;

    std::int64_t sequence = 0;
    ECategory category = ECategory::changed;
    int kind = 0;
    int id = 0;
    std::uint32_t flags = 0;
    SessionId origin = 0; // the session whose call made it; 0 for the engine itself
    std::string text;     // messages only (UTF-8)
    std::string sender;   // messages only: the sending user's name
};

} // namespace kez::engine
