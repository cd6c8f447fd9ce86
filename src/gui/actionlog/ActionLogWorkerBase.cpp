/*
 * Carries out the shared life of a worker: drag and paste gating, the hand-over of rows to the
 * window, and the progress window. The drop target turns list drag events into virtual calls on
 * its worker, so derived workers change behaviour by overriding those. Added rows go through
 * AddToActionLog, which runs the specialized preparation first when needed and then
 * PrepareAddToActionLog. A modeless preparation splits that path: AddToActionLog returns early and
 * OnModelessPreparationFinished completes it. The flags m_bPrepared and m_bPreparing link the two
 * halves.
 */
#include "gui/actionlog/ActionLogWorkerBase.h"

#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/controls/WndProgress.h"

#include <QIcon>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <typeinfo>

namespace {

// The progress window shows only when the work still runs after this long.
constexpr int kProgressShowDelayMs = 1000;

} // namespace

// ---- The drop target ----

CActionLogWorkerBase::CDropTargetWrapper::CDropTargetWrapper(CActionLogWorkerBase* worker, CLIPFORMAT format)
    : CKezDropTarget(format), m_pWorker(worker)
{
}

// Callers check m_pWorker first; it is dereferenced here unconditionally. A worker without a
// window refuses each drag.
bool CActionLogWorkerBase::CDropTargetWrapper::MayDrop(COleDataObject* dataObject) const
{
    const CDlgActionLog* window = m_pWorker->GetWindow();
    return window && window->GetParams().m_bReuse && window->GetParams().m_bAcceptDrops && m_pWorker->CanAddItems() &&
           m_pWorker->CanAcceptData(true, dataObject);
}

DROPEFFECT CActionLogWorkerBase::CDropTargetWrapper::OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState,
                                                                 CPoint point)
{
    if (!m_pWorker)
        return DROPEFFECT_NONE;
    const DROPEFFECT effect = CKezDropTarget::OnDragEnter(wnd, dataObject, keyState, point);
    if (effect == DROPEFFECT_NONE)
        return DROPEFFECT_NONE;
    // Must come before MayDrop: CanAcceptData may answer from what the worker cached, and that has
    // to belong to the data now entering, not to the previous drag.
    m_pWorker->ResetDragCache(dataObject);
    return MayDrop(dataObject) ? effect : DROPEFFECT_NONE;
}

DROPEFFECT CActionLogWorkerBase::CDropTargetWrapper::OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState,
                                                                CPoint point)
{
    // Asked again on each move, because the window's parameters or CanAddItems can change while
    // the drag is under way. CanAcceptData therefore runs often during one drag and should be
    // cheap.
    if (!m_pWorker || !MayDrop(dataObject))
        return DROPEFFECT_NONE;
    return m_pWorker->OnDragOver(wnd, dataObject, keyState, point);
}

DROPEFFECT CActionLogWorkerBase::CDropTargetWrapper::OnDropEx(CWnd* wnd, COleDataObject* dataObject,
                                                              DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point)
{
    // MFC goes on to OnDrop only when OnDropEx answers -1, so DROPEFFECT_NONE ends a drop that has
    // no worker right here.
    return m_pWorker ? m_pWorker->OnDrop(wnd, dataObject, dropDefault, dropList, point) : DROPEFFECT_NONE;
}

void CActionLogWorkerBase::CDropTargetWrapper::OnDragLeave(CWnd* wnd)
{
    if (m_pWorker)
        m_pWorker->OnDragLeave(wnd);
}

DROPEFFECT CActionLogWorkerBase::CDropTargetWrapper::OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point)
{
    return m_pWorker ? m_pWorker->OnDragScroll(wnd, keyState, point) : DROPEFFECT_NONE;
}

// The copy points to the same worker as this target until SetWorker changes it. A missing worker
// is reported, yet a copy is still returned.
ClipboardUtility::CKezDropTarget* CActionLogWorkerBase::CDropTargetWrapper::Clone() const
{
    if (!m_pWorker)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The drop target belongs to no worker!", true);
    return new CDropTargetWrapper(*this);
}

// ---- The worker ----

CActionLogWorkerBase::CActionLogWorkerBase(std::wstring workerName, std::wstring logSubFolder,
                                           std::wstring fileNamePart, std::uint16_t clipboardFormat)
    : m_DropTarget(this, clipboardFormat), m_uiClipboardFormat(clipboardFormat), m_strWorkerName(std::move(workerName)),
      m_strLogSubFolder(std::move(logSubFolder)), m_strFileNamePart(std::move(fileNamePart))
{
}

// The window pointer and both preparation flags are taken over as they stand, so a clone refers to
// the other worker's window until SetWindow is called.
CActionLogWorkerBase::CActionLogWorkerBase(const CActionLogWorkerBase& other)
    : m_DropTarget(other.m_DropTarget), m_uiClipboardFormat(other.m_uiClipboardFormat), m_pWindow(other.m_pWindow),
      m_bPrepared(other.m_bPrepared), m_bPreparing(other.m_bPreparing), m_strWorkerName(other.m_strWorkerName),
      m_strLogSubFolder(other.m_strLogSubFolder), m_strFileNamePart(other.m_strFileNamePart)
{
    // The copy's target belongs to the copy.
    m_DropTarget.SetWorker(this);
}

CActionLogWorkerBase::~CActionLogWorkerBase()
{
    // Revoked before the worker is detached, so the list stops sending drag events first; the null
    // worker then makes the target's handlers answer no effect. The pending rows are deleted
    // directly because a virtual ClearPendingItems would no longer reach a derived override from
    // here.
    m_DropTarget.Revoke();
    m_DropTarget.SetWorker(nullptr);
    CloseProgress();
    for (CRow* row : m_vecPendingRows)
        delete row;
}

void CActionLogWorkerBase::SetLogNames(std::wstring workerName, std::wstring logSubFolder, std::wstring fileNamePart)
{
    m_strWorkerName = std::move(workerName);
    m_strLogSubFolder = std::move(logSubFolder);
    m_strFileNamePart = std::move(fileNamePart);
}

void CActionLogWorkerBase::GetCaption(std::wstring& caption) const
{
    caption = m_pWindow ? m_pWindow->GetParams().m_strProgressCaption : std::wstring(L"Progress");
}

void CActionLogWorkerBase::FillContextMenu(CMenu*, CDlgActionLog*, void*) {}

void CActionLogWorkerBase::ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog*)
{
    if (!commandId)
        return;
    switch (*commandId) {
    case 1:
        PasteItems(false);
        break;
    case 2:
        PasteItems(true);
        break;
    case 3:
        ClearPendingItems();
        break;
    default:
        break;
    }
}

bool CActionLogWorkerBase::IsSameWorkerType(const CActionLogWorkerBase* other) const
{
    // The types are compared before IsSameSource runs, so an override may cast other to its own
    // class. A derived class does not match its base.
    return other && typeid(*this) == typeid(*other) && IsSameSource(other);
}

// Not pure virtual, so a worker whose HasToBePrepared answers false can leave it out. The result
// eNothingToAdd makes AddToActionLog stop before PrepareAddToActionLog.
int CActionLogWorkerBase::PrepareAddToActionLogSpecialized(const std::vector<CRow*>&)
{
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion,
                     L"You must override this method, if you did not overload 'HasToBePrepared' to return false!",
                     true);
    return eNothingToAdd;
}

DROPEFFECT CActionLogWorkerBase::OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point)
{
    // KeyStateEffect calls the base class rule by its qualified name. Calling the target's own
    // OnDragOver would lead back to this method without end; DefaultDragScroll exists for the same
    // reason.
    return m_DropTarget.KeyStateEffect(window, data, keyState, point);
}

DROPEFFECT CActionLogWorkerBase::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return DROPEFFECT_NONE;
}

void CActionLogWorkerBase::OnDragLeave(CWnd*)
{
    // Leaving with any other drag keeps the pending rows.
    if (m_DropTarget.GetDropState().m_bRightButtonDrag)
        ClearPendingItems();
}

DROPEFFECT CActionLogWorkerBase::OnDragScroll(CWnd* window, DWORD keyState, CPoint point)
{
    return m_DropTarget.DefaultDragScroll(window, keyState, point);
}

void CActionLogWorkerBase::RegisterDropTarget(CVListCtrl* list)
{
    if (!list || !AcceptsDrops(list))
        return;
    // Failure is not fatal: the user is told and the list goes on without drops.
    if (!m_DropTarget.Register(list))
        AfxMessageBox(L"Sorry, drag'n' drop will not be available for this not yet shown action-log window,\nbecause "
                      L"it could not be registered as a valid drop-target!",
                      MB_ICONINFORMATION);
}

void CActionLogWorkerBase::RevokeDropTarget()
{
    m_DropTarget.Revoke();
}

void CActionLogWorkerBase::ClearPendingItems()
{
    for (CRow* row : m_vecPendingRows)
        delete row;
    // The pointers must go along with the rows, or the destructor would delete them a second time.
    m_vecPendingRows.clear();
}

int CActionLogWorkerBase::AddToActionLog(const std::vector<CRow*>& items)
{
    if (items.empty())
        return eNothingToAdd;
    // The dialog of an open modeless preparation works on the worker's prepared items until
    // it reports back; a second preparation would take them from under it.
    if (m_bPreparing && IsPreparationModeless())
        return eCancelled;
    // A worker already marked through SetPrepared goes straight to PrepareAddToActionLog.
    if (HasToBePrepared(items) && !m_bPrepared) {
        // Set before the call, so that a modeless worker re-entered while its dialog is opening is
        // refused above with eCancelled.
        m_bPreparing = true;
        const int result = PrepareAddToActionLogSpecialized(items);
        if (IsPreparationModeless()) {
            // Here eAdded means only that the dialog has started; no entry exists yet.
            // m_bPreparing stays true until OnModelessPreparationFinished resets it.
            if (result == eAdded)
                return eAdded;
            if (m_pWindow)
                m_pWindow->PostMessage(CDlgActionLog::GetMessageIdModelessPreparationFinished(), 0, 0);
            return result;
        }
        m_bPreparing = false;
        if (result != eAdded)
            return result;
    }
    const int result = PrepareAddToActionLog(items);
    CloseProgress();
    // The prepared state covers one batch only, whatever the result; the next call prepares again.
    m_bPrepared = false;
    return result;
}

CActionLogWorkerBase* CActionLogWorkerBase::OpenWindowForPrototype(const SActionLogParams& params,
                                                                   const CActionLogWorkerBase& prototype, CWnd* parent,
                                                                   bool reuse, HWND notifyWindow,
                                                                   const wchar_t* openFailedText,
                                                                   CDlgActionLog*& window)
{
    window = CDlgActionLog::Open(params, prototype, parent, reuse, notifyWindow);
    if (!window) {
        AfxMessageBox(openFailedText, MB_OK);
        return nullptr;
    }
    CActionLogWorkerBase* worker = window->GetWorker();
    // OpenWindowFor casts the result with an unchecked static_cast, so the exact class is verified
    // here. On a mismatch window stays set while the answer is null: callers must test the
    // returned worker, not window.
    if (!worker || typeid(*worker) != typeid(prototype)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The action log window has a worker of another class!", true);
        return nullptr;
    }
    return worker;
}

// Callers must go on with the returned pointer, since the window passed in may be gone. With
// keepWhenAdded, eAdded (0) returns it at once, while eCancelled (3) still leads to the
// hidden-and-empty check.
CDlgActionLog* CActionLogWorkerBase::AddRowsToWindow(CActionLogWorkerBase& worker, CDlgActionLog& window,
                                                     const std::vector<CRow*>& rows, bool keepWhenAdded)
{
    const int result = worker.AddToActionLog(rows);
    if (keepWhenAdded && result == eAdded)
        return &window;
    return window.DestroyIfHiddenAndEmpty() ? nullptr : &window;
}

void CActionLogWorkerBase::OnModelessPreparationFinished(bool failed)
{
    bool addFailed = false;
    if (!failed) {
        m_bPrepared = true;
        // Called directly with an empty list, because the worker uses the items it prepared
        // itself. AddToActionLog would answer eNothingToAdd for an empty list.
        if (PrepareAddToActionLog({}) != eAdded) {
            failed = true;
            addFailed = true;
        }
    }
    CloseProgress();
    if (m_pWindow) {
        // Message id 0 means the worker has nothing to announce. The first parameter is 1 on
        // failure, including a failed add, and 0 on success.
        if (const UINT message = GetMessageIdModelessPreparationFinished())
            m_pWindow->PostToNotifyWindows(message, failed ? 1 : 0, 0);
    }
    m_bPreparing = false;
    if (failed) {
        ClearModelessPreparation();
        // Kept last, as nothing of this worker may be touched once its window might be destroyed.
        // A preparation that was itself reported as failed does not destroy the window here.
        if (addFailed && m_pWindow)
            m_pWindow->DestroyIfHiddenAndEmpty();
    } else {
        m_bPrepared = false;
    }
}

bool CActionLogWorkerBase::ShowProgress(const std::wstring& text, unsigned total, const std::wstring& caption,
                                        const std::wstring& extraText)
{
    std::wstring title = caption;
    if (title.empty())
        GetCaption(title);
    // Caption "Import" and text "Reading" give "Import - Reading".
    const std::wstring progressText = title + L" - " + text;
    if (m_pProgress) {
        if (!ShowProgressWindow(m_pProgress, progressText, total, -1, true))
            return false;
    } else {
        if (!m_pWindow)
            return false;
        // True does not mean visible: a new window appears only after the delay, which is why
        // IsProgressShown exists separately.
        m_pProgress = OpenProgressWindow(progressText, m_pWindow, total, false, kProgressShowDelayMs, QIcon(), true);
        if (!m_pProgress)
            return false;
    }
    if (!extraText.empty())
        SetProgressText(m_pProgress, extraText);
    return true;
}

bool CActionLogWorkerBase::HideProgress()
{
    // The handle is kept, so a later ShowProgress restarts the same window; CloseProgress gives it
    // up.
    return m_pProgress && HideProgressWindow(m_pProgress);
}

void CActionLogWorkerBase::CloseProgress()
{
    if (!m_pProgress)
        return;
    HideProgressWindow(m_pProgress);
    CloseProgressWindow(m_pProgress);
    // Clearing the handle makes repeated calls harmless and lets the next ShowProgress open a new
    // window.
    m_pProgress = nullptr;
}

bool CActionLogWorkerBase::IsProgressShown() const
{
    return m_pProgress && m_pProgress->GetWindow() && m_pProgress->GetWindow()->IsShown();
}

bool CActionLogWorkerBase::IsProgressUpdateDue(unsigned item, unsigned step, unsigned short seconds)
{
    // The :: is needed, since the member of the same name hides the global function.
    return m_pProgress && ::IsProgressUpdateDue(m_pProgress, item, step, seconds) && IsProgressShown();
}

void CActionLogWorkerBase::UpdatePreparingItemLine(std::size_t item, std::size_t total, unsigned step)
{
    // Clamped, not just cast: item 4294967296 becomes 4294967295, where a plain cast would wrap to
    // 0. The displayed text keeps the full 64-bit number.
    if (IsProgressShown() && IsProgressUpdateDue(static_cast<unsigned>(std::min<std::size_t>(item, UINT_MAX)), step, 1))
        SetProgressLine(L"Preparing item " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(item)) + L" of " +
                        KezUtilities::FormatNumber(static_cast<std::uint64_t>(total)));
}

void CActionLogWorkerBase::SetProgressPos(int position)
{
    if (m_pProgress)
        ::SetProgressPos(m_pProgress, position);
}

void CActionLogWorkerBase::SetProgressLine(const std::wstring& text)
{
    if (m_pProgress)
        ::SetProgressText(m_pProgress, text);
}

bool CActionLogWorkerBase::CanPaste(bool fromDrag, COleDataObject* data)
{
    if (!m_pWindow || !m_pWindow->GetParams().m_bReuse || !m_pWindow->GetParams().m_bAcceptDrops)
        return false;
    if (!CanAddItems())
        return false;
    // Only a paste looks at the clipboard formats; a drag brings its own data object.
    if (!fromDrag && !m_DropTarget.HasAcceptedFormat())
        return false;
    return CanAcceptData(fromDrag, data);
}

void CActionLogWorkerBase::PasteItems(bool usePendingRows)
{
    // Pending rows skip CanPaste, as they do not come from the clipboard. AddItemsFromData gets a
    // null data object either way, so overrides must not rely on it.
    if (!usePendingRows && !CanPaste(false, nullptr))
        return;
    AddItemsFromData(usePendingRows, nullptr);
}
