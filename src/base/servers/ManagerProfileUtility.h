#pragma once

// Carries the console's settings (its whole registry tree) between computers and users: an
// export to a settings file or to the user's row of the server table "kez_UserSettings", and
// an import in two stages: the settings are first put in the pending-import file, which the
// next start applies to the registry before anything reads it. All functions run on the UI
// thread; the table functions borrow an execute session and block for their statements.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CManagerProfileUtility
{
public:
    // The pending-import file's name in the per-user data folder, and the name of the export
    // temporary file.
    static const wchar_t* const kTempFileName;
    static const wchar_t* const kServerNotAvailableText;
    static constexpr std::uint32_t kStatementTimeoutMs = 30000;
    static constexpr std::uint16_t kRowsPerFetch = 10;

    // True when the settings file was written to target. The temporary file is removed.
    static bool ExportToFile(const std::wstring& target, const std::wstring& computer, const std::wstring& user);
    static bool ExportToUserTable(std::uint16_t serverId, const std::wstring& computer, const std::wstring& user);
    // Updates the logged-in user's row of this application, or inserts it when there is none.
    static bool ExportBufIntoUserTable(std::uint16_t serverId, const unsigned char* buffer, std::size_t size);
    // The same for the row of another application name.
    static bool ExportBufIntoUserTable(std::uint16_t serverId, const unsigned char* buffer, std::size_t size,
                                       const std::wstring& application);

    // Asks, then copies source to the pending-import file; true when that was written.
    static bool PrepareImportFromFile(const std::wstring& source);
    static bool PrepareImportFromUserTable(std::uint16_t serverId);
    // The settings file stored in the logged-in user's row; size is the buffer's length.
    static bool ImportUserTableIntoBuf(std::uint16_t serverId, std::vector<unsigned char>& buffer, std::size_t& size);
    static bool ImportUserTableIntoBuf(std::uint16_t serverId, std::vector<unsigned char>& buffer, std::size_t& size,
                                       const std::wstring& application);

    // path is set in every case; true when the pending-import file can be read.
    static bool ExistsTempFileToImportFrom(std::wstring& path);
    // Applies the file to the registry and deletes it; a file that cannot be applied stays.
    static bool FinishImport(const std::wstring& path);
    // The pending-import file's path; false when the data folder cannot be had.
    static bool GetTempFileToImportFrom(std::wstring& path);

    // limit -1 reads the whole file; with appendNul the buffer (and size) is one byte longer.
    static bool LoadFileIntoBuf(const std::wstring& path, std::vector<unsigned char>& buffer, std::size_t& size,
                                std::int64_t limit = -1, bool appendNul = false);
    // Writes through a temporary file renamed into place, readable by the user alone (the
    // settings hold stored passwords). error, when given, receives errno of a failure.
    static bool WriteBufIntoFile(const std::wstring& path, const unsigned char* buffer, std::size_t size,
                                 int* error = nullptr);

    // The Application column's value: the display name without the 64-bit suffix.
    static std::wstring GetTableApplicationName();

private:
    static bool WriteSettingsToTempFile(const std::wstring& path, const std::wstring& computer,
                                        const std::wstring& user);
    static bool AskToExitNow();
};
