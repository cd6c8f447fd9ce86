#pragma once

// The commands that export the console's settings (with the named layouts) to a ".kqzms"
// file and import them from one, over CManagerProfileUtility. An import is applied at the
// next start.

#include <string>
#include <utility>
#include <vector>

class CWnd;

namespace kez::shell {

inline constexpr wchar_t kSettingsFileFilter[] = L"Kez QZM settings (*.kqzms)|*.kqzms||";
inline constexpr wchar_t kSettingsFileExtension[] = L"kqzms";
inline constexpr std::size_t kSettingsFileNameChars = 1048;

// The name the export proposes: application name, " settings-", computer name, "-", user
// name; characters that cannot stand in a file name are replaced.
std::wstring GetDefaultSettingsExportName();
// The folder the export proposes: the user's documents folder when it exists, else the
// home folder; never the process's working folder.
std::wstring GetDefaultSettingsExportFolder();

// A value of the file that names a program the console starts: its key path below the
// settings root, its name and its text.
struct SSettingsFileProgram
{
    std::wstring keyPath;
    std::wstring valueName;
    std::wstring path;
};
// The non-empty program paths ("...Exe" string values) that the file would set; empty for
// a file that cannot be read.
std::vector<SSettingsFileProgram> FindProgramPathsInSettingsFile(const std::wstring& file);

// Asks for a file name and writes the settings file there.
void ExportSettingsToFile(CWnd* pMainFrame);
// Asks for an existing file, names the programs it would set and leaves the import to
// CManagerProfileUtility::PrepareImportFromFile; a cancelled or refused file changes
// nothing.
void ImportSettingsFromFile(CWnd* pMainFrame);
// The import's steps after the file has been chosen; false when nothing was prepared.
bool PrepareSettingsImport(const std::wstring& file);

} // namespace kez::shell
