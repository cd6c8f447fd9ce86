#pragma once

// The modeless preparation dialogs as the action-log workers open them. Each opener answers
// whether the dialog object was made; the dialog then runs on its own, appends to the given
// prepared rows, writes the chosen options through the given pointers and posts
// *finishedMessage to parent (wParam 1 go on, 0 cancelled) before it destroys and deletes
// itself. The default makes no dialog: the worker tells the user the operation's dialog is
// not available and the preparation ends.

#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CAccessRightsTable;
class CActionLogWorkerImportExternalFiles;
class CRowFiles;
class CWnd;
class CUUID;
struct SArchiveImportOptions;
struct SCreateDateSettings;
struct SFilePathParts;
struct SServerCopyOptions;

namespace kez::actionlog {

class IPreparationDialogs
{
public:
    virtual ~IPreparationDialogs() = default;

    // Whether this build has the dialogs at all.
    virtual bool IsAvailable() const { return true; }

    // "Set owner": the owner all rows share (0 when mixed) preselected; the chosen user id
    // goes to *ownerOut (set to 0 at once).
    virtual bool CreateOwner(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                             const std::uint16_t* currentOwner, std::uint16_t* ownerOut,
                             std::vector<CRowFiles*>* prepared, bool suppressRecursion) = 0;
    // "Set access": current is copied; each "Write" box's state goes to *rightsToSet.
    virtual bool CreateSetAccess(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                                 const CAccessRightsTable& current, CAccessRightsTable* rightsToSet,
                                 std::vector<CRowFiles*>* prepared, bool suppressRecursion) = 0;
    // "Set file date/time": the choice goes to *settings, each row's date into its column 9 or 6.
    virtual bool CreateCreateDate(CWnd* parent, const UINT* finishedMessage, SCreateDateSettings* settings,
                                  std::vector<CRowFiles*>* prepared, bool suppressRecursion) = 0;
    // "Set expiration date": the chosen time (0 never) goes to *expirationDate.
    virtual bool CreateExpirationDate(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                                      std::int64_t* expirationDate, std::vector<CRowFiles*>* prepared,
                                      bool suppressRecursion) = 0;
    // The dialogs below default to none.
    //
    // The analysis and options of a copy to one other server, or of a duplicate with
    // references (the parent's mode tells): it analyses and may change *prepared and *options
    // and sets the rows' object count and size (columns 4712, 4713).
    virtual bool CreatePrepareServerCopy(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                                         const std::uint16_t* sourceServerId, SServerCopyOptions* options,
                                         const CUUID* targetFolder)
    {
        return false;
    }
    // The options of a copy to several servers: expands *prepared and multiplies it, one row per
    // chosen server with its id in column 4717.
    virtual bool CreatePrepareMultiServerCopy(CWnd* parent, const UINT* finishedMessage,
                                              std::vector<CRowFiles*>* prepared, const std::uint16_t* sourceServerId,
                                              SServerCopyOptions* options)
    {
        return false;
    }
    // Appends everything below the first prepared row, each container after its contents.
    virtual bool CreatePrepareRecursive(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                                        const std::uint16_t* serverId)
    {
        return false;
    }
    // "Compress images": keeps only the image rows of *prepared, each with the chosen mode
    // (column 4711) and its folder-link decrement counter (4712), after appending the images
    // found in the selected folders, projects, scenes and geometries.
    virtual bool CreateImageCompress(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                                     std::vector<CRowFiles*>* prepared, bool suppressRecursion)
    {
        return false;
    }
    // "Import images": finds the importable files among the worker's items in preparation
    // (CreatePreparedItem for each) and, on Import, sets the worker's options.
    virtual bool CreateImportExternalFiles(CWnd* parent, const UINT* finishedMessage,
                                           CActionLogWorkerImportExternalFiles* worker, const std::uint16_t& serverId)
    {
        return false;
    }
    // "Re-save with kez": keeps the selected rows, appends the objects of the wanted types found
    // in the selected folders and projects, writes the version the renderer last saved each
    // with (column 30) and, on "Set...", the force option into *forceResave.
    virtual bool CreateKezResave(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                                 bool suppressRecursion, bool* forceResave)
    {
        return false;
    }
    // The export to an archive: analyses the prepared rows and what they reference on the
    // source server, sets their object count and size (columns 4711, 4712), enters every
    // selected object in *entryPoints (true for folders and projects) and, on OK, writes the
    // user's choice into *allLinkNames.
    virtual bool CreatePrepareArchiveExport(CWnd* parent, const UINT* finishedMessage,
                                            std::vector<CRowFiles*>* prepared, const std::uint16_t* sourceServerId,
                                            const SFilePathParts* archivePath, bool* allLinkNames,
                                            std::map<CUUID, bool>* entryPoints)
    {
        return false;
    }
    // The import out of an archive: analyses the prepared rows against the archive and the
    // target server, sets their object count and size (columns 4711, 4712) and, when
    // optionsEditable, lets the user change *options (import mode 2 only without a target).
    virtual bool CreatePrepareArchiveImport(CWnd* parent, const UINT* finishedMessage,
                                            std::vector<CRowFiles*>* prepared, const std::uint16_t* targetServerId,
                                            const SFilePathParts* archivePath, SArchiveImportOptions* options,
                                            const CUUID* targetFolder, bool optionsEditable)
    {
        return false;
    }
};

// The default: no dialog is made.
class CNoPreparationDialogs : public IPreparationDialogs
{
public:
    bool IsAvailable() const override { return false; }
    bool CreateOwner(CWnd*, const UINT*, const std::wstring&, const std::uint16_t*, std::uint16_t*,
                     std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateSetAccess(CWnd*, const UINT*, const std::wstring&, const CAccessRightsTable&, CAccessRightsTable*,
                         std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateCreateDate(CWnd*, const UINT*, SCreateDateSettings*, std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateExpirationDate(CWnd*, const UINT*, const std::wstring&, std::int64_t*, std::vector<CRowFiles*>*,
                              bool) override
    {
        return false;
    }
};

// Installs the dialogs (not owned; null restores the default); answers the one replaced.
IPreparationDialogs* SetPreparationDialogs(IPreparationDialogs* dialogs);
IPreparationDialogs& GetPreparationDialogs();

} // namespace kez::actionlog
