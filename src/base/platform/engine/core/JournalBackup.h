#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/core/EngineJournal.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/store/StoreError.h"
#include "base/platform/engine/store/Transaction.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kez::engine {

// The server's journal backup task: the journal entries of a period written to a journal
// backup file in a folder of the server's own (mode 0700), optionally deleted from the server
// afterwards, and the result journaled. Its command is the task-command XML of function
// "razJournalBackup":
//   StartDate, EndDate   seconds since 1970; 0: no bound (the end: the run's time); below 0:
//                        that many seconds before the run
//   ApplicationID        the entries of that application only; null: of all
//   FileName             the file's name; only its last component counts
//   FileMode             1 the file is replaced; 2 the name gains the local time before ".xml"
//   deletefromserver     the entries written are deleted in the same transaction
//   sendmail             not done: this server sends no mail, and says so in the result entry
class JournalBackup
{
public:
    static constexpr const char* kFolderName = "JournalBackup";
    static constexpr const char* kDefaultFileName = "journal.xml";
    // The daily default: the entries of the day before the run, a new file per run.
    static constexpr std::int32_t kDefaultStartDate = -86400;
    static constexpr std::int32_t kDefaultFileMode = 2;

    struct SCommand
    {
        bool sendMail = false;
        bool deleteFromServer = false;
        std::int32_t startDate = 0;
        std::int32_t endDate = 0;
        CUUID applicationId;
        std::int32_t fileMode = 1;
        std::string fileName;
    };

    struct SServer
    {
        std::filesystem::path folder; // the server's directory
        std::string name;
        std::string namingService;
    };

    // False for a text that is no such command.
    static bool ReadCommand(const std::string& text, SCommand& command);
    static std::string WriteCommand(const SCommand& command);
    static std::string DefaultCommand();

    // One run at now (seconds) inside the task's transaction: the file, the deletion and one
    // result entry into notes. A run that fails (a bad command, a file not written) journals
    // why and answers true; false only for a failed statement (the transaction then fails).
    static bool Run(ITransaction& transaction, const EngineSql& sql, std::vector<Notification>& notes,
                    const SServer& server, const CUUID& taskId, const std::string& commandText, std::int64_t now,
                    StoreError& error);

    // The file's XML for these entries, written at now.
    static std::string FileText(const SServer& server, const std::vector<EngineJournal::SEntry>& entries,
                                std::int64_t now);
};

} // namespace kez::engine
