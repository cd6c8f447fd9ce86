#include "gui/journalwin/backup/JournalBackupTaskSettings.h"

#include "base/abstractdata/DBFieldValue.h"
#include "base/abstractdata/RowSysTask.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/win/Locale.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/journalwin/backup/JournalBackupTaskConfigureDlg.h"
#include "gui/platform/ui/ControlDefs.h"

#include <array>

namespace {

using R = CRowSysTask;

// Detail 4 of a fetch that found no row.
constexpr int kNoRow = 100;

// The columns read, in the order of the result's fields and of the statements written.
constexpr std::array<std::uint32_t, 3> kColumns = {R::eColStartDateTime, R::eColInterval, R::eColModificationDate};
enum EField : std::size_t
{
    eFieldStartDateTime = 0,
    eFieldInterval = 1,
    eFieldModificationDate = 2,
};

void ReportFailedCheck()
{
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

// The server's descriptions must be those of the columns asked for, so that no statement
// writes a value into another column or with another type.
bool AreTheColumnsRead(const CVDBResultInfo& columns)
{
    if (columns.size() != kColumns.size())
        return false;
    const SUserTableDescription& table = R::GetDescription();
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const std::optional<std::uint32_t> id = table.GetColumnId(columns[i].GetUUID());
        if (!id || *id != kColumns[i] ||
            static_cast<std::uint32_t>(columns[i].GetDataType()) != table.GetColumn(kColumns[i]).m_uiDataType)
            return false;
    }
    return true;
}

std::string SetStatement(const CVDBColumnInfo& column, const CUUID& row, const std::string& literal)
{
    return "RQL SET {" + column.GetUUID().ToString(CUUID::uuidFmt) + "}.{" + row.ToString(CUUID::uuidFmt) +
           "} = " + literal;
}

void Show(const std::wstring& text, UINT type)
{
    ShowAppMessageBox(text.c_str(), nullptr, MB_OK | type, 0);
}

} // namespace

void CJournalBackupTaskSettings::Display(unsigned short serverId, CWnd* parent)
{
    KEZ_FUNCTION_TRACE(L"CJournalBackupTaskSettings::Display");
    Display(CKezDbServers::Instance()->GetServer(serverId), parent);
}

void CJournalBackupTaskSettings::Display(CKezDbServer* server, CWnd* parent)
{
    CJournalBackupTaskSettings settings(server, parent);
    settings.Run();
}

CJournalBackupTaskSettings::CJournalBackupTaskSettings(CKezDbServer* server, CWnd* parent)
    : m_server(server), m_parent(parent)
{
}

CJournalBackupTaskSettings::~CJournalBackupTaskSettings() = default;

bool CJournalBackupTaskSettings::BuildSelectStatement(std::string& statement)
{
    const std::vector<std::uint32_t> columns(kColumns.begin(), kColumns.end());
    return CRowUserTablesGeneric::BuildSelectStatement(
        statement, R::GetDescription(), columns, {SDBFieldCondition(SDBFieldValue(R::eColTaskID, CUUID(kTaskId)))});
}

CJournalBackupTaskSettings::EReadResult CJournalBackupTaskSettings::ReadTask(const CKezDbI& session, SRow& row,
                                                                             DBERROR& error)
{
    KEZ_FUNCTION_TRACE(L"CJournalBackupTaskSettings::ReadTask");
    row = SRow{};
    error = DBERROR();
    std::string statement;
    if (!BuildSelectStatement(statement))
        return EReadResult::invalid;

    CVDBEngine engine(&session);
    CVDBResult result;
    if (engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result, kRowsPerCall, kTimeoutMs, nullptr, nullptr,
                                                 false, false) != 1) {
        if (session.GetLastError(4) == kNoRow)
            return EReadResult::missing;
        error = session.GetLastErrorDetail();
        return EReadResult::failed;
    }
    if (result.empty() || result.front().GetEState() != CVDBRow::kStateValid)
        return EReadResult::missing;
    if (result.size() > 1)
        return EReadResult::invalid;

    const CVDBRow& fields = result.front();
    row.columns = engine.GetDBResultInfo();
    if (fields.size() != kColumns.size() || !AreTheColumnsRead(row.columns))
        return EReadResult::invalid;
    // The row UUID of a task is its TaskID: another one would be another row.
    row.row = fields[eFieldStartDateTime].GetUUIDRow();
    if (row.row != CUUID(kTaskId))
        return EReadResult::invalid;

    CRowSysTask task(row.row);
    task.AddStartDateTime(fields[eFieldStartDateTime]);
    task.AddInterval(fields[eFieldInterval]);
    const AD<CTimeVQZA>* start = task.GetStartDateTime();
    const AD<long>* interval = task.GetInterval();
    row.times.start = start && start->Get() ? start->Get()->GetTime() : 0;
    row.times.interval = interval && interval->Get() ? static_cast<std::int32_t>(*interval->Get()) : 0;
    return EReadResult::found;
}

bool CJournalBackupTaskSettings::BuildSetStatements(const SRow& row, const SJournalBackupTaskTimes& times,
                                                    std::int64_t now, std::vector<std::string>& statements)
{
    statements.clear();
    if (row.columns.size() != kColumns.size() || row.row.IsNull())
        return false;
    const auto add = [&](EField field, const KezAD::ADBase& value) {
        const CVDBColumnInfo& column = row.columns[field];
        const std::string literal =
            CUserTablesUtilities::ValueToRQLLiteral(&value, static_cast<std::uint32_t>(column.GetDataType()));
        if (literal.empty())
            return false;
        statements.push_back(SetStatement(column, row.row, literal));
        return true;
    };
    if (times.start != row.times.start && !add(eFieldStartDateTime, AD<CTimeVQZA>(CTimeVQZA(times.start))))
        return false;
    if (times.interval != row.times.interval && !add(eFieldInterval, AD<long>(times.interval)))
        return false;
    return add(eFieldModificationDate, AD<CTimeVQZA>(CTimeVQZA(now)));
}

std::size_t CJournalBackupTaskSettings::ExecuteStatements(const CKezDbI& session,
                                                          const std::vector<std::string>& statements,
                                                          DBERROR& firstError)
{
    std::size_t failed = 0;
    for (const std::string& statement : statements) {
        DBERROR error;
        if (CUserTablesUtilities::ExecuteWrite(session, statement, error))
            continue;
        if (failed++ == 0)
            firstError = error;
    }
    return failed;
}

INT_PTR CJournalBackupTaskSettings::RunDialog(SJournalBackupTaskTimes& times)
{
    CJournalBackupTaskConfigureDlg dialog(&times, m_parent);
    return dialog.DoModal();
}

void CJournalBackupTaskSettings::Run()
{
    KEZ_FUNCTION_TRACE(L"CJournalBackupTaskSettings::Run");
    if (m_server == nullptr)
        return;
    const std::wstring name = CKezDbServerBase::GetDisplayName(m_server);

    SRow row;
    DBERROR error;
    switch (ReadTask(*m_server, row, error)) {
    case EReadResult::found:
        break;
    case EReadResult::missing:
        Show(MissingTaskMessage(name), MB_ICONINFORMATION);
        return;
    case EReadResult::failed:
        Show(ReadFailedMessage(name, error), MB_ICONEXCLAMATION);
        return;
    case EReadResult::invalid:
        ReportFailedCheck();
        return;
    }

    SJournalBackupTaskTimes times = row.times;
    if (RunDialog(times) != IDOK)
        return;

    std::vector<std::string> statements;
    if (!BuildSetStatements(row, times, static_cast<std::int64_t>(_time64(nullptr)), statements))
        ReportFailedCheck();
    DBERROR writeError;
    if (ExecuteStatements(*m_server, statements, writeError) != 0)
        Show(WriteFailedMessage(name, writeError), MB_ICONEXCLAMATION);
}

std::wstring CJournalBackupTaskSettings::MissingTaskMessage(const std::wstring& serverName)
{
    return L"The system task for scheduling the backup of journal entries\ndoes not anymore exist on server '" +
           serverName + L"'.\nYou must restart this server to have that task available again.";
}

std::wstring CJournalBackupTaskSettings::ReadFailedMessage(const std::wstring& serverName, const DBERROR& error)
{
    return L"Sorry,\nthe journal backup task could not be read from server '" + serverName + L"'.\n\n" +
           CKezDbServerBase::GetErrorString(error, true, true);
}

std::wstring CJournalBackupTaskSettings::WriteFailedMessage(const std::wstring& serverName, const DBERROR& error)
{
    return L"Sorry,\nnot every change of the journal backup task could be saved on server '" + serverName + L"'.\n\n" +
           CKezDbServerBase::GetErrorString(error, true, true);
}
