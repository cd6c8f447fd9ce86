#pragma once

// The journal window's command for a server's journal backup task: reads the task's row of
// "sys_Scheduler_Task" on the server's own connection, lets the user change its start time and
// interval in CJournalBackupTaskConfigureDlg and writes back each changed value, and always the
// modification date, with one "RQL SET" per column. The server lets only administrators write
// the row; a refused write shows the server's reason. Runs on the UI thread and blocks it while
// the statements run. Every outcome is shown to the user.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "gui/journalwin/backup/JournalBackupTaskTimes.h"
#include "gui/platform/ui/Wnd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CKezDbI;
class CKezDbServer;

class CJournalBackupTaskSettings
{
public:
    using DBERROR = CVDBConstants::DBERROR;

    // The TaskID (and row UUID) every server gives its journal backup task.
    static constexpr const char* kTaskId = "1764F3A5-D25A-45AF-A4FF0C90E3BA9219";
    static constexpr std::uint16_t kRowsPerCall = 10;
    static constexpr std::uint32_t kTimeoutMs = 30000;

    // The task's row as read: its row UUID, its two values (a missing value reads as 0) and
    // the server's descriptions of the columns read, StartDateTime, Interval and
    // ModificationDate in this order.
    struct SRow
    {
        CUUID row;
        SJournalBackupTaskTimes times;
        CVDBResultInfo columns;
    };

    enum class EReadResult
    {
        found,
        missing, // no valid row of the task
        failed,  // the server did not answer the statement; error tells why
        invalid, // a failed check: no statement, several rows, an answer of another shape
    };

    // The journal view's command for the server selected in its filter pane: nothing happens
    // without a connected server. Parent is the view.
    static void Display(unsigned short serverId, CWnd* parent);
    static void Display(CKezDbServer* server, CWnd* parent);

    CJournalBackupTaskSettings(CKezDbServer* server, CWnd* parent);
    virtual ~CJournalBackupTaskSettings();
    CJournalBackupTaskSettings(const CJournalBackupTaskSettings&) = delete;
    CJournalBackupTaskSettings& operator=(const CJournalBackupTaskSettings&) = delete;

    // Reads, runs the dialog and writes; the messages of the steps go to the user.
    void Run();

    // "SELECT [StartDateTime],Interval,ModificationDate FROM [sys_Scheduler_Task] WHERE
    // TaskID = {...}"; false when it cannot be built.
    static bool BuildSelectStatement(std::string& statement);
    static EReadResult ReadTask(const CKezDbI& session, SRow& row, DBERROR& error);
    // The "RQL SET" statements for what times changes against the row: StartDateTime when it
    // differs, Interval when it differs, and always ModificationDate with now, in this order.
    // False when a literal cannot be built; statements then holds those before it.
    static bool BuildSetStatements(const SRow& row, const SJournalBackupTaskTimes& times, std::int64_t now,
                                   std::vector<std::string>& statements);
    // Runs every statement, also after a failed one; the number that failed, firstError the
    // first failure's error.
    static std::size_t ExecuteStatements(const CKezDbI& session, const std::vector<std::string>& statements,
                                         DBERROR& firstError);

    // The messages to the user.
    static std::wstring MissingTaskMessage(const std::wstring& serverName);
    static std::wstring ReadFailedMessage(const std::wstring& serverName, const DBERROR& error);
    static std::wstring WriteFailedMessage(const std::wstring& serverName, const DBERROR& error);

protected:
    // Runs the dialog modally over the parent: IDOK or IDCANCEL.
    virtual INT_PTR RunDialog(SJournalBackupTaskTimes& times);

private:
    CKezDbServer* m_server;
    CWnd* m_parent;
};
