#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/store/StoreError.h"
#include "base/platform/engine/store/Transaction.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kez::engine {

// The two clean-up tasks of the Tavik application, run by the TaskRunner in its transaction.
// Their commands are task-command XML: root "NKEZXML" version 1, "KEZApplication" of main
// "KezDbTerminal", the task's function and version 1, its "ApplicationData" with the child
// "ExpirationInterval" (seconds) and, for the data task, the attributes
// "cleanuplibraryelements" and "integritycleanup" (integers, "0x" for hexadecimal; not 0 = on).
//
// Every deleted row is notified as an RQL delete is (kind 15); each run writes one journal
// entry. A command that is no such XML, or an interval of 0, deletes nothing: an empty or
// damaged command would otherwise take every row.
class TavikCleanup
{
public:
    static constexpr const char* kDataTaskId = "9F7428B4-13E6-48A5-8960841D712E05D3";
    static constexpr const char* kChangeLogTaskId = "852540A6-F024-4C2D-A146B74088EBA6AA";

    struct SDataCommand
    {
        std::int64_t expiration = 0; // seconds
        bool libraryElements = false;
        bool integrity = false;
    };

    // False when the text holds no command of that function.
    static bool ReadDataCommand(const std::string& text, SDataCommand& command);
    static bool ReadChangeLogCommand(const std::string& text, std::int64_t& expiration);

    // Deletes the data elements whose Modified is before now minus the expiration (library
    // elements only with libraryElements) with the links to or from them, with integrity also
    // every link whose parent or child is missing; a change-log row (cleaned up) per table it
    // changed.
    static bool RunData(ITransaction& transaction, const EngineSql& sql, std::vector<Notification>& notes,
                        const CUUID& taskId, const std::string& command, std::int64_t now, StoreError& error);
    // Deletes the change-log rows whose ChangedAt is before now minus the expiration.
    static bool RunChangeLog(ITransaction& transaction, const EngineSql& sql, std::vector<Notification>& notes,
                             const CUUID& taskId, const std::string& command, std::int64_t now, StoreError& error);
};

} // namespace kez::engine
