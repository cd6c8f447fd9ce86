#pragma once

// The start folder proposed for the root of import log files while none is configured:
// the subfolder "Kez 2.x Imports" of the application's log-files folder when that folder
// is known and the subfolder exists or can be created, else the fixed folder
// "Kez 2.x Import Logs" in the user's home folder.

#include <string>

namespace kez::preferences {

struct SImportLogRootProposal
{
    std::wstring folder;
    // The proposal is the log-files folder's subfolder (not the fixed folder).
    bool isLogFilesSubfolder = false;
    // The folder did not exist and was made by the call.
    bool createdByCall = false;

    // A proposal to remove again (when still empty) after the folder dialog: the
    // log-files subfolder always, the fixed folder when the call made it.
    bool IsMarkedForRemoval() const { return isLogFilesSubfolder || createdByCall; }
};

// The name of the subfolder in the log-files folder and the fixed folder's name.
extern const wchar_t* const kImportLogSubfolderName;
extern const wchar_t* const kImportLogFixedFolderName;

// Makes the proposal; the fixed folder is created when missing (mode 0700). The folder is
// empty only when not even the home folder is known.
SImportLogRootProposal ProposeImportLogRoot();

// Removes a proposal marked for removal when it is an empty folder; false when nothing was
// removed (not marked, not empty, gone already).
bool RemoveImportLogRootProposal(const SImportLogRootProposal& proposal);

} // namespace kez::preferences
