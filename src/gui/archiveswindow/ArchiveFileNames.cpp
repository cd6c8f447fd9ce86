/*
 * Checks and corrects typed archive names, proposes free ones, and looks up or renames the files
 * on disk. The name functions work on strings alone, and MakeUniqueName asks its caller which
 * names are taken. The disk functions convert wide paths to UTF-8 for the system calls, while
 * FindFile goes through the file searcher and its OnFound callback. No state is kept between
 * calls.
 */
#include "gui/archiveswindow/ArchiveFileNames.h"

#include "base/platform/win/Text.h"
#include "base/utilities/FileSearcher.h"
#include "base/utilities/PathFunctions.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace NVArchiveFileNames {

namespace {

constexpr int kMaxUniqueTries = 10000;

struct SFindOne
{
    const std::wstring* fileName;
    CFileFound* found;
    bool hit = false;
};

bool OnFound(const std::wstring& /*folder*/, const SFileSearcher::SFoundFile& file, void* user, bool* stop)
{
    auto* search = static_cast<SFindOne*>(user);
    // The exact compare decides, whatever else the search reports, so the caller's record is
    // written on a hit only.
    if (file.name != *search->fileName)
        return false;
    *search->found = CFileFound::FromSearch(file);
    search->hit = true;
    *stop = true;
    return true;
}

} // namespace

EArchiveNameCheck CheckArchiveName(const std::wstring& name)
{
    if (name.empty())
        return EArchiveNameCheck::eEmpty;
    // The length is passed because the set itself holds a NUL, where a plain literal would end:
    // eight visible characters, the NUL and the literal's own terminator make 10.
    if (name == L"." || name == L".." || name.find(L":\\") != std::wstring::npos ||
        name.find_first_of(std::wstring(L"/\\|*\"?<>\0", 10)) != std::wstring::npos ||
        SFilePathParts::IsInvalidName(name))
        return EArchiveNameCheck::eInvalid;
    return EArchiveNameCheck::eValid;
}

std::wstring CorrectArchiveName(const std::wstring& name)
{
    std::wstring corrected = name;
    ReplaceInvalidFileNameChars(corrected, std::wstring(), false);
    for (wchar_t& c : corrected)
        if (c == L'\0')
            c = L'_';
    // Only a whole name of dots is special: "." becomes "_" and ".." becomes "__", while "a.b"
    // keeps its dot.
    if (corrected == L"." || corrected == L"..")
        corrected.assign(corrected.size(), L'_');
    return corrected;
}

std::wstring CompanionFileName(const std::wstring& archiveFileName)
{
    return archiveFileName + L".info";
}

std::wstring MakeUniqueName(const std::wstring& proposal, const std::function<bool(const std::wstring&)>& taken)
{
    if (!taken(proposal))
        return proposal;
    // With "New" and "New (1)" taken, n = 2 gives "New (2)". At most 10001 names are asked about,
    // the bare proposal included, so a callback that refuses everything still ends the loop.
    for (int n = 1; n <= kMaxUniqueTries; ++n) {
        std::wstring candidate = proposal + L" (" + std::to_wstring(n) + L")";
        if (!taken(candidate))
            return candidate;
    }
    return {};
}

SFilePathParts SplitSelectedPath(const std::wstring& path)
{
    SFilePathParts parts;
    parts.SetFullPath(path, true, nullptr);
    return parts;
}

bool FindFile(const SFilePathParts& file, CFileFound& found)
{
    const std::wstring fileName = file.GetFileName();
    if (fileName.empty() || !SFilePathParts::IsValidFolder(file.m_Folder))
        return false;
    SFileSearcher::SSearchCriteria criteria;
    criteria.directory = SFileSearcher::eMustNotHave;
    SFindOne search{&fileName, &found};
    SFileSearcher::Search(file.m_Folder, &OnFound, &search, fileName, nullptr, nullptr, &criteria);
    return search.hit;
}

bool FileExists(const std::wstring& path)
{
    struct stat fileStat = {};
    // stat follows symbolic links, so a link counts as what it points to and a dangling one as
    // absent. A failed stat for lack of rights also answers false.
    return !path.empty() && ::stat(kez::win::WideToUtf8(path).c_str(), &fileStat) == 0 && !S_ISDIR(fileStat.st_mode);
}

bool FileIsWritable(const std::wstring& path)
{
    return FileExists(path) && ::access(kez::win::WideToUtf8(path).c_str(), W_OK) == 0;
}

bool FolderExists(const std::wstring& folder)
{
    struct stat folderStat = {};
    return SFilePathParts::IsValidFolder(folder) && ::stat(kez::win::WideToUtf8(folder).c_str(), &folderStat) == 0 &&
           S_ISDIR(folderStat.st_mode);
}

int RenameNoReplace(const std::wstring& from, const std::wstring& to)
{
    if (from.empty() || to.empty())
        return EINVAL;
    const std::string source = kez::win::WideToUtf8(from);
    const std::string target = kez::win::WideToUtf8(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL can mean that the file system lacks the no-replace flag and ENOSYS that the kernel
    // lacks the call; other errors, such as EEXIST for a taken name, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // Without the no-replace rename a hard link refuses an existing name as well.
    if (::link(source.c_str(), target.c_str()) != 0)
        return errno;
    ::unlink(source.c_str());
    return 0;
}

} // namespace NVArchiveFileNames
