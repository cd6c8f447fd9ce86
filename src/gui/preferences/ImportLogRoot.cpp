/*
 * Finds a start folder for import logs, creating it where needed, and can take it away again
 * afterwards. ProposeImportLogRoot tries the log-files folder first and the home folder second.
 * The flags it sets in the proposal are what RemoveImportLogRootProposal goes by, so a caller must
 * keep the returned proposal for that later call.
 */
#include "gui/preferences/ImportLogRoot.h"

#include "base/platform/singles/KnownFolders.h"
#include "base/utilities/LocalFolders.h"
#include "base/utilities/TextConversion.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::preferences {

const wchar_t* const kImportLogSubfolderName = L"Kez 2.x Imports";
const wchar_t* const kImportLogFixedFolderName = L"Kez 2.x Import Logs";

namespace {

bool IsRealFolder(const std::string& path)
{
    struct stat info
    {
    };
    // lstat doesn't follow links, so a symbolic link is not accepted even when it points to a
    // folder.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True when the folder exists afterwards; made tells whether this call created it.
bool EnsureFolder(const std::wstring& folder, bool& made)
{
    made = false;
    const std::string path = kez::utils::WideToUtf8(folder);
    if (::mkdir(path.c_str(), 0700) == 0) {
        made = true;
        return true;
    }
    // EEXIST is also reported for a plain file of that name, hence the second look.
    return errno == EEXIST && IsRealFolder(path);
}

} // namespace

SImportLogRootProposal ProposeImportLogRoot()
{
    SImportLogRootProposal proposal;
    std::wstring logFiles;
    if (GetLogFilesFolder(logFiles) && !logFiles.empty()) {
        const std::wstring subfolder = logFiles + L"/" + kImportLogSubfolderName;
        bool made = false;
        if (EnsureFolder(subfolder, made)) {
            proposal.folder = subfolder;
            proposal.isLogFilesSubfolder = true;
            proposal.createdByCall = made;
            return proposal;
        }
    }
    const std::wstring home = kez::utils::Utf8ToWide(KezSingles::GetHomeFolder().string());
    if (home.empty())
        return proposal;
    // A home of "/" is dropped to avoid a double slash: the result is "/Kez 2.x Import Logs".
    proposal.folder = (home == L"/" ? std::wstring() : home) + L"/" + kImportLogFixedFolderName;
    bool made = false;
    // If creation fails the path is still proposed, but createdByCall stays false and the folder
    // is not marked for removal.
    if (EnsureFolder(proposal.folder, made))
        proposal.createdByCall = made;
    return proposal;
}

bool RemoveImportLogRootProposal(const SImportLogRootProposal& proposal)
{
    if (!proposal.IsMarkedForRemoval() || proposal.folder.empty())
        return false;
    // rmdir fails on a folder with content, so logs written meanwhile are kept.
    return ::rmdir(kez::utils::WideToUtf8(proposal.folder).c_str()) == 0;
}

} // namespace kez::preferences
