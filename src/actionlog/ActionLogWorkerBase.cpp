/*
 * Runs the way of items into an action log window. AddToActionLog prepares them first if the
 * worker asks for it, then calls the derived class's PrepareAddToActionLog. A modeless preparation
 * splits this path: AddToActionLog returns early and OnModelessPreparationFinished does the adding
 * later. The flags m_bPreparing and m_bPrepared carry the state between the two, and one progress
 * window, m_pProgress, serves both.
 */
#include "actionlog/ActionLogWorkerBase.h"

#include "actionlog/DlgActionLog.h"
#include "controls/ProgressWindow.h"
#include "controls/WndProgress.h"
#include "platform/win/Messages.h"
#include "utilities/KezDebug.h"

#include <QIcon>

#include <typeinfo>

namespace {

// The progress window shows only when the work still runs after this long.
constexpr int kProgressShowDelayMs = 1000;

} // namespace

CActionLogWorkerBase::CActionLogWorkerBase(std::wstring workerName, std::wstring logSubFolder,
                                           std::wstring fileNamePart, std::uint16_t clipboardFormat)
    : m_uiClipboardFormat(clipboardFormat), m_strWorkerName(std::move(workerName)),
      m_strLogSubFolder(std::move(logSubFolder)), m_strFileNamePart(std::move(fileNamePart))
{
}

// The progress window and the pending rows are left out on purpose: the destructor closes the one
// and deletes the others, so two workers sharing them would release them twice.
CActionLogWorkerBase::CActionLogWorkerBase(const CActionLogWorkerBase& other)
    : m_uiClipboardFormat(other.m_uiClipboardFormat), m_pWindow(other.m_pWindow), m_bPrepared(other.m_bPrepared),
      m_bPreparing(other.m_bPreparing), m_strWorkerName(other.m_strWorkerName),
      m_strLogSubFolder(other.m_strLogSubFolder), m_strFileNamePart(other.m_strFileNamePart)
{
}

CActionLogWorkerBase::~CActionLogWorkerBase()
{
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
    // 1 pastes from the clipboard, 2 adds the pending rows, 3 discards them; other ids do nothing.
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
    // The order matters: IsSameSource is asked only about a worker that is not null and has
    // exactly the same dynamic type, not merely a common base.
    return other && typeid(*this) == typeid(*other) && IsSameSource(other);
}

// Fallback for workers that need no preparation. If it is reached, it reports an error, and its
// result keeps AddToActionLog from adding anything.
int CActionLogWorkerBase::PrepareAddToActionLogSpecialized(const std::vector<CRow*>&)
{
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion,
                     L"You must override this method, if you did not overload 'HasToBePrepared' to return false!",
                     true);
    return eNothingToAdd;
}

void CActionLogWorkerBase::ClearPendingItems()
{
    for (CRow* row : m_vecPendingRows)
        delete row;
    m_vecPendingRows.clear();
}

int CActionLogWorkerBase::AddToActionLog(const std::vector<CRow*>& items)
{
    if (items.empty())
        return eNothingToAdd;
    // m_bPrepared lets items that are already prepared go straight to the adding step.
    if (HasToBePrepared(items) && !m_bPrepared) {
        m_bPreparing = true;
        const int result = PrepareAddToActionLogSpecialized(items);
        if (IsPreparationModeless()) {
            // For a modeless preparation eAdded means that it has started, not that entries are in
            // the log. m_bPreparing stays set until OnModelessPreparationFinished clears it.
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
    // A preparation counts for one adding only; the next call has to prepare again.
    m_bPrepared = false;
    return result;
}

void CActionLogWorkerBase::OnModelessPreparationFinished(bool failed)
{
    bool addFailed = false;
    if (!failed) {
        m_bPrepared = true;
        // The list is empty here, so a worker with modeless preparation must take its items from
        // what that preparation stored.
        if (PrepareAddToActionLog({}) != eAdded) {
            failed = true;
            addFailed = true;
        }
    }
    CloseProgress();
    if (m_pWindow) {
        // A message id of 0 means that nobody is notified. Otherwise the first parameter is 1 for
        // failure and 0 for success.
        if (const UINT message = GetMessageIdModelessPreparationFinished())
            m_pWindow->PostToNotifyWindows(message, failed ? 1 : 0, 0);
    }
    m_bPreparing = false;
    if (failed) {
        ClearModelessPreparation();
        // Only a failed adding step asks the window to go away; a failed preparation leaves it
        // alone.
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
    // With the caption "Lock" and the text "Reading" the window shows "Lock - Reading"; an empty
    // caption is replaced by the one from GetCaption.
    const std::wstring progressText = title + L" - " + text;
    // An existing progress window is reused, also after HideProgress; only a new one needs
    // m_pWindow.
    if (m_pProgress) {
        if (!ShowProgressWindow(m_pProgress, progressText, total, -1, true))
            return false;
    } else {
        if (!m_pWindow)
            return false;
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
    // Keeps m_pProgress, so that ShowProgress can bring the same window back; CloseProgress gives
    // it up.
    return m_pProgress && HideProgressWindow(m_pProgress);
}

void CActionLogWorkerBase::CloseProgress()
{
    if (!m_pProgress)
        return;
    HideProgressWindow(m_pProgress);
    CloseProgressWindow(m_pProgress);
    // The null pointer makes repeated calls harmless, such as the destructor's after
    // AddToActionLog has closed the window.
    m_pProgress = nullptr;
}

bool CActionLogWorkerBase::IsProgressShown() const
{
    return m_pProgress && m_pProgress->GetWindow() && m_pProgress->GetWindow()->IsShown();
}

bool CActionLogWorkerBase::IsProgressUpdateDue(unsigned item, unsigned step, unsigned short seconds)
{
    // The member hides the free function of the same name, hence the leading "::". The null test
    // must come first, as the free function gets the pointer.
    return m_pProgress && ::IsProgressUpdateDue(m_pProgress, item, step, seconds) && IsProgressShown();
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
    // The clipboard formats of the drop target come with the file-row workers; a worker
    // without a format takes no paste.
    if (!fromDrag && m_uiClipboardFormat == kNoClipboardFormat)
        return false;
    return CanAcceptData(fromDrag, data);
}

void CActionLogWorkerBase::PasteItems(bool usePendingRows)
{
    // Pending rows skip CanPaste, because they do not come from the clipboard.
    if (!usePendingRows && !CanPaste(false, nullptr))
        return;
    AddItemsFromData(usePendingRows, nullptr);
}
