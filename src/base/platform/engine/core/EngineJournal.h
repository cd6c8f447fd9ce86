#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/store/StoreError.h"
#include "base/platform/engine/store/Transaction.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

// The entries the engine writes into the server's journal ("sys_Journal"), each in the
// transaction of what it reports. Data is plain text, shown by the consoles as it stands.
class EngineJournal
{
public:
    static constexpr const char* kJournalTable = "sys_Journal";
    static constexpr const char* kJournalTableId = "1499A210-8D61-439F-8F58892F7A8B4127";
    static constexpr const char* kApplicationTable = "sys_Application";
    // The server's own application: its tasks and the engine's entries. The names are those a
    // listing shows where "sys_Application" names neither.
    static constexpr const char* kServerApplicationId = "6B9908E9-BE7B-46C8-99ECC3A6748CB2D4";
    static constexpr const char* kServerApplicationName = "Quozen Server";
    // The application of the deploy agents' entries and tasks.
    static constexpr const char* kDeployApplicationId = "49DEE533-C6FB-4837-9841B0BF403E0C89";
    static constexpr const char* kDeployApplicationName = "Quozen Deploy Agent";

    // Alert levels, as the consoles colour them.
    static constexpr std::int16_t kInformation = 0;
    static constexpr std::int16_t kWarning = 800;
    static constexpr std::int16_t kError = 900;

    // A text of outside origin (a user name) kept to one short line.
    static constexpr std::size_t kMaxQuotedLength = 64;

    struct SEntry
    {
        std::int64_t date = 0; // seconds since 1970-01-01 UTC
        CUUID applicationId;
        std::int16_t level = kInformation;
        CUUID systemId; // null for none
        std::string data;
    };

    // Inserts an entry of the server's application dated now, and its row notification into
    // notes (origin 0: the server).
    static bool Append(ITransaction& transaction, const EngineSql& sql, std::vector<Notification>& notes,
                       std::int16_t level, const CUUID& systemId, const std::string& text, StoreError& error);
    // Inserts the entry as it is; with notes, its row notification too.
    static bool Insert(ITransaction& transaction, const EngineSql& sql, const SEntry& entry,
                       std::vector<Notification>* notes, StoreError& error);

    // 'text' between single quotes, control characters as blanks, at most kMaxQuotedLength
    // characters (then "...").
    static std::string Quote(std::string_view text);
    // "'Name'" of the user with that id, or "#id" for one that is gone.
    static bool UserText(ITransaction& transaction, const EngineSql& sql, int userId, std::string& text,
                         StoreError& error);

    // "session N", with the program and address it gave when known; of a session's row
    // that is gone, "session N" alone.
    static bool SessionText(ITransaction& transaction, const EngineSql& sql, std::int64_t session, std::string& text,
                            StoreError& error);
};

} // namespace kez::engine
