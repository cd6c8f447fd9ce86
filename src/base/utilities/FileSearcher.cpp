#include "base/utilities/FileSearcher.h"

#include "base/utilities/CaseFold.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using VisitedSet = std::set<std::pair<dev_t, ino_t>>;

struct SEntry
{
    std::string name;
    SFileSearcher::SFoundFile found;
    dev_t device = 0;
    ino_t inode = 0;
};

// Keeps a walk's state across the levels of one SearchI call.
struct SWalk
{
    SFileSearcher::PFNFoundFile callback;
    void* user;
    std::wstring pattern;
    SFileSearcher::PFNAbortTest abortTest;
    void* abortData;
    bool deep;
    const SFileSearcher::SSearchCriteria* criteria;
    VisitedSet visited;

    bool Aborted() const { return abortTest != nullptr && abortTest(abortData); }
};

class CDirectory
{
public:
    explicit CDirectory(const std::string& path) : m_dir(::opendir(path.c_str())) {}
    ~CDirectory()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    CDirectory(const CDirectory&) = delete;
    CDirectory& operator=(const CDirectory&) = delete;
    DIR* Get() const { return m_dir; }

private:
    DIR* m_dir;
};

bool Describe(int dirFd, const char* name, SEntry& entry)
{
    struct statx status = {};
    const unsigned int mask = STATX_BASIC_STATS | STATX_BTIME;
    // A broken link is described as the link itself.
    if (::statx(dirFd, name, AT_STATX_SYNC_AS_STAT, mask, &status) != 0 &&
        ::statx(dirFd, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, mask, &status) != 0)
        return false;

    SFileSearcher::SFoundFile& found = entry.found;
    const mode_t mode = status.stx_mode;
    found.attributes = 0;
    if (S_ISDIR(mode))
        found.attributes |= SFileSearcher::g_dwAttributeDirectory;
    else if (S_ISREG(mode))
        found.attributes |= SFileSearcher::g_dwAttributeArchive;
    else if (!S_ISLNK(mode))
        found.attributes |= SFileSearcher::g_dwAttributeSystem;
    if (name[0] == '.')
        found.attributes |= SFileSearcher::g_dwAttributeHidden;
    if (!(mode & S_IWUSR))
        found.attributes |= SFileSearcher::g_dwAttributeReadOnly;

    found.written = status.stx_mtime.tv_sec;
    found.accessed = status.stx_atime.tv_sec;
    found.created = (status.stx_mask & STATX_BTIME) ? status.stx_btime.tv_sec : found.written;
    found.size = S_ISDIR(mode) ? 0 : static_cast<__int64>(status.stx_size);
    found.name = kez::utils::FromUtf8(name);
    entry.name = name;
    entry.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    entry.inode = status.stx_ino;
    return true;
}

// Every entry of the folder but "." and "..", in name order (as NTFS lists them, and
// the same in every run). False when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<SEntry>& entries)
{
    entries.clear();
    CDirectory dir(folder.empty() ? std::string(".") : folder);
    if (!dir.Get())
        return false;
    const int dirFd = ::dirfd(dir.Get());
    while (const dirent* item = ::readdir(dir.Get())) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        SEntry entry;
        if (Describe(dirFd, item->d_name, entry))
            entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const SEntry& a, const SEntry& b) { return a.name < b.name; });
    return true;
}

bool MatchWildcards(const std::wstring& name, std::size_t n, const std::wstring& pattern, std::size_t p)
{
    // Greedy match with one back-track point: linear for any number of "*".
    std::size_t starPattern = std::wstring::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == L'?' || kez::utils::CaseFoldChar(pattern[p]) == kez::utils::CaseFoldChar(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::wstring::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// The text after the last dot; empty without one.
std::wstring ExtensionOf(const std::wstring& name)
{
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

bool FitsTriState(DWORD test, DWORD attributes, DWORD attribute)
{
    if (test == SFileSearcher::eMustNotHave)
        return !(attributes & attribute);
    if (test == SFileSearcher::eMustHave)
        return (attributes & attribute) != 0;
    return true;
}

bool FitsRange(__int64 value, __int64 from, __int64 to)
{
    return (from == 0 || value >= from) && (to == 0 || value <= to);
}

unsigned int SearchLevel(SWalk& walk, const std::wstring& folder, const std::string& path, int depth)
{
    std::wstring searchText;
    SFileSearcher::BuildSearchString(folder, walk.pattern, searchText);
    // The pattern applies to the last element of the search text, as with the Windows
    // find functions; what stands before it is the folder listed. The narrow search text
    // is split alike ("/" is never part of a longer UTF-8 sequence), so names that are
    // not UTF-8 still name the right folders.
    const std::size_t slash = searchText.rfind(L'/');
    const std::wstring namePattern = slash == std::wstring::npos ? searchText : searchText.substr(slash + 1);
    std::string narrowSearch = path;
    if (!path.empty() && !walk.pattern.empty())
        narrowSearch += '/';
    narrowSearch += kez::utils::ToUtf8(walk.pattern);
    const std::size_t narrowSlash = narrowSearch.rfind('/');
    std::string listed;
    if (narrowSlash == 0)
        listed = "/";
    else if (narrowSlash != std::string::npos)
        listed = narrowSearch.substr(0, narrowSlash);

    // A pattern naming an extension keeps out the short-name matches of longer
    // extensions that Windows file systems give; it compares with case there and here.
    std::wstring extension;
    bool exactExtension = false;
    if (walk.pattern.find(L'.') != std::wstring::npos && !walk.pattern.empty() && walk.pattern.back() != L'*') {
        extension = ExtensionOf(walk.pattern);
        exactExtension = true;
    }

    std::vector<SEntry> entries;
    const bool listedFolder = ListFolder(listed, entries);
    bool matched = false;
    unsigned int count = 0;
    bool stop = false;
    bool aborted = false;
    if (listedFolder) {
        for (const SEntry& entry : entries) {
            if (!SFileSearcher::MatchesPattern(entry.found.name, namePattern))
                continue;
            matched = true;
            if ((!exactExtension || ExtensionOf(entry.found.name) == extension) &&
                SFileSearcher::FitsSearchCriteria(entry.found, walk.criteria)) {
                if (walk.callback == nullptr || walk.callback(folder, entry.found, walk.user, &stop))
                    ++count;
            }
            if (stop)
                break;
            if (walk.Aborted()) {
                aborted = true;
                break;
            }
        }
    }
    if (!matched && !walk.deep)
        return 0;
    if (stop || aborted || !walk.deep)
        return count;
    if (depth >= SFileSearcher::g_iMaxDepth)
        return count;

    // Subfolders are found in the folder itself, whatever the pattern and criteria.
    if (listed != path && !ListFolder(path, entries))
        return count;
    if (listed == path && !listedFolder)
        return count;
    for (const SEntry& entry : entries) {
        if (entry.found.attributes & SFileSearcher::g_dwAttributeDirectory) {
            if (walk.visited.insert({entry.device, entry.inode}).second) {
                count += SearchLevel(walk, folder.empty() ? entry.found.name : folder + L"/" + entry.found.name,
                                     path.empty() ? entry.name : path + "/" + entry.name, depth + 1);
            }
        }
        if (walk.Aborted())
            break;
    }
    return count;
}

} // namespace

void SFileSearcher::BuildSearchString(const std::wstring& folder, const std::wstring& pattern, std::wstring& out)
{
    KEZ_FUNCTION_TRACE(L"SFileSearcher::BuildSearchString");
    out = folder;
    if (!folder.empty() && !pattern.empty())
        out += L'/';
    out += pattern;
}

bool SFileSearcher::MatchesPattern(const std::wstring& name, const std::wstring& pattern)
{
    if (pattern == L"*" || pattern == L"*.*")
        return true;
    if (MatchWildcards(name, 0, pattern, 0))
        return true;
    // "name.*" also takes "name".
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, L".*") == 0 &&
        name.find(L'.') == std::wstring::npos)
        return MatchWildcards(name, 0, pattern.substr(0, pattern.size() - 2), 0);
    return false;
}

bool SFileSearcher::FitsSearchCriteria(const SFoundFile& entry, const SSearchCriteria* criteria)
{
    KEZ_FUNCTION_TRACE(L"SFileSearcher::FitsSearchCriteria");
    const bool directory = (entry.attributes & g_dwAttributeDirectory) != 0;
    if (directory && (entry.name == L"." || entry.name == L".."))
        return false;
    if (criteria == nullptr)
        return true;
    const std::pair<DWORD, DWORD> tests[] = {
        {criteria->directory, g_dwAttributeDirectory},   {criteria->hidden, g_dwAttributeHidden},
        {criteria->readOnly, g_dwAttributeReadOnly},     {criteria->system, g_dwAttributeSystem},
        {criteria->archive, g_dwAttributeArchive},       {criteria->temporary, g_dwAttributeTemporary},
        {criteria->compressed, g_dwAttributeCompressed},
    };
    for (const auto& [test, attribute] : tests) {
        if (!FitsTriState(test, entry.attributes, attribute))
            return false;
    }
    if (!FitsRange(entry.created, criteria->createdFrom, criteria->createdTo) ||
        !FitsRange(entry.accessed, criteria->accessedFrom, criteria->accessedTo) ||
        !FitsRange(entry.written, criteria->writtenFrom, criteria->writtenTo))
        return false;
    if (directory)
        return true;
    const auto size = static_cast<std::uint64_t>(entry.size);
    return (criteria->sizeFrom == 0 || size >= criteria->sizeFrom) &&
           (criteria->sizeTo == 0 || size <= criteria->sizeTo);
}

unsigned int SFileSearcher::SearchI(const std::wstring& folder, PFNFoundFile callback, void* user,
                                    const std::wstring& pattern, PFNAbortTest abortTest, void* abortData, bool deep,
                                    const SSearchCriteria* criteria)
{
    KEZ_FUNCTION_TRACE(L"SFileSearcher::SearchI");
    if (criteria == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return 0;
    }
    SWalk walk{callback, user, pattern, abortTest, abortData, deep, criteria, {}};
    const std::string path = kez::utils::ToUtf8(folder);
    struct stat status = {};
    if (::stat(path.empty() ? "." : path.c_str(), &status) == 0)
        walk.visited.insert({status.st_dev, status.st_ino});
    return SearchLevel(walk, folder, path, 0);
}

unsigned int SFileSearcher::Search(const std::wstring& folder, PFNFoundFile callback, void* user,
                                   const std::wstring& pattern, PFNAbortTest abortTest, void* abortData,
                                   const SSearchCriteria* criteria)
{
    KEZ_FUNCTION_TRACE(L"SFileSearcher::Search");
    return SearchI(folder, callback, user, pattern, abortTest, abortData, false, criteria);
}

unsigned int SFileSearcher::SearchDeep(const std::wstring& folder, PFNFoundFile callback, void* user,
                                       const std::wstring& pattern, PFNAbortTest abortTest, void* abortData,
                                       const SSearchCriteria* criteria)
{
    KEZ_FUNCTION_TRACE(L"SFileSearcher::SearchDeep");
    return SearchI(folder, callback, user, pattern, abortTest, abortData, true, criteria);
}

unsigned int CFileSearcher::Search(const std::wstring& folder, const std::wstring& pattern,
                                   const SFileSearcher::SSearchCriteria& criteria)
{
    return SFileSearcher::Search(folder, &CFileSearcher::FoundThunk, this, pattern, &CFileSearcher::AbortThunk, this,
                                 &criteria);
}

bool CFileSearcher::FoundThunk(const std::wstring& folder, const SFileSearcher::SFoundFile& file, void* user,
                               bool* /*stop*/)
{
    return static_cast<CFileSearcher*>(user)->OnFileFound(folder, file);
}

bool CFileSearcher::AbortThunk(void* searcher)
{
    return static_cast<const CFileSearcher*>(searcher)->m_bAbort;
}
