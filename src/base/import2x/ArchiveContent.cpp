/*
 * Lists an archive's objects and writes them to disk by walking its token stream. Names become
 * relative paths through SplitObjectName and CombinePath, and IsWritable must accept a path before
 * a file is created for it. RunPass keeps the object last announced in SCurrentObject, so the icon
 * and content tokens that follow act on it, and STargetFile creates files relative to folder
 * descriptors. Written geometries and scenes are scanned for references, which join the selection
 * that drives the pass. WriteArchiveToDisk repeats passes until that selection is empty, because a
 * referenced object may lie before the one that names it.
 */
#include "base/import2x/ArchiveContent.h"

#include "base/import2x/ObFile.h"
#include "base/platform/singles/KnownFolders.h"
#include "base/utilities/FileDescriptor.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Kez26Utilities {

namespace {

// An object token is followed by the object's name as a string. Icon and content tokens are
// followed by a value that RunPass either extracts or skips before it reads the next token.
constexpr std::uint16_t kTokenObject = 0x0F05;
constexpr std::uint16_t kTokenIcon = 0x0F06;
constexpr std::uint16_t kTokenContent = 0x0F07;
constexpr std::uint16_t kTokenSkippedValue = 0x0F08;
constexpr std::uint16_t kTokenSkippedSection = 0x0F09;
constexpr std::uint16_t kTokenSectionEnd = 0xF0F6;
// Divides the list of contents at the front, which GetArchiveContentInfo reads, from the objects
// with their data, which RunPass reads.
constexpr std::uint16_t kTokenEndOfContents = 0xF0F3;
// In a written geometry or scene, each of these tokens is followed by a string naming another
// object.
constexpr std::uint16_t kReferenceTokens[] = {0x0218, 0x0228, 0x0258, 0x0259, 0x0309, 0x0A05, 0x0A0C};
constexpr char kBuiltInPrefix[] = "BUILT_IN*";

// These two must agree with the "geom" and "scene" entries of kFolders: RunPass compares them with
// the kind found there to decide which files to scan for references.
constexpr std::int32_t kKindGeom = 3;
constexpr std::int32_t kKindScene = 4;

// Bounds of one call, so that a hostile archive cannot keep it going: every pass writes at
// least one object, but each pass reads the whole archive.
constexpr std::size_t kMaxPassesPerCall = 256;
// Shared by all passes of one WriteArchiveToDisk call through SCallBudget. The same number caps
// the listing in GetArchiveContentInfo.
constexpr std::size_t kMaxObjectsPerCall = 100000;
constexpr std::size_t kMaxTempFolderChars = 2048;
// Beyond these a path is refused like one that leads outside: no archive needs them, and a
// hostile name could otherwise make a deep tree of folders for each object.
constexpr std::size_t kMaxRelativePathChars = 1024;
constexpr std::size_t kMaxRelativePathSegments = 64;

// The process's umask narrows both modes when the folder or file is created.
constexpr mode_t kFolderMode = 0777;
constexpr mode_t kFileMode = 0666;

struct SFolderKind
{
    const char* name;
    std::int32_t kind;
};
constexpr SFolderKind kFolders[] = {{"image", 0}, {"material", 1}, {"font", 2}, {"geom", 3}, {"scene", 4}};

// Folds A to Z only and does not depend on the locale, so folder names compare the same
// everywhere; other bytes pass unchanged.
std::string AsciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Expects a lower-case name, since the comparison is exact; -1 stands for a folder outside the
// table.
std::int32_t KindOfFolder(const std::string& folder)
{
    for (const SFolderKind& entry : kFolders) {
        if (folder == entry.name)
            return entry.kind;
    }
    return -1;
}

struct SObjectName
{
    std::wstring folder;
    std::wstring path;
    std::int32_t kind = -1;
    // A plain image file: no extension, no icon.
    bool raw = false;
};

// "folder*path", or the path of a plain image file; false for a folder outside the five.
bool SplitObjectName(const std::string& name, SObjectName& out)
{
    const std::size_t star = name.find('*');
    std::string folder;
    std::string path;
    if (star != std::string::npos) {
        folder = AsciiLower(name.substr(0, star));
        path = name.substr(star + 1);
    } else {
        folder = "image";
        path = name;
        // The quotes go first, because a leading quote would hide the two backslashes tested
        // below. A name such as "\\host\a.png" in quotes ends up as host\a.png in the folder
        // "image".
        if (!path.empty() && path.back() == '"')
            path.pop_back();
        if (!path.empty() && path.front() == '"')
            path.erase(0, 1);
        if (path.compare(0, 2, "\\\\") == 0)
            path.erase(0, 2);
        out.raw = true;
    }
    // On failure only the kind (-1) and perhaps the raw flag have been set; folder and path stay
    // as they were.
    out.kind = KindOfFolder(folder);
    if (out.kind < 0)
        return false;
    out.folder = kez::utils::ToWide(folder);
    out.path = kez::utils::AnsiToWide(path);
    return true;
}

bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

// The segments of a confined relative path.
std::vector<std::string> Segments(const std::wstring& relativePath)
{
    // Splits at both separators, and the turn with i equal to the size closes the last segment:
    // "geom/a/b.vorn" gives "geom", "a" and "b.vorn". Empty segments are not filtered out here, so
    // the path must have passed IsConfinedRelativePath.
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= relativePath.size(); ++i) {
        if (i == relativePath.size() || IsSeparator(relativePath[i])) {
            segments.push_back(kez::utils::WideToUtf8(relativePath.substr(start, i - start)));
            start = i + 1;
        }
    }
    return segments;
}

// The path for a message line, control characters shown as '?'.
std::string Printable(const std::wstring& text)
{
    std::wstring shown(text);
    for (wchar_t& c : shown) {
        if (c < 0x20 || c == 0x7F)
            c = L'?';
    }
    return kez::utils::WideToUtf8(shown);
}

// The flag is read through a volatile pointer at every call, so a change made during the
// operation, for example by the callback through its control argument, is seen at the next token.
bool Cancelled(const volatile std::uint8_t* cancel)
{
    return cancel != nullptr && *cancel != 0;
}

void Report(PFNArchiveObjectCallback callback, const SArchiveObjectInfo& info, SArchiveWriteControl* control,
            CCallbackUserData* userData)
{
    if (callback != nullptr)
        callback(info, control, userData);
}

// Kind -1 tells the callback that nothing was written; file path and size keep their defaults.
void ReportNotWritten(PFNArchiveObjectCallback callback, const std::wstring& relativePath,
                      SArchiveWriteControl* control, CCallbackUserData* userData)
{
    SArchiveObjectInfo info;
    info.strRelativePath = relativePath;
    info.iKind = -1;
    Report(callback, info, control, userData);
}

// Whether an object's path may be written below the target; a refused one is reported on
// the standard error stream.
bool IsWritable(const std::wstring& relativePath)
{
    const char* reason = nullptr;
    // Confinement is tested before length, so the message names the more serious reason. The
    // limits are inclusive: 1,024 characters pass, and 63 separators (64 segments) pass while 64
    // separators are refused.
    if (!IsConfinedRelativePath(relativePath))
        reason = "its path leads outside the target folder";
    else if (relativePath.size() > kMaxRelativePathChars ||
             static_cast<std::size_t>(std::count_if(relativePath.begin(), relativePath.end(), IsSeparator)) >=
                 kMaxRelativePathSegments)
        reason = "its path is too long";
    if (reason == nullptr)
        return true;
    // At most 200 characters are printed, with "..." marking a cut, so one long name cannot flood
    // the error stream.
    std::wstring shown = relativePath.substr(0, 200);
    std::fprintf(stderr, "2.x archive: refused \"%s%s\": %s\n", Printable(shown).c_str(),
                 shown.size() < relativePath.size() ? "..." : "", reason);
    return false;
}

std::string FileSystemPath(const std::wstring& path)
{
    std::wstring slashed(path);
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    return kez::utils::WideToUtf8(slashed);
}

// The target folder, opened once it is needed; everything below it is reached from its
// descriptor without following symbolic links.
class CTargetFolder
{
public:
    explicit CTargetFolder(const std::wstring& folder) : m_path(FileSystemPath(folder))
    {
        // An empty path cannot be opened, so it stands for the current folder. WriteArchiveToDisk
        // replaces an empty target before it gets this far.
        if (m_path.empty())
            m_path = ".";
    }

    ~CTargetFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The destructor closes m_fd, so a copy would close the same descriptor twice.
    CTargetFolder(const CTargetFolder&) = delete;
    CTargetFolder& operator=(const CTargetFolder&) = delete;

    // The folder that holds the last segment, created when asked; -1 when it cannot be
    // reached. The caller closes it.
    int OpenParent(const std::vector<std::string>& segments, bool create)
    {
        if (!Open(create) || segments.empty())
            return -1;
        // The walk closes each descriptor as it moves on, so it starts from a duplicate and m_fd
        // stays open for the next file. For "geom", "a", "b.vorn" it opens "geom", then "a", and
        // returns the descriptor of "a"; with a single segment it returns the duplicate itself.
        int folder = ::dup(m_fd);
        for (std::size_t i = 0; folder >= 0 && i + 1 < segments.size(); ++i) {
            // An existing entry is no error here. If it is a symbolic link or not a folder, the
            // openat below fails because of O_NOFOLLOW and O_DIRECTORY, next becomes -1, and the
            // loop ends with -1 as the result.
            if (create && ::mkdirat(folder, segments[i].c_str(), kFolderMode) != 0 && errno != EEXIST) {
                ::close(folder);
                return -1;
            }
            const int next = ::openat(folder, segments[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(folder);
            folder = next;
        }
        return folder;
    }

private:
    // Opens the target once and keeps the descriptor. A failed attempt leaves m_fd at -1, so a
    // later call with create set can still succeed.
    bool Open(bool create)
    {
        if (m_fd >= 0)
            return true;
        if (create) {
            // The error is ignored because the open below decides: it fails if the folder is still
            // missing.
            std::error_code ignored;
            std::filesystem::create_directories(m_path, ignored);
        }
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return m_fd >= 0;
    }

    std::string m_path;
    int m_fd = -1;
};

// One file below the target: its folder's descriptor and its name there.
struct STargetFile
{
    CFileDescriptor folder;
    std::string name;

    STargetFile(CTargetFolder& target, const std::wstring& relativePath, bool createFolders)
        : STargetFile(target, Segments(relativePath), createFolders)
    {
    }

    // Takes the segments ready split, so that both the folder walk and the name use one result of
    // Segments. An unreachable folder does not throw; it shows as a negative descriptor, which
    // Status and Extract test.
    STargetFile(CTargetFolder& target, const std::vector<std::string>& segments, bool createFolders)
        : folder(target.OpenParent(segments, createFolders)), name(segments.empty() ? std::string() : segments.back())
    {
    }

    // The entry's status without following a symbolic link.
    std::optional<struct stat> Status() const
    {
        // An empty result means either that the folder could not be reached or that the entry's
        // status could not be read; callers treat both as no existing file.
        struct stat info = {};
        if (folder.Get() < 0 || ::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        return info;
    }

    // Writes the reader's next value into a new file (an existing entry is removed first);
    // a failed extraction leaves no partial file.
    bool Extract(obFile& reader) const
    {
        const int at = folder.Get();
        // Tells a file made by this call from an entry that was already there. If openat fails on
        // an entry that could not be removed, such as a folder, created stays false and the
        // cleanup below leaves that entry alone.
        bool created = false;
        if (at >= 0 && Status())
            ::unlinkat(at, name.c_str(), 0);
        // The reader calls this opener for a descriptor to write to; -1 with errno set reports
        // failure. Even with no folder the reader is still called, and the opener then fails with
        // ENOENT. The descriptor is handed to the reader and not closed here.
        const int result = reader.ExtractValueToTarget([&] {
            if (at < 0) {
                errno = ENOENT;
                return -1;
            }
            // O_EXCL makes the open fail if something has appeared under the name since the
            // unlink, so an existing file is never written into.
            const int fd =
                ::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, kFileMode);
            created = fd >= 0;
            return fd;
        });
        if (result != 0 && created)
            ::unlinkat(at, name.c_str(), 0);
        return result == 0;
    }
};

// Sizes that do not fit 32 bits are clamped, not wrapped: 5 GiB is reported as 4294967295 instead
// of 1073741824.
std::uint32_t FileSize(const struct stat& info)
{
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), std::numeric_limits<std::uint32_t>::max()));
}

bool IsReferenceToken(std::uint16_t token)
{
    return std::find(std::begin(kReferenceTokens), std::end(kReferenceTokens), token) != std::end(kReferenceTokens);
}

void AddReference(const std::string& reference, ArchiveSelection& selection)
{
    // Built-in objects are not stored as files to fetch. The comparison covers the nine characters
    // of the prefix including '*', and is case-sensitive.
    if (reference.empty() || reference.compare(0, sizeof(kBuiltInPrefix) - 1, kBuiltInPrefix) == 0)
        return;
    const std::size_t star = reference.find('*');
    const std::string folder = star != std::string::npos ? AsciiLower(reference.substr(0, star)) : "image";
    const std::string path = star != std::string::npos ? reference.substr(star + 1) : reference;
    const std::wstring relativePath = CombinePath(kez::utils::ToWide(folder), kez::utils::AnsiToWide(path));
    if (!IsWritable(relativePath))
        return;
    // emplace leaves an existing entry alone, so an object the caller selected keeps flag 0 even
    // when something also refers to it. The folder is not checked against the five known ones; an
    // entry that matches no object is dropped at the end of the next pass.
    selection.emplace(relativePath, 1);
}

// Adds the references of a written geometry or scene; false when it cannot be opened.
bool ScanReferences(const STargetFile& file, ArchiveSelection& selection)
{
    // Reopens the file through the folder descriptor it was written with, so the path is not
    // resolved a second time. Token 0 ends the scan, and for tokens outside kReferenceTokens
    // nothing beyond the token itself is read.
    obFile scan(obFile::kKindUnknown, true);
    if (file.folder.Get() < 0 || scan.OpenAt(file.folder.Get(), file.name) != 0)
        return false;
    for (std::uint16_t token = scan.ReadToken(); token != 0; token = scan.ReadToken()) {
        if (!IsReferenceToken(token))
            continue;
        std::string reference;
        scan.ReadString(reference);
        AddReference(reference, selection);
    }
    return true;
}

// Lives as long as one call, not one pass, so that repeated passes draw on the same allowance.
struct SCallBudget
{
    std::size_t objectsLeft = kMaxObjectsPerCall;
    bool exhausted = false;
};

// State carried from an object token to the icon and content tokens after it. The defaults mean
// "skip both", so resetting it at each object token is enough to pass over an object that is not
// wanted.
struct SCurrentObject
{
    bool hasData = false;
    bool hasIcon = false;
    bool raw = false;
    std::wstring dataPath;
    std::wstring iconPath;
    SArchiveObjectInfo info;
};

int RunPass(const std::wstring& archivePath, const std::wstring& targetFolder, PFNArchiveObjectCallback callback,
            ArchiveSelection* selection, ArchiveProcessedSet* processed, SArchiveWriteControl* control,
            CCallbackUserData* userData, SCallBudget& budget)
{
    obFile reader(obFile::kKindUnknown, true);
    if (reader.Open(archivePath) != 0 || reader.GetKind() != obFile::kKindArchive)
        return 0;
    // The paths selected when the pass begins. Entries found in the archive are taken out again;
    // what is left at the end was not met in this pass and is removed from the selection, while
    // references added meanwhile stay for the next pass.
    std::set<std::wstring> snapshot;
    if (selection != nullptr) {
        for (const auto& entry : *selection)
            snapshot.insert(snapshot.end(), entry.first);
    }
    const volatile std::uint8_t* cancel = control != nullptr ? &control->ucCancel : nullptr;
    // Both options are read once per pass, so a change made by the callback takes effect in the
    // next pass at the earliest; only the cancel flag is followed token by token.
    const bool keepExisting = control != nullptr && control->ucKeepExistingFiles == 1;
    const bool followReferences = control == nullptr || control->ucFollowReferences == 1;

    CTargetFolder target(targetFolder);
    bool inObjects = false;
    SCurrentObject current;
    for (std::uint16_t token = reader.ReadToken(); token != 0; token = reader.ReadToken()) {
        if (reader.IsEndOfData() || Cancelled(cancel))
            break;
        // Object tokens also occur in the list of contents, where no data follows them, so
        // everything up to the end-of-contents token is ignored.
        if (!inObjects) {
            inObjects = token == kTokenEndOfContents;
            continue;
        }
        if (token == kTokenObject) {
            // Must come before any of the exits below: otherwise the icon and content of a
            // rejected object would be written under the previous object's path.
            current = SCurrentObject();
            std::string name;
            reader.ReadString(name);
            SObjectName object;
            if (name.empty() || !SplitObjectName(name, object))
                continue;
            const std::wstring relativePath = CombinePath(object.folder, object.path);
            if (!IsWritable(relativePath)) {
                ReportNotWritten(callback, relativePath, control, userData);
                continue;
            }
            // A path already handled in an earlier pass, or a repeated name in this one, is passed
            // over without a report. This also ends circular references: if A and B refer to each
            // other, A is queued again but not written again.
            if (processed != nullptr && processed->count(relativePath) != 0)
                continue;
            std::uint8_t referenced = 0;
            if (selection != nullptr) {
                const auto selected = selection->find(relativePath);
                if (selected == selection->end()) {
                    // This happens in every pass, so the callback may hear of the same object
                    // several times, and may get -1 first and a written file later once a
                    // reference to it has been found.
                    ReportNotWritten(callback, relativePath, control, userData);
                    continue;
                }
                // The flag is copied before the erase, which invalidates the iterator. The entry
                // leaves the selection before anything is written, so an object that fails is not
                // tried again.
                referenced = selected->second;
                if (processed != nullptr)
                    processed->insert(relativePath);
                selection->erase(selected);
                snapshot.erase(relativePath);
            }
            // Tested only when another object is due, so an archive with exactly the allowed
            // number finishes without the message.
            if (budget.objectsLeft == 0) {
                std::fprintf(stderr, "2.x archive: stopped after %zu objects\n", kMaxObjectsPerCall);
                budget.exhausted = true;
                break;
            }
            --budget.objectsLeft;
            current.hasData = true;
            current.raw = object.raw;
            current.hasIcon = !object.raw;
            // For "geom*a\b" the data goes to "geom/a/b.vorn" and the icon to "geom/a/b.icon"; a
            // plain image keeps its own name and has no icon.
            current.dataPath = object.raw ? relativePath : relativePath + L".vorn";
            current.iconPath = relativePath + L".icon";
            current.info.strRelativePath = relativePath;
            current.info.iKind = object.kind;
            current.info.ucReferenced = referenced;
            current.info.strFilePath =
                CombinePath(CombinePath(targetFolder, object.folder), object.path) + (object.raw ? L"" : L".vorn");
        } else if (token == kTokenIcon) {
            if (!current.hasIcon) {
                reader.SkipValue();
                continue;
            }
            // The icon does not create folders; it relies on the object's data having made them. A
            // failed icon is not reported and does not affect the object.
            STargetFile icon(target, current.iconPath, false);
            const auto existing = icon.Status();
            if (existing && keepExisting && S_ISREG(existing->st_mode))
                reader.SkipValue();
            else
                icon.Extract(reader);
        } else if (token == kTokenContent) {
            if (!current.hasData) {
                current.hasIcon = false;
                reader.SkipValue();
                continue;
            }
            STargetFile data(target, current.dataPath, true);
            const auto existing = data.Status();
            // Only a regular file is kept; a link or anything else in its place is replaced.
            const bool kept = existing && keepExisting && S_ISREG(existing->st_mode);
            if (kept) {
                current.info.uiFileSize = FileSize(*existing);
                reader.SkipValue();
            } else if (!data.Extract(reader)) {
                // Without its data file the object gets no icon and no report; the same holds for
                // the failures below.
                current.hasIcon = false;
                continue;
            }
            // A kept file is scanned as well, so references are followed even when the geometry or
            // scene was already on disk. Without a selection every object is written anyway and no
            // scan is needed.
            if (selection != nullptr && followReferences &&
                (current.info.iKind == kKindGeom || current.info.iKind == kKindScene) &&
                !ScanReferences(data, *selection)) {
                current.hasIcon = false;
                continue;
            }
            // The size is taken from the finished file on disk, not from the archive; if the file
            // is gone, the object is not reported.
            if (!kept) {
                const auto written = data.Status();
                if (!written) {
                    current.hasIcon = false;
                    continue;
                }
                current.info.uiFileSize = FileSize(*written);
            }
            Report(callback, current.info, control, userData);
        } else if (token == kTokenSkippedValue) {
            reader.SkipValue();
        } else if (token == kTokenSkippedSection) {
            // Reads on to the section's end token; 0 stops it too, so a truncated section cannot
            // loop forever.
            for (std::uint16_t inner = reader.ReadToken(); inner != 0 && inner != kTokenSectionEnd;
                 inner = reader.ReadToken()) {
            }
        }
    }

    // Example: A and B are selected, the archive lacks B, and A refers to C, which lies before A.
    // A leaves both sets when met, C is added by the scan, and B is erased here, so the next pass
    // looks for C alone. Had C come after A, this pass would have written it.
    if (selection != nullptr) {
        for (const std::wstring& path : snapshot)
            selection->erase(path);
    }
    return 1;
}

// The archive's base name: cut at its last '.', without anything up to its last '/', '\'
// or ':'.
std::wstring BaseName(const std::wstring& archivePath)
{
    // "D:\x\rooms.v2.ext" becomes "rooms.v2". No separator survives, so the name can serve as a
    // single folder name.
    std::wstring name(archivePath);
    std::replace(name.begin(), name.end(), L'\\', L'/');
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    const std::size_t cut = name.find_last_of(L"/\\:");
    if (cut != std::wstring::npos)
        name.erase(0, cut + 1);
    return name;
}

// A new private folder "kezimport/<base name>-XXXXXX" in the user's private temp folder.
std::optional<std::wstring> MakeDefaultTarget(const std::wstring& archivePath)
{
    const std::filesystem::path temp = KezSingles::GetPrivateTempFolder();
    if (temp.empty() || temp.native().size() > kMaxTempFolderChars)
        return std::nullopt;
    const std::filesystem::path base = temp / "kezimport";
    if (!KezSingles::EnsurePrivateFolder(base))
        return std::nullopt;
    std::string folder = (base / (kez::utils::WideToUtf8(BaseName(archivePath)) + "-XXXXXX")).native();
    // mkdtemp replaces the six X in place, so folder holds the real name afterwards.
    if (::mkdtemp(folder.data()) == nullptr)
        return std::nullopt;
    return kez::utils::Utf8ToWide(folder);
}

} // namespace

std::wstring CombinePath(const std::wstring& first, const std::wstring& second)
{
    std::wstring head(first);
    std::wstring tail(second);
    // Only the second part loses its ':', so a colon in a target folder given as the first part is
    // kept. "out\" and "\a:b" give "out/a_b". A trailing slash of the second part stays, and
    // IsConfinedRelativePath then refuses the path for its empty last segment.
    std::replace(head.begin(), head.end(), L'\\', L'/');
    std::replace(tail.begin(), tail.end(), L'\\', L'/');
    while (!head.empty() && head.back() == L'/')
        head.pop_back();
    const std::size_t start = tail.find_first_not_of(L'/');
    tail.erase(0, start == std::wstring::npos ? tail.size() : start);
    std::replace(tail.begin(), tail.end(), L':', L'_');
    if (head.empty())
        return tail;
    if (tail.empty())
        return head;
    return head + L"/" + tail;
}

bool IsConfinedRelativePath(const std::wstring& relativePath)
{
    if (relativePath.empty() || IsSeparator(relativePath.front()))
        return false;
    std::size_t start = 0;
    // Segments are compared whole, so "a..b" or "..." passes while "a/../b" does not. The extra
    // turn at i equal to the size checks the last segment, which is empty after a trailing
    // separator.
    for (std::size_t i = 0; i <= relativePath.size(); ++i) {
        if (i < relativePath.size() && !IsSeparator(relativePath[i])) {
            const wchar_t c = relativePath[i];
            if (c < 0x20 || c == 0x7F)
                return false;
            continue;
        }
        const std::wstring_view segment(relativePath.data() + start, i - start);
        if (segment.empty() || segment == L"." || segment == L"..")
            return false;
        start = i + 1;
    }
    return true;
}

int GetArchiveContentInfo(const std::wstring& archivePath, PFNArchiveObjectCallback callback,
                          volatile std::uint8_t* cancel, CCallbackUserData* userData)
{
    obFile reader(obFile::kKindUnknown, true);
    if (reader.Open(archivePath) != 0 || reader.GetKind() != obFile::kKindArchive)
        return 0;
    std::size_t listed = 0;
    for (std::uint16_t token = reader.ReadToken(); token != 0 && token != kTokenEndOfContents;
         token = reader.ReadToken()) {
        if (reader.IsEndOfData() || Cancelled(cancel))
            break;
        if (token != kTokenObject)
            continue;
        std::string name;
        reader.ReadString(name);
        SObjectName object;
        if (name.empty() || !SplitObjectName(name, object))
            continue;
        // The count is compared before it is raised, so the full 100,000 objects are reported and
        // the next one stops the listing. Names with an unknown folder are not counted.
        if (listed++ == kMaxObjectsPerCall) {
            std::fprintf(stderr, "2.x archive: listed only the first %zu objects\n", kMaxObjectsPerCall);
            break;
        }
        SArchiveObjectInfo info;
        info.strRelativePath = CombinePath(object.folder, object.path);
        info.iKind = object.kind;
        // A path that cannot be written is listed as not in the selection.
        if (!IsWritable(info.strRelativePath))
            info.iKind = -1;
        Report(callback, info, nullptr, userData);
    }
    return 1;
}

int WriteArchiveToDiskPass(const std::wstring& archivePath, const std::wstring& targetFolder,
                           PFNArchiveObjectCallback callback, ArchiveSelection* selection,
                           ArchiveProcessedSet* processed, SArchiveWriteControl* control, CCallbackUserData* userData)
{
    // Each call gets a fresh budget. A caller that repeats passes must hand in the same selection
    // and processed set, as both are updated in place. An empty target folder here means the
    // current folder.
    SCallBudget budget;
    return RunPass(archivePath, targetFolder, callback, selection, processed, control, userData, budget);
}

int WriteArchiveToDisk(const std::wstring& archivePath, const std::wstring& targetFolder,
                       PFNArchiveObjectCallback callback, const std::set<std::wstring>* selection,
                       SArchiveWriteControl* control, CCallbackUserData* userData)
{
    std::wstring target = targetFolder;
    if (target.empty()) {
        // Without a folder of its own nothing may be written (the current folder is no target).
        const std::optional<std::wstring> made = MakeDefaultTarget(archivePath);
        if (!made) {
            std::fprintf(stderr, "2.x archive: no private temporary folder for \"%s\"\n",
                         Printable(archivePath).c_str());
            return 0;
        }
        target = *made;
    }
    SCallBudget budget;
    if (selection == nullptr)
        return RunPass(archivePath, target, callback, nullptr, nullptr, control, userData, budget);
    // Answered without opening the archive, so the result is 1 whatever the file is.
    if (selection->empty())
        return 1;

    // RunPass erases and adds entries, so it works on a copy; flag 0 marks the caller's own
    // choices as opposed to references.
    ArchiveSelection own;
    for (const std::wstring& path : *selection)
        own.emplace(path, 0);
    ArchiveProcessedSet processed;
    const volatile std::uint8_t* cancel = control != nullptr ? &control->ucCancel : nullptr;
    int result = 1;
    std::size_t passes = 0;
    do {
        result = RunPass(archivePath, target, callback, &own, &processed, control, userData, budget);
        // A pass may leave new references behind, so the loop runs until none are left. The other
        // conditions stop it on failure, cancellation, a spent budget or the pass limit.
        ++passes;
    } while (result == 1 && !own.empty() && !Cancelled(cancel) && !budget.exhausted && passes < kMaxPassesPerCall);
    if (result == 1 && !own.empty() && passes == kMaxPassesPerCall)
        std::fprintf(stderr, "2.x archive: stopped after %zu passes\n", kMaxPassesPerCall);
    return result;
}

} // namespace Kez26Utilities
