#pragma once

// The application's start-up working directory and its import folder, for pages whose
// file dialogs start there or put the working directory back. The application installs
// its own; until then the working directory the process was loaded in and its "Import"
// subfolder answer.

#include <string>

namespace kez::preferences {

class IApplicationFolders
{
public:
    virtual ~IApplicationFolders() = default;

    // Empty when it could not be read.
    virtual std::wstring GetStartupDirectory() const = 0;
    virtual std::wstring GetImportDirectory() const = 0;
};

// The installed folders, else the load-time ones.
IApplicationFolders& GetApplicationFolders();
// Not owned; null restores the default. Returns the one it replaced.
IApplicationFolders* SetApplicationFolders(IApplicationFolders* folders);

} // namespace kez::preferences
