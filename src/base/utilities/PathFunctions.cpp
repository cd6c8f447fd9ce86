/*
 * Joins, splits, tests and creates file-system paths, reads text files and replaces characters in
 * file names. Narrow and wide versions of a function share a helper: ToPath turns the input into
 * an fs::path with '/' separators, the helper works on that, and where text goes back, a convert
 * function gives it the caller's character type. Queries to std::filesystem use the error_code
 * overloads, so a failed query becomes a return value and not an exception. CreateDirectoryTree
 * calls mkdir level by level instead, since it reports an error code and the levels it handled. No
 * state is kept between calls.
 */
#include "base/utilities/PathFunctions.h"

#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/types.h>

namespace fs = std::filesystem;

namespace {

constexpr DWORD kErrorGenFailure = 31;
constexpr DWORD kErrorDiskFull = 112;
constexpr DWORD kErrorFilenameExcedRange = 206;
constexpr DWORD kErrorCantResolveFilename = 1921;

// The platform error code that callers compare with, for a failed mkdir.
DWORD ErrorFromErrno(int error)
{
    // EEXIST gets here when something other than a folder holds the name, because
    // CreateDirectoryTree accepts an existing folder before it asks for a code. ENOTDIR comes, for
    // example, from a root that is a file.
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case ENAMETOOLONG:
        return kErrorFilenameExcedRange;
    case ELOOP:
        return kErrorCantResolveFilename;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return kErrorGenFailure;
    }
}

// Changes its own copy, so the caller's text stays as it is. To fs::path a '\' is an ordinary
// character on this platform: without this step "a\b" would be one element instead of two.
template <class S> S Slashed(S text)
{
    std::replace(text.begin(), text.end(), typename S::value_type('\\'), typename S::value_type('/'));
    return text;
}

fs::path ToPath(const std::string& path)
{
    return fs::path(Slashed(path));
}

fs::path ToPath(const std::wstring& path)
{
    return fs::path(kez::utils::WideToUtf8(Slashed(path)));
}

std::wstring ToWideText(const fs::path& path)
{
    return kez::utils::Utf8ToWide(path.string());
}

bool IsFolder(const std::string& folder)
{
    struct stat info
    {
    };
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Only a separator at the joint is looked at, and doubled ones are not merged: "a" and "b" give
// "a/b", but "a/" and "/b" give "a//b". JoinWithSlash is the one that trims both sides.
template <class S> S CombineImpl(const S& a, const S& b)
{
    using C = typename S::value_type;
    const S tail = Slashed(b);
    S result = a;
    // The tail already has its '\' replaced, so testing its front for '/' is enough; a is still as
    // given and needs both tests.
    if (!a.empty() && !tail.empty() && a.back() != C('/') && a.back() != C('\\') && tail.front() != C('/'))
        result.push_back(C('/'));
    result += tail;
    return Slashed(result);
}

// On false the four outputs are left untouched. An existing "/srv/data/x.tar.gz" gives an empty
// drive, "/srv/data", "x.tar" and ".gz".
template <class S>
bool SplitImpl(const fs::path& path, S& drive, S& folder, S& title, S& extension, S (*convert)(const fs::path&))
{
    std::error_code error;
    if (path.empty() || !fs::exists(path, error))
        return false;
    drive = convert(path.root_name());
    // The root directory is joined back on because relative_path() drops it; without it "/srv/x"
    // would give the folder "srv".
    folder = convert(path.root_directory() / path.relative_path().parent_path());
    title = convert(path.stem());
    extension = convert(path.extension());
    return true;
}

std::string NarrowText(const fs::path& path)
{
    return path.string();
}

template <class S> S ComposeImpl(const fs::path& path, int flags, S (*convert)(const fs::path&))
{
    using namespace kez::utils;
    S drive, folder, title, extension;
    if (!SplitImpl(path, drive, folder, title, extension, convert))
        return S();
    fs::path result;
    if (flags & eComposeDrive)
        result = ToPath(drive);
    if (flags & eComposeFolder)
        result /= ToPath(folder);
    // Title and extension are put together as text first, since joining them as path elements
    // would place a '/' between them.
    S name;
    if (flags & eComposeTitle)
        name += title;
    if (flags & eComposeExtension)
        name += extension;
    // Appending an empty path would add a trailing '/', turning "/srv" into "/srv/" when only the
    // folder is wanted.
    if (!name.empty())
        result /= ToPath(name);
    S text = convert(result);
    // The quotes go on last, around the finished text, so they never become part of a path
    // element.
    if (flags & eComposeQuoted) {
        using C = typename S::value_type;
        text.insert(text.begin(), C('"'));
        text.push_back(C('"'));
    }
    return text;
}

bool EnsureImpl(const fs::path& path, bool makeAbsolute)
{
    if (path.empty())
        return false;
    std::error_code error;
    fs::path target = path;
    if (makeAbsolute) {
        target = fs::absolute(path, error);
        if (error)
            return false;
    }
    // The error decides, not the return value: create_directories also returns false when the
    // folder was already there.
    fs::create_directories(target, error);
    if (error)
        return false;
    return fs::exists(path, error);
}

} // namespace

DWORD CreateDirectoryTree(const std::wstring& root, const std::wstring& path, std::set<std::wstring>* created)
{
    // The prefixes done so far, both newly made and already existing. It replaces the content of
    // created on success and on failure, and on failure the level that failed is not in it.
    std::set<std::wstring> handled;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t separator = path.find_first_of(L"/\\", pos);
        // Each prefix runs from the start of path, so parents come before children: "a/b/c" gives
        // "a", "a/b" and "a/b/c".
        std::wstring prefix = path.substr(0, separator);
        // The root folder stands where a drive would begin the path.
        if (root.empty() && separator == 0)
            prefix = L"/";
        // A prefix can come up twice: without a root, "//x" gives "/" for both leading separators.
        if (handled.find(prefix) == handled.end()) {
            const std::wstring folder = root.empty() ? prefix : root + L"/" + prefix;
            const std::string target = kez::utils::WideToUtf8(Slashed(folder));
            if (::mkdir(target.c_str(), 0777) != 0) {
                // Saved at once, because the stat call in IsFolder may overwrite errno.
                const int error = errno;
                // A level that exists as a folder is done; a file in its place is not.
                if (!IsFolder(target)) {
                    if (created)
                        *created = handled;
                    return ErrorFromErrno(error);
                }
            }
            handled.insert(prefix);
        }
        if (separator == std::wstring::npos) {
            if (created)
                *created = handled;
            return ERROR_SUCCESS;
        }
        pos = separator + 1;
    }
}

namespace kez::utils {

std::wstring CombinePath(const std::wstring& a, const std::wstring& b)
{
    return CombineImpl(a, b);
}

std::string CombinePath(const std::string& a, const std::string& b)
{
    return CombineImpl(a, b);
}

void ForgetMissingRememberedFile(std::wstring& file, std::wstring& folder)
{
    std::error_code ignored;
    if (file.empty() || std::filesystem::exists(std::filesystem::path(WideToUtf8(file)), ignored))
        return;
    // The folder has to be taken from file before file is cleared below.
    const std::size_t slash = file.find_last_of(L"/\\");
    if (slash != std::wstring::npos)
        folder = file.substr(0, slash);
    file.clear();
}

// Works on the text alone, without asking the file system: "/a/b" gives "/a", "/a/" gives "/a" and
// "/a" gives an empty text.
std::string GetParentFolder(const std::string& path)
{
    const std::size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

bool EnsureDirectoryExists(const std::wstring& path, bool makeAbsolute)
{
    return EnsureImpl(ToPath(path), makeAbsolute);
}

bool EnsureDirectoryExists(const std::string& path, bool makeAbsolute)
{
    return EnsureImpl(ToPath(path), makeAbsolute);
}

std::string JoinWithSlash(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    const std::size_t first = b.find_first_not_of("/\\");
    if (first == std::string::npos)
        return a;
    const std::size_t last = a.find_last_not_of("/\\");
    // When a holds nothing but separators its trimmed part is empty, so "/" and "b" still give
    // "/b"; "a//" and "/b" give "a/b". Separators inside a and b stay as they are.
    return (last == std::string::npos ? std::string() : a.substr(0, last + 1)) + "/" + b.substr(first);
}

std::string GetAbsolutePath(const std::string& path)
{
    // The path need not exist, and ".." elements and links are not resolved.
    std::error_code error;
    const fs::path absolute = fs::absolute(ToPath(path), error);
    return error ? std::string() : absolute.string();
}

std::wstring GetAbsolutePath(const std::wstring& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(ToPath(path), error);
    return error ? std::wstring() : ToWideText(absolute);
}

// A path that ends in a separator has an empty last element, so "a/b/" gives an empty name.
std::string GetFileName(const std::string& path)
{
    return ToPath(path).filename().string();
}

std::string GetFileTitle(const std::string& path)
{
    return ToPath(path).stem().string();
}

// A leading dot does not start an extension: ".profile" gives an empty text here and ".profile"
// from GetFileTitle.
std::string GetExtension(const std::string& path)
{
    const std::string extension = ToPath(path).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

// Links are followed, so a link whose target is gone does not exist here.
bool PathExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(ToPath(path), error);
}

bool PathExists(const std::wstring& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(ToPath(path), error);
}

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(ToPath(path), error);
}

bool IsDirectory(const std::wstring& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(ToPath(path), error);
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(ToPath(path), error);
}

bool IsRegularFile(const std::wstring& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(ToPath(path), error);
}

// False for things that are neither, such as devices, pipes and sockets, although PathExists is
// true for them.
bool IsDirectoryOrFile(const std::wstring& path)
{
    return IsDirectory(path) || IsRegularFile(path);
}

bool SplitPath(const std::string& path, std::string& drive, std::string& folder, std::string& title,
               std::string& extension)
{
    return SplitImpl(ToPath(path), drive, folder, title, extension, &NarrowText);
}

bool SplitPath(const std::wstring& path, std::wstring& drive, std::wstring& folder, std::wstring& title,
               std::wstring& extension)
{
    return SplitImpl(ToPath(path), drive, folder, title, extension, &ToWideText);
}

std::string ComposePath(const std::string& path, int flags)
{
    return ComposeImpl(ToPath(path), flags, &NarrowText);
}

std::wstring ComposePath(const std::wstring& path, int flags)
{
    return ComposeImpl(ToPath(path), flags, &ToWideText);
}

// Text is appended to, not replaced, and keeps the lines read before a failure. "a" followed by a
// line end gives "a" and two line ends; an empty stream gives one.
bool ReadStream(std::istream& stream, std::string& text)
{
    std::string line;
    for (;;) {
        std::getline(stream, line);
        // getline also sets the fail bit when it meets the end without reading a character, which
        // is the normal finish. Failure without the end would otherwise repeat forever.
        if (stream.bad() || (stream.fail() && !stream.eof()))
            return false;
        text += line;
        text += '\n';
        if (stream.eof())
            return true;
    }
}

bool ReadTextFile(const std::string& fileName, std::string& text)
{
    std::ifstream stream(ToPath(fileName));
    if (!stream.is_open())
        return false;
    return ReadStream(stream, text);
}

} // namespace kez::utils

void ReplaceInvalidFileNameChars(std::wstring& text, const std::wstring& defaultText, bool keepPathSeparators)
{
    // defaultText is stored as given and does not pass through the replacements below.
    if (text.empty()) {
        text = defaultText;
        return;
    }
    // Each character is replaced by exactly one other, so the length stays the same: "a<b>:c"
    // becomes "a{b};c", or "a{b}:c" with keepPathSeparators.
    for (wchar_t& c : text) {
        switch (c) {
        case L'|':
            c = L'!';
            break;
        case L'*':
            c = L'x';
            break;
        case L'"':
            c = L'\'';
            break;
        case L'?':
            c = L'\u00BF';
            break;
        case L'<':
            c = L'{';
            break;
        case L'>':
            c = L'}';
            break;
        case L'/':
            if (!keepPathSeparators)
                c = L'_';
            break;
        case L'\\':
            if (!keepPathSeparators)
                c = L'-';
            break;
        case L':':
            if (!keepPathSeparators)
                c = L';';
            break;
        default:
            break;
        }
    }
}

std::wstring& ReplaceInvalidFileNameChars(const std::wstring& source, std::wstring& destination,
                                          const std::wstring& defaultText, bool keepPathSeparators)
{
    if (&source != &destination)
        destination = source;
    ReplaceInvalidFileNameChars(destination, defaultText, keepPathSeparators);
    return destination;
}
