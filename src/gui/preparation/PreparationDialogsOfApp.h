/*
 * Connects the action log's abstract dialog interface to the concrete dialogs, so that a worker
 * can ask for one without knowing its class. The openers take pointers to variables of the caller,
 * and a modeless dialog may go on using them after the opener has returned.
 * CreateSelfDeletingDialog constructs a dialog and reports success as a bool.
 * InstallPreparationDialogs makes the openers available to the action log.
 */
#pragma once

// The preparation dialogs the action-log workers open, one opener per dialog.

#include "gui/actionlog/PreparationDialogs.h"

#include <new>
#include <utility>

namespace kez::preparation {

// Has no fields: what a dialog needs comes in through the arguments, so one instance can serve any
// number of dialogs.
class CPreparationDialogsOfApp : public kez::actionlog::IPreparationDialogs
{
public:
    bool CreateOwner(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                     const std::uint16_t* currentOwner, std::uint16_t* ownerOut, std::vector<CRowFiles*>* prepared,
                     bool suppressRecursion) override;
    // CDlgSetAccess copies `current` but keeps `rightsToSet` and writes it on clicks, so the table
    // must outlive the dialog.
    bool CreateSetAccess(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                         const CAccessRightsTable& current, CAccessRightsTable* rightsToSet,
                         std::vector<CRowFiles*>* prepared, bool suppressRecursion) override;
    bool CreateCreateDate(CWnd* parent, const UINT* finishedMessage, SCreateDateSettings* settings,
                          std::vector<CRowFiles*>* prepared, bool suppressRecursion) override;
    // CDlgSetExpDate sets *expirationDate to 0 on construction and keeps the pointer for later
    // changes, so the number must outlive the dialog and its walk.
    bool CreateExpirationDate(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                              std::int64_t* expirationDate, std::vector<CRowFiles*>* prepared,
                              bool suppressRecursion) override;
    bool CreatePrepareServerCopy(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                                 const std::uint16_t* sourceServerId, SServerCopyOptions* options,
                                 const CUUID* targetFolder) override;
    bool CreatePrepareMultiServerCopy(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                                      const std::uint16_t* sourceServerId, SServerCopyOptions* options) override;
    bool CreatePrepareRecursive(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                                const std::uint16_t* serverId) override;
    bool CreateImageCompress(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                             std::vector<CRowFiles*>* prepared, bool suppressRecursion) override;
    bool CreateImportExternalFiles(CWnd* parent, const UINT* finishedMessage,
                                   CActionLogWorkerImportExternalFiles* worker, const std::uint16_t& serverId) override;
    bool CreateKezResave(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                         bool suppressRecursion, bool* forceResave) override;
    bool CreatePrepareArchiveExport(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                                    const std::uint16_t* sourceServerId, const SFilePathParts* archivePath,
                                    bool* allLinkNames, std::map<CUUID, bool>* entryPoints) override;
    bool CreatePrepareArchiveImport(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                                    const std::uint16_t* targetServerId, const SFilePathParts* archivePath,
                                    SArchiveImportOptions* options, const CUUID* targetFolder,
                                    bool optionsEditable) override;
};

// Makes a dialog that deletes itself once its window is gone; false when it could not be
// made or made no window (it is deleted then).
template <class TDialog, class... TArgs> bool CreateSelfDeletingDialog(TArgs&&... args)
{
    // With nothrow a lack of memory for the object gives null; an exception thrown inside the
    // constructor would still reach the caller.
    auto* dialog = new (std::nothrow) TDialog(std::forward<TArgs>(args)...);
    if (!dialog)
        return false;
    // The constructor is expected to create the window, as CDlgSetExpDate does, so the result can
    // be tested right away. A dialog without a window would never see one close and so would not
    // delete itself.
    if (!dialog->IsCreated()) {
        delete dialog;
        return false;
    }
    // The pointer is given up here: from now on the dialog's lifetime follows its window, and the
    // caller gets nothing it could delete a second time.
    return true;
}

// Installs the one instance; answers what it replaced.
kez::actionlog::IPreparationDialogs* InstallPreparationDialogs();

} // namespace kez::preparation
