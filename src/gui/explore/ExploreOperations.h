#pragma once

// The operations the explorer's commands, keys, pastes and drops hand over to the windows
// that run them: the action-log workers, the archive frames, the deploy-task sheet, the import
// of external files and the server check. Each is asked through one interface; the default
// runs none of them, so every command that needs one is disabled and, when reached from the
// keyboard, says that the operation is not available.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/WindowDefs.h"

#include <cstdint>
#include <string>
#include <vector>

class CRow;
class CRowFiles;
class CVListCtrl;
class CWnd;

namespace kez::explore {

enum class EExploreOperation
{
    eLink,                    // copy worker mode 1
    eMove,                    // copy worker mode 2
    eDuplicate,               // copy worker mode 3
    eDuplicateAllReferences,  // copy worker mode 4
    eDeployDirectCopy,        // copy worker mode 3 towards another server (target 0: asked)
    eDelete,                  // delete worker mode 0
    eDeletePhysically,        // mode 1
    eDeleteWithAllReferences, // mode 2
    eDeleteEverywhereElse,    // mode 3
    eSetOwner,
    eSetAccess,
    eSetExpirationDate,
    eSetCreationDate,
    eResave,
    eCompressImages,
    eAssignKeywords,
    eUnassignKeywords,
    eReplaceReferences,
    eCheckIn,
    eCheckOut,
    eLock,
    eUnlock,
    eRestore,
    eOverwriteFile,       // rows[0] overwrites targetRow
    eImportExternalFiles, // files into the target folder
    eArchiveExport,
    eArchiveImport, // archiveFile (or the server's archives) into the target folder
    eDeployTask,    // the deploy-task sheet
    eCheckServer,   // the check-server dialog
    eCount
};

// One request. The rows are either the list's selection from firstItem on (negative: the
// first selected row) or the given rows; neither is owned by the request.
struct SExploreOperationRequest
{
    EExploreOperation operation = EExploreOperation::eCount;
    std::uint16_t serverId = 0;
    CVListCtrl* list = nullptr;
    int firstItem = -1;
    std::vector<CRow*> rows;
    CRow* targetRow = nullptr;
    std::uint16_t targetServerId = 0;
    CUUID targetFolder;
    std::vector<std::wstring> files;
    std::wstring archiveFile;
    std::wstring proposedName;
    std::vector<CRow*> keywords;
    CWnd* parent = nullptr;
    HWND notifyWindow = nullptr;
    POINT position{};
    // A preparation does not offer to include the contents of folders and projects (the
    // search results), unless a single folder or project is chosen.
    bool noRecursion = false;
};

class IExploreOperations
{
public:
    virtual ~IExploreOperations() = default;
    // Whether the operation can be started at all in this build.
    virtual bool IsAvailable(EExploreOperation operation) = 0;
    // Opens the operation's window; false when nothing was opened.
    virtual bool Open(const SExploreOperationRequest& request) = 0;
};
IExploreOperations* SetExploreOperations(IExploreOperations* p);
IExploreOperations& GetExploreOperations();

// The operation's name as the user knows it ("Check in", "Delete", ...).
const wchar_t* GetOperationName(EExploreOperation operation);
// "'<name>' is not available in this version." for the operation.
std::wstring GetNotAvailableText(EExploreOperation operation);
// Opens the operation, or tells the user in a message box that it is not
// available; answers whether it opened.
bool OpenOrReport(const SExploreOperationRequest& request);

// Whether "Export to archive..." offers the object; atTop: it lies directly below the server.
// Everything below the top can be exported, and at the top every project (the archive then
// records them from the top, and an import brings them back there); top-level folders cannot.
bool IsArchiveExportable(const CRowFiles& row, bool atTop);

} // namespace kez::explore
