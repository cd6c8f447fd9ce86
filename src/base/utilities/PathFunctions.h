#pragma once

// Path and folder functions. File-system paths use '/': a '\' in a path given here is
// taken as a separator and written as '/'. None of these functions throws; file-system
// errors become false, an empty text or an error code.

#include "base/platform/win/WinTypes.h"

#include <istream>
#include <set>
#include <string>

// Creates each level of path in turn (below root when root is not empty); levels that
// exist as folders count as done. 0 on success, else the error code (ERROR_...) of the
// first level that is neither created nor an existing folder; the levels made before it
// stay. created, when given, receives every prefix handled, as written in path.
// Without a root, a path beginning with '/' starts at the root folder "/".
DWORD CreateDirectoryTree(const std::wstring& root, const std::wstring& path,
                          std::set<std::wstring>* created = nullptr);

// Makes text a valid file name with look-alikes: '|' to '!', '*' to 'x', '"' to an apostrophe,
// '?' to U+00BF, '<' to '{', '>' to '}'; unless keepPathSeparators, also '/' to '_', '\' to '-'
// and ':' to ';'. An empty text becomes defaultText.
void ReplaceInvalidFileNameChars(std::wstring& text, const std::wstring& defaultText, bool keepPathSeparators);
// The same on a copy: destination gets source (unless both are one object), is made valid
// and is returned.
std::wstring& ReplaceInvalidFileNameChars(const std::wstring& source, std::wstring& destination,
                                          const std::wstring& defaultText, bool keepPathSeparators);

namespace kez::utils {

// Joins a and b with one '/' (none when either is empty, a ends with a separator or b
// begins with one) and turns every '\' into '/'.
std::wstring CombinePath(const std::wstring& a, const std::wstring& b);
std::string CombinePath(const std::string& a, const std::string& b);

// The text before the last '/' or '\'; empty when there is neither.
std::string GetParentFolder(const std::string& path);

// A file remembered for an open dialog: kept while it exists; otherwise it is cleared and
// folder gets the text before its last '/' or '\' (folder is left alone when there is none).
void ForgetMissingRememberedFile(std::wstring& file, std::wstring& folder);

// Creates the folder with all missing parents and tells whether path (as given, not its
// absolute form) exists afterwards; false for an empty path or when creation fails.
bool EnsureDirectoryExists(const std::wstring& path, bool makeAbsolute);
bool EnsureDirectoryExists(const std::string& path, bool makeAbsolute);

// Joins with exactly one '/': trailing separators of a and leading ones of b go first;
// an empty a gives b as given; a b that is empty or only separators gives a unchanged.
std::string JoinWithSlash(const std::string& a, const std::string& b);

// The absolute form against the working directory; empty when that cannot be read.
std::string GetAbsolutePath(const std::string& path);
std::wstring GetAbsolutePath(const std::wstring& path);

std::string GetFileName(const std::string& path);
// The last element without its extension.
std::string GetFileTitle(const std::string& path);
// The extension of the last element without its dot ("x.tar.gz" -> "gz").
std::string GetExtension(const std::string& path);

bool PathExists(const std::string& path);
bool PathExists(const std::wstring& path);
bool IsDirectory(const std::string& path);
bool IsDirectory(const std::wstring& path);
bool IsRegularFile(const std::string& path);
bool IsRegularFile(const std::wstring& path);
bool IsDirectoryOrFile(const std::wstring& path);

// Only for a path that exists: drive (root name, empty here), folder (root directory
// and parents), title and extension (with its dot).
bool SplitPath(const std::string& path, std::string& drive, std::string& folder, std::string& title,
               std::string& extension);
bool SplitPath(const std::wstring& path, std::wstring& drive, std::wstring& folder, std::wstring& title,
               std::wstring& extension);

enum EComposePath
{
    eComposeDrive = 1,
    eComposeFolder = 2,
    eComposeTitle = 4,
    eComposeExtension = 8,
    eComposeQuoted = 16,
};
// The parts of SplitPath chosen by flags, joined; empty when the path does not exist.
std::string ComposePath(const std::string& path, int flags);
std::wstring ComposePath(const std::wstring& path, int flags);

// Reads line by line, appending '\n' after every line (so a text ending in '\n' gains
// one for its empty last line); true when the end is reached, false when reading fails.
bool ReadStream(std::istream& stream, std::string& text);
bool ReadTextFile(const std::string& fileName, std::string& text);

} // namespace kez::utils
