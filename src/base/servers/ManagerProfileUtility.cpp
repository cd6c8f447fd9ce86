/*
 * Moves the application's registry settings to and from a file or a row of a user table on a
 * server. An export writes the registry to a temporary file, loads that into a buffer and sends
 * the buffer to its target. An import has two phases: the PrepareImport methods only place the
 * settings in a pending file in the local data folder and offer to exit.
 * ExistsTempFileToImportFrom then tells whether such a file is waiting, and FinishImport reads it
 * into the registry and removes it. The two phases share nothing but that file's name and folder.
 */
#include "base/servers/ManagerProfileUtility.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/RowKezUserSettings.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/singles/ApplicationName.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/SafeFile.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/ManagerProfileShell.h"
#include "base/servers/ProfileExportTempFile.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LocalFolders.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VBase64.h"
#include "base/utilities/VRegistryExportImport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

// Names the pending import in the local data folder. Changing it would leave an import that is
// already waiting unfound.
const wchar_t* const CManagerProfileUtility::kTempFileName = L"VQZManagerPreferencesToImport.tmp";
const wchar_t* const CManagerProfileUtility::kServerNotAvailableText = L"The Server is not available anymore!";

namespace {

constexpr std::uint16_t kNoServer = 255;
constexpr int kNoRowDetail = 100;

// The streams, std::remove and SafeFile all get their paths through here, so a pending file
// written by one is found by the others.
std::string Narrow(const std::wstring& path)
{
    return kez::utils::ToUtf8(path);
}

// Detail 4 of a failed fetch tells a real failure or "no row" (negative or 100) from an
// outcome the write pattern accepts.
bool IsFetchFailure(const CVDBEngine& engine)
{
    // A detail of -5 or 100 counts as a failure; 0 or 7 does not.
    const int detail = engine.GetLastErrorLocal()[4];
    return detail < 0 || detail == kNoRowDetail;
}

std::string TextLiteral(const std::wstring& text)
{
    const AD<std::wstring> value(text);
    return CUserTablesUtilities::ValueToRQLLiteral(&value, KezDbDB::eDataTypeText);
}

// UserID = id AND Application = name, the name quoted as a proper literal.
bool BuildUserFilter(std::uint16_t userId, const std::wstring& name, std::vector<SUserTableCondition>& conditions)
{
    const std::string application = TextLiteral(name);
    if (application.empty())
        return false;
    conditions = {
        {KezDbDB::eDataTypeShort, CRowKezUserSettings::eColUserID, std::to_string(userId)},
        {KezDbDB::eDataTypeText, CRowKezUserSettings::eColApplication, application},
    };
    return true;
}

// Export and import both take the id from here, so they address the same row.
std::uint16_t LoggedInUserId(const CKezDbServerBase* session)
{
    return static_cast<std::uint16_t>(session->GetUser().GetID() & 0xFFFF);
}

int Ask(const std::wstring& text, UINT type)
{
    return AfxMessageBox(text.c_str(), type);
}

} // namespace

// The row's application key for the overloads that are not given one. Export and import must agree
// on it, or a stored profile is not found again.
std::wstring CManagerProfileUtility::GetTableApplicationName()
{
    return GetApplicationName(false);
}

bool CManagerProfileUtility::GetTempFileToImportFrom(std::wstring& path)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::GetTempFileToImportFrom");
    // Cleared first, so a missing folder leaves an empty path and not the caller's old text.
    path.clear();
    std::wstring folder;
    if (!GetLocalDataFolder(folder))
        return false;
    path = kez::utils::CombinePath(folder, kTempFileName);
    return true;
}

// Needs the shell, because only its layout manager can bring the layout in the registry up to
// date. Without one it gives up before anything is written.
bool CManagerProfileUtility::WriteSettingsToTempFile(const std::wstring& path, const std::wstring& computer,
                                                     const std::wstring& user)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::WriteSettingsToTempFile");
    IManagerProfileShell* shell = KezServers::GetManagerProfileShell();
    if (shell == nullptr || !shell->HasLayoutManager())
        return false;
    // The registry is to hold the layout in force, not the one last saved.
    shell->SetCurrentLayout(shell->GetCurrentLayoutName(), shell->IsCurrentLayoutLocked());
    if (path.empty())
        return false;
    return CVRegistryExportImport::Export(path, computer, user, nullptr);
}

// The target is written only after the complete export has been read back, so an export that fails
// earlier leaves an existing target file as it was.
bool CManagerProfileUtility::ExportToFile(const std::wstring& target, const std::wstring& computer,
                                          const std::wstring& user)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::ExportToFile");
    CProfileExportTempFile temp(kTempFileName);
    if (!temp.IsValid() || !WriteSettingsToTempFile(temp.GetPath(), computer, user))
        return false;
    std::vector<unsigned char> buffer;
    std::size_t size = 0;
    if (!LoadFileIntoBuf(temp.GetPath(), buffer, size))
        return false;
    return WriteBufIntoFile(target, buffer.data(), size);
}

// Takes the same way through a temporary file as ExportToFile; just the last step differs.
bool CManagerProfileUtility::ExportToUserTable(std::uint16_t serverId, const std::wstring& computer,
                                               const std::wstring& user)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::ExportToUserTable");
    CProfileExportTempFile temp(kTempFileName);
    if (!temp.IsValid() || !WriteSettingsToTempFile(temp.GetPath(), computer, user))
        return false;
    std::vector<unsigned char> buffer;
    std::size_t size = 0;
    if (!LoadFileIntoBuf(temp.GetPath(), buffer, size))
        return false;
    return ExportBufIntoUserTable(serverId, buffer.data(), size);
}

bool CManagerProfileUtility::ExportBufIntoUserTable(std::uint16_t serverId, const unsigned char* buffer,
                                                    std::size_t size)
{
    return ExportBufIntoUserTable(serverId, buffer, size, GetTableApplicationName());
}

// Tries an update first and inserts a row only when the update found none or failed. Repeated
// exports by one user under one application name therefore replace the stored value and do not
// pile up rows.
bool CManagerProfileUtility::ExportBufIntoUserTable(std::uint16_t serverId, const unsigned char* buffer,
                                                    std::size_t size, const std::wstring& application)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::ExportBufIntoUserTable");
    if (serverId == 0 || serverId == kNoServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return false;
    }
    // A null buffer is accepted only for size 0. The upper limit is there because the encoder is
    // given a 32-bit length, and a larger size would be cut by the cast below.
    if ((buffer == nullptr && size != 0) || size > std::numeric_limits<std::uint32_t>::max())
        return false;
    // The session comes from this object, so it has to stay in scope until the last statement has
    // run.
    CVAcquireExecuteSession acquire(L"CManagerProfileUtility::ExportBufIntoUserTable", serverId, nullptr,
                                    kServerNotAvailableText, kServerNotAvailableText);
    CKezDbServerBase* session = acquire.GetSession();
    if (session == nullptr)
        return false;

    std::string base64;
    // The three bytes "ABC" become "QUJD", and the literal is then 'QUJD' with its quotes.
    CVBase64::Encode(buffer, static_cast<std::uint32_t>(size), base64);
    // Base64 holds no quote, so the text needs no doubling.
    const std::string valueLiteral = "'" + base64 + "'";
    std::vector<SUserTableCondition> filter;
    if (!BuildUserFilter(LoggedInUserId(session), application, filter))
        return false;
    const SUserTableDescription& table = CRowKezUserSettings::GetDescription();

    std::string update;
    if (!CRowUserTablesGeneric::BuildUpdateStatement(
            update, table, {{KezDbDB::eDataTypeText, CRowKezUserSettings::eColValue, valueLiteral}}, filter))
        return false;
    // Set when the update cannot run or its fetch ends in a failure or "no row". A real error thus
    // leads to the insert as well, and the insert's outcome decides the result.
    bool noRow = false;
    {
        // The inner block ends this engine before the insert opens another one on the same
        // session.
        CVDBEngine engine(session);
        bool pending = false;
        if (engine.ExecuteRQLStatement(update.c_str(), &pending) == -1) {
            // No result pending means the update went through, and noRow stays false.
            noRow = true;
        } else if (pending) {
            CVDBResult result;
            noRow = engine.GetDBResult(result, kRowsPerFetch, kStatementTimeoutMs) < 0 && IsFetchFailure(engine);
        }
    }
    if (!noRow)
        return true;

    // Reuses the literals of the filter, so the new row is the one the next update or import will
    // look for.
    std::string insert;
    if (!CRowUserTablesGeneric::BuildInsertStatement(
            insert, table,
            {{KezDbDB::eDataTypeShort, CRowKezUserSettings::eColUserID, filter[0].m_strLiteral},
             {KezDbDB::eDataTypeText, CRowKezUserSettings::eColApplication, filter[1].m_strLiteral},
             {KezDbDB::eDataTypeText, CRowKezUserSettings::eColValue, valueLiteral}}))
        return false;
    CVDBEngine engine(session);
    bool pending = false;
    // An insert that cannot run has stored nothing: that is a failed export.
    if (engine.ExecuteRQLStatement(insert.c_str(), &pending) == -1)
        return false;
    if (pending) {
        CVDBResult result;
        // The same test as after the update, but there is nothing left to try, so here it means
        // failure.
        if (engine.GetDBResult(result, kRowsPerFetch, kStatementTimeoutMs) < 0 && IsFetchFailure(engine))
            return false;
    }
    return true;
}

bool CManagerProfileUtility::ImportUserTableIntoBuf(std::uint16_t serverId, std::vector<unsigned char>& buffer,
                                                    std::size_t& size)
{
    return ImportUserTableIntoBuf(serverId, buffer, size, GetTableApplicationName());
}

// Reads the row that ExportBufIntoUserTable wrote for the same user and application, and decodes
// its value.
bool CManagerProfileUtility::ImportUserTableIntoBuf(std::uint16_t serverId, std::vector<unsigned char>& buffer,
                                                    std::size_t& size, const std::wstring& application)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::ImportUserTableIntoBuf");
    // Reset before any check, so a failed import leaves an empty buffer and size 0.
    buffer.clear();
    size = 0;
    if (serverId == 0 || serverId == kNoServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return false;
    }
    CVAcquireExecuteSession acquire(L"CManagerProfileUtility::ImportUserTableIntoBuf", serverId, nullptr,
                                    kServerNotAvailableText, kServerNotAvailableText);
    CKezDbServerBase* session = acquire.GetSession();
    if (session == nullptr)
        return false;

    std::vector<SUserTableCondition> filter;
    std::string select;
    if (!BuildUserFilter(LoggedInUserId(session), application, filter) ||
        !CRowUserTablesGeneric::BuildSelectStatement(select, CRowKezUserSettings::GetDescription(), {}, filter)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return false;
    }
    CVDBEngine engine(session);
    bool pending = false;
    // A select that leaves no result pending has no row to read, so it fails like one that could
    // not run.
    if (engine.ExecuteRQLStatement(select.c_str(), &pending) == -1 || !pending)
        return false;
    CVDBResult result;
    // The order keeps front() away from an empty result.
    if (engine.GetDBResult(result, kRowsPerFetch, kStatementTimeoutMs) < 0 || result.empty() ||
        result.front().GetEState() != CVDBRow::kStateValid)
        return false;

    const CVDBResultInfo info = engine.GetDBResultInfo();
    const CRowKezUserSettings row(result.front(), info, true);
    std::string bytes;
    CVBase64::Decode(kez::utils::ToUtf8(row.GetColumn<std::wstring>(CRowKezUserSettings::eColValue)), bytes);
    buffer.assign(bytes.begin(), bytes.end());
    size = buffer.size();
    return true;
}

// The return value tells whether the user agreed to exit, also when no shell is installed to carry
// it out.
bool CManagerProfileUtility::AskToExitNow()
{
    const std::wstring name = GetApplicationName();
    const std::wstring text = L"The imported settings will only get applied after a restart of the '" + name +
                              L"'.\n\nShould the '" + name +
                              L"' automatically exit now?\n\n\tNote: You have to manually start the '" + name + L"'.";
    // Any answer but Yes, including a box that could not be shown, leaves the application running.
    if (Ask(text, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) != IDYES)
        return false;
    if (IManagerProfileShell* shell = KezServers::GetManagerProfileShell())
        shell->ExitApplication();
    return true;
}

// Checks the file's header, asks the user and then copies the file to the pending place. The
// registry is not changed here; that is left to FinishImport.
bool CManagerProfileUtility::PrepareImportFromFile(const std::wstring& source)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::PrepareImportFromFile");
    const std::wstring name = GetApplicationName();
    std::wstring computer;
    std::wstring user;
    std::uint64_t time = 0;
    const int code = CVRegistryExportImport::ReadSettingsFileHeader(source, &computer, &user, &time);
    // Told apart from an invalid file because the user can do something about it: update the
    // application.
    if (code == CVRegistryExportImport::eNewerVersion) {
        Ask(L"The file '" + source + L"' is a valid '" + name +
                L"' settings file,\nbut it has been exported with a newer version of the '" + name +
                L"'!\n\nTo be able to import the settings from it,\nplease update this '" + name +
                L"' to the latest version first!",
            MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        return false;
    }
    if (code != CVRegistryExportImport::eSuccess) {
        Ask(L"The file '" + source + L"' is not a valid '" + name +
                L"' settings file!\n\nSettings cannot be imported from it!",
            MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        return false;
    }

    std::wstring question = L"You are about to import the '" + name + L"' settings\n";
    // With user "u1" and computer "PC1" the text reads "from user 'u1' on computer 'PC1'"; without
    // a user it is "from computer 'PC1'". A time of 0 leaves the export date out.
    question += user.empty() ? L"from " : L"from user '" + user + L"' on ";
    question += L"computer '" + computer + L"'";
    if (time != 0) {
        question += L" exported at ";
        question += KezUtilities::FormatDateTime(static_cast<__int64>(time), /*withSeconds=*/true, /*shortDate=*/true,
                                                 /*timeFirst=*/false, L" ", L"", L"", /*withMinutes=*/true);
    }
    question += L".\n\nAll registry entries that are '" + name + L"' related will be overwritten!\n\nContinue anyway?";
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter by habit does not start an
    // overwrite.
    if (Ask(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SYSTEMMODAL) != IDYES)
        return false;

    std::wstring pending;
    int error = 0;
    bool written = false;
    if (GetTempFileToImportFrom(pending)) {
        std::vector<unsigned char> buffer;
        std::size_t size = 0;
        if (!LoadFileIntoBuf(source, buffer, size, static_cast<std::int64_t>(CVRegistryExportImport::kMaxFileSize)))
            error = errno;
        else
            written = WriteBufIntoFile(pending, buffer.data(), size, &error);
    } else {
        error = errno;
    }
    if (!written) {
        std::wstring text = L"Importing '" + name +
                            L"' settings failed,\n because it was not possible to write them to the temporary file\n'" +
                            pending + L"'.";
        // Zero means that no system error is known, and the message then ends after the path.
        if (error != 0)
            text += L"\n\nThe error message is:\n\n" + kez::utils::FromUtf8(std::strerror(error));
        Ask(text, MB_OK | MB_SYSTEMMODAL);
        return false;
    }
    // The answer does not change the result: the pending file is in place whether the user exits
    // now or later.
    AskToExitNow();
    return true;
}

// Asks before it contacts the server. Nothing is written unless the row was read, so a failed
// fetch leaves an earlier pending file in place.
bool CManagerProfileUtility::PrepareImportFromUserTable(std::uint16_t serverId)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::PrepareImportFromUserTable");
    const std::wstring name = GetApplicationName();
    if (Ask(L"All registry entries that are '" + name + L"' related will be overwritten!\n\nContinue anyway?",
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SYSTEMMODAL) != IDYES)
        return false;
    std::vector<unsigned char> buffer;
    std::size_t size = 0;
    if (!ImportUserTableIntoBuf(serverId, buffer, size))
        return false;
    std::wstring pending;
    if (!GetTempFileToImportFrom(pending) || !WriteBufIntoFile(pending, buffer.data(), size))
        return false;
    AskToExitNow();
    return true;
}

// Opens the file instead of just looking for its name, so one that cannot be opened counts as
// absent. The path is filled in even when the answer is false, provided the folder is known.
bool CManagerProfileUtility::ExistsTempFileToImportFrom(std::wstring& path)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::ExistsTempFileToImportFrom");
    if (!GetTempFileToImportFrom(path))
        return false;
    std::ifstream file(Narrow(path), std::ios::binary);
    return file.is_open();
}

bool CManagerProfileUtility::FinishImport(const std::wstring& path)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::FinishImport");
    if (!CVRegistryExportImport::Import(path))
        return false;
    // Removed only after a successful import. Left behind, it would be reported as pending again;
    // after a failure it stays, so the import can be repeated.
    std::remove(Narrow(path).c_str());
    return true;
}

// Loads at most limit bytes, or the whole file when limit is negative. With limit 4 and appendNul,
// a 10-byte file gives its first 4 bytes and a zero, and size is 5.
bool CManagerProfileUtility::LoadFileIntoBuf(const std::wstring& path, std::vector<unsigned char>& buffer,
                                             std::size_t& size, std::int64_t limit, bool appendNul)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::LoadFileIntoBuf");
    size = 0;
    buffer.clear();
    // Opened at its end, so tellg gives the length; the seek further down goes back to the start.
    std::ifstream file(Narrow(path), std::ios::binary | std::ios::ate);
    if (!file.is_open())
        return false;
    const std::streamoff end = file.tellg();
    if (end < 0)
        return false;
    std::uint64_t length = static_cast<std::uint64_t>(end);
    if (limit >= 0 && length > static_cast<std::uint64_t>(limit))
        length = static_cast<std::uint64_t>(limit);
    file.seekg(0);
    buffer.resize(static_cast<std::size_t>(length) + (appendNul ? 1 : 0));
    // An empty file skips the read and succeeds. After a short read the buffer is emptied again,
    // and size is still 0 from the start.
    if (length != 0 && !file.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(length))) {
        buffer.clear();
        return false;
    }
    if (appendNul)
        buffer.back() = 0;
    size = buffer.size();
    return true;
}

bool CManagerProfileUtility::WriteBufIntoFile(const std::wstring& path, const unsigned char* buffer, std::size_t size,
                                              int* error)
{
    KEZ_FUNCTION_TRACE(L"CManagerProfileUtility::WriteBufIntoFile");
    // Zeroed first, so a refused null buffer reports failure with error 0, which tells it from a
    // failed write.
    if (error != nullptr)
        *error = 0;
    // Null is refused even for size 0, and data() of an empty vector may be null.
    if (buffer == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return false;
    }
    kez::win::SafeFile file;
    // Stops at the first step that fails, so Commit is not reached after a failed write. 0600 is
    // octal: read and write for the owner alone.
    if (file.Open(std::filesystem::path(Narrow(path)), 0600) && file.Write(buffer, size) && file.Commit())
        return true;
    if (error != nullptr)
        *error = file.Error();
    return false;
}
