#pragma once

// The archive file rules of the archive tree: names the user types, the companion file,
// new-archive name proposals, and the file-system look-ups and renames behind them.

#include "base/abstractdata/FilePathParts.h"
#include "gui/archiveswindow/FileFound.h"

#include <functional>
#include <string>

namespace NVArchiveFileNames {

enum class EArchiveNameCheck
{
    eValid,
    eEmpty,
    // A character that the file system refuses or that would name another folder.
    eInvalid,
};

// A name typed for an archive file, without its extension: not empty, no ":\", none of
// / \ | * " ? < > and no NUL; "." and ".." are refused too.
EArchiveNameCheck CheckArchiveName(const std::wstring& name);
// The name with every refused character replaced by a look-alike (separators included).
std::wstring CorrectArchiveName(const std::wstring& name);

// The companion of an archive file: its file name followed by ".info".
std::wstring CompanionFileName(const std::wstring& archiveFileName);

// The proposal, else the proposal + " (n)" with n = 1, 2, ... for the first name that taken
// refuses; empty when no free name is found within a bound.
std::wstring MakeUniqueName(const std::wstring& proposal, const std::function<bool(const std::wstring&)>& taken);

// Splits a selected path at its last separator and at the last '.' of its file name.
SFilePathParts SplitSelectedPath(const std::wstring& path);

// The file-system record of the file (not a folder) the split path names.
bool FindFile(const SFilePathParts& file, CFileFound& found);
bool FileExists(const std::wstring& path);
// The file exists and may be written.
bool FileIsWritable(const std::wstring& path);
bool FolderExists(const std::wstring& folder);

// Renames from to, but never onto an existing entry; 0 or the errno.
int RenameNoReplace(const std::wstring& from, const std::wstring& to);

} // namespace NVArchiveFileNames
