#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engineapi/SessionRecord.h"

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
        // A table row or an object of the file pool changed: OnUpdateInDBEngine(first, second,
        // third, kind); the meaning of the identifiers depends on the kind.
        update = 3,
        // A command for one session (id), from the user named by sender: OnDoCommand(text, sender).
        command = 4,
        // The answer to a command, for the session that sent it (id): OnCommandAnswer(sender, text).
        commandAnswer = 5,
        // An orderly shutdown: every process ends its sessions up to id (the last one opened
        // before it), after the notices written before it.
        shutdown = 6,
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
    static constexpr int kToSession = 4;
    // Set only by the engine for its own notices; no call of a session can set it.
    static constexpr std::uint32_t kFromServer = 0x1;
    static constexpr const char* kServerSender = "Server";

    // OnUpdateInDBEngine kinds the engine emits: rows of the user tables, then the file pool.
    static constexpr int kRowNew = 13;
    static constexpr int kRowUpdate = 14;
    static constexpr int kRowDelete = 15;
    static constexpr int kFolderCreated = 100;
    static constexpr int kFolderRemoved = 101;
    static constexpr int kFolderMoved = 102;
    static constexpr int kFolderNameChanged = 103;
    static constexpr int kFolderPermissionChanged = 104;
    static constexpr int kFileCreated = 106;
    static constexpr int kFileRemoved = 107;
    static constexpr int kFileMoved = 108;
    static constexpr int kFileChanged = 109;
    static constexpr int kFileFolderLinkAdded = 110;
    static constexpr int kFileLinkNameChanged = 111;
    static constexpr int kFileOrigNameChanged = 112;
    static constexpr int kFileLocked = 113;
    static constexpr int kFileUnlocked = 114;
    static constexpr int kFileCheckedOut = 115;
    static constexpr int kFileCheckedIn = 116;
    static constexpr int kFileKeywordChanged = 117;
    static constexpr int kFilePermissionChanged = 118;
    static constexpr int kFilePropertiesChanged = 119;
    static constexpr int kFileDeleted = 120;
    static constexpr int kFileOwnerChanged = 124;
    static constexpr int kFolderOwnerChanged = 125;
    static constexpr int kFileExpirationDateChanged = 127;
    static constexpr int kFolderExpirationDateChanged = 128;
    static constexpr int kFolderCreationDateChanged = 129;
    static constexpr int kFileCreationDateChanged = 130;
    static constexpr int kFileModificationDateChanged = 131;

    static Notification Changed(int kind, int id, std::uint32_t flags, SessionId origin);
    static Notification Update(int kind, const CUUID& first, const CUUID& second, const CUUID& third, SessionId origin);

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
    CUUID first;          // updates only: the identifiers of OnUpdateInDBEngine
    CUUID second;
    CUUID third;
};

} // namespace kez::engine
