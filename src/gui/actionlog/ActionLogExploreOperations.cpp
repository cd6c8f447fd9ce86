/*
 * Turns an explorer request into the matching action-log worker's window.
 * CActionLogExploreOperations::Open picks an opener by operation, and the opener hands the
 * request's rows to the worker or, when there are none, lets it read the list's selection from
 * firstItem on; overwrite and import take their input in their own way. IsAvailable tells
 * beforehand which operations can run, and several of them depend on the preparation dialogs being
 * there. Nothing is kept between calls: each opener reduces the window pointer it gets to true or
 * false. InstallActionLogExploreOperations has to run before the explorer can reach any of this.
 */
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogOverwriteFile.h"
#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"
#include "gui/actionlog/ActionLogWorkerCreateDate.h"
#include "gui/actionlog/ActionLogWorkerDeleteRowFiles.h"
#include "gui/actionlog/ActionLogWorkerImageCompressRowFiles.h"
#include "gui/actionlog/ActionLogWorkerImportExternalFiles.h"
#include "gui/actionlog/ActionLogWorkerKezResave.h"
#include "gui/actionlog/ActionLogWorkerReplaceReferencesRowFiles.h"
#include "gui/actionlog/ActionLogWorkerRestoreRowFiles.h"
#include "gui/actionlog/ActionLogWorkerSetAccessRowFiles.h"
#include "gui/actionlog/ActionLogWorkerSetExpDate.h"
#include "gui/actionlog/ActionLogWorkerSetOwnerRowFiles.h"
#include "gui/actionlog/ActionLogWorkersFileHolds.h"
#include "gui/actionlog/ActionLogWorkersKeywords.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"

#include <algorithm>
#include <memory>

namespace kez::actionlog {

using kez::explore::EExploreOperation;
using kez::explore::SExploreOperationRequest;

namespace {

// Has static storage because InstallActionLogExploreOperations gives its address away: the pointer
// stays valid until the statics are destroyed at program end, and whoever holds it must not delete
// it. The class has no data members, so one instance can serve every request.
CActionLogExploreOperations g_operations;

// The window for the request's rows, or for the list's selection when no rows are given.
template <typename Worker> bool OpenWorker(const SExploreOperationRequest& request)
{
    // Fits only workers whose two openers are both named OpenActionLog and take exactly these
    // arguments. A worker with another opener name, an extra argument or another flag value has
    // its own function below.
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLog(request.serverId, request.list, request.firstItem, request.parent, true,
                                    request.notifyWindow)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, true, request.notifyWindow);
    return window != nullptr;
}

// Serves all four delete commands; only the mode differs, and it goes last in both calls. "Delete
// everywhere else", for example, arrives here as mode 3 and is passed on unchanged.
bool OpenDelete(const SExploreOperationRequest& request, unsigned mode)
{
    using Worker = CActionLogWorkerDeleteRowFiles;
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLogForSelection(request.serverId, request.list, request.firstItem, request.parent, true,
                                                request.notifyWindow, mode)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, true, request.notifyWindow, mode);
    return window != nullptr;
}

// On the request's server only; a target on another server is the direct copy, not here.
bool OpenCopyEtc(const SExploreOperationRequest& request, std::uint32_t mode)
{
    using Worker = CActionLogWorkerCopyEtcRowFiles;
    // Target server 0 means the request's own server here. With serverId 5, targets 0 and 5 go on
    // and target 7 answers false before any window is asked for.
    if (request.targetServerId != 0 && request.targetServerId != request.serverId)
        return false;
    // The request's server is passed twice, as source and as target, so a target of 0 never
    // reaches the worker.
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLogForSelection(request.serverId, request.list, request.firstItem, request.serverId,
                                                request.targetFolder, mode, request.parent, true, request.notifyWindow)
            : Worker::OpenActionLog(request.serverId, request.rows, request.serverId, request.targetFolder, mode,
                                    request.parent, true, request.notifyWindow);
    return window != nullptr;
}

// Towards another server; target server 0 copies to several servers, chosen in the analysis.
bool OpenDeployDirectCopy(const SExploreOperationRequest& request)
{
    using Worker = CActionLogWorkerCopyEtcRowFiles;
    // The counterpart of the check in OpenCopyEtc. With serverId 5, target 5 is refused, while 7
    // and 0 go on; 0 is passed to the worker as it is, because here it stands for several servers
    // and not for the own one.
    if (request.targetServerId == request.serverId)
        return false;
    // The mode is fixed to duplicate: linking and moving are offered only within one server,
    // through OpenCopyEtc.
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLogForSelection(request.serverId, request.list, request.firstItem,
                                                request.targetServerId, request.targetFolder, eCopyEtcDuplicate,
                                                request.parent, true, request.notifyWindow)
            : Worker::OpenActionLog(request.serverId, request.rows, request.targetServerId, request.targetFolder,
                                    eCopyEtcDuplicate, request.parent, true, request.notifyWindow);
    return window != nullptr;
}

// Dropped keyword rows as keywords of the server; a row without its text takes the cached one.
std::vector<CVKeyword> DroppedKeywords(const SExploreOperationRequest& request)
{
    std::vector<CVKeyword> keywords;
    for (const CRow* row : request.keywords) {
        // The cast gives null for a null row as well as for a row of another type, so both are
        // skipped. A row without an id is skipped too, since neither the cache lookup nor the
        // keyword can do without it. The result can therefore be shorter than the request's list,
        // or empty.
        const auto* keyword = dynamic_cast<const CRowKeyword*>(row);
        if (!keyword || !keyword->HasColumn(CRowKeyword::eColKeywordId))
            continue;
        const unsigned short id = keyword->GetKeywordID();
        // The column is tested before the text is read. The cached name is looked up per server,
        // as the id alone does not say which server's keyword is meant.
        const std::wstring name = keyword->HasColumn(CRowKeyword::eColKeyword)
                                      ? keyword->GetKeyword()
                                      : CVQZServersData::GetKeywordName(request.serverId, id);
        // Row and cache both supply wide text, while CVKeyword takes UTF-8. Duplicates are not
        // filtered: the same keyword dropped twice gives two entries.
        keywords.emplace_back(static_cast<std::int16_t>(id), kez::utils::ToUtf8(name));
    }
    return keywords;
}

// A drop brings its keywords; the commands leave the choice to the dialog.
bool OpenAssignKeywords(const SExploreOperationRequest& request)
{
    using Worker = CActionLogWorkerAssignKeywordsRowFiles;
    const std::vector<CVKeyword> dropped = DroppedKeywords(request);
    // Null tells the worker that no keywords were given. The pointer only borrows the local
    // vector, so that vector has to stay alive across the call below.
    const std::vector<CVKeyword>* keywords = dropped.empty() ? nullptr : &dropped;
    // Keywords were dropped but none of them was usable. Without this check the null would look
    // like a plain command, and the user would be asked to choose keywords after having dropped
    // some. For example, two dropped rows without an id column end here with false.
    if (!request.keywords.empty() && !keywords)
        return false;
    CDlgActionLog* window = request.rows.empty()
                                ? Worker::OpenActionLog(request.serverId, request.list, request.firstItem, keywords,
                                                        request.parent, true, request.notifyWindow)
                                : Worker::OpenActionLog(request.serverId, request.rows, keywords, request.parent, true,
                                                        request.notifyWindow);
    return window != nullptr;
}

// The date is chosen in the preparation dialog; every opener offers its recursion.
bool OpenSetExpirationDate(const SExploreOperationRequest& request)
{
    using Worker = CActionLogWorkerSetExpDate;
    // The request's notifyWindow and noRecursion are not passed on: null and false are fixed here,
    // unlike in OpenSetOwner, which hands over both.
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLogForSelection(request.serverId, request.list, request.firstItem, request.parent, true,
                                                nullptr, false)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, true, nullptr, false);
    return window != nullptr;
}

// The owner is chosen in the preparation dialog.
bool OpenSetOwner(const SExploreOperationRequest& request)
{
    using Worker = CActionLogWorkerSetOwnerRowFiles;
    // The argument order differs from the neighbouring openers: a null stands between the parent
    // and the flag, since the request supplies no owner. Keep it in place when copying a call from
    // another opener.
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLogForSelection(request.serverId, request.list, request.firstItem, request.parent,
                                                nullptr, true, request.notifyWindow, request.noRecursion)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, nullptr, true, request.notifyWindow,
                                    request.noRecursion);
    return window != nullptr;
}

// The compression is chosen in the preparation dialog.
bool OpenCompressImages(const SExploreOperationRequest& request)
{
    using Worker = CActionLogWorkerImageCompressRowFiles;
    // noRecursion comes from the caller, so one command can be limited to the selected objects
    // while another leaves recursion open.
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLogForSelection(request.serverId, request.list, request.firstItem, request.parent, true,
                                                request.notifyWindow, request.noRecursion)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, true, request.notifyWindow,
                                    request.noRecursion);
    return window != nullptr;
}

// Chooses the rights in its dialog, so it is there only with the dialogs.
bool OpenSetAccess(const SExploreOperationRequest& request)
{
    using Worker = CActionLogWorkerSetAccessRowFiles;
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLogForSelection(request.serverId, request.list, request.firstItem, request.parent, true,
                                                request.notifyWindow, request.noRecursion)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, true, request.notifyWindow,
                                    request.noRecursion);
    return window != nullptr;
}

// Always a window of its own; the callers have refused users who are no administrators.
bool OpenReplaceReferences(const SExploreOperationRequest& request)
{
    using Worker = CActionLogWorkerReplaceReferencesRowFiles;
    // The arguments are those of OpenWorker except for the flag, which is false here and true in
    // all other openers. That is why this operation cannot go through the template.
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLog(request.serverId, request.list, request.firstItem, request.parent, false,
                                    request.notifyWindow)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, false, request.notifyWindow);
    return window != nullptr;
}

// rows[0] overwrites targetRow, both of the request's server.
bool OpenOverwrite(const SExploreOperationRequest& request)
{
    // Only the first row counts, and there is no fallback to the list's selection. An empty row
    // list or a row that is no CRowFiles gives a null source.
    const auto* source = request.rows.empty() ? nullptr : dynamic_cast<const CRowFiles*>(request.rows.front());
    // A missing targetRow or one of another type gives null. Neither null is handled here; both go
    // to the worker's opener as they are, and its null answer becomes false.
    const auto* target = dynamic_cast<const CRowFiles*>(request.targetRow);
    return CActionLogOverwriteFile::OpenActionLog(request.serverId, source, target, request.parent, true,
                                                  request.notifyWindow) != nullptr;
}

// Needs no option beyond the common arguments, but stays outside OpenWorker because this worker's
// opener for a selection has a name of its own.
bool OpenRestore(const SExploreOperationRequest& request)
{
    using Worker = CActionLogWorkerRestoreRowFiles;
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLogForSelection(request.serverId, request.list, request.firstItem, request.parent, true,
                                                request.notifyWindow)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, true, request.notifyWindow);
    return window != nullptr;
}

// The date is chosen in the preparation dialog.
bool OpenCreateDate(const SExploreOperationRequest& request)
{
    using Worker = CActionLogWorkerCreateDate;
    // The final false is fixed, so the request's noRecursion has no effect here. notifyWindow is
    // passed on, unlike in OpenSetExpirationDate.
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLogForSelection(request.serverId, request.list, request.firstItem, request.parent, true,
                                                request.notifyWindow, false)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, true, request.notifyWindow, false);
    return window != nullptr;
}

// The renderer re-saves the objects; its dialog chooses them.
bool OpenResave(const SExploreOperationRequest& request)
{
    using Worker = CActionLogWorkerKezResave;
    // Passes null in place of the request's notifyWindow, but does honour noRecursion.
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLogForSelection(request.serverId, request.list, request.firstItem, request.parent, true,
                                                nullptr, request.noRecursion)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, true, nullptr, request.noRecursion);
    return window != nullptr;
}

// The dropped or pasted files into the target folder: the request's rows when they are
// external files, else rows made from its paths.
bool OpenImportExternalFiles(const SExploreOperationRequest& request)
{
    // Owns the rows built from paths, while files only points to them. Each row is allocated by
    // itself, so the pointers already in files stay valid when this vector grows. It must outlive
    // the call at the end.
    std::vector<std::unique_ptr<CRowExternalFile>> made;
    std::vector<CRow*> files;
    // all_of answers true for an empty range, so without the first test a request holding only
    // paths would count as rows and import nothing. A single row of another type is enough to
    // switch to the paths: two external files plus one ordinary row means that all three rows are
    // ignored.
    const bool rowsAreFiles =
        !request.rows.empty() && std::all_of(request.rows.begin(), request.rows.end(), [](const CRow* row) {
            return dynamic_cast<const CRowExternalFile*>(row) != nullptr;
        });
    if (rowsAreFiles) {
        files = request.rows;
    } else {
        for (const std::wstring& path : request.files) {
            made.push_back(std::make_unique<CRowExternalFile>(path));
            files.push_back(made.back().get());
        }
    }
    // Reached when there are neither external rows nor paths; no empty import window is opened.
    if (files.empty())
        return false;
    return CActionLogWorkerImportExternalFiles::OpenActionLog(request.serverId, request.targetFolder, files,
                                                              request.parent, true) != nullptr;
}

} // namespace

// Handles the same set of operations as the switch in Open. A new operation needs a case in both:
// with one only here it would be offered and then answer false, with one only in Open it would
// never be reported as available.
bool CActionLogExploreOperations::IsAvailable(EExploreOperation operation)
{
    // The first group is available without condition. Setting an expiration date is in the second
    // group because its date comes from a dialog, whereas a physical delete is in the first.
    switch (operation) {
    case EExploreOperation::eCheckIn:
    case EExploreOperation::eCheckOut:
    case EExploreOperation::eLock:
    case EExploreOperation::eUnlock:
    case EExploreOperation::eLink:
    case EExploreOperation::eMove:
    case EExploreOperation::eDuplicate:
    case EExploreOperation::eDelete:
    case EExploreOperation::eDeletePhysically:
    case EExploreOperation::eDeleteWithAllReferences:
    case EExploreOperation::eDeleteEverywhereElse:
    case EExploreOperation::eAssignKeywords:
    case EExploreOperation::eUnassignKeywords:
    case EExploreOperation::eOverwriteFile:
    case EExploreOperation::eRestore:
    case EExploreOperation::eReplaceReferences:
        return true;
    case EExploreOperation::eSetExpirationDate:
    case EExploreOperation::eSetOwner:
    case EExploreOperation::eSetAccess:
    case EExploreOperation::eSetCreationDate:
    case EExploreOperation::eCompressImages:
    case EExploreOperation::eResave:
    // Both analyse their objects in a dialog first.
    case EExploreOperation::eDuplicateAllReferences:
    case EExploreOperation::eDeployDirectCopy:
    case EExploreOperation::eImportExternalFiles:
        // Asked anew on each call and not remembered, so the answer follows whatever dialogs are
        // in place at that moment.
        return GetPreparationDialogs().IsAvailable();
    default:
        return false;
    }
}

// Does not ask IsAvailable itself; the caller is expected to have done so. False can mean an
// unknown operation, a request refused by its opener (wrong target server, no usable keywords, no
// files) or a worker that gave no window, and the caller cannot tell these apart.
bool CActionLogExploreOperations::Open(const SExploreOperationRequest& request)
{
    switch (request.operation) {
    case EExploreOperation::eCheckIn:
        return OpenWorker<CActionLogWorkerCheckInRowFiles>(request);
    case EExploreOperation::eCheckOut:
        return OpenWorker<CActionLogWorkerCheckOutRowFiles>(request);
    case EExploreOperation::eLock:
        return OpenWorker<CActionLogWorkerLockRowFiles>(request);
    case EExploreOperation::eUnlock:
        return OpenWorker<CActionLogWorkerUnLockRowFiles>(request);
    case EExploreOperation::eLink:
        return OpenCopyEtc(request, eCopyEtcLink);
    case EExploreOperation::eMove:
        return OpenCopyEtc(request, eCopyEtcMove);
    case EExploreOperation::eDuplicate:
        return OpenCopyEtc(request, eCopyEtcDuplicate);
    // Shares the opener with link, move and duplicate, so it too is refused when the target is
    // another server, though unlike those three it counts as available only with the preparation
    // dialogs.
    case EExploreOperation::eDuplicateAllReferences:
        return OpenCopyEtc(request, eCopyEtcDuplicateAllReferences);
    case EExploreOperation::eDeployDirectCopy:
        return OpenDeployDirectCopy(request);
    case EExploreOperation::eDelete:
        return OpenDelete(request, eDeleteFolderLinks);
    case EExploreOperation::eDeletePhysically:
        return OpenDelete(request, eDeletePhysically);
    case EExploreOperation::eDeleteWithAllReferences:
        return OpenDelete(request, eDeleteWithAllReferences);
    case EExploreOperation::eDeleteEverywhereElse:
        return OpenDelete(request, eDeleteEverywhereElse);
    case EExploreOperation::eAssignKeywords:
        return OpenAssignKeywords(request);
    case EExploreOperation::eUnassignKeywords:
        return OpenWorker<CActionLogWorkerUnAssignKeywordsRowFiles>(request);
    case EExploreOperation::eSetExpirationDate:
        return OpenSetExpirationDate(request);
    case EExploreOperation::eSetOwner:
        return OpenSetOwner(request);
    case EExploreOperation::eSetAccess:
        return OpenSetAccess(request);
    case EExploreOperation::eSetCreationDate:
        return OpenCreateDate(request);
    case EExploreOperation::eCompressImages:
        return OpenCompressImages(request);
    case EExploreOperation::eResave:
        return OpenResave(request);
    case EExploreOperation::eReplaceReferences:
        return OpenReplaceReferences(request);
    case EExploreOperation::eOverwriteFile:
        return OpenOverwrite(request);
    case EExploreOperation::eRestore:
        return OpenRestore(request);
    case EExploreOperation::eImportExternalFiles:
        return OpenImportExternalFiles(request);
    default:
        return false;
    }
}

// Until this has run, the explorer does not reach the operations above. The caller gets the
// previous instance back and can keep it if it wants to reinstate it later.
kez::explore::IExploreOperations* InstallActionLogExploreOperations()
{
    return kez::explore::SetExploreOperations(&g_operations);
}

} // namespace kez::actionlog
